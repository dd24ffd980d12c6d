#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Sqlite.h"
#include "common/TableImage.h"
#include "search/HitRow.h"
#include "search/TableCheck.h"

namespace corvex {

// A step of a read of a document's table may take this long; a made-up file cannot make a read
// run for ever.
inline constexpr std::chrono::milliseconds kTableReadBudget{30000};
// What the row check of a document's table may spend before it stops looking.
inline constexpr std::chrono::milliseconds kTableCheckBudget{10000};

// The hit table Result.dat: one SQLite file per table in the run folder, table "Result",
// 35 fields in the defined order, ID the primary key. The same field list serves the query
// result's row table.
class THitTable {
  public:
    static constexpr const char* kFileName = "Result.dat";
    static constexpr const char* kTableName = "Result";

    // Field sizes of the text fields.
    static constexpr std::size_t kConcordanceLineSize = 250;
    static constexpr std::size_t kKeywordSize = 30;
    static constexpr std::size_t kUserNoteSize = 100;
    static constexpr std::size_t kCollocateSize = 20;
    static constexpr std::size_t kDelimitersSize = 5;

    // The fields with their types and ranges.
    static const TTableLayout& layout();
    // The CREATE TABLE statement for a table of this field list under `table`.
    static std::string schema(std::string_view table);
    // The field definitions in order, comma-separated; with idIsKey false, ID is an ordinary
    // required integer (for a table whose rows are keyed otherwise).
    static std::string columnDefinitions(bool idIsKey = true);
    // The field names in order.
    static const std::vector<std::string>& fieldNames();
    // The field names in order, comma-separated, for a statement that lists every field.
    static std::string fieldList();

    // Creates the file anew in `folder` (an existing file is replaced) and opens it.
    void create(const std::filesystem::path& folder);
    // Opens an existing file (a document's table after unpacking) as a file from outside:
    // hardened, every read bounded in time, and the schema checked (EDamagedTable).
    void open(const std::filesystem::path& folder);
    // Opens another table file of this field list (the query result's rows, table "Query",
    // whose ID keeps the hit's ID): reads, marks, notes and deletions then go to that table.
    void openTable(const std::filesystem::path& file, std::string table);
    // The table the statements name ("Result" unless opened otherwise).
    const std::string& tableName() const { return m_table; }
    // The integrity and every value of the open table (EDamagedTable).
    // With `values` false, the integrity only (see checkTableRows).
    void checkRows(std::chrono::milliseconds budget = kTableCheckBudget, bool values = true);
    void close() { m_db.close(); }
    bool isOpen() const { return m_db.isOpen(); }
    TSqliteDb& db() { return m_db; }

    std::int64_t recordCount();
    // Appends rows in one transaction.
    void append(const std::vector<THitRow>& rows);
    void append(const THitRow& row) { append(std::vector<THitRow>{row}); }
    // All rows in ID order (tests and small tables; the grid pages through the table itself).
    std::vector<THitRow> rows();
    // The rows of these IDs (ascending, each once), highest ID first, one at a time.
    void forEachRowDescending(const std::vector<std::int64_t>& ids,
                              const std::function<void(THitRow&)>& each);

    // Edits of the result grid: a hit's mark, its note (cut to the field size), and the
    // deletion of hits by ID in one transaction.
    void setMark(std::int64_t id, bool mark);
    void setUserNote(std::int64_t id, std::string_view note);
    void deleteRows(const std::vector<std::int64_t>& ids);

    // Binds a row to an INSERT prepared from insertSql(), texts cut to their field sizes.
    static std::string insertSql(std::string_view table);
    static void bindRow(TSqliteStmt& stmt, const THitRow& row);
    // As bindRow, without copying the texts: the row must stay unchanged until the statement
    // is run (TSqliteStmt::runRebinding, every parameter bound again for the next row).
    static void bindRowInPlace(TSqliteStmt& stmt, const THitRow& row);
    // Appends the row as the table stores it (SQLite's record of its values, texts cut to their
    // field sizes, the ID left to the row's key), for a TTableImage of this table.
    static void appendRecord(TRecordBuilder& builder, const THitRow& row, std::string& out);
    static void appendRecord(TRecordBuilder& builder, const THitRowView& row, std::string& out);
    // Reads a row from a statement that selects fieldNames() in order; every value is clamped
    // into its field's range and every text cut to its field's size.
    static THitRow readRow(const TSqliteStmt& stmt);
    // Reads the field at place `field` of fieldNames() from column `column` of a statement into
    // the row, as readRow reads it.
    static void readField(const TSqliteStmt& stmt, int column, int field, THitRow& row);
    // The place of a field in fieldNames() (0 for ID); -1 for a name that is none.
    static int fieldIndex(std::string_view name);
    // Every row in ID order with the fields at `fields` (places in fieldNames()) read as
    // readRow reads them and every other field left as a new row has it; each value read is
    // checked as checkRows checks it (EDamagedTable for the first that does not fit), so that a
    // table whose open left the value check to its reads is looked through in the same pass.
    // Only the fields read cost time: a count of one field reads one of the 35.
    void forEachCheckedRow(std::vector<int> fields, const std::function<void(THitRow&)>& each);
    // Settings for the run folder's working tables: their durable copy is the saved document,
    // so commits need not reach the disk.
    static void useFastWrites(TSqliteDb& db);
    // The page size of a new hit table, set before its first table: a search appends up to
    // millions of rows of a few hundred bytes, and large pages take a third less of the storing
    // time than SQLite's default of 4 KB (fewer pages to split, link and write).
    static constexpr int kPageSize = 32768;
    static void useLargePages(TSqliteDb& db);

