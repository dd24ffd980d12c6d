#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/CorpusWordList.h"

namespace corvex {

// The word list window's rows: a folded corpus word list in the window's order, its search
// and its copies.
//
// Orders: by word in ascending unsigned byte order of the folded words (or the reverse), or by
// count, range, DP or DPnorm (counts and ranges highest first, DP values lowest first, or the
// other way round), equal values by word.
//
// The dispersion columns (Range, DP, DPnorm) hold values once setDispersion gave them.
class TWordListView {
  public:
    enum TColumn { ColWord = 0, ColCount = 1, ColRange = 2, ColDP = 3, ColDPnorm = 4 };
    struct TSpread {
        std::int64_t range = 0;
        double dp = 0;
        double dpNorm = 0;
    };

    // A list without dispersion values.
    void setList(TCorpusWordList folded);
    // A list with the dispersion values of its entries (in the list's order, one each).
    void setList(TCorpusWordList folded, std::vector<TSpread> spread);
    bool hasDispersion() const { return !m_spread.empty(); }
    // The values of a row of the window (hasDispersion()).
    const TSpread& spreadAt(std::size_t row) const { return m_spread[m_order[row]]; }
    const TCorpusWordList& list() const { return m_list; }
    std::size_t size() const { return m_order.size(); }
    // The entry at a row of the window.
    const TCorpusWordList::TEntry& at(std::size_t row) const {
        return m_list.entries()[m_order[row]];
    }

    void sortBy(TColumn column, bool descending);
    TColumn sortColumn() const { return m_column; }
    bool descending() const { return m_descending; }
    // Words by ascending byte order, counts and ranges highest first, DP values lowest first.
    static bool defaultDescending(TColumn column) {
        return column == ColCount || column == ColRange;
    }

    // The first row at or after `from` (wrapping round to the top) whose word begins with the
    // text; the text is folded as the words are. `size()` when none does or the text is empty.
    std::size_t find(std::string_view text, std::size_t from, TTextEncoding encoding) const;

    // "Word\tCount" and a line "word\tcount" per row, in the order given, each line ended by
    // CR LF; bytes of the corpus encoding. With dispersion values also "\tRange\tDP\tDPnorm",
    // DP values with three decimals.
    std::string text(const std::vector<std::size_t>& rows) const;
    std::string allText() const;

  private:
    TCorpusWordList m_list;
    std::vector<std::size_t> m_order;  // entry indexes in row order
    std::vector<TSpread> m_spread;     // by entry; empty without dispersion values
    TColumn m_column = ColCount;
    bool m_descending = true;
};

}  // namespace corvex
