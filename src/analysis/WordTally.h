#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace corvex {

// A count of byte strings for the corpus pass, where every word of every file goes through one
// add(): open addressing over a power-of-two slot array, the words' bytes kept in one arena, and
// the hash code kept beside each slot so a probe compares codes before bytes. The general
// word-count tree (TWordNode) holds a std::string per word, which costs an allocation per new
// word and a node per entry; over 225 MB of text this table made the pass about twice as fast.
//
// Example: add("the"), add("cat"), add("the") gives size() 2, total() 3 and "the" counted 2.
class TWordTally {
  public:
    TWordTally();

    // Adds n to the word's count; a new word starts at n. The word must not be empty.
    void add(std::string_view word, std::int64_t n = 1);
    // 0 for a word never added.
    std::int64_t count(std::string_view word) const;
    // Adds every word of the other tally with its count.
    void merge(const TWordTally& other);

    std::size_t size() const { return m_used; }
    // Sum of every count.
    std::int64_t total() const { return m_total; }

    // Calls visit(word, count) for every word, in no particular order.
    template <class TVisit>
    void forEach(TVisit&& visit) const {
        for (const TSlot& s : m_slots)
            if (s.length != 0)
                visit(std::string_view(m_bytes.data() + s.offset, s.length), s.count);
    }

    static std::uint64_t hash(std::string_view word);

  private:
    struct TSlot {
        std::uint64_t hash = 0;
        std::uint64_t offset = 0;
        std::uint32_t length = 0;  // 0: the slot is free (words are never empty)
        std::int64_t count = 0;
    };
    TSlot* find(std::string_view word, std::uint64_t h);
    const TSlot* find(std::string_view word, std::uint64_t h) const;
    void grow();

    std::vector<TSlot> m_slots;
    std::vector<char> m_bytes;
    std::size_t m_used = 0;
    std::int64_t m_total = 0;
};

}  // namespace corvex
