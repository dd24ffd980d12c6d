#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ScanFixtures.h"
#include "ScanHits.h"
#include "engine/EngineErrors.h"
#include "engine/LingBufferTxtFile.h"
#include "engine/LingScan.h"
#include "search/SearchRequest.h"

using namespace corvex;
using corvex::testing::scanHits;
using corvex::testing::TTempFolder;
using THit = corvex::testing::THit;

namespace {

// The primary keyword as a search sets it up: as a word, wrapped in the delimiter class, folded.
void asWord(TLingScan& scan, const std::string& keyword, bool caseInsensitive = true) {
    scan.primaryKeyword().AsWord = true;
    scan.primaryKeyword().CaseInsensitive = caseInsensitive;
    scan.setPrimaryPattern(primaryWordPattern(keyword));
}

// A bare pattern: no wrapper, no word rules, case as it stands.
void bare(TLingScan& scan, const std::string& pattern) {
    scan.primaryKeyword().AsWord = false;
    scan.primaryKeyword().CaseInsensitive = false;
    scan.setPrimaryPattern(pattern);
}

void secondary(TLingScan& scan, const std::string& keyword, TScanDirection direction,
               int adjacentBlocks = 0, TScanBlock block = TScanBlock::sbLine) {
    TSecondaryKeyword& s = scan.secondaryKeyword();
    s.Keyword = secondaryWordPattern(keyword);
    s.AsWord = true;
    s.CaseInsensitive = true;
    s.ScanDirection = direction;
    s.AdjacentBlocks = adjacentBlocks;
    s.ScanRange = adjacentBlocks ? TScanRange::srAdjacentBlocks : TScanRange::srSameBlock;
    s.ScanBlock = block;
}

// Scans content with both loops; they must agree record for record.
std::vector<THit> hitsOf(TLingScan& scan, const std::string& content) {
    TTempFolder dir;
    const std::string path = dir.write("text.txt", content);
    scan.setForcePlainLoop(true);
    const std::vector<THit> plain = scanHits(scan, path);
    scan.setForcePlainLoop(false);
    const std::vector<THit> fast = scanHits(scan, path);
    EXPECT_EQ(fast.size(), plain.size());
    for (std::size_t h = 0; h < std::min(fast.size(), plain.size()); ++h)
        EXPECT_EQ(fast[h].record, plain[h].record) << "hit " << h;
    return fast;
}

std::string keywordsAt(const std::vector<THit>& hits) {
    std::string out;
    for (const THit& h : hits)
        out += (out.empty() ? "" : " ") + h.keyword + "@" + std::to_string(h.pos);
    return out;
}

}  // namespace

// The primary loop on bare patterns: shortest match, restart at the failing byte, 31 codes at most.
TEST(LingScan, PrimaryLoopOnBarePatterns) {
    std::string alternatives31, alternatives32;
    for (int k = 0; k < 32; ++k) {
        if (k < 31) alternatives31 += "(x|y)";
        alternatives32 += "(x|y)";
    }
    const struct {
        std::string pattern;
        std::string text;
        std::string want;
    } cases[] = {
        {"ab", "aab", "ab@1"},         // the failing a is tried again
        {"aab", "aaab", ""},           // the match would begin inside the failed attempt
        {"a*", "aaa", "a@0 a@1 a@2"},  // shortest match; no empty match
        {alternatives31, std::string(40, 'x'), std::string(31, 'x') + "@0"},
        {alternatives32, std::string(40, 'x'), ""},  // can only match 32 codes
        {"b c", "ab\r\nc", "b c@1"},                 // a CR LF pair is one code, a space
    };
    for (const auto& c : cases) {
        TLingScan scan;
        bare(scan, c.pattern);
        EXPECT_EQ(keywordsAt(hitsOf(scan, c.text)), c.want) << c.pattern << " on " << c.text;
    }
    // TAB and NUL read as a space too.
    TLingScan scan;
    bare(scan, "a b");
    EXPECT_EQ(keywordsAt(hitsOf(scan, std::string("a\tb a\0b", 7))),
              std::string("a\tb@0 a") + '\0' + "b@4");
}

