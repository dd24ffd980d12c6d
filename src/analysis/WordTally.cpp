#include "analysis/WordTally.h"

#include <cstring>

namespace corvex {

namespace {

constexpr std::size_t kInitialSlots = 1024;
constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

std::uint64_t rotateLeft(std::uint64_t v, int bits) {
    return (v << bits) | (v >> (64 - bits));
}

}  // namespace

TWordTally::TWordTally() : m_slots(kInitialSlots) {}

// Eight bytes at a time with a multiply per word of eight: words are short, so a hash that needs
// setup per call (or a byte loop) would cost more than the probe.
std::uint64_t TWordTally::hash(std::string_view word) {
    std::uint64_t h = static_cast<std::uint64_t>(word.size()) * kMultiplier;
    const char* p = word.data();
    std::size_t n = word.size();
    while (n >= 8) {
        std::uint64_t chunk;
        std::memcpy(&chunk, p, 8);
        h = (rotateLeft(h, 5) ^ chunk) * kMultiplier;
        p += 8;
        n -= 8;
    }
    if (n > 0) {
        std::uint64_t chunk = 0;
        std::memcpy(&chunk, p, n);
        h = (rotateLeft(h, 5) ^ chunk) * kMultiplier;
    }
    // The slot index comes from the low bits, which a multiply mixes least.
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 29;
    return h;
}

const TWordTally::TSlot* TWordTally::find(std::string_view word, std::uint64_t h) const {
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        const TSlot& s = m_slots[i];
        if (s.length == 0) return &s;
        if (s.hash == h && s.length == word.size() &&
            std::memcmp(m_bytes.data() + s.offset, word.data(), word.size()) == 0)
            return &s;
    }
}

TWordTally::TSlot* TWordTally::find(std::string_view word, std::uint64_t h) {
    return const_cast<TSlot*>(static_cast<const TWordTally*>(this)->find(word, h));
}

void TWordTally::grow() {
    std::vector<TSlot> old(m_slots.size() * 2);
    old.swap(m_slots);
    const std::size_t mask = m_slots.size() - 1;
    for (const TSlot& s : old) {
        if (s.length == 0) continue;
        std::size_t i = s.hash & mask;
        while (m_slots[i].length != 0)
            i = (i + 1) & mask;
        m_slots[i] = s;
    }
}

void TWordTally::add(std::string_view word, std::int64_t n) {
    if (word.empty()) return;
    const std::uint64_t h = hash(word);
    TSlot* s = find(word, h);
    m_total += n;
    if (s->length != 0) {
        s->count += n;
        return;
    }
    s->hash = h;
    s->offset = m_bytes.size();
    s->length = static_cast<std::uint32_t>(word.size());
    s->count = n;
    m_bytes.insert(m_bytes.end(), word.begin(), word.end());
    // At most half full, so a probe stays short.
    if (++m_used * 2 > m_slots.size()) grow();
}

std::int64_t TWordTally::count(std::string_view word) const {
    if (word.empty()) return 0;
    return find(word, hash(word))->count;
}

void TWordTally::merge(const TWordTally& other) {
    other.forEach([this](std::string_view word, std::int64_t n) { add(word, n); });
}

}  // namespace corvex
