/*
 * Tests how the word cutter splits Latin-1, Shift-JIS and UTF-8 text under the designed and the
 * linguistic rule. A table of cases drives a parameterized suite, and each case holds a text with
 * the words each rule should give. Each case is cut whole by TWordCutter and checked against both
 * lists. Its designed words are also counted against the counts that TWordListBuilder::countText
 * puts in a TWordTally. Finally the text is fed through a TWordStream in small blocks, with finish
 * called after the last block. Two further tests check that long words are cut at a character
 * boundary and that rule names parse and print.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "analysis/WordListBuilder.h"
#include "analysis/WordRule.h"
#include "analysis/WordTally.h"

using namespace corvex;

namespace {

using TWords = std::vector<std::string>;

// Keeps every word the cutter hands to the callback, in order, so the tests compare the whole
// sequence and not just which words occur.
TWords cutWords(std::string_view text, TWordRule rule, TTextEncoding e) {
    TWords out;
    TWordCutter(rule, e).words(text, [&](std::string_view w) { out.emplace_back(w); });
    return out;
}

// One parameter row: designed and linguistic hold the words each rule should give for text, read
// in the given encoding.
struct TCase {
    const char* name;
    TTextEncoding encoding;
    std::string text;
    TWords designed;
    TWords linguistic;
};

// Shift-JIS: ソ 83 5C, ポ 83 7C, ア 83 41, ト 83 67, フ 83 74, ー 81 5B, 表 95 5C, 示 8E A6,
// 、 81 41, 。 81 42, ’ 81 66, Ａ 82 60, Ｂ 82 61, 「 81 75, 」 81 76.
const std::vector<TCase>& cases() {
    // Built once, on the first call, and shared by every later call.
    static const std::vector<TCase> table = {
        {"Latin1Contractions",
         TTextEncoding::Latin1,
         "It's a well-known ``fact''--don't.",
         // The grave accent is a word byte of the designed rule.
         {"It", "s", "a", "well", "known", "``fact", "don", "t"},
         {"It's", "a", "well-known", "fact", "don't"}},
        {"Latin1Accents",
         TTextEncoding::Latin1,
         "l'\xE9l\xE8ve caf\xE9-cr\xE8me na\xEFve 3\xD7"
         "4 \xF7x \xC0\xD6\xD8\xF6\xF8\xFF",
         {"l", "\xE9l\xE8ve", "caf\xE9", "cr\xE8me", "na\xEFve", "3", "4", "x",
          "\xC0\xD6\xD8\xF6\xF8\xFF"},
         {"l'\xE9l\xE8ve", "caf\xE9-cr\xE8me", "na\xEFve", "3", "4", "x",
          "\xC0\xD6\xD8\xF6\xF8\xFF"}},
        {"Latin1LoneJoiners",
         TTextEncoding::Latin1,
         "a--b x- -y don''t 21-year-old 'em' -",
         {"a", "b", "x", "y", "don", "t", "21", "year", "old", "em"},
         {"a", "b", "x", "y", "don", "t", "21-year-old", "em"}},
        {"ShiftJisTrailBytes",
         TTextEncoding::ShiftJIS,
         "\x83\x5C\x83\x74\x83\x67 \x95\x5C\x8E\xA6\x81\x41\x83\x7C\x81\x5B\x83\x67\x81\x42"
         "\x83\x41|x\\y",
         // By characters under both rules: a trail byte 0x5C or 0x7C is never "\\" or "|".
         {"\x83\x5C\x83\x74\x83\x67", "\x95\x5C\x8E\xA6", "\x83\x7C\x81\x5B\x83\x67", "\x83\x41",
          "x", "y"},
         {"\x83\x5C\x83\x74\x83\x67", "\x95\x5C\x8E\xA6", "\x83\x7C\x81\x5B\x83\x67", "\x83\x41",
          "x", "y"}},
        {"ShiftJisJoinersAndLetters",
         TTextEncoding::ShiftJIS,
         "l\x81\x66home it's \x82\x60\x82\x61-1 \x81\x75\xB1\xB2\xDE\x81\x76 \x83\x41'",
         {"l", "home", "it", "s", "\x82\x60\x82\x61", "1", "\xB1\xB2\xDE", "\x83\x41"},
         {"l\x81\x66home", "it's", "\x82\x60\x82\x61-1", "\xB1\xB2\xDE", "\x83\x41"}},
        {"Utf8Scripts",
         TTextEncoding::Utf8,
         "l\xE2\x80\x99home ``x'' \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0-\xD1\x80\xD0\xB5"
         "\xD0\xBA\xD0\xB0 \xE6\x9D\xB1\xE4\xBA\xAC\xE3\x80\x81\xE5\xA4\xA7\xE9\x98\xAA "
         "well\xE2\x80\x90known \xFF"
         "a-",
         {"l", "home", "x", "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",
          "\xD1\x80\xD0\xB5\xD0\xBA\xD0\xB0", "\xE6\x9D\xB1\xE4\xBA\xAC",
          "\xE5\xA4\xA7\xE9\x98\xAA", "well", "known", "a"},
         {"l\xE2\x80\x99home", "x",
          "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0-\xD1\x80\xD0\xB5\xD0\xBA\xD0\xB0",
          "\xE6\x9D\xB1\xE4\xBA\xAC", "\xE5\xA4\xA7\xE9\x98\xAA", "well\xE2\x80\x90known", "a"}},
    };
    return table;
}

// gtest finds this overload through argument lookup and uses it to print a failing parameter by
// its name rather than by its bytes.
void PrintTo(const TCase& c, std::ostream* os) {
    *os << c.name;
}

class WordRuleCases : public ::testing::TestWithParam<TCase> {};

TEST_P(WordRuleCases, CutsTheWordsOfEachRule) {
    const TCase& c = GetParam();
    EXPECT_EQ(cutWords(c.text, TWordRule::Designed, c.encoding), c.designed);
    EXPECT_EQ(cutWords(c.text, TWordRule::Linguistic, c.encoding), c.linguistic);
}

// The designed rule is the word list's: the same words with the same counts.
TEST_P(WordRuleCases, DesignedRuleCountsAsTheWordList) {
    const TCase& c = GetParam();
    TWordTally tally;
    TWordListBuilder::countText(c.text, tally, c.encoding);
    // Both sides become maps from word to count, so the check ignores the order in which the tally
    // and the cutter produce words.
    std::map<std::string, std::int64_t> expected, got;
    tally.forEach([&](std::string_view w, std::int64_t n) { expected[std::string(w)] = n; });
    for (const std::string& w : cutWords(c.text, TWordRule::Designed, c.encoding))
        ++got[w];
    EXPECT_EQ(got, expected);
}

// A text given in blocks, cut anywhere, gives the words of the whole text.
TEST_P(WordRuleCases, BlocksCutAnywhereGiveTheSameWords) {
    const TCase& c = GetParam();
    for (TWordRule rule : {TWordRule::Designed, TWordRule::Linguistic}) {
        const TWordCutter cutter(rule, c.encoding);
        const TWords whole = cutWords(c.text, rule, c.encoding);
        // Steps 1 to 5 cut the text at every byte offset, including between the two bytes of a
        // Shift-JIS character and inside a UTF-8 sequence. The stream must therefore carry a part
        // character or a part word over to the next block.
        for (std::size_t step = 1; step <= 5; ++step) {
            TWords got;
            TWordStream stream(cutter);
            auto add = [&](std::string_view w) { got.emplace_back(w); };
            for (std::size_t at = 0; at < c.text.size(); at += step)
                stream.block(std::string_view(c.text).substr(at, step), add);
            // Passes on the word still held when the blocks end; without this call a text that
            // ends in a word, such as "x\\y", would lose its last word "y".
            stream.finish(add);
            EXPECT_EQ(got, whole) << wordRuleName(rule) << " step " << step;
        }
    }
}

// The name generator uses each case's name as the test's suffix, e.g.
// CutsTheWordsOfEachRule/Latin1Accents.
INSTANTIATE_TEST_SUITE_P(Encodings, WordRuleCases, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WordRule, LongWordsAreCutAtACharacterBoundary) {
    // 127 two-byte characters and one more: 256 bytes, cut to 254 rather than half a character.
    std::string sjis;
    for (int i = 0; i < 128; ++i)
        sjis += "\x83\x41";
    const TWords w = cutWords(sjis + " x", TWordRule::Linguistic, TTextEncoding::ShiftJIS);
    // Two words means the bytes beyond the cut are dropped and do not come out as a second word
    // before "x".
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0], sjis.substr(0, 254));
    // In Latin-1 every byte ends a character, so 300 letters are cut at exactly kMaxWordBytes.
    const TWords latin =
        cutWords(std::string(300, 'a'), TWordRule::Linguistic, TTextEncoding::Latin1);
    ASSERT_EQ(latin.size(), 1u);
    EXPECT_EQ(latin[0].size(), TWordCutter::kMaxWordBytes);
}

TEST(WordRule, Names) {
    // Parsing accepts "Linguistic" and "designed" alike, so the letter case of a name does not
    // matter; an unknown name throws invalid_argument, and wordRuleName prints in lower case.
    EXPECT_EQ(wordRuleFromName("Linguistic"), TWordRule::Linguistic);
    EXPECT_EQ(wordRuleFromName("designed"), TWordRule::Designed);
    EXPECT_THROW(wordRuleFromName("plain"), std::invalid_argument);
    EXPECT_STREQ(wordRuleName(TWordRule::Linguistic), "linguistic");
}

}  // namespace
