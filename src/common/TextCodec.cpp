/*
 * Converts text between Unicode and the byte encodings of corpus text (code page 932, Latin-1,
 * UTF-8) through ICU, and guesses which of code page 932 or Latin-1 a run of bytes is in.
 * readingOf classifies one piece of text; TEncodingVote and displayEncoding turn readings into a
 * decision under an Auto setting. bytesToUtf8 reads bytes for display, and utf8ToBytes,
 * typedToBytes and the path functions write typed UTF-8 back out. All of them first decode UTF-8
 * into code points and then encode them in one shared step.
 */
#include "common/TextCodec.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace corvex {

namespace {

struct TConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using TConverter = std::unique_ptr<UConverter, TConverterCloser>;

// Returns null when ICU cannot open the converter; every caller checks for it or passes the null
// to cp932Bytes, which then maps only ASCII.
TConverter openCp932() {
    UErrorCode err = U_ZERO_ERROR;
    TConverter c(ucnv_open("windows-932", &err));
    if (U_FAILURE(err)) return nullptr;
    return c;
}

void appendUtf8(std::string& out, UChar32 c) {
    char buf[4];
    int32_t n = 0;
    UBool bad = false;
    // U8_APPEND sets bad for a surrogate or a value above 0x10FFFF; such a character is written as
    // U+FFFD (EF BF BD) instead.
    U8_APPEND(reinterpret_cast<uint8_t*>(buf), n, 4, c, bad);
    if (bad) {
        out += "\xEF\xBF\xBD";
        return;
    }
    out.append(buf, static_cast<std::size_t>(n));
}

// A letter of Latin-1 text: ASCII letters and the accented letters (not × and ÷).
bool isLatin1Letter(unsigned char b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
           (b >= 0xC0 && b != 0xD7 && b != 0xF7);
}

// The byte count is an upper bound on the number of characters. U8_NEXT yields a negative value
// for a malformed sequence, which is stored as '?'.
std::vector<UChar32> decodeUtf8(std::string_view utf8) {
    std::vector<UChar32> chars;
    chars.reserve(utf8.size());
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    int32_t i = 0;
    const auto n = static_cast<int32_t>(utf8.size());
    while (i < n) {
        UChar32 c;
        U8_NEXT(s, i, n, c);
        chars.push_back(c < 0 ? UChar32('?') : c);
    }
    return chars;
}

bool allLatin1(const std::vector<UChar32>& chars) {
    for (UChar32 c : chars)
        if (c > 0xFF) return false;
    return true;
}

// The code page 932 bytes of one character; empty when it has none.
std::string cp932Bytes(UConverter* conv, UChar32 c) {
    if (c < 0x80) return std::string(1, static_cast<char>(c));
    if (!conv) return {};
    UChar u[2];
    int32_t len = 0;
    // A supplementary character takes two UTF-16 units, which is why u has room for two.
    U16_APPEND_UNSAFE(u, len, c);
    char buf[8];
    UErrorCode err = U_ZERO_ERROR;
    // The STOP callback makes a character with no code page 932 bytes fail instead of being
    // substituted, so an empty result means unmappable.
    ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    err = U_ZERO_ERROR;
    // The converter is shared across calls, so its state is cleared before each character is
    // converted.
    ucnv_resetFromUnicode(conv);
    const int32_t got = ucnv_fromUChars(conv, buf, sizeof buf, u, len, &err);
    if (U_FAILURE(err) || got <= 0) return {};
    return std::string(buf, static_cast<std::size_t>(got));
}

void appendUnmappable(std::string& out, UChar32 c, TUnmappable unmappable) {
    // For example, U+6F22 becomes "&#28450;".
    if (unmappable == TUnmappable::HtmlReference)
        out += "&#" + std::to_string(c) + ";";
    else
        out.push_back('?');
}

// Characters to bytes of Latin1 or ShiftJIS.
std::string encodeChars(const std::vector<UChar32>& chars, TTextEncoding e,
                        TUnmappable unmappable) {
    std::string out;
    out.reserve(chars.size());
    if (e == TTextEncoding::Utf8) {
        for (UChar32 c : chars)
            corvex::appendUtf8(out, static_cast<char32_t>(c));
        return out;
    }
    // In Latin-1 a code point up to 0xFF is its own byte.
    if (e == TTextEncoding::Latin1) {
        for (UChar32 c : chars) {
            if (c <= 0xFF)
                out.push_back(static_cast<char>(c));
            else
                appendUnmappable(out, c, unmappable);
        }
        return out;
    }
    // If ICU cannot open the converter, cp932Bytes returns empty for every non-ASCII character, so
    // each of them becomes unmappable.
    auto conv = openCp932();
    for (UChar32 c : chars) {
        const std::string bytes = cp932Bytes(conv.get(), c);
        if (bytes.empty())
            appendUnmappable(out, c, unmappable);
        else
            out += bytes;
    }
    return out;
}

bool allRepresentable(const std::vector<UChar32>& chars, TTextEncoding e) {
    if (e == TTextEncoding::Utf8) return true;
    if (e == TTextEncoding::Latin1) return allLatin1(chars);
    auto conv = openCp932();
    for (UChar32 c : chars)
        if (cp932Bytes(conv.get(), c).empty()) return false;
    return true;
}

}  // namespace

