#include "search/DeletionLog.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "common/Sqlite.h"
#include "search/HitTable.h"

namespace corvex {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSchema = "CorvexUndo";
constexpr const char* kBatchName = "CorvexDeletionBatch";
const std::string kBatch = std::string("temp.") + kBatchName;

// The log's file attached to the hit table's connection for one operation, with its table.
class TAttached {
  public:
    TAttached(TSqliteDb& db, const fs::path& file) : m_db(db) {
        // Made by a connection of its own: the table's connection may create no file (a
        // document's table is opened so), and attaching takes its flags.
        std::error_code ec;
        if (!fs::exists(file, ec)) {
            TSqliteDb made(file, TSqliteDb::TOpen::Create);
            // Large pages for rows of a few hundred bytes, as the hit table has.
            made.exec("PRAGMA page_size=" + std::to_string(THitTable::kPageSize));
            made.exec("CREATE TABLE IF NOT EXISTS Deleted (Step INTEGER NOT NULL, " +
                      THitTable::columnDefinitions(false) +
                      ", PRIMARY KEY (Step, ID)) WITHOUT ROWID");
        }
        db.prepare(std::string("ATTACH DATABASE ? AS ") + kSchema)
            .bind(1, std::string_view(file.string()))
            .run();
        try {
            // A working file like the tables beside it (the saved document never holds it).
            db.exec(std::string("PRAGMA ") + kSchema + ".journal_mode=MEMORY; PRAGMA " +
                    kSchema + ".synchronous=OFF");
            db.exec(std::string("CREATE TEMP TABLE IF NOT EXISTS ") + kBatchName +
                    " (ID INTEGER PRIMARY KEY)");
        } catch (...) {
            detach();
            throw;
        }
    }
    ~TAttached() { detach(); }
    TAttached(const TAttached&) = delete;
    TAttached& operator=(const TAttached&) = delete;

  private:
    void detach() noexcept {
        try {
            m_db.exec(std::string("DROP TABLE IF EXISTS ") + kBatch);
            m_db.exec(std::string("DETACH DATABASE ") + kSchema);
        } catch (...) {
        }
    }
    TSqliteDb& m_db;
};

std::string deletedTable() {
    return std::string(kSchema) + ".Deleted";
}

// Moves the rows of the step whose IDs lie in [low, high] from the log back into the table.
void moveBack(TSqliteDb& db, const std::string& table, std::int64_t step, std::int64_t low,
              std::int64_t high) {
    const std::string fields = THitTable::fieldList();
    const std::string where = " WHERE Step = ? AND ID BETWEEN ? AND ?";
    db.prepare("INSERT INTO main." + table + " (" + fields + ") SELECT " + fields + " FROM " +
               deletedTable() + where + " ORDER BY ID")
        .bind(1, step)
        .bind(2, low)
        .bind(3, high)
        .run();
    db.prepare("DELETE FROM " + deletedTable() + where)
        .bind(1, step)
        .bind(2, low)
        .bind(3, high)
        .run();
}

// Moves the table's rows of the IDs in the batch table into the step; returns how many.
std::int64_t moveOut(TSqliteDb& db, const std::string& table, std::int64_t step) {
    const std::string in = std::string(" WHERE ID IN (SELECT ID FROM ") + kBatch + ")";
    db.prepare("INSERT INTO " + deletedTable() + " SELECT ?, " + THitTable::fieldList() +
               " FROM main." + table + in)
        .bind(1, step)
        .run();
    const std::int64_t moved = db.changes();
    db.exec("DELETE FROM main." + table + in);
    return moved;
}

// The ranges [first, last] of the IDs, kBatchRows of them each.
template <class F>
void forEachBatch(const std::vector<std::int64_t>& ids, F&& f) {
    for (std::size_t b = 0; b < ids.size(); b += TDeletionLog::kBatchRows) {
        const std::size_t e = std::min(ids.size(), b + TDeletionLog::kBatchRows);
        f(b, e);
    }
}

}  // namespace

