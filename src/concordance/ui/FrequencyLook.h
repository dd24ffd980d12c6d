#pragma once

#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>

#include <initializer_list>
#include <utility>

class QAbstractItemModel;
class QTableView;

namespace corvex {

struct TSettings;

// The fonts and colours of the frequency panes (the main result panel's and the aggregate
// pane's), from the FrequencyView… settings.
struct TFrequencyLook {
    QFont wordFont;
    QColor wordText = Qt::black;
    QColor wordBackground = Qt::white;
    QFont countFont;
    QColor countText = Qt::black;
    QColor countBackground = Qt::white;
    QColor highlightText = Qt::white;
    QColor highlightBackground = Qt::black;
    QColor excludedText = Qt::black;
    QColor excludedBackground = Qt::gray;
    QColor includedText = Qt::black;
    QColor includedBackground = Qt::darkGray;

    static TFrequencyLook fromSettings(const TSettings& s);
};

// Draws a frequency grid's cells: a selected or focused cell in bold, in the highlight colours;
// the others in the font and colours their model gives.
class TFrequencyCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    explicit TFrequencyCellDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    void setLook(const TFrequencyLook& look) { m_look = look; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

  private:
    TFrequencyLook m_look;
};

// A frequency grid over `model`: whole rows selected, read-only, no wrapping or grid lines, no
// row numbers, a context menu of the owner's, the count column sorted descending by the owner's
// own header clicks, and `stretched` taking what the fixed `widths` (column, pixels) leave.
// Its cells are drawn by a TFrequencyCellDelegate, which is returned through `delegate`.
QTableView* makeFrequencyGrid(QWidget* parent, const char* objectName, QAbstractItemModel* model,
                              int countColumn, int stretched,
                              std::initializer_list<std::pair<int, int>> widths,
                              TFrequencyCellDelegate*& delegate);

}  // namespace corvex
