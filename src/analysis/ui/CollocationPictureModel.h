#pragma once

#include <QAbstractTableModel>

#include "analysis/PictureTable.h"
#include "analysis/ui/CollocationLook.h"
#include "common/TextCodec.h"

namespace corvex {

// The picture grid's rows: the picture table rank by rank, each cell in the colours of its kind
// (left, keyword or right; word or count).
class TCollocationPictureModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit TCollocationPictureModel(const TPictureTable& table, QObject* parent = nullptr);

    void setLook(const TCollocationLook& look);
    void setEncoding(TTextEncoding encoding);
    void refresh();
    // Around a change of the table: the views let go of its rows and read them again.
    void beginChange() { beginResetModel(); }
    void endChange() { endResetModel(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    const TCollocationLook::TPair& pairOf(int column) const;

    const TPictureTable& m_table;
    TCollocationLook m_look;
    TTextEncoding m_encoding = TTextEncoding::Latin1;
};

}  // namespace corvex
