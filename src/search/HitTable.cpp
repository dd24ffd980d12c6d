/*
 * Describes the two SQLite tables of a result, the hits of Result.dat and the scanned files of
 * FileInfo.dat, as field layouts. From those layouts it builds the CREATE and INSERT statements,
 * the schema checks on open and the value ranges used when reading. A hit row goes out through
 * putValues, which feeds its values in layout order to an insert's parameters or to a raw record,
 * and comes back through readHitField, which clamps each value into its field's range. FileInfo
 * keeps each name cut to its field; for a longer path it keeps the whole path in a side table,
 * which rows() joins back in.
 */
#include "search/HitTable.h"

#include <climits>
#include <cmath>
#include <system_error>

#include "common/Utf8.h"

namespace corvex {

namespace {

constexpr std::int64_t kInt32Min = INT32_MIN;
constexpr std::int64_t kInt32Max = INT32_MAX;
// Byte offsets in a corpus file: far beyond any file, far below where arithmetic overflows.
constexpr std::int64_t kMaxFileOffset = std::int64_t{1} << 48;

// Integer fields default to the 32-bit range; a value read outside its range is clamped to it
// (readHitField, rows).
TFieldLayout integerField(const char* name, std::int64_t min = kInt32Min,
                          std::int64_t max = kInt32Max) {
    return {name, "INTEGER", TFieldKind::Integer, min, max, 0};
}
TFieldLayout textField(const char* name, const char* type, std::size_t size) {
    return {name, type, TFieldKind::Text, 0, 0, size};
}

// Result.dat in field order; sizes are kept in the declared types for whoever reads the file.
// The ranges are those of the values a search writes: 32-bit numbers, byte offsets of a file.
const TTableLayout kHitLayout = [] {
    // This order is the column order of every statement made from this layout, and it must match
    // putValues and the case numbers of readHitField: a field inserted anywhere but the end shifts
    // every index after it.
    TTableLayout t{THitTable::kFileName, THitTable::kTableName, {}};
    auto& f = t.fields;
    // The ID is the table's integer primary key, so in SQLite it is the row's rowid.
    f.push_back({"ID", "INTEGER PRIMARY KEY NOT NULL", TFieldKind::Key, 1, kInt32Max, 0});
    f.push_back({"Mark", "BOOLEAN", TFieldKind::Boolean, 0, 1, 0});
    f.push_back(textField("ConcordanceLine", "VARCHAR(250)", THitTable::kConcordanceLineSize));
    f.push_back(integerField("FileID", 0));
    f.push_back(integerField("LineNo", 0));
    f.push_back({"FilePos", "FLOAT", TFieldKind::Real, 0, 0, 0});
    f.push_back(textField("PrimaryKeyword", "VARCHAR(30)", THitTable::kKeywordSize));
    // Byte positions may exceed 32 bits, up to kMaxFileOffset.
    f.push_back(integerField("PrimaryKeywordBytePos", 0, kMaxFileOffset));
    f.push_back(textField("SecondaryKeyword", "VARCHAR(30)", THitTable::kKeywordSize));
    f.push_back(integerField("SecondaryKeywordPos"));
    f.push_back(integerField("SecondaryKeywordLinePos"));
    f.push_back(integerField("WordCountBetweenKeywords"));
    f.push_back(textField("UserNote", "VARCHAR(100)", THitTable::kUserNoteSize));
    for (const char* n :
         {"Collocate1L", "Collocate2L", "Collocate3L", "Collocate4L", "Collocate5L"})
        f.push_back(textField(n, "VARCHAR(20)", THitTable::kCollocateSize));
    for (const char* n : {"Collocate1LStartPos", "Collocate2LStartPos", "Collocate3LStartPos",
                          "Collocate4LStartPos", "Collocate5LStartPos"})
        f.push_back(integerField(n));
    for (const char* n :
         {"Collocate1R", "Collocate2R", "Collocate3R", "Collocate4R", "Collocate5R"})
        f.push_back(textField(n, "VARCHAR(20)", THitTable::kCollocateSize));
    for (const char* n : {"Collocate1RStartPos", "Collocate2RStartPos", "Collocate3RStartPos",
                          "Collocate4RStartPos", "Collocate5RStartPos"})
        f.push_back(integerField(n));
    f.push_back(integerField("CorpusNo"));
    f.push_back(textField("PKRightDelimiters", "VARCHAR(5)", THitTable::kDelimitersSize));
    return t;
}();

const TTableLayout kFileLayout = [] {
    TTableLayout t{TFileInfoTable::kFileName, TFileInfoTable::kTableName, {}};
    auto& f = t.fields;
    f.push_back(
        {"ID", "INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL", TFieldKind::Key, 1, kInt32Max, 0});
    f.push_back({"ifFile", "BOOLEAN NOT NULL", TFieldKind::Boolean, 0, 1, 0});
    f.push_back(textField("FileName", "VARCHAR(250) NOT NULL", TFileInfoTable::kFileNameSize));
    // FileSize allows values from INT32_MIN, not 0, up to kMaxFileOffset.
    f.push_back(integerField("FileSize", kInt32Min, kMaxFileOffset));
    f.push_back(integerField("HitCount", 0));
    f.push_back({"ScanBlockSentence", "BOOLEAN", TFieldKind::Boolean, 0, 1, 0});
    return t;
}();

// Field names go in as written, each followed by its declared type; only the table name is quoted.
std::string createSql(const TTableLayout& layout, std::string_view table) {
    std::string sql = "CREATE TABLE " + sqlIdentifier(table) + " (";
    bool first = true;
    for (const auto& f : layout.fields) {
        if (!first) sql += ", ";
        first = false;
        sql += std::string(f.name) + " " + f.declaredType;
    }
    sql += ")";
    return sql;
}

// A text read from a table, cut to its field (the file may hold longer ones).
std::string fieldText(const TSqliteStmt& s, int col, std::size_t size) {
    return std::string(cutToField(s.columnView(col), size));
}

// Opens a document's table file: hardened, reads bounded in time, the schema checked.
void openChecked(TSqliteDb& db, const std::filesystem::path& file, const TTableLayout& layout) {
    db.open(file, TSqliteDb::TOpen::ReadWrite);
    db.harden();
    // The time budget is set before the schema check, so the budget applies to the check as well.
    db.setTimeBudget(kTableReadBudget);
    checkTableSchema(db, layout);
}

void removeTableFile(const std::filesystem::path& file) {
    // Errors are ignored, so a missing file is no failure. The rollback journal is removed too, so
    // a journal left by the old file is not taken for the new one's.
    std::error_code ec;
    std::filesystem::remove(file, ec);
    std::filesystem::remove(std::filesystem::path(file.string() + "-journal"), ec);
}

}  // namespace

const std::vector<std::string>& THitTable::fieldNames() {
    // Built once, on first use, from the layout, and kept for the program's life.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& f : kHitLayout.fields)
            n.emplace_back(f.name);
        return n;
    }();
    return names;
}

