#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>

class QTableView;

namespace corvex {

// The footer strip under a grid: one cell under each visible column, aligned with the header's
// sections as they are resized and scrolled, showing the column's summary (right-aligned).
class TGridFooter : public QWidget {
    Q_OBJECT
  public:
    using TTextOf = std::function<QString(int column)>;

    TGridFooter(QTableView* view, TTextOf textOf, QWidget* parent = nullptr);

    void setLook(const QFont& font, const QColor& text, const QColor& background);
    // The text under a column as it is painted now.
    QString text(int column) const { return m_textOf ? m_textOf(column) : QString(); }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QTableView* m_view;
    TTextOf m_textOf;
    QColor m_text = Qt::black;
    QColor m_background = Qt::lightGray;
};

}  // namespace corvex
