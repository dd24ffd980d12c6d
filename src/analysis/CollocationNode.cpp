/*
 * Counts each folded word's occurrences per position in a hash map, updating the range totals as
 * words are added, and hands the entries out sorted by word for the table to number.
 */
#include "analysis/CollocationNode.h"

#include <algorithm>

namespace corvex {

void TCollocationNode::add(std::string_view word, int index) {
    if (index < 0 || index >= kPositionCount) return;
    auto it = m_nodes.find(word);
    // Lookup by string_view (std::equal_to<> allows it), so a std::string is built only for a word
    // not yet seen.
    if (it == m_nodes.end()) it = m_nodes.emplace(std::string(word), TCounts{}).first;
    TCounts& c = it->second;
    ++c.positions[static_cast<std::size_t>(index)];
    if (m_range.contains(index)) {
        ++c.total;
        if (isLeftPosition(index)) ++c.totalLeft;
        if (isRightPosition(index)) ++c.totalRight;
    }
}

const TCollocationNode::TCounts* TCollocationNode::find(std::string_view word) const {
    const auto it = m_nodes.find(word);
    return it == m_nodes.end() ? nullptr : &it->second;
}

std::vector<TCollocationNode::TEntry> TCollocationNode::inOrder() const {
    std::vector<TEntry> out;
    out.reserve(m_nodes.size());
    for (const auto& [word, counts] : m_nodes)
        out.push_back({word, &counts});
    // string_view comparison compares char as unsigned bytes, which gives the byte order; the
    // entries point into the map, so any later add may invalidate them.
    std::sort(out.begin(), out.end(),
              [](const TEntry& a, const TEntry& b) { return a.word < b.word; });
    return out;
}

}  // namespace corvex
