#include "common/Sqlite.h"

namespace corvex {

void TSqliteDb::open(const std::filesystem::path& file, TOpen mode) {
    close();
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
        case TOpen::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
        case TOpen::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
        case TOpen::Create: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    m_db.reset(db);
    m_file = file;
    if (rc != SQLITE_OK) {
        std::string msg = file.string() + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        m_db.reset();
        throw ESqlite(msg, rc);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);
}

void TSqliteDb::close() {
    m_db.reset();
}

void TSqliteDb::fail(int code, std::string_view what) const {
    std::string msg = m_db ? sqlite3_errmsg(m_db.get()) : sqlite3_errstr(code);
    if (!m_file.empty()) msg = m_file.filename().string() + ": " + msg;
    if (!what.empty()) msg += " (" + std::string(what.substr(0, 80)) + ")";
    throw ESqlite(msg, code);
}

void TSqliteDb::exec(std::string_view sql) {
    if (!m_db) throw ESqlite("table file is not open", SQLITE_MISUSE);
    std::string text(sql);
    char* err = nullptr;
    int rc = sqlite3_exec(m_db.get(), text.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        if (!m_file.empty()) msg = m_file.filename().string() + ": " + msg;
        throw ESqlite(msg, rc);
    }
}

TSqliteStmt TSqliteDb::prepare(std::string_view sql) {
    if (!m_db) throw ESqlite("table file is not open", SQLITE_MISUSE);
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(m_db.get(), sql.data(), static_cast<int>(sql.size()), &stmt,
                                nullptr);
    if (rc != SQLITE_OK) fail(rc, sql);
    return TSqliteStmt(stmt, this);
}

std::int64_t TSqliteDb::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_db.get()); }

int TSqliteDb::changes() const { return sqlite3_changes(m_db.get()); }

std::int64_t TSqliteDb::queryInt(std::string_view sql) {
    auto stmt = prepare(sql);
    return stmt.step() ? stmt.columnInt(0) : 0;
}

void TSqliteDb::rollback() {
    if (m_db && !sqlite3_get_autocommit(m_db.get()))
        sqlite3_exec(m_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

TSqliteStmt& TSqliteStmt::bind(int index, std::int64_t value) {
    int rc = sqlite3_bind_int64(m_stmt.get(), index, value);
    if (rc != SQLITE_OK) m_db->fail(rc, "bind");
    return *this;
}

TSqliteStmt& TSqliteStmt::bind(int index, double value) {
    int rc = sqlite3_bind_double(m_stmt.get(), index, value);
    if (rc != SQLITE_OK) m_db->fail(rc, "bind");
    return *this;
}

TSqliteStmt& TSqliteStmt::bind(int index, std::string_view text) {
    int rc = sqlite3_bind_text(m_stmt.get(), index, text.data(), static_cast<int>(text.size()),
                               SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) m_db->fail(rc, "bind");
    return *this;
}

TSqliteStmt& TSqliteStmt::bindNull(int index) {
    int rc = sqlite3_bind_null(m_stmt.get(), index);
    if (rc != SQLITE_OK) m_db->fail(rc, "bind");
    return *this;
}

bool TSqliteStmt::step() {
    int rc = sqlite3_step(m_stmt.get());
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    sqlite3_reset(m_stmt.get());
    m_db->fail(rc, sqlite3_sql(m_stmt.get()));
}

void TSqliteStmt::run() {
    step();
    reset();
}

void TSqliteStmt::reset() {
    sqlite3_reset(m_stmt.get());
    sqlite3_clear_bindings(m_stmt.get());
}

bool TSqliteStmt::isNull(int col) const {
    return sqlite3_column_type(m_stmt.get(), col) == SQLITE_NULL;
}

std::int64_t TSqliteStmt::columnInt(int col) const {
    return sqlite3_column_int64(m_stmt.get(), col);
}

double TSqliteStmt::columnDouble(int col) const {
    return sqlite3_column_double(m_stmt.get(), col);
}

std::string TSqliteStmt::columnText(int col) const { return std::string(columnView(col)); }

std::string_view TSqliteStmt::columnView(int col) const {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_blob(m_stmt.get(), col));
    int n = sqlite3_column_bytes(m_stmt.get(), col);
    return p ? std::string_view(p, static_cast<std::size_t>(n)) : std::string_view();
}

int TSqliteStmt::columnCount() const { return sqlite3_column_count(m_stmt.get()); }

std::string TSqliteStmt::columnName(int col) const {
    const char* n = sqlite3_column_name(m_stmt.get(), col);
    return n ? n : "";
}

std::string sqlIdentifier(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

}  // namespace corvex
