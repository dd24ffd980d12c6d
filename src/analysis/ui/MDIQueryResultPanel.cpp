#include "analysis/ui/MDIQueryResultPanel.h"

#include <QVBoxLayout>

namespace corvex {

TMDIQueryResultPanel::TMDIQueryResultPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("MDIQueryResultPanel");
    setWindowTitle(kCaption);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    setMinimumSize(200, 120);
}

}  // namespace corvex
