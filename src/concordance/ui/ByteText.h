#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/TextCodec.h"

namespace corvex {

// One character of byte text: its first byte, its byte count (a Shift-JIS pair is one
// character of two bytes, so it fills two columns of the grid), the character shown, the grid
// column it stands at and the columns it fills. In Latin-1 and Shift-JIS text a byte is a
// column; in UTF-8 text a wide character takes two columns and a combining mark none (it
// stands at the column of the character it follows).
struct TByteChar {
    std::uint32_t start = 0;
    std::uint32_t length = 1;
    char32_t ch = 0;
    std::uint32_t column = 0;
    std::uint32_t columns = 1;
};

// Splits byte text into characters under a display encoding (ShiftJIS, Latin1 or Utf8; Auto is
// taken as Latin1). A Shift-JIS lead byte forms a pair only with a valid trail byte; a lone or
// broken lead byte is one character shown as U+FFFD, as is a UTF-8 byte of no character and
// the stand-in a UTF-8 search reads such a byte as; a UTF-8 mark that composes with the
// character before it joins it (one character of both their bytes). `out` is cleared and
// refilled, so a caller
// that keeps it allocates only while it grows. Returns the columns the text takes.
std::uint32_t splitByteText(std::string_view bytes, TTextEncoding encoding,
                            std::vector<TByteChar>& out);

// Byte text decoded for a text widget, with the maps between byte offsets and positions in the
// decoded string. Line breaks (CR LF, a lone CR, a lone LF) become one '\n' each.
class TDecodedText {
  public:
    void decode(std::string_view bytes, TTextEncoding encoding);

    const QString& text() const { return m_text; }
    // The position of the character that holds the byte (the text's length past the end).
    int position(std::size_t byteOffset) const;
    // The position after the character that holds byte `byteEnd` − 1 (a span that ends inside
    // a character takes the whole character).
    int endPosition(std::size_t byteEnd) const;
    // The first byte of the character at a position (the byte count past the end).
    std::size_t byteOffset(int position) const;

  private:
    QString m_text;
    std::vector<int> m_positionOfByte;            // one per byte, plus the end
    std::vector<std::uint32_t> m_byteOfPosition;  // one per character, plus the end
};

}  // namespace corvex