const TTableLayout& THitTable::layout() {
    return kHitLayout;
}

std::string THitTable::fieldList() {
    std::string out;
    // Names are joined unquoted, separated by ", ".
    for (const auto& f : fieldNames())
        out += (out.empty() ? "" : ", ") + f;
    return out;
}

std::string THitTable::columnDefinitions(bool idIsKey) {
    std::string sql;
    for (const auto& f : kHitLayout.fields) {
        if (!sql.empty()) sql += ", ";
        const bool id = std::string_view(f.name) == "ID";
        // With idIsKey false the ID column is a plain INTEGER NOT NULL, so such a table has no
        // primary key and may hold an ID more than once.
        sql += std::string(f.name) + " " + (id && !idIsKey ? "INTEGER NOT NULL" : f.declaredType);
    }
    return sql;
}

std::string THitTable::schema(std::string_view table) {
    return "CREATE TABLE " + sqlIdentifier(table) + " (" + columnDefinitions() + ")";
}

std::string THitTable::insertSql(std::string_view table) {
    std::string sql = "INSERT INTO " + sqlIdentifier(table) + " VALUES (";
    // There is one positional parameter per field, so the bindings must come in layout order, as
    // putValues gives them.
    for (std::size_t i = 0; i < kHitLayout.fields.size(); ++i)
        sql += i ? ",?" : "?";
    sql += ")";
    return sql;
}

