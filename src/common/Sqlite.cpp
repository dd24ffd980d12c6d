/*
 * Wraps the SQLite C API for the table files. TSqliteDb owns one connection: it opens it, can lock
 * it down against files from outside, and can bound each step with a progress handler whose
 * deadline arm() restarts before every exec, prepare and step. TSqliteStmt binds, steps and reads,
 * and sends every error back through its connection's fail(), which builds an ESqlite carrying the
 * file name and SQLite's own words. For work that runs inside a single step, TSqliteDeadline
 * registers with one shared watchdog thread, which calls sqlite3_interrupt once the time is up;
 * fork handlers reset the watchdog in a child process.
 */
#include "common/Sqlite.h"

#include <pthread.h>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace corvex {

namespace {

// Process-wide settings, made before SQLite's first use: no count of the memory in use (its
// mutex would be taken on every allocation of every connection; nothing here reads the count).
void configureOnce() {
    // A function-local static is initialised once, even when several threads reach it first
    // together.
    static const bool configured = [] {
        // Fails harmlessly (SQLITE_MISUSE) when SQLite was started before.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
}

}  // namespace

void TSqliteDb::open(const std::filesystem::path& file, TOpen mode, const char* vfs) {
    // Closing first means a reopen drops the previous connection and its time budget, so a new
    // file starts without a bound.
    close();
    configureOnce();
    // NOMUTEX leaves the connection unserialised, so each connection must be used from one thread
    // at a time.
    int flags = SQLITE_OPEN_NOMUTEX;
    // A prefix test: "file:data.cvx?mode=ro" switches URI parsing on; a plain path does not.
    if (file.native().rfind("file:", 0) == 0) flags |= SQLITE_OPEN_URI;
    switch (mode) {
        case TOpen::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
        case TOpen::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
        case TOpen::Create: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, flags, vfs);
    // SQLite usually returns a handle even when opening fails, and the error text is read from it
    // before m_db.reset() closes it.
    m_db.reset(db);
    m_file = file;
    if (rc != SQLITE_OK) {
        std::string msg = file.string() + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        m_db.reset();
        throw ESqlite(msg, rc);
    }
    // Extended codes are why callers compare (code & 0xFF) with the primary codes, as fail() and
    // isKeyViolation() do.
    sqlite3_extended_result_codes(db, 1);
    // A file locked by another connection is retried for up to 2000 ms before SQLITE_BUSY is
    // returned.
    sqlite3_busy_timeout(db, 2000);
}

void TSqliteDb::close() {
    m_db.reset();
    m_budget.reset();
}

void TSqliteDb::harden() {
    if (!m_db) throw ESqlite("table file is not open", SQLITE_MISUSE);
    sqlite3* db = m_db.get();
    const int off = 0, on = 1;
    const struct {
        int option;
        int value;
    } config[] = {
        {SQLITE_DBCONFIG_DEFENSIVE, on},
        {SQLITE_DBCONFIG_TRUSTED_SCHEMA, off},
        {SQLITE_DBCONFIG_ENABLE_TRIGGER, off},
        {SQLITE_DBCONFIG_ENABLE_VIEW, off},
        {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, off},
    };
    // Each option is switched one by one; the first one refused throws with "db_config" appended.
    for (const auto& c : config)
        if (sqlite3_db_config(db, c.option, c.value, nullptr) != SQLITE_OK)
            fail(SQLITE_ERROR, "db_config");
    // Our statements are short and our values at most a few hundred bytes; these limits only
    // stop what a made-up file could ask for.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, 100000);
    sqlite3_limit(db, SQLITE_LIMIT_COLUMN, 200);
    sqlite3_limit(db, SQLITE_LIMIT_EXPR_DEPTH, 200);
    sqlite3_limit(db, SQLITE_LIMIT_COMPOUND_SELECT, 8);
    sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 1000);
    sqlite3_limit(db, SQLITE_LIMIT_TRIGGER_DEPTH, 1);
    exec("PRAGMA cell_size_check=ON; PRAGMA mmap_size=0");
}

