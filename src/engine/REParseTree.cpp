#include "engine/REParseTree.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "common/MessageCatalog.h"
#include "engine/EngineErrors.h"

namespace corvex {

namespace {

// Far above any pattern a person writes; what it stops is a pathological text (thousands
// of overlapping ranges) whose normalized tree would take hundreds of megabytes.
constexpr std::size_t kMaxNodes = 2'000'000;

}  // namespace

TREParseTree::TNodeId TREParseTree::add(const TNode& node) {
    if (m_nodes.size() >= kMaxNodes) throw EPatternTooComplex(kPatternTooComplexMessage);
    m_nodes.push_back(node);
    return static_cast<TNodeId>(m_nodes.size() - 1);
}

TREParseTree::TNodeId TREParseTree::leaf(TCode lo, TCode hi) {
    const auto key = std::make_pair(lo, hi);
    if (auto it = m_leaves.find(key); it != m_leaves.end()) return it->second;
    const TNodeId id = add({TKind::nkLeaf, {lo, hi}, kNoNode, kNoNode});
    m_leaves.emplace(key, id);
    return id;
}

TREParseTree::TNodeId TREParseTree::lineHead() {
    return add({TKind::nkLineHead, {'^', '^'}, kNoNode, kNoNode});
}

TREParseTree::TNodeId TREParseTree::lineTail() {
    return add({TKind::nkLineTail, {'$', '$'}, kNoNode, kNoNode});
}

TREParseTree::TNodeId TREParseTree::concat(TNodeId left, TNodeId right) {
    return add({TKind::nkConcat, {}, left, right});
}

TREParseTree::TNodeId TREParseTree::makeUnion(TNodeId left, TNodeId right) {
    // The parser never asks for this; a missing child would be a fault of the engine.
    if (left == kNoNode || right == kNoNode)
        throw std::logic_error(std::string("TREParseTree : ") +
                               designedText(TMsgId::ParseTreeFault));
    return add({TKind::nkUnion, {}, left, right});
}

TREParseTree::TNodeId TREParseTree::closure(TNodeId child) {
    return add({TKind::nkClosure, {}, child, kNoNode});
}

TREParseTree::TNodeId TREParseTree::empty() {
    return add({TKind::nkEmpty, {}, kNoNode, kNoNode});
}

TREParseTree::TNodeId TREParseTree::nothing() {
    return add({TKind::nkNothing, {}, kNoNode, kNoNode});
}

TREParseTree::TNodeId TREParseTree::anyCharacter() {
    // One node for every "." of the pattern: the leaves are shared anyway, and after
    // normalization each dot costs one transition per piece, not one union chain each.
    if (m_any != kNoNode) return m_any;
    TNodeId u = kNoNode;
    for (const TCodeRange& r : kAnyCharacterRanges) {
        const TNodeId l = leaf(r.lo, r.hi);
        u = u == kNoNode ? l : makeUnion(u, l);
    }
    m_any = u;
    return u;
}

std::vector<TCodeRange> TREParseTree::leafRanges() const {
    std::vector<TCodeRange> out;
    out.reserve(m_leaves.size());
    for (const auto& [key, id] : m_leaves)
        out.push_back({key.first, key.second});
    return out;
}

void TREParseTree::normalizeLeaves() {
    // Cutting every leaf at every leaf boundary that falls inside it gives the same pieces
    // as splitting overlapping pairs until none overlap, in O(n log n) instead of O(n^2)
    // rounds.
    std::vector<std::uint32_t> bounds;
    bounds.reserve(m_leaves.size() * 2);
    for (const auto& [key, id] : m_leaves) {
        bounds.push_back(key.first);
        bounds.push_back(static_cast<std::uint32_t>(key.second) + 1);
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());

    std::vector<std::pair<std::pair<TCode, TCode>, TNodeId>> original(m_leaves.begin(),
                                                                      m_leaves.end());
    for (const auto& [key, id] : original) {
        const std::uint32_t lo = key.first;
        const std::uint32_t hi = key.second;
        auto cut = std::upper_bound(bounds.begin(), bounds.end(), lo);
        if (cut == bounds.end() || *cut > hi) continue;  // nothing inside: stays one leaf
        m_leaves.erase(key);
        TNodeId u = kNoNode;
        std::uint32_t pieceLo = lo;
        for (;;) {
            const bool last = cut == bounds.end() || *cut > hi;
            const std::uint32_t pieceHi = last ? hi : *cut - 1;
            const TNodeId piece = leaf(static_cast<TCode>(pieceLo), static_cast<TCode>(pieceHi));
            u = u == kNoNode ? piece : makeUnion(u, piece);
            if (last) break;
            pieceLo = *cut++;
        }
        // The split leaf becomes the union in place, so every node that referred to it
        // now refers to its pieces.
        m_nodes[static_cast<std::size_t>(id)] = m_nodes[static_cast<std::size_t>(u)];
    }
}

std::vector<TCodeRange> TREParseTree::complementOfAny(std::vector<TCodeRange> members) {
    std::sort(members.begin(), members.end(),
              [](const TCodeRange& a, const TCodeRange& b) { return a.lo < b.lo; });
    std::vector<TCodeRange> out;
    for (const TCodeRange& any : kAnyCharacterRanges) {
        std::uint32_t from = any.lo;  // the first character not yet placed
        for (const TCodeRange& m : members) {
            if (m.hi < from) continue;
            if (m.lo > any.hi) break;
            if (m.lo > from)
                out.push_back({static_cast<TCode>(from), static_cast<TCode>(m.lo - 1)});
            from = std::max<std::uint32_t>(from, static_cast<std::uint32_t>(m.hi) + 1);
            if (from > any.hi) break;
        }
        if (from <= any.hi) out.push_back({static_cast<TCode>(from), any.hi});
    }
    return out;
}

}  // namespace corvex
