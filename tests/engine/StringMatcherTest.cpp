#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/EngineErrors.h"
#include "engine/StringMatcher.h"

using namespace corvex;

TEST(StringMatcher, Properties) {
    TStringMatcher m;
    EXPECT_EQ(m.mode(), TCharMode::cmDoubleByte);
    EXPECT_EQ(m.lineSeparator(), mcls_CRLF);
    EXPECT_FALSE(m.useFuzzyCharDic());
    EXPECT_FALSE(m.useSynonymDic());
    EXPECT_EQ(m.lineHeadCode(), 0xFFFD);
    EXPECT_EQ(m.lineTailCode(), 0xFFFE);
    m.setRegExp("a.c");
    EXPECT_EQ(m.regExp(), "a.c");
    m.setUseSynonymDic(true);
    m.setUseFuzzyCharDic(true);
    EXPECT_TRUE(m.useSynonymDic());
    EXPECT_TRUE(m.useFuzzyCharDic());
    // No dictionaries exist: the pattern means what it says.
    m.setRegExp("a.c");
    EXPECT_EQ(m.match("xabc"), (TMatch{2, 3}));
    EXPECT_EQ(m.match("xaBBc"), TMatch{});
}

TEST(StringMatcher, DoubleByteCharactersAreOneCharacter) {
    struct TCase {
        std::string pattern, text;
        std::size_t position, length;
    };
    const std::vector<TCase> cases = {
        {".", "\x82\xa0", 1, 2},
        {"a.b",
         "a\x82\xa0"
         "b",
         1, 4},
        {"[^a]", "\x82\xa0", 1, 2},
        {"\x95\\", "a\x95\\", 2, 2},  // 表: its trail byte is no escape here
        {"\\\\", "\x95\\", 0, 0},     // nor a backslash in the text
        {"\\\\", "\x95\\\\", 3, 1},
        {"[\x82\xa0-\x82\xa2]+", "\x82\xa0\x82\xa1\x82\xa3", 1, 4},
        {"\\xa0", "\x82\xa0", 0, 0},
        {".", "\x82", 1, 1},  // a lead byte at the end stands alone
        // The concept reference: a double-byte character ends the name, half-width kana
        // bytes 0xC0-0xDF belong to it.
        {"@[0-9A-Za-z\xc0-\xff'-]+", "see @abc\x82\xa0", 5, 4},
        {"@[0-9A-Za-z\xc0-\xff'-]+", "@ab\xc0\xdfx y", 1, 6},
        {"[\\x0D\\x0A]+$", "member\r\n\r\n", 7, 4},
    };
    TStringMatcher m;
    for (const TCase& c : cases) {
        SCOPED_TRACE("pattern '" + c.pattern + "' text '" + c.text + "'");
        m.setRegExp(c.pattern);
        EXPECT_EQ(m.match(c.text), (TMatch{c.position, c.length}));
    }
    EXPECT_THROW(m.setRegExp("a\x82"), ERegExpParser);
}

