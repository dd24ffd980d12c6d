/*
 * Serves the hits of a hit table to the concordance grid in one of two modes. Streaming
 * (openStreaming, unloadAll) reads each row through a cache attached to the table's database,
 * display row n being the record of rank n in ID order; in memory (loadAll) keeps every row in
 * m_rows and maps display rows, group rows included, through a TRowOrder that setOrder replaces.
 * Marks, notes, deletions and restores are written to the table first and only then mirrored in
 * the kept rows or the cache, so a failed write leaves the shown rows as they were. Row resets go
 * through beginRowsChange or emit rowsAboutToChange first.
 */
#include "concordance/ui/ConcordanceModel.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <unordered_set>

#include "common/CorpusText.h"
#include "common/Utf8.h"
#include "common/ui/QtText.h"
#include "search/DeletionLog.h"
#include "search/HitTable.h"

namespace corvex {

namespace {

using TCol = TConcordanceModel::TColumnInfo;

// One entry per column, indexed by the Col enumerators, so the entries must keep their order:
// columnInfo and headerData index it directly, columnOfField searches its field names, and
// cellText relies on the five 5L…1L collocate columns, then the five 1L…5L start positions,
// standing consecutively.
const TCol kColumns[TConcordanceModel::kColumnCount] = {
    {" No", "", true, 53},
    {" ID", "ID", false, 15},
    {" Mark", "Mark", false, 45},
    {" Note", "UserNote", false, 100},
    {" P Keyword", "PrimaryKeyword", false, 105},
    {" Concordance Line", "ConcordanceLine", true, 667},
    {" File Name", "", true, 159},
    {" Line No", "LineNo", false, 39},
    {" Byte Pos", "PrimaryKeywordBytePos", false, 53},
    {" Collocate 5L", "Collocate5L", false, 233},
    {" Collocate 4L", "Collocate4L", false, 233},
    {" Collocate 3L", "Collocate3L", false, 233},
    {" Collocate 2L", "Collocate2L", false, 125},
    {" Collocate 1L", "Collocate1L", false, 125},
    {" Collocate 1L Start Pos", "Collocate1LStartPos", false, 122},
    {" Collocate 2L Start Pos", "Collocate2LStartPos", false, 122},
    {" Collocate 3L Start Pos", "Collocate3LStartPos", false, 122},
    {" Collocate 4L Start Pos", "Collocate4LStartPos", false, 122},
    {" Collocate 5L Start Pos", "Collocate5LStartPos", false, 122},
    {"Collocate 1R", "Collocate1R", false, 116},
    {"Collocate 2R", "Collocate2R", false, 116},
    {"Collocate 3R", "Collocate3R", false, 116},
    {"Collocate 4R", "Collocate4R", false, 116},
    {"Collocate 5R", "Collocate5R", false, 116},
    {"Collocate 1R Start Pos", "Collocate1RStartPos", false, 125},
    {"Collocate 2R Start Pos", "Collocate2RStartPos", false, 116},
    {"Collocate 3R Start Pos", "Collocate3RStartPos", false, 116},
    {"Collocate 4R Start Pos", "Collocate4RStartPos", false, 116},
    {"Collocate 5R Start Pos", "Collocate5RStartPos", false, 116},
    {"", "FileID", false, 35},
    {"Secondary Keyword", "SecondaryKeyword", false, 160},
    {"", "SecondaryKeywordPos", false, 193},
    {"", "SecondaryKeywordLinePos", false, 226},
    {" Keyword Distance", "WordCountBetweenKeywords", false, 30},
    {"", "PKRightDelimiters", false, 151},
};

// A file-system name as the screen shows it: UTF-8 here; a name carried over in code page 932
// is shown by the display rule.
QString pathText(const std::string& bytes, TTextEncoding encoding) {
    // Stateless, so no partial character carries over between calls; a name that is not valid
    // UTF-8 is decoded instead by the table's encoding.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString s = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!utf8.hasError()) return s;
    return toQString(bytes, encoding);
}

// filePath returns a reference, so its answer for an unknown file needs an object that outlives
// every call.
const std::string kEmpty;

// At most `size` bytes, never ending on the lead byte of a code page 932 pair nor inside a UTF-8
// character.
std::string cutNote(std::string bytes, std::size_t size, TTextEncoding encoding) {
    // Only the length of the boundary-cut prefix is used, to shrink the string owned here.
    // Example: in code page 932, a one-byte letter then two pairs (5 bytes) cut at 4 would end on
    // the second pair's lead byte, so 3 bytes are kept.
    bytes.resize(cutAtCharBoundary(bytes, size, encoding).size());
    return bytes;
}

}  // namespace

const TConcordanceModel::TColumnInfo& TConcordanceModel::columnInfo(int column) {
    // Out-of-range columns are clamped rather than rejected: -1 gives the No column's entry and
    // any column past the end gives the last one.
    return kColumns[std::clamp(column, 0, kColumnCount - 1)];
}

int TConcordanceModel::columnOfField(const char* fieldName) {
    // Linear search where the first match wins; a field no column carries falls back to ColID.
    for (int c = 0; c < kColumnCount; ++c)
        if (std::strcmp(kColumns[c].field, fieldName) == 0) return c;
    return ColID;
}

TConcordanceModel::TConcordanceModel(QObject* parent) : QAbstractTableModel(parent) {}

TConcordanceModel::~TConcordanceModel() = default;

// Every caller must close this with endResetModel. The signal goes out while the old rows are
// still in place, so a listener can finish with them, such as storing an open note, before the
// views drop their indexes.
void TConcordanceModel::beginRowsChange() {
    emit rowsAboutToChange();
    beginResetModel();
}

void TConcordanceModel::openStreaming(THitTable& hits, TFileInfoTable& files,
                                      TTextEncoding encoding) {
    beginRowsChange();
    m_hits = &hits;
    m_files = &files;
    m_inMemory = false;
    m_rows.clear();
    m_source.reset();
    m_order = TRowOrder();
    // The cache is attached before its count is read; the row count is fixed here and later
    // changes only through refreshCount.
    m_cache.attach(hits.db(), hits.tableName());
    m_rowCount = static_cast<int>(m_cache.count());
    // Auto would guess from each text alone: the document has decided already.
    m_encoding = encoding == TTextEncoding::Auto ? TTextEncoding::Latin1 : encoding;
    // m_encoding is set first because the file names are decoded with it.
    loadFileNames();
    endResetModel();
}

// Returns to the empty state with no table, rows or file names; shrink_to_fit gives back the
// memory of a large in-memory load.
void TConcordanceModel::close() {
    beginRowsChange();
    m_cache.detach();
    m_hits = nullptr;
    m_files = nullptr;
    m_inMemory = false;
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_source.reset();
    m_order = TRowOrder();
    m_filePaths.clear();
    m_fileNameTexts.clear();
    m_rowCount = 0;
    endResetModel();
}

// Only streaming follows the table's size. More records are appended as inserted rows without a
// reset, so focus, selection and scrolling stay; e.g. a count of 100 rising to 150 inserts rows
// 100..149, then the file-name maps are rebuilt. Fewer records reset the model with the cache
// invalidated.
void TConcordanceModel::refreshCount() {
    if (!m_hits || m_inMemory) return;
    const auto count = static_cast<int>(m_cache.refreshCount());
    if (count > m_rowCount) {
        beginInsertRows({}, m_rowCount, count - 1);
        m_rowCount = count;
        endInsertRows();
        loadFileNames();
    } else if (count < m_rowCount) {
        beginRowsChange();
        m_cache.invalidate();
        m_rowCount = count;
        endResetModel();
    }
}

// Copies every record into memory, record i becoming source row i under an identity order. Only
// the counts are compared: when the loaded count equals the streaming row count, a layout change
// replaces the reset so persistent indexes survive; otherwise the model resets.
void TConcordanceModel::loadAll() {
    if (!m_hits || m_inMemory) return;
    std::vector<THitRow> rows = m_hits->rows();
    std::vector<std::uint32_t> identity(rows.size());
    std::iota(identity.begin(), identity.end(), 0u);
    const bool sameRows = static_cast<int>(rows.size()) == m_rowCount;
    // The rows stay where they are when nothing changed meanwhile, and so do the focus and
    // the selection.
    if (sameRows) {
        emit layoutAboutToBeChanged();
    } else {
        beginRowsChange();
    }
    m_rows = std::move(rows);
    m_source = std::make_unique<THitRowSource>(m_rows);
    m_order = TRowOrder::flat(std::move(identity));
    m_inMemory = true;
    m_rowCount = static_cast<int>(m_order.size());
    // Nothing is read through the cache in memory, so it is detached; unloadAll attaches it again.
    m_cache.detach();
    if (sameRows) {
        emit layoutChanged();
    } else {
        endResetModel();
    }
}

// Back to streaming: the in-memory rows and order are dropped and, only while the table is still
// open, the cache is attached again and its count taken; a closed table leaves zero rows.
void TConcordanceModel::unloadAll() {
    if (!m_inMemory) return;
    beginRowsChange();
    m_inMemory = false;
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_source.reset();
    m_order = TRowOrder();
    m_rowCount = 0;
    if (m_hits && m_hits->isOpen()) {
        m_cache.attach(m_hits->db(), m_hits->tableName());
        m_rowCount = static_cast<int>(m_cache.count());
    }
    endResetModel();
}

// Ignored while streaming, which has no order to replace. The row count becomes the order's size,
// so it counts group rows as well as hits.
void TConcordanceModel::setOrder(TRowOrder order) {
    if (!m_inMemory) return;
    beginRowsChange();
    m_order = std::move(order);
    m_rowCount = static_cast<int>(m_order.size());
    endResetModel();
}

// Rebuilds both maps from the file table: the raw file names by ID, for filePath and
// setFileNameFormat, and their display text in the current format and encoding, for the File Name
// column.
void TConcordanceModel::loadFileNames() {
    m_filePaths.clear();
    m_fileNameTexts.clear();
    if (!m_files || !m_files->isOpen()) return;
    try {
        for (const TFileRow& f : m_files->rows()) {
            m_fileNameTexts[f.id] =
                pathText(fileNameText(f.fileName, m_fileNameFormat), m_encoding);
            m_filePaths[f.id] = f.fileName;
        }
    } catch (const std::exception&) {
        // A damaged file table leaves the column empty; the hits still show.
    }
}

// Reformats from the kept raw names without reading the file table again and reports only the File
// Name column as changed; the format already set is a no-op.
void TConcordanceModel::setFileNameFormat(TFileNameFormat format) {
    if (format == m_fileNameFormat) return;
    m_fileNameFormat = format;
    for (const auto& [id, path] : m_filePaths)
        m_fileNameTexts[id] = pathText(fileNameText(path, format), m_encoding);
    if (m_rowCount > 0) emit dataChanged(index(0, ColFileName), index(m_rowCount - 1, ColFileName));
}

// Unknown IDs give the shared empty string.
const std::string& TConcordanceModel::filePath(std::int64_t fileId) const {
    auto it = m_filePaths.find(fileId);
    return it == m_filePaths.end() ? kEmpty : it->second;
}

// Counts hits only: in memory that is the loaded rows without group rows, so it can be smaller
// than rowCount after setOrder adds groups.
std::int64_t TConcordanceModel::hitCount() const {
    if (m_inMemory) return static_cast<std::int64_t>(m_rows.size());
    return m_cache.count();
}

// Null for rows out of range and for group rows. In memory the pointer points into m_rows and is
// usable only until the rows are next replaced, compacted or merged.
const THitRow* TConcordanceModel::hit(int row) const {
    if (row < 0 || row >= m_rowCount) return nullptr;
    if (m_inMemory) {
        const auto& e = m_order.at(static_cast<std::size_t>(row));
        return e.group ? nullptr : &m_rows[e.row];
    }
    return m_cache.row(row);
}

bool TConcordanceModel::isGroupRow(int row) const {
    return m_inMemory && row >= 0 && row < m_rowCount &&
           m_order.isGroup(static_cast<std::size_t>(row));
}

// A 1-based record number, the hit's place in ID order: row + 1 while streaming, the source index
// + 1 in memory, 0 for group rows and rows out of range. Example: a display row showing source row
// 41 gives 42.
std::int64_t TConcordanceModel::recordNumber(int row) const {
    if (row < 0 || row >= m_rowCount) return 0;
    if (!m_inMemory) return row + 1;
    const auto& e = m_order.at(static_cast<std::size_t>(row));
    return e.group ? 0 : static_cast<std::int64_t>(e.row) + 1;
}

// Inverse of recordNumber: record 42 is source row 41, looked up through the order in memory or
// taken as row 41 while streaming; records outside 1..hitCount give nothing.
std::optional<int> TConcordanceModel::rowOfRecord(std::int64_t record) const {
    if (record < 1 || record > hitCount()) return std::nullopt;
    if (!m_inMemory) return static_cast<int>(record - 1);
    return rowOfSource(static_cast<std::uint32_t>(record - 1));
}

// Streaming has no source rows to look up, so it answers nothing.
std::optional<int> TConcordanceModel::rowOfSource(std::uint32_t source) const {
    if (!m_inMemory) return std::nullopt;
    auto pos = m_order.positionOfRow(source);
    if (!pos) return std::nullopt;
    return static_cast<int>(*pos);
}

std::optional<std::uint32_t> TConcordanceModel::sourceRow(int row) const {
    if (!m_inMemory || row < 0 || row >= m_rowCount) return std::nullopt;
    const auto& e = m_order.at(static_cast<std::size_t>(row));
    if (e.group) return std::nullopt;
    return e.row;
}

// A flat table: any valid parent has no children.
int TConcordanceModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rowCount;
}

int TConcordanceModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

// Example: distance 3 with 12 hits reads Keyword Distance: 3 (COUNT=12), with a leading space.
QString TConcordanceModel::groupText(const TRowOrder::TEntry& e) const {
    return QStringLiteral(" Keyword Distance: %1 (COUNT=%2)").arg(e.distance).arg(e.count);
}

// The collocate columns run 5L…1L left to right while the arrays are indexed from 1L, so column
// ColCollocate5L + k reads collocateL[4 - k] (5L gives index 4, 1L index 0); the start-position
// and right-hand columns run 1…5 and index directly. Text fields are decoded with the table's
// encoding.
QVariant TConcordanceModel::cellText(const THitRow& h, int column) const {
    auto text = [&](const std::string& bytes) { return toQString(bytes, m_encoding); };
    if (column >= ColCollocate5L && column < ColCollocate5L + 5)
        return text(h.collocateL[static_cast<std::size_t>(4 - (column - ColCollocate5L))]);
    if (column >= ColCollocate1LStartPos && column < ColCollocate1LStartPos + 5)
        return QVariant::fromValue<qlonglong>(
            h.collocateLStartPos[static_cast<std::size_t>(column - ColCollocate1LStartPos)]);
    if (column >= ColCollocate1R && column < ColCollocate1R + 5)
        return text(h.collocateR[static_cast<std::size_t>(column - ColCollocate1R)]);
    if (column >= ColCollocate1RStartPos && column < ColCollocate1RStartPos + 5)
        return QVariant::fromValue<qlonglong>(
            h.collocateRStartPos[static_cast<std::size_t>(column - ColCollocate1RStartPos)]);
    switch (column) {
        case ColID:
            return QVariant::fromValue<qlonglong>(h.id);
        case ColNote:
            // An empty note skips decoding and yields a variant holding an empty string rather
            // than an invalid variant.
            return h.userNote.empty() ? QVariant(QString()) : QVariant(text(h.userNote));
        case ColPKeyword:
            return text(h.primaryKeyword);
        case ColConcordanceLine:
            return text(h.concordanceLine);
        case ColFileName: {
            // Precomputed by loadFileNames; a file ID missing from the map shows empty.
            auto it = m_fileNameTexts.find(h.fileId);
            return it == m_fileNameTexts.end() ? QString() : it->second;
        }
        case ColLineNo:
            return QVariant::fromValue<qlonglong>(h.lineNo);
        case ColBytePos:
            return QVariant::fromValue<qlonglong>(h.primaryKeywordBytePos);
        case ColFileID:
            return QVariant::fromValue<qlonglong>(h.fileId);
        case ColSecondaryKeyword:
            return text(h.secondaryKeyword);
        case ColSecondaryKeywordPos:
            return QVariant::fromValue<qlonglong>(h.secondaryKeywordPos);
        case ColSecondaryKeywordLinePos:
            return QVariant::fromValue<qlonglong>(h.secondaryKeywordLinePos);
        case ColKeywordDistance:
            return QVariant::fromValue<qlonglong>(h.wordCountBetweenKeywords);
        case ColPKRightDelimiters:
            return text(h.pkRightDelimiters);
        default:
            return {};
    }
}

