#include "common/Utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvex {

namespace {

// The second byte's range depends on the lead byte (no overlong forms, no surrogates, nothing
// above U+10FFFF); the later bytes are any continuation byte.
struct TLeadRule {
    int length = 0;  // 0: not a lead byte
    std::uint8_t secondLo = 0x80;
    std::uint8_t secondHi = 0xBF;
};

constexpr TLeadRule leadRule(std::uint8_t b) {
    if (b < 0x80) return {1};
    if (b >= 0xC2 && b <= 0xDF) return {2};
    if (b == 0xE0) return {3, 0xA0, 0xBF};
    if (b == 0xED) return {3, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF) return {3};
    if (b == 0xF0) return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {4};
    if (b == 0xF4) return {4, 0x80, 0x8F};
    return {0};
}

}  // namespace

int utf8SequenceAt(const std::uint8_t* p, std::size_t available) {
    const TLeadRule rule = leadRule(p[0]);
    if (rule.length <= 1) return rule.length;
    for (int k = 1; k < rule.length; ++k) {
        if (static_cast<std::size_t>(k) >= available) return -1;
        const std::uint8_t c = p[k];
        const bool ok = k == 1 ? c >= rule.secondLo && c <= rule.secondHi : isUtf8Continuation(c);
        if (!ok) return 0;
    }
    return rule.length;
}

bool isUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
    std::size_t i = 0;
    while (i < s.size()) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const int n = utf8SequenceAt(p + i, s.size() - i);
        if (n <= 0) return false;
        i += static_cast<std::size_t>(n);
    }
    return true;
}

TUtf8Char decodeUtf8(const std::uint8_t* p, std::size_t available) {
    const std::uint8_t b = p[0];
    if (b < 0x80) return {b, 1};
    const int n = utf8SequenceAt(p, available);
    if (n <= 0) return {kReplacementChar, 1};
    char32_t cp = b & (0x7F >> n);
    for (int k = 1; k < n; ++k)
        cp = (cp << 6) | (p[k] & 0x3F);
    return {cp, n};
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementChar;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::size_t utf8CharStart(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return pos;
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    for (std::size_t back = 1; back <= 3 && back <= pos; ++back) {
        if (!isUtf8Continuation(p[pos - back + 1])) break;
        const std::size_t start = pos - back;
        if (isUtf8Continuation(p[start])) continue;
        const int n = utf8SequenceAt(p + start, text.size() - start);
        return n > static_cast<int>(back) ? start : pos;
    }
    return pos;
}

std::string_view utf8Prefix(std::string_view text, std::size_t size) {
    if (text.size() <= size) return text;
    return text.substr(0, utf8CharStart(text, size));
}

#if defined(__SSE2__)
namespace {

// Masks of sixteen bytes: every byte above 0x7F, the continuation bytes 80-BF, and the lead
// bytes C2-DF of two-byte characters (as signed bytes: below -64, and -62..-33).
struct TByteMasks {
    std::uint64_t high, cont, lead;
};

inline TByteMasks byteMasks(const std::uint8_t* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i lead =
        _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(-63)), _mm_cmplt_epi8(v, _mm_set1_epi8(-32)));
    return {static_cast<std::uint64_t>(_mm_movemask_epi8(v)),
            static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(-64)))),
            static_cast<std::uint64_t>(_mm_movemask_epi8(lead))};
}

}  // namespace
#endif

std::size_t replaceInvalidUtf8(std::uint8_t* p, std::size_t n, bool more, std::size_t& replaced) {
    std::size_t i = 0;
    while (i < n) {
        std::size_t scalarEnd = n;
#if defined(__SSE2__)
        // Most corpus text is ASCII with now and then a two-byte character (an accented Latin
        // letter, Greek, Cyrillic): it is checked 64 bytes a step without a branch per block.
        // A step that finds anything else (a longer character, a broken one) is walked
        // character by character.
        // Every byte above 0x7F must be a lead byte C2-DF or the continuation byte right
        // after one; `pending` carries a lead byte at the end of one step into the next.
        std::uint64_t pending = 0;
        while (i + 64 <= n) {
            std::uint64_t high = 0, cont = 0, lead = 0;
            for (int k = 0; k < 4; ++k) {
                const TByteMasks m = byteMasks(p + i + 16 * k);
                high |= m.high << (16 * k);
                cont |= m.cont << (16 * k);
                lead |= m.lead << (16 * k);
            }
            if ((((cont | lead) ^ high) | (cont ^ ((lead << 1) | pending))) != 0) break;
            pending = lead >> 63;
            i += 64;
        }
        i -= pending;  // the walk starts at the lead byte whose continuation was not checked
        if (i + 64 <= n) scalarEnd = i + 64;
#endif
        while (i < scalarEnd) {
            if (p[i] < 0x80) {
                ++i;
                continue;
            }
            const int length = utf8SequenceAt(p + i, n - i);
            if (length > 0) {
                i += static_cast<std::size_t>(length);
            } else if (length < 0 && more) {
                return i;
            } else {
                p[i++] = kInvalidByteStandIn;
                ++replaced;
            }
        }
    }
    return n;
}

}  // namespace corvex
