/*
 * Checks the random sampling helpers: drawSample must return min(n, k) distinct numbers in [0, n),
 * and reduceToRandomSample must cut a hit table down to k rows, returning the count kept.
 */
#include <gtest/gtest.h>

#include <set>

#include "search/HitTable.h"
#include "search/RandomSampling.h"
#include "support/TempDir.h"

using namespace corvex;

TEST(RandomSampling, DrawsDistinctNumbersInRange) {
    // A fixed seed makes every run draw the same numbers.
    std::mt19937_64 random(7);
    // The pair {5, 8} asks for more than exist, so all 5 come back; {1, 1} can only draw 0.
    for (auto [n, k] : {std::pair{10LL, 3LL}, {10LL, 9LL}, {1LL, 1LL}, {5LL, 8LL}, {1000LL, 1LL}}) {
        auto s = drawSample(n, k, random);
        EXPECT_EQ(static_cast<std::int64_t>(s.size()), std::min(n, k));
        std::set<std::int64_t> distinct(s.begin(), s.end());
        EXPECT_EQ(distinct.size(), s.size());
        for (auto v : s)
            EXPECT_TRUE(v >= 0 && v < n);
    }
    // Every number can come up: over many draws of 1 of 4, each appears.
    std::set<std::int64_t> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(drawSample(4, 1, random)[0]);
    EXPECT_EQ(seen.size(), 4u);
}

TEST(RandomSampling, KeepsKHitsOfTheTable) {
    test::TTempDir dir;
    THitTable t;
    t.create(dir.path());
    std::vector<THitRow> rows(20);
    for (int i = 0; i < 20; ++i)
        rows[i].id = i + 1;
    t.append(rows);
    // Asking for 25 of 20 rows keeps all 20.
    EXPECT_EQ(reduceToRandomSample(t, 25), 20);
    EXPECT_EQ(t.recordCount(), 20);
    EXPECT_EQ(reduceToRandomSample(t, 6), 6);
    EXPECT_EQ(t.recordCount(), 6);
    // The kept rows are some of the original ids 1..20.
    for (const auto& r : t.rows())
        EXPECT_TRUE(r.id >= 1 && r.id <= 20);
}