void THitTable::useFastWrites(TSqliteDb& db) {
    // The journal is kept in memory and writes are not synced; a negative cache_size is in KiB,
    // here 16384 KiB.
    db.exec("PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF; PRAGMA cache_size=-16384");
}

void THitTable::useLargePages(TSqliteDb& db) {
    // SQLite applies a new page size only before the file's first table is made, so create calls
    // this before the schema.
    db.exec("PRAGMA page_size=" + std::to_string(kPageSize));
}

void THitTable::create(const std::filesystem::path& folder) {
    // Any open file is closed and the old one deleted before a new empty table is made under the
    // standard table name.
    m_db.close();
    m_table = kTableName;
    auto file = folder / kFileName;
    removeTableFile(file);
    m_db.open(file, TSqliteDb::TOpen::Create);
    m_db.harden();
    useLargePages(m_db);
    useFastWrites(m_db);
    m_db.exec(schema(kTableName));
}

void THitTable::open(const std::filesystem::path& folder) {
    m_db.close();
    m_table = kTableName;
    try {
        // Fails here, not later, when the file is not a hit table.
        openChecked(m_db, folder / kFileName, kHitLayout);
        useFastWrites(m_db);
    } catch (...) {
        m_db.close();
        throw;
    }
}

void THitTable::checkRows(std::chrono::milliseconds budget, bool values) {
    checkTableRows(m_db, kHitLayout, budget, values);
}

void THitTable::openTable(const std::filesystem::path& file, std::string table) {
    // A table this run wrote itself (the query result), not a document's file from outside.
    m_db.close();
    // The table's name comes from the caller. No schema check is made, only a count that fails
    // when the table is missing.
    m_table = std::move(table);
    m_db.open(file, TSqliteDb::TOpen::ReadWrite);
    m_db.harden();
    useFastWrites(m_db);
    // Fails here, not later, when the file is not a table of this kind.
    m_db.queryInt("SELECT COUNT(*) FROM " + sqlIdentifier(m_table));
}

std::int64_t THitTable::recordCount() {
    return m_db.queryInt("SELECT COUNT(*) FROM " + m_table);
}

