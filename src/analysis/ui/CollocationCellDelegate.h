#pragma once

#include <QColor>
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace corvex {

// Paints the cells of the collocation grids: the "No" column like a header cell (raised edges,
// the number centred), a selected or focused row in the highlight colours in bold, every other
// cell in the background, text colour and font its model gives.
class TCollocationCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    explicit TCollocationCellDelegate(QAbstractItemView* view);

    void setHighlight(const QColor& background, const QColor& text);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

  private:
    QAbstractItemView* m_view;
    QColor m_highlightBackground = Qt::black;
    QColor m_highlightText = Qt::white;
};

}  // namespace corvex