// Group rows, which exist only in memory, show their group text in every column for display and
// nothing for any other role; the No and Mark columns are answered before the hit is fetched.
QVariant TConcordanceModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rowCount || index.column() >= kColumnCount) return {};
    const int column = index.column();
    if (m_inMemory && m_order.isGroup(static_cast<std::size_t>(index.row()))) {
        if (role == Qt::DisplayRole)
            return groupText(m_order.at(static_cast<std::size_t>(index.row())));
        return {};
    }
    switch (role) {
        case Qt::DisplayRole: {
            if (column == ColNo) return QVariant::fromValue<qlonglong>(rowNumber(index.row()));
            // The mark shows only as a check box, through CheckStateRole.
            if (column == ColMark) return {};
            const THitRow* h = hit(index.row());
            return h ? cellText(*h, column) : QVariant();
        }
        case Qt::EditRole: {
            if (column != ColNote) return {};
            const THitRow* h = hit(index.row());
            return h ? cellText(*h, column) : QVariant();
        }
        case Qt::CheckStateRole: {
            if (column != ColMark) return {};
            const THitRow* h = hit(index.row());
            return h ? QVariant(h->mark ? Qt::Checked : Qt::Unchecked) : QVariant();
        }
        case Qt::TextAlignmentRole:
            if (column == ColNo) return QVariant(Qt::AlignCenter);
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::FontRole:
            if (column == ColFileName) return m_fileNameFont;
            return {};
        default:
            return {};
    }
}

