/*
 * Splits byte text into display characters, recording each one's byte range and grid columns, and
 * builds a decoded QString with maps both ways between byte offsets and string positions. UTF-8 is
 * decoded inline, using the Unicode tables for widths and folding composable marks. Any encoding
 * other than ShiftJIS or Utf8 maps each byte to the code point of equal value. Shift-JIS gathers
 * every high byte, decodes them in one codec call, and then hands the results back out in order.
 * TDecodedText::decode runs the split, then turns line breaks into '\n' while filling the maps
 * that its lookups later clamp into.
 */
#include "concordance/ui/ByteText.h"

#include <QList>

#include <algorithm>
#include <string>

#include "common/CorpusText.h"
#include "common/UnicodeTables.h"
#include "common/Utf8.h"

namespace corvex {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Gives U+FFFD when the decode yields nothing.
char32_t firstCodePoint(const std::string& utf8) {
    const QList<uint> u = QString::fromStdString(utf8).toUcs4();
    return u.isEmpty() ? kReplacement : static_cast<char32_t>(u.front());
}

}  // namespace

std::uint32_t splitByteText(std::string_view bytes, TTextEncoding encoding,
                            std::vector<TByteChar>& out) {
    out.clear();
    const auto n = static_cast<std::uint32_t>(bytes.size());
    if (encoding == TTextEncoding::Utf8) {
        std::uint32_t column = 0;
        for (std::uint32_t i = 0; i < n;) {
            const TUtf8Char c = decodeUtf8(bytes, i);
            const bool invalid = (c.length == 1 && c.cp == kReplacementChar) ||
                                 c.cp == static_cast<char32_t>(kInvalidByteStandIn);
            const char32_t ch = invalid ? kReplacementChar : c.cp;
            const int columns = invalid ? 1 : unicode::columns(ch);
            // A mark that composes with the character before it is shown as the one composed
            // character (e and U+0301 as é); another stays in the column of that character.
            if (columns == 0 && !out.empty()) {
                TByteChar& base = out.back();
                const char32_t composed = unicode::composePair(base.ch, ch);
                // On a successful composition the base absorbs the mark's bytes. Example: e (one
                // byte) followed by U+0301 (two bytes) becomes é with length 3, and the column
                // count is unchanged.
                if (composed != 0 && base.start + base.length == i) {
                    base.ch = composed;
                    base.length += static_cast<std::uint32_t>(c.length);
                } else {
                    // An uncomposed mark takes zero columns at its base's column, so column
                    // lookups land on the base.
                    out.push_back({i, static_cast<std::uint32_t>(c.length), ch, base.column, 0});
                }
            } else {
                out.push_back({i, static_cast<std::uint32_t>(c.length), ch, column,
                               static_cast<std::uint32_t>(columns)});
            }
            // Adds 0 for a mark, so the next character follows its base directly.
            column += static_cast<std::uint32_t>(columns);
            i += static_cast<std::uint32_t>(c.length);
        }
        return column;
    }
    // One byte, one character, one column: the column equals the byte offset and the total equals
    // the byte count.
    if (encoding != TTextEncoding::ShiftJIS) {
        for (std::uint32_t i = 0; i < n; ++i)
            out.push_back({i, 1, static_cast<std::uint8_t>(bytes[i]), i});
        return n;
    }
    // Every byte above 0x7F goes through the codec, all in one call: the pairs and the
    // half-width katakana. Marked with ch = 0 until decoded.
    std::string coded;
    std::size_t codedCount = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        if (b < 0x80) {
            out.push_back({i, 1, b, i});
        } else if (b >= 0xA1 && b <= 0xDF) {
            out.push_back({i, 1, 0, i});
            coded.push_back(static_cast<char>(b));
            ++codedCount;
        } else if (charLength(bytes, i, TTextEncoding::ShiftJIS) == 2) {
            out.push_back({i, 2, 0, i, 2});
            coded.append(bytes.data() + i, 2);
            ++codedCount;
            ++i;
        } else {
            // A lone or broken lead byte, or another high byte, shows as U+FFFD.
            out.push_back({i, 1, kReplacement, i});
        }
    }
    // Only ASCII and replaced bytes, so nothing needs decoding.
    if (codedCount == 0) return n;
    const QList<uint> decoded =
        QString::fromStdString(bytesToUtf8(coded, TTextEncoding::ShiftJIS)).toUcs4();
    // When the codec returns one code point per coded unit, the results map in order. Otherwise
    // each entry is decoded again on its own.
    const bool oneEach = static_cast<std::size_t>(decoded.size()) == codedCount;
    std::size_t k = 0;
    for (TByteChar& c : out) {
        // Skips filled entries and ASCII bytes; the second test keeps a NUL byte (ch 0 as well)
        // from being taken as coded.
        if (c.ch != 0 || (c.length == 1 && static_cast<std::uint8_t>(bytes[c.start]) < 0x80))
            continue;
        // A codec that split the run differently is asked character by character.
        c.ch = oneEach ? static_cast<char32_t>(decoded[static_cast<qsizetype>(k)])
                       : firstCodePoint(
                             bytesToUtf8(bytes.substr(c.start, c.length), TTextEncoding::ShiftJIS));
        ++k;
    }
    return n;
}