namespace {

// Hands a row's values in field order to a sink: key (the ID), integer, real, text (cut to its
// field) and null. The insert's bindings and the stored record both come from here.
template <typename TSink, typename TText>
void putValues(TSink& s, const THitFields<TText>& r) {
    // The sink gets exactly one call per field of the layout (35), in order, so bound parameter or
    // record column i always holds field i.
    s.key(r.id);
    s.integer(r.mark ? 1 : 0);
    s.text(cutToField(r.concordanceLine, THitTable::kConcordanceLineSize));
    s.integer(r.fileId);
    s.integer(r.lineNo);
    s.real(r.filePos);
    s.text(cutToField(r.primaryKeyword, THitTable::kKeywordSize));
    s.integer(r.primaryKeywordBytePos);
    s.text(cutToField(r.secondaryKeyword, THitTable::kKeywordSize));
    s.integer(r.secondaryKeywordPos);
    s.integer(r.secondaryKeywordLinePos);
    s.integer(r.wordCountBetweenKeywords);
    // A row without a note stores NULL rather than an empty text, and readHitField turns that back
    // into hasUserNote false.
    if (r.hasUserNote)
        s.text(cutToField(r.userNote, THitTable::kUserNoteSize));
    else
        s.null();
    for (const auto& c : r.collocateL)
        s.text(cutToField(c, THitTable::kCollocateSize));
    for (auto p : r.collocateLStartPos)
        s.integer(p);
    for (const auto& c : r.collocateR)
        s.text(cutToField(c, THitTable::kCollocateSize));
    for (auto p : r.collocateRStartPos)
        s.integer(p);
    s.integer(r.corpusNo);
    s.text(cutToField(r.pkRightDelimiters, THitTable::kDelimitersSize));
}

// Binds the values to an insert's parameters; texts copied, or bound in place.
struct TBindSink {
    TSqliteStmt& stmt;
    bool inPlace;
    // SQLite parameters are numbered from 1; each call takes the next one.
    int i = 1;
    void key(std::int64_t v) { stmt.bind(i++, v); }
    void integer(std::int64_t v) { stmt.bind(i++, v); }
    void real(double v) { stmt.bind(i++, v); }
    void text(std::string_view t) {
        if (inPlace)
            stmt.bindInPlace(i++, t);
        else
            stmt.bind(i++, t);
    }
    void null() { stmt.bindNull(i++); }
};

// Makes the stored record: the ID is the row's key, stored outside the record (null in it).
struct TRecordSink {
    TRecordBuilder& record;
    // In SQLite an integer primary key is the rowid and is stored as NULL in the record, so the ID
    // itself is not part of the record.
    void key(std::int64_t) { record.addNull(); }
    void integer(std::int64_t v) { record.addInt(v); }
    void real(double v) { record.addReal(v); }
    void text(std::string_view t) { record.addText(t); }
    void null() { record.addNull(); }
};

}  // namespace

void THitTable::bindRow(TSqliteStmt& s, const THitRow& r) {
    TBindSink sink{s, false};
    putValues(sink, r);
}

void THitTable::bindRowInPlace(TSqliteStmt& s, const THitRow& r) {
    TBindSink sink{s, true};
    putValues(sink, r);
}

void THitTable::appendRecord(TRecordBuilder& builder, const THitRow& r, std::string& out) {
    TRecordSink sink{builder};
    putValues(sink, r);
    // putValues fills the builder, and finishTo then writes the record into out.
    builder.finishTo(out);
}

void THitTable::appendRecord(TRecordBuilder& builder, const THitRowView& r, std::string& out) {
    TRecordSink sink{builder};
    putValues(sink, r);
    builder.finishTo(out);
}

namespace {

// Reads field `field` of the hit table from column `col` into the row: every value is moved into
// its field's range here, so that no arithmetic on a row can overflow whatever a document's
// file holds.
void readHitField(const TSqliteStmt& s, int col, int field, THitRow& r) {
    // f is the layout of the field, not of the column: with a partial SELECT the two differ.
    const TFieldLayout& f = kHitLayout.fields[static_cast<std::size_t>(field)];
    auto integer = [&] { return f.clamp(s.columnInt(col)); };
    auto text = [&](std::string& into) { into.assign(cutToField(s.columnView(col), f.size)); };
    // These are the first field indices of each group of five collocate fields: 13..17 the left
    // texts, 18..22 their positions, 23..27 the right texts, 28..32 their positions.
    constexpr int kLeft = 13, kLeftPos = 18, kRight = 23, kRightPos = 28;
    switch (field) {
        case 0:
            r.id = integer();
            return;
        case 1:
            r.mark = integer() != 0;
            return;
        case 2:
            text(r.concordanceLine);
            return;
        case 3:
            r.fileId = integer();
            return;
        case 4:
            r.lineNo = integer();
            return;
        case 5: {
            const double pos = s.columnDouble(col);
            // A position that is infinite, NaN or beyond ±9007199254740992 is read as 0.
            r.filePos = std::isfinite(pos) && std::abs(pos) <= 9007199254740992.0 ? pos : 0;
            return;
        }
        case 6:
            text(r.primaryKeyword);
            return;
        case 7:
            r.primaryKeywordBytePos = integer();
            return;
        case 8:
            text(r.secondaryKeyword);
            return;
        case 9:
            r.secondaryKeywordPos = integer();
            return;
        case 10:
            r.secondaryKeywordLinePos = integer();
            return;
        case 11:
            r.wordCountBetweenKeywords = integer();
            return;
        case 12:
            // NULL marks a row with no note; an empty text is a note that was written empty.
            r.hasUserNote = !s.isNull(col);
            text(r.userNote);
            return;
        case 33:
            r.corpusNo = integer();
            return;
        case 34:
            text(r.pkRightDelimiters);
            return;
        default:
            break;
    }
    // Fields 13 to 32 fall through to here, and k gives the index within the group. For example,
    // field 20 is below kRight and not below kLeftPos, so it goes to collocateLStartPos[2], the
    // third left position.
    const auto k = [&](int first) { return static_cast<std::size_t>(field - first); };
    if (field < kLeftPos)
        text(r.collocateL[k(kLeft)]);
    else if (field < kRight)
        r.collocateLStartPos[k(kLeftPos)] = integer();
    else if (field < kRightPos)
        text(r.collocateR[k(kRight)]);
    else
        r.collocateRStartPos[k(kRightPos)] = integer();
}

}  // namespace

