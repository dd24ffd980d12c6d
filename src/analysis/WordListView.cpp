#include "analysis/WordListView.h"

#include <algorithm>
#include <numeric>

#include "analysis/WordPositions.h"

namespace corvex {

void TWordListView::setList(TCorpusWordList folded) {
    m_list = std::move(folded);
    sortBy(m_column, m_descending);
}

void TWordListView::sortBy(TColumn column, bool descending) {
    m_column = column;
    m_descending = descending;
    const auto& e = m_list.entries();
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
    if (descending) std::reverse(m_order.begin(), m_order.end());
}

std::size_t TWordListView::find(std::string_view text, std::size_t from,
                                TTextEncoding encoding) const {
    const std::size_t n = m_order.size();
    if (text.empty() || n == 0) return n;
    std::string prefix(text);
    foldCountedWord(prefix, encoding);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t row = (from + k) % n;
        if (at(row).word.starts_with(prefix)) return row;
    }
    return n;
}

std::string TWordListView::text(const std::vector<std::size_t>& rows) const {
    std::string out = "Word\tCount\r\n";
    for (std::size_t r : rows) {
        if (r >= m_order.size()) continue;
        const TCorpusWordList::TEntry& e = at(r);
        out += e.word;
        out += '\t';
        out += std::to_string(e.count);
        out += "\r\n";
    }
    return out;
}

std::string TWordListView::allText() const {
    std::vector<std::size_t> rows(m_order.size());
    std::iota(rows.begin(), rows.end(), std::size_t{0});
    return text(rows);
}

}  // namespace corvex
