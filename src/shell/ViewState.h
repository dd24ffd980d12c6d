#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace corvex {

class TSortKeys;

// The view state a document carries in state.ini, section "ConcordanceView": the focused line
// and the three sort keys of the concordance.
struct TViewState {
    static constexpr const char* kFileName = "state.ini";
    static const std::array<const char*, 20> kSortKeyNames;

    std::int32_t focusedLine = 1;  // record number, 1-based
    std::string primarySortKey = "ssOccurrenceOrder";
    std::string secondarySortKey = "ssNone";
    std::string tertiarySortKey = "ssNone";

    // A missing file or key gives the defaults above.
    static TViewState read(const std::filesystem::path& stateIni);
    // Writes FocusedLine, PrimarySortKey, SecondarySortKey, TertiarySortKey (EIniFile on failure).
    void write(const std::filesystem::path& stateIni) const;

    static bool isSortKeyName(std::string_view name);

    friend bool operator==(const TViewState&, const TViewState&) = default;
};

// The three sort keys from the state's tokens: a token that names no key of the set (and None
// for the primary key) leaves that key unchanged.
void applySortKeys(const TViewState& state, TSortKeys& keys);
// The state's three tokens from the sort keys.
void storeSortKeys(const TSortKeys& keys, TViewState& state);

}  // namespace corvex