void TDecodedText::decode(std::string_view bytes, TTextEncoding encoding) {
    std::vector<TByteChar> chars;
    splitByteText(bytes, encoding, chars);
    m_text.clear();
    m_text.reserve(static_cast<qsizetype>(chars.size()));
    // One slot per byte plus one for the end, so position(bytes.size()) is valid.
    m_positionOfByte.assign(bytes.size() + 1, 0);
    m_byteOfPosition.clear();
    m_byteOfPosition.reserve(chars.size() + 1);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const TByteChar& c = chars[i];
        const int pos = static_cast<int>(m_text.size());
        // CR LF makes two map entries point at one '\n', and the position-to-byte map records only
        // the CR.
        if (c.ch == '\r' && i + 1 < chars.size() && chars[i + 1].ch == '\n') {
            // CR LF: both bytes stand at the one line break.
            m_positionOfByte[c.start] = pos;
            m_positionOfByte[c.start + 1] = pos;
            m_byteOfPosition.push_back(c.start);
            m_text += QChar('\n');
            ++i;
            continue;
        }
        for (std::uint32_t b = 0; b < c.length; ++b)
            m_positionOfByte[c.start + b] = pos;
        m_byteOfPosition.push_back(c.start);
        // A lone CR or LF also becomes one '\n'.
        if (c.ch == '\r' || c.ch == '\n') {
            m_text += QChar('\n');
        } else {
            const char32_t ch = c.ch;
            m_text += QString::fromUcs4(&ch, 1);
        }
    }
    // The end slot maps the byte count to the text length.
    m_positionOfByte[bytes.size()] = static_cast<int>(m_text.size());
    m_byteOfPosition.push_back(static_cast<std::uint32_t>(bytes.size()));
}

// Offsets past the end clamp to the end slot. Before decode has run, it returns 0.
int TDecodedText::position(std::size_t byteOffset) const {
    if (m_positionOfByte.empty()) return 0;
    return m_positionOfByte[std::min(byteOffset, m_positionOfByte.size() - 1)];
}

// Reads the character holding the last byte of the span. Example: a Shift-JIS pair at bytes 4–5 at
// position 2 gives endPosition(5) = 3. The result is capped at the text length.
int TDecodedText::endPosition(std::size_t byteEnd) const {
    if (byteEnd == 0 || m_positionOfByte.empty()) return 0;
    const std::size_t last = std::min(byteEnd, m_positionOfByte.size() - 1) - 1;
    const int pos = m_positionOfByte[last];
    return std::min(pos + 1, static_cast<int>(m_text.size()));
}

// Clamps negative positions to 0 and positions past the end to the final entry, which is the byte
// count.
std::size_t TDecodedText::byteOffset(int position) const {
    if (m_byteOfPosition.empty()) return 0;
    const auto p = static_cast<std::size_t>(
        std::clamp(position, 0, static_cast<int>(m_byteOfPosition.size()) - 1));
    return m_byteOfPosition[p];
}

}  // namespace corvex
