#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvex {

// Hashing of byte strings that finds a std::string key from a string_view without building one.
// Not declared noexcept on purpose: the standard library then keeps each entry's hash code, so a
// lookup compares codes before bytes and a rehash does not hash every word again (counting a
// million patterns took twice as long without it).
struct TWordHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// The word-count tree: one entry per distinct word (byte string, nothing folded here) with the
// number of times it was added. Words come out in ascending unsigned byte order, a proper prefix
// first. Counting goes through a hash table, so the cost does not depend on the order the words
// arrive in (a sorted dictionary file costs what a shuffled one does); only the walk sorts.
class TWordNode {
  public:
    struct TEntry {
        std::string_view word;
        std::int32_t count;
    };

    // Adds 1 to the word's count; a new word starts at 1.
    void add(std::string_view word);
    // 0 for a word never added.
    std::int32_t count(std::string_view word) const;
    bool contains(std::string_view word) const { return m_counts.find(word) != m_counts.end(); }

    std::size_t size() const { return m_counts.size(); }
    bool empty() const { return m_counts.empty(); }
    // Sum of every count.
    std::int64_t total() const { return m_total; }
    void clear();

    // Every word with its count in ascending byte order. The views live as long as the tree is
    // not changed.
    std::vector<TEntry> inOrder() const;

    struct TOwnedEntry {
        std::string word;
        std::int32_t count;
    };
    // Every word with its count in ascending byte order, moved out of the tree, which is left
    // empty (a table made from a large count need not copy its words).
    std::vector<TOwnedEntry> takeInOrder();

  private:
    std::unordered_map<std::string, std::int32_t, TWordHash, std::equal_to<>> m_counts;
    std::int64_t m_total = 0;
};

}  // namespace corvex
