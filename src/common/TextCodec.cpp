#include "common/TextCodec.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <memory>
#include <vector>

#include "common/Utf8.h"

namespace corvex {

namespace {

struct TConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using TConverter = std::unique_ptr<UConverter, TConverterCloser>;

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
    U8_APPEND(reinterpret_cast<uint8_t*>(buf), n, 4, c, bad);
    if (bad) {
        out += "\xEF\xBF\xBD";
        return;
    }
    out.append(buf, static_cast<std::size_t>(n));
}

bool isLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace

TTextEncoding textEncodingFromName(std::string_view name) {
    if (name == "Shift_JIS") return TTextEncoding::ShiftJIS;
    if (name == "Latin-1") return TTextEncoding::Latin1;
    if (name == "UTF-8") return TTextEncoding::Utf8;
    return TTextEncoding::Auto;
}

const char* textEncodingName(TTextEncoding e) {
    switch (e) {
        case TTextEncoding::ShiftJIS: return "Shift_JIS";
        case TTextEncoding::Latin1: return "Latin-1";
        case TTextEncoding::Utf8: return "UTF-8";
        default: return "Auto";
    }
}

bool looksLikeShiftJis(std::string_view bytes) {
    bool sawDouble = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) continue;
        if (!isLead(b)) return false;
        if (i + 1 >= bytes.size()) return false;
        auto t = static_cast<unsigned char>(bytes[i + 1]);
        if (t < 0x40 || t == 0x7F || t > 0xFC) return false;
        sawDouble = true;
        ++i;
    }
    return sawDouble;
}

TTextEncoding displayEncoding(TTextEncoding setting, std::string_view sample) {
    if (setting != TTextEncoding::Auto) return setting;
    return looksLikeShiftJis(sample) ? TTextEncoding::ShiftJIS : TTextEncoding::Latin1;
}

std::string bytesToUtf8(std::string_view bytes, TTextEncoding e) {
    e = displayEncoding(e, bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    if (e == TTextEncoding::Utf8) {
        for (std::size_t i = 0; i < bytes.size();) {
            const TUtf8Char c = decodeUtf8(bytes, i);
            if (c.length == 1 && static_cast<unsigned char>(bytes[i]) == kInvalidByteStandIn)
                appendUtf8(out, kReplacementChar);
            else if (c.length == 1 && c.cp != static_cast<unsigned char>(bytes[i]))
                appendUtf8(out, kReplacementChar);
            else
                out.append(bytes.substr(i, static_cast<std::size_t>(c.length)));
            i += static_cast<std::size_t>(c.length);
        }
        return out;
    }
    if (e == TTextEncoding::Latin1) {
        for (char ch : bytes) appendUtf8(out, static_cast<unsigned char>(ch));
        return out;
    }
    auto conv = openCp932();
    if (!conv) {
        for (char ch : bytes) appendUtf8(out, static_cast<unsigned char>(ch));
        return out;
    }
    const char* src = bytes.data();
    const char* end = src + bytes.size();
    while (src < end) {
        UErrorCode err = U_ZERO_ERROR;
        UChar32 c = ucnv_getNextUChar(conv.get(), &src, end, &err);
        if (U_FAILURE(err)) {
            if (err == U_INDEX_OUTOFBOUNDS_ERROR) break;
            c = 0xFFFD;
            ucnv_reset(conv.get());
        }
        appendUtf8(out, c);
    }
    return out;
}

std::string utf8ToBytes(std::string_view utf8, TTextEncoding e) {
    std::vector<UChar32> chars;
    chars.reserve(utf8.size());
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    int32_t i = 0;
    const auto n = static_cast<int32_t>(utf8.size());
    bool allLatin1 = true;
    while (i < n) {
        UChar32 c;
        U8_NEXT(s, i, n, c);
        if (c < 0) c = '?';
        if (c > 0xFF) allLatin1 = false;
        chars.push_back(c);
    }
    if (e == TTextEncoding::Auto) e = allLatin1 ? TTextEncoding::Latin1 : TTextEncoding::ShiftJIS;
    std::string out;
    if (e == TTextEncoding::Utf8) {
        for (UChar32 c : chars)
            corvex::appendUtf8(out, static_cast<char32_t>(c));
        return out;
    }
    if (e == TTextEncoding::Latin1) {
        for (UChar32 c : chars) out.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
        return out;
    }
    auto conv = openCp932();
    for (UChar32 c : chars) {
        if (c < 0x80 || !conv) {
            out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
            continue;
        }
        UChar u[2];
        int32_t len = 0;
        U16_APPEND_UNSAFE(u, len, c);
        char buf[8];
        UErrorCode err = U_ZERO_ERROR;
        ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                              &err);
        err = U_ZERO_ERROR;
        int32_t got = ucnv_fromUChars(conv.get(), buf, sizeof buf, u, len, &err);
        if (U_FAILURE(err) || got <= 0)
            out.push_back('?');
        else
            out.append(buf, static_cast<std::size_t>(got));
    }
    return out;
}

}  // namespace corvex
