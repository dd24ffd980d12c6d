/*
 * Builds the sorted word list of a corpus from a tally or from loose entries, and answers lookups
 * by binary search. Both constructors end in sortAndSum(). After it, entries are in ascending
 * unsigned byte order and each word appears once, which frequency() and prefixFrequency() rely on.
 * folded() rebuilds a list through the entries constructor, so words that fold alike merge there,
 * and it copies the encoding evidence fields across.
 */
#include "analysis/CorpusWordList.h"

#include <algorithm>

#include "analysis/WordPositions.h"
#include "analysis/WordTally.h"

namespace corvex {

namespace {

// A proper prefix sorts first, and a byte such as 0xE9 sorts after 'z' (0x7A) rather than before
// 'A'.
bool byteLess(std::string_view a, std::string_view b) {
    // std::string_view compares char, which is signed here; the list orders unsigned bytes.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

}  // namespace

TCorpusWordList::TCorpusWordList(const TWordTally& tally) {
    m_entries.reserve(tally.size());
    tally.forEach([this](std::string_view word, std::int64_t n) {
        m_entries.push_back({std::string(word), n});
    });
    sortAndSum();
}

TCorpusWordList::TCorpusWordList(std::vector<TEntry> entries) : m_entries(std::move(entries)) {
    sortAndSum();
}

// Sorting puts equal words side by side, so one pass merges them. The total adds every entry
// before merging. Example: the 1, cat 1, the 1 sorts to cat 1, the 1, the 1 and merges to cat 1,
// the 2, with total 3.
void TCorpusWordList::sortAndSum() {
    std::sort(m_entries.begin(), m_entries.end(),
              [](const TEntry& a, const TEntry& b) { return byteLess(a.word, b.word); });
    std::vector<TEntry> merged;
    merged.reserve(m_entries.size());
    m_total = 0;
    for (TEntry& e : m_entries) {
        m_total += e.count;
        if (!merged.empty() && merged.back().word == e.word)
            merged.back().count += e.count;
        else
            merged.push_back(std::move(e));
    }
    m_entries = std::move(merged);
}

// lower_bound must use the same comparator as the sort. Only an exact match counts, so "ca"
// against cat 2 gives 0.
std::int64_t TCorpusWordList::frequency(std::string_view word) const {
    auto it =
        std::lower_bound(m_entries.begin(), m_entries.end(), word,
                         [](const TEntry& e, std::string_view w) { return byteLess(e.word, w); });
    return it != m_entries.end() && it->word == word ? it->count : 0;
}

// Words beginning with the prefix sort together, starting at or after the prefix itself, so the
// sum runs from lower_bound until a word stops matching. Example: "ca" over cab 1, cat 2, dog 4
// gives 3. An empty prefix sums every entry, which equals total().
std::int64_t TCorpusWordList::prefixFrequency(std::string_view prefix) const {
    auto it =
        std::lower_bound(m_entries.begin(), m_entries.end(), prefix,
                         [](const TEntry& e, std::string_view w) { return byteLess(e.word, w); });
    std::int64_t sum = 0;
    for (; it != m_entries.end() && std::string_view(it->word).substr(0, prefix.size()) == prefix;
         ++it)
        sum += it->count;
    return sum;
}

TCorpusWordList TCorpusWordList::folded(TTextEncoding encoding) const {
    std::vector<TEntry> entries;
    entries.reserve(m_entries.size());
    for (const TEntry& e : m_entries) {
        TEntry f{e.word, e.count};
        foldCountedWord(f.word, encoding);
        entries.push_back(std::move(f));
    }
    TCorpusWordList list(std::move(entries));
    // These fields do not come from the entries, and the constructor leaves them at their
    // defaults, so they are copied here.
    list.shiftJisFiles = shiftJisFiles;
    list.otherHighFiles = otherHighFiles;
    list.utf8 = utf8;
    list.shiftJisWords = shiftJisWords;
    return list;
}

// Returns indexes into entries() rather than copies. Example: cat 2, saw 1, the 2 gives 0, 2, 1.
std::vector<std::size_t> TCorpusWordList::byCount() const {
    std::vector<std::size_t> order(m_entries.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // The entries are in byte order already, so a stable sort by count keeps it among equals.
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return m_entries[a].count > m_entries[b].count;
    });
    return order;
}

TTextEncoding TCorpusWordList::encodingFor(TTextEncoding setting) const {
    // A list counted as UTF-8 overrides any setting. Under Auto, a tie in the evidence, including
    // no high bytes at all, gives Latin-1.
    if (utf8) return TTextEncoding::Utf8;
    if (setting != TTextEncoding::Auto) return setting;
    return shiftJisFiles > otherHighFiles ? TTextEncoding::ShiftJIS : TTextEncoding::Latin1;
}

}  // namespace corvex
