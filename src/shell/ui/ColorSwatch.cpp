/*
 * A clickable swatch that fills itself with the stored colour, frames it darker while pressed and
 * adds a dotted inner frame on focus; setColor repaints.
 */
#include "shell/ui/ColorSwatch.h"

#include <QPainter>

#include "common/ui/QtColor.h"

namespace corvex {

TColorSwatch::TColorSwatch(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void TColorSwatch::setColor(std::int32_t color) {
    m_color = color;
    update();
}

void TColorSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Inset by one pixel so the frame's right and bottom edges stay inside the widget.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(r, toQColor(m_color));
    p.setPen(isDown() ? Qt::black : Qt::darkGray);
    p.drawRect(r);
    if (hasFocus()) {
        QPen pen(Qt::gray, 1, Qt::DotLine);
        p.setPen(pen);
        p.drawRect(r.adjusted(2, 2, -2, -2));
    }
}

}  // namespace corvex
