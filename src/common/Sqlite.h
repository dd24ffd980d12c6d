#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace corvex {

// Errors of the table files; the message is SQLite's own text, prefixed with the file name
// where one is known.
class ESqlite : public std::runtime_error {
public:
    ESqlite(const std::string& message, int code, std::string reason = {})
        : std::runtime_error(message),
          m_code(code),
          m_reason(reason.empty() ? message : std::move(reason)) {}
    int code() const { return m_code; }
    // SQLite's own words, without the file name and the statement.
    const std::string& reason() const { return m_reason; }
    // A UNIQUE or PRIMARY KEY constraint failed.
    bool isKeyViolation() const { return (m_code & 0xFF) == SQLITE_CONSTRAINT; }

private:
    int m_code;
    std::string m_reason;
};

class TSqliteStmt;

// One database file. Texts are stored as the bytes they are (Shift-JIS or Latin-1); nothing
// here converts them.
class TSqliteDb {
public:
    enum class TOpen { ReadWrite, ReadOnly, Create };

    TSqliteDb() = default;
    TSqliteDb(const std::filesystem::path& file, TOpen mode) { open(file, mode); }

    // `vfs` names a registered VFS other than the default; a name beginning with "file:" is
    // read as a URI.
    void open(const std::filesystem::path& file, TOpen mode, const char* vfs = nullptr);
    void close();

    // For a file that came from outside (a document anyone may have made): SQLite's defensive
    // mode, no triggers, views, extensions or schema functions that are not innocuous, small
    // limits on the size of a value and of SQL, and page checks on every read. A table that
    // hides behind a view or a trigger then fails when it is used instead of running.
    void harden();
    // Every step of a statement (and every exec) may take at most this long; a step that runs
    // over fails with "reading took too long". Zero switches the bound off.
    void setTimeBudget(std::chrono::milliseconds budget);
    // The longest value (text or blob) a hardened connection reads or makes.
    static constexpr int kMaxValueBytes = 1000000;
    bool isOpen() const { return m_db != nullptr; }
    const std::filesystem::path& file() const { return m_file; }
    sqlite3* handle() const { return m_db.get(); }

    void exec(std::string_view sql);
    TSqliteStmt prepare(std::string_view sql);
    std::int64_t lastInsertRowId() const;
    int changes() const;
    // Value of a one-row, one-column query (0 when there is no row).
    std::int64_t queryInt(std::string_view sql);

    void begin() { exec("BEGIN"); }
    void commit() { exec("COMMIT"); }
    void rollback();

    // Throws ESqlite carrying the connection's current error message.
    [[noreturn]] void fail(int code, std::string_view what) const;

    // Starts the time budget of one step (called by the statements).
    void arm() const {
        if (m_budget) m_budget->deadline = std::chrono::steady_clock::now() + m_budget->length;
    }

private:
    struct TCloser {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };
    struct TBudget {
        std::chrono::milliseconds length{0};
        std::chrono::steady_clock::time_point deadline;
        bool expired = false;
    };
    static int progress(void* budget);

    std::unique_ptr<sqlite3, TCloser> m_db;
    std::filesystem::path m_file;
    // On the heap: the progress handler holds its address while the connection moves.
    std::unique_ptr<TBudget> m_budget;
};

// A prepared statement; bind indexes are 1-based, column indexes 0-based.
class TSqliteStmt {
public:
    TSqliteStmt() = default;
    TSqliteStmt(sqlite3_stmt* stmt, const TSqliteDb* db) : m_stmt(stmt), m_db(db) {}

    TSqliteStmt& bind(int index, std::int64_t value);
    TSqliteStmt& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    TSqliteStmt& bind(int index, double value);
    TSqliteStmt& bind(int index, bool value) { return bind(index, static_cast<std::int64_t>(value)); }
    // Copies the bytes at once (SQLITE_TRANSIENT), so the caller's buffer may be reused.
    TSqliteStmt& bind(int index, std::string_view text);
    TSqliteStmt& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    // Binds the bytes where they are (SQLITE_STATIC): they must stay unchanged until the
    // statement is stepped and reset. Saves a copy per value in bulk inserts.
    TSqliteStmt& bindInPlace(int index, std::string_view text);
    TSqliteStmt& bindNull(int index);

    // Steps once: true when a row is ready, false when done.
    bool step();
    // Steps a statement that returns no rows, then resets it for the next use.
    void run();
    // As run(), but the bindings stay: for a statement whose every parameter is bound again
    // before each run (a bulk insert).
    void runRebinding();
    void reset();

    bool isNull(int col) const;
    std::int64_t columnInt(int col) const;
    double columnDouble(int col) const;
    std::string columnText(int col) const;
    std::string_view columnView(int col) const;  // valid until the next step or reset
    int columnCount() const;
    std::string columnName(int col) const;

    sqlite3_stmt* handle() const { return m_stmt.get(); }

private:
    struct TFinalizer {
        void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
    };
    std::unique_ptr<sqlite3_stmt, TFinalizer> m_stmt;
    const TSqliteDb* m_db = nullptr;
};

// Commits on commit(); rolls back when it goes out of scope without one.
class TSqliteTransaction {
public:
    // Immediate: the file reserved against other writers from the start; exclusive: against
    // readers too.
    enum class TKind { Deferred, Immediate, Exclusive };
    explicit TSqliteTransaction(TSqliteDb& db, TKind kind = TKind::Deferred) : m_db(db) {
        if (kind == TKind::Exclusive)
            m_db.exec("BEGIN EXCLUSIVE");
        else if (kind == TKind::Immediate)
            m_db.exec("BEGIN IMMEDIATE");
        else
            m_db.begin();
    }
    ~TSqliteTransaction() {
        if (!m_done) m_db.rollback();
    }
    TSqliteTransaction(const TSqliteTransaction&) = delete;
    TSqliteTransaction& operator=(const TSqliteTransaction&) = delete;
    void commit() {
        m_db.commit();
        m_done = true;
    }

private:
    TSqliteDb& m_db;
    bool m_done = false;
};

// Interrupts whatever the connection runs once the time is up, from a thread of its own: some
// work (an integrity check) runs inside one step, where the time budget of the steps cannot
// reach it. The connection must stay open while this lives.
class TSqliteDeadline {
public:
    TSqliteDeadline(TSqliteDb& db, std::chrono::milliseconds after);
    ~TSqliteDeadline();
    TSqliteDeadline(const TSqliteDeadline&) = delete;
    TSqliteDeadline& operator=(const TSqliteDeadline&) = delete;
    // True once the connection was interrupted.
    bool fired() const;

private:
    struct TState;
    std::unique_ptr<TState> m_state;
};

// Quotes an identifier for SQL text ("name" with inner quotes doubled).
std::string sqlIdentifier(std::string_view name);

}  // namespace corvex
