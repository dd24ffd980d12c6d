/*
 * Shows the rows of a TCorpusTable as a six-column Qt grid and reads and writes those rows in
 * place, so the table must outlive the model. Caption and scan-block bytes are turned into screen
 * text by m_shown, the encoding the table reports for the TextEncoding setting. A caption edit
 * picks an encoding for the typed text, stores the bytes cut to the caption size, and then asks
 * the table again which encoding to show, repainting every cell when it changed. Folder names are
 * only cut to size. setFileFolderName is the way in for the folder chooser.
 */
#include "search/ui/CorpusTableModel.h"

#include "common/ui/QtText.h"
#include "shell/CorpusTable.h"

namespace corvex {

// m_shown is worked out once here and changes after that only through redecide.
TCorpusTableModel::TCorpusTableModel(TCorpusTable& table, TTextEncoding setting, QObject* parent)
    : QAbstractTableModel(parent),
      m_table(table),
      m_setting(setting),
      m_shown(table.shownEncoding(setting)) {}

QString TCorpusTableModel::pathText(const std::string& nativeName, TTextEncoding encoding) {
    return QString::fromStdString(pathToUtf8(nativeName, encoding));
}

// The shown encoding applies to every caption at once, so a change repaints the whole grid rather
// than one cell; with no rows index(-1, …) would be invalid, so nothing is emitted.
void TCorpusTableModel::redecide() {
    const TTextEncoding shown = m_table.shownEncoding(m_setting);
    if (shown == m_shown) return;
    m_shown = shown;
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1));
}

// A flat table: only the invisible root has rows, and each row is one table row.
int TCorpusTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_table.rows().size());
}

int TCorpusTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

// checkIndex turns away invalid indexes and indexes that have a parent, so the row lookup below
// stays within rows().
QVariant TCorpusTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TCorpusRow& r = m_table.rows()[std::size_t(index.row())];
    // Display and Edit give the same text, so an editor opens on what the cell shows; an absent
    // folder or scan block shows as an empty string, and the "INI File" column has no text.
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (index.column()) {
            case kColFunctionKey:
                // The function key is read as UTF-8 and does not go through the shown encoding.
                return QString::fromStdString(r.functionKey);
            case kColButtonCaption:
                return toQString(r.buttonCaption, m_shown);
            case kColFileFolderName:
                return pathText(r.fileFolderName.value_or(""), m_shown);
            case kColScanBlock:
                return toQString(r.scanBlock.value_or(""), m_shown);
            default:
                return {};
        }
    }
    if (role == Qt::CheckStateRole && index.column() == kColSubfolder)
        return r.subfolder.value_or(false) ? Qt::Checked : Qt::Unchecked;
    // The tooltip appears only for a folder that is present and not empty, and it gives the same
    // full text as the cell.
    if (role == Qt::ToolTipRole && index.column() == kColFileFolderName && r.fileFolderName &&
        !r.fileFolderName->empty())
        return pathText(*r.fileFolderName, m_shown);
    return {};
}

// Each column accepts one role only; a wrong role, a wrong column or a refused value returns false
// and leaves the row untouched.
bool TCorpusTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    TCorpusRow& r = m_table.rows()[std::size_t(index.row())];
    switch (index.column()) {
        case kColButtonCaption: {
            if (role != Qt::EditRole) return false;
            // typedEncoding chooses from the typed text, the setting and the current display;
            // cutAtCharBoundary then keeps the bytes within kButtonCaptionSize without splitting a
            // multi-byte character.
            const std::string typed = value.toString().toStdString();
            const TTextEncoding e = typedEncoding(typed, m_setting, m_shown);
            const std::string bytes = utf8ToBytes(typed, e);
            r.buttonCaption =
                std::string(cutAtCharBoundary(bytes, TCorpusTable::kButtonCaptionSize, e));
            emit dataChanged(index, index);
            // This runs after the single-cell update, so a change of encoding caused by this
            // caption is followed by a repaint of the whole grid.
            redecide();
            return true;
        }
        case kColFileFolderName:
            if (role != Qt::EditRole) return false;
            // A folder is a file-system name, so it stays as the system spells it.
            r.fileFolderName =
                cutToSize(value.toString().toStdString(), TCorpusTable::kFileFolderNameSize);
            break;
        case kColScanBlock: {
            if (role != Qt::EditRole) return false;
            const QString v = value.toString();
            // Only the two exact words are stored; any other text returns false and the cell keeps
            // its old value.
            if (v != kSentence && v != kLogical) return false;
            r.scanBlock = v.toStdString();
            break;
        }
        case kColSubfolder:
            if (role != Qt::CheckStateRole) return false;
            // The subfolder flag changes only through the check box role, never through EditRole
            // text.
            r.subfolder = value.value<Qt::CheckState>() == Qt::Checked;
            break;
        default:
            return false;
    }
    emit dataChanged(index, index);
    return true;
}

// An out-of-range row is ignored silently, and only the folder cell is repainted.
void TCorpusTableModel::setFileFolderName(int row, const std::string& nativeMask) {
    if (row < 0 || row >= rowCount()) return;
    m_table.rows()[std::size_t(row)].fileFolderName =
        cutToSize(nativeMask, TCorpusTable::kFileFolderNameSize);
    const QModelIndex i = index(row, kColFileFolderName);
    emit dataChanged(i, i);
}

// The function-key and "INI File" columns get no edit flag, so the view never opens an editor on
// them.
Qt::ItemFlags TCorpusTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    switch (index.column()) {
        case kColButtonCaption:
        case kColFileFolderName:
        case kColScanBlock:
            f |= Qt::ItemIsEditable;
            break;
        case kColSubfolder:
            f |= Qt::ItemIsUserCheckable;
            break;
        default:
            break;
    }
    return f;
}

// Only horizontal display titles are given; the titles follow the TColumn order, and a section
// outside it gets nothing.
QVariant TCorpusTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const titles[kColumnCount] = {"Function Key",     "Button Caption",
                                                     "File/Folder Name", "Scan Block",
                                                     "Subfolder",        "INI File"};
    if (section < 0 || section >= kColumnCount) return {};
    return QString::fromLatin1(titles[section]);
}

}  // namespace corvex
