/*
 * Reads and writes the concordance view state through a TRegManager opened on the given state.ini,
 * and converts between its three sort-key tokens and a TSortKeys set. read and write each open
 * their own manager and touch only the four items named here. applySortKeys maps tokens to keys
 * through sortKeyFromToken, and storeSortKeys maps keys back to tokens through sortKeyInfo, so the
 * two are inverses level by level.
 */
#include "shell/ViewState.h"

#include "concordance/SortKeys.h"
#include "shell/RegFiler.h"
#include "shell/RegManager.h"

namespace corvex {

// The token spellings isSortKeyName accepts. The count of 20 is part of the array type declared in
// the header, so adding or removing a name means changing that size as well.
const std::array<const char*, 20> TViewState::kSortKeyNames = {"ssOccurrenceOrder",
                                                               "ssPrimaryKeyword",
                                                               "ssSecondaryKeyword",
                                                               "ssConcordanceLine",
                                                               "ssCollocate1L",
                                                               "ssCollocate2L",
                                                               "ssCollocate3L",
                                                               "ssCollocate4L",
                                                               "ssCollocate5L",
                                                               "ssCollocate1R",
                                                               "ssCollocate2R",
                                                               "ssCollocate3R",
                                                               "ssCollocate4R",
                                                               "ssCollocate5R",
                                                               "ssKeywordDistance",
                                                               "ssNone",
                                                               "ssMark",
                                                               "ssNote",
                                                               "ssFileName",
                                                               "ssPKRightDelimiters"};

// s starts with the member defaults, and each field is then overwritten from its item in turn.
TViewState TViewState::read(const std::filesystem::path& stateIni) {
    const TRegManager reg = TRegManager::stateIni(stateIni);
    TViewState s;
    s.focusedLine = reg.item("FocusedLine").readInteger();
    s.primarySortKey = reg.item("PrimarySortKey").readString();
    s.secondarySortKey = reg.item("SecondarySortKey").readString();
    s.tertiarySortKey = reg.item("TertiarySortKey").readString();
    return s;
}

void TViewState::write(const std::filesystem::path& stateIni) const {
    const TRegManager reg = TRegManager::stateIni(stateIni);
    reg.item("FocusedLine").writeInteger(focusedLine);
    reg.item("PrimarySortKey").writeString(primarySortKey);
    reg.item("SecondarySortKey").writeString(secondarySortKey);
    reg.item("TertiarySortKey").writeString(tertiarySortKey);
}

// Linear, exact and case-sensitive: string_view == const char* compares contents, so "ssnone" is
// not a key name.
bool TViewState::isSortKeyName(std::string_view name) {
    for (const char* n : kSortKeyNames)
        if (name == n) return true;
    return false;
}

// Level 0 takes the primary token, 1 the secondary and 2 the tertiary. A token sortKeyFromToken
// rejects gives an empty optional, and that level keeps the key it already had.
void applySortKeys(const TViewState& state, TSortKeys& keys) {
    const std::string* tokens[TSortKeys::kLevels] = {&state.primarySortKey, &state.secondarySortKey,
                                                     &state.tertiarySortKey};
    for (int level = 0; level < TSortKeys::kLevels; ++level)
        if (auto key = sortKeyFromToken(*tokens[level])) keys.setKey(level, *key);
}

// Each level's token comes from sortKeyInfo, so passing the result back through applySortKeys
// restores the same three keys.
void storeSortKeys(const TSortKeys& keys, TViewState& state) {
    state.primarySortKey = sortKeyInfo(keys.key(0)).token;
    state.secondarySortKey = sortKeyInfo(keys.key(1)).token;
    state.tertiarySortKey = sortKeyInfo(keys.key(2)).token;
}

}  // namespace corvex