QVariant TConcordanceModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) return {};
    if (role == Qt::DisplayRole) return QString::fromLatin1(kColumns[section].caption);
    if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

// Edits are off entirely unless m_editable; with it on, Mark is checkable and Note editable on hit
// rows only, never on group rows or past the last row.
Qt::ItemFlags TConcordanceModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only the mark and the note of a hit accept edits.
    if (m_editable && (index.column() == ColMark || index.column() == ColNote)) {
        if (index.row() < m_rowCount && !isGroupRow(index.row()))
            f |= index.column() == ColMark ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    }
    return f;
}

// The check state arrives as an int; only Qt::Checked sets the mark, any other value clears it.
bool TConcordanceModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= m_rowCount) return false;
    if (index.column() == ColMark && role == Qt::CheckStateRole)
        return setMark(index.row(), value.toInt() == Qt::Checked);
    if (index.column() == ColNote && role == Qt::EditRole)
        return setNote(index.row(), value.toString());
    return false;
}

bool TConcordanceModel::setMark(int row, bool mark) {
    // hit() returns null for group rows, so only hit rows reach writeMark from here.
    const THitRow* h = hit(row);
    return h && writeMark(h->id, row, mark);
}

bool TConcordanceModel::setNote(int row, const QString& note) {
    const THitRow* h = hit(row);
    // Stored in the table's own encoding, so the note reads back as it was typed.
    return h && writeNote(h->id, row, fromQString(note, m_encoding));
}

