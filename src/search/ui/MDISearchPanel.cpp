#include "search/ui/MDISearchPanel.h"

#include <QVBoxLayout>

namespace corvex {

TMDISearchPanel::TMDISearchPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("MDISearchPanel");
    setWindowTitle(kCaption);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    setMinimumSize(200, 120);
}

}  // namespace corvex
