/*
 * Pages a hit table into at most kMaxWindows windows of kWindowRows rows, each keyed by its first
 * position, through one prepared SELECT. attach prepares the statement and reads the count and ID
 * bounds. row serves a position from a cached window or fetches that window. invalidate and
 * refreshCount change generations so that stale windows are read again. connectionReady runs
 * before each read and rebuilds the statement when the database handle has changed. For tables
 * whose IDs have gaps, fetch starts from the nearest known position-to-ID anchor and skips forward
 * with OFFSET.
 */
#include "concordance/RowCache.h"

#include <algorithm>
#include <string>

#include "search/HitTable.h"

namespace corvex {

namespace {

std::string selectWindowSql(const std::string& table) {
    std::string sql = "SELECT ";
    bool first = true;
    for (const std::string& f : THitTable::fieldNames()) {
        if (!first) sql += ", ";
        first = false;
        sql += f;
    }
    // The three parameters are a starting ID, the window size and the number of rows to skip past
    // that ID. This lets fetch begin either at a computed ID or at an anchor.
    sql += " FROM " + table + " WHERE ID >= ? ORDER BY ID LIMIT ? OFFSET ?";
    return sql;
}

}  // namespace

void TRowCache::attach(TSqliteDb& db, std::string table) {
    detach();
    m_db = &db;
    m_table = std::move(table);
    m_connection = db.handle();
    m_select = m_db->prepare(selectWindowSql(m_table));
    m_windows.reserve(kMaxWindows);
    readBounds();
}

void TRowCache::detach() {
    m_select = TSqliteStmt();
    m_db = nullptr;
    m_connection = nullptr;
    m_windows.clear();
    m_anchors.clear();
    m_count = 0;
    m_last = nullptr;
    ++m_generation;
}

bool TRowCache::connectionReady() {
    if (!m_db || !m_db->isOpen()) return false;
    // The same handle means there is nothing to redo. A different handle means the file was
    // reopened, so the statement, the last-window shortcut and the bounds are all replaced, and
    // the generation moves on.
    if (m_db->handle() == m_connection) return true;
    m_select = TSqliteStmt();
    m_connection = m_db->handle();
    m_select = m_db->prepare(selectWindowSql(m_table));
    ++m_generation;
    m_last = nullptr;
    readBounds();  // the file may have been made anew
    return true;
}

void TRowCache::readBounds() {
    m_count = m_db->queryInt("SELECT COUNT(*) FROM " + m_table);
    m_minId = m_db->queryInt("SELECT MIN(ID) FROM " + m_table);
    const std::int64_t maxId = m_db->queryInt("SELECT MAX(ID) FROM " + m_table);
    // IDs are contiguous when they span exactly count values. For example, MIN 5, MAX 9 and COUNT
    // 5 give 9 − 5 + 1 = 5, so position p maps to ID 5 + p. An empty table counts as contiguous.
    m_contiguous = m_count == 0 || maxId - m_minId + 1 == m_count;
    m_anchors.clear();
    // The anchor at position 0 guarantees that upper_bound in fetch never returns the map's first
    // element, so std::prev on it is always valid.
    m_anchors[0] = m_minId;
}

void TRowCache::invalidate() {
    if (!connectionReady()) return;
    ++m_generation;
    m_last = nullptr;
    readBounds();
}

std::int64_t TRowCache::refreshCount() {
    if (!connectionReady()) return m_count;
    const std::int64_t before = m_count;
    m_count = m_db->queryInt("SELECT COUNT(*) FROM " + m_table);
    // Starting from an empty table, the minimum ID and the anchors are unknown, so the full bounds
    // are read. Otherwise only contiguity is rechecked, and once it is false it stays false.
    if (before == 0) {
        readBounds();
    } else {
        const std::int64_t maxId = m_db->queryInt("SELECT MAX(ID) FROM " + m_table);
        m_contiguous = m_contiguous && maxId - m_minId + 1 == m_count;
    }
    if (m_count != before) {
        // Appended rows only touch the window that was not full.
        for (TWindow& w : m_windows)
            if (static_cast<std::int64_t>(w.rows.size()) < kWindowRows) w.generation = 0;
        m_last = nullptr;
    }
    return m_count;
}

const THitRow* TRowCache::row(std::int64_t index) {
    if (!m_db || index < 0 || index >= m_count) return nullptr;
    // While the file is closed (a save packs it) the windows read so far still serve.
    try {
        // The result is ignored on purpose: with the file closed, windows cached in this
        // generation are still served. Only a cache miss below checks isOpen.
        connectionReady();
    } catch (const std::exception&) {
        return nullptr;
    }
    // Windows are aligned to multiples of kWindowRows. With 128, index 300 lies in the window
    // starting at 256, at offset 44.
    const std::int64_t first = index - index % kWindowRows;
    const TWindow* w = m_last;
    // m_last short-cuts repeated reads of one window without bumping lastUse. Only the linear
    // search below refreshes a window's age for eviction.
    if (!w || w->first != first || w->generation != m_generation) {
        w = nullptr;
        for (TWindow& candidate : m_windows)
            if (candidate.first == first && candidate.generation == m_generation) {
                candidate.lastUse = ++m_clock;
                w = &candidate;
                break;
            }
        if (!w) {
            if (!m_db->isOpen()) return nullptr;
            // The grid paints from here: a table that cannot be read shows empty rows.
            try {
                w = &fetch(first);
            } catch (const std::exception&) {
                return nullptr;
            }
        }
        m_last = w;
    }
    const auto i = static_cast<std::size_t>(index - first);
    // A window holding fewer rows than the offset needs returns nullptr rather than reading past
    // its rows.
    return i < w->rows.size() ? &w->rows[i] : nullptr;
}

TRowCache::TWindow& TRowCache::fetch(std::int64_t first) {
    std::int64_t startId = m_minId + first;
    std::int64_t offset = 0;
    if (!m_contiguous) {
        // The nearest anchor at or below first supplies the starting ID, and the rows between it
        // are skipped with OFFSET. For example, anchor (256 → 1040) and first 384 bind ID ≥ 1040
        // with offset 128.
        auto it = std::prev(m_anchors.upper_bound(first));
        startId = it->second;
        offset = first - it->first;
    }
    std::vector<THitRow> rows;
    rows.reserve(static_cast<std::size_t>(kWindowRows));
    m_select.reset();
    m_select.bind(1, startId).bind(2, kWindowRows).bind(3, offset);
    while (m_select.step())
        rows.push_back(THitTable::readRow(m_select));
    m_select.reset();
    ++m_fetches;
    // Recording this window's first ID as an anchor lets later fetches further down start closer,
    // which keeps OFFSET short.
    if (!rows.empty()) m_anchors[first] = rows.front().id;

    // The slot: this window's stale copy, a free one, or the one used longest ago.
    TWindow* slot = nullptr;
    // A stale copy of the same window is reused before any other slot, so one position never
    // occupies two windows.
    for (TWindow& w : m_windows)
        if (w.first == first) slot = &w;
    if (!slot && m_windows.size() < kMaxWindows) slot = &m_windows.emplace_back();
    if (!slot)
        slot = &*std::min_element(
            m_windows.begin(), m_windows.end(),
            [](const TWindow& a, const TWindow& b) { return a.lastUse < b.lastUse; });
    slot->first = first;
    slot->generation = m_generation;
    slot->lastUse = ++m_clock;
    slot->rows = std::move(rows);
    return *slot;
}

}  // namespace corvex
