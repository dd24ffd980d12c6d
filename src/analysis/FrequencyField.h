#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "concordance/SortKey.h"

namespace corvex {

class TCollocationLines;

// The hit-record field a frequency count reads, named by its count code:
//   "RD"                           PKRightDelimiters
//   "5L" … "1L", "1R" … "5R"       Collocate5L … Collocate5R
//   "PrimaryKeyword"               PrimaryKeyword
//   "SecondaryKeyword"             SecondaryKeyword
// Every value is folded before it is counted or compared. nullopt for any other code ("PK"
// included: the keyword is counted as "PrimaryKeyword").
std::optional<TSortField> frequencyField(std::string_view code);

// What the frequency pane counts for a primary sort key: "PrimaryKeyword" for PK,
// "SecondaryKeyword" for SK, the key button's caption ("1L" … "5R", "RD") for the others, and ""
// for the keys that name no word (Occurrence Order, Mark, Note).
std::string frequencyCode(TSortKey primary);

// The lines that carry counted items, for the frequency pane's double click and "Select
// Associated Concordance Lines": a line carries a word when its field value, folded as counted
// words are (by the lines' encoding), equals the word byte for byte. Lines are given by their
// ordinal in grid order (0 for the first line; group rows are not lines).

// Every line whose value is one of the words, in grid order.
std::vector<std::int64_t> associatedLines(const TCollocationLines& lines, TSortField field,
                                          const std::vector<std::string>& words);
// The first line whose value is the word; nullopt when no line has it.
std::optional<std::int64_t> firstAssociatedLine(const TCollocationLines& lines, TSortField field,
                                                std::string_view word);

}  // namespace corvex
