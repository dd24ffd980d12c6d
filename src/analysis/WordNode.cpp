/*
 * Counts distinct byte strings in an open-addressed hash table. Each slot holds a word's hash, its
 * offset and length in m_bytes, and its count, while the words' bytes sit back to back in m_bytes.
 * add grows the table before probing, so it stays at most half full, then either raises the found
 * slot's count or fills the empty slot and appends the bytes. inOrder collects the occupied slots,
 * sorts them by an eight-byte prefix key and then by full bytes, and returns views into m_bytes.
 * takeInOrder copies those views into strings before clear releases the bytes they point into.
 */
#include "analysis/WordNode.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace corvex {

namespace {

std::uint64_t hashOf(std::string_view word) {
    return std::hash<std::string_view>{}(word);
}

// The word's first eight bytes as a big-endian number, missing bytes as zero: two words whose
// keys differ compare as their keys do, so most comparisons of a sort never read the words.
std::uint64_t sortKey(std::string_view word) {
    std::uint64_t key = 0;
    const std::size_t n = std::min<std::size_t>(word.size(), 8);
    for (std::size_t i = 0; i < n; ++i)
        key |= static_cast<std::uint64_t>(static_cast<unsigned char>(word[i])) << (56 - 8 * i);
    return key;
}

struct TKeyed {
    std::uint64_t key;
    std::string_view word;
    std::int32_t count;
};

// string_view compares through char_traits<char>, which orders bytes as unsigned char.
void sortKeyed(std::vector<TKeyed>& entries) {
    std::sort(entries.begin(), entries.end(), [](const TKeyed& a, const TKeyed& b) {
        // Equal keys mean the first eight bytes match, or one word has zero bytes where the other
        // ends; the full byte compare settles those.
        if (a.key != b.key) return a.key < b.key;
        return a.word < b.word;
    });
}

}  // namespace

std::size_t TWordNode::find(std::string_view word, std::uint64_t hash) const {
    const std::size_t mask = m_slots.size() - 1;
    // The mask works because the size is always a power of two. The probe ends because the table
    // is at most half full, so some slot is empty.
    for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
        const TSlot& s = m_slots[i];
        // Every stored word has a count of at least 1, so a count of 0 can only be a free slot.
        if (s.count == 0) return i;
        if (s.hash == hash && s.length == word.size() &&
            (word.empty() || std::memcmp(m_bytes.data() + s.offset, word.data(), word.size()) == 0))
            return i;
    }
}

void TWordNode::grow() {
    std::vector<TSlot> old = std::move(m_slots);
    // The first growth gives 1024 slots and each later one doubles, which keeps the size a power
    // of two.
    m_slots.assign(old.empty() ? 1024 : old.size() * 2, TSlot{});
    const std::size_t mask = m_slots.size() - 1;
    for (const TSlot& s : old) {
        if (s.count == 0) continue;
        // Slots are placed again by their stored hash, and m_bytes is untouched, so every offset
        // stays valid.
        std::size_t i = static_cast<std::size_t>(s.hash) & mask;
        while (m_slots[i].count != 0)
            i = (i + 1) & mask;
        m_slots[i] = s;
    }
}

void TWordNode::add(std::string_view word) {
    // Growing happens before find because grow moves slots and would leave the reference s
    // dangling. Example: with 512 words in 1024 slots, 513 * 2 = 1026 > 1024, so the table grows
    // to 2048.
    if ((m_size + 1) * 2 > m_slots.size()) grow();
    const std::uint64_t hash = hashOf(word);
    TSlot& s = m_slots[find(word, hash)];
    ++m_total;
    if (s.count != 0) {
        ++s.count;
        return;
    }
    s.hash = hash;
    // This is where the next line appends the bytes.
    s.offset = m_bytes.size();
    s.length = static_cast<std::uint32_t>(word.size());
    s.count = 1;
    m_bytes.insert(m_bytes.end(), word.begin(), word.end());
    ++m_size;
}

std::int32_t TWordNode::count(std::string_view word) const {
    // A new or cleared tree has no slots, and find needs at least one.
    if (m_slots.empty()) return 0;
    return m_slots[find(word, hashOf(word))].count;
}

void TWordNode::clear() {
    // All slots are dropped, so the next add grows back to 1024.
    m_slots.clear();
    m_bytes.clear();
    m_size = 0;
    m_total = 0;
}

std::vector<TWordNode::TEntry> TWordNode::inOrder() const {
    std::vector<TKeyed> keyed;
    keyed.reserve(m_size);
    for (const TSlot& s : m_slots)
        if (s.count != 0) keyed.push_back({sortKey(wordAt(s)), wordAt(s), s.count});
    sortKeyed(keyed);
    std::vector<TEntry> out;
    out.reserve(keyed.size());
    for (const TKeyed& k : keyed)
        out.push_back({k.word, k.count});
    return out;
}

std::vector<TWordNode::TOwnedEntry> TWordNode::takeInOrder() {
    std::vector<TOwnedEntry> out;
    {
        // The scope ends the views before clear frees the bytes behind them.
        const std::vector<TEntry> sorted = inOrder();
        out.reserve(sorted.size());
        for (const TEntry& e : sorted)
            out.push_back({std::string(e.word), e.count});
    }
    clear();
    return out;
}

}  // namespace corvex
