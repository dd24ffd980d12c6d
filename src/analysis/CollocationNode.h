#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/WordNode.h"
#include "analysis/WordPositions.h"

namespace corvex {

// The collocation tree of the sheet count: one entry per distinct (already folded) word with its
// count at each of the eleven positions, whatever the range, and its totals over the range the
// tree was made for. Words come out in ascending unsigned byte order.
class TCollocationNode {
  public:
    struct TCounts {
        std::int32_t total = 0;       // positions inside the range, PK included
        std::int32_t totalLeft = 0;   // left positions inside the range
        std::int32_t totalRight = 0;  // right positions inside the range
        std::array<std::int32_t, kPositionCount> positions{};
    };
    struct TEntry {
        std::string_view word;
        const TCounts* counts;
    };

    explicit TCollocationNode(TPositionRange range) : m_range(range) {}

    // One occurrence of the word at a position index (0..10).
    void add(std::string_view word, int index);
    // nullptr for a word never added.
    const TCounts* find(std::string_view word) const;

    std::size_t size() const { return m_nodes.size(); }
    TPositionRange range() const { return m_range; }
    void clear() { m_nodes.clear(); }

    // Every word in ascending byte order; valid while the tree is not changed.
    std::vector<TEntry> inOrder() const;

  private:
    TPositionRange m_range;
    std::unordered_map<std::string, TCounts, TWordHash, std::equal_to<>> m_nodes;
};

}  // namespace corvex
