// Word and pattern counts over a result of 1,000,000 hits held in memory: the word count over
// the five positions 2L..2R, the pattern count over 1L..1R and the frequency count of 1R, each
// as the Count Words dialog and the frequency pane run it (fold, count, one row per distinct
// item, the grid sorted by count). Goal: each well under 1 s.
//
// Reference measured in the same run for each: a plain std::unordered_map count of the same
// folded values (or joined patterns), with the same skipping of empty values, and nothing
// else. The ratio says what the table, its order and its view cost on top of counting.
//
// Usage: bench_counts [rows]   (default 1000000).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/AggregateTable.h"
#include "analysis/CollocationLines.h"
#include "analysis/FrequencyTable.h"
#include "analysis/WordDictionary.h"
#include "engine/CharTable.h"
#include "support/BenchLines.h"

using namespace corvex;

namespace {

using TClock = std::chrono::steady_clock;

double secondsSince(TClock::time_point t0) {
    return std::chrono::duration<double>(TClock::now() - t0).count();
}

using TPlainCounts = std::unordered_map<std::string, int>;

TPlainCounts plainWordCount(const std::vector<THitRow>& rows, const std::vector<int>& positions) {
    TPlainCounts counts;
    std::string folded;
    for (const THitRow& row : rows) {
        const TPositionValues v = positionValues(row);
        for (int p : positions) {
            if (v[static_cast<std::size_t>(p)].empty()) continue;
            folded.assign(v[static_cast<std::size_t>(p)]);
            foldText(folded, TTextEncoding::Latin1);
            ++counts[folded];
        }
    }
    return counts;
}

TPlainCounts plainPatternCount(const std::vector<THitRow>& rows,
                               const std::vector<int>& positions) {
    TPlainCounts counts;
    std::string pattern;
    for (const THitRow& row : rows) {
        const TPositionValues v = positionValues(row);
        pattern.clear();
        bool whole = true;
        for (int p : positions) {
            const std::string_view value = v[static_cast<std::size_t>(p)];
            if (value.empty()) {
                whole = false;
                break;
            }
            if (!pattern.empty()) pattern += ' ';
            pattern += value;
        }
        if (!whole) continue;
        foldText(pattern, TTextEncoding::Latin1);
        ++counts[pattern];
    }
    return counts;
}

// Both counts agree: the same items with the same counts.
bool sameCounts(const TCountTable& table, const TPlainCounts& plain) {
    if (table.rows().size() != plain.size()) return false;
    for (const TCountRow& r : table.rows()) {
        const auto it = plain.find(r.pattern);
        if (it == plain.end() || it->second != r.count) return false;
    }
    return true;
}

void report(const char* what, std::size_t items, double ours, double plain, bool same) {
    std::printf("%-34s %7zu items %7.3f s   plain hash map %7.3f s   ratio %5.2f   %s\n", what,
                items, ours, plain, plain > 0 ? ours / plain : 0.0, same ? "same" : "DIFFERENT");
}

// The shortest of three runs, alternating with the reference, so that a busy machine hurts
// both alike.
template <typename Ours, typename Plain>
void measure(const char* what, Ours ours, Plain plain, const TCountTable& table,
             const TPlainCounts& plainCounts, bool& allSame) {
    double best = 1e9, bestPlain = 1e9;
    for (int run = 0; run < 3; ++run) {
        auto t0 = TClock::now();
        plain();
        bestPlain = std::min(bestPlain, secondsSince(t0));
        t0 = TClock::now();
        ours();
        best = std::min(best, secondsSince(t0));
    }
    const bool same = sameCounts(table, plainCounts);
    allSame = allSame && same;
    report(what, table.rows().size(), best, bestPlain, same);
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t n = argc > 1 ? static_cast<std::size_t>(std::atoll(argv[1])) : 1000000;
    auto t0 = TClock::now();
    const auto rows = bench::generateRows(n);
    std::printf("generate %zu lines %7.3f s\n", n, secondsSince(t0));
    const TRowLines lines(rows);
    bool allSame = true;

    const std::vector<int> five = {3, 4, 5, 6, 7};  // 2L, 1L, PK, 1R, 2R
    TPlainCounts plainWords;
    TAggregateTable words;
    measure(
        "word count 2L..2R",
        [&] {
            words.run({TCountKind::Word, five, {}}, lines, {});
        },
        [&] { plainWords = plainWordCount(rows, five); }, words, plainWords, allSame);

    const std::vector<int> span = {4, 5, 6};  // 1L..1R
    TPlainCounts plainPatterns;
    TAggregateTable patterns;
    measure(
        "pattern count 1L..1R",
        [&] {
            patterns.run({TCountKind::Pattern, span, {}}, lines, {});
        },
        [&] { plainPatterns = plainPatternCount(rows, span); }, patterns, plainPatterns, allSame);

    const std::vector<int> oneR = {6};
    TPlainCounts plainOneR;
    TFrequencyTable frequency;
    measure(
        "frequency count 1R", [&] { frequency.refresh(lines, TSortKey::Collocate1R, true); },
        [&] { plainOneR = plainWordCount(rows, oneR); }, frequency, plainOneR, allSame);

    std::printf("  top word: %s %d, top pattern: %s %d\n", words.displayRow(0).pattern.c_str(),
                words.displayRow(0).count, patterns.displayRow(0).pattern.c_str(),
                patterns.displayRow(0).count);
    return allSame ? 0 : 1;
}
