#include "analysis/WordNode.h"

#include <algorithm>

namespace corvex {

void TWordNode::add(std::string_view word) {
    auto it = m_counts.find(word);
    if (it == m_counts.end()) {
        m_counts.emplace(std::string(word), 1);
    } else {
        ++it->second;
    }
    ++m_total;
}

std::int32_t TWordNode::count(std::string_view word) const {
    const auto it = m_counts.find(word);
    return it == m_counts.end() ? 0 : it->second;
}

void TWordNode::clear() {
    m_counts.clear();
    m_total = 0;
}

std::vector<TWordNode::TEntry> TWordNode::inOrder() const {
    std::vector<TEntry> out;
    out.reserve(m_counts.size());
    for (const auto& [word, count] : m_counts)
        out.push_back({word, count});
    // string_view compares through char_traits<char>, which orders bytes as unsigned char.
    std::sort(out.begin(), out.end(),
              [](const TEntry& a, const TEntry& b) { return a.word < b.word; });
    return out;
}

std::vector<TWordNode::TOwnedEntry> TWordNode::takeInOrder() {
    std::vector<TOwnedEntry> out;
    out.reserve(m_counts.size());
    while (!m_counts.empty()) {
        auto node = m_counts.extract(m_counts.begin());
        out.push_back({std::move(node.key()), node.mapped()});
    }
    m_total = 0;
    std::sort(out.begin(), out.end(),
              [](const TOwnedEntry& a, const TOwnedEntry& b) { return a.word < b.word; });
    return out;
}

}  // namespace corvex