TEST(LingScan, LiteralOf32BytesIsTooLong) {
    TLingScan scan;
    try {
        scan.setPrimaryPattern(std::string(32, 'k'));
        FAIL() << "no error";
    } catch (const EKeywordTooLong& e) {
        EXPECT_STREQ(e.what(), "Primary Keyword is Too Long");
    }
    EXPECT_EQ(scan.pattern(), "");
    scan.setPrimaryPattern(std::string(31, 'k'));
    EXPECT_EQ(keywordsAt(hitsOf(scan, "k" + std::string(31, 'k'))), std::string(31, 'k') + "@0");
    // The as-word wrapper makes the automaton non-literal: the limit is the 31-code attempt.
    asWord(scan, std::string(40, 'k'));
    EXPECT_TRUE(hitsOf(scan, std::string(40, 'k')).empty());
}

// As-word hits: the synthetic space starts the file, one delimiter serves two hits, a CR LF pair
// after a hit is given back whole (the hit keeps its own bytes and the next line its break).
TEST(LingScan, AsWordDelimiters) {
    const struct {
        std::string text;
        std::string want;
        std::vector<std::int64_t> lines;
    } cases[] = {
        {"cat dog", "cat@0", {1}},
        {"cat cat", "cat@0 cat@4", {1, 1}},
        {"Cat,CAT.cat\r\ncat", "cat@0 cat@4 cat@8 cat@13", {1, 1, 1, 2}},
        {"concat cats scat", "", {}},
        {"cat", "cat@0", {1}},  // no final line break
        {"\r\r\ncat\rcat\n\ncat", "cat@3 cat@7 cat@12", {3, 4, 6}},
        {std::string("cat\0cat\tcat", 11), "cat@0 cat@4 cat@8", {1, 1, 1}},
        {"", "", {}},
        // The data ends in every way after a last hit, or after none.
        {"the cat.", "cat@4", {1}},
        {"the cat\r", "cat@4", {1}},
        {"a cat\r\n", "cat@2", {1}},
        {"a cat\nx\n", "cat@2", {1}},
        {"\n", "", {}},
    };
    for (const auto& c : cases) {
        TLingScan scan;
        asWord(scan, "cat");
        const auto hits = hitsOf(scan, c.text);
        std::string got;
        std::vector<std::int64_t> lines;
        for (const THit& h : hits) {
            got += (got.empty() ? "" : " ") + std::string("cat@") + std::to_string(h.pos);
            lines.push_back(h.line);
            EXPECT_EQ(h.keyword, c.text.substr(static_cast<std::size_t>(h.pos), 3));
        }
        EXPECT_EQ(got, c.want) << c.text;
        EXPECT_EQ(lines, c.lines) << c.text;
        EXPECT_EQ(scan.hitCount(), static_cast<std::int64_t>(hits.size()));
    }
    // The record of a hit before CR LF: the line break shows as one space after it.
    TLingScan scan;
    asWord(scan, "cat");
    const auto hits = hitsOf(scan, "a cat\r\nb");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NE(hits[0].record.find(std::string(97, ' ') + "a cat b "), std::string::npos);
}

// An excluded string is tested against the whole trimmed hit; a hit it matches is no hit and
// the attempt goes on.
TEST(LingScan, ExcludedStrings) {
    {
        TLingScan scan;
        bare(scan, "ca[a-z]*");
        scan.primaryKeyword().ExcludedString = excludedPattern("ca");
        EXPECT_EQ(keywordsAt(hitsOf(scan, "cat")), "cat@0");
    }
    {
        TLingScan scan;
        asWord(scan, "ca[a-z]*");
        scan.primaryKeyword().ExcludedString = excludedPattern("ca");
        EXPECT_EQ(keywordsAt(hitsOf(scan, "ca cat ca, cab")), "cat@3 cab@11");
    }
    {
        // Typed in capitals, the excluded string of a case-insensitive keyword is folded too.
        TLingScan scan;
        asWord(scan, "ca[a-z]");
        scan.primaryKeyword().ExcludedString = excludedPattern("CAT");
        EXPECT_EQ(keywordsAt(hitsOf(scan, "Cat cap CAT")), "cap@4");
    }
}

