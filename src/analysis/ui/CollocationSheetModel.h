#pragma once

#include <QAbstractTableModel>

#include "analysis/CollocationMeasures.h"
#include "analysis/CollocationTable.h"
#include "analysis/ui/CollocationLook.h"
#include "common/TextCodec.h"

namespace corvex {

// The sheet grid's rows: the collocation table in the grid's order and filter. Cells carry the
// colours of their column (the background, text and font roles); the delegate paints the
// highlighted row over them.
class TCollocationSheetModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit TCollocationSheetModel(const TCollocationTable& table, QObject* parent = nullptr);

    void setLook(const TCollocationLook& look);
    void setEncoding(TTextEncoding encoding);
    // The association measures shown in the columns past the table's own, one per measure
    // (empty cells without them).
    void setMeasures(const TCollocationMeasures* measures) { m_measures = measures; }
    static constexpr int kColumnCount = TCollocationTable::kColumnCount + kMeasureCount;
    static bool isMeasureColumn(int column) {
        return column >= TCollocationTable::kColumnCount && column < kColumnCount;
    }
    // The measures were computed again: their cells change.
    void refreshMeasures();
    // The text of a measure cell ("" without a value).
    std::string measureText(const TCollocationRow& row, int column) const;
    // The table, its order or its filter changed.
    void refresh();
    // Around a change of the table: the views let go of its rows and read them again.
    void beginChange() { beginResetModel(); }
    void endChange() { endResetModel(); }
    const TCollocationRow* rowAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    const TCollocationLook::TPair& pairOf(const TCollocationRow& row, int column) const;
    bool isMaximum(const TCollocationRow& row, int column) const;

    const TCollocationTable& m_table;
    TCollocationLook m_look;
    TTextEncoding m_encoding = TTextEncoding::Latin1;
    const TCollocationMeasures* m_measures = nullptr;
};

}  // namespace corvex
