#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/NgramCounter.h"
#include "common/TextCodec.h"

namespace corvex {

// The n-gram window's rows: the rows of a count in the window's order, its search and its
// copies.
//
// Orders: by n-gram in ascending unsigned byte order (or the reverse), by count or by range
// highest first (or lowest first); equal values by n-gram.
class TNgramList {
  public:
    enum TColumn { ColNgram = 0, ColCount = 1, ColRange = 2 };

    void setRows(std::vector<TNgramRow> rows);
    std::size_t size() const { return m_order.size(); }
    const TNgramRow& at(std::size_t row) const { return m_rows[m_order[row]]; }

    void sortBy(TColumn column, bool descending);
    TColumn sortColumn() const { return m_column; }
    bool descending() const { return m_descending; }
    static bool defaultDescending(TColumn column) { return column != ColNgram; }

    // The first row at or after `from` (wrapping round to the top) whose n-gram begins with the
    // text, folded as the words are; size() when none does or the text is empty.
    std::size_t find(std::string_view text, std::size_t from, TTextEncoding encoding) const;

    // "Ngram\tCount\tRange" and a line per row, in the order given, each ended by CR LF.
    std::string text(const std::vector<std::size_t>& rows) const;
    std::string allText() const;

  private:
    std::vector<TNgramRow> m_rows;
    std::vector<std::size_t> m_order;
    TColumn m_column = ColCount;
    bool m_descending = true;
};

}  // namespace corvex