// The secondary keyword's regions, block limits, NOT search and comma rules; the primary keyword
// is dog unless a row names another, the secondary cat. Flags: N NotInclude, C NoCommas,
// S NoSemicolons, s sentence blocks. Proximity rows give their word positions last.
TEST(LingScan, SecondaryKeywordRegions) {
    struct TWant {
        std::int64_t pos;
        std::string secondary;
        int secondaryPos, linePos, words;
    };
    constexpr auto L = TScanDirection::scLeft;
    constexpr auto R = TScanDirection::scRight;
    constexpr auto B = TScanDirection::scBoth;
    constexpr auto P = TScanDirection::scProximity;
    const std::string drWatson = "Dr\\. Watson";
    const struct {
        const char* name;
        std::string text;
        TScanDirection direction;
        int n;
        std::string flags;
        std::vector<TWant> want;
        std::string primary = "dog";
        int from = 0, to = 0;
    } cases[] = {
        {"right, next line, N=0", "dog ran\r\ncat", R, 0, "", {}},
        {"right, next line, N=1", "dog ran\r\ncat", R, 1, "", {{0, "cat", 9, 8, 2}}},
        {"right, same line", "the dog cat", R, 0, "", {{4, "cat", 4, 4, 1}}},
        {"left, leftmost", "cat bird cat dog", L, 0, "", {{13, "cat", -13, -13, 3}}},
        {"left, one space", "the cat dog", L, 0, "", {}},
        {"left, two spaces", "the cat  dog", L, 0, "", {{9, "cat", -5, -4, 1}}},
        {"both, one space", "the cat dog", B, 0, "", {{8, "cat", -4, -4, 1}}},
        {"left, keyword begins the line", "x\r\ncat  dog", L, 0, "", {{8, "cat", -5, -4, 1}}},
        {"left, previous line, N=0", "cat\r\n  dog", L, 0, "", {}},
        {"left, previous line, N=1", "cat\r\n  dog", L, 1, "", {{7, "cat", -7, -4, 1}}},
        {"not include, absent", "dog bird", R, 0, "N", {{0, "", 0, 0, 0}}},
        {"not include, present", "dog cat", R, 0, "N", {}},
        {"no commas, right", "dog, cat", R, 0, "C", {}},
        {"no commas, next candidate", "cat, cat  dog", L, 0, "C", {{10, "cat", -5, -4, 1}}},
        {"commas allowed", "cat, cat  dog", L, 0, "", {{10, "cat", -10, -9, 2}}},
        {"no semicolons", "cat; cat  dog", L, 0, "S", {{10, "cat", -5, -4, 1}}},
        {"sentence ends the block", "dog ran. cat sat.", R, 0, "s", {}},
        {"next sentence, N=1", "dog ran. cat sat.", R, 1, "s", {{0, "cat", 9, 9, 2}}},
        {"line break inside a sentence", "dog ran\r\ncat", R, 0, "s", {{0, "cat", 9, 8, 2}}},
        {"white runs collapse", "dog  \t ran   cat", R, 0, "", {{0, "cat", 13, 8, 2}}},
        {"secondary keyword folded", "dog CAT", R, 0, "", {{0, "CAT", 4, 4, 1}}},
        // Block ends inside the hit belong to the hit: its block is the one it begins in.
        // clang-format off
        {"both, sentence end inside the hit", "Then Dr. Watson saw the cat.", B, 0, "s",
         {{5, "cat", 19, 19, 4}}, drWatson},
        {"both, sentence end inside the hit, NOT", "Then Dr. Watson saw the cat.", B, 0, "sN", {},
         drWatson},
        {"right, sentence end inside the hit", "Then Dr. Watson saw the cat.", R, 0, "s",
         {{5, "cat", 19, 19, 4}}, drWatson},
        {"left, sentence end inside the hit", "The cat met Dr. Watson.", L, 0, "s",
         {{12, "cat", -8, -8, 2}}, drWatson},
        {"both, cat on the left of a sentence end inside the hit", "The cat met Dr. Watson.", B,
         0, "s", {{12, "cat", -8, -8, 2}}, drWatson},
        {"left, sentence end inside the hit, NOT", "The cat met Dr. Watson.", L, 0, "sN", {},
         drWatson},
        {"right, line break inside the hit", "x New\r\nYork cat", R, 0, "", {{2, "cat", 10, 9, 2}},
         "New York"},
        {"right, line break inside the hit, NOT", "x New\r\nYork cat", R, 0, "N", {}, "New York"},
        {"both, line break inside the hit", "x New\r\nYork cat", B, 0, "", {{2, "cat", 10, 9, 2}},
         "New York"},
        {"left, line break inside the hit", "cat x New\r\nYork", L, 0, "", {{6, "cat", -6, -6, 2}},
         "New York"},
        {"right, line break after the hit still counts", "x New York\r\ncat", R, 0, "", {},
         "New York"},
        {"proximity, line break inside the hit", "x New\r\nYork one cat", P, 0, "",
         {{2, "cat", 14, 13, 3}}, "New York", 1, 3},
        {"proximity, line break inside the hit, NOT", "x New\r\nYork one cat", P, 0, "N", {},
         "New York", 1, 3},
        // A right window counts the stretch before it once, and its own bytes from its start.
        {"proximity, one break before the window and one in it, N=1", "dog one\r\ntwo\r\ncat", P,
         1, "", {{0, "cat", 14, 12, 3}}, "dog", 3, 3},
        {"proximity, one break before the window, N=0", "dog one\r\ntwo\r\ncat", P, 0, "", {},
         "dog", 3, 3},
        {"proximity, break before the window, N=0, NOT", "dog one\r\ntwo cat", P, 0, "N",
         {{0, "", 0, 0, 0}}, "dog", 2, 3},
        // clang-format on
    };
    for (const auto& c : cases) {
        TLingScan scan;
        asWord(scan, c.primary);
        const bool sentences = c.flags.find('s') != std::string::npos;
        secondary(scan, "cat", c.direction, c.n,
                  sentences ? TScanBlock::sbSentence : TScanBlock::sbLine);
        scan.secondaryKeyword().ScanStartPos = c.from;
        scan.secondaryKeyword().ScanEndPos = c.to;
        scan.secondaryKeyword().NotInclude = c.flags.find('N') != std::string::npos;
        scan.secondaryKeyword().NoCommas = c.flags.find('C') != std::string::npos;
        scan.secondaryKeyword().NoSemicolons = c.flags.find('S') != std::string::npos;
        const auto hits = hitsOf(scan, c.text);
        ASSERT_EQ(hits.size(), c.want.size()) << c.name;
        for (std::size_t h = 0; h < hits.size(); ++h) {
            EXPECT_EQ(hits[h].pos, c.want[h].pos) << c.name;
            EXPECT_EQ(hits[h].secondary, c.want[h].secondary) << c.name;
            EXPECT_EQ(hits[h].secondaryPos, c.want[h].secondaryPos) << c.name;
            EXPECT_EQ(hits[h].secondaryLinePos, c.want[h].linePos) << c.name;
            EXPECT_EQ(hits[h].wordCount, c.want[h].words) << c.name;
        }
    }
}

