/*
 * Turns a pattern into a TREParseTree by recursive descent, with one method per grammar rule. Each
 * method starts with its first token already in m_token and returns with the first token after
 * what it consumed. parse() primes that look-ahead, parses one alternation and then requires the
 * end token. factor() is where nesting recurses: through alternation() for groups and through the
 * two class readers for brackets. Every error goes through fail(), which throws with the scanner's
 * current position, so parse() either finishes the tree or leaves by exception.
 */
#include "engine/REParser.h"

#include "engine/EngineErrors.h"

namespace corvex {

namespace {

// Each level of "(" costs four stack frames; 1000 levels stay far inside any thread's stack
// while no pattern a person writes comes near.
constexpr int kMaxDepth = 1000;

}  // namespace

TREParser::TREParser(std::string_view pattern, TCharMode mode)
    : m_pattern(pattern), m_scanner(m_pattern, mode) {}

void TREParser::fail(const char* message) const {
    throw ERegExpParser(message, m_scanner.position());
}

void TREParser::parse() {
    advance();
    const TNodeId root = alternation();
    // An unmatched ")" ends the top alternation early and is caught here, as in "a)b".
    if (m_token.kind != TRETokenKind::tkEnd) fail(remsg::kExtraCharacters);
    m_tree.setRoot(root);
    // Normalizing waits until the whole tree exists, because a later class can overlap a leaf made
    // earlier, as in "a[a-z]".
    m_tree.normalizeLeaves();
}

bool TREParser::atSequenceEnd() const {
    return m_token.kind == TRETokenKind::tkBar || m_token.kind == TRETokenKind::tkClose ||
           m_token.kind == TRETokenKind::tkEnd;
}

TREParser::TNodeId TREParser::alternation() {
    // Each "(" comes back here through factor(). The depth is restored only on a normal return,
    // since an exception ends the whole parse.
    if (++m_depth > kMaxDepth) throw EPatternTooComplex(kPatternTooComplexMessage);
    TNodeId node = sequence();
    while (m_token.kind == TRETokenKind::tkBar) {
        advance();
        node = m_tree.makeUnion(node, sequence());
    }
    --m_depth;
    return node;
}

TREParser::TNodeId TREParser::sequence() {
    // An empty alternative, as in "a|" or "()", becomes the empty-string node.
    if (atSequenceEnd()) return m_tree.empty();
    TNodeId node = postfix();
    while (!atSequenceEnd())
        node = m_tree.concat(node, postfix());
    return node;
}

TREParser::TNodeId TREParser::postfix() {
    const TNodeId x = factor();
    // Only one quantifier is taken. In "a**" the second star reaches factor() and fails there with
    // kNeedFactor.
    switch (m_token.kind) {
        case TRETokenKind::tkStar:
            advance();
            return m_tree.closure(x);
        case TRETokenKind::tkPlus:
            advance();
            // The node x is referred to twice rather than rebuilt, so the concat and the closure
            // share it.
            return m_tree.concat(x, m_tree.closure(x));
        case TRETokenKind::tkQuestion:
            advance();
            return m_tree.makeUnion(x, m_tree.empty());
        default:
            return x;
    }
}

TREParser::TNodeId TREParser::factor() {
    TNodeId node = TREParseTree::kNoNode;
    switch (m_token.kind) {
        case TRETokenKind::tkCharacter:
            node = m_tree.leaf(m_token.code, m_token.code);
            break;
        case TRETokenKind::tkOpen:
            advance();
            node = alternation();
            if (m_token.kind != TRETokenKind::tkClose) fail(remsg::kNeedRightParen);
            break;
        case TRETokenKind::tkClassOpen:
            node = charClass();
            if (m_token.kind != TRETokenKind::tkClassClose) fail(remsg::kNeedRightBracket);
            break;
        case TRETokenKind::tkNegatedClassOpen:
            node = negatedClass();
            break;
        case TRETokenKind::tkDot:
            node = m_tree.anyCharacter();
            break;
        case TRETokenKind::tkLineHead:
            node = m_tree.lineHead();
            break;
        case TRETokenKind::tkLineTail:
            node = m_tree.lineTail();
            break;
        default:
            fail(remsg::kNeedFactor);
    }
    // Every accepted factor stops on its last token (the character, ")" or "]"), and this advance
    // steps past it. Both class readers also stop on their "]".
    advance();
    return node;
}

TREParser::TNodeId TREParser::charClass() {
    advance();
    // "[]" and "[^]" are rejected because the scanner always reports the first "]" as the close.
    if (m_token.kind == TRETokenKind::tkClassClose) fail(remsg::kBadClass);
    TNodeId node = TREParseTree::kNoNode;
    while (m_token.kind != TRETokenKind::tkClassClose) {
        const TCode hi = m_token.kind == TRETokenKind::tkRange ? m_token.upper : m_token.code;
        const TNodeId l = m_tree.leaf(m_token.code, hi);
        // Members are joined left-associatively and may overlap, as in "[a-ca]". normalizeLeaves
        // later cuts them apart.
        node = node == TREParseTree::kNoNode ? l : m_tree.makeUnion(node, l);
        advance();
    }
    return node;
}

TREParser::TNodeId TREParser::negatedClass() {
    advance();
    if (m_token.kind == TRETokenKind::tkClassClose) fail(remsg::kBadClass);
    std::vector<TCodeRange> members;
    while (m_token.kind != TRETokenKind::tkClassClose) {
        const TCode hi = m_token.kind == TRETokenKind::tkRange ? m_token.upper : m_token.code;
        members.push_back({m_token.code, hi});
        advance();
    }
    // For example, "[^a]" leaves 1-9, 11-12, 14-96 and 98-0xFCFC, and each range becomes a leaf
    // joined by union.
    const std::vector<TCodeRange> rest = TREParseTree::complementOfAny(std::move(members));
    // Members covering every character leave nothing: the factor then matches nothing,
    // like a class with no members would.
    if (rest.empty()) return m_tree.nothing();
    TNodeId node = TREParseTree::kNoNode;
    for (const TCodeRange& r : rest) {
        const TNodeId l = m_tree.leaf(r.lo, r.hi);
        node = node == TREParseTree::kNoNode ? l : m_tree.makeUnion(node, l);
    }
    return node;
}

}  // namespace corvex
