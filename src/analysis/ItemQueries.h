#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis/AggregateTable.h"
#include "analysis/QueryDefinition.h"
#include "common/TextCodec.h"

namespace corvex {

// Queries made from counted items. A word query tests each counted position with InList and
// the value (the items in double quotes); its group links the conditions by "any". A pattern
// query tests the i-th position with EqualTo and the i-th word of the pattern; its group links
// them by "all". The root links its groups by "any".
//
// A double click on the item cat after a word count over 1L and 1R gives the root with one
// group [Row1.] (LinkType=1) holding [Row1.1] FldName=Result.Collocate1L, Operator=InList,
// Value1="cat" and [Row1.2] the same on Result.Collocate1R.

// The value of a word query: each item in double quotes, joined by a comma and a space, folded
// as a whole.
std::string wordQueryValue(const std::vector<std::string>& items, TTextEncoding encoding);

// A word group or a pattern group. The groups of a new query name their fields by
// "FldName=Result.…"; a word group added to an existing query names them by "FieldID=" and
// carries the caption lines.
TQueryRow wordGroup(const std::vector<int>& positions, const std::string& value, bool added);
TQueryRow patternGroup(const std::vector<int>& positions, std::string_view pattern);

// A new query of one group.
TQueryDefinition newQuery(TQueryRow group);
// Adds the group to the root as its last row (the root's RowCount grows by one).
void addGroup(TQueryDefinition& definition, TQueryRow group);

// The words of a pattern: split at single spaces.
std::vector<std::string> patternWords(std::string_view pattern);

// The items of the aggregate table whose tick is set, in the order its grid shows them.
std::vector<std::string> markedItems(const TAggregateTable& table);

}  // namespace corvex