// An excluded match drops its delimiters from the attempt's count of codes and counts the
// given-back byte again when it is read: "a", 28 spaces, "x" is 31 codes for the attempt that
// passes the excluded "a", and one space more reaches the 32-code limit. The same in the
// secondary keyword's walk.
TEST(LingScan, AttemptLimitAfterAnExcludedMatch) {
    for (const int spaces : {26, 27, 28, 29}) {
        const std::string match = "a" + std::string(static_cast<std::size_t>(spaces), ' ') + "x";
        const bool found = spaces <= 28;
        {
            TLingScan scan;
            asWord(scan, "a( +x)?", false);
            scan.primaryKeyword().ExcludedString = excludedPattern("a");
            const auto hits = hitsOf(scan, match);
            ASSERT_EQ(hits.size(), found ? 1u : 0u) << spaces;
            if (found) {
                EXPECT_EQ(hits[0].keyword, match) << spaces;
            }
        }
        {
            TLingScan scan;
            asWord(scan, "dog");
            secondary(scan, "a( +x)?", TScanDirection::scRight);
            scan.secondaryKeyword().CaseInsensitive = false;
            scan.secondaryKeyword().ExcludedString = excludedPattern("a");
            const auto hits = hitsOf(scan, "dog " + match);
            ASSERT_EQ(hits.size(), found ? 1u : 0u) << spaces;
            if (found) {
                EXPECT_EQ(hits[0].secondary, match) << spaces;
            }
        }
    }
}

