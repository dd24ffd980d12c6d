/*
 * Exposes a TFrequencyTable, held by reference and owned elsewhere, as a read-only two-column
 * model: the words in the table's display order and their counts. Words are decoded from bytes
 * with the model's encoding; fonts, colours and alignment come from the current look. Any code
 * that changes the table must wrap the change in beginChange and endChange so that the views read
 * the table again.
 */
#include "concordance/ui/FrequencyModel.h"

#include "analysis/FrequencyTable.h"
#include "common/ui/QtText.h"

namespace corvex {

TFrequencyModel::TFrequencyModel(const TFrequencyTable& table, QObject* parent)
    : QAbstractTableModel(parent), m_table(table) {}

void TFrequencyModel::setLook(const TFrequencyLook& look) {
    m_look = look;
    // A new look alters every cell's font and colours, so all cells are reported as changed; the
    // row check skips an empty table, where index(-1, …) would be invalid.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1));
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

int TFrequencyModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_table.display().size());
}

int TFrequencyModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant TFrequencyModel::data(const QModelIndex& index, int role) const {
    // A row beyond the table's display size yields an empty value instead of reading the table.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const bool word = index.column() == ColPattern;
    switch (role) {
        case Qt::DisplayRole: {
            const TCountRow& row = m_table.displayRow(static_cast<std::size_t>(index.row()));
            // The word column decodes the pattern's bytes with m_encoding; the count is returned
            // as a number and right-aligned through TextAlignmentRole.
            if (word) return toQString(row.pattern, m_encoding);
            return row.count;
        }
        case Qt::FontRole:
            return word ? m_look.wordFont : m_look.countFont;
        case Qt::ForegroundRole:
            return word ? m_look.wordText : m_look.countText;
        case Qt::BackgroundRole:
            return word ? m_look.wordBackground : m_look.countBackground;
        case Qt::TextAlignmentRole:
            return word ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                        : QVariant(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant TFrequencyModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // The word column's caption comes from the table, so it names whatever was last counted.
    if (section == ColPattern) return QString::fromStdString(m_table.caption());
    if (section == ColCount) return QString::fromLatin1(TCountTable::kCountCaption);
    return {};
}

// Items can be selected but never edited.
Qt::ItemFlags TFrequencyModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace corvex
