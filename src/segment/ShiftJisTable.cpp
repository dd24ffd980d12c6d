/*
 * Converts Shift-JIS (code page 932) characters to UTF-8 one at a time. The constructor runs once
 * and builds a table of the UTF-8 form of every defined double-byte code, taken from
 * shiftJisCodePoint. append handles ASCII and half-width katakana directly, looks double-byte
 * codes up in that table, and falls back to U+FFFD for anything else. instance() builds the table
 * on first use, and the language initializes a function-local static only once, even when several
 * threads call it.
 */
#include "segment/ShiftJisTable.h"

#include <unicode/utf8.h>

#include "common/CorpusText.h"
#include "common/Utf8.h"

namespace corvex {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// Encodes one code point in at most four bytes; a value U8_APPEND rejects (a surrogate or anything
// above U+10FFFF) is written as U+FFFD instead.
void appendCodePoint(std::string& out, UChar32 c) {
    char buf[4];
    int32_t n = 0;
    UBool bad = false;
    U8_APPEND(reinterpret_cast<uint8_t*>(buf), n, 4, c, bad);
    if (bad)
        out += kReplacement;
    else
        out.append(buf, static_cast<std::size_t>(n));
}

}  // namespace

const TShiftJisTable& TShiftJisTable::instance() {
    static const TShiftJisTable table;
    return table;
}

// The table has 60 lead rows of 256 trail slots: index() maps leads 0x81..0x9F to rows 0..30 and
// 0xE0..0xFC to rows 31..59. A slot stays all-zero (length 0, undefined) unless the loop below
// fills it.
TShiftJisTable::TShiftJisTable() : m_double(60 * 256, TEntry{}) {
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!isLead(static_cast<unsigned char>(lead))) continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (!isTrail(static_cast<unsigned char>(trail))) continue;
            const char32_t cp = shiftJisCodePoint(static_cast<std::uint16_t>(lead << 8 | trail));
            if (cp == kReplacementChar) continue;
            std::string utf8;
            appendCodePoint(utf8, static_cast<UChar32>(cp));
            TEntry& e = m_double[index(static_cast<unsigned char>(lead),
                                       static_cast<unsigned char>(trail))];
            // Byte 0 holds the UTF-8 length that append copies; the entry has room for three UTF-8
            // bytes after it.
            e[0] = static_cast<char>(utf8.size());
            for (std::size_t i = 0; i < utf8.size() && i < 3; ++i)
                e[i + 1] = utf8[i];
        }
    }
}

std::size_t TShiftJisTable::append(const unsigned char* p, const unsigned char* end,
                                   std::string& out) const {
    const unsigned char b = *p;
    if (b < 0x80) {
        out += static_cast<char>(b);
        return 1;
    }
    // Half-width katakana map linearly from 0xA1 = U+FF61, so 0xB1 becomes U+FF71 and 0xDF becomes
    // U+FF9F.
    if (b >= 0xA1 && b <= 0xDF) {
        appendCodePoint(out, 0xFF61 + (b - 0xA1));
        return 1;
    }
    // A lead byte that is last in the input, or is followed by a non-trail byte, falls through to
    // U+FFFD and consumes one byte only, so the following byte is decoded afresh.
    if (isLead(b) && p + 1 < end && isTrail(p[1])) {
        const TEntry& e = m_double[index(b, p[1])];
        if (e[0] == 0)
            out += kReplacement;
        else
            out.append(e.data() + 1, static_cast<std::size_t>(e[0]));
        return 2;
    }
    out += kReplacement;
    return 1;
}

}  // namespace corvex
