#include "analysis/ui/FormCollocation.h"

#include <QVBoxLayout>

namespace corvex {

TFormCollocation::TFormCollocation(QWidget* parent) : QWidget(parent) {
    setObjectName("FormCollocation");
    setWindowTitle(kCaption);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    setMinimumSize(200, 120);
}

}  // namespace corvex
