// The collocation computation over a result of 1,000,000 hits held in memory: the full sheet
// count (eleven positions, folding, one row per distinct word in byte order), the total recount
// for another range, the picture of the 100 most frequent words per position, and the sheet
// sorted by Word with the English collation. Goal: each step well under 2 s, so the user waits
// no longer than for the first sort of such a result.
//
// References measured in the same run: a plain pass over the same lines that folds every value
// and sums its bytes (what reading the lines costs at least), and the same count in a std::map
// (an ordered tree with byte comparison, as a classic implementation counts).
//
// Usage: bench_collocation [rows]   (default 1000000).
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "analysis/CollocationLines.h"
#include "analysis/CollocationTable.h"
#include "analysis/PictureTable.h"
#include "engine/CharTable.h"
#include "support/BenchLines.h"

using namespace corvex;
using corvex::bench::generateRows;

namespace {

using TClock = std::chrono::steady_clock;

double secondsSince(TClock::time_point t0) {
    return std::chrono::duration<double>(TClock::now() - t0).count();
}

std::size_t plainPass(const TCollocationLines& lines) {
    std::size_t sum = 0;
    std::string folded;
    lines.forEachLine([&](const TPositionValues& v) {
        for (const auto& value : v) {
            folded.assign(value);
            foldText(folded, TTextEncoding::Latin1);
            sum += folded.size() + static_cast<unsigned char>(folded.empty() ? 0 : folded[0]);
        }
    });
    return sum;
}

std::size_t mapCount(const TCollocationLines& lines) {
    std::map<std::string, std::array<std::int32_t, kPositionCount>> tree;
    std::string folded;
    lines.forEachLine([&](const TPositionValues& v) {
        for (int i = 0; i < kPositionCount; ++i) {
            if (v[static_cast<std::size_t>(i)].empty()) continue;
            folded.assign(v[static_cast<std::size_t>(i)]);
            foldText(folded, TTextEncoding::Latin1);
            ++tree[folded][static_cast<std::size_t>(i)];
        }
    });
    return tree.size();
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t n = argc > 1 ? static_cast<std::size_t>(std::atoll(argv[1])) : 1000000;
    auto t0 = TClock::now();
    const auto rows = generateRows(n);
    std::printf("generate %zu lines                     %7.3f s\n", n, secondsSince(t0));
    const TRowLines lines(rows);

    t0 = TClock::now();
    const std::size_t sum = plainPass(lines);
    const double plain = secondsSince(t0);

    t0 = TClock::now();
    const std::size_t mapWords = mapCount(lines);
    const double map = secondsSince(t0);

    TCollocationTable sheet;
    t0 = TClock::now();
    sheet.fullCount(lines, TPositionRange::of(5), nullptr, nullptr);
    const double full = secondsSince(t0);

    t0 = TClock::now();
    sheet.recount(TPositionRange::of(2));
    const double recount = secondsSince(t0);

    t0 = TClock::now();
    sheet.sortBy(TCollocationTable::ColWord, TSortLanguage::English, TTextEncoding::Latin1);
    const double sortWord = secondsSince(t0);

    TPictureTable picture;
    t0 = TClock::now();
    picture.build(lines, 100);
    const double pictureSeconds = secondsSince(t0);

    std::printf("full sheet count (%zu words)          %7.3f s\n", sheet.rows().size(), full);
    std::printf("total recount for 2L - 2R              %7.3f s\n", recount);
    std::printf("sheet sorted by Word (collation)       %7.3f s\n", sortWord);
    std::printf("picture build, N = 100                 %7.3f s\n", pictureSeconds);
    std::printf("reference: plain pass, fold every value %6.3f s  (checksum %zu)\n", plain, sum);
    std::printf("reference: std::map count (%zu words) %7.3f s\n", mapWords, map);
    std::printf("  top 1L: %s %d, top PK: %s %d\n", picture.rows()[0].cells[4].word.c_str(),
                picture.rows()[0].cells[4].count, picture.rows()[0].cells[5].word.c_str(),
                picture.rows()[0].cells[5].count);
    return sheet.rows().size() == mapWords ? 0 : 1;
}