// By ID, for edits that do not come through a grid row: the row is looked up and may be absent, in
// which case the table is still written and hitEdited still emitted, but no dataChanged goes out.
bool TConcordanceModel::postMark(std::int64_t id, bool mark) {
    return writeMark(id, rowOfId(id), mark);
}

bool TConcordanceModel::postNote(std::int64_t id, const std::string& note) {
    return writeNote(id, rowOfId(id), note);
}

// The table is written first; a throw reports editFailed and leaves the model untouched. Then the
// shown value is brought in line: the cache is invalidated while streaming so the row is read
// again, or the copy in m_rows is updated through the order entry in memory. row is always a hit
// row here, as both callers take it from hit() or rowOfId.
bool TConcordanceModel::writeMark(std::int64_t id, std::optional<int> row, bool mark) {
    if (!m_hits || !m_editable) return false;
    try {
        m_hits->setMark(id, mark);
    } catch (const std::exception& e) {
        emit editFailed(QString::fromStdString(e.what()));
        return false;
    }
    if (!m_inMemory) {
        m_cache.invalidate();
    } else if (row) {
        m_rows[m_order.at(static_cast<std::size_t>(*row)).row].mark = mark;
    }
    if (row) emit dataChanged(index(*row, ColMark), index(*row, ColMark));
    emit hitEdited(ColMark, id);
    return true;
}

bool TConcordanceModel::writeNote(std::int64_t id, std::optional<int> row, std::string note) {
    if (!m_hits || !m_editable) return false;
    // Truncated before the write, and the truncated text is what the in-memory copy keeps, so the
    // shown note matches the stored one.
    note = cutNote(std::move(note), THitTable::kUserNoteSize, m_encoding);
    try {
        m_hits->setUserNote(id, note);
    } catch (const std::exception& e) {
        emit editFailed(QString::fromStdString(e.what()));
        return false;
    }
    if (!m_inMemory) {
        m_cache.invalidate();
    } else if (row) {
        THitRow& r = m_rows[m_order.at(static_cast<std::size_t>(*row)).row];
        r.userNote = std::move(note);
        r.hasUserNote = true;
    }
    // The whole row is reported as changed, not only the Note column.
    if (row) emit dataChanged(index(*row, 0), index(*row, kColumnCount - 1));
    emit hitEdited(ColNote, id);
    return true;
}