THitRow THitTable::readRow(const TSqliteStmt& s) {
    THitRow r;
    // Column i must hold field i, so the SELECT has to list fieldList() in order.
    const int n = static_cast<int>(kHitLayout.fields.size());
    for (int i = 0; i < n; ++i)
        readHitField(s, i, i, r);
    return r;
}

void THitTable::readField(const TSqliteStmt& stmt, int column, int field, THitRow& row) {
    // Column and field differ when a SELECT names only some fields or lists them in another order.
    readHitField(stmt, column, field, row);
}

int THitTable::fieldIndex(std::string_view name) {
    const auto& f = kHitLayout.fields;
    for (std::size_t i = 0; i < f.size(); ++i)
        if (name == f[i].name) return static_cast<int>(i);
    // An unknown name gives -1.
    return -1;
}

void THitTable::forEachCheckedRow(std::vector<int> fields,
                                  const std::function<void(THitRow&)>& each) {
    // ID first: the rows' order and the name of a row in a message.
    std::erase(fields, 0);
    // Any ID in the list is removed and one is put first, so column 0 always holds the ID exactly
    // once.
    fields.insert(fields.begin(), 0);
    std::string columns;
    // .at throws for a field index outside the layout.
    for (int f : fields)
        columns += (columns.empty() ? "" : ", ") +
                   sqlIdentifier(kHitLayout.fields.at(static_cast<std::size_t>(f)).name);
    auto select =
        m_db.prepare("SELECT " + columns + " FROM " + sqlIdentifier(m_table) + " ORDER BY ID");
    sqlite3_stmt* stmt = select.handle();
    const int n = static_cast<int>(fields.size());
    while (select.step()) {
        THitRow row;
        // The ID is read raw, before any check, so that checkValue can name the row in a message.
        const std::int64_t id = sqlite3_column_int64(stmt, 0);
        for (int c = 0; c < n; ++c) {
            const int field = fields[static_cast<std::size_t>(c)];
            // Each value is checked against its field's rules before it is clamped into the row.
            checkValue(stmt, c, kHitLayout, static_cast<std::size_t>(field), id);
            readHitField(select, c, field, row);
        }
        each(row);
    }
}

void THitTable::append(const std::vector<THitRow>& rows) {
    // All rows go in through one transaction and one prepared insert.
    TSqliteTransaction tx(m_db);
    auto stmt = m_db.prepare(insertSql(m_table));
    for (const auto& r : rows) {
        bindRow(stmt, r);
        stmt.run();
    }
    tx.commit();
}

std::vector<THitRow> THitTable::rows() {
    std::vector<THitRow> out;
    // Every row is loaded into memory, in ascending ID order.
    auto stmt = m_db.prepare("SELECT " + fieldList() + " FROM " + m_table + " ORDER BY ID");
    while (stmt.step())
        out.push_back(readRow(stmt));
    return out;
}

