#include "analysis/WordTally.h"

namespace corvex {

namespace {

constexpr std::size_t kInitialSlots = 1024;

}  // namespace

TWordTally::TWordTally() : m_slots(kInitialSlots) {}

void TWordTally::store(TSlot& s, std::string_view word, std::uint64_t h, std::int64_t n) {
    s.count = n;
    s.tag = static_cast<std::uint32_t>(h >> 32);
    s.length = static_cast<std::uint32_t>(word.size());
    if (word.size() <= kInlineBytes) {
        std::memset(s.bytes, 0, kInlineBytes);
        std::memcpy(s.bytes, word.data(), word.size());
    } else {
        s.offset = m_arena.size();
        m_arena.insert(m_arena.end(), word.begin(), word.end());
    }
    // At most half full, so a probe stays short.
    if (++m_used * 2 > m_slots.size()) grow();
}

void TWordTally::grow() {
    std::vector<TSlot> old(m_slots.size() * 2);
    old.swap(m_slots);
    const std::size_t mask = m_slots.size() - 1;
    for (const TSlot& s : old) {
        if (s.length == 0) continue;
        // The slot keeps only the high half of the hash; the index needs the whole.
        std::size_t i = hash(wordOf(s)) & mask;
        while (m_slots[i].length != 0)
            i = (i + 1) & mask;
        m_slots[i] = s;
    }
}

std::int64_t TWordTally::count(std::string_view word) const {
    if (word.empty()) return 0;
    return find(word, hash(word))->count;
}

void TWordTally::merge(const TWordTally& other) {
    other.forEach([this](std::string_view word, std::int64_t n) { add(word, n); });
}

}  // namespace corvex