// Deletes through the deletion log when one is set, so restoreHits can bring the rows back,
// otherwise straight from the table. In memory the kept rows are compacted in place and the order
// rebuilt flat from the old one, keeping the shown order of the surviving hits but dropping group
// rows. Example: IDs 10,11,12,13 shown in source order 3,0,2,1, delete 11: map 0,-1,1,2, rows
// 10,12,13, order 2,0,1. remap receives that map from old to new source index, -1 for each deleted
// row.
bool TConcordanceModel::removeHits(const std::vector<std::int64_t>& ids,
                                   std::vector<std::int64_t>* remap) {
    if (remap) remap->clear();
    // No table or nothing to delete: false, with no signal sent.
    if (!m_hits || ids.empty()) return false;
    // A note still being typed is stored before its row may go.
    emit rowsAboutToChange();
    try {
        if (m_deletions) {
            m_deletions->deleteRows(*m_hits, ids);
        } else {
            m_hits->deleteRows(ids);
        }
    } catch (const std::exception& e) {
        emit editFailed(QString::fromStdString(e.what()));
        return false;
    }
    beginResetModel();
    if (m_inMemory) {
        const std::unordered_set<std::int64_t> gone(ids.begin(), ids.end());
        std::vector<std::int64_t> map(m_rows.size(), -1);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            if (gone.count(m_rows[i].id)) continue;
            map[i] = static_cast<std::int64_t>(kept);
            if (kept != i) m_rows[kept] = std::move(m_rows[i]);
            ++kept;
        }
        m_rows.resize(kept);
        std::vector<std::uint32_t> order;
        order.reserve(kept);
        for (std::size_t i = 0; i < m_order.size(); ++i) {
            const auto& e = m_order.at(i);
            if (!e.group && map[e.row] >= 0)
                order.push_back(static_cast<std::uint32_t>(map[e.row]));
        }
        m_order = TRowOrder::flat(std::move(order));
        m_rowCount = static_cast<int>(m_order.size());
        if (remap) *remap = std::move(map);
    } else {
        m_cache.invalidate();
        m_rowCount = static_cast<int>(m_cache.count());
    }
    endResetModel();
    return true;
}

// Asks the deletion log to undo and returns the IDs it reports restored. In memory the rows are
// merged back by ID, which needs m_rows in ascending ID order and the table handing the rows back
// in descending ID order; streaming only invalidates the cache and recounts.
std::vector<std::int64_t> TConcordanceModel::restoreHits(std::vector<std::int64_t>* remap) {
    if (remap) remap->clear();
    if (!m_hits || !m_deletions) return {};
    emit rowsAboutToChange();
    std::vector<std::int64_t> ids;
    try {
        ids = m_deletions->undo(*m_hits);
    } catch (const std::exception& e) {
        emit editFailed(QString::fromStdString(e.what()));
        return {};
    }
    // No rows came back: no reset, though rowsAboutToChange has already gone out.
    if (ids.empty()) return {};
    beginResetModel();
    if (m_inMemory) {
        // The rows come back into their places of ID order, merged in from the end: the rows
        // shown move at most once and no second copy of them is made (the vector kept its room
        // since the deletion).
        const std::size_t old = m_rows.size();
        std::vector<std::int64_t> map(old, -1);
        m_rows.resize(old + ids.size());
        std::size_t read = old;
        std::size_t write = m_rows.size();
        // Moves each kept row whose ID is above id up to the write position and records its new
        // index in map. Example: rows 10,12,13 with 11 restored: size 4, 13 moves from 2 to 3, 12
        // from 1 to 2, 11 lands at 1 and 10 stays at 0; map 0,2,3.
        auto keepDownTo = [&](std::int64_t id) {
            while (read > 0 && m_rows[read - 1].id > id) {
                --read;
                --write;
                if (write != read) m_rows[write] = std::move(m_rows[read]);
                map[read] = static_cast<std::int64_t>(write);
            }
        };
        try {
            m_hits->forEachRowDescending(ids, [&](THitRow& row) {
                keepDownTo(row.id);
                m_rows[--write] = std::move(row);
            });
        } catch (const std::exception& e) {
            // The table has them; the rows shown are read again from it.
            m_rows.clear();
            // m_inMemory is cleared before loadAll, which would otherwise return at once; the IDs
            // are still returned because the table holds the rows.
            m_inMemory = false;
            endResetModel();
            emit editFailed(QString::fromStdString(e.what()));
            loadAll();
            return ids;
        }
        // Rows below every restored one stay where they are.
        for (std::size_t i = 0; i < read; ++i)
            map[i] = static_cast<std::int64_t>(i);
        // A row the table did not give back leaves no gap: the rows above it move down.
        if (write > read) {
            // write minus read is the number of slots no returned row filled; they are erased and
            // every map index at or above write shifts down by that gap, e.g. two IDs restored but
            // one row returned leaves a gap of one.
            const auto gap = static_cast<std::int64_t>(write - read);
            m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(read),
                         m_rows.begin() + static_cast<std::ptrdiff_t>(write));
            for (std::int64_t& m : map)
                if (m >= static_cast<std::int64_t>(write)) m -= gap;
        }
        // The source and a flat identity order are rebuilt over the merged rows, so any sorting or
        // grouping set before is gone and the rows show in ID order.
        m_source = std::make_unique<THitRowSource>(m_rows);
        std::vector<std::uint32_t> identity(m_rows.size());
        std::iota(identity.begin(), identity.end(), 0u);
        m_order = TRowOrder::flat(std::move(identity));
        m_rowCount = static_cast<int>(m_order.size());
        if (remap) *remap = std::move(map);
    } else {
        m_cache.invalidate();
        m_rowCount = static_cast<int>(m_cache.count());
    }
    endResetModel();
    return ids;
}

