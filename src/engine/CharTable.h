#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvex {

// The two byte tables every word rule and every case-insensitive comparison of the system use.
// Both are byte-based and know nothing of Shift-JIS: they were made for Latin-1 text.
namespace chartable {

struct TTables {
    std::array<bool, 256> word{};
    std::array<std::uint8_t, 256> fold{};
    std::array<bool, 256> lead{};
};

constexpr TTables makeTables() {
    TTables t{};
    for (int b = 0; b < 256; ++b) {
        t.word[b] = (b >= 0x30 && b <= 0x39) || (b >= 0x41 && b <= 0x5A) || b == 0x60 ||
                    (b >= 0x61 && b <= 0x7A) || (b >= 0xC0 && b <= 0xD6) ||
                    (b >= 0xD8 && b <= 0xF6) || (b >= 0xF8);
        std::uint8_t f = static_cast<std::uint8_t>(b);
        if ((b >= 0x41 && b <= 0x5A) || (b >= 0xC0 && b <= 0xD6) || (b >= 0xD8 && b <= 0xDE))
            f = static_cast<std::uint8_t>(b + 0x20);
        t.fold[b] = f;
        t.lead[b] = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    }
    return t;
}

inline constexpr TTables kTables = makeTables();

}  // namespace chartable

// Digits, ASCII and Latin-1 letters and the grave accent; nothing else (not the apostrophe,
// hyphen or underscore, nor any byte 0x80-0xBF).
constexpr bool isWordChar(std::uint8_t b) {
    return chartable::kTables.word[b];
}
constexpr bool isWordChar(char c) {
    return isWordChar(static_cast<std::uint8_t>(c));
}

// A-Z, À-Ö and Ø-Þ to lower case; every other byte (× and ß among them) stays.
constexpr std::uint8_t fold(std::uint8_t b) {
    return chartable::kTables.fold[b];
}
constexpr char fold(char c) {
    return static_cast<char>(fold(static_cast<std::uint8_t>(c)));
}

// Byte by byte; the result has the same length.
std::string fold(std::string_view text);
void foldInPlace(std::string& text);

// The fold of Shift-JIS text: single-byte characters only. A-Z become a-z; a double-byte
// character stays whole (folding its second byte would make 陰 0x89 0x41 into 餌 0x89 0x61),
// and the half-width katakana 0xA1-0xDF are no capitals (folded they would become lead bytes).
std::string foldShiftJis(std::string_view text);
void foldShiftJisInPlace(std::string& text);

// Code page 932 lead byte: 0x81-0x9F and 0xE0-0xFC.
constexpr bool isLeadByte(std::uint8_t b) {
    return chartable::kTables.lead[b];
}
constexpr bool isLeadByte(char c) {
    return isLeadByte(static_cast<std::uint8_t>(c));
}

// "!", "." or "?" whose following byte is a non-word byte.
constexpr bool isSentenceEnd(std::uint8_t b, std::uint8_t next) {
    return (b == '!' || b == '.' || b == '?') && !isWordChar(next);
}

}  // namespace corvex