  private:
    TSqliteDb m_db;
    std::string m_table = kTableName;
};

// The scanned-file table FileInfo.dat: heading rows for the corpus sets and one row per
// listed file; after a search only files with hits keep their rows.
class TFileInfoTable {
  public:
    static constexpr const char* kFileName = "FileInfo.dat";
    static constexpr const char* kTableName = "FileInfo";
    static constexpr std::size_t kFileNameSize = 250;
    // FileName holds at most kFileNameSize bytes of a path (cutPathToField): a search scans the
    // files by the paths it listed, never by what the table kept of them. The whole path of a
    // longer one is kept beside it, in a table of its own in the same file (FilePath: ID, Path),
    // which readers that know only FileInfo pass over; rows() gives the whole path.
    static constexpr const char* kPathTableName = "FilePath";
    static constexpr const char* kPathTableSql =
        "CREATE TABLE IF NOT EXISTS FilePath (ID INTEGER PRIMARY KEY, Path TEXT)";
    // No path the system reads is longer.
    static constexpr std::size_t kMaxPathSize = 4096;

    static const TTableLayout& layout();

    void create(const std::filesystem::path& folder);
    // As THitTable::open.
    void open(const std::filesystem::path& folder);
    void checkRows(std::chrono::milliseconds budget = kTableCheckBudget);
    void close();
    bool isOpen() const { return m_db.isOpen(); }
    TSqliteDb& db() { return m_db; }

    // A corpus set's heading row names the set and its path with the file mask.
    static std::string headingName(std::string_view label, std::string_view pathWithMask);
    // A row under a given ID, as any connection to the table inserts it (a search writes its
    // file rows as the files are scanned, under the IDs the listing gave them).
    static constexpr const char* kInsertRowSql =
        "INSERT INTO FileInfo (ID, ifFile, FileName, FileSize, HitCount, ScanBlockSentence) "
        "VALUES (?, ?, ?, ?, ?, ?)";
    static void insertRow(TSqliteStmt& insert, std::int64_t id, bool ifFile, std::string_view name,
                          std::int64_t size, std::int64_t hitCount, bool sentence);
    void insertRow(std::int64_t id, bool ifFile, std::string_view name, std::int64_t size,
                   std::int64_t hitCount, bool sentence);
    // The whole path of the row `id` beside its cut FileName, when it is longer than the field
    // (the static insertRow leaves that to its caller).
    static void keepWholePath(TSqliteDb& db, std::int64_t id, std::string_view path);

    // Both return the ID the table assigned.
    std::int64_t appendHeading(std::string_view label, std::string_view pathWithMask,
                               bool sentence);
    std::int64_t appendFile(std::string_view fullPath, std::int64_t size, bool sentence);
    // A row read from another table, its HitCount kept; the ID is the new one.
    std::int64_t appendCopy(const TFileRow& row);
    void setHitCount(std::int64_t id, std::int64_t hitCount);
    void deleteRow(std::int64_t id);
    // Every row in ID order, FileName the whole path where one is kept.
    std::vector<TFileRow> rows();
    std::int64_t recordCount();

    // Many appends run inside one transaction (a listing of thousands of files).
    void beginBatch();
    void commitBatch();

  private:
    std::int64_t appendRow(bool ifFile, std::string_view name, std::int64_t size, bool sentence);
    bool hasPathTable();

    TSqliteDb m_db;
    TSqliteStmt m_insert;
    TSqliteStmt m_insertWithId;
};

// Cuts a text to a field size.
inline std::string_view cutToField(std::string_view text, std::size_t size) {
    return text.size() <= size ? text : text.substr(0, size);
}

// Cuts a file-system name to a field size; a name in UTF-8 is cut before a character, never
// inside one.
std::string_view cutPathToField(std::string_view path, std::size_t size);

}  // namespace corvex
