#pragma once

#include <QAbstractTableModel>

#include "common/TextCodec.h"
#include "concordance/ui/FrequencyLook.h"

namespace corvex {

class TAggregateTable;

// The aggregate pane's rows: the aggregate table in the grid's order and filter. Columns: the
// tick (no caption), the item ("Word" after a word count, "Pattern" after a pattern count) and
// "Count" ("###,###,##0"). After a word count an excluded item is drawn in the excluded colours,
// else an included one in the included colours.
class TAggregateModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum TColumn { ColCheck, ColPattern, ColCount, kColumnCount };

    explicit TAggregateModel(TAggregateTable& table, QObject* parent = nullptr);

    void setLook(const TFrequencyLook& look);
    void setEncoding(TTextEncoding encoding) { m_encoding = encoding; }
    TTextEncoding encoding() const { return m_encoding; }
    // Around a change of the table: the views read it again.
    void beginChange() { beginResetModel(); }
    void endChange() { endResetModel(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  signals:
    // A tick the table refused: it would make more than 100 items ticked.
    void tooManyMarks();
    // The ticks changed (the check column's footer).
    void marksChanged();

  private:
    TAggregateTable& m_table;
    TFrequencyLook m_look;
    TTextEncoding m_encoding = TTextEncoding::Latin1;
};

}  // namespace corvex
