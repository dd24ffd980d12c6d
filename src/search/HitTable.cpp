#include "search/HitTable.h"

#include <system_error>

#include "common/Utf8.h"

namespace corvex {

namespace {

struct TField {
    const char* name;
    const char* type;
};

// Result.dat in field order; sizes are kept in the declared types for whoever reads the file.
const std::vector<TField>& hitFields() {
    static const std::vector<TField> fields = [] {
        std::vector<TField> f = {
            {"ID", "INTEGER PRIMARY KEY NOT NULL"},
            {"Mark", "BOOLEAN"},
            {"ConcordanceLine", "VARCHAR(250)"},
            {"FileID", "INTEGER"},
            {"LineNo", "INTEGER"},
            {"FilePos", "FLOAT"},
            {"PrimaryKeyword", "VARCHAR(30)"},
            {"PrimaryKeywordBytePos", "INTEGER"},
            {"SecondaryKeyword", "VARCHAR(30)"},
            {"SecondaryKeywordPos", "INTEGER"},
            {"SecondaryKeywordLinePos", "INTEGER"},
            {"WordCountBetweenKeywords", "INTEGER"},
            {"UserNote", "VARCHAR(100)"},
        };
        static const char* kL[] = {"Collocate1L", "Collocate2L", "Collocate3L", "Collocate4L",
                                   "Collocate5L"};
        static const char* kLPos[] = {"Collocate1LStartPos", "Collocate2LStartPos",
                                      "Collocate3LStartPos", "Collocate4LStartPos",
                                      "Collocate5LStartPos"};
        static const char* kR[] = {"Collocate1R", "Collocate2R", "Collocate3R", "Collocate4R",
                                   "Collocate5R"};
        static const char* kRPos[] = {"Collocate1RStartPos", "Collocate2RStartPos",
                                      "Collocate3RStartPos", "Collocate4RStartPos",
                                      "Collocate5RStartPos"};
        for (auto* n : kL)
            f.push_back({n, "VARCHAR(20)"});
        for (auto* n : kLPos)
            f.push_back({n, "INTEGER"});
        for (auto* n : kR)
            f.push_back({n, "VARCHAR(20)"});
        for (auto* n : kRPos)
            f.push_back({n, "INTEGER"});
        f.push_back({"CorpusNo", "INTEGER"});
        f.push_back({"PKRightDelimiters", "VARCHAR(5)"});
        return f;
    }();
    return fields;
}

void removeTableFile(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    std::filesystem::remove(std::filesystem::path(file.string() + "-journal"), ec);
}

}  // namespace

const std::vector<std::string>& THitTable::fieldNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& f : hitFields())
            n.emplace_back(f.name);
        return n;
    }();
    return names;
}

namespace {

// The fields in order, comma-separated, for a SELECT that readRow reads.
std::string fieldList() {
    std::string out;
    for (const auto& f : THitTable::fieldNames())
        out += (out.empty() ? "" : ", ") + f;
    return out;
}

}  // namespace

std::string THitTable::columnDefinitions(bool idIsKey) {
    std::string sql;
    for (const auto& f : hitFields()) {
        if (!sql.empty()) sql += ", ";
        const bool id = std::string_view(f.name) == "ID";
        sql += std::string(f.name) + " " + (id && !idIsKey ? "INTEGER NOT NULL" : f.type);
    }
    return sql;
}

std::string THitTable::schema(std::string_view table) {
    return "CREATE TABLE " + sqlIdentifier(table) + " (" + columnDefinitions() + ")";
}

std::string THitTable::insertSql(std::string_view table) {
    std::string sql = "INSERT INTO " + sqlIdentifier(table) + " VALUES (";
    for (std::size_t i = 0; i < hitFields().size(); ++i)
        sql += i ? ",?" : "?";
    sql += ")";
    return sql;
}

void THitTable::useFastWrites(TSqliteDb& db) {
    db.exec("PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF; PRAGMA cache_size=-16384");
}

