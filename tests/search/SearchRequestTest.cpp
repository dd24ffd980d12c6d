/*
 * Checks the SearchRequest pattern builders against exact strings: word patterns, accent
 * alternatives, proximity parsing and prepareTexts. prepareTexts runs the caller's expander over
 * each non-empty text before accent alternatives are added.
 */
#include <gtest/gtest.h>

#include "search/SearchRequest.h"

using namespace corvex;

TEST(SearchRequest, DelimiterClassAsTheSystemWritesIt) {
    EXPECT_EQ(delimiterClass(), "[ \\[\\]\"{}()~!?'\\..,:;`*#+^<>/\\t\\\\|-]");
    // The keyword goes in as given, between a start-or-delimiter group and a delimiter-or-end
    // group. The secondary form below also allows a carriage return or line feed byte after it.
    EXPECT_EQ(primaryWordPattern("cat|dog"),
              "(^|" + delimiterClass() + ")cat|dog(" + delimiterClass() + "|$)");
    EXPECT_EQ(secondaryWordPattern("x"),
              "(^|" + delimiterClass() + ")x(" + delimiterClass() + "|\\x0d|\\x0a|$)");
    EXPECT_EQ(excludedPattern("ca"), "^ca$");
}

TEST(SearchRequest, AccentAlternatives) {
    struct {
        std::string in, out;
    } cases[] = {
        {"caf\xe9", "caf(e|\xe9)"},
        {"\xc0\xc7\xd1\xfc", "(A|\xc0)(C|\xc7)(N|\xd1)(u|\xfc)"},
        {"[\xe9\xe8]x\xe8", "[\xe9\xe8]x(e|\xe8)"},      // inside brackets untouched
        {"\xc1\xe1\xed\xf3\xfa", "\xc1\xe1\xed\xf3\xfa"},  // acute vowels other than é stay
        {"cafe", "cafe"},
    };
    for (const auto& c : cases) EXPECT_EQ(accentAlternatives(c.in), c.out) << c.in;
}

TEST(SearchRequest, ProximityPositions) {
    EXPECT_EQ(proximityPosition("3L"), -3);
    EXPECT_EQ(proximityPosition("25L"), -25);
    EXPECT_EQ(proximityPosition("2R"), 2);
    // Digits then L give a negative position and digits then R a positive one; any other shape
    // gives 0.
    for (const char* bad : {"", "L", "3", "3X", "aL"}) EXPECT_EQ(proximityPosition(bad), 0) << bad;
}

TEST(SearchRequest, PrepareTextsExpandsAndSkipsAnEmptySecondary) {
    TSearchRequest r;
    r.primaryText = "@c caf\xe9";
    r.primaryIgnoreAccent = true;
    r.primaryExcludedOn = true;
    r.primaryExcludedText = "@c";
    int calls = 0;
    prepareTexts(r, [&](const std::string& t) {
        ++calls;
        std::string out = t;
        if (auto p = out.find("@c"); p != std::string::npos) out.replace(p, 2, "(x|y)");
        return out;
    });
    EXPECT_EQ(r.primaryExpanded, "(x|y) caf(e|\xe9)");
    EXPECT_EQ(r.primaryExcludedExpanded, "(x|y)") << "no accent alternatives in excluded strings";
    EXPECT_EQ(r.secondaryExpanded, "");
    // The primary and excluded texts each pass the expander once; the empty secondary is never
    // passed, so its expansion stays empty.
    EXPECT_EQ(calls, 2);
}
