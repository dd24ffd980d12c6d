#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/Sqlite.h"
#include "search/HitRow.h"

namespace corvex {

// The rows of a hit table read on demand, a window of rows at a time, in record order (by ID).
// A result of a million hits costs one COUNT(*) and the windows the grid shows; nothing else is
// read until a sort needs every row.
//
// Each window carries the generation it was read in. A change of the table (rows appended by a
// running search, rows deleted) starts a new generation, so windows read before it are dropped
// and read again when next shown, never shown stale.
class TRowCache {
  public:
    static constexpr std::int64_t kWindowRows = 128;
    static constexpr std::size_t kMaxWindows = 24;

    // Reads the table's row count and bounds; `db` must stay open while the cache is used.
    // `table` is the table of the hit-record fields read ("Result", or "Query" for the query
    // result, whose IDs have gaps).
    void attach(TSqliteDb& db, std::string table = "Result");
    void detach();
    bool attached() const { return m_db != nullptr; }

    std::int64_t count() const { return m_count; }
    // The row at a record position (0-based); nullptr outside the table. The pointer lives
    // until the next call.
    const THitRow* row(std::int64_t index);

    // The table changed: every window read so far is stale, the count is read again.
    void invalidate();
    // Rows were appended (a search under way): the count is read again and only the window
    // that was not full becomes stale. Returns the new count.
    std::int64_t refreshCount();

    std::uint64_t generation() const { return m_generation; }
    // Windows read from the table so far (for the tests and the benchmark).
    std::int64_t fetches() const { return m_fetches; }

  private:
    struct TWindow {
        std::int64_t first = 0;
        std::uint64_t generation = 0;
        std::uint64_t lastUse = 0;
        std::vector<THitRow> rows;
    };

    void readBounds();
    TWindow& fetch(std::int64_t first);
    // The table file may be closed and opened again (a save packs it): the statement is made
    // anew on the new connection, and nothing is read while the table is closed.
    bool connectionReady();

    TSqliteDb* m_db = nullptr;
    std::string m_table = "Result";
    sqlite3* m_connection = nullptr;
    TSqliteStmt m_select;
    std::int64_t m_count = 0;
    std::int64_t m_minId = 0;
    bool m_contiguous = true;  // IDs run without gaps: a position maps straight to its ID
    // Known (position → ID) points, so that a table with gaps is paged from the nearest one.
    std::map<std::int64_t, std::int64_t> m_anchors;
    std::vector<TWindow> m_windows;
    std::uint64_t m_generation = 1;
    std::uint64_t m_clock = 0;
    std::int64_t m_fetches = 0;
    const TWindow* m_last = nullptr;
};

}  // namespace corvex
