/*
 * Keeps the main window's banner, a row of five text items, and paints it. The constructor gives
 * each item a text, a font and a visibility. The setters change one item and schedule a repaint.
 * captionText joins the visible texts for the window title. paintEvent fills a left-to-right
 * gradient and draws the visible, non-empty items one after another from the left, each in its own
 * font.
 */
#include "shell/ui/GradientCaption.h"

#include <QLinearGradient>
#include <QPainter>

#include "shell/ui/Artwork.h"

namespace corvex {

namespace {

// Sizes are in pixels, not points, so the 12- and 13-pixel texts fit the 22-pixel height that the
// fixed vertical size policy takes from sizeHint.
QFont captionFont(int pixels, bool bold, bool italic) {
    QFont f(QStringLiteral("Verdana"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

}  // namespace

TGradientCaption::TGradientCaption(QWidget* parent) : QWidget(parent) {
    m_items[ItemTitle] = {QStringLiteral("corvex "), captionFont(13, true, true), true};
    m_items[ItemVersion] = {versionLabel(), captionFont(13, false, false), true};
    m_items[ItemDash] = {QStringLiteral(" - "), captionFont(12, false, false), false};
    m_items[ItemDocument] = {QString(), captionFont(13, true, false), false};
    m_items[ItemUpdated] = {QStringLiteral("    updated"), captionFont(12, false, false), false};
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The item must be below kItemCount: m_items is a std::array indexed without a check.
void TGradientCaption::setItemText(int item, const QString& text) {
    m_items[item].text = text;
    update();
}

void TGradientCaption::setItemVisible(int item, bool visible) {
    m_items[item].visible = visible;
    update();
}

QString TGradientCaption::captionText() const {
    QString s;
    for (const auto& it : m_items)
        if (it.visible) s += it.text;
    return s;
}

QSize TGradientCaption::sizeHint() const { return {400, 22}; }

void TGradientCaption::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(0, 0, width(), 0);
    g.setColorAt(0, Qt::black);
    g.setColorAt(1, QColor(0x10, 0x24, 0x84));
    p.fillRect(rect(), g);
    p.setPen(Qt::white);
    int x = 6;
    for (const auto& it : m_items) {
        if (!it.visible || it.text.isEmpty()) continue;
        p.setFont(it.font);
        QFontMetrics fm(it.font);
        // Centres the band between ascent and descent. For example, a height of 22, ascent 13 and
        // descent 3 put the baseline at (22 + 13 - 3) / 2 = 16.
        int y = (height() + fm.ascent() - fm.descent()) / 2;
        p.drawText(x, y, it.text);
        // Each item starts where the previous one ended, so hiding the dash pulls the document
        // name left.
        x += fm.horizontalAdvance(it.text);
    }
}

}  // namespace corvex
