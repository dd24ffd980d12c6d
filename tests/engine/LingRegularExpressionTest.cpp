/*
 * Tests the cache of compiled patterns: the empty pattern is fixed at entry 0, new patterns go in
 * at entry 1 and the oldest is evicted once 30 entries are held, a failed compile leaves the empty
 * pattern in force, and an evicted automaton lives on through shared ownership. Anchor codes given
 * to the constructor turn "^" and "$" into moves on that code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EngineErrors.h"
#include "engine/LingAWKStr.h"
#include "engine/REScanner.h"

using namespace corvex;

namespace {

// Collects the cache keys in entry order, so one comparison checks the whole layout.
std::vector<std::string> keys(const TLingRegularExpression& e) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < e.cacheSize(); ++i)
        out.push_back(e.cacheKey(i));
    return out;
}

std::string nth(int i) {
    return "p" + std::to_string(i);
}

}  // namespace

TEST(LingRegularExpression, FreshObjectHoldsTheEmptyPattern) {
    TLingRegularExpression e;
    EXPECT_EQ(keys(e), std::vector<std::string>{""});
    EXPECT_EQ(e.currentEntry(), 0u);
    // The empty pattern's start state already accepts, so it matches before reading any code.
    EXPECT_TRUE(e.accepting(e.start()));
    EXPECT_EQ(e.mode(), TCharMode::cmByte);
}

TEST(LingRegularExpression, CacheInsertsAtOneAndEvictsInInsertionOrder) {
    TLingRegularExpression e;
    // Twenty-nine inserts plus the empty entry fill exactly 30 entries, none evicted; each insert
    // pushes the older keys down one, leaving p29 at entry 1 and p1 at entry 29.
    for (int i = 1; i <= 29; ++i)
        e.setPattern(nth(i));
    std::vector<std::string> expected{""};
    for (int i = 29; i >= 1; --i)
        expected.push_back(nth(i));
    EXPECT_EQ(keys(e), expected);
    EXPECT_EQ(e.currentEntry(), 1u);

    // A hit makes the entry current but does not move it.
    e.setPattern(nth(1));
    EXPECT_EQ(e.currentEntry(), 29u);
    EXPECT_EQ(e.pattern(), nth(1));
    EXPECT_EQ(keys(e), expected);

    // The oldest entry goes, although it was used a moment ago; the empty pattern stays.
    e.setPattern("new");
    // The cache was full, so p1 at entry 29 drops out and p2 becomes the last key.
    EXPECT_EQ(e.cacheSize(), 30u);
    EXPECT_EQ(e.cacheKey(0), "");
    EXPECT_EQ(e.cacheKey(1), "new");
    EXPECT_EQ(e.cacheKey(29), nth(2));
    EXPECT_EQ(e.currentEntry(), 1u);

    e.setPattern("");
    EXPECT_EQ(e.currentEntry(), 0u);
    // Entry 0 being current changes nothing: the next eviction still follows insertion order, so
    // p2 goes and p3 is last.
    e.setPattern("newer");
    EXPECT_EQ(e.cacheKey(29), nth(3));
    EXPECT_EQ(e.cacheKey(0), "");
}

TEST(LingRegularExpression, FailedCompileFallsBackToTheEmptyPattern) {
    TLingAWKStr e;
    e.setPattern("abc");
    e.setPattern("x");
    try {
        e.setPattern("a(b");
        FAIL() << "no error";
    } catch (const ERegExpParser& err) {
        EXPECT_STREQ(err.what(), remsg::kNeedRightParen);
        EXPECT_EQ(err.position(), 4);
    }
    // The rejected pattern is never cached, and x and abc keep their places.
    EXPECT_EQ(keys(e), (std::vector<std::string>{"", "x", "abc"}));
    EXPECT_EQ(e.currentEntry(), 0u);
    EXPECT_EQ(e.pattern(), "");
    EXPECT_EQ(e.match("zzz"), (TMatch{1, 0}));  // the empty pattern is in force

    // The same for a pattern past the engine's limits.
    std::string big = "(a|b)*a";
    // An a twenty-one places from the end: a deterministic automaton must remember the last 21
    // letters, about 2^21 states.
    for (int i = 0; i < 20; ++i)
        big += "(a|b)";
    e.setPattern("x");
    EXPECT_THROW(e.setPattern(big), EPatternTooComplex);
    EXPECT_EQ(keys(e), (std::vector<std::string>{"", "x", "abc"}));
    EXPECT_EQ(e.currentEntry(), 0u);
    EXPECT_EQ(e.pattern(), "");

    // The fall-back also resets the search routine chosen for an anchored pattern.
    e.setPattern("^q");
    EXPECT_THROW(e.setPattern("["), ERegExpParser);
    EXPECT_EQ(e.match("abc"), (TMatch{1, 0}));
}

TEST(LingRegularExpression, EvictedAutomatonStaysAliveForItsHolder) {
    TLingRegularExpression e;
    e.setPattern("held");
    const std::shared_ptr<const TRE_DFA> held = e.sharedDFA();
    for (int i = 0; i < 40; ++i)
        e.setPattern(nth(i));
    // Forty later inserts pushed "held" out; a use count of 1 means this pointer alone keeps the
    // automaton alive.
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_TRUE(held->literal());
    EXPECT_EQ(held->literalText(), "held");
}

TEST(LingRegularExpression, AnchorCodesBelongToTheObject) {
    TLingRegularExpression scanner(TCharMode::cmByte, 10, 10);
    scanner.setPattern("^ab$");
    EXPECT_TRUE(scanner.headAnchored());
    EXPECT_TRUE(scanner.tailAnchored());
    // The anchors are moves on LF, so the automaton is the literal LF a b LF.
    EXPECT_TRUE(scanner.literal());
    EXPECT_EQ(scanner.literalText(), "\nab\n");
    TRE_DFA::TState s = scanner.transition(scanner.start(), 10);
    ASSERT_NE(s, TRE_DFA::kNoState);

    TLingRegularExpression plain;
    plain.setPattern("^ab$");
    EXPECT_FALSE(plain.literal());
    // The default object's start state moves on 0xFFFD, above any byte value, and not on LF.
    EXPECT_EQ(plain.transition(plain.start(), 10), TRE_DFA::kNoState);
    EXPECT_NE(plain.transition(plain.start(), 0xFFFD), TRE_DFA::kNoState);
}
