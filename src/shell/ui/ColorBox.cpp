/*
 * A combo of the settings' named colours, each item holding its integer colour as item data. A
 * colour outside that list gets one appended "Custom" item, which is dropped again once a named
 * colour becomes current. setColor moves the selection silently, while user activation and
 * chooseColor emit colorChosen.
 */
#include "shell/ui/ColorBox.h"

#include <QPainter>
#include <QPixmap>

#include "common/ui/QtColor.h"
#include "shell/SettingsPages.h"

namespace corvex {

namespace {

// Every index from here on counts as custom, so this has to equal the number of named colours the
// constructor adds.
constexpr int kNamedCount = 16;

QIcon swatchIcon(std::int32_t color) {
    QPixmap pm(24, 12);
    pm.fill(toQColor(color));
    QPainter p(&pm);
    p.setPen(Qt::gray);
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    return QIcon(pm);
}

}  // namespace

TColorBox::TColorBox(QWidget* parent) : QComboBox(parent) {
    for (const TColorChoice& c : TSettingsPages::namedColors())
        addItem(swatchIcon(c.value), QString::fromStdString(c.name), c.value);
    setIconSize(QSize(24, 12));
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index < kNamedCount) removeCustom();
        emit colorChosen(color());
    });
}

void TColorBox::removeCustom() {
    while (count() > kNamedCount)
        removeItem(count() - 1);
}

void TColorBox::setColor(std::int32_t color) {
    // Blocks the box's own change signals while code moves the selection.
    const QSignalBlocker block(this);
    const int named = TSettingsPages::namedColorIndex(color);
    removeCustom();
    if (named >= 0) {
        setCurrentIndex(named);
        return;
    }
    addItem(swatchIcon(color), QStringLiteral("Custom"), color);
    setCurrentIndex(count() - 1);
}

std::int32_t TColorBox::color() const {
    // 0 when nothing is selected.
    return currentIndex() >= 0 ? currentData().toInt() : 0;
}

void TColorBox::chooseColor(std::int32_t color) {
    const int named = TSettingsPages::namedColorIndex(color);
    if (named < 0) return;
    removeCustom();
    setCurrentIndex(named);
    emit colorChosen(color);
}

}  // namespace corvex
