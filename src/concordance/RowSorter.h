#pragma once

#include <cstdint>
#include <vector>

#include "common/TextCodec.h"
#include "concordance/SortKeys.h"
#include "concordance/SortSource.h"

namespace corvex {

// Orders a whole table by a sort state, in the order TRowComparer defines. Each text level
// computes one collation key per distinct (folded) text, turns the keys into ranks, and the
// rows are then sorted on integers: no collation and no allocation inside the sort itself.
class TRowSorter {
  public:
    // `encoding` as for TRowComparer.
    TRowSorter(const TSortKeys& keys, TTextEncoding encoding)
        : m_keys(keys), m_encoding(encoding) {}

    // Row indexes of `source` in sorted order.
    std::vector<std::uint32_t> sort(const TSortSource& source) const;

    // The rank of every row at one level: rows compare at that level as their ranks compare.
    std::vector<std::uint32_t> levelRanks(const TSortSource& source, int level) const;

  private:
    TSortKeys m_keys;
    TTextEncoding m_encoding;
};

// Grouping by keyword distance: the sorted rows stably regrouped by ascending
// WordCountBetweenKeywords (hits inside a group keep their sort order).
std::vector<std::uint32_t> groupByKeywordDistance(const TSortSource& source,
                                                  std::vector<std::uint32_t> sorted);

}  // namespace corvex