void THitTable::forEachRowDescending(const std::vector<std::int64_t>& ids,
                                     const std::function<void(THitRow&)>& each) {
    // With no IDs, nothing is created or read.
    if (ids.empty()) return;
    m_db.exec("CREATE TEMP TABLE IF NOT EXISTS CorvexReadIds (ID INTEGER PRIMARY KEY)");
    struct TDrop {
        TSqliteDb& db;
        ~TDrop() {
            // The temp table is dropped on every way out, by return or by throw. An error here is
            // swallowed so that the destructor cannot throw during an unwind.
            try {
                db.exec("DROP TABLE IF EXISTS temp.CorvexReadIds");
            } catch (...) {
            }
        }
    } drop{m_db};
    {
        TSqliteTransaction tx(m_db);
        // The table may be left over from an earlier call whose drop failed, so it is emptied
        // first; INSERT OR IGNORE skips repeated IDs.
        m_db.exec("DELETE FROM temp.CorvexReadIds");
        auto insert = m_db.prepare("INSERT OR IGNORE INTO temp.CorvexReadIds VALUES (?)");
        for (std::int64_t id : ids)
            insert.bind(1, id).run();
        tx.commit();
    }
    std::string fields;
    for (const auto& f : fieldNames())
        fields += (fields.empty() ? "r." : ", r.") + f;
    // CROSS JOIN keeps SQLite from reordering the join: the ID list is the outer loop, and each ID
    // is looked up by key in the hit table. IDs the table does not hold give no row; the rest come
    // in descending ID order.
    auto stmt = m_db.prepare("SELECT " + fields + " FROM temp.CorvexReadIds t CROSS JOIN " +
                             sqlIdentifier(m_table) + " r ON r.ID = t.ID ORDER BY t.ID DESC");
    while (stmt.step()) {
        THitRow row = readRow(stmt);
        each(row);
    }
}

void THitTable::setMark(std::int64_t id, bool mark) {
    auto stmt = m_db.prepare("UPDATE " + m_table + " SET Mark = ? WHERE ID = ?");
    stmt.bind(1, mark).bind(2, id).run();
}

void THitTable::setUserNote(std::int64_t id, std::string_view note) {
    auto stmt = m_db.prepare("UPDATE " + m_table + " SET UserNote = ? WHERE ID = ?");
    // Writing a note, even an empty one, makes UserNote non-null.
    stmt.bind(1, cutToField(note, kUserNoteSize)).bind(2, id).run();
}

void THitTable::deleteRows(const std::vector<std::int64_t>& ids) {
    // IDs the table lacks delete nothing, repeated IDs are harmless, and all deletions share one
    // transaction.
    if (ids.empty()) return;
    TSqliteTransaction transaction(m_db);
    auto stmt = m_db.prepare("DELETE FROM " + m_table + " WHERE ID = ?");
    for (std::int64_t id : ids)
        stmt.bind(1, id).run();
    transaction.commit();
}

// ---------------------------------------------------------------------------------------------

void TFileInfoTable::create(const std::filesystem::path& folder) {
    // Closing first also drops the prepared inserts, which belong to the old connection.
    close();
    auto file = folder / kFileName;
    removeTableFile(file);
    m_db.open(file, TSqliteDb::TOpen::Create);
    m_db.harden();
    THitTable::useFastWrites(m_db);
    m_db.exec(createSql(kFileLayout, kTableName));
    // A new file gets the table of whole paths from the start.
    m_db.exec(kPathTableSql);
}

void TFileInfoTable::open(const std::filesystem::path& folder) {
    close();
    try {
        openChecked(m_db, folder / kFileName, kFileLayout);
        THitTable::useFastWrites(m_db);
    } catch (...) {
        m_db.close();
        throw;
    }
}

const TTableLayout& TFileInfoTable::layout() {
    return kFileLayout;
}

