#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "ScanFixtures.h"
#include "ScanHits.h"
#include "engine/LingScan.h"
#include "search/SearchRequest.h"

using namespace corvex;
using corvex::testing::scanHits;
using corvex::testing::TTempFolder;

namespace {

// Keywords over a, b, c: literals and the constructs the dialect has.
std::string randomKeyword(std::mt19937& rng) {
    auto letter = [&] { return std::string(1, static_cast<char>('a' + rng() % 3)); };
    auto word = [&](int most) {
        std::string w;
        const int n = 1 + static_cast<int>(rng() % most);
        for (int i = 0; i < n; ++i)
            w += letter();
        return w;
    };
    switch (rng() % 9) {
        case 0:
            return word(2);
        case 1:
        case 2:
            return word(4);
        case 3:
            return letter() + "(" + letter() + "|" + word(2) + ")" + letter();
        case 4:
            return letter() + letter() + "*" + letter();
        case 5:
            return "[" + letter() + letter() + "]" + word(2);
        case 6:
            return "(" + word(2) + "|" + word(3) + ")" + letter() + "?";
        case 7:
            return letter() + "+" + word(2);
        default:
            return word(2) + "." + letter();
    }
}

// Texts dense in partial matches, delimiters, line ends of every kind, NULs and TABs, with x and
// y as bytes no keyword holds.
std::string randomText(std::mt19937& rng, std::size_t size) {
    static const char* const kPieces[] = {"a", "b",    "c",  "a",  "b",  "c", "ab", "abc", "A", "B",
                                          "C", "x",    "y",  "xy", " ",  " ", " ",  ",",   ";", ".",
                                          "!", "\r\n", "\r", "\n", "\t", "-", "'",  "?"};
    std::string s;
    s.reserve(size + 4);
    const std::size_t pieces = sizeof kPieces / sizeof *kPieces;
    while (s.size() < size) {
        const auto r = rng() % (pieces + 1);
        if (r == pieces)
            s += '\0';
        else
            s += kPieces[r];
    }
    s.resize(size);
    return s;
}

void randomSetup(TLingScan& scan, std::mt19937& rng) {
    const bool wrapped = rng() % 10 < 7;
    scan.primaryKeyword().CaseInsensitive = rng() % 2;
    scan.primaryKeyword().AsWord = wrapped || rng() % 2;
    const std::string keyword = randomKeyword(rng);
    scan.setPrimaryPattern(wrapped ? primaryWordPattern(keyword) : keyword);
    scan.primaryKeyword().ExcludedString =
        rng() % 4 == 0 ? excludedPattern(rng() % 2 ? randomKeyword(rng) : "a.*") : "";
    scan.setRightCollocateMode(static_cast<int>(rng() % 2));
    scan.setAlwaysPrefilter(rng() % 2);

    TSecondaryKeyword& s = scan.secondaryKeyword();
    s = TSecondaryKeyword{};
    s.ScanBlock = rng() % 2 ? TScanBlock::sbSentence : TScanBlock::sbLine;
    if (rng() % 5 < 3) {
        // Often a one-letter word, so that it is found often enough to matter.
        s.Keyword = secondaryWordPattern(
            rng() % 2 ? std::string(1, static_cast<char>('a' + rng() % 3)) : randomKeyword(rng));
        s.AsWord = true;
        s.CaseInsensitive = rng() % 2;
        s.NotInclude = rng() % 4 == 0;
        s.ScanDirection = static_cast<TScanDirection>(rng() % 4);
        s.AdjacentBlocks = static_cast<int>(rng() % 6);
        s.ScanStartPos = static_cast<int>(rng() % 7) - 3;
        s.ScanEndPos = s.ScanStartPos + static_cast<int>(rng() % 4);
        s.NoCommas = rng() % 3 == 0;
        s.NoSemicolons = rng() % 3 == 0;
        if (rng() % 4 == 0) s.ExcludedString = excludedPattern(randomKeyword(rng));
    }
}

}  // namespace