// Matching is exact and case-sensitive, so "utf-8" gives Auto.
TTextEncoding textEncodingFromName(std::string_view name) {
    if (name == "Shift_JIS") return TTextEncoding::ShiftJIS;
    if (name == "Latin-1") return TTextEncoding::Latin1;
    if (name == "UTF-8") return TTextEncoding::Utf8;
    return TTextEncoding::Auto;
}

const char* textEncodingName(TTextEncoding e) {
    switch (e) {
        case TTextEncoding::ShiftJIS:
            return "Shift_JIS";
        case TTextEncoding::Latin1:
            return "Latin-1";
        case TTextEncoding::Utf8:
            return "UTF-8";
        default:
            return "Auto";
    }
}

TPieceReading readingOf(std::string_view bytes) {
    bool high = false;
    bool evidence = false;
    bool valid = true;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // ASCII bytes are the same under both readings and are skipped.
        if (b < 0x80) continue;
        high = true;
        // After the first invalid byte, the loop only records whether high bytes occur.
        if (!valid) continue;
        // A half-width katakana byte is a valid single byte but counts as no evidence. A piece
        // made only of these bytes therefore reads as Latin1.
        if (b >= 0xA1 && b <= 0xDF) continue;  // half-width katakana
        if (!isShiftJisLead(b) || i + 1 >= bytes.size()) {
            valid = false;
            continue;
        }
        const auto t = static_cast<unsigned char>(bytes[i + 1]);
        if (t < 0x40 || t == 0x7F || t > 0xFC) {
            valid = false;
            continue;
        }
        // A pair counts as evidence unless both bytes are Latin-1 letters. For 0x95 0x5C (表), 0x95
        // is no letter, so the piece reads ShiftJIS. For 0xE9 0x72, both are letters, so the pair
        // is no evidence.
        if (!(isLatin1Letter(b) && isLatin1Letter(t))) evidence = true;
        // The trail byte has been checked here and is skipped.
        ++i;
    }
    if (!high) return TPieceReading::Plain;
    return valid && evidence ? TPieceReading::ShiftJIS : TPieceReading::Latin1;
}

bool looksLikeShiftJis(std::string_view bytes) {
    return readingOf(bytes) == TPieceReading::ShiftJIS;
}

void TEncodingVote::add(std::string_view piece) {
    switch (readingOf(piece)) {
        case TPieceReading::ShiftJIS:
            ++m_shiftJis;
            break;
        case TPieceReading::Latin1:
            ++m_latin1;
            break;
        case TPieceReading::Plain:
            break;
    }
}

TTextEncoding TEncodingVote::decide(TTextEncoding setting) const {
    if (setting != TTextEncoding::Auto) return setting;
    // Latin1 wins ties, including the case where no piece voted at all.
    return m_shiftJis > m_latin1 ? TTextEncoding::ShiftJIS : TTextEncoding::Latin1;
}

TTextEncoding displayEncoding(TTextEncoding setting, std::string_view sample) {
    if (setting != TTextEncoding::Auto) return setting;
    return looksLikeShiftJis(sample) ? TTextEncoding::ShiftJIS : TTextEncoding::Latin1;
}

