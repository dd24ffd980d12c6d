/*
 * Keeps a folded corpus word list, optional dispersion values for each entry, and an order vector
 * of entry indexes that maps window rows to entries. setList replaces the data and re-sorts by the
 * current column. at, spreadAt, find and text all read through that order, so they follow the last
 * sortBy.
 */
#include "analysis/WordListView.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "analysis/WordPositions.h"

namespace corvex {

void TWordListView::setList(TCorpusWordList folded) {
    setList(std::move(folded), {});
}

void TWordListView::setList(TCorpusWordList folded, std::vector<TSpread> spread) {
    m_list = std::move(folded);
    m_spread = std::move(spread);
    // Dispersion values that are not exactly one per entry are dropped, and a dispersion sort
    // column then falls back to Count, since there is nothing left to sort by.
    if (m_spread.size() != m_list.entries().size()) m_spread.clear();
    if (m_spread.empty() && m_column > ColCount) m_column = ColCount;
    sortBy(m_column, m_descending);
}

void TWordListView::sortBy(TColumn column, bool descending) {
    m_column = column;
    m_descending = descending;
    const auto& e = m_list.entries();
    // Without dispersion values, a dispersion column falls through to word order below.
    if (column > ColCount && !m_spread.empty()) {
        auto value = [&](std::size_t i) {
            const TSpread& s = m_spread[i];
            return column == ColRange ? static_cast<double>(s.range)
                   : column == ColDP  ? s.dp
                                      : s.dpNorm;
        };
        m_order.resize(e.size());
        std::iota(m_order.begin(), m_order.end(), std::size_t{0});
        // Entries in byte order: a stable sort keeps equal values by word.
        std::stable_sort(m_order.begin(), m_order.end(), [&](std::size_t a, std::size_t b) {
            return descending ? value(a) > value(b) : value(a) < value(b);
        });
        return;
    }
    if (column == ColCount) {
        m_order = m_list.byCount();  // highest first, equal counts by word
        if (!descending) {
            // Lowest first, equal counts still by word.
            std::stable_sort(m_order.begin(), m_order.end(),
                             [&](std::size_t a, std::size_t b) { return e[a].count < e[b].count; });
        }
        return;
    }
    // The entries stand in ascending byte order already.
    m_order.resize(e.size());
    std::iota(m_order.begin(), m_order.end(), std::size_t{0});
    // Reversing the ascending indexes gives descending byte order.
    if (descending) std::reverse(m_order.begin(), m_order.end());
}

std::size_t TWordListView::find(std::string_view text, std::size_t from,
                                TTextEncoding encoding) const {
    const std::size_t n = m_order.size();
    if (text.empty() || n == 0) return n;
    std::string prefix(text);
    foldCountedWord(prefix, encoding);
    for (std::size_t k = 0; k < n; ++k) {
        // The search wraps past the end: with 5 rows and from 3, rows 3, 4, 0, 1, 2 are tried.
        const std::size_t row = (from + k) % n;
        if (at(row).word.starts_with(prefix)) return row;
    }
    return n;
}

std::string TWordListView::text(const std::vector<std::size_t>& rows) const {
    std::string out = hasDispersion() ? "Word\tCount\tRange\tDP\tDPnorm\r\n" : "Word\tCount\r\n";
    char figures[64];
    for (std::size_t r : rows) {
        // Row numbers past the end are skipped rather than treated as an error.
        if (r >= m_order.size()) continue;
        const TCorpusWordList::TEntry& e = at(r);
        out += e.word;
        out += '\t';
        out += std::to_string(e.count);
        if (hasDispersion()) {
            const TSpread& s = spreadAt(r);
            // A range of 12 with DP 0.25 and DPnorm 0.5 appends "\t12\t0.250\t0.500".
            std::snprintf(figures, sizeof figures, "\t%lld\t%.3f\t%.3f",
                          static_cast<long long>(s.range), s.dp, s.dpNorm);
            out += figures;
        }
        out += "\r\n";
    }
    return out;
}

std::string TWordListView::allText() const {
    // Takes every row in window order, so the copy matches what the window shows.
    std::vector<std::size_t> rows(m_order.size());
    std::iota(rows.begin(), rows.end(), std::size_t{0});
    return text(rows);
}

}  // namespace corvex