// Returning nonzero makes SQLite abort the running statement with SQLITE_INTERRUPT. The expired
// flag lets fail() and exec() tell a budget overrun from an interrupt with another cause.
int TSqliteDb::progress(void* p) {
    auto* b = static_cast<TBudget*>(p);
    if (std::chrono::steady_clock::now() <= b->deadline) return 0;
    b->expired = true;
    return 1;
}

void TSqliteDb::setTimeBudget(std::chrono::milliseconds budget) {
    if (!m_db) throw ESqlite("table file is not open", SQLITE_MISUSE);
    // The handler is removed before the budget is freed, so it never holds the address of freed
    // memory.
    if (budget.count() <= 0) {
        sqlite3_progress_handler(m_db.get(), 0, nullptr, nullptr);
        m_budget.reset();
        return;
    }
    // An existing budget is reused, so the address already registered with the handler stays
    // valid.
    if (!m_budget) m_budget = std::make_unique<TBudget>();
    m_budget->length = budget;
    arm();
    // A clock read every few thousand virtual-machine steps costs nothing measurable.
    sqlite3_progress_handler(m_db.get(), 4000, &TSqliteDb::progress, m_budget.get());
}

void TSqliteDb::fail(int code, std::string_view what) const {
    std::string msg = m_db ? sqlite3_errmsg(m_db.get()) : sqlite3_errstr(code);
    // The seconds are rounded up: a length of 1500 ms gives (1500 + 999) / 1000 = 2 s. Clearing
    // expired keeps a later, unrelated interrupt from being reported as an overrun.
    if ((code & 0xFF) == SQLITE_INTERRUPT && m_budget && m_budget->expired) {
        m_budget->expired = false;
        msg = "reading took too long (more than " +
              std::to_string((m_budget->length.count() + 999) / 1000) + " s)";
    }
    // The reason is kept before the file name and the statement are added, for ESqlite::reason().
    const std::string reason = msg;
    if (!m_file.empty()) msg = m_file.filename().string() + ": " + msg;
    // What is often SQL text, so it is cut to 80 characters to keep the message short.
    if (!what.empty()) msg += " (" + std::string(what.substr(0, 80)) + ")";
    throw ESqlite(msg, code, reason);
}

void TSqliteDb::exec(std::string_view sql) {
    if (!m_db) throw ESqlite("table file is not open", SQLITE_MISUSE);
    // The copy supplies the terminating NUL that sqlite3_exec needs and a string_view may lack.
    std::string text(sql);
    char* err = nullptr;
    arm();
    int rc = sqlite3_exec(m_db.get(), text.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        // SQLite allocates err and it must go back through sqlite3_free; a null err falls back to
        // the generic text of the code.
        std::string msg = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        if ((rc & 0xFF) == SQLITE_INTERRUPT && m_budget && m_budget->expired) {
            m_budget->expired = false;
            msg = "reading took too long";
        }
        const std::string reason = msg;
        if (!m_file.empty()) msg = m_file.filename().string() + ": " + msg;
        throw ESqlite(msg, rc, reason);
    }
}

TSqliteStmt TSqliteDb::prepare(std::string_view sql) {
    if (!m_db) throw ESqlite("table file is not open", SQLITE_MISUSE);
    sqlite3_stmt* stmt = nullptr;
    arm();  // the first statement reads the schema
    // The explicit length means the SQL needs no terminating NUL.
    int rc = sqlite3_prepare_v2(m_db.get(), sql.data(), static_cast<int>(sql.size()), &stmt,
                                nullptr);
    if (rc != SQLITE_OK) fail(rc, sql);
    return TSqliteStmt(stmt, this);
}

std::int64_t TSqliteDb::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_db.get()); }

int TSqliteDb::changes() const { return sqlite3_changes(m_db.get()); }

