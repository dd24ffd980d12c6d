/*
 * Paints each collocation grid cell by hand, from the text, alignment, font and colours its model
 * gives. Column 0 is filled with the model's background and drawn as a raised one-pixel panel.
 * Other cells take the highlight colours and a bold font when their row is selected or holds the
 * view's current index. Text is elided on the right to fit.
 */
#include "analysis/ui/CollocationCellDelegate.h"

#include <qdrawutil.h>
#include <QAbstractItemView>
#include <QPainter>

namespace corvex {

TCollocationCellDelegate::TCollocationCellDelegate(QAbstractItemView* view)
    : QStyledItemDelegate(view), m_view(view) {}

void TCollocationCellDelegate::setHighlight(const QColor& background, const QColor& text) {
    m_highlightBackground = background;
    m_highlightText = text;
}

void TCollocationCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const QRect r = option.rect;
    const QString text = index.data(Qt::DisplayRole).toString();
    const int align = index.data(Qt::TextAlignmentRole).toInt();
    QFont font = index.data(Qt::FontRole).value<QFont>();
    QColor back = index.data(Qt::BackgroundRole).value<QColor>();
    QColor fore = index.data(Qt::ForegroundRole).value<QColor>();

    painter->save();
    if (index.column() == 0) {
        painter->fillRect(r, back);
        QPalette pal = option.palette;
        // The panel's light and dark edges are taken from the cell's own background.
        pal.setColor(QPalette::Light, back.lighter(140));
        pal.setColor(QPalette::Dark, back.darker(160));
        qDrawShadePanel(painter, r, pal, false, 1);
    } else {
        // The view's current row counts as highlighted even when it is not selected.
        const bool highlighted = (option.state & QStyle::State_Selected) ||
                                 (m_view && m_view->currentIndex().row() == index.row());
        if (highlighted) {
            back = m_highlightBackground;
            fore = m_highlightText;
            font.setBold(true);
        }
        painter->fillRect(r, back);
    }
    painter->setFont(font);
    painter->setPen(fore);
    // Text keeps 3 pixels of padding on each side, and the ellipsis is fitted to that narrower
    // width.
    const QRect textRect = r.adjusted(3, 0, -3, 0);
    painter->drawText(textRect, align,
                      QFontMetrics(font).elidedText(text, Qt::ElideRight, textRect.width()));
    painter->restore();
}

}  // namespace corvex
