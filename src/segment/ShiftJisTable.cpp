#include "segment/ShiftJisTable.h"

#include <unicode/ucnv.h>
#include <unicode/utf8.h>

#include <memory>

namespace corvex {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

struct TConverterClose {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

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

TShiftJisTable::TShiftJisTable() : m_double(60 * 256, TEntry{}) {
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<UConverter, TConverterClose> conv(ucnv_open("windows-932", &err));
    if (U_FAILURE(err)) return;  // every double-byte character then shows as U+FFFD
    ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!isLead(static_cast<unsigned char>(lead))) continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (!isTrail(static_cast<unsigned char>(trail))) continue;
            const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            UChar u[4];
            err = U_ZERO_ERROR;
            ucnv_resetToUnicode(conv.get());
            const int32_t n = ucnv_toUChars(conv.get(), u, 4, bytes, 2, &err);
            // Code page 932 maps into the Basic Multilingual Plane only: one UTF-16 unit.
            if (U_FAILURE(err) || n != 1 || U16_IS_SURROGATE(u[0])) continue;
            std::string utf8;
            appendCodePoint(utf8, u[0]);
            TEntry& e = m_double[index(static_cast<unsigned char>(lead),
                                       static_cast<unsigned char>(trail))];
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
    if (b >= 0xA1 && b <= 0xDF) {
        appendCodePoint(out, 0xFF61 + (b - 0xA1));
        return 1;
    }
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