TEST(LingScan, SecondaryExcludedString) {
    TLingScan scan;
    asWord(scan, "dog");
    secondary(scan, "ca[a-z]", TScanDirection::scRight);
    scan.secondaryKeyword().ExcludedString = excludedPattern("cap");
    const auto hits = hitsOf(scan, "dog cap cat");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].secondary, "cat");
    EXPECT_EQ(hits[0].secondaryPos, 8);
}

// Word windows from 25L to 25R around the hit.
TEST(LingScan, ProximityWindows) {
    const struct {
        const char* name;
        std::string text;
        std::string second;
        int from, to, n;
        bool notInclude;
        std::string wantSecondary;  // "-" for no hit
        int wantPos;
    } cases[] = {
        {"2L..1L finds 2L", "one two three dog four five six", "two", -2, -1, 0, false, "two", -10},
        {"1L..1L misses 2L", "one two three dog four five six", "two", -1, -1, 0, false, "-", 0},
        {"1R..2R finds 2R", "one two three dog four five six", "five", 1, 2, 0, false, "five", 9},
        {"1R..1R misses 2R", "one two three dog four five six", "five", 1, 1, 0, false, "-", 0},
        {"2R..3R misses 1R", "one two three dog four five six", "four", 2, 3, 0, false, "-", 0},
        {"2R..3R finds 3R", "one two three dog four five six", "six", 2, 3, 0, false, "six", 14},
        {"3L..1R sees the hit's words", "one two three dog four five six", "four", -3, 1, 0, false,
         "four", 4},
        {"left window stops at the line, N=0", "one two\r\nthree dog", "two", -3, -1, 0, false, "-",
         0},
        {"left window takes the line before, N=1", "one two\r\nthree dog", "two", -3, -1, 1, false,
         "two", -11},
        {"right window stops at the line, N=0", "dog four\r\nfive", "five", 1, 3, 0, false, "-", 0},
        {"hit at the line start keeps its window", "dog four five", "five", -5, 5, 0, false, "five",
         9},
        {"word position 0 drops the hit", "dog four", "four", 0, 3, 0, false, "-", 0},
        {"word position 0 drops it with NOT too", "dog four", "cat", 0, 3, 0, true, "-", 0},
        {"not include, outside the window", "one two three dog four five six", "six", 1, 2, 0, true,
         "", 0},
    };
    for (const auto& c : cases) {
        TLingScan scan;
        asWord(scan, "dog");
        secondary(scan, c.second, TScanDirection::scProximity, c.n);
        scan.secondaryKeyword().ScanStartPos = c.from;
        scan.secondaryKeyword().ScanEndPos = c.to;
        scan.secondaryKeyword().NotInclude = c.notInclude;
        const auto hits = hitsOf(scan, c.text);
        if (c.wantSecondary == "-") {
            EXPECT_TRUE(hits.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(hits.size(), 1u) << c.name;
        EXPECT_EQ(hits[0].secondary, c.wantSecondary) << c.name;
        EXPECT_EQ(hits[0].secondaryPos, c.wantPos) << c.name;
    }
}

// What the prefilter takes from the automata of as-word patterns (folded) and bare ones: the
// needle every hit contains, and which bytes end any attempt.
TEST(LingScan, PrefilterNeedlesAndBarriers) {
    const struct {
        std::string pattern;
        bool wrapped;
        std::string needle;
        bool active;
    } cases[] = {
        {"cat", true, "cat", true},
        {"Walk(s|ed|ing)?", true, "walk", true},
        {"(zebra|quagga)", true, "[qz]", true},
        {"(cat|cow)", true, "c[ao]", true},
        {"cat|dog", true, "", false},  // not grouped: two ways with nothing in common
        {"c.t", true, "c", false},     // a lone c is too common to look for
        {"ab*c", false, "a[bc]", true},
        {"a", true, "a", false},
    };
    for (const auto& c : cases) {
        TLingScan scan;
        scan.primaryKeyword().CaseInsensitive = c.wrapped;
        scan.setPrimaryPattern(c.wrapped ? primaryWordPattern(c.pattern) : c.pattern);
        const TScanPrefilter& p = scan.prefilter();
        EXPECT_EQ(p.needleText(), c.needle) << c.pattern;
        EXPECT_EQ(p.active(), c.active) << c.pattern;
    }
    TLingScan scan;
    scan.primaryKeyword().CaseInsensitive = true;
    scan.setPrimaryPattern(primaryWordPattern("cat"));
    const TScanPrefilter& p = scan.prefilter();
    for (const char b : std::string("xyzXE0\x83"))
        EXPECT_TRUE(p.barrier(static_cast<std::uint8_t>(b))) << b;
    for (const char b : std::string(" .,cCaAtT\t\n\r"))
        EXPECT_FALSE(p.barrier(static_cast<std::uint8_t>(b))) << b;
}

// Hits, secondary keywords and collocates on every side of the refill point (file index 100350)
// and at the ends of files around the window size.
TEST(LingScan, RefillPointAndWindowSizes) {
    TTempFolder dir;
    auto filler = [](std::size_t size) {
        std::string s;
        while (s.size() < size)
            s += "ox ";
        s.resize(size);
        return s;
    };
    for (std::size_t at = 100330; at <= 100360; ++at) {
        // "dog cat" straddling the refill; the hit is cat, the secondary dog on its left.
        std::string text = filler(at) + " dog cat\r\n" + filler(3000);
        TLingScan scan;
        asWord(scan, "cat");
        secondary(scan, "dog", TScanDirection::scBoth);
        const auto hits = hitsOf(scan, text);
        ASSERT_EQ(hits.size(), 1u) << at;
        EXPECT_EQ(hits[0].pos, static_cast<std::int64_t>(at + 5)) << at;
        EXPECT_EQ(hits[0].secondaryPos, -4) << at;
        EXPECT_NE(hits[0].record.find("|ox@-"), std::string::npos) << at;  // left collocates
    }
    const std::size_t sizes[] = {102397,    102398,           102399,           2 * 98304 - 1,
                                 2 * 98304, 2 * 98304 + 2049, 2 * 98304 + 4095, 3 * 98304 + 4096};
    for (const std::size_t size : sizes) {
        const std::string text = "cat " + filler(size - 8) + " cat";
        TLingScan scan;
        asWord(scan, "cat");
        const auto hits = hitsOf(scan, text);
        ASSERT_EQ(hits.size(), 2u) << size;
        EXPECT_EQ(hits[0].pos, 0);
        EXPECT_EQ(hits[1].pos, static_cast<std::int64_t>(size - 3)) << size;
    }
}

// Only 2048 bytes before the cursor survive a refill (file index 100350): a secondary keyword on
// the same line before that is out of sight, while the same distance before the refill is fine.
TEST(LingScan, LeftRegionEndsAtTheWindowAfterARefill) {
    for (const std::size_t gap : {3000, 4000}) {
        std::string text(97000, 'x');
        text += "\r\ncat ";
        text += std::string(gap, 'y') + " dog\r\n" + std::string(10000, 'z');  // past the window
        TLingScan scan;
        asWord(scan, "dog");
        secondary(scan, "cat", TScanDirection::scLeft);
        const auto hits = hitsOf(scan, text);
        if (gap == 3000) {
            ASSERT_EQ(hits.size(), 1u);
            EXPECT_EQ(hits[0].secondaryPos, -static_cast<int>(gap + 5));
        } else {
            EXPECT_TRUE(hits.empty());
        }
    }
}

// The left collocates end at the window start too: after a refill a word 4000 bytes back is gone.
TEST(LingScan, LeftCollocatesEndAtTheWindowAfterARefill) {
    for (const std::size_t gap : {1000, 4000}) {
        std::string text(97000, 'x');
        text += " word" + std::string(gap, ' ') + "dog " + std::string(10000, 'z');
        TLingScan scan;
        asWord(scan, "dog");
        TTempFolder dir;
        std::vector<TMatchInfo> hits;
        scan.setMatchEvent([&hits](TLingScan&, TMatchInfo& m) { hits.push_back(m); });
        scan.scan(dir.write("left.txt", text));
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].Collocate1L.str(), gap == 1000 ? "word" : "") << gap;
        EXPECT_EQ(hits[0].ConcordanceLine.view().substr(0, 99), std::string(99, ' '));
    }
}

