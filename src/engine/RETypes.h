#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/CharTable.h"

namespace corvex {

// The message of EPatternTooComplex, whichever limit a pattern runs into.
inline constexpr const char* kPatternTooComplexMessage = "Regular expression is too complex";

// A pattern or text character. In byte mode every byte is one character (0-255); in
// double-byte mode a Shift-JIS lead byte and the byte after it form one character whose
// code is lead * 256 + trail.
using TCode = std::uint16_t;

enum class TCharMode { cmByte, cmDoubleByte };

// The anchor codes of an engine object. The defaults can never come from text in either
// mode (the largest double-byte code is 0xFCFF), so an anchor move is only ever taken
// when the matcher offers the code on purpose. The keyword scanner uses 10 for both.
inline constexpr TCode kDefaultLineHeadCode = 0xFFFD;
inline constexpr TCode kDefaultLineTailCode = 0xFFFE;

struct TCodeRange {
    TCode lo = 0;
    TCode hi = 0;
    friend bool operator==(const TCodeRange&, const TCodeRange&) = default;
};

// What "." stands for, and what a negated class is the complement of: every character but
// 0, LF and CR.
inline constexpr std::array<TCodeRange, 3> kAnyCharacterRanges{{{1, 9}, {11, 12}, {14, 0xFCFC}}};

// One character of a text, as the matchers read it.
struct TTextChar {
    std::uint32_t code;  // kEndOfText past the end
    std::size_t next;    // byte index after the character
};

// Larger than any TCode, so the end of a text never equals a pattern character.
inline constexpr std::uint32_t kEndOfText = 0x10000;

// Reads the character at byte index pos. A lead byte that is the last byte of the text
// stands alone.
inline TTextChar readTextChar(std::string_view text, std::size_t pos, TCharMode mode) {
    if (pos >= text.size()) return {kEndOfText, pos};
    const auto b = static_cast<std::uint8_t>(text[pos]);
    if (mode == TCharMode::cmDoubleByte && isLeadByte(b) && pos + 1 < text.size())
        return {static_cast<std::uint32_t>(b) << 8 | static_cast<std::uint8_t>(text[pos + 1]),
                pos + 2};
    return {b, pos + 1};
}

// Byte length of the character at pos when a search steps to the next start position:
// two bytes over a Shift-JIS lead byte in both modes, so an attempt never starts on a
// trail byte.
inline std::size_t charStep(std::string_view text, std::size_t pos) {
    return isLeadByte(text[pos]) && pos + 1 < text.size() ? 2 : 1;
}

// Appends the text form of a code: one byte up to 255, else high byte then low byte.
inline void appendCode(std::string& out, std::uint32_t code) {
    if (code > 0xFF) out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
}

}  // namespace corvex