std::int64_t TSqliteDb::queryInt(std::string_view sql) {
    auto stmt = prepare(sql);
    // A missing row and a NULL value both give 0, the same as a stored 0.
    return stmt.step() ? stmt.columnInt(0) : 0;
}

void TSqliteDb::rollback() {
    // Rolls back only while a transaction is open, and ignores the result, so the
    // TSqliteTransaction destructor can call it without throwing.
    if (m_db && !sqlite3_get_autocommit(m_db.get()))
        sqlite3_exec(m_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

TSqliteStmt& TSqliteStmt::bind(int index, std::int64_t value) {
    int rc = sqlite3_bind_int64(m_stmt.get(), index, value);
    // A bad index (SQLITE_RANGE) or a value above the hardened length limit throws here through
    // the connection.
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

TSqliteStmt& TSqliteStmt::bindInPlace(int index, std::string_view text) {
    int rc = sqlite3_bind_text(m_stmt.get(), index, text.data(), static_cast<int>(text.size()),
                               SQLITE_STATIC);
    if (rc != SQLITE_OK) m_db->fail(rc, "bind");
    return *this;
}

TSqliteStmt& TSqliteStmt::bindNull(int index) {
    int rc = sqlite3_bind_null(m_stmt.get(), index);
    if (rc != SQLITE_OK) m_db->fail(rc, "bind");
    return *this;
}

// Each step gets a fresh budget, so a long query that returns many quick rows is not cut off.
bool TSqliteStmt::step() {
    m_db->arm();
    int rc = sqlite3_step(m_stmt.get());
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The statement is reset before throwing so that it can be stepped again later; sqlite3_sql
    // still gives its text after the reset.
    sqlite3_reset(m_stmt.get());
    m_db->fail(rc, sqlite3_sql(m_stmt.get()));
}

void TSqliteStmt::run() {
    step();
    reset();
}

void TSqliteStmt::runRebinding() {
    step();
    // Only resets: the old bindings stay until they are overwritten, which bindInPlace pointers
    // make acceptable only when every parameter is bound again.
    sqlite3_reset(m_stmt.get());
}

void TSqliteStmt::reset() {
    sqlite3_reset(m_stmt.get());
    // Clearing sets every parameter back to NULL, so a parameter left unbound in the next use
    // cannot keep an old value.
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
    // The value is read as a blob so SQLite converts no text encoding. The byte count must be
    // taken after that call, and NULL gives a null pointer and so an empty view.
    auto* p = reinterpret_cast<const char*>(sqlite3_column_blob(m_stmt.get(), col));
    int n = sqlite3_column_bytes(m_stmt.get(), col);
    return p ? std::string_view(p, static_cast<std::size_t>(n)) : std::string_view();
}

int TSqliteStmt::columnCount() const { return sqlite3_column_count(m_stmt.get()); }

std::string TSqliteStmt::columnName(int col) const {
    const char* n = sqlite3_column_name(m_stmt.get(), col);
    // A null name gives an empty string instead of a null pointer.
    return n ? n : "";
}

namespace {

// One thread for every deadline of the process: a check starts and ends a deadline in a few
// microseconds instead of starting a thread of its own.
class TWatchdog {
  public:
    static TWatchdog& instance() {
        // Never destroyed: the thread may still wait when the program ends.
        static TWatchdog* w = [] {
            // Allocated and never deleted, as the comment above explains.
            auto* dog = new TWatchdog;
            // A child process has no thread of its own yet, and must not inherit a lock held
            // by the parent's thread at the fork.
            ::pthread_atfork([] { instance().m_mutex.lock(); }, [] { instance().m_mutex.unlock(); },
                             [] {
                                 // The parent's watchdog thread does not exist in the child:
                                 // m_running = false makes the next start() spawn a new one, and
                                 // deadlines the parent registered are dropped.
                                 TWatchdog& d = instance();
                                 d.m_running = false;
                                 d.m_waiting.clear();
                                 // The parent's thread may have waited on it: a condition
                                 // variable with a waiter that is gone cannot be used again.
                                 d.m_retired.push_back(std::move(d.m_wake));
                                 // The old condition variable is moved to m_retired rather than
                                 // destroyed.
                                 d.m_wake = std::make_unique<std::condition_variable>();
                                 d.m_mutex.unlock();
                             });
            return dog;
        }();
        return *w;
    }
    std::uint64_t start(sqlite3* db, std::chrono::steady_clock::time_point at,
                        std::atomic<bool>* fired) {
        std::lock_guard lock(m_mutex);
        // Ids start at 1, so an id of 0 in TSqliteDeadline::TState means that no deadline was
        // registered.
        const std::uint64_t id = ++m_next;
        m_waiting.emplace(id, TEntry{db, at, fired});
        if (!m_running) {
            // The thread is started on the first deadline only, and again after a fork; it is
            // detached and loops for good.
            std::thread([this] { run(); }).detach();
            m_running = true;
        }
        // Wakes the thread so that it recomputes its wait when the new deadline comes earlier than
        // the one it waits for.
        m_wake->notify_all();
        return id;
    }
    // After this returns, the deadline will never interrupt its connection.
    void stop(std::uint64_t id) {
        std::lock_guard lock(m_mutex);
        // Erasing an id that has already fired, and so was already removed, does nothing.
        m_waiting.erase(id);
    }

  private:
    struct TEntry {
        sqlite3* db;
        std::chrono::steady_clock::time_point at;
        std::atomic<bool>* fired;
    };
    void run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            // The earliest deadline decides how long to wait; with none registered, the thread
            // waits until start() notifies it.
            auto next = std::chrono::steady_clock::time_point::max();
            for (const auto& [id, e] : m_waiting)
                next = std::min(next, e.at);
            if (next == std::chrono::steady_clock::time_point::max())
                m_wake->wait(lock);
            else
                m_wake->wait_until(lock, next);
            // A wake can come from a notify, a timeout or a spurious return, so every entry is
            // checked against the clock again.
            const auto now = std::chrono::steady_clock::now();
            for (auto it = m_waiting.begin(); it != m_waiting.end();) {
                if (it->second.at <= now) {
                    // Under the lock: stop() cannot return while the connection is interrupted.
                    it->second.fired->store(true);
                    sqlite3_interrupt(it->second.db);
                    // A due entry is removed as it fires, so each deadline interrupts at most
                    // once.
                    it = m_waiting.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }

    std::mutex m_mutex;
    std::unique_ptr<std::condition_variable> m_wake = std::make_unique<std::condition_variable>();
    std::vector<std::unique_ptr<std::condition_variable>> m_retired;
    std::map<std::uint64_t, TEntry> m_waiting;
    std::uint64_t m_next = 0;
    bool m_running = false;
};

}  // namespace

struct TSqliteDeadline::TState {
    std::atomic<bool> fired{false};
    std::uint64_t id = 0;
};

TSqliteDeadline::TSqliteDeadline(TSqliteDb& db, std::chrono::milliseconds after)
    : m_state(std::make_unique<TState>()) {
    // A closed connection gets no deadline: the id stays 0, fired() stays false, and the
    // destructor does nothing.
    if (!db.handle()) return;
    m_state->id = TWatchdog::instance().start(db.handle(), std::chrono::steady_clock::now() + after,
                                              &m_state->fired);
}

TSqliteDeadline::~TSqliteDeadline() {
    // Once stop() returns, the watchdog can no longer touch the connection or m_state->fired.
    if (m_state->id) TWatchdog::instance().stop(m_state->id);
}

bool TSqliteDeadline::fired() const {
    return m_state->fired;
}

std::string sqlIdentifier(std::string_view name) {
    // Inner quotes are doubled: a"b becomes "a""b".
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

}  // namespace corvex