TEST(LingScan, OneLineOfManyMegabytes) {
    std::string text;
    for (int k = 0; k < 10; ++k)
        text += std::string(500000, k % 2 ? 'q' : ' ') + " cat ";
    TLingScan scan;
    asWord(scan, "cat");
    const auto hits = hitsOf(scan, text);
    ASSERT_EQ(hits.size(), 10u);
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(hits[k].pos, 500001 + k * 500005);
        EXPECT_EQ(hits[k].line, 1);
    }
}

TEST(LingScan, FilesThatCannotBeRead) {
    TTempFolder dir;
    TLingScan scan;
    asWord(scan, "cat");
    EXPECT_THROW(scanHits(scan, dir.file("missing.txt")), EFileNotFound);
    std::filesystem::create_directories(dir.path() / "folder.txt");
    EXPECT_THROW(scanHits(scan, dir.file("folder.txt")), EFileNotFound);
    // The scanner goes on with the next file.
    EXPECT_EQ(scanHits(scan, dir.write("ok.txt", "a cat")).size(), 1u);
    // Without a match event nothing is opened at all.
    scan.setMatchEvent({});
    EXPECT_NO_THROW(scan.scan(dir.file("missing.txt")));
}

// The cancel flag set in the match event stops the file at the next hit; the next scan clears it.
// Events run at every hit and refill.
TEST(LingScan, CancelFromTheMatchEvent) {
    TTempFolder dir;
    const std::string path = dir.write("many.txt", std::string(300000, 'z') + " cat cat cat");
    TLingScan scan;
    asWord(scan, "cat");
    int events = 0;
    scan.setProgressTick({[](void* p) { ++*static_cast<int*>(p); }, &events});
    for (const bool plain : {false, true}) {
        scan.setForcePlainLoop(plain);
        int hits = 0;
        events = 0;
        scan.setMatchEvent([&hits](TLingScan& s, TMatchInfo&) {
            ++hits;
            s.cancel();
        });
        EXPECT_THROW(scan.scan(path), EGrepCancel);
        EXPECT_EQ(hits, 1);
        EXPECT_EQ(scan.hitCount(), 1);
        EXPECT_EQ(events, 3 + 2);  // three refills, then the two hits
        hits = 0;
        scan.setMatchEvent([&hits](TLingScan&, TMatchInfo&) { ++hits; });
        scan.scan(path);
        EXPECT_EQ(hits, 3);
        EXPECT_FALSE(scan.cancelled());
    }
}