void TFileInfoTable::checkRows(std::chrono::milliseconds budget) {
    checkTableRows(m_db, kFileLayout, budget);
}

void TFileInfoTable::close() {
    // The statements are finalized before the connection closes, since SQLite does not close a
    // connection that still has unfinalized statements.
    m_insert = TSqliteStmt();
    m_insertWithId = TSqliteStmt();
    m_db.close();
}

std::string_view cutPathToField(std::string_view path, std::size_t size) {
    if (path.size() <= size) return path;
    // Only a UTF-8 name is cut at a character: other names are bytes of another encoding.
    if (!isUtf8(path)) return path.substr(0, size);
    // Stepping back over continuation bytes (10xxxxxx) ends the cut before the split character.
    // For example, if path[size] is the second byte of a two-byte character starting at size - 1,
    // the cut lands at size - 1.
    std::size_t cut = size;
    while (cut > 0 && (static_cast<std::uint8_t>(path[cut]) & 0xC0) == 0x80)
        --cut;
    return path.substr(0, cut);
}

std::int64_t TFileInfoTable::appendRow(bool ifFile, std::string_view name, std::int64_t size,
                                       bool sentence) {
    // The insert is prepared once per connection and reused; the ID comes from AUTOINCREMENT and
    // HitCount starts at 0.
    if (!m_insert.handle())
        m_insert = m_db.prepare(
            "INSERT INTO FileInfo (ifFile, FileName, FileSize, HitCount, ScanBlockSentence) "
            "VALUES (?, ?, ?, 0, ?)");
    m_insert.bind(1, ifFile).bind(2, cutPathToField(name, kFileNameSize)).bind(3, size);
    m_insert.bind(4, sentence);
    m_insert.run();
    // The whole name is passed on, not the cut one; keepWholePath stores it only when it is longer
    // than the field.
    const std::int64_t id = m_db.lastInsertRowId();
    keepWholePath(m_db, id, name);
    return id;
}

void TFileInfoTable::keepWholePath(TSqliteDb& db, std::int64_t id, std::string_view path) {
    if (path.size() <= kFileNameSize) return;
    // A table made before the whole paths were kept gets their table with its first one.
    db.exec(kPathTableSql);
    // INSERT OR REPLACE lets an ID that is given again take the new path.
    auto insert = db.prepare("INSERT OR REPLACE INTO " + std::string(kPathTableName) +
                             " (ID, Path) VALUES (?, ?)");
    insert.bind(1, id).bind(2, path);
    insert.run();
}

bool TFileInfoTable::hasPathTable() {
    // Files from elsewhere may lack the path table, so its presence is looked up in the schema
    // before use.
    auto find = m_db.prepare("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?");
    find.bind(1, kPathTableName);
    return find.step();
}

std::string TFileInfoTable::headingName(std::string_view label, std::string_view pathWithMask) {
    std::string name(label);
    name += ' ';
    name += pathWithMask;
    return name;
}

void TFileInfoTable::insertRow(TSqliteStmt& insert, std::int64_t id, bool ifFile,
                               std::string_view name, std::int64_t size, std::int64_t hitCount,
                               bool sentence) {
    insert.bind(1, id).bind(2, ifFile).bind(3, cutPathToField(name, kFileNameSize));
    insert.bind(4, size).bind(5, hitCount).bind(6, sentence);
    insert.run();
}

void TFileInfoTable::insertRow(std::int64_t id, bool ifFile, std::string_view name,
                               std::int64_t size, std::int64_t hitCount, bool sentence) {
    if (!m_insertWithId.handle()) m_insertWithId = m_db.prepare(kInsertRowSql);
    insertRow(m_insertWithId, id, ifFile, name, size, hitCount, sentence);
    keepWholePath(m_db, id, name);
}

std::int64_t TFileInfoTable::appendHeading(std::string_view label, std::string_view pathWithMask,
                                           bool sentence) {
    return appendRow(false, headingName(label, pathWithMask), 0, sentence);
}