void THitTable::create(const std::filesystem::path& folder) {
    m_db.close();
    m_table = kTableName;
    auto file = folder / kFileName;
    removeTableFile(file);
    m_db.open(file, TSqliteDb::TOpen::Create);
    useFastWrites(m_db);
    m_db.exec(schema(kTableName));
}

void THitTable::open(const std::filesystem::path& folder) {
    openTable(folder / kFileName, kTableName);
}

void THitTable::openTable(const std::filesystem::path& file, std::string table) {
    m_db.close();
    m_table = std::move(table);
    m_db.open(file, TSqliteDb::TOpen::ReadWrite);
    useFastWrites(m_db);
    // Fails here, not later, when the file is not a table of this kind.
    m_db.queryInt("SELECT COUNT(*) FROM " + m_table);
}

std::int64_t THitTable::recordCount() {
    return m_db.queryInt("SELECT COUNT(*) FROM " + m_table);
}

void THitTable::bindRow(TSqliteStmt& s, const THitRow& r) {
    int i = 1;
    s.bind(i++, r.id);
    s.bind(i++, r.mark);
    s.bind(i++, cutToField(r.concordanceLine, kConcordanceLineSize));
    s.bind(i++, r.fileId);
    s.bind(i++, r.lineNo);
    s.bind(i++, r.filePos);
    s.bind(i++, cutToField(r.primaryKeyword, kKeywordSize));
    s.bind(i++, r.primaryKeywordBytePos);
    s.bind(i++, cutToField(r.secondaryKeyword, kKeywordSize));
    s.bind(i++, r.secondaryKeywordPos);
    s.bind(i++, r.secondaryKeywordLinePos);
    s.bind(i++, r.wordCountBetweenKeywords);
    if (r.hasUserNote)
        s.bind(i++, cutToField(r.userNote, kUserNoteSize));
    else
        s.bindNull(i++);
    for (const auto& c : r.collocateL)
        s.bind(i++, cutToField(c, kCollocateSize));
    for (auto p : r.collocateLStartPos)
        s.bind(i++, p);
    for (const auto& c : r.collocateR)
        s.bind(i++, cutToField(c, kCollocateSize));
    for (auto p : r.collocateRStartPos)
        s.bind(i++, p);
    s.bind(i++, r.corpusNo);
    s.bind(i++, cutToField(r.pkRightDelimiters, kDelimitersSize));
}

THitRow THitTable::readRow(const TSqliteStmt& s) {
    THitRow r;
    int i = 0;
    r.id = s.columnInt(i++);
    r.mark = s.columnInt(i++) != 0;
    r.concordanceLine = s.columnText(i++);
    r.fileId = s.columnInt(i++);
    r.lineNo = s.columnInt(i++);
    r.filePos = s.columnDouble(i++);
    r.primaryKeyword = s.columnText(i++);
    r.primaryKeywordBytePos = s.columnInt(i++);
    r.secondaryKeyword = s.columnText(i++);
    r.secondaryKeywordPos = s.columnInt(i++);
    r.secondaryKeywordLinePos = s.columnInt(i++);
    r.wordCountBetweenKeywords = s.columnInt(i++);
    r.hasUserNote = !s.isNull(i);
    r.userNote = s.columnText(i++);
    for (auto& c : r.collocateL)
        c = s.columnText(i++);
    for (auto& p : r.collocateLStartPos)
        p = s.columnInt(i++);
    for (auto& c : r.collocateR)
        c = s.columnText(i++);
    for (auto& p : r.collocateRStartPos)
        p = s.columnInt(i++);
    r.corpusNo = s.columnInt(i++);
    r.pkRightDelimiters = s.columnText(i++);
    return r;
}

void THitTable::append(const std::vector<THitRow>& rows) {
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
    auto stmt = m_db.prepare("SELECT " + fieldList() + " FROM " + m_table + " ORDER BY ID");
    while (stmt.step())
        out.push_back(readRow(stmt));
    return out;
}

void THitTable::setMark(std::int64_t id, bool mark) {
    auto stmt = m_db.prepare("UPDATE " + m_table + " SET Mark = ? WHERE ID = ?");
    stmt.bind(1, mark).bind(2, id).run();
}

