/*
 * Shows a picture table as a flat Qt table model: grid row r is the table's rows()[r], and the
 * table's fixed column set is the grid's columns. data() works out each cell's text, alignment,
 * colours and font by role. The colours come from the look passed to setLook, and pairOf picks
 * them per column from the column's side (left, right or keyword) and its kind (count or word).
 * The table is held by reference, so a change to it must sit between beginChange and endChange, or
 * be followed by refresh, before views read its rows again.
 */
#include "analysis/ui/CollocationPictureModel.h"

#include "common/ui/QtText.h"

namespace corvex {

using T = TPictureTable;

TCollocationPictureModel::TCollocationPictureModel(const TPictureTable& table, QObject* parent)
    : QAbstractTableModel(parent), m_table(table) {}

void TCollocationPictureModel::setLook(const TCollocationLook& look) {
    m_look = look;
    // Only colours and fonts changed, so one dataChanged over the whole grid repaints it without a
    // reset; an empty table is skipped, where index(-1, ...) would be invalid.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void TCollocationPictureModel::setEncoding(TTextEncoding encoding) {
    // No signal is sent: word cells show the new encoding only when views read them again, for
    // example after refresh.
    m_encoding = encoding;
}

void TCollocationPictureModel::refresh() {
    // An empty reset makes the attached views drop every index and read the row count and cells
    // from the table again.
    beginResetModel();
    endResetModel();
}

int TCollocationPictureModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_table.rows().size());
}

int TCollocationPictureModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : T::kColumnCount;
}

const TCollocationLook::TPair& TCollocationPictureModel::pairOf(int column) const {
    const int index = T::positionOf(column);
    const bool count = T::isCountColumn(column);
    if (isLeftPosition(index)) return count ? m_look.leftCount : m_look.leftWord;
    if (isRightPosition(index)) return count ? m_look.rightCount : m_look.rightWord;
    // A position on neither side falls through to the keyword pair.
    return count ? m_look.keywordCount : m_look.keywordWord;
}

QVariant TCollocationPictureModel::data(const QModelIndex& index, int role) const {
    const int r = index.row();
    const int column = index.column();
    if (r < 0 || r >= rowCount() || column < 0 || column >= T::kColumnCount) return {};
    const TPictureRow& row = m_table.rows()[static_cast<std::size_t>(r)];
    switch (role) {
        case Qt::DisplayRole:
            // The number column shows the 1-based rank instead of a table cell, so row 0 shows 1.
            if (column == T::ColNo) return r + 1;
            // Only word columns are decoded with the document's encoding; counts and other cells
            // are taken as plain std::string text.
            if (T::isWordColumn(column)) return toQString(T::cellText(row, column), m_encoding);
            return QString::fromStdString(T::cellText(row, column));
        case Qt::TextAlignmentRole:
            if (column == T::ColNo) return int(Qt::AlignCenter);
            if (T::isCountColumn(column)) return int(Qt::AlignRight | Qt::AlignVCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::BackgroundRole:
            return column == T::ColNo ? m_look.headerBackground : pairOf(column).background;
        case Qt::ForegroundRole:
            return column == T::ColNo ? m_look.headerText : pairOf(column).text;
        case Qt::FontRole:
            return column == T::ColNo ? m_look.headerFont : m_look.pictureFont;
        default:
            return {};
    }
}

QVariant TCollocationPictureModel::headerData(int section, Qt::Orientation orientation,
                                              int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= T::kColumnCount) return {};
    if (role == Qt::DisplayRole) return QString::fromStdString(T::caption(section));
    return {};
}

Qt::ItemFlags TCollocationPictureModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace corvex
