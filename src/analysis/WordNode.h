#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace corvex {

// Hashing of byte strings that finds a std::string key from a string_view without building one.
// Not declared noexcept on purpose: the standard library then keeps each entry's hash code, so a
// lookup compares codes before bytes and a rehash does not hash every word again.
struct TWordHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// The word-count tree: one entry per distinct word (byte string, nothing folded here) with the
// number of times it was added. Words come out in ascending unsigned byte order, a proper prefix
// first. Counting goes through a hash table, so the cost does not depend on the order the words
// arrive in (a sorted dictionary file costs what a shuffled one does); only the walk sorts.
//
// The table is open-addressed: the words' bytes stand one after another in one block, and each
// slot keeps a word's hash code, where its bytes are and its count. A lookup compares hash
// codes before bytes, a new word costs no allocation of its own, and growing the table moves
// slots, never words.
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
    bool contains(std::string_view word) const { return count(word) != 0; }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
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
    // Every word with its count in ascending byte order, copied out of the tree, which is left
    // empty.
    std::vector<TOwnedEntry> takeInOrder();

  private:
    struct TSlot {
        std::uint64_t hash = 0;
        std::uint64_t offset = 0;  // of the word's first byte in m_bytes
        std::uint32_t length = 0;
        std::int32_t count = 0;  // 0: empty slot
    };

    std::string_view wordAt(const TSlot& s) const {
        return {m_bytes.data() + s.offset, static_cast<std::size_t>(s.length)};
    }
    // The slot holding the word, or the empty slot where it would go.
    std::size_t find(std::string_view word, std::uint64_t hash) const;
    void grow();

    std::vector<TSlot> m_slots;  // a power of two in size, at most half full
    std::vector<char> m_bytes;   // every word's bytes, one after another
    std::size_t m_size = 0;
    std::int64_t m_total = 0;
};

}  // namespace corvex