// The fast loop (window walk, prefilter jumps, buffer brought up to date only where needed)
// against the plain loop that reads one code at a time: the same hits and the same records, over
// random keywords, options and texts, small ones and files crossing several refills.
TEST(LingScanDifferential, FastLoopReportsWhatThePlainLoopReports) {
    TTempFolder dir;
    std::mt19937 rng(20240611);
    int cases = 0;
    int withPrefilter = 0;
    std::size_t hits = 0;
    std::size_t secondaryHits = 0;
    for (int round = 0; round < 700; ++round) {
        std::size_t size = rng() % 400;
        if (round % 25 == 0)
            size = 200000 + rng() % 120000;
        else if (round % 10 == 0)
            size = 5000;
        const std::string text =
            round % 7 == 3 ? corvex::testing::binaryText(size, rng()) : randomText(rng, size);
        const std::string path = dir.write("t" + std::to_string(round % 4) + ".txt", text);
        TLingScan scan;
        try {
            randomSetup(scan, rng);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "setup: " << e.what();
            continue;
        }
        scan.setForcePlainLoop(true);
        const auto plain = scanHits(scan, path);
        scan.setForcePlainLoop(false);
        const auto fast = scanHits(scan, path);
        ++cases;
        if (scan.prefilter().active()) ++withPrefilter;
        hits += plain.size();
        for (const auto& h : plain)
            secondaryHits += !h.secondary.empty();
        ASSERT_EQ(fast.size(), plain.size())
            << "round " << round << " pattern " << scan.pattern() << " size " << size;
        for (std::size_t h = 0; h < plain.size(); ++h)
            ASSERT_EQ(fast[h].record, plain[h].record)
                << "round " << round << " hit " << h << " pattern " << scan.pattern();
    }
    // The comparison means something only if both paths and the secondary keyword were busy.
    EXPECT_GT(withPrefilter, cases / 5);
    EXPECT_GT(hits, 10000u);
    EXPECT_GT(secondaryHits, 500u);
    std::printf("%d cases, %d with the prefilter, %zu hits, %zu with a secondary keyword\n", cases,
                withPrefilter, hits, secondaryHits);
}

// Line ends on every side of the refill point (window offset 100352, file index 100350): both
// loops must count each line break once, whichever byte of a CR LF pair the edge falls on and
// whether the loop passes the bytes before it in one skip (a bare keyword whose start state has
// no move on a space) or walks them (the as-word wrapper starts on a space). The line number is
// checked against a count of the file's own line breaks.
TEST(LingScanDifferential, LineEndsAtTheRefillEdge) {
    TTempFolder dir;
    const struct {
        const char* bytes;
        const char* name;
    } ends[] = {{"\r\n", "CR LF"},
                {"\n", "LF"},
                {"\r", "CR"},
                {"\r\n\r\n", "CR LF CR LF"},
                {"\n\r", "LF CR"}};
    for (const bool wrapped : {false, true}) {
        for (const auto& end : ends) {
            for (std::size_t before = 100344; before <= 100354; ++before) {
                // The rest keeps the file larger than the window, so that it is refilled.
                const std::string text =
                    std::string(before, 'x') + end.bytes + "cat\n" + std::string(5000, 'y');
                const std::string path = dir.write("edge.txt", text);
                TLingScan scan;
                scan.primaryKeyword().AsWord = wrapped;
                scan.setPrimaryPattern(wrapped ? primaryWordPattern("cat") : "cat");
                scan.setForcePlainLoop(true);
                const auto plain = scanHits(scan, path);
                scan.setForcePlainLoop(false);
                const auto fast = scanHits(scan, path);
                const std::string where = std::string(wrapped ? "as word" : "bare") + ", " +
                                          std::to_string(before) + " x then " + end.name;
                ASSERT_EQ(plain.size(), 1u) << where;
                ASSERT_EQ(fast.size(), 1u) << where;
                EXPECT_EQ(fast[0].record, plain[0].record) << where;
                const auto at = static_cast<std::size_t>(plain[0].pos);
                EXPECT_EQ(text.substr(at, 3), "cat") << where;
                std::int64_t breaks = 0;
                for (std::size_t k = 0; k < at; ++k)
                    breaks += text[k] == '\n' || (text[k] == '\r' && text[k + 1] != '\n');
                EXPECT_EQ(plain[0].line, breaks + 1) << where;
            }
        }
    }
}
