#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ShortString.h"

namespace corvex {

class TLingBufferTxtFile;

inline constexpr int kConcordanceLineWidth = 220;
inline constexpr int kKeywordColumn = 100;  // 1-based column of the hit's first byte
inline constexpr int kLeftContextBytes = 99;
inline constexpr int kRightContextBytes = 121;
inline constexpr int kCollocatesPerSide = 5;

using TWordText = TShortString<40>;

// What the scanner hands to the search driver for every hit. Columns are counted in the
// concordance line from the hit's first byte (column 0; negative to the left).
struct TMatchInfo {
    TShortString<kConcordanceLineWidth> ConcordanceLine;
    std::string FileName;
    // Line number of the hit's last byte and 0-based byte offset of its first byte: the low
    // 32 bits, as the hit table stores them, and the full values for files over 4 GiB.
    std::uint32_t LineNo = 0;
    std::uint32_t PrimaryKeywordBytePos = 0;
    std::int64_t LineNo64 = 0;
    std::int64_t PrimaryKeywordBytePos64 = 0;
    TWordText PrimaryKeyword;  // the hit's bytes; each line break (CR, LF, CR LF) one space

    // Set by the scanner, never by fillMatchInfo().
    TWordText SecondaryKeyword;
    std::int32_t SecondaryKeywordPos = 0;
    std::int32_t SecondaryKeywordLinePos = 0;
    std::int32_t WordCountBetweenKeywords = 0;

    TWordText Collocate1L, Collocate2L, Collocate3L, Collocate4L, Collocate5L;
    std::int32_t Collocate1LStartPos = 0, Collocate2LStartPos = 0, Collocate3LStartPos = 0,
                 Collocate4LStartPos = 0, Collocate5LStartPos = 0;
    TWordText Collocate1R, Collocate2R, Collocate3R, Collocate4R, Collocate5R;
    std::int32_t Collocate1RStartPos = 0, Collocate2RStartPos = 0, Collocate3RStartPos = 0,
                 Collocate4RStartPos = 0, Collocate5RStartPos = 0;
    TShortString<5> PKRightDelimiters;

    // n = 1..5 (1 nearest the hit).
    TWordText& collocateL(int n);
    TWordText& collocateR(int n);
    std::int32_t& collocateLStartPos(int n);
    std::int32_t& collocateRStartPos(int n);
    const TWordText& collocateL(int n) const;
    const TWordText& collocateR(int n) const;
    std::int32_t collocateLStartPos(int n) const;
    std::int32_t collocateRStartPos(int n) const;

    void clearSecondary();
};

// Fills every field but the secondary ones for the hit of hitLength bytes that ends at the
// buffer's cursor (by fillConcordanceUtf8() when the buffer reads UTF-8). hitLength counts window
// bytes (cursor - start + 1), so a CR LF pair inside the hit, which readNext() returns as one code,
// counts two. Runs the progress tick first and raises EGrepCancel when the cancel flag is set.
// rightCollocateMode 0: right collocates start after the hit's first word; 1: after the word
// holding its last byte.
void fillMatchInfo(TMatchInfo& info, const TLingBufferTxtFile& buffer, int hitLength,
                   int rightCollocateMode);

// The concordance part of the fill over raw window bytes: the hit is window[hitStart,
// hitStart + hitLength); the left walk may look down to offset 0, the right walk up to dataEnd.
// Shift-JIS text (the hit beginning at a character boundary): the line begins and ends at
// character boundaries, a byte that would be half a character at either edge shows as a space
// (so the hit keeps its column), and texts longer than their field are cut at a boundary. With
// japaneseWords the words are runs of characters by isJapaneseWordAt (a double-byte character
// whole), not runs of word bytes.
void fillConcordance(TMatchInfo& info, const char* window, int hitStart, int hitLength, int dataEnd,
                     int rightCollocateMode, bool shiftJis = false, bool japaneseWords = false);

// The concordance fill of UTF-8 text: the same fields by the same rules, over characters.
// - Words are runs of word characters (UnicodeTables.h); every cut (the left and right context,
//   the 40-byte texts, the five bytes of delimiters) ends at a character boundary.
// - The line keeps its layout: the left context (at most 99 bytes, white runs collapsed) is
//   padded with spaces on the left to 99 bytes, the right context (at most 121 bytes, from the
//   hit on) on the right to 121, so the hit still begins at byte 100.
// - Columns are grid columns: a wide character takes two, a combining mark none. A collocate's
//   start position is the columns between it and the hit in the collapsed line, as the grid
//   draws it (negative on the left).
void fillConcordanceUtf8(TMatchInfo& info, const char* window, int hitStart, int hitLength,
                         int dataEnd, int rightCollocateMode);

// Word ends in text, starting as if inside a word; an apostrophe or hyphen followed by a word
// character stays inside the word, and a word still open at the end is not counted. UTF-8
// text: over characters, with the typographic apostrophe and hyphens joining too
// (unicode::isWordJoiner).
int wordEndCount(std::string_view text);
int wordEndCount(std::string_view text, bool utf8);
// The same over Shift-JIS text read by characters (isJapaneseWordAt); `text` starts a character.
int wordEndCountJapanese(std::string_view text);

}  // namespace corvex