// A sparse file past 4 GiB: the 32-bit fields keep the low 32 bits, the 64-bit ones are exact.
// Reading 4.5 GiB takes a while even from a sparse file (about 15 s on a virtual machine that
// reads zero pages at 300 MB/s), so the test runs only when CORVEX_HUGE_FILE_TEST is set.
TEST(LingScan, FilePast4GiB) {
    if (!std::getenv("CORVEX_HUGE_FILE_TEST")) GTEST_SKIP() << "set CORVEX_HUGE_FILE_TEST to run";
    TTempFolder dir;
    const std::string path = dir.file("huge.txt");
    const std::int64_t first = (5LL << 29) + 7;  // 2.5 GiB
    const std::int64_t second = (1LL << 32) + 100;
    {
        std::ofstream out(path, std::ios::binary);
        auto put = [&out](std::int64_t at, const std::string& text) {
            out.seekp(at);
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
        };
        put(1LL << 30, "\n");
        put(first, "cat");
        put(3LL << 30, "\r\n");
        put(second, "cat");
        put(second + 200, "\n");
    }
    TLingScan scan;
    bare(scan, "cat");  // the NULs around are barrier bytes: the scan jumps over them
    const auto start = std::chrono::steady_clock::now();
    std::vector<TMatchInfo> hits;
    scan.setMatchEvent([&hits](TLingScan&, TMatchInfo& m) { hits.push_back(m); });
    scan.scan(path);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].PrimaryKeywordBytePos64, first);
    EXPECT_EQ(hits[0].PrimaryKeywordBytePos, static_cast<std::uint32_t>(first));
    EXPECT_EQ(hits[0].LineNo64, 2);
    EXPECT_EQ(hits[1].PrimaryKeywordBytePos64, second);
    EXPECT_EQ(hits[1].PrimaryKeywordBytePos, 100u);
    EXPECT_EQ(hits[1].LineNo64, 3);
    std::printf("4.5 GiB sparse file scanned in %.1f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}
