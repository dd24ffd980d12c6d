/*
 * Keeps the query result in its own SQLite file. create lays out the Query table (qID, then the
 * hit columns) with an index on ID and a description row, and open reopens an existing file. fill
 * copies the rows a query selects out of an attached hit-table file in one transaction. The
 * readers return rows in qID order, either whole or with chosen fields only.
 */
#include "analysis/QueryTable.h"

#include <system_error>

#include "analysis/QuerySql.h"
#include "search/HitTable.h"

namespace corvex {

void TQueryTable::create(const std::filesystem::path& folder) {
    m_db.close();
    const auto file = folder / kFileName;
    std::error_code ec;
    // Errors are ignored because either file may be absent; removing a leftover "-journal" keeps
    // SQLite from applying a stale journal to the new file.
    std::filesystem::remove(file, ec);
    std::filesystem::remove(std::filesystem::path(file.string() + "-journal"), ec);
    m_db.open(file, TSqliteDb::TOpen::Create);
    THitTable::useFastWrites(m_db);
    TSqliteTransaction tx(m_db);
    m_db.exec(std::string("CREATE TABLE ") + kTableName +
              " (qID INTEGER CONSTRAINT iID PRIMARY KEY AUTOINCREMENT, " +
              THitTable::columnDefinitions(false) + ")");
    // The result grid pages through the rows by ID, as it does through the hit table.
    m_db.exec(std::string("CREATE INDEX iQueryHit ON ") + kTableName + " (ID)");
    m_db.exec("CREATE TABLE TableDescription (Description VARCHAR(250))");
    auto stmt = m_db.prepare("INSERT INTO TableDescription VALUES (?)");
    stmt.bind(1, kDescription).run();
    tx.commit();
}

void TQueryTable::open(const std::filesystem::path& folder) {
    m_db.close();
    m_db.open(folder / kFileName, TSqliteDb::TOpen::ReadWrite);
    THitTable::useFastWrites(m_db);
    // The count is taken so that a file without the Query table shows up at open rather than at
    // first use.
    m_db.queryInt(std::string("SELECT COUNT(*) FROM ") + kTableName);
}

std::int64_t TQueryTable::fill(const std::filesystem::path& hitTableFile, const TQuerySql& sql,
                               TTextEncoding encoding) {
    std::error_code ec;
    // Checked first because SQLite's ATTACH creates an empty database for a path that does not
    // exist.
    if (!std::filesystem::is_regular_file(hitTableFile, ec))
        throw ESqlite(hitTableFile.filename().string() + ": no such table file", SQLITE_CANTOPEN);
    // Registered on this connection before the statement is prepared, so that LOWER, CHARINSTR and
    // CHARENDS in the WHERE condition resolve to the versions for the document's encoding.
    registerFoldFunction(m_db, encoding);
    {
        auto attach = m_db.prepare("ATTACH DATABASE ? AS ResultFile");
        attach.bind(1, std::string_view(hitTableFile.string())).run();
    }
    // Declared before tx so that it is destroyed after it: the transaction has ended by the time
    // ResultFile is detached, and SQLite refuses DETACH during an open transaction.
    struct TDetach {
        TSqliteDb& db;
        ~TDetach() {
            try {
                db.exec("DETACH DATABASE ResultFile");
            } catch (const ESqlite&) {
                // The connection goes with the table; nothing is left attached then.
            }
        }
    } detach{m_db};

    TSqliteTransaction tx(m_db);
    // Both counts are taken inside the transaction, so their difference is the rows this call
    // appended: ten rows before and twenty-five after return 15.
    const std::int64_t before = recordCount();
    auto stmt = m_db.prepare(std::string("INSERT INTO ") + kTableName + " (" +
                             THitTable::fieldList() + ")\r\n" + sql.selectSql());
    sql.bind(stmt);
    stmt.step();
    // Replacing the statement ends it before the count and the commit, so the insert is no longer
    // active when the transaction commits.
    stmt = TSqliteStmt();
    const std::int64_t added = recordCount() - before;
    tx.commit();
    return added;
}

std::int64_t TQueryTable::recordCount() {
    return m_db.queryInt(std::string("SELECT COUNT(*) FROM ") + kTableName);
}

std::vector<TQueryResultRow> TQueryTable::rows() {
    std::vector<TQueryResultRow> out;
    forEachRow([&](TQueryResultRow& row) { out.push_back(std::move(row)); });
    return out;
}

void TQueryTable::forEachRow(const std::function<void(TQueryResultRow&)>& each) {
    // The hit fields first, as readRow expects them, then qID.
    auto stmt = m_db.prepare(std::string("SELECT ") + THitTable::fieldList() + ", qID FROM " +
                             kTableName + " ORDER BY qID");
    // qID is selected after the hit fields, so its 0-based column index equals the number of hit
    // fields.
    const int qIdColumn = static_cast<int>(THitTable::fieldNames().size());
    while (stmt.step()) {
        TQueryResultRow row{stmt.columnInt(qIdColumn), THitTable::readRow(stmt)};
        each(row);
    }
}

void TQueryTable::forEachRow(const std::vector<int>& fields,
                             const std::function<void(TQueryResultRow&)>& each) {
    // Each index is a place in THitTable::fieldNames(); at() throws std::out_of_range for one
    // outside it.
    std::string columns = "qID";
    for (int f : fields)
        columns += ", " + THitTable::fieldNames().at(static_cast<std::size_t>(f));
    auto stmt =
        m_db.prepare("SELECT " + columns + " FROM " + std::string(kTableName) + " ORDER BY qID");
    while (stmt.step()) {
        TQueryResultRow row{stmt.columnInt(0), {}};
        // qID is column 0, so the field at fields[c] is read from column c + 1.
        for (std::size_t c = 0; c < fields.size(); ++c)
            THitTable::readField(stmt, static_cast<int>(c) + 1, fields[c], row.hit);
        each(row);
    }
}

std::string TQueryTable::description() {
    auto stmt = m_db.prepare("SELECT Description FROM TableDescription");
    // Only the first row is read; a table without rows gives "".
    return stmt.step() ? stmt.columnText(0) : std::string();
}

}  // namespace corvex
