#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace corvex {

// The keys the concordance lines can be ordered by. Collocate keys are numbered outwards
// from the primary keyword.
enum class TSortKey {
    OccurrenceOrder,
    PrimaryKeyword,
    SecondaryKeyword,
    Collocate1L,
    Collocate2L,
    Collocate3L,
    Collocate4L,
    Collocate5L,
    Collocate1R,
    Collocate2R,
    Collocate3R,
    Collocate4R,
    Collocate5R,
    PKRightDelimiters,
    Mark,
    Note,
    None,  // second and third key only
};

inline constexpr std::size_t kSortKeyCount = 17;

// How a level compares the two rows' values of its field.
enum class TSortKind { Text, Numeric, Mark, Note };

// The hit fields a key can be bound to.
enum class TSortField {
    ID,
    PrimaryKeyword,
    SecondaryKeyword,
    Collocate1L,
    Collocate2L,
    Collocate3L,
    Collocate4L,
    Collocate5L,
    Collocate1R,
    Collocate2R,
    Collocate3R,
    Collocate4R,
    Collocate5R,
    PKRightDelimiters,
    Mark,
    UserNote,
};

struct TSortKeyInfo {
    TSortKey key;
    const char* caption;    // on the key buttons: "OO", "PK", "1L", ...
    const char* token;      // in state.ini: "ssOccurrenceOrder", ...
    const char* menuText;   // item of the key menus and of the Sort dialog's lists
    const char* fieldName;  // the bound column of the hit table
    TSortField field;
    TSortKind kind;
};

const TSortKeyInfo& sortKeyInfo(TSortKey key);
// nullopt for a text that names no key of this set (tokens are compared exactly).
std::optional<TSortKey> sortKeyFromToken(std::string_view token);

// -1..-5 for 1L..5L, +1..+5 for 1R..5R, 0 for every key that is not a collocate position.
int collocateOffset(TSortKey key);
std::optional<TSortKey> collocateKey(int offset);

// The primary key menu shows "&Mark" and "&Note" where the other menus show "Mark" and "Note".
const char* primaryMenuText(TSortKey key);

// Menus and lists as data, so that the window builds them and the rules stay here.
struct TSortMenuItem {
    enum class TType { Key, Separator, Language, CaseSensitive, LanguageSubmenu };
    TType type;
    TSortKey key = TSortKey::None;  // for Key
    int language = 0;               // for Language (a TSortLanguage value)
    const char* text = "";
};

// "Occurrence Order", "5L" … "5R", separator, "PK Right Delimiters", "Secondary Keyword",
// "&Mark", "&Note", separator, the submenu "Sort Language" (its Language items follow the
// LanguageSubmenu entry), "Case Sensitive".
std::span<const TSortMenuItem> primaryKeyMenu();
// "None", "Occurrence Order", "5L" … "5R", separator, "PK Right Delimiters",
// "Secondary Keyword", "Mark", "Note" (the secondary and third key menus).
std::span<const TSortMenuItem> secondaryKeyMenu();
// The Sort dialog: list 1 holds the sixteen keys, lists 2 and 3 "None" and the same sixteen.
std::span<const TSortKey> sortDialogKeys(int level);

// The word-position row the arrow buttons walk along.
inline constexpr std::array<TSortKey, 12> kStepRow = {
    TSortKey::Collocate5L,    TSortKey::Collocate4L, TSortKey::Collocate3L,
    TSortKey::Collocate2L,    TSortKey::Collocate1L, TSortKey::OccurrenceOrder,
    TSortKey::PrimaryKeyword, TSortKey::Collocate1R, TSortKey::Collocate2R,
    TSortKey::Collocate3R,    TSortKey::Collocate4R, TSortKey::Collocate5R};

enum class TStepDirection { Left, Right };

// The key one step left or right of `key`; nullopt where the arrow is disabled (left of 5L,
// right of 5R). Keys off the row step onto it: SK, MK and NT to PK; RD to PK or 1R; None to
// 1L or 1R.
std::optional<TSortKey> stepSortKey(TSortKey key, TStepDirection direction);

// The quick sort presets of the sort button's drop-down.
struct TSortPreset {
    const char* caption;  // "PK-1R-2R", ...
    std::array<TSortKey, 3> keys;
};
std::span<const TSortPreset> sortPresets();
// The drop-down in order with its separators (a null caption is a separator).
std::span<const char* const> sortPresetMenu();
const TSortPreset* findSortPreset(std::string_view caption);

// Sort languages and the collation locale of each.
enum class TSortLanguage { English, French, German, Spanish, Italian, OldEnglish };
inline constexpr std::size_t kSortLanguageCount = 6;
const char* sortLanguageText(TSortLanguage language);  // "English", ..., "Old English"
// The language a text names exactly as sortLanguageText gives it ("Old English"), if any.
std::optional<TSortLanguage> sortLanguageOf(std::string_view text);
const char* sortLanguageLocale(TSortLanguage language);  // "en", "fr", "de", "es", "it", "en"

}  // namespace corvex
