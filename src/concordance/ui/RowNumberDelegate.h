#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>
#include <QStyledItemDelegate>

namespace corvex {

class TConcordanceModel;

// Draws the " No" cells like header cells: the header colour, raised edges on all four sides,
// the row number centred in the header font. Group rows, which span the whole grid row from
// this column, show their caption on the header colour.
class TRowNumberDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    TRowNumberDelegate(TConcordanceModel& model, QObject* parent = nullptr);

    void setHeaderLook(const QFont& font, const QColor& text, const QColor& background);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

  private:
    TConcordanceModel& m_model;
    QFont m_font;
    QFont m_groupFont;
    QPen m_textPen;
    QBrush m_background;
};

}  // namespace corvex
