/*
 * Holds the fixed tables behind sort keys: one record per TSortKey, the primary and secondary key
 * menus, the Sort dialog's key list, the quick presets, and the sort languages with their
 * collation locales. sortKeyInfo indexes the key table by enum value, so the table must stay in
 * TSortKey order. Token, preset and language lookups scan their tables and compare exactly. The
 * collocate helpers convert between keys and signed word offsets by arithmetic on the enum's
 * contiguous 1L..5L and 1R..5R blocks. stepSortKey walks the header's kStepRow.
 */
#include "concordance/SortKey.h"

namespace corvex {

namespace {

using K = TSortKey;
using F = TSortField;
using S = TSortKind;

// In the order of TSortKey.
constexpr std::array<TSortKeyInfo, kSortKeyCount> kKeys = {{
    {K::OccurrenceOrder, "OO", "ssOccurrenceOrder", "Occurrence Order", "ID", F::ID, S::Numeric},
    {K::PrimaryKeyword, "PK", "ssPrimaryKeyword", "Primary Keyword", "PrimaryKeyword",
     F::PrimaryKeyword, S::Text},
    {K::SecondaryKeyword, "SK", "ssSecondaryKeyword", "Secondary Keyword", "SecondaryKeyword",
     F::SecondaryKeyword, S::Text},
    {K::Collocate1L, "1L", "ssCollocate1L", "1L", "Collocate1L", F::Collocate1L, S::Text},
    {K::Collocate2L, "2L", "ssCollocate2L", "2L", "Collocate2L", F::Collocate2L, S::Text},
    {K::Collocate3L, "3L", "ssCollocate3L", "3L", "Collocate3L", F::Collocate3L, S::Text},
    {K::Collocate4L, "4L", "ssCollocate4L", "4L", "Collocate4L", F::Collocate4L, S::Text},
    {K::Collocate5L, "5L", "ssCollocate5L", "5L", "Collocate5L", F::Collocate5L, S::Text},
    {K::Collocate1R, "1R", "ssCollocate1R", "1R", "Collocate1R", F::Collocate1R, S::Text},
    {K::Collocate2R, "2R", "ssCollocate2R", "2R", "Collocate2R", F::Collocate2R, S::Text},
    {K::Collocate3R, "3R", "ssCollocate3R", "3R", "Collocate3R", F::Collocate3R, S::Text},
    {K::Collocate4R, "4R", "ssCollocate4R", "4R", "Collocate4R", F::Collocate4R, S::Text},
    {K::Collocate5R, "5R", "ssCollocate5R", "5R", "Collocate5R", F::Collocate5R, S::Text},
    {K::PKRightDelimiters, "RD", "ssPKRightDelimiters", "PK Right Delimiters", "PKRightDelimiters",
     F::PKRightDelimiters, S::Text},
    {K::Mark, "MK", "ssMark", "Mark", "Mark", F::Mark, S::Mark},
    {K::Note, "NT", "ssNote", "Note", "UserNote", F::UserNote, S::Note},
    {K::None, "NO", "ssNone", "None", "ID", F::ID, S::Numeric},
}};

using T = TSortMenuItem::TType;

// Builds a Key item; the language slot is unused, so it is 0.
constexpr TSortMenuItem key(K k, const char* text) {
    return {T::Key, k, 0, text};
}
// A builder should test the type, not the key: None also appears as a real Key item in the
// secondary menu.
constexpr TSortMenuItem separator() {
    return {T::Separator, K::None, 0, ""};
}

// The Language items after the LanguageSubmenu entry carry TSortLanguage values 0..5, in the same
// order as kLanguageText.
constexpr TSortMenuItem kPrimaryMenu[] = {
    key(K::OccurrenceOrder, "Occurrence Order"),
    key(K::Collocate5L, "5L"),
    key(K::Collocate4L, "4L"),
    key(K::Collocate3L, "3L"),
    key(K::Collocate2L, "2L"),
    key(K::Collocate1L, "1L"),
    key(K::PrimaryKeyword, "Primary Keyword"),
    key(K::Collocate1R, "1R"),
    key(K::Collocate2R, "2R"),
    key(K::Collocate3R, "3R"),
    key(K::Collocate4R, "4R"),
    key(K::Collocate5R, "5R"),
    separator(),
    key(K::PKRightDelimiters, "PK Right Delimiters"),
    key(K::SecondaryKeyword, "Secondary Keyword"),
    key(K::Mark, "&Mark"),
    key(K::Note, "&Note"),
    separator(),
    {T::LanguageSubmenu, K::None, 0, "Sort Language"},
    {T::Language, K::None, 0, "English"},
    {T::Language, K::None, 1, "French"},
    {T::Language, K::None, 2, "German"},
    {T::Language, K::None, 3, "Spanish"},
    {T::Language, K::None, 4, "Italian"},
    {T::Language, K::None, 5, "Old English"},
    {T::CaseSensitive, K::None, 0, "Case Sensitive"},
};

// Starts with None, because only the secondary and third levels may be unset.
constexpr TSortMenuItem kSecondaryMenu[] = {
    key(K::None, "None"),
    key(K::OccurrenceOrder, "Occurrence Order"),
    key(K::Collocate5L, "5L"),
    key(K::Collocate4L, "4L"),
    key(K::Collocate3L, "3L"),
    key(K::Collocate2L, "2L"),
    key(K::Collocate1L, "1L"),
    key(K::PrimaryKeyword, "Primary Keyword"),
    key(K::Collocate1R, "1R"),
    key(K::Collocate2R, "2R"),
    key(K::Collocate3R, "3R"),
    key(K::Collocate4R, "4R"),
    key(K::Collocate5R, "5R"),
    separator(),
    key(K::PKRightDelimiters, "PK Right Delimiters"),
    key(K::SecondaryKeyword, "Secondary Keyword"),
    key(K::Mark, "Mark"),
    key(K::Note, "Note"),
};

// None must stay first, because sortDialogKeys drops exactly one leading entry for the primary
// list, leaving the sixteen real keys.
constexpr TSortKey kDialogKeys[] = {
    K::None,        K::OccurrenceOrder,   K::Collocate5L,      K::Collocate4L,
    K::Collocate3L, K::Collocate2L,       K::Collocate1L,      K::PrimaryKeyword,
    K::Collocate1R, K::Collocate2R,       K::Collocate3R,      K::Collocate4R,
    K::Collocate5R, K::PKRightDelimiters, K::SecondaryKeyword, K::Mark,
    K::Note};

// Each preset sets all three levels, and none uses None, so TSortKeys::setKey never refuses a
// preset's primary key.
constexpr std::array<TSortPreset, 6> kPresets = {{
    {"PK-1R-2R", {K::PrimaryKeyword, K::Collocate1R, K::Collocate2R}},
    {"PK-RD-1R", {K::PrimaryKeyword, K::PKRightDelimiters, K::Collocate1R}},
    {"1R-2R-3R", {K::Collocate1R, K::Collocate2R, K::Collocate3R}},
    {"RD-1R-2R", {K::PKRightDelimiters, K::Collocate1R, K::Collocate2R}},
    {"1L-PK-1R", {K::Collocate1L, K::PrimaryKeyword, K::Collocate1R}},
    {"1L-PK-RD", {K::Collocate1L, K::PrimaryKeyword, K::PKRightDelimiters}},
}};

// A nullptr is a separator, giving three groups (2, 2, 2). Every caption must equal a kPresets
// caption exactly, or findSortPreset will not find it.
constexpr const char* kPresetMenu[] = {"PK-1R-2R", "PK-RD-1R", nullptr,    "1R-2R-3R",
                                       "RD-1R-2R", nullptr,    "1L-PK-1R", "1L-PK-RD"};

// Indexed by TSortLanguage, so the order must follow that enum.
constexpr std::array<const char*, kSortLanguageCount> kLanguageText = {
    "English", "French", "German", "Spanish", "Italian", "Old English"};
// Old English collates under the same "en" locale as English.
constexpr std::array<const char*, kSortLanguageCount> kLanguageLocale = {"en", "fr", "de",
                                                                         "es", "it", "en"};

}  // namespace

// Indexes the table by the enum's value, so `key` must be one of the seventeen enumerators; None
// is the last entry, at index 16.
const TSortKeyInfo& sortKeyInfo(TSortKey key) {
    return kKeys[static_cast<std::size_t>(key)];
}

// Exact, case-sensitive match against the state.ini tokens; "ssNone" yields None rather than
// nullopt.
std::optional<TSortKey> sortKeyFromToken(std::string_view token) {
    for (const auto& k : kKeys)
        if (token == k.token) return k.key;
    return std::nullopt;
}

// With 1L..5L at 3..7 and 1R..5R at 8..12: Collocate3L (5) gives -(5-3+1) = -3, and Collocate2R
// (9) gives 9-8+1 = 2.
int collocateOffset(TSortKey key) {
    const int k = static_cast<int>(key);
    if (k >= static_cast<int>(K::Collocate1L) && k <= static_cast<int>(K::Collocate5L))
        return -(k - static_cast<int>(K::Collocate1L) + 1);
    if (k >= static_cast<int>(K::Collocate1R) && k <= static_cast<int>(K::Collocate5R))
        return k - static_cast<int>(K::Collocate1R) + 1;
    return 0;
}

// The inverse of collocateOffset: offset -3 gives 3-(-3)-1 = 5, which is Collocate3L, and offset 2
// gives 8+2-1 = 9, which is Collocate2R. Zero and values beyond ±5 give nullopt.
std::optional<TSortKey> collocateKey(int offset) {
    if (offset <= -1 && offset >= -5)
        return static_cast<TSortKey>(static_cast<int>(K::Collocate1L) - offset - 1);
    if (offset >= 1 && offset <= 5)
        return static_cast<TSortKey>(static_cast<int>(K::Collocate1R) + offset - 1);
    return std::nullopt;
}

// These two strings must match the kPrimaryMenu items, where the ampersand marks the keyboard
// accelerator.
const char* primaryMenuText(TSortKey key) {
    if (key == K::Mark) return "&Mark";
    if (key == K::Note) return "&Note";
    return sortKeyInfo(key).menuText;
}

std::span<const TSortMenuItem> primaryKeyMenu() {
    return kPrimaryMenu;
}
std::span<const TSortMenuItem> secondaryKeyMenu() {
    return kSecondaryMenu;
}

// Level 0 gets the list without its leading None. Any other level, including an out-of-range one,
// gets all seventeen keys.
std::span<const TSortKey> sortDialogKeys(int level) {
    std::span<const TSortKey> all(kDialogKeys);
    return level == 0 ? all.subspan(1) : all;
}

// Keys that are not on the row are mapped onto it first. The row then reads 5L..1L, OO, PK,
// 1R..5R, so right from 1L gives OO and left from PK gives OO. Stepping right from
// SecondaryKeyword, Mark or Note also lands on PK.
std::optional<TSortKey> stepSortKey(TSortKey key, TStepDirection direction) {
    const bool left = direction == TStepDirection::Left;
    switch (key) {
        case K::SecondaryKeyword:
        case K::Mark:
        case K::Note:
            return K::PrimaryKeyword;
        case K::PKRightDelimiters:
            return left ? K::PrimaryKeyword : K::Collocate1R;
        case K::None:
            return left ? K::Collocate1L : K::Collocate1R;
        default:
            break;
    }
    // Linear search for the key's place in the row; the two row ends give nullopt, which is how
    // the arrows are disabled at 5L and 5R.
    for (std::size_t i = 0; i < kStepRow.size(); ++i) {
        if (kStepRow[i] != key) continue;
        if (left) return i == 0 ? std::nullopt : std::optional(kStepRow[i - 1]);
        return i + 1 == kStepRow.size() ? std::nullopt : std::optional(kStepRow[i + 1]);
    }
    // Every enumerator is either handled by the switch or lies in kStepRow, so this is reached
    // only for a value outside the enum.
    return std::nullopt;
}

std::span<const TSortPreset> sortPresets() {
    return kPresets;
}
std::span<const char* const> sortPresetMenu() {
    return kPresetMenu;
}

// Exact caption match. The pointer refers to the static table and stays valid for the program's
// life; it is nullptr when no preset matches.
const TSortPreset* findSortPreset(std::string_view caption) {
    for (const auto& p : kPresets)
        if (caption == p.caption) return &p;
    return nullptr;
}

const char* sortLanguageText(TSortLanguage language) {
    return kLanguageText[static_cast<std::size_t>(language)];
}

// Case-sensitive. Only the exact display text matches, so "Old English" does, but "OldEnglish"
// gives nullopt.
std::optional<TSortLanguage> sortLanguageOf(std::string_view text) {
    for (std::size_t i = 0; i < kSortLanguageCount; ++i)
        if (text == kLanguageText[i]) return static_cast<TSortLanguage>(i);
    return std::nullopt;
}

const char* sortLanguageLocale(TSortLanguage language) {
    return kLanguageLocale[static_cast<std::size_t>(language)];
}

}  // namespace corvex