std::string bytesToUtf8(std::string_view bytes, TTextEncoding e) {
    // Under Auto the whole of `bytes` is the sample, so callers should pass a whole body or an
    // already decided encoding.
    e = displayEncoding(e, bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    if (e == TTextEncoding::Utf8) {
        for (std::size_t i = 0; i < bytes.size();) {
            const TUtf8Char c = decodeUtf8(bytes, i);
            const bool invalid =
                c.length == 1 && (c.cp == kReplacementChar ||
                                  static_cast<unsigned char>(bytes[i]) == kInvalidByteStandIn);
            if (invalid)
                corvex::appendUtf8(out, kReplacementChar);
            else
                out.append(bytes.substr(i, static_cast<std::size_t>(c.length)));
            i += static_cast<std::size_t>(c.length);
        }
        return out;
    }
    if (e == TTextEncoding::Latin1) {
        for (char ch : bytes)
            appendUtf8(out, static_cast<unsigned char>(ch));
        return out;
    }
    auto conv = openCp932();
    // Without a converter the bytes are shown as Latin-1.
    if (!conv) {
        for (char ch : bytes)
            appendUtf8(out, static_cast<unsigned char>(ch));
        return out;
    }
    const char* src = bytes.data();
    const char* end = src + bytes.size();
    while (src < end) {
        UErrorCode err = U_ZERO_ERROR;
        UChar32 c = ucnv_getNextUChar(conv.get(), &src, end, &err);
        if (U_FAILURE(err)) {
            // ICU reports an out-of-bounds error once no input is left, which ends the loop. Any
            // other failure yields U+FFFD, and the converter is reset before the next character.
            if (err == U_INDEX_OUTOFBOUNDS_ERROR) break;
            c = 0xFFFD;
            ucnv_reset(conv.get());
        }
        appendUtf8(out, c);
    }
    return out;
}

std::string utf8ToBytes(std::string_view utf8, TTextEncoding e, TUnmappable unmappable) {
    const std::vector<UChar32> chars = decodeUtf8(utf8);
    if (e == TTextEncoding::Auto)
        e = allLatin1(chars) ? TTextEncoding::Latin1 : TTextEncoding::ShiftJIS;
    return encodeChars(chars, e, unmappable);
}

TTextEncoding typedEncoding(std::string_view utf8, TTextEncoding setting) {
    if (setting != TTextEncoding::Auto) return setting;
    return allLatin1(decodeUtf8(utf8)) ? TTextEncoding::Latin1 : TTextEncoding::ShiftJIS;
}

namespace {

TTextEncoding typedEncodingOf(const std::vector<UChar32>& chars, TTextEncoding setting,
                              TTextEncoding body) {
    // Text typed into UTF-8 text is UTF-8 whatever the setting: it holds every character.
    if (body == TTextEncoding::Utf8) return body;
    if (setting != TTextEncoding::Auto) return setting;
    // Suppose the setting is Auto, the body is ShiftJIS and "±" is typed. If code page 932 holds
    // "±", the text stays ShiftJIS rather than falling to Latin1 by the rule on the next line.
    if (body != TTextEncoding::Auto && allRepresentable(chars, body)) return body;
    return allLatin1(chars) ? TTextEncoding::Latin1 : TTextEncoding::ShiftJIS;
}

}  // namespace

std::string typedToBytes(std::string_view utf8, TTextEncoding setting, TTextEncoding body) {
    const std::vector<UChar32> chars = decodeUtf8(utf8);
    return encodeChars(chars, typedEncodingOf(chars, setting, body), TUnmappable::Question);
}

TTextEncoding typedEncoding(std::string_view utf8, TTextEncoding setting, TTextEncoding body) {
    return typedEncodingOf(decodeUtf8(utf8), setting, body);
}

bool representable(std::string_view utf8, TTextEncoding e) {
    return allRepresentable(decodeUtf8(utf8), e);
}

std::string pathToUtf8(std::string_view nativePath, TTextEncoding e) {
    // A name that is valid UTF-8 is already in screen form and is returned unchanged.
    if (isUtf8(nativePath)) return std::string(nativePath);
    return bytesToUtf8(nativePath, e);
}

std::string pathToBytes(std::string_view nativePath, TTextEncoding e, TUnmappable unmappable) {
    // A name that is not valid UTF-8 is taken to be in file bytes already and is copied as it is.
    if (!isUtf8(nativePath)) return std::string(nativePath);
    return utf8ToBytes(nativePath, e, unmappable);
}

}  // namespace corvex
