#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/TextEncoding.h"

namespace corvex {

// Corpus text read by characters: the one place where byte text is cut, folded, compared and
// searched for an ASCII byte, by its encoding (TextEncoding.h; Auto reads as Latin-1, a byte a
// character). Nothing else loops over corpus bytes to do these things, because in Shift-JIS
// the second byte of a character is any byte from 0x40 to 0xFC: "\" (ソ is 0x83 0x5C), "|"
// (ポ is 0x83 0x7C), "(", ",", quotes and the letters. So in Shift-JIS text
//
//   - a trail byte is never cut from its lead byte   cutAtCharBoundary("a\x83\x5C", 2) == "a"
//   - a trail byte is never folded                   漓 (E0 41) does not become 濛 (E0 61)
//   - a trail byte is never found as an ASCII byte   findAscii("\x83\x7C|", '|') == 2
//
// Every position a function takes must start a character (0 always does), unless it says
// otherwise.

// --- Bytes ---

// Code page 932 lead byte: 0x81-0x9F and 0xE0-0xFC.
constexpr bool isShiftJisLead(std::uint8_t b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
constexpr bool isShiftJisLead(char c) {
    return isShiftJisLead(static_cast<std::uint8_t>(c));
}
// Code page 932 trail byte: 0x40-0x7E and 0x80-0xFC. A lead byte before any other byte (a TAB,
// an LF, the end of the text) is a character alone.
constexpr bool isShiftJisTrail(std::uint8_t b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// The fold table of Latin-1 text: A-Z, À-Ö and Ø-Þ to lower case; every other byte (× and ß
// among them) stays.
inline constexpr std::array<std::uint8_t, 256> kLatin1Fold = [] {
    std::array<std::uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        const bool upper =
            (b >= 0x41 && b <= 0x5A) || (b >= 0xC0 && b <= 0xD6) || (b >= 0xD8 && b <= 0xDE);
        t[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(upper ? b + 0x20 : b);
    }
    return t;
}();
constexpr std::uint8_t foldLatin1(std::uint8_t b) {
    return kLatin1Fold[b];
}

// --- Characters ---

// The byte length of the character at pos (pos < text.size()): 1 in Latin-1; 2 for a Shift-JIS
// lead byte followed by a trail byte; the length of a UTF-8 sequence, 1 for a byte of none.
std::size_t charLength(std::string_view text, std::size_t pos, TTextEncoding e);

// In Latin-1 every byte is a character. In UTF-8 a continuation byte never starts one. In
// Shift-JIS a byte that is not a lead byte always ends a character, so the nearest such byte
// before `pos` (or `known`, a position known to start a character, when the run of lead-byte
// values reaches back to it) anchors the count: `pos` starts a character when an even number of
// lead-byte values lies between the anchor and it, or when the byte at `pos` can be no trail
// byte. Returns `pos` or `pos` - 1 (UTF-8: the start of the sequence `pos` is in). `pos` may be
// text.size().
std::size_t charStartAtOrBefore(std::string_view text, std::size_t pos, TTextEncoding e,
                                std::size_t known = 0);
inline bool isCharStart(std::string_view text, std::size_t pos, TTextEncoding e,
                        std::size_t known = 0) {
    return charStartAtOrBefore(text, pos, e, known) == pos;
}

// The longest prefix of at most `size` bytes that ends at a character boundary.
std::string_view cutAtCharBoundary(std::string_view text, std::size_t size, TTextEncoding e);

// --- Folding and comparing ---

// Case folding by characters. Latin-1: the fold table (kLatin1Fold). Shift-JIS: the letters
// only, whole characters: A-Z, and the double-byte letters that have a lower case (full-width
// Latin, Greek and Cyrillic; Ａ to ａ); no trail byte and no half-width katakana changes, and
// the length stays. UTF-8: Unicode simple case folding (the length may change).
void foldText(std::string& text, TTextEncoding e);
std::string foldedText(std::string_view text, TTextEncoding e);

// The fold of one Shift-JIS character (a byte, or lead * 256 + trail), and every character
// whose fold is the same (itself included, ascending): what a case-insensitive pattern of
// Shift-JIS text matches for it.
std::uint16_t foldShiftJisChar(std::uint16_t code);
std::vector<std::uint16_t> shiftJisCaseOrbit(std::uint16_t code);

// Equal, or ordered by unsigned bytes (-1, 0, +1), after foldText of both.
bool equalFolded(std::string_view a, std::string_view b, TTextEncoding e);
int compareFolded(std::string_view a, std::string_view b, TTextEncoding e);

// --- Finding and splitting ---

// The first position at or after `from` where the ASCII byte c stands as a character of its
// own; npos when there is none.
std::size_t findAscii(std::string_view text, char c, std::size_t from, TTextEncoding e);
// The pieces between the occurrences of c (findAscii); one piece when there is none.
std::vector<std::string_view> splitOnAscii(std::string_view text, char c, TTextEncoding e);
// The first occurrence of `needle` at or after `from` that begins and ends at character
// boundaries; npos when there is none (an empty needle is found at `from`).
std::size_t findText(std::string_view text, std::string_view needle, std::size_t from,
                     TTextEncoding e);
inline bool containsText(std::string_view text, std::string_view needle, TTextEncoding e) {
    return findText(text, needle, 0, e) != std::string_view::npos;
}
// `text` ends with `suffix`, which begins at a character boundary there.
bool endsWithText(std::string_view text, std::string_view suffix, TTextEncoding e);

// --- Shift-JIS characters ---

// The code point of a Shift-JIS character (a byte, or lead * 256 + trail); U+FFFD for none.
char32_t shiftJisCodePoint(std::uint16_t code);
// The character at pos as a code (pos < text.size()).
std::uint16_t shiftJisCodeAt(std::string_view text, std::size_t pos);
// A word character of Japanese text taken by characters: a letter or a decimal digit (kana,
// kanji, the prolonged sound mark ー, full-width letters and digits, ASCII letters and digits,
// half-width katakana), not punctuation (、。「」・), symbols or the ideographic space.
bool isJapaneseWordChar(std::uint16_t code);

}  // namespace corvex
