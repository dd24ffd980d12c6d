#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace corvex {

// A count of byte strings for the corpus pass, where every word of every file goes through one
// add(). Open addressing over a power-of-two array of 32-byte slots; a word of up to 16 bytes
// (nearly every word of a text) lives in its slot, longer ones in an arena. Over a corpus of
// tens of thousands of distinct words most lookups of rarer words miss the cache, and a slot
// that holds the word itself costs one miss where a slot pointing at the word costs two; the
// pass also hashes a batch of words first and prefetches their slots (see prefetch()).
//
// Example: add("the"), add("cat"), add("the") gives size() 2, total() 3 and "the" counted 2.
class TWordTally {
  public:
    TWordTally();

    // Adds n to the word's count; a new word starts at n. An empty word is not counted.
    void add(std::string_view word, std::int64_t n = 1) { add(word, hash(word), n); }
    // The same with the word's hash() already known.
    void add(std::string_view word, std::uint64_t h, std::int64_t n) {
        if (word.empty()) return;
        TSlot& s = const_cast<TSlot&>(*find(word, h));
        m_total += n;
        if (s.length != 0)
            s.count += n;
        else
            store(s, word, h, n);
    }
    // Asks the processor to load the slot a word of this hash starts its search at.
    void prefetch(std::uint64_t h) const { __builtin_prefetch(&m_slots[h & (m_slots.size() - 1)]); }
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
            if (s.length != 0) visit(wordOf(s), s.count);
    }

    // Short words are read with at most two overlapping loads of fixed size (no byte loop, no
    // call); longer ones eight bytes at a time.
    static std::uint64_t hash(std::string_view word) {
        const char* p = word.data();
        const std::size_t n = word.size();
        std::uint64_t h = static_cast<std::uint64_t>(n) * kMultiplier;
        if (n >= 8) {
            std::size_t i = 0;
            for (; i + 8 <= n; i += 8)
                h = ((h << 5 | h >> 59) ^ load8(p + i)) * kMultiplier;
            if (i < n) h = ((h << 5 | h >> 59) ^ load8(p + n - 8)) * kMultiplier;
        } else if (n >= 4) {
            h = (h ^ (static_cast<std::uint64_t>(load4(p)) << 32 | load4(p + n - 4))) * kMultiplier;
        } else if (n > 0) {
            const auto byte = [p](std::size_t i) {
                return static_cast<std::uint64_t>(static_cast<unsigned char>(p[i]));
            };
            h = (h ^ (byte(0) << 16 | byte(n / 2) << 8 | byte(n - 1))) * kMultiplier;
        }
        // The slot index comes from the low bits, which a multiply mixes least.
        h ^= h >> 32;
        h *= 0xD6E8FEB86659FD93ull;
        h ^= h >> 29;
        return h;
    }

  private:
    static constexpr std::size_t kInlineBytes = 16;
    struct alignas(32) TSlot {
        std::int64_t count = 0;
        std::uint32_t tag = 0;     // high half of the hash
        std::uint32_t length = 0;  // 0: the slot is free (words are never empty)
        // The word, zero-padded, when it fits; else its offset in the arena.
        union {
            char bytes[kInlineBytes];
            std::uint64_t offset;
        };
    };
    static_assert(sizeof(TSlot) == 32);

    std::string_view wordOf(const TSlot& s) const {
        return s.length <= kInlineBytes ? std::string_view(s.bytes, s.length)
                                        : std::string_view(m_arena.data() + s.offset, s.length);
    }
    static constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    static std::uint64_t load8(const char* p) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }
    static std::uint32_t load4(const char* p) {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }

    // A slot's word against another of the same length: short words by two overlapping loads
    // of fixed size each (a call to memcmp cost more than the compare).
    bool sameBytes(const TSlot& s, std::string_view word) const {
        const char* p = word.data();
        const std::size_t n = word.size();
        if (n > kInlineBytes) return std::memcmp(m_arena.data() + s.offset, p, n) == 0;
        if (n >= 8) return load8(s.bytes) == load8(p) && load8(s.bytes + n - 8) == load8(p + n - 8);
        if (n >= 4) return load4(s.bytes) == load4(p) && load4(s.bytes + n - 4) == load4(p + n - 4);
        return s.bytes[0] == p[0] && s.bytes[n / 2] == p[n / 2] && s.bytes[n - 1] == p[n - 1];
    }
    // The word's slot, or the free slot where it would go.
    const TSlot* find(std::string_view word, std::uint64_t h) const {
        const std::size_t mask = m_slots.size() - 1;
        const auto tag = static_cast<std::uint32_t>(h >> 32);
        const auto length = static_cast<std::uint32_t>(word.size());
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            const TSlot& s = m_slots[i];
            if (s.length == 0) return &s;
            if (s.tag == tag && s.length == length && sameBytes(s, word)) return &s;
        }
    }
    // A new word into a free slot.
    void store(TSlot& s, std::string_view word, std::uint64_t h, std::int64_t n);
    void grow();

    std::vector<TSlot> m_slots;
    std::vector<char> m_arena;
    std::size_t m_used = 0;
    std::int64_t m_total = 0;
};

}  // namespace corvex
