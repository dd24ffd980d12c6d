#pragma once

#include <QAbstractTableModel>

#include "common/TextCodec.h"
#include "concordance/ui/FrequencyLook.h"

namespace corvex {

class TFrequencyTable;

// The frequency grid's rows: the frequency table in the grid's order, the word column captioned
// with what was counted ("Pattern" while nothing is) and "Count".
class TFrequencyModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum TColumn { ColPattern, ColCount, kColumnCount };

    explicit TFrequencyModel(const TFrequencyTable& table, QObject* parent = nullptr);

    void setLook(const TFrequencyLook& look);
    void setEncoding(TTextEncoding encoding) { m_encoding = encoding; }
    TTextEncoding encoding() const { return m_encoding; }
    // Around a change of the table (a count, a sort, a deletion): the views read it again.
    void beginChange() { beginResetModel(); }
    void endChange() { endResetModel(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    const TFrequencyTable& m_table;
    TFrequencyLook m_look;
    TTextEncoding m_encoding = TTextEncoding::Latin1;
};

}  // namespace corvex
