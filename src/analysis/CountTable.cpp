/*
 * Keeps a table's rows in byte order and rebuilds the list of displayed row indexes whenever rows,
 * sort or filter change. fill(), sortByCount(), sortByItem() and deleteDisplayRows() each end in
 * applyView(). The sum, copy and search methods take grid positions, which are indexes into that
 * display list, and they skip positions past its end.
 */
#include "analysis/CountTable.h"

#include <algorithm>

#include "analysis/WordDictionary.h"
#include "analysis/WordNode.h"
#include "analysis/WordPositions.h"

namespace corvex {

void TCountTable::close() {
    m_open = false;
    m_rows.clear();
    m_display.clear();
}

// Words come out of the tree in order, which keeps rows in byte order. Without sets, both flags
// stay false.
void TCountTable::fill(TWordNode& tree, const TWordSets* sets) {
    std::vector<TCountRow> rows;
    rows.reserve(tree.size());
    for (TWordNode::TOwnedEntry& e : tree.takeInOrder()) {
        TCountRow r;
        r.pattern = std::move(e.word);
        r.count = e.count;
        if (sets) {
            r.excluded = sets->isExcluded(r.pattern);
            r.included = sets->isIncluded(r.pattern);
        }
        rows.push_back(std::move(r));
    }
    m_rows = std::move(rows);
    m_open = true;
    applyView();
}

void TCountTable::sortByCount() {
    m_compare = nullptr;
    applyView();
}

void TCountTable::sortByItem(TCompare compare) {
    m_compare = std::move(compare);
    applyView();
}

// Filtering comes before sorting, so only shown rows are sorted. Example: a 3, b 5, c 3 sorted by
// count shows b, a, c.
void TCountTable::applyView() {
    m_display.clear();
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (passes(m_rows[i])) m_display.push_back(i);
    // The rows stand in byte order, so a stable sort leaves equal rows in that order.
    if (m_compare) {
        std::stable_sort(m_display.begin(), m_display.end(), [&](std::size_t a, std::size_t b) {
            // Only a result below 0 orders two rows, so items that compare equal keep byte order.
            return m_compare(m_rows[a].pattern, m_rows[b].pattern) < 0;
        });
    } else {
        std::stable_sort(m_display.begin(), m_display.end(), [&](std::size_t a, std::size_t b) {
            return m_rows[a].count > m_rows[b].count;
        });
    }
}

std::int64_t TCountTable::total() const {
    std::int64_t sum = 0;
    for (std::size_t i : m_display)
        sum += m_rows[i].count;
    return sum;
}

// A position given twice adds its count twice.
std::int64_t TCountTable::sumAt(const std::vector<std::size_t>& positions) const {
    std::int64_t sum = 0;
    for (std::size_t p : positions)
        if (p < m_display.size()) sum += m_rows[m_display[p]].count;
    return sum;
}

// Rows are marked by their index in rows(), so a position given twice deletes its row once.
// Remaining rows keep byte order, and the display is rebuilt because the indexes shift.
void TCountTable::deleteDisplayRows(const std::vector<std::size_t>& positions) {
    std::vector<bool> gone(m_rows.size(), false);
    for (std::size_t p : positions)
        if (p < m_display.size()) gone[m_display[p]] = true;
    std::vector<TCountRow> kept;
    kept.reserve(m_rows.size());
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (!gone[i]) kept.push_back(std::move(m_rows[i]));
    m_rows = std::move(kept);
    applyView();
}

// Example: caption "Word" and one position showing the 2 give "Word\tCount\r\nthe\t2"; with
// endLastLine set, "\r\n" follows.
std::string TCountTable::copyText(std::string_view itemCaption,
                                  const std::vector<std::size_t>& positions,
                                  bool endLastLine) const {
    std::string out(itemCaption);
    out += '\t';
    out += kCountCaption;
    for (std::size_t p : positions) {
        if (p >= m_display.size()) continue;
        const TCountRow& r = m_rows[m_display[p]];
        out += "\r\n";
        out += r.pattern;
        out += '\t';
        out += std::to_string(r.count);
    }
    if (endLastLine) out += "\r\n";
    return out;
}

std::vector<std::size_t> TCountTable::allPositions() const {
    std::vector<std::size_t> all(m_display.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    return all;
}

// The typed text is folded as the rows were, so under Latin-1 "The" finds "the". The scan follows
// display order, so the match is the highest row the grid shows.
std::optional<std::size_t> TCountTable::findPrefix(std::string_view typed,
                                                   TTextEncoding encoding) const {
    if (typed.empty()) return std::nullopt;
    std::string wanted(typed);
    foldCountedWord(wanted, encoding);
    for (std::size_t p = 0; p < m_display.size(); ++p)
        if (std::string_view(m_rows[m_display[p]].pattern).starts_with(wanted)) return p;
    return std::nullopt;
}

}  // namespace corvex