TEST(StringMatcher, SingleByteReadingForLatin1Text) {
    // The same patterns and texts read as Latin-1: every byte is a character and a search may
    // start on any byte.
    struct TCase {
        std::string pattern, text;
        std::optional<TMatch> doubleByte;  // nullopt: no pattern in double-byte reading
        TMatch singleByte;
    };
    const std::string reference = "@[0-9A-Za-z\xc0-\xff'-]+";
    const std::vector<TCase> cases = {
        // @café|black: the name is café, not caf.
        {reference, "@caf\xe9|black", TMatch{1, 4}, {1, 5}},
        {reference, "(@\xe9t\xe9)", TMatch{}, {2, 4}},
        // été: 0xE9 0x74 would be one character and the last 0xE9 half of one.
        {"\xe9t\xe9", "l'\xe9t\xe9", std::nullopt, {3, 3}},
        {"t\xe9", "\xe9t\xe9s", std::nullopt, {2, 2}},
        {".", "\xe9|", TMatch{1, 2}, {1, 1}},
    };
    TStringMatcher sjis;
    TStringMatcher latin1(TStringMatcher::TReading::SingleByte);
    EXPECT_EQ(latin1.mode(), TCharMode::cmByte);
    EXPECT_TRUE(latin1.singleByteText());
    for (const TCase& c : cases) {
        SCOPED_TRACE("pattern '" + c.pattern + "' text '" + c.text + "'");
        latin1.setRegExp(c.pattern);
        EXPECT_EQ(latin1.match(c.text), c.singleByte);
        if (c.doubleByte) {
            sjis.setRegExp(c.pattern);
            EXPECT_EQ(sjis.match(c.text), *c.doubleByte);
        } else {
            EXPECT_THROW(sjis.setRegExp(c.pattern), ERegExpParser);
        }
    }
    // Replace all and split step over single bytes after an empty match.
    latin1.setRegExp("x*");
    sjis.setRegExp("x*");
    std::string text = "\xe9t";
    std::string pair = text;
    EXPECT_EQ(latin1.replaceAll("-", text), 2);
    EXPECT_EQ(text, "-\xe9-t");
    EXPECT_EQ(sjis.replaceAll("-", pair), 1);
    EXPECT_EQ(pair, "-\xe9t");
    std::vector<std::string> items;
    latin1.setRegExp("\\|");
    EXPECT_EQ(latin1.split("caf\xe9|black", items), 2);
    EXPECT_EQ(items, (std::vector<std::string>{"caf\xe9", "black"}));
}

TEST(StringMatcher, ReplaceFirst) {
    struct TCase {
        std::string pattern, replacement, text, result;
        int count;
    };
    const std::vector<TCase> cases = {
        {"a", "x", "banana", "bxnana", 1},
        {"q", "x", "banana", "banana", 0},
        {"\x82\xa0", "[&]",
         "a\x82\xa0"
         "b",
         "a[\x82\xa0]b", 1},
        {"$", "!", "ab", "ab!", 1},
        {"x*", "-", "ab", "-ab", 1},
    };
    TStringMatcher m;
    for (const TCase& c : cases) {
        SCOPED_TRACE("pattern '" + c.pattern + "' text '" + c.text + "'");
        m.setRegExp(c.pattern);
        std::string text = c.text;
        EXPECT_EQ(m.replaceFirst(c.replacement, text), c.count);
        EXPECT_EQ(text, c.result);
    }
}

TEST(StringMatcher, Split) {
    struct TCase {
        std::string pattern, text;
        std::vector<std::string> items;
    };
    const std::vector<TCase> cases = {
        {",", "a,b,c", {"a", "b", "c"}},
        {",", "a,b,", {"a", "b", ""}},
        {",", ",a", {"", "a"}},
        {",", "abc", {"abc"}},
        {",", "", {}},
        {", *", "a, b,c", {"a", "b", "c"}},
        {"x*", "abc", {"abc"}},
        {"x*", "axb", {"a", "b"}},
        {"x*", "\x82\xa0\x82\xa2", {"\x82\xa0\x82\xa2"}},
        {"\x82\xa0",
         "a\x82\xa0"
         "b",
         {"a", "b"}},
        {"\n", "a\nb\n", {"a", "b", ""}},
        // The rest after a match is a line head only when the match ended with LF.
        {"^a", "ab\nac", {"", "b\n", "c"}},
    };
    TStringMatcher m;
    for (const TCase& c : cases) {
        SCOPED_TRACE("pattern '" + c.pattern + "' text '" + c.text + "'");
        m.setRegExp(c.pattern);
        std::vector<std::string> items{"stale"};
        EXPECT_EQ(m.split(c.text, items), static_cast<int>(c.items.size()));
        EXPECT_EQ(items, c.items);
    }
}