// Display rows of marked hits, in display order. Streaming steps through the table's marks in ID
// order, a record's position being its row, and stops at m_rowCount so records added since the
// last refreshCount are left out.
std::vector<int> TConcordanceModel::markedRows() const {
    std::vector<int> rows;
    if (m_inMemory) {
        for (std::size_t i = 0; i < m_order.size(); ++i) {
            const auto& e = m_order.at(i);
            if (!e.group && m_rows[e.row].mark) rows.push_back(static_cast<int>(i));
        }
    } else if (m_hits && m_hits->isOpen()) {
        // Record positions in ID order are the rows of the streaming grid.
        auto stmt =
            m_hits->db().prepare("SELECT Mark FROM " + m_hits->tableName() + " ORDER BY ID");
        for (int row = 0; stmt.step() && row < m_rowCount; ++row)
            if (stmt.columnInt(0) != 0) rows.push_back(row);
    }
    return rows;
}

// Counts marks over all loaded rows in memory, or over the whole table while streaming, where it
// may include records not yet counted into the rows.
std::int64_t TConcordanceModel::markedCount() const {
    if (m_inMemory) {
        return std::count_if(m_rows.begin(), m_rows.end(), [](const THitRow& r) { return r.mark; });
    }
    if (!m_hits || !m_hits->isOpen()) return 0;
    return m_hits->db().queryInt("SELECT COUNT(*) FROM " + m_hits->tableName() + " WHERE Mark");
}

// In memory a linear scan of the display order. Streaming first checks that the ID exists, then
// takes the number of smaller IDs as its position in ID order: with IDs 5, 8 and 9, ID 9 is row 2.
// A position at or past m_rowCount, a record not yet counted, gives nothing.
std::optional<int> TConcordanceModel::rowOfId(std::int64_t id) const {
    if (m_inMemory) {
        for (std::size_t i = 0; i < m_order.size(); ++i) {
            const auto& e = m_order.at(i);
            if (!e.group && m_rows[e.row].id == id) return static_cast<int>(i);
        }
        return std::nullopt;
    }
    if (!m_hits || !m_hits->isOpen()) return std::nullopt;
    const std::string n = std::to_string(id);
    if (m_hits->db().queryInt("SELECT COUNT(*) FROM " + m_hits->tableName() + " WHERE ID = " + n) ==
        0)
        return std::nullopt;
    const auto row =
        m_hits->db().queryInt("SELECT COUNT(*) FROM " + m_hits->tableName() + " WHERE ID < " + n);
    if (row >= m_rowCount) return std::nullopt;
    return static_cast<int>(row);
}

}  // namespace corvex
