#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/LingAWKStr.h"

using namespace corvex;

namespace {

struct TMatchCase {
    std::string pattern;
    std::string text;
    std::size_t position;
    std::size_t length;
};

void checkMatches(TLingAWKStr& m, const std::vector<TMatchCase>& cases) {
    for (const TMatchCase& c : cases) {
        SCOPED_TRACE("pattern '" + c.pattern + "' text '" + c.text + "'");
        m.setPattern(c.pattern);
        EXPECT_EQ(m.match(c.text), (TMatch{c.position, c.length}));
    }
}

}  // namespace

TEST(LingAWKStr, MatchAnchorsAndLongest) {
    TLingAWKStr m;
    checkMatches(
        m,
        {
            {"$", "abc", 4, 0},
            {"^a", "xa", 0, 0},
            {"^a", "x\na", 3, 1},
            {"^a", "x\r\na", 4, 1},
            {"a$", "ab\r\na", 5, 1},
            {"a$", "a\r\n", 1, 1},
            {"a$", "a\n", 0, 0},  // the line tail is before CR
            {"(^|x)y", "xy", 1, 2},
            {"(^|x)y", "y", 1, 1},
            {"^$", "a\n", 3, 0},
            {"^$", "", 1, 0},
            {"^a|", "", 1, 0},  // the empty text is a start position of its own
            {"^a|", "b", 1, 0},
            {"^", "abc", 1, 0},
            {"", "", 1, 0},
            {"", "abc", 1, 0},
            {"a|", "ba", 1, 0},
            {"b*", "aaa", 1, 0},
            {"a|ab|abc", "xabcd", 2, 3},
            {"a^b", "a^b", 1, 3},
            {"a$b", "xa$b", 2, 3},
            {"\\^a", "^a", 1, 2},
            {"^*a", "^^a", 1, 3},    // a quantified "^" is a character
            {"(^a)+", "a^a", 1, 3},  // only the first copy of the group is at the start
            {"a$?", "ab", 1, 1},
            {"x*$", "ab\r\n", 3, 0},
            // The tail anchor is tried wherever the walk stands before CR, not only where it stops.
            {"a$|a\rb", "a\rc", 1, 1},
            {"[^a]", std::string("\n\r\0b", 4), 4, 1},
            {".", std::string("\0\n\rx", 4), 4, 1},
            {"a\\0b", std::string("xa\0b", 4), 2, 3},
            {"\\0*x", std::string("\0\0x", 3), 1, 3},
            {"a\\x00*", std::string("a\0\0", 3), 1, 3},
            {"ab", "aab", 2, 2},
        });
}

TEST(LingAWKStr, LineSeparatorLF) {
    TLingAWKStr m;
    m.setLineSeparator(mcls_LF);
    checkMatches(m, {
                        {"a$", "a\nb", 1, 1},
                        {"a$", "a\r\n", 0, 0},
                        {"a\r$", "a\r\n", 1, 2},
                        {"$", "ab\nc", 3, 0},
                    });
}

TEST(LingAWKStr, SearchStepsOverShiftJisCharacters) {
    // A start position never falls on the byte after a lead byte, in byte mode too.
    TLingAWKStr m;
    checkMatches(m, {
                        {"\\x40", "\x82\x40", 0, 0},
                        {"\\x40", "\x82\x40\x40", 3, 1},
                        {"\x82\x40", "a\x82\x40", 2, 2},
                        {"\\x40", "\x82", 0, 0},
                    });
}

TEST(LingAWKStr, ReplaceAll) {
    struct TCase {
        std::string pattern, replacement, text, result;
        int count;
    };
    const std::vector<TCase> cases = {
        {"\r\n", " ", "a\r\nb", "a b", 1},
        {"\\r\\n", " ", "a\r\nb\r\n", "a b ", 2},
        {"a", "x", "banana", "bxnxnx", 3},
        {"q", "x", "banana", "banana", 0},
        {"x*", "-", "abc", "-a-b-c", 3},
        {"x*", "-", "", "-", 1},
        {"$", "<", "a\r\nb", "a<\r\nb<", 2},
        {"^", ">", "a\nb", ">a\n>b", 2},
        {"^a", "A", "aa\na", "Aa\nA", 2},
        {"[a-z]+", "<&>", "ab cd", "<ab> <cd>", 2},
        {"b", "\\&", "abc", "a&c", 1},
        {"b", "\\\\&", "abc", "a&c", 1},
        {"b", "&&", "abc", "abbc", 1},
        {"b", "\\n\\x41\\101\\t", "abc", "a\nAA\tc", 1},
        {"b", "\\xZ\\", "abc", "a\\xZ\\c", 1},  // broken escapes stay as written
        {"b", "\\q", "abc", "aqc", 1},
        // After a non-empty match the empty match at the start of the rest counts too.
        {"a*", "-", "baaac", "-b--c", 3},
        // An empty match at a CR skips the whole CR LF.
        {"x?$", "|", "a\r\nb", "a|\r\nb|", 2},
    };
    TLingAWKStr m;
    for (const TCase& c : cases) {
        SCOPED_TRACE("pattern '" + c.pattern + "' text '" + c.text + "'");
        m.setPattern(c.pattern);
        std::string text = c.text;
        EXPECT_EQ(m.replaceAll(c.replacement, text), c.count);
        EXPECT_EQ(text, c.result);
    }
}

TEST(LingAWKStr, ReplaceAllStepsOverLeadBytesAfterEmptyMatches) {
    TLingAWKStr m;
    m.setPattern("x*");
    std::string text = "\x82\xa0z";
    EXPECT_EQ(m.replaceAll("-", text), 2);
    EXPECT_EQ(text, "-\x82\xa0-z");
}