std::int64_t TDeletionLog::deleteRows(THitTable& table, const std::vector<std::int64_t>& ids) {
    if (ids.empty()) return 0;
    if (m_folder.empty()) {
        // No folder to keep the step in: the rows simply go.
        table.deleteRows(ids);
        return static_cast<std::int64_t>(ids.size());
    }
    std::vector<std::int64_t> sorted(ids);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());

    TSqliteDb& db = table.db();
    const std::string& name = table.tableName();
    TAttached undo(db, file());
    const std::int64_t step =
        db.queryInt("SELECT COALESCE(MAX(Step), 0) FROM " + deletedTable()) + 1;
    auto insert = db.prepare(std::string("INSERT INTO ") + kBatch + " VALUES (?)");
    std::int64_t moved = 0;
    std::size_t done = 0;  // the IDs of the batches moved
    try {
        forEachBatch(sorted, [&](std::size_t b, std::size_t e) {
            TSqliteTransaction tx(db);
            db.exec(std::string("DELETE FROM ") + kBatch);
            for (std::size_t i = b; i < e; ++i)
                insert.bind(1, sorted[i]).run();
            moved += moveOut(db, name, step);
            tx.commit();
            done = e;
        });
    } catch (...) {
        // The batches moved go back: a deletion that failed changes nothing.
        if (done > 0) try {
                TSqliteTransaction tx(db);
                moveBack(db, name, step, sorted.front(), sorted[done - 1]);
                tx.commit();
            } catch (...) {
            }
        throw;
    }
    return moved;
}

std::int64_t TDeletionLog::keepOnly(THitTable& table, const std::vector<std::int64_t>& keep) {
    std::vector<std::int64_t> kept(keep);
    std::sort(kept.begin(), kept.end());
    std::vector<std::int64_t> go;
    auto all =
        table.db().prepare("SELECT ID FROM " + sqlIdentifier(table.tableName()) + " ORDER BY ID");
    while (all.step()) {
        const std::int64_t id = all.columnInt(0);
        if (!std::binary_search(kept.begin(), kept.end(), id)) go.push_back(id);
    }
    all = TSqliteStmt();
    return deleteRows(table, go);
}

std::int64_t TDeletionLog::stepCount() const {
    std::error_code ec;
    if (m_folder.empty() || !fs::is_regular_file(file(), ec)) return 0;
    try {
        TSqliteDb db(file(), TSqliteDb::TOpen::ReadOnly);
        return db.queryInt("SELECT COUNT(DISTINCT Step) FROM Deleted");
    } catch (const std::exception&) {
        return 0;  // no step has been made in it yet
    }
}

std::int64_t TDeletionLog::newestStepRows() const {
    std::error_code ec;
    if (m_folder.empty() || !fs::is_regular_file(file(), ec)) return 0;
    try {
        TSqliteDb db(file(), TSqliteDb::TOpen::ReadOnly);
        return db.queryInt(
            "SELECT COUNT(*) FROM Deleted WHERE Step = (SELECT MAX(Step) FROM Deleted)");
    } catch (const std::exception&) {
        return 0;
    }
}

std::vector<std::int64_t> TDeletionLog::undo(THitTable& table) {
    if (stepCount() == 0) return {};
    TSqliteDb& db = table.db();
    const std::string& name = table.tableName();
    TAttached undo(db, file());
    const std::int64_t step = db.queryInt("SELECT COALESCE(MAX(Step), 0) FROM " + deletedTable());
    std::vector<std::int64_t> ids;
    {
        auto select =
            db.prepare("SELECT ID FROM " + deletedTable() + " WHERE Step = ? ORDER BY ID");
        select.bind(1, step);
        while (select.step())
            ids.push_back(select.columnInt(0));
    }
    std::size_t done = 0;
    try {
        forEachBatch(ids, [&](std::size_t b, std::size_t e) {
            TSqliteTransaction tx(db);
            moveBack(db, name, step, ids[b], ids[e - 1]);
            tx.commit();
            done = e;
        });
    } catch (...) {
        // The rows brought back go out again: the step stays whole, the table as it was.
        if (done > 0) try {
                auto insert = db.prepare(std::string("INSERT INTO ") + kBatch + " VALUES (?)");
                forEachBatch(std::vector<std::int64_t>(ids.begin(), ids.begin() + done),
                             [&](std::size_t b, std::size_t e) {
                                 TSqliteTransaction tx(db);
                                 db.exec(std::string("DELETE FROM ") + kBatch);
                                 for (std::size_t i = b; i < e; ++i)
                                     insert.bind(1, ids[i]).run();
                                 moveOut(db, name, step);
                                 tx.commit();
                             });
            } catch (...) {
            }
        throw;
    }
    return ids;
}

void TDeletionLog::clear() {
    if (m_folder.empty()) return;
    std::error_code ec;
    fs::remove(file(), ec);
    fs::remove(fs::path(file().string() + "-journal"), ec);
}

}  // namespace corvex
