/*
 * Tests of TREParser, each building a parser over one pattern in byte or double-byte mode and
 * calling parse() before anything else. Failing patterns are checked by the ERegExpParser they
 * throw: its what() text must be the exact message constant, and its position must be the expected
 * read index. Patterns that parse are checked by the sorted, disjoint code ranges from
 * tree().leafRanges(), or by walking node indices from root() through left and right.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EngineErrors.h"
#include "engine/REParser.h"

using namespace corvex;

namespace {

// A syntax error is not caught here, so it leaves the caller's test as the exception from parse().
std::vector<TCodeRange> leavesOf(const std::string& pattern, TCharMode mode = TCharMode::cmByte) {
    TREParser p(pattern, mode);
    p.parse();
    return p.tree().leafRanges();
}

// Each code becomes a one-code range {c, c}, kept in the given order, so callers list codes in
// ascending order to match the sorted leaves. For example, single({'3', 0x4142}) gives
// {{'3','3'},{0x4142,0x4142}}.
std::vector<TCodeRange> single(std::initializer_list<TCode> codes) {
    std::vector<TCodeRange> out;
    for (TCode c : codes)
        out.push_back({c, c});
    return out;
}

// The mode defaults to byte reading, so only double-byte cases name it.
struct TErrorCase {
    std::string pattern;
    const char* message;
    int position;
    TCharMode mode = TCharMode::cmByte;
};

}  // namespace

// Every syntax error with its message and the read index at the moment it was found.
TEST(REParser, SyntaxErrorsCarryMessageAndPosition) {
    const TCharMode db = TCharMode::cmDoubleByte;
    const std::vector<TErrorCase> cases = {
        {"\\", remsg::kCharAfterBackslash, 2},
        {"ab\\", remsg::kCharAfterBackslash, 4},
        {"[\\", remsg::kCharAfterBackslash, 3},
        {"\\x", remsg::kBadHex, 3},
        {"\\xg", remsg::kBadHex, 3},
        {"[\\xz]", remsg::kBadHex, 4},
        {"\\200000", remsg::kBadOctal, 8},
        {"\\777777", remsg::kBadOctal, 8},
        {"[", remsg::kNeedRightBracket, 2},
        {"[a", remsg::kNeedRightBracket, 3},
        {"[a-", remsg::kNeedRightBracket, 4},
        {"[a-z", remsg::kNeedRightBracket, 5},
        {"[^", remsg::kNeedRightBracket, 3},
        {"[z-a]", remsg::kBadRange, 5},
        {"[b-\\x61]", remsg::kBadRange, 8},
        // Byte mode: a range between two double-byte characters is a range between bytes.
        {"[\x82\xa0-\x82\xa2]", remsg::kBadRange, 6},
        {"[]", remsg::kBadClass, 3},
        {"[]-a]", remsg::kBadClass, 3},
        {"[^]", remsg::kBadClass, 4},
        {"(a", remsg::kNeedRightParen, 3},
        {"((a)", remsg::kNeedRightParen, 5},
        {"a**", remsg::kNeedFactor, 4},
        {"*a", remsg::kNeedFactor, 2},
        {"+", remsg::kNeedFactor, 2},
        {"a|*", remsg::kNeedFactor, 4},
        {"a?+", remsg::kNeedFactor, 4},
        {"]", remsg::kNeedFactor, 2},
        {"(a]", remsg::kNeedFactor, 4},
        {"a)b", remsg::kExtraCharacters, 3},
        {")", remsg::kExtraCharacters, 2},
        {"a\x82", remsg::kBadDoubleByte, 3, db},
        {"[\x82", remsg::kBadDoubleByte, 3, db},
        // The trail byte of 表 is a backslash: an escape in byte mode, nothing in double-byte.
        {"\x95\\", remsg::kCharAfterBackslash, 3},
    };
    for (const TErrorCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        TREParser p(c.pattern, c.mode);
        // The loop catches the error itself, not with EXPECT_THROW, so that it can inspect the
        // message and position. A pattern that parses adds a failure but lets the remaining cases
        // run.
        try {
            p.parse();
            ADD_FAILURE() << "no error";
        } catch (const ERegExpParser& e) {
            EXPECT_STREQ(e.what(), c.message);
            // The position is one past the last character read. For "ab\\" that is 4, one past the
            // three-character pattern.
            EXPECT_EQ(e.position(), c.position);
        }
    }
}

TEST(REParser, ValidPatternsParse) {
    // Each literal is copied into a std::string. The cases cover the empty pattern, empty
    // alternatives, anchors in mid-pattern, and '-' at either edge of a class.
    for (const std::string p : {"", "a|", "()", "|", "(|)", "a^b", "a$b", "[a-]", "[-a]", "\\]",
                                "[\\]]", "^*", "$+", "[a-b-c]", "\\8\\9", "(((a)))"}) {
        SCOPED_TRACE(p);
        TREParser parser(p, TCharMode::cmByte);
        EXPECT_NO_THROW(parser.parse());
    }
    // In double-byte mode 0x95 0x5C is one character, so the trailing backslash byte is no escape.
    // The error table expects the same pattern in byte mode to throw kCharAfterBackslash.
    EXPECT_NO_THROW(TREParser("\x95\\", TCharMode::cmDoubleByte).parse());
}

TEST(REParser, EscapesDenoteTheirCharacters) {
    struct TCase {
        std::string pattern;
        std::vector<TCodeRange> leaves;
    };
    // "\\1234567" reads six octal digits, 123456 octal = 42798 = 0xA72E, and then '7' as a
    // literal. Likewise "\\x41423" reads hex 4142 and then '3'.
    const std::vector<TCase> cases = {
        {"\\x41", single({'A'})},
        {"\\x4", single({4})},
        {"\\x41423", single({'3', 0x4142})},  // four hex digits at most
        {"\\xfF", single({0xFF})},
        {"\\101", single({'A'})},
        {"\\0", single({0})},
        {"\\08", single({0, '8'})},
        {"\\177777", single({0xFFFF})},
        {"\\1234567", single({'7', 0xA72E})},  // six octal digits at most
        {"\\9", single({'9'})},
        {"\\.", single({'.'})},
        {"\\\\", single({'\\'})},
        {"\\b\\n\\r\\t", single({8, 9, 10, 13})},
        {"\\q", single({'q'})},
        {"[\\]\\-]", single({'-', ']'})},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        // Leaves come back ascending, not in pattern order: "\\b\\n\\r\\t" yields 8, 9, 10, 13.
        EXPECT_EQ(leavesOf(c.pattern), c.leaves);
    }
}

TEST(REParser, ClassesAndDoubleByteCharacters) {
    EXPECT_EQ(leavesOf("[a-]"), single({'-', 'a'}));
    EXPECT_EQ(leavesOf("[a-c]"), (std::vector<TCodeRange>{{'a', 'c'}}));
    // Byte mode: the two bytes of a double-byte character are two members.
    EXPECT_EQ(leavesOf("[\x82\xa0]"), single({0x82, 0xA0}));
    // Double-byte reading joins lead and trail into one code: 0x82, 0xA0 becomes 0x82A0.
    EXPECT_EQ(leavesOf("[\x82\xa0]", TCharMode::cmDoubleByte), single({0x82A0}));
    EXPECT_EQ(leavesOf("[\x82\xa0-\x82\xa2]", TCharMode::cmDoubleByte),
              (std::vector<TCodeRange>{{0x82A0, 0x82A2}}));
    EXPECT_EQ(leavesOf("\x95\\", TCharMode::cmDoubleByte), single({0x955C}));
    EXPECT_EQ(leavesOf("\\\x82\xa0", TCharMode::cmDoubleByte), single({0x82A0}));
}

TEST(REParser, NegatedClassIsComplementOfAnyCharacter) {
    // Never 0, LF or CR; the members cut the any-character set.
    EXPECT_EQ(leavesOf("[^a]"),
              (std::vector<TCodeRange>{{1, 9}, {11, 12}, {14, 'a' - 1}, {'a' + 1, 0xFCFC}}));
    // The any-character set 1..0xFCFC without 10 and 13 loses 0..5, 10, b..d and c. That leaves
    // {6,9}, {11,12}, {14,'a'} and {'e',0xFCFC}.
    EXPECT_EQ(leavesOf("[^\\n\\x00-\\5b-dc]"),
              (std::vector<TCodeRange>{{6, 9}, {11, 12}, {14, 'a'}, {'e', 0xFCFC}}));
    EXPECT_EQ(leavesOf("[^\\x0e-\\xfcfc]"), (std::vector<TCodeRange>{{1, 9}, {11, 12}}));
    // Nothing left: the factor matches nothing.
    TREParser p("[^\\x01-\\xfcfc]", TCharMode::cmByte);
    p.parse();
    // When the negation removes every code, the root becomes nkNothing rather than a node without
    // leaves.
    EXPECT_EQ(p.tree().node(p.tree().root()).kind, TREParseTree::TKind::nkNothing);
}

TEST(REParser, LeavesAreMadeDisjoint) {
    // Overlapping leaves are cut at each boundary: [a-z], m and [k-p] split into a-j, k-l, m, n-p
    // and q-z, and '.' adds the ranges outside them.
    const std::vector<TCodeRange> leaves = leavesOf("[a-z]|m|[k-p]|.");
    const std::vector<TCodeRange> expected = {{1, 9},     {11, 12},   {14, 'a' - 1},
                                              {'a', 'j'}, {'k', 'l'}, {'m', 'm'},
                                              {'n', 'p'}, {'q', 'z'}, {'z' + 1, 0xFCFC}};
    EXPECT_EQ(leaves, expected);
}

TEST(REParser, TreeShape) {
    using K = TREParseTree::TKind;
    TREParser p("ab+|c?", TCharMode::cmByte);
    p.parse();
    const TREParseTree& t = p.tree();
    const auto& root = t.node(t.root());
    ASSERT_EQ(root.kind, K::nkUnion);
    const auto& left = t.node(root.left);  // a, then b followed by b*
    ASSERT_EQ(left.kind, K::nkConcat);
    const auto& plus = t.node(left.right);
    ASSERT_EQ(plus.kind, K::nkConcat);
    EXPECT_EQ(t.node(plus.right).kind, K::nkClosure);
    // b+ is a concatenation of b with a closure whose operand is that same b node index.
    EXPECT_EQ(t.node(plus.right).left, plus.left);  // the same b node, shared
    const auto& question = t.node(root.right);
    ASSERT_EQ(question.kind, K::nkUnion);
    // c? is a union whose right side is the empty node.
    EXPECT_EQ(t.node(question.right).kind, K::nkEmpty);

    TREParser e("", TCharMode::cmByte);
    e.parse();
    EXPECT_EQ(e.tree().node(e.tree().root()).kind, K::nkEmpty);
}
