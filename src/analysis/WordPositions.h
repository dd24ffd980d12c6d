#pragma once

#include <array>
#include <string>
#include <string_view>

#include "common/TextCodec.h"
#include "search/HitRow.h"

namespace corvex {

// The eleven word positions around the primary keyword, by index: 0..4 are 5L..1L, 5 is the
// keyword itself (PK), 6..10 are 1R..5R.
inline constexpr int kPositionCount = 11;
inline constexpr int kPKIndex = 5;

constexpr bool isLeftPosition(int index) {
    return index >= 0 && index < kPKIndex;
}
constexpr bool isRightPosition(int index) {
    return index > kPKIndex && index < kPositionCount;
}

// "5L" … "1L", "PK", "1R" … "5R".
const char* positionCaption(int index);

// A symmetric range "Collocate kL - kR" (k = 1..5): 1L..kL, PK and 1R..kR, that is the
// indexes 5 - k through 5 + k.
struct TPositionRange {
    int k = 5;

    constexpr int lowest() const { return kPKIndex - k; }
    constexpr int highest() const { return kPKIndex + k; }
    constexpr bool contains(int index) const { return index >= lowest() && index <= highest(); }
    // A k outside 1..5 is taken as 5.
    static constexpr TPositionRange of(int k) { return {k >= 1 && k <= 5 ? k : 5}; }
    friend constexpr bool operator==(TPositionRange, TPositionRange) = default;
};

// The value of each position of one concordance line, by index; a missing word is empty.
using TPositionValues = std::array<std::string_view, kPositionCount>;

// The hit-record fields Collocate5L … Collocate1L, PrimaryKeyword, Collocate1R … Collocate5R.
// The views live as long as the row.
TPositionValues positionValues(const THitRow& row);

// Folds a value before it is counted, by the characters of the document's encoding (foldText):
// in Latin-1 every byte by the fold table; in Shift-JIS only letters, never a trail byte or a
// half-width katakana (folded they would count and show another character than the text holds);
// in UTF-8 by Unicode simple case folding.
void foldCountedWord(std::string& word, TTextEncoding encoding);

// The text of a grid's group row; a value holding it is never counted.
inline constexpr std::string_view kKeywordDistanceText = "Keyword Distance";
inline bool containsKeywordDistance(std::string_view value) {
    return value.find(kKeywordDistanceText) != std::string_view::npos;
}

}  // namespace corvex
