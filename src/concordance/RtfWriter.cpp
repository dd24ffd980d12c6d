/*
 * Renders a text with bold and coloured spans as an RTF document in Shift-JIS, UTF-8 or Latin-1.
 * write first resolves the spans into one style per byte plus a colour table, then writes the
 * header with the font name and colours, and finally writes the text, emitting control words only
 * where the style changes. clipSpans cuts spans down to a sub-range so that part of a text can be
 * written with its own styles.
 */
#include "concordance/RtfWriter.h"

#include <algorithm>

#include "common/CorpusText.h"

namespace corvex {

namespace {

void appendHex(std::string& out, unsigned char b) {
    static const char kHex[] = "0123456789abcdef";
    // \'hh writes one byte in the document's code page, using lower-case hex digits.
    out += "\\'";
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
}

struct TStyle {
    bool bold = false;
    int color = 1;  // index into the colour table; 1 is the font colour
    friend bool operator==(const TStyle&, const TStyle&) = default;
};

// A character beyond ASCII as \uN with "?" for readers without Unicode (\uc1); N is a signed
// 16-bit number, and a character beyond U+FFFF is written as its two surrogates.
void appendUnicode(std::string& out, char32_t cp) {
    auto unit = [&](unsigned u) {
        out += "\\u";
        out += std::to_string(u >= 0x8000 ? static_cast<int>(u) - 0x10000 : static_cast<int>(u));
        out += '?';
    };
    if (cp >= 0x10000) {
        // A character beyond U+FFFF is split into UTF-16 surrogates. For example, U+1F600 gives
        // 0xD83D and 0xDE00.
        unit(0xD800 + ((cp - 0x10000) >> 10));
        unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
        unit(cp);
    }
}

}  // namespace

TRtfWriter::TRtfWriter(TTextEncoding encoding, TFont font)
    : m_encoding(encoding == TTextEncoding::ShiftJIS || encoding == TTextEncoding::Utf8
                     ? encoding
                     : TTextEncoding::Latin1),
      m_font(std::move(font)) {}

std::string TRtfWriter::write(std::string_view text, const std::vector<TRtfSpan>& spans) const {
    const bool sjis = m_encoding == TTextEncoding::ShiftJIS;
    const bool utf8 = m_encoding == TTextEncoding::Utf8;

    // The colour table opens with an empty entry, so the font colour is index 1. Each span colour
    // is found or appended, and its index is its 1-based position, so the first new span colour is
    // 2.
    std::vector<TRtfColor> colors{m_font.color};
    std::vector<TStyle> style(text.size());
    for (const TRtfSpan& s : spans) {
        // A span starting past the end is dropped, and one running past the end is cut at the
        // text's length.
        if (s.start >= text.size()) continue;
        const std::size_t end = std::min(text.size(), s.start + s.length);
        int color = 0;
        if (s.color) {
            auto it = std::find(colors.begin(), colors.end(), *s.color);
            if (it == colors.end()) it = colors.insert(colors.end(), *s.color);
            color = static_cast<int>(it - colors.begin()) + 1;
        }
        for (std::size_t i = s.start; i < end; ++i) {
            // Bold from overlapping spans accumulates, while a later span's colour overrides an
            // earlier one.
            style[i].bold = style[i].bold || s.bold;
            if (color) style[i].color = color;
        }
    }

    // Text and font names go out the same way, byte by byte (a Shift-JIS pair as two \'hh).
    auto appendText = [&](std::string& out, std::string_view bytes, std::size_t i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // A Shift-JIS double-byte character is escaped as two \'hh. This keeps its trail byte from
        // being written as a bare ASCII character such as a backslash or brace.
        if (sjis && charLength(bytes, i, TTextEncoding::ShiftJIS) == 2) {
            appendHex(out, b);
            appendHex(out, static_cast<unsigned char>(bytes[i + 1]));
            return std::size_t{2};
        }
        if (utf8 && b == kInvalidByteStandIn) {
            appendUnicode(out, kReplacementChar);
            return std::size_t{1};
        }
        if (utf8 && b >= 0x80) {
            const TUtf8Char c = decodeUtf8(bytes, i);
            appendUnicode(out, c.cp);
            return static_cast<std::size_t>(c.length);
        }
        if (b >= 0x80)
            appendHex(out, b);
        else if (b == '\\' || b == '{' || b == '}') {
            out += '\\';
            out += static_cast<char>(b);
        } else if (b == '\t')
            out += "\\tab ";
        else if (b >= 0x20)
            out += static_cast<char>(b);
        return std::size_t{1};
    };

    std::string out;
    out.reserve(text.size() * 2 + 256);
    out += sjis ? "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 "
                : "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 ";
    for (std::size_t i = 0; i < m_font.name.size();)
        i += appendText(out, m_font.name, i);
    out += ";}}\r\n{\\colortbl ;";
    for (const TRtfColor& c : colors)
        out += "\\red" + std::to_string(c.red) + "\\green" + std::to_string(c.green) + "\\blue" +
               std::to_string(c.blue) + ";";
    out +=
        "}\r\n\\uc1\\pard\\f0\\fs" + std::to_string(std::max(m_font.pointSize, 1) * 2) + "\\cf1 ";

    TStyle current;
    for (std::size_t i = 0; i < text.size();) {
        const char ch = text[i];
        // CR, LF and CRLF each end a paragraph, and CRLF is consumed as one break.
        if (ch == '\r' || ch == '\n') {
            out += "\\par\r\n";
            i += (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        // Bold and colour words are written only where the style changes, and the space ends the
        // control words before the character.
        if (style[i] != current) {
            if (style[i].bold != current.bold) out += style[i].bold ? "\\b" : "\\b0";
            if (style[i].color != current.color) out += "\\cf" + std::to_string(style[i].color);
            out += ' ';
            current = style[i];
        }
        i += appendText(out, text, i);
    }
    out += "}";
    return out;
}

std::vector<TRtfSpan> TRtfWriter::clipSpans(const std::vector<TRtfSpan>& spans, std::size_t from,
                                            std::size_t length) {
    std::vector<TRtfSpan> out;
    const std::size_t to = from + length;
    // Each span is intersected with [from, from + length) and shifted so that from becomes 0. For
    // example, span 5..15 with from 10 and length 20 becomes start 0, length 5.
    for (const TRtfSpan& s : spans) {
        const std::size_t b = std::max(s.start, from);
        const std::size_t e = std::min(s.start + s.length, to);
        if (b >= e) continue;
        TRtfSpan c = s;
        c.start = b - from;
        c.length = e - b;
        out.push_back(c);
    }
    return out;
}

}  // namespace corvex
