#pragma once

#include <cstddef>
#include <string_view>

#include "concordance/Collator.h"
#include "concordance/SortKeys.h"
#include "concordance/SortSource.h"

namespace corvex {

// The comparison of two rows under a sort state: the primary, secondary and third key, then
// ID; the first level that differs decides. Each level compares by its key's kind:
//   text     fold (unless case-sensitive), then the collation of the sort language;
//   numeric  the numbers (only ID is numeric);
//   mark     descending byte order ("True", "False", "");
//   note     empty notes last, the others in ascending byte order.
// This is the definition; TRowSorter gives the same order over a whole table much faster.
class TRowComparer {
  public:
    // `encoding` is the document's encoding (ShiftJIS, Latin1 or Utf8).
    TRowComparer(const TSortKeys& keys, TTextEncoding encoding);

    // -1: row a first; +1: row b first; 0: equal on every level.
    int compare(const TSortSource& source, std::size_t a, std::size_t b);
    // One text level: -1, 0 or +1.
    int compareText(std::string_view a, std::string_view b);

  private:
    TSortKeys m_keys;
    TCollator m_collator;
};

// -1, 0 or +1 for the non-text kinds.
int compareMarkText(std::string_view a, std::string_view b);
int compareNoteText(std::string_view a, std::string_view b);
// Both texts read as integers; 0 when either is not a number.
int compareNumberText(std::string_view a, std::string_view b);

}  // namespace corvex
