#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/CorpusText.h"

namespace corvex {

// The UTF-8 form of every code page 932 character, for showing Shift-JIS text to MeCab. Built
// once from the text facility's characters (shiftJisCodePoint) and never changed afterwards, so
// every worker reads the one table without locks.
//
// Only MeCab sees these forms: the segmented copy is written from the original bytes, so a
// character whose UTF-8 form would not convert back to the same bytes (the duplicated NEC and
// IBM extensions, undefined codes, stray bytes) is still copied exactly as it stands.
class TShiftJisTable {
  public:
    static const TShiftJisTable& instance();

    // Appends the UTF-8 form of the character that starts at `p` (p < end) to `out` and
    // returns the number of bytes it takes in the Shift-JIS text: 2 for a lead byte followed by
    // a trail byte, else 1. ASCII stays as it is, half-width katakana become U+FF61..U+FF9F;
    // a double-byte code the code page leaves undefined and a byte that begins no character
    // become U+FFFD.
    std::size_t append(const unsigned char* p, const unsigned char* end, std::string& out) const;

    static bool isLead(unsigned char b) { return isShiftJisLead(b); }
    static bool isTrail(unsigned char b) { return isShiftJisTrail(b); }

  private:
    TShiftJisTable();

    // Per double-byte code: byte 0 the UTF-8 length (0 = undefined), bytes 1..3 the UTF-8.
    using TEntry = std::array<char, 4>;
    static std::size_t index(unsigned char lead, unsigned char trail) {
        return static_cast<std::size_t>(lead < 0xE0 ? lead - 0x81 : lead - 0xE0 + 31) * 256 + trail;
    }
    std::vector<TEntry> m_double;
};

}  // namespace corvex
