#include "common/Utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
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

namespace {

// Most corpus text is ASCII with now and then a two-byte character (an accented Latin letter,
// Greek, Cyrillic). These walks check it 64 bytes a step without a branch per block: every byte
// above 0x7F must be a lead byte C2-DF or the continuation byte right after one (as signed
// bytes: leads are -62..-33, continuation bytes below -64), with a lead byte at the end of one
// step carried into the next. They return where that reading first fails or the last whole step
// ends: the start of a character in either case.
inline bool twoByteStepOk(std::uint64_t high, std::uint64_t cont, std::uint64_t lead,
                          std::uint64_t& pending) {
    const bool ok = ((((cont | lead) ^ high) | (cont ^ ((lead << 1) | pending))) == 0);
    if (ok) pending = lead >> 63;
    return ok;
}

#if defined(__SSE2__)
std::size_t twoByteWalkSse2(const std::uint8_t* p, std::size_t i, std::size_t n) {
    std::uint64_t pending = 0;
    for (; i + 64 <= n; i += 64) {
        std::uint64_t high = 0, cont = 0, lead = 0;
        for (int k = 0; k < 4; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16 * k));
            const __m128i l = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(-63)),
                                            _mm_cmplt_epi8(v, _mm_set1_epi8(-32)));
            high |= static_cast<std::uint64_t>(_mm_movemask_epi8(v)) << (16 * k);
            cont |=
                static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(-64))))
                << (16 * k);
            lead |= static_cast<std::uint64_t>(_mm_movemask_epi8(l)) << (16 * k);
        }
        if (!twoByteStepOk(high, cont, lead, pending)) break;
    }
    return i - pending;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// The same, 32 bytes a load, where the processor has AVX2 (checked once at run time).
__attribute__((target("avx2"))) std::size_t twoByteWalkAvx2(const std::uint8_t* p, std::size_t i,
                                                            std::size_t n) {
    std::uint64_t pending = 0;
    for (; i + 64 <= n; i += 64) {
        std::uint64_t high = 0, cont = 0, lead = 0;
        for (int k = 0; k < 2; ++k) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32 * k));
            const __m256i l = _mm256_and_si256(_mm256_cmpgt_epi8(v, _mm256_set1_epi8(-63)),
                                               _mm256_cmpgt_epi8(_mm256_set1_epi8(-32), v));
            high |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(v)))
                    << (32 * k);
            cont |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(
                        _mm256_movemask_epi8(_mm256_cmpgt_epi8(_mm256_set1_epi8(-64), v))))
                    << (32 * k);
            lead |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(l)))
                    << (32 * k);
        }
        if (!twoByteStepOk(high, cont, lead, pending)) break;
    }
    return i - pending;
}
#endif

std::size_t twoByteWalk(const std::uint8_t* p, std::size_t i, std::size_t n) {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return twoByteWalkAvx2(p, i, n);
#endif
#if defined(__SSE2__)
    return twoByteWalkSse2(p, i, n);
#else
    return i;
#endif
}

}  // namespace

std::size_t replaceInvalidUtf8(std::uint8_t* p, std::size_t n, bool more, std::size_t& replaced) {
    std::size_t i = 0;
    while (i < n) {
        // Fast over what the two-byte reading allows; what it does not (a longer character, a
        // broken one) is walked character by character for one step.
        i = twoByteWalk(p, i, n);
        const std::size_t scalarEnd = i + 64 <= n ? i + 64 : n;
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
