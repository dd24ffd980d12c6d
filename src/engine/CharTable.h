#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/CorpusText.h"

namespace corvex {

// The byte tables of the scanner's word rules and case folding. They are byte-based and were
// made for Latin-1 text; text of another encoding is folded, cut and compared by characters
// (common/CorpusText.h), and the scanner reads Shift-JIS and UTF-8 patterns that carry their
// own case-insensitivity (TShiftJisPattern, TUtf8Pattern) instead of folding the text.
namespace chartable {

inline constexpr std::array<bool, 256> kWord = [] {
    std::array<bool, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[static_cast<std::size_t>(b)] = (b >= 0x30 && b <= 0x39) || (b >= 0x41 && b <= 0x5A) ||
                                         b == 0x60 || (b >= 0x61 && b <= 0x7A) ||
                                         (b >= 0xC0 && b <= 0xD6) || (b >= 0xD8 && b <= 0xF6) ||
                                         (b >= 0xF8);
    return t;
}();

}  // namespace chartable

// Digits, ASCII and Latin-1 letters and the grave accent; nothing else (not the apostrophe,
// hyphen or underscore, nor any byte 0x80-0xBF).
constexpr bool isWordChar(std::uint8_t b) {
    return chartable::kWord[b];
}
constexpr bool isWordChar(char c) {
    return isWordChar(static_cast<std::uint8_t>(c));
}

// The byte fold of the byte rule: A-Z, À-Ö and Ø-Þ to lower case (kLatin1Fold).
constexpr std::uint8_t fold(std::uint8_t b) {
    return foldLatin1(b);
}
constexpr char fold(char c) {
    return static_cast<char>(fold(static_cast<std::uint8_t>(c)));
}

// Code page 932 lead byte: 0x81-0x9F and 0xE0-0xFC.
constexpr bool isLeadByte(std::uint8_t b) {
    return isShiftJisLead(b);
}
constexpr bool isLeadByte(char c) {
    return isLeadByte(static_cast<std::uint8_t>(c));
}

// The word rule of Shift-JIS text read by characters ("Japanese words by character"): a
// double-byte character is taken whole and is a word character when it is a letter or a digit
// (kana, kanji, ー, full-width letters and digits: isJapaneseWordChar), not punctuation such as
// 、。「」・, symbols or the ideographic space; a single byte keeps the rule of the byte table.
// `pos` starts a character.
inline bool isJapaneseWordAt(std::string_view text, std::size_t pos) {
    const std::uint16_t code = shiftJisCodeAt(text, pos);
    return code > 0xFF ? isJapaneseWordChar(code) : isWordChar(static_cast<std::uint8_t>(code));
}

// "!", "." or "?" whose following byte is a non-word byte.
constexpr bool isSentenceEnd(std::uint8_t b, std::uint8_t next) {
    return (b == '!' || b == '.' || b == '?') && !isWordChar(next);
}

}  // namespace corvex
