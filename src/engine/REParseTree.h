#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "engine/RETypes.h"

namespace corvex {

// The parse tree of a pattern. Nodes live in one vector and refer to each other by index,
// so the tree frees everything at once and a partly built tree needs no clean-up. A node
// may be referred to more than once ("x+" is x followed by x*): the tree is a DAG.
class TREParseTree {
  public:
    enum class TKind : std::uint8_t {
        nkLeaf,      // the characters range.lo..range.hi
        nkLineHead,  // "^": an anchor at the start of the pattern, else the character "^"
        nkLineTail,  // "$": an anchor at the end of the pattern, else the character "$"
        nkConcat,
        nkUnion,
        nkClosure,
        nkEmpty,    // matches the empty string
        nkNothing,  // matches nothing: a negated class that leaves no character
    };

    using TNodeId = std::int32_t;
    static constexpr TNodeId kNoNode = -1;

    struct TNode {
        TKind kind = TKind::nkEmpty;
        TCodeRange range;
        TNodeId left = kNoNode;
        TNodeId right = kNoNode;
    };

    // Leaves are shared: asking for a range that exists returns the existing leaf.
    TNodeId leaf(TCode lo, TCode hi);
    TNodeId lineHead();
    TNodeId lineTail();
    TNodeId concat(TNodeId left, TNodeId right);
    TNodeId makeUnion(TNodeId left, TNodeId right);
    TNodeId closure(TNodeId child);
    TNodeId empty();
    TNodeId nothing();
    // The union of the three ranges of "." (everything but 0, LF and CR).
    TNodeId anyCharacter();

    // Makes the leaves pairwise disjoint: a leaf that overlaps another is cut at every
    // boundary of the leaves inside it and becomes the union of its pieces, so every
    // character falls into at most one leaf.
    void normalizeLeaves();

    void setRoot(TNodeId root) { m_root = root; }
    TNodeId root() const { return m_root; }
    const TNode& node(TNodeId id) const { return m_nodes[static_cast<std::size_t>(id)]; }
    std::size_t nodeCount() const { return m_nodes.size(); }
    // The ranges of the current leaves, ascending.
    std::vector<TCodeRange> leafRanges() const;

    // The ranges of the any-character set that no member covers, ascending; members may
    // overlap and come in any order.
    static std::vector<TCodeRange> complementOfAny(std::vector<TCodeRange> members);

  private:
    TNodeId add(const TNode& node);

    std::vector<TNode> m_nodes;
    std::map<std::pair<TCode, TCode>, TNodeId> m_leaves;
    TNodeId m_root = kNoNode;
    TNodeId m_any = kNoNode;
};

}  // namespace corvex
