/*
 * Shows a TAggregateTable as a Qt table model with check, pattern and count columns. Rows and
 * values are read from the table's display list on every call, so the model keeps no copy. Colours
 * and fonts come from the TFrequencyLook given to setLook, which repaints every cell. Checking
 * goes through the table's setCheck, and a refusal is signalled by tooManyMarks instead of a
 * change.
 */
#include "analysis/ui/AggregateModel.h"

#include "analysis/AggregateTable.h"
#include "analysis/CollocationTable.h"
#include "common/ui/QtText.h"

namespace corvex {

TAggregateModel::TAggregateModel(TAggregateTable& table, QObject* parent)
    : QAbstractTableModel(parent), m_table(table) {}

void TAggregateModel::setLook(const TFrequencyLook& look) {
    m_look = look;
    // With no rows, index(0, 0) would be invalid, so no signal is sent.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1));
}

int TAggregateModel::rowCount(const QModelIndex& parent) const {
    // The table is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_table.display().size());
}

int TAggregateModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant TAggregateModel::data(const QModelIndex& index, int role) const {
    // The row bound is checked against the current display size before displayRow is read.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const TCountRow& row = m_table.displayRow(static_cast<std::size_t>(index.row()));
    const int column = index.column();
    if (column == ColCheck) {
        if (role == Qt::CheckStateRole) return row.check ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::BackgroundRole) return m_look.wordBackground;
        return {};
    }
    // Any column other than the check and pattern columns is shown as a count.
    const bool word = column == ColPattern;
    switch (role) {
        case Qt::DisplayRole:
            if (word) return toQString(row.pattern, m_encoding);
            return QString::fromStdString(formatCount(row.count));
        case Qt::FontRole:
            return word ? m_look.wordFont : m_look.countFont;
        case Qt::ForegroundRole:
            if (!word) return m_look.countText;
            // The flags are set only by a word count with its dictionaries.
            if (row.excluded) return m_look.excludedText;
            if (row.included) return m_look.includedText;
            return m_look.wordText;
        case Qt::BackgroundRole:
            if (!word) return m_look.countBackground;
            // A row flagged both excluded and included shows as excluded.
            if (row.excluded) return m_look.excludedBackground;
            if (row.included) return m_look.includedBackground;
            return m_look.wordBackground;
        case Qt::TextAlignmentRole:
            return word ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                        : QVariant(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
    }
}

bool TAggregateModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != ColCheck || role != Qt::CheckStateRole) return false;
    // Only Qt::Checked turns the mark on; any other state turns it off.
    const bool on = value.toInt() == Qt::Checked;
    // When the table refuses the mark, no dataChanged is emitted and false is returned, so the
    // view keeps its old state.
    if (!m_table.setCheck(static_cast<std::size_t>(index.row()), on)) {
        emit tooManyMarks();
        return false;
    }
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit marksChanged();
    return true;
}

QVariant TAggregateModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section == ColPattern) return QString::fromLatin1(m_table.itemCaption());
    if (section == ColCount) return QString::fromLatin1(TCountTable::kCountCaption);
    // The check column has an empty caption.
    return QString();
}

Qt::ItemFlags TAggregateModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // No cell is editable, so setData is reached only through the check column.
    if (index.column() == ColCheck) f |= Qt::ItemIsUserCheckable;
    return f;
}

}  // namespace corvex
