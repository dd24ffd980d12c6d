#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TextCodec.h"
#include "engine/LingScan.h"
#include "engine/MatchInfo.h"
#include "search/HitRow.h"
#include "search/HitTable.h"
#include "search/SearchDriver.h"
#include "search/SearchRequest.h"
#include "support/TempDir.h"

using namespace corvex;

namespace {

constexpr auto L1 = TTextEncoding::Latin1;
constexpr auto SJ = TTextEncoding::ShiftJIS;
constexpr auto U8 = TTextEncoding::Utf8;

// Text written in UTF-8 here, as the encoding's bytes.
std::string bytes(const std::string& utf8, TTextEncoding e) {
    return e == U8 ? utf8 : utf8ToBytes(utf8, e);
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

struct THit {
    TMatchInfo match;
    THitRow row;
};

// A search as the driver sets it up, of one file holding `text` (UTF-8 here).
std::vector<THit> search(TTextEncoding e, const std::string& text, const std::string& keyword,
                         bool caseInsensitive = false, bool japaneseWords = false) {
    test::TTempDir dir;
    const auto file = dir.write("text.txt", bytes(text, e));
    TSearchRequest r;
    r.textEncoding = e;
    r.primaryText = bytes(keyword, e);
    r.primaryCaseInsensitive = caseInsensitive;
    r.japaneseWords = japaneseWords;
    r.scanBlock = TScanBlock::sbLine;
    prepareTexts(r, [](const std::string& t) { return t; });
    TLingScan scan;
    TSearchDriver::configure(scan, r);
    std::vector<THit> hits;
    scan.setMatchEvent([&](TLingScan& s, TMatchInfo& m) {
        THit h{m, {}};
        fillHitRow(h.row, m, static_cast<std::int64_t>(hits.size() + 1), 1, s.textEncoding());
        hits.push_back(std::move(h));
    });
    scan.scan(file.string());
    return hits;
}

std::vector<std::string> keywords(const std::vector<THit>& hits, TTextEncoding e) {
    std::vector<std::string> out;
    for (const THit& h : hits)
        out.push_back(bytesToUtf8(h.match.PrimaryKeyword.view(), e));
    return out;
}

}  // namespace

// A keyword is read by characters: a trail byte is no syntax and no delimiter, and a
// case-insensitive search folds letters, never the trail byte of a double-byte character.
TEST(CharacterSearch, KeywordsAndFoldingByCharacters) {
    using V = std::vector<std::string>;
    struct {
        const char* what;
        TTextEncoding e;
        const char* text;
        const char* keyword;
        bool caseInsensitive;
        V hits;
    } cases[] = {
        {"Latin-1 letters fold", L1, "CAFÉ café cafe", "café", true, {"CAFÉ", "café"}},
        {"漓 E0 41 folds to nothing else (濛 is E0 61)", SJ, "漓 濛 漓", "漓", true, {"漓", "漓"}},
        {"陰 89 41 is not 餌 89 61", SJ, "餌 陰", "陰", true, {"陰"}},
        {"ASCII letters fold in Shift-JIS text",
         SJ,
         "GNU gnu Gnu",
         "gnu",
         true,
         {"GNU", "gnu", "Gnu"}},
        {"full-width letters fold", SJ, "ＧＮＵ ｇｎｕ ＧＮ", "ｇｎｕ", true, {"ＧＮＵ", "ｇｎｕ"}},
        {"case-sensitive stays so", SJ, "GNU gnu", "gnu", false, {"gnu"}},
        {"a trail byte 0x5C is no escape", SJ, "ソフト ソ", "ソフト", false, {"ソフト"}},
        {"a trail byte 0x7C is no alternative", SJ, "ポート ポ ト", "ポート", false, {"ポート"}},
        {"a trail byte 0x5C is no delimiter", SJ, "ソGNU 表GNU GNU", "GNU", false, {"GNU"}},
        {"a class of double-byte characters", SJ, "ア イ ウ", "[ア-イ]", false, {"ア", "イ"}},
        {"\".\" is one character", SJ, "漢字 漢x 漢", "漢.", false, {"漢字", "漢x"}},
        {"UTF-8 simple case folding", U8, "ÉCOLE école", "école", true, {"ÉCOLE", "école"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keywords(search(c.e, c.text, c.keyword, c.caseInsensitive), c.e), c.hits)
            << c.what;
}

// The concordance line begins and ends at character boundaries, a byte of half a character at
// either edge shown as a space, so the keyword keeps its column; the texts of the hit row are cut
// to their fields at character boundaries.
TEST(CharacterSearch, LinesAndFieldsEndAtCharacterBoundaries) {
    struct {
        const char* what;
        TTextEncoding e;
        std::string filler;  // one character, repeated around the keyword
    } cases[] = {
        {"Latin-1", L1, "é"},
        {"Shift-JIS, trail byte A0", SJ, "あ"},
        {"Shift-JIS, trail byte 5C", SJ, "ソ"},
        {"Shift-JIS, trail byte FA: a run of lead-byte values", SJ, "日"},
        {"Shift-JIS, half-width katakana", SJ, "ｶ"},
        {"UTF-8", U8, "あ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // ", " makes the 99 bytes before the keyword reach into the middle of a character.
        const auto hits = search(
            c.e, repeat(c.filler, 60) + ", key " + repeat(c.filler, 80) + " a" + repeat("狠", 20),
            "key");
        ASSERT_EQ(hits.size(), 1u);
        const std::string line = hits[0].match.ConcordanceLine.str();
        EXPECT_EQ(line.size(), 220u);
        EXPECT_EQ(line.substr(99, 4), "key ");
        EXPECT_EQ(bytesToUtf8(line, c.e).find("\uFFFD"), std::string::npos);
        EXPECT_EQ(bytesToUtf8(hits[0].row.concordanceLine, c.e).find("\uFFFD"), std::string::npos);
    }
    // a + 狠 (E0 C1) × 20 is one word of the byte rule: its field keeps a and nine whole 狠.
    const auto hits = search(SJ, "key a" + repeat("狠", 20), "key");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].row.collocateR[0], bytes("a" + repeat("狠", 9), SJ));
    EXPECT_EQ(hits[0].match.Collocate1R.view(), bytes("a" + repeat("狠", 19), SJ));
    EXPECT_EQ(hits[0].row.collocateR[0].size(), THitTable::kCollocateSize - 1);
}

// Japanese words by character: a double-byte character is taken whole, and is a word character
// when it is a letter or a digit, so 、 and 。 delimit words, ファイル glued to の is no word,
// and the collocates are whole words (by the byte rule ファイル gives t and C, の gives 0xCC).
TEST(CharacterSearch, JapaneseWordsByCharacter) {
    using V = std::vector<std::string>;
    struct {
        const char* what;
        bool japanese;
        const char* text;
        V hits;
        V left, right;  // collocates of the first hit, 1L and 1R first
    } cases[] = {
        {"segmented text", true, "この ファイル を 開く。", {"ファイル"}, {"この"}, {"を", "開く"}},
        {"punctuation delimits", true, "漢字、ファイル。次", {"ファイル"}, {"漢字"}, {"次"}},
        {"a word glued to kana is none",
         true,
         "このファイル ファイル",
         {"ファイル"},
         {"このファイル"},
         {}},
        {"the ideographic space delimits",
         true,
         "ＧＮＵ　ファイル　２",
         {"ファイル"},
         {"ＧＮＵ"},
         {"２"}},
        {"the byte rule: 、 is no delimiter",
         false,
         "漢字、ファイル。 ファイル",
         {"ファイル"},
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto hits = search(SJ, c.text, "ファイル", false, c.japanese);
        EXPECT_EQ(keywords(hits, SJ), c.hits);
        if (hits.empty() || !c.japanese) continue;
        V left, right;
        for (int n = 1; n <= 5; ++n) {
            if (!hits[0].match.collocateL(n).empty())
                left.push_back(bytesToUtf8(hits[0].match.collocateL(n).view(), SJ));
            if (!hits[0].match.collocateR(n).empty())
                right.push_back(bytesToUtf8(hits[0].match.collocateR(n).view(), SJ));
        }
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
    }
    // By the byte rule the same line gives fragments: the trail bytes t (0x74) and C (0x43).
    const auto bytesRule = search(SJ, "を ファイル を", "ファイル");
    ASSERT_EQ(bytesRule.size(), 1u);
    EXPECT_EQ(bytesRule[0].match.Collocate1L.view(), "\xF0");
}
