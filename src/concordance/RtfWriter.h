#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/TextCodec.h"

namespace corvex {

struct TRtfColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const TRtfColor&, const TRtfColor&) = default;
};

// A styled run of the text, in bytes. Later spans win the colour where they overlap; bold
// adds up.
struct TRtfSpan {
    std::size_t start = 0;
    std::size_t length = 0;
    bool bold = false;
    std::optional<TRtfColor> color;
};

// Writes byte text with bold and colour runs as an RTF document, for the context view's
// "Copy RTF" and "Save RTF". The text stays in its own code page: the header names code page
// 932 (Shift-JIS font charset) or 1252 (Latin-1), every byte above 0x7F is written as \'hh (both
// bytes of a Shift-JIS character, so a trail byte "\" or "{" never reaches the reader as
// itself), "\", "{" and "}" are escaped, TAB is \tab, each line break (CR LF, CR or LF) is \par,
// and other control bytes are dropped. UTF-8 text (a UTF-8 corpus) goes out under the
// code page 1252 header with every character beyond ASCII as \uN? (N the signed UTF-16 unit,
// a character beyond U+FFFF as its two surrogates); a byte that is no character, as read by a
// UTF-8 search, becomes U+FFFD.
class TRtfWriter {
  public:
    struct TFont {
        std::string name = "Arial";  // bytes in the writer's encoding
        int pointSize = 9;
        TRtfColor color;
    };

    // `encoding` ShiftJIS, Latin1 or Utf8 (Auto is taken as Latin1).
    TRtfWriter(TTextEncoding encoding, TFont font);

    std::string write(std::string_view text, const std::vector<TRtfSpan>& spans) const;

    // The spans that fall inside text[from, from + length), moved to start at 0 (for writing
    // a selection).
    static std::vector<TRtfSpan> clipSpans(const std::vector<TRtfSpan>& spans, std::size_t from,
                                           std::size_t length);

  private:
    TTextEncoding m_encoding;
    TFont m_font;
};

}  // namespace corvex
