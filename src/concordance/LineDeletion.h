#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/TextCodec.h"
#include "concordance/SortKey.h"
#include "search/HitRow.h"

namespace corvex {

// Deciding which lines a deletion removes and where the focus goes afterwards; the grid only
// carries the decisions out.

// The row to focus after the selected rows are deleted (rows in display order): the first
// unselected row after the last run of selected rows, or the first row when no unselected row
// follows a selected one. nullopt for no rows at all. The index is the row's position before
// the deletion.
std::optional<std::size_t> rowToFocusAfterDeletion(const std::vector<bool>& selected);

// The duplicate lines of a result: the rows are ordered by their concordance lines with the
// text comparison of the sort keys (folded unless case-sensitive, then the collation of the
// language), lines that compare equal by their raw bytes and then by ID; walking that order, a
// line byte-identical to the line before it is a duplicate. Every byte-identical copy of a line
// but the one with the lowest ID goes, also when the collation ties it with other lines (other
// case, or Latin-1 bytes 0x80-0x9F it ignores). Returns the IDs to delete in that order.
std::vector<std::int64_t> duplicateLineIds(const std::vector<THitRow>& rows, TSortLanguage language,
                                           bool caseSensitive, TTextEncoding encoding);

}  // namespace corvex