std::int64_t TFileInfoTable::appendFile(std::string_view fullPath, std::int64_t size,
                                        bool sentence) {
    return appendRow(true, fullPath, size, sentence);
}

std::int64_t TFileInfoTable::appendCopy(const TFileRow& row) {
    const std::int64_t id =
        appendRow(row.ifFile, row.fileName, row.fileSize, row.scanBlockSentence);
    // appendRow always writes HitCount 0, so a copied count needs an update; the copy also gets a
    // new ID rather than row.id.
    if (row.hitCount != 0) setHitCount(id, row.hitCount);
    return id;
}

void TFileInfoTable::setHitCount(std::int64_t id, std::int64_t hitCount) {
    auto stmt = m_db.prepare("UPDATE FileInfo SET HitCount = ? WHERE ID = ?");
    stmt.bind(1, hitCount).bind(2, id);
    stmt.run();
}

void TFileInfoTable::deleteRow(std::int64_t id) {
    auto stmt = m_db.prepare("DELETE FROM FileInfo WHERE ID = ?");
    stmt.bind(1, id);
    stmt.run();
    // Without the path table there is no whole path to delete.
    if (!hasPathTable()) return;
    auto path = m_db.prepare("DELETE FROM " + std::string(kPathTableName) + " WHERE ID = ?");
    path.bind(1, id);
    path.run();
}

std::vector<TFileRow> TFileInfoTable::rows() {
    std::vector<TFileRow> out;
    // The whole path where FileName holds only its first bytes: one that goes on from what
    // FileName holds, and no longer than any path can be (a document from elsewhere may hold
    // anything there; what does not fit is passed over).
    const bool paths = hasPathTable();
    auto stmt = m_db.prepare(
        paths ? "SELECT f.ID, f.ifFile, f.FileName, f.FileSize, f.HitCount, f.ScanBlockSentence, "
                "CASE WHEN typeof(p.Path) = 'text' AND length(CAST(p.Path AS BLOB)) <= " +
                    std::to_string(kMaxPathSize) + " THEN p.Path END FROM FileInfo f LEFT JOIN " +
                    std::string(kPathTableName) + " p ON p.ID = f.ID ORDER BY f.ID"
              : std::string("SELECT ID, ifFile, FileName, FileSize, HitCount, ScanBlockSentence "
                            "FROM FileInfo ORDER BY ID"));
    while (stmt.step()) {
        const auto& f = kFileLayout.fields;
        TFileRow r;
        // ID, FileSize and HitCount are clamped to their layout ranges; the flags take any
        // non-zero value as true.
        r.id = f[0].clamp(stmt.columnInt(0));
        r.ifFile = stmt.columnInt(1) != 0;
        r.fileName = fieldText(stmt, 2, kFileNameSize);
        if (paths && !stmt.isNull(6)) {
            // Only a name the field cut (at most three bytes short of it, before a character).
            std::string whole(stmt.columnView(6));
            // A UTF-8 cut steps back at most three bytes, so a cut name is at least kFileNameSize
            // - 3 bytes long. The stored path must also be longer than the name and start with it;
            // otherwise FileName stays as read.
            if (r.fileName.size() + 3 >= kFileNameSize && whole.size() > r.fileName.size() &&
                whole.compare(0, r.fileName.size(), r.fileName) == 0)
                r.fileName = std::move(whole);
        }
        r.fileSize = f[3].clamp(stmt.columnInt(3));
        r.hitCount = f[4].clamp(stmt.columnInt(4));
        r.scanBlockSentence = stmt.columnInt(5) != 0;
        out.push_back(std::move(r));
    }
    return out;
}

std::int64_t TFileInfoTable::recordCount() {
    return m_db.queryInt("SELECT COUNT(*) FROM FileInfo");
}

// Appends between beginBatch and commitBatch share one transaction.
void TFileInfoTable::beginBatch() {
    m_db.begin();
}

void TFileInfoTable::commitBatch() {
    m_db.commit();
}

}  // namespace corvex