void THitTable::setUserNote(std::int64_t id, std::string_view note) {
    auto stmt = m_db.prepare("UPDATE " + m_table + " SET UserNote = ? WHERE ID = ?");
    stmt.bind(1, cutToField(note, kUserNoteSize)).bind(2, id).run();
}

void THitTable::deleteRows(const std::vector<std::int64_t>& ids) {
    if (ids.empty()) return;
    TSqliteTransaction transaction(m_db);
    auto stmt = m_db.prepare("DELETE FROM " + m_table + " WHERE ID = ?");
    for (std::int64_t id : ids)
        stmt.bind(1, id).run();
    transaction.commit();
}

// ---------------------------------------------------------------------------------------------

void TFileInfoTable::create(const std::filesystem::path& folder) {
    close();
    auto file = folder / kFileName;
    removeTableFile(file);
    m_db.open(file, TSqliteDb::TOpen::Create);
    THitTable::useFastWrites(m_db);
    m_db.exec(
        "CREATE TABLE FileInfo (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
        "ifFile BOOLEAN NOT NULL, FileName VARCHAR(250) NOT NULL, FileSize INTEGER, "
        "HitCount INTEGER, ScanBlockSentence BOOLEAN)");
}

void TFileInfoTable::open(const std::filesystem::path& folder) {
    close();
    m_db.open(folder / kFileName, TSqliteDb::TOpen::ReadWrite);
    THitTable::useFastWrites(m_db);
    m_db.queryInt("SELECT COUNT(*) FROM FileInfo");
}

void TFileInfoTable::close() {
    m_insert = TSqliteStmt();
    m_db.close();
}

std::string_view cutPathToField(std::string_view path, std::size_t size) {
    if (path.size() <= size) return path;
    // Only a UTF-8 name is cut at a character: other names are bytes of another encoding.
    if (!isUtf8(path)) return path.substr(0, size);
    std::size_t cut = size;
    while (cut > 0 && (static_cast<std::uint8_t>(path[cut]) & 0xC0) == 0x80)
        --cut;
    return path.substr(0, cut);
}

std::int64_t TFileInfoTable::appendRow(bool ifFile, std::string_view name, std::int64_t size,
                                       bool sentence) {
    if (!m_insert.handle())
        m_insert = m_db.prepare(
            "INSERT INTO FileInfo (ifFile, FileName, FileSize, HitCount, ScanBlockSentence) "
            "VALUES (?, ?, ?, 0, ?)");
    m_insert.bind(1, ifFile).bind(2, cutPathToField(name, kFileNameSize)).bind(3, size);
    m_insert.bind(4, sentence);
    m_insert.run();
    return m_db.lastInsertRowId();
}

std::int64_t TFileInfoTable::appendHeading(std::string_view label, std::string_view pathWithMask,
                                           bool sentence) {
    std::string name(label);
    name += ' ';
    name += pathWithMask;
    return appendRow(false, name, 0, sentence);
}

std::int64_t TFileInfoTable::appendFile(std::string_view fullPath, std::int64_t size,
                                        bool sentence) {
    return appendRow(true, fullPath, size, sentence);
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
}

std::vector<TFileRow> TFileInfoTable::rows() {
    std::vector<TFileRow> out;
    auto stmt = m_db.prepare(
        "SELECT ID, ifFile, FileName, FileSize, HitCount, ScanBlockSentence FROM FileInfo "
        "ORDER BY ID");
    while (stmt.step()) {
        TFileRow r;
        r.id = stmt.columnInt(0);
        r.ifFile = stmt.columnInt(1) != 0;
        r.fileName = stmt.columnText(2);
        r.fileSize = stmt.columnInt(3);
        r.hitCount = stmt.columnInt(4);
        r.scanBlockSentence = stmt.columnInt(5) != 0;
        out.push_back(std::move(r));
    }
    return out;
}

std::int64_t TFileInfoTable::recordCount() {
    return m_db.queryInt("SELECT COUNT(*) FROM FileInfo");
}

void TFileInfoTable::beginBatch() {
    m_db.begin();
}

void TFileInfoTable::commitBatch() {
    m_db.commit();
}

}  // namespace corvex
