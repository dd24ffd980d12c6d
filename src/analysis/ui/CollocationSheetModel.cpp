/*
 * Shows the collocation table as a Qt table model in its display order: grid row i is
 * rows()[display()[i]], so sorting or filtering changes only the display list. The table's own
 * columns come first and one column per association measure follows; measure cells look up the
 * optional measures object by row id and stay empty without it. pairOf picks colours by column and
 * by the row's included or excluded state, and isMaximum marks the largest left and right counts
 * in bold red. The table is held by reference, so changes to it need beginChange and endChange, or
 * refresh.
 */
#include "analysis/ui/CollocationSheetModel.h"

#include "common/ui/QtText.h"

namespace corvex {

using TCol = TCollocationTable::TColumn;

TCollocationSheetModel::TCollocationSheetModel(const TCollocationTable& table, QObject* parent)
    : QAbstractTableModel(parent), m_table(table) {}

void TCollocationSheetModel::setLook(const TCollocationLook& look) {
    m_look = look;
    // Only colours and fonts changed, so the whole grid is repainted without a reset; an empty
    // grid is skipped because index(-1, ...) would be invalid.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void TCollocationSheetModel::setEncoding(TTextEncoding encoding) {
    // No signal is sent: the word column shows the new encoding the next time views read it.
    m_encoding = encoding;
}

void TCollocationSheetModel::refresh() {
    beginResetModel();
    endResetModel();
}

const TCollocationRow* TCollocationSheetModel::rowAt(int row) const {
    if (row < 0 || row >= rowCount()) return nullptr;
    // The display list maps a grid row to an index into rows(): with display() = {4, 0}, grid row
    // 0 shows rows()[4]. A grid row out of range gives null, which data() answers with no value.
    return &m_table.rows()[m_table.display()[static_cast<std::size_t>(row)]];
}

int TCollocationSheetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_table.display().size());
}

int TCollocationSheetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

void TCollocationSheetModel::refreshMeasures() {
    // Only the measure block is announced, from the first column past the table's own to the last,
    // so the table's cells are not read again.
    if (rowCount() > 0)
        emit dataChanged(index(0, TCol::kColumnCount), index(rowCount() - 1, kColumnCount - 1));
}

std::string TCollocationSheetModel::measureText(const TCollocationRow& row, int column) const {
    // Empty for a column that holds a table value, or while no measures are set.
    if (!isMeasureColumn(column) || !m_measures) return {};
    const TCollocationMeasures::TRowMeasures* m = m_measures->find(row.id);
    // A row the measures do not know also gives an empty cell.
    if (!m) return {};
    // The offset past the table's columns picks the measure, so the first measure column shows the
    // first measure.
    return formatMeasure(m->scores[static_cast<TMeasure>(column - TCol::kColumnCount)]);
}

bool TCollocationSheetModel::isMaximum(const TCollocationRow& row, int column) const {
    // The offset from ColPosition is the position index that isLeftPosition and isRightPosition
    // test.
    const int index = column - TCol::ColPosition;
    if (isLeftPosition(index)) return row.counts[static_cast<std::size_t>(index)] == row.leftMax;
    if (isRightPosition(index)) return row.counts[static_cast<std::size_t>(index)] == row.rightMax;
    // A column on neither side is never marked as a maximum.
    return false;
}

const TCollocationLook::TPair& TCollocationSheetModel::pairOf(const TCollocationRow& row,
                                                              int column) const {
    switch (column) {
        case TCol::ColWord:
            // A row that is both excluded and included takes the excluded colours.
            if (row.excluded) return m_look.excludedWord;
            if (row.included) return m_look.includedWord;
            return m_look.sheetWord;
        case TCol::ColTotal:
            return m_look.sheetTotal;
        case TCol::ColTotalLeft:
            return m_look.sheetTotalLeft;
        case TCol::ColTotalRight:
            return m_look.sheetTotalRight;
        default:
            break;
    }
    // Columns not named in the switch are positions, and their side picks the pair.
    const int index = column - TCol::ColPosition;
    if (isLeftPosition(index)) return m_look.sheetLeft;
    if (isRightPosition(index)) return m_look.sheetRight;
    return m_look.sheetKeyword;
}

QVariant TCollocationSheetModel::data(const QModelIndex& index, int role) const {
    const TCollocationRow* row = rowAt(index.row());
    if (!row || index.column() < 0 || index.column() >= kColumnCount) return {};
    const int column = index.column();
    // Measure cells take the word column's plain colours, the sheet font and right alignment, and
    // never get the maximum marking.
    if (isMeasureColumn(column)) {
        switch (role) {
            case Qt::DisplayRole:
                return QString::fromStdString(measureText(*row, column));
            case Qt::TextAlignmentRole:
                return int(Qt::AlignRight | Qt::AlignVCenter);
            case Qt::BackgroundRole:
                return m_look.sheetWord.background;
            case Qt::ForegroundRole:
                return m_look.sheetWord.text;
            case Qt::FontRole:
                return m_look.sheetFont;
            default:
                return {};
        }
    }
    switch (role) {
        case Qt::DisplayRole:
            // The 1-based grid position, so the number follows the current order and filter, not
            // the row's place in the table.
            if (column == TCol::ColNo) return index.row() + 1;
            if (column == TCol::ColWord) return toQString(row->word, m_encoding);
            return QString::fromStdString(m_table.cellText(*row, column));
        case Qt::TextAlignmentRole:
            if (column == TCol::ColNo) return int(Qt::AlignCenter);
            if (column == TCol::ColWord) return int(Qt::AlignLeft | Qt::AlignVCenter);
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case Qt::BackgroundRole:
            if (column == TCol::ColNo) return m_look.headerBackground;
            return pairOf(*row, column).background;
        case Qt::ForegroundRole:
            if (column == TCol::ColNo) return m_look.headerText;
            // The largest count of a side stands out in red.
            if (isMaximum(*row, column)) return QColor(Qt::red);
            return pairOf(*row, column).text;
        case Qt::FontRole: {
            if (column == TCol::ColNo) return m_look.headerFont;
            QFont f = m_look.sheetFont;
            // Bold goes with the red text of the foreground role, so a side's maximum stands out
            // in both roles.
            if (isMaximum(*row, column)) f.setBold(true);
            return f;
        }
        default:
            return {};
    }
}

QVariant TCollocationSheetModel::headerData(int section, Qt::Orientation orientation,
                                            int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) return {};
    if (role != Qt::DisplayRole) return {};
    // Measure captions are picked by the same offset as the measure cells.
    if (isMeasureColumn(section))
        return QString::fromLatin1(
            measureCaption(static_cast<TMeasure>(section - TCol::kColumnCount)));
    return QString::fromLatin1(TCollocationTable::caption(section));
}

Qt::ItemFlags TCollocationSheetModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Cells can be selected but not edited.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace corvex
