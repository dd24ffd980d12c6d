/*
 * Paints a strip of summary cells under a QTableView, each cell lined up with a visible section of
 * the view's horizontal header. The constructor connects the header's resize, move and geometry
 * signals and the horizontal scroll bar to a repaint, so paintEvent reads every position from the
 * header again each time instead of storing any. setLook changes the font and colours and also
 * asks for new geometry, since the strip's height follows the font.
 */
#include "common/ui/GridFooter.h"

#include <qdrawutil.h>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

namespace corvex {

TGridFooter::TGridFooter(QTableView* view, TTextOf textOf, QWidget* parent)
    : QWidget(parent), m_view(view), m_textOf(std::move(textOf)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QHeaderView* header = view->horizontalHeader();
    auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

void TGridFooter::setLook(const QFont& font, const QColor& text, const QColor& background) {
    setFont(font);
    m_text = text;
    m_background = background;
    updateGeometry();
    update();
}

QSize TGridFooter::sizeHint() const {
    // One text line plus 8 pixels, room for the cells' 2-pixel inset at top and bottom. The width
    // is only a hint, because the Expanding policy lets the layout stretch the strip.
    return {100, fontMetrics().height() + 8};
}

void TGridFooter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_background.darker(110));
    QHeaderView* header = m_view->horizontalHeader();
    // Sections are placed like the grid's cells: after the frame and the vertical header.
    const int origin =
        m_view->frameWidth() +
        (m_view->verticalHeader()->isVisible() ? m_view->verticalHeader()->width() : 0);
    // Clipping to the viewport's width from the first column's edge keeps sections that are
    // scrolled partly out of view from painting over the vertical header's area or past the grid's
    // right edge.
    p.setClipRect(QRect(origin, 0, m_view->viewport()->width(), height()));
    QPalette pal = palette();
    pal.setColor(QPalette::Light, m_background.lighter(130));
    pal.setColor(QPalette::Dark, m_background.darker(150));
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c)) continue;
        const QString t = text(c);
        const QRect cell(origin + header->sectionViewportPosition(c), 2, header->sectionSize(c),
                         height() - 4);
        // A column whose text is empty stays the darker strip background, with no panel drawn for
        // it.
        if (t.isEmpty()) continue;
        p.fillRect(cell.adjusted(1, 0, -1, 0), m_background);
        qDrawShadePanel(&p, cell.adjusted(1, 0, -1, 0), pal, true, 1);
        p.setPen(m_text);
        p.drawText(cell.adjusted(3, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, t);
    }
}

}  // namespace corvex
