/*
 * Runs UTF-8 searches end to end over a five-line fixture. Each search builds a request with
 * utf8Request, lets TSearchDriver::configure set up a TLingScan, and copies every reported
 * TMatchInfo into a vector. The tests then compare keyword@line lists, collocates, column offsets,
 * concordance bytes and the count of invalid bytes, covering case folding, ignored accents, Greek
 * sigma, non-ASCII delimiters and double-width characters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EngineErrors.h"
#include "engine/LingScan.h"
#include "engine/MatchInfo.h"
#include "search/SearchDriver.h"
#include "search/SearchRequest.h"

using namespace corvex;

namespace {

// The fixture (five lines, counted by hand):
//   1 Le café est chaud. CAFÉ noir, s’il vous plaît.
//   2 “Café” dit-il, “cafe” non.
//   3 Un café—crème, un thé—café; le cafés du coin.
//   4 Ελληνικός καφές: ΚΑΦΈΣ, 珈琲 café.
//   5 Le caf<0xE9> de Paris et un cafe<U+0301> décomposé.     (0xE9: an invalid byte)
const std::string kCafe = std::string(CORVEX_FIXTURES) + "/corpus/utf8/cafe.txt";

// The identity expander hands the keyword to prepareTexts unchanged. Accent alternatives are added
// there, so a caller that changes primaryIgnoreAccent afterwards must call prepareTexts again, as
// the case loop below does.
TSearchRequest utf8Request(const std::string& keyword) {
    TSearchRequest r;
    r.textEncoding = TTextEncoding::Utf8;
    r.primaryText = keyword;
    r.primaryCaseInsensitive = true;
    r.scanBlock = TScanBlock::sbLine;
    prepareTexts(r, [](const std::string& t) { return t; });
    return r;
}

// Passing invalid is optional; when given, it receives the scanner's invalid-byte count once the
// whole file has been scanned.
std::vector<TMatchInfo> search(const TSearchRequest& r, const std::string& file = kCafe,
                               std::size_t* invalid = nullptr) {
    TLingScan scan;
    TSearchDriver::configure(scan, r);
    std::vector<TMatchInfo> hits;
    scan.setMatchEvent([&](TLingScan&, TMatchInfo& m) { hits.push_back(m); });
    scan.scan(file);
    if (invalid) *invalid = scan.invalidBytes();
    return hits;
}

// Hits stay in the order the scan reported them, each written as keyword@line.
std::vector<std::string> keywords(const std::vector<TMatchInfo>& hits) {
    std::vector<std::string> out;
    for (const auto& h : hits)
        out.push_back(h.PrimaryKeyword.str() + "@" + std::to_string(h.LineNo));
    return out;
}

}  // namespace

TEST(Utf8Search, CafeByCaseAndAccent) {
    struct {
        bool caseInsensitive, ignoreAccent;
        std::vector<std::string> hits;
    } cases[] = {
        {true, false, {"café@1", "CAFÉ@1", "Café@2", "café@3", "café@3", "café@4"}},
        {false, false, {"café@1", "café@3", "café@3", "café@4"}},
        {true,
         true,
         {"café@1", "CAFÉ@1", "Café@2", "cafe@2", "café@3", "café@3", "café@4", "cafe\xcc\x81@5"}},
        {false, true, {"café@1", "cafe@2", "café@3", "café@3", "café@4", "cafe\xcc\x81@5"}},
    };
    for (const auto& c : cases) {
        TSearchRequest r = utf8Request("café");
        r.primaryCaseInsensitive = c.caseInsensitive;
        r.primaryIgnoreAccent = c.ignoreAccent;
        prepareTexts(r, [](const std::string& t) { return t; });
        std::size_t invalid = 0;
        EXPECT_EQ(keywords(search(r, kCafe, &invalid)), c.hits)
            << "case-insensitive " << c.caseInsensitive << ", ignore accent " << c.ignoreAccent;
        EXPECT_EQ(invalid, 1u) << "the one byte 0xE9 of line 5";
    }
}

// Either spelling finds both, so folding treats the final and the uppercase sigma as one letter.
TEST(Utf8Search, GreekCaseFoldingTakesTheFinalSigma) {
    EXPECT_EQ(keywords(search(utf8Request("καφές"))),
              (std::vector<std::string>{"καφές@4", "ΚΑΦΈΣ@4"}));
    EXPECT_EQ(keywords(search(utf8Request("ΚΑΦΈΣ"))),
              (std::vector<std::string>{"καφές@4", "ΚΑΦΈΣ@4"}));
}

TEST(Utf8Search, CollocatesAndColumnsOfAWideWord) {
    const auto hits = search(utf8Request("café"));
    ASSERT_EQ(hits.size(), 6u);
    const TMatchInfo& first = hits[0];
    EXPECT_EQ(first.collocateR(1).str(), "est");
    EXPECT_EQ(first.collocateR(3).str(), "CAFÉ");
    EXPECT_EQ(first.collocateR(5).str(), "s") << "the curly apostrophe is a delimiter";
    // Columns count characters, not bytes: "café est chaud. " is 4 + 1 + 3 + 1 + 6 + 1 = 16,
    // though é takes two bytes.
    EXPECT_EQ(first.collocateRStartPos(3), 16) << "\"café est chaud. \" takes 16 columns";
    EXPECT_EQ(first.collocateL(1).str(), "Le");
    EXPECT_EQ(first.PKRightDelimiters.str(), " ");

    const TMatchInfo& glued = hits[3];  // café—crème
    EXPECT_EQ(glued.collocateR(1).str(), "crème");
    EXPECT_EQ(glued.PKRightDelimiters.str(), "—");
    EXPECT_EQ(glued.collocateRStartPos(1), 5);

    const TMatchInfo& wide = hits[5];  // Ελληνικός καφές: ΚΑΦΈΣ, 珈琲 café.
    EXPECT_EQ(wide.collocateL(1).str(), "珈琲");
    // Left offsets are negative. ΚΑΦΈΣ adds its five letters, comma and space to the 5 before it,
    // giving 12. Ελληνικός καφές: adds 17 more, giving 29.
    EXPECT_EQ(wide.collocateLStartPos(1), -5) << "two wide characters and a space";
    EXPECT_EQ(wide.collocateL(2).str(), "ΚΑΦΈΣ");
    EXPECT_EQ(wide.collocateLStartPos(2), -12);
    EXPECT_EQ(wide.collocateL(4).str(), "Ελληνικός");
    EXPECT_EQ(wide.collocateLStartPos(4), -29);
    EXPECT_EQ(wide.collocateL(5).str(), "coin") << "the line before, across the line break";

    // The line keeps its bytes: the hit at byte 100, 99 bytes before it, 220 in all.
    const std::string line = wide.ConcordanceLine.str();
    ASSERT_EQ(line.size(), 220u);
    EXPECT_EQ(line.substr(99, 5), "café");
    EXPECT_NE(line.find("珈琲 café"), std::string::npos);
}

// The curly apostrophe, the dashes and the hyphen end words, so "il" is found in both s’il and
// dit-il.
TEST(Utf8Search, CurlyQuotesAndDashesAreDelimiters) {
    EXPECT_EQ(keywords(search(utf8Request("crème"))), (std::vector<std::string>{"crème@3"}));
    EXPECT_EQ(keywords(search(utf8Request("thé"))), (std::vector<std::string>{"thé@3"}));
    EXPECT_EQ(keywords(search(utf8Request("il"))), (std::vector<std::string>{"il@1", "il@2"}));
    // The invalid byte ends "caf" as a delimiter would.
    EXPECT_EQ(keywords(search(utf8Request("caf"))), (std::vector<std::string>{"caf@5"}));
    EXPECT_EQ(keywords(search(utf8Request("珈琲"))), (std::vector<std::string>{"珈琲@4"}));
}
