#include "search/RandomSampling.h"

#include <algorithm>
#include <chrono>

#include "common/Sqlite.h"
#include "search/DeletionLog.h"
#include "search/HitTable.h"

namespace corvex {

std::vector<std::int64_t> drawSample(std::int64_t n, std::int64_t k, std::mt19937_64& random) {
    std::vector<std::int64_t> out;
    if (n <= 0) return out;
    if (k >= n) {
        out.resize(static_cast<std::size_t>(n));
        for (std::int64_t i = 0; i < n; ++i)
            out[static_cast<std::size_t>(i)] = i;
        return out;
    }
    // Mark k distinct numbers by drawing until k are marked; k < n, so each draw that is new
    // has a chance of at least 1/n and the loop ends.
    std::vector<bool> marked(static_cast<std::size_t>(n), false);
    std::uniform_int_distribution<std::int64_t> pick(0, n - 1);
    std::int64_t count = 0;
    while (count < k) {
        auto i = static_cast<std::size_t>(pick(random));
        if (!marked[i]) {
            marked[i] = true;
            ++count;
        }
    }
    for (std::int64_t i = 0; i < n; ++i)
        if (marked[static_cast<std::size_t>(i)]) out.push_back(i);
    return out;
}

std::int64_t reduceToRandomSample(THitTable& table, std::int64_t k, TDeletionLog* log) {
    const std::int64_t n = table.recordCount();
    if (k >= n) return n;
    if (k < 1) k = 1;
    std::mt19937_64 random(
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    auto keep = drawSample(n, k, random);
    if (log) {
        // The rest is kept as a step that can be undone.
        for (auto& i : keep)
            i += 1;
        log->keepOnly(table, keep);
        return k;
    }
    auto& db = table.db();
    TSqliteTransaction tx(db);
    db.exec("CREATE TEMP TABLE IF NOT EXISTS SampleKeep (ID INTEGER PRIMARY KEY)");
    db.exec("DELETE FROM SampleKeep");
    auto insert = db.prepare("INSERT INTO SampleKeep VALUES (?)");
    for (auto i : keep) {
        insert.bind(1, i + 1);
        insert.run();
    }
    db.exec("DELETE FROM Result WHERE ID NOT IN (SELECT ID FROM SampleKeep)");
    db.exec("DROP TABLE SampleKeep");
    tx.commit();
    return k;
}

}  // namespace corvex
