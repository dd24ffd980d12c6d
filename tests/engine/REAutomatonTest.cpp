/*
 * Tests the automata built by TLingRegularExpression::compile in byte mode: literal detection and
 * literal text, the head and tail anchor flags, structural invariants, rejection of patterns too
 * costly to compile, and the two flattened walks, byteWalk and scanWalk. checkInvariants compares
 * the range lists with the dense byte table, state by state and byte by byte. The scan-table test
 * runs three scanners over random texts and requires identical hit lists: referenceScan uses only
 * transition() and accepting(), tableScan uses the single-byte scan table, and pairScan uses the
 * two-byte table when one was built. Anchor codes are passed either as the library defaults or as
 * 10 for both, which puts the anchors on the LF byte.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/EngineErrors.h"
#include "engine/LingRegularExpression.h"
#include "engine/TestPatterns.h"

using namespace corvex;

namespace {

// Byte-mode compile; tests pass 10 for head and tail when anchors should coincide with LF, as the
// scanner uses them.
std::shared_ptr<const TRE_DFA> compileByte(const std::string& p, TCode head = kDefaultLineHeadCode,
                                           TCode tail = kDefaultLineTailCode) {
    return TLingRegularExpression::compile(p, TCharMode::cmByte, head, tail);
}

// What every compiled automaton must satisfy: sorted disjoint ranges, state numbers in
// range, accepting states first, and a byte table that agrees with transition().
void checkInvariants(const TRE_DFA& d) {
    // States are numbered 1..n, so the range-list loop starts at 1; 0 is the dead state, which has
    // no list.
    const std::uint32_t n = d.stateCount();
    ASSERT_GE(d.start(), 1u);
    ASSERT_LE(d.start(), n);
    for (TRE_DFA::TState s = 1; s <= n; ++s) {
        const auto list = d.transitions(s);
        for (std::size_t i = 0; i < list.size(); ++i) {
            ASSERT_LE(list[i].lo, list[i].hi);
            ASSERT_GE(list[i].target, 1u);
            ASSERT_LE(list[i].target, n);
            if (i > 0) {
                // Ranges must be strictly increasing and must not touch, so at most one range can
                // hold a given byte.
                ASSERT_LT(list[i - 1].hi, list[i].lo);
            }
        }
        // Accepting states are numbered first, so acceptance is one comparison with
        // acceptingCount(); the scanners below compare rows with lastAccepting for the same
        // reason.
        EXPECT_EQ(d.accepting(s), s <= d.acceptingCount());
    }
    const TRE_DFA::TByteWalk w = d.byteWalk();
    // The byte table also has a row for the dead state 0, and every byte from that row must lead
    // back to 0, which is why viaList is forced to 0 there.
    for (TRE_DFA::TState s = 0; s <= n; ++s) {
        for (int b = 0; b < 256; ++b) {
            // A row is found by row(s) plus the byte's class, so bytes in one class share a
            // column; state() turns the stored row value back into a state number.
            const std::uint32_t row = w.next[w.row(s) + w.byteClass[b]];
            const TRE_DFA::TState viaTable = w.state(row);
            const TRE_DFA::TState viaList = s == 0 ? 0 : d.transition(s, static_cast<TCode>(b));
            ASSERT_EQ(viaTable, viaList) << "state " << s << " byte " << b;
            // Acceptance must be readable from the row value alone, and it must agree with
            // accepting() on the state that the range lists reach.
            ASSERT_EQ(w.accepting(row), d.accepting(viaList));
        }
    }
    // w.start is a row value, not a state number, so it is mapped back before the comparison.
    EXPECT_EQ(w.state(w.start), d.start());
}

}  // namespace

// A pattern counts as literal when it matches exactly one string, and literalText() returns that
// string. A one-member class, grouping, an escape and identical alternatives all keep a pattern
// literal. Optional or repeated parts, real alternatives, classes, anchors, codes above 255 and a
// class that can match nothing do not.
TEST(REAutomaton, LiteralProperty) {
    struct TCase {
        std::string pattern;
        bool literal;
        std::string text;
    };
    const std::vector<TCase> cases = {
        {"ab", true, "ab"},
        {"a[b]", true, "ab"},
        {"(a)(b)c", true, "abc"},
        {"a\\.b", true, "a.b"},
        {"", true, ""},
        {"ab*", false, ""},
        {"a|b", false, ""},
        {"a?", false, ""},
        {"[ab]", false, ""},
        {"ab|ab", true, "ab"},
        {"a(b|c)", false, ""},
        {"a.", false, ""},
        {"^a", false, ""},                  // the line-head code 0xFFFD is no byte
        {"a\\x4142", false, ""},            // nor is a code above 255
        {"ab[^\\x01-\\xfcfc]", false, ""},  // matches nothing at all
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        const auto d = compileByte(c.pattern);
        EXPECT_EQ(d->literal(), c.literal);
        EXPECT_EQ(d->literalText(), c.text);
    }
    // In double-byte mode, a two-byte character followed by a letter is still a literal, and its
    // text keeps the original bytes.
    const auto db = TLingRegularExpression::compile("\x82\xa0x", TCharMode::cmDoubleByte,
                                                    kDefaultLineHeadCode, kDefaultLineTailCode);
    EXPECT_TRUE(db->literal());
    EXPECT_EQ(db->literalText(), "\x82\xa0x");
}

// A "^" or "$" sets a flag only where the dialect reads it as an anchor. In the middle of a
// pattern, or after an empty group, it is a character. Under * the anchor leaves its flag off,
// while under + or ? it still sets it, and one anchored branch of an alternation is enough.
TEST(REAutomaton, AnchorFlags) {
    struct TCase {
        std::string pattern;
        bool head, tail;
    };
    const std::vector<TCase> cases = {
        {"^a", true, false},     {"a$", false, true},    {"^a$", true, true},
        {"a^b", false, false},   {"a$b", false, false},  {"(^a|b$)", true, true},
        {"^*a", false, false},   {"^+a", true, false},   {"a$?", false, true},
        {"(a$)*", false, false}, {"()^a", false, false}, {"^?a", true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        const auto d = compileByte(c.pattern);
        EXPECT_EQ(d->headAnchored(), c.head);
        EXPECT_EQ(d->tailAnchored(), c.tail);
    }
}

// Each pattern is checked twice: once with the default anchor codes and once with both anchors on
// code 10.
TEST(REAutomaton, InvariantsHold) {
    for (const std::string p :
         {"", "a", "ab|ac|b*", ".", "[^a-c]x", "(^|[ ,.])cat([ ,.]|$)", "a^b$c", "\\x00\\n.",
          "(a|b)*a(a|b)(a|b)", "[a-z]+[0-9]*|.x", "[^\\x01-\\xfcfc]|b"}) {
        SCOPED_TRACE(p);
        checkInvariants(*compileByte(p));
        checkInvariants(*compileByte(p, 10, 10));
    }
    checkInvariants(*compileByte(test::asWordPattern("cat|dog")));
}

TEST(REAutomaton, ScannerAnchorCodeSharesTheLineFeedByte) {
    // With code 10 for both anchors, an anchor move and a class holding LF fall on the same
    // byte; the automaton must follow both.
    const auto d = compileByte("^a|[\\n-\\r]b", 10, 10);
    checkInvariants(*d);
    // After LF the automaton must be in one state that continues both branches: 'a' through the
    // head anchor and 'b' through the class.
    const TRE_DFA::TState s = d->transition(d->start(), '\n');
    ASSERT_NE(s, TRE_DFA::kNoState);
    EXPECT_NE(d->transition(s, 'a'), TRE_DFA::kNoState);
    EXPECT_NE(d->transition(s, 'b'), TRE_DFA::kNoState);
    // CR lies inside the class range \n-\r but is not an anchor byte, so only the 'b' branch
    // continues from it.
    EXPECT_NE(d->transition(d->transition(d->start(), '\r'), 'b'), TRE_DFA::kNoState);
}

TEST(REAutomaton, ByteWalkFindsWordHits) {
    // The walk documented in RE_DFA.h, as the scanner runs it.
    const auto d = compileByte(test::asWordPattern("cat"), 10, 10);
    const TRE_DFA::TByteWalk w = d->byteWalk();
    const std::string text = " cat concat cat. (cat)\ncat\n";
    int hits = 0;
    // row holds table row values, not state numbers; the walk starts at w.start and no separate
    // idle state is kept.
    std::uint32_t row = w.start;
    for (const char ch : text) {
        const auto b = static_cast<std::uint8_t>(ch);
        row = w.next[row + w.byteClass[b]];
        // Both the dead row and the accepting rows are at or below lastAccepting, so one
        // comparison handles the common case of an attempt still in progress.
        if (row <= w.lastAccepting) {
            if (row == TRE_DFA::TByteWalk::kDead) {
                // When the attempt dies, the same byte is retried as the first byte of a new
                // attempt. If that is also dead, the walk resets; if it is live but not accepting,
                // the new attempt goes on.
                row = w.next[w.start + w.byteClass[b]];
                if (row == TRE_DFA::TByteWalk::kDead) {
                    row = w.start;
                    continue;
                }
                if (row > w.lastAccepting) continue;
            }
            // A hit ends the attempt, and the next byte starts again from w.start.
            ++hits;
            row = w.start;
        }
    }
    // " cat " yes; "concat" no; " cat." yes; "(cat)" yes; "\ncat\n" yes (anchors on LF).
    EXPECT_EQ(hits, 4);
}

// Three kinds of blowup. The first, (a|b)*a followed by twenty (a|b), is the classic case whose
// subset construction grows exponentially. The second nests "+" forty deep, and the third nests
// 5000 groups. Each must throw EPatternTooComplex with its exact message.
TEST(REAutomaton, PathologicalPatternsFailClearly) {
    std::string blowup = "(a|b)*a";
    for (int i = 0; i < 20; ++i)
        blowup += "(a|b)";
    std::string nestedPlus = "a";
    for (int i = 0; i < 40; ++i)
        nestedPlus = "(" + nestedPlus + ")+";
    const std::string deep = std::string(5000, '(') + "a" + std::string(5000, ')');
    for (const std::string& p : {blowup, nestedPlus, deep}) {
        SCOPED_TRACE(p.substr(0, 40));
        try {
            compileByte(p);
            // Reached only if compile returned normally, which counts as a failure.
            ADD_FAILURE() << "compiled";
        } catch (const EPatternTooComplex& e) {
            EXPECT_STREQ(e.what(), "Regular expression is too complex");
        }
    }
    // Long but simple patterns are fine: a 10,000-byte literal (deep concatenation).
    const auto longLiteral = compileByte(std::string(10000, 'x'));
    // A long chain of concatenation must neither hit the complexity limit nor lose the literal
    // property.
    EXPECT_TRUE(longLiteral->literal());
}

TEST(REAutomaton, TwoHundredWordAlternationCompiles) {
    // The state count must stay below the kMaxStates limit, yet be more than 200, at least one per
    // word.
    const auto d = compileByte(test::asWordPattern(test::wordAlternation(200)), 10, 10);
    EXPECT_LT(d->stateCount(), TRE_DFA::kMaxStates);
    EXPECT_GT(d->stateCount(), 200u);
    checkInvariants(*d);
}

namespace {

// One hit: the byte where its attempt began and the accepting byte, both inclusive.
struct THit {
    std::size_t begin, end;  // the attempt's first byte and the accepting byte
    friend bool operator==(const THit&, const THit&) = default;
};

// The scanner's loop between hits, written with transition() alone: no attempt, or one in
// progress; a missing move retries the byte as a new attempt; an accepting state is a hit
// and the next byte starts afresh.
std::vector<THit> referenceScan(const TRE_DFA& d, const std::string& text) {
    std::vector<THit> hits;
    TRE_DFA::TState s = TRE_DFA::kNoState;
    std::size_t begin = 0;
    for (std::size_t p = 0; p < text.size(); ++p) {
        const auto b = static_cast<std::uint8_t>(text[p]);
        // With no attempt in progress, to is kNoState, so the byte falls into the retry below and
        // starts an attempt at p.
        TRE_DFA::TState to = s == TRE_DFA::kNoState ? TRE_DFA::kNoState : d.transition(s, b);
        if (to == TRE_DFA::kNoState) {
            // The retry may also fail; s then stays kNoState, and the next byte tries again from
            // the start.
            to = d.transition(d.start(), b);
            begin = p;
        }
        s = to;
        if (d.accepting(s)) {
            hits.push_back({begin, p});
            s = TRE_DFA::kNoState;
        }
    }
    return hits;
}

// Single-byte scan table: begins[] marks moves that start a new attempt, and next[] already
// includes the retry and the return to idle after a hit, so the loop has no branches of its own.
std::vector<THit> tableScan(const TRE_DFA& d, const std::string& text) {
    const TRE_DFA::TScanWalk w = d.scanWalk();
    std::vector<THit> hits;
    std::uint32_t row = TRE_DFA::TScanWalk::kIdle;
    std::size_t begin = 0;
    for (std::size_t p = 0; p < text.size(); ++p) {
        const std::uint32_t i = row + w.byteClass[static_cast<std::uint8_t>(text[p])];
        if (w.begins[i]) begin = p;
        row = w.next[i];
        // The subtraction is unsigned, so row 0 wraps to the maximum value and only rows
        // 1..lastAccepting count as hits, in one comparison.
        if (row - 1 < w.lastAccepting) hits.push_back({begin, p});
    }
    return hits;
}

// Two bytes per step. Index = pair row + class of the first byte * classCount + class of the
// second byte. pairFlags records, for each of the two bytes, whether an attempt begins and whether
// it hits.
std::vector<THit> pairScan(const TRE_DFA& d, const std::string& text) {
    const TRE_DFA::TScanWalk w = d.scanWalk();
    std::vector<THit> hits;
    std::uint32_t prow = 0;
    std::size_t begin = 0, p = 0;
    for (; p + 1 < text.size(); p += 2) {
        const std::uint32_t i = prow +
                                w.byteClass[static_cast<std::uint8_t>(text[p])] * w.classCount +
                                w.byteClass[static_cast<std::uint8_t>(text[p + 1])];
        const std::uint8_t f = w.pairFlags[i];
        // The flags are applied in byte order, begin before hit for each byte, so a hit on the
        // second byte sees a begin on the same or the first byte.
        if (f & TRE_DFA::TScanWalk::kBeginFirst) begin = p;
        if (f & TRE_DFA::TScanWalk::kHitFirst) hits.push_back({begin, p});
        if (f & TRE_DFA::TScanWalk::kBeginSecond) begin = p + 1;
        if (f & TRE_DFA::TScanWalk::kHitSecond) hits.push_back({begin, p + 1});
        prow = w.pairNext[i];
    }
    if (p < text.size()) {  // an odd last byte, one at a time
        // Pair rows are pairStride apart and single rows classCount apart, so this converts one
        // into the other: pair row 2*pairStride becomes single row 2*classCount.
        const std::uint32_t i =
            prow / w.pairStride * w.classCount + w.byteClass[static_cast<std::uint8_t>(text[p])];
        if (w.begins[i]) begin = p;
        if (w.next[i] - 1 < w.lastAccepting) hits.push_back({begin, p});
    }
    return hits;
}

}  // namespace

// Ten patterns, each compiled with both anchor choices, are checked against 300 random texts per
// compile. The fixed seed makes any failure reproducible.
TEST(REAutomaton, ScanTablesAgreeWithTheAutomaton) {
    std::mt19937 rng(99);
    const std::string alphabet = "abct .,\n\r(";
    int pairTables = 0;
    for (const std::string& p :
         {test::asWordPattern("cat"), test::asWordPattern("cat|ca"),
          test::asWordPattern("(a|ab|abc)"), test::asWordPattern(test::wordAlternation(20)),
          std::string("a*"), std::string(""), std::string("ab|b"), std::string("a[^b]*c"),
          std::string("(^|[ .])t.(a|$)"), std::string("[^\\x01-\\xfcfc]")}) {
        SCOPED_TRACE(p);
        for (const TCode anchor : {TCode{10}, kDefaultLineHeadCode}) {
            // Either both anchors are on LF, or the default head and tail codes are used.
            const auto d = compileByte(p, anchor, anchor == 10 ? 10 : kDefaultLineTailCode);
            const bool pairs = d->scanWalk().pairNext != nullptr;
            pairTables += pairs;
            for (int k = 0; k < 300; ++k) {
                std::string text;
                // Texts are 0 to 39 bytes long, drawn from a small alphabet that contains the
                // words' letters, separators, CR, LF and '('.
                for (int n = static_cast<int>(rng() % 40); n > 0; --n)
                    text += alphabet[rng() % alphabet.size()];
                const auto expected = referenceScan(*d, text);
                ASSERT_EQ(tableScan(*d, text), expected) << "text '" << text << "'";
                if (pairs) {
                    ASSERT_EQ(pairScan(*d, text), expected) << "text '" << text << "'";
                }
            }
        }
    }
    // More than 10 of the 20 compiles must have built a pair table, so pairScan is really
    // exercised.
    EXPECT_GT(pairTables, 10);
    const auto big = compileByte(test::asWordPattern(test::wordAlternation(1500)), 10, 10);
    // A 1500-word alternation gets no pair table, but the single-byte table must still exist.
    EXPECT_EQ(big->scanWalk().pairNext, nullptr);  // past the size limit
    EXPECT_NE(big->scanWalk().next, nullptr);
}
