#include "engine/Utf8Pattern.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>

#include "common/UnicodeTables.h"
#include "common/Utf8.h"
#include "engine/PatternTranslator.h"

namespace corvex {

namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;

// --- Sets of code points ---

// Every character but NUL, LF and CR (surrogates never occur in UTF-8 text).
const TCodePointRanges& anyCharacter() {
    static const TCodePointRanges any{{1, 9}, {11, 12}, {14, 0xD7FF}, {0xE000, kLastCodePoint}};
    return any;
}

// The first range that ends at or after cp.
TCodePointRanges::const_iterator firstEndingAtOrAfter(const TCodePointRanges& r, char32_t cp) {
    return std::lower_bound(r.begin(), r.end(), cp,
                            [](const auto& range, char32_t v) { return range.second < v; });
}

bool intersects(const TCodePointRanges& r, char32_t lo, char32_t hi) {
    const auto it = firstEndingAtOrAfter(r, lo);
    return it != r.end() && it->first <= hi;
}

bool covers(const TCodePointRanges& r, char32_t lo, char32_t hi) {
    const auto it = firstEndingAtOrAfter(r, lo);
    return it != r.end() && it->first <= lo && it->second >= hi;
}

// --- Byte-mode text ---

// The code points [from, to] of `set` that are written with `tail` more bytes after the one
// chosen here; the byte of a code point is byteBase + ((cp - alignBase) >> 6 * tail). Bytes
// that are followed by the same text are joined into one class, so the result is a tree of
// byte ranges with shared prefixes.
std::string bytesOf(const TCodePointRanges& set, char32_t from, char32_t to, int tail,
                    unsigned byteBase, char32_t alignBase) {
    const unsigned shift = 6u * static_cast<unsigned>(tail);
    const char32_t chunk = char32_t{1} << shift;
    std::map<std::string, std::vector<std::pair<unsigned, unsigned>>> bySuffix;
    std::vector<std::string> order;  // suffixes in the order of their first byte
    for (char32_t t = from; t <= to;) {
        const char32_t top = (t - alignBase) >> shift;
        const char32_t chunkLo = alignBase + (top << shift);
        const char32_t chunkHi = chunkLo + chunk - 1;
        const char32_t subLo = std::max(chunkLo, from);
        const char32_t subHi = std::min(chunkHi, to);
        t = subHi + 1;
        if (!intersects(set, subLo, subHi)) continue;
        std::string suffix;
        if (tail > 0) {
            if (subLo == chunkLo && subHi == chunkHi && covers(set, subLo, subHi)) {
                for (int k = 0; k < tail; ++k)
                    suffix += "[\\x0080-\\x00BF]";
            } else {
                suffix = bytesOf(set, subLo, subHi, tail - 1, 0x80, chunkLo);
            }
        }
        const unsigned byte = byteBase + static_cast<unsigned>(top);
        auto& ranges = bySuffix[suffix];
        if (ranges.empty()) order.push_back(suffix);
        if (!ranges.empty() && ranges.back().second + 1 == byte)
            ranges.back().second = byte;
        else
            ranges.push_back({byte, byte});
    }
    if (order.size() == 1) return patternByteRanges(bySuffix[order[0]]) + order[0];
    std::string out = "(";
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i) out += '|';
        out += patternByteRanges(bySuffix[order[i]]) + order[i];
    }
    return out + ")";
}

bool isSingleAtom(const std::string& s) {
    // "\x00HH" or one class without anything after it.
    if (s.size() == 6 && s[0] == '\\') return true;
    return !s.empty() && s.front() == '[' && s.find(']') == s.size() - 1;
}

// --- Expansion of pattern characters ---

void addCaseOrbits(TCodePointRanges& set) {
    // Only code points that take part in case folding widen the set.
    TCodePointRanges extra;
    for (const auto& [lo, hi] : TCodePointRanges(set)) {
        for (char32_t cp = lo; cp <= hi; ++cp) {
            if (unicode::fold(cp) == cp &&
                !u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_CHANGES_WHEN_CASEMAPPED))
                continue;
            for (char32_t c : unicode::caseOrbit(cp))
                extra.push_back({c, c});
        }
    }
    set.insert(set.end(), extra.begin(), extra.end());
    normalizeRanges(set);
}

TCodePointRanges toRanges(const std::vector<char32_t>& cps) {
    TCodePointRanges r;
    for (char32_t c : cps)
        r.push_back({c, c});
    normalizeRanges(r);
    return r;
}

// The characters of UTF-8 patterns.
class TUtf8Alphabet {
  public:
    explicit TUtf8Alphabet(const TUtf8Pattern::TOptions& options) : m_options(options) {}

    TDecoded read(std::string_view text, std::size_t pos) const {
        const TUtf8Char c = decodeUtf8(text, pos);
        return {c.cp, c.length};
    }

    std::string character(char32_t cp) const {
        if (m_options.ignoreAccent && u_isalpha(static_cast<UChar32>(cp))) {
            static const TCodePointRanges marks{{0x300, 0x36F}};
            const TCodePointRanges letters =
                toRanges(unicode::accentOrbit(cp, m_options.caseInsensitive));
            return "(" + TUtf8Pattern::setFactor(letters) + TUtf8Pattern::setFactor(marks) + "*)";
        }
        TCodePointRanges set{{cp, cp}};
        if (m_options.caseInsensitive) set = toRanges(unicode::caseOrbit(cp));
        return TUtf8Pattern::setFactor(set);
    }

    std::string charClass(TCodePointRanges members, bool negated) const {
        if (m_options.caseInsensitive) addCaseOrbits(members);
        return TUtf8Pattern::setFactor(
            negated ? complementWithin(anyCharacter(), std::move(members)) : members);
    }

    std::string any() const { return TUtf8Pattern::setFactor(anyCharacter()); }

  private:
    TUtf8Pattern::TOptions m_options;
};

}  // namespace

std::string patternByte(unsigned b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%04X", b);
    return buf;
}

std::string patternByteRanges(const std::vector<std::pair<unsigned, unsigned>>& ranges) {
    std::string out;
    if (ranges.size() == 1 && ranges[0].first == ranges[0].second)
        return patternByte(ranges[0].first);
    out += '[';
    for (auto [lo, hi] : ranges) {
        out += patternByte(lo);
        if (hi != lo) {
            out += '-';
            out += patternByte(hi);
        }
    }
    out += ']';
    return out;
}

std::string TUtf8Pattern::setFactor(const TCodePointRanges& members) {
    // Surrogates are no characters: their three-byte forms are invalid bytes, which nothing
    // matches.
    const TCodePointRanges set = complementWithin(members, {{0xD800, 0xDFFF}});
    // Code points by the length of their UTF-8 form, and the first byte's base.
    struct TBlock {
        char32_t lo, hi;
        int tail;
        unsigned byteBase;
    };
    static constexpr TBlock kBlocks[] = {{0, 0x7F, 0, 0x00},
                                         {0x80, 0x7FF, 1, 0xC0},
                                         {0x800, 0xFFFF, 2, 0xE0},
                                         {0x10000, kLastCodePoint, 3, 0xF0}};
    std::vector<std::string> parts;
    for (const TBlock& b : kBlocks)
        if (intersects(set, b.lo, b.hi))
            parts.push_back(bytesOf(set, b.lo, b.hi, b.tail, b.byteBase, 0));
    // A code above every byte: a factor no text can match.
    if (parts.empty()) return "\\xFFFF";
    if (parts.size() == 1) return isSingleAtom(parts[0]) ? parts[0] : "(" + parts[0] + ")";
    std::string out = "(";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '|';
        out += parts[i];
    }
    return out + ")";
}

std::string TUtf8Pattern::translate(std::string_view pattern, const TOptions& options) {
    const TUtf8Alphabet alphabet(options);
    return TPatternTranslator<TUtf8Alphabet>(pattern, alphabet).run();
}

const std::string& TUtf8Pattern::delimiterFactor() {
    static const std::string factor = [] {
        TCodePointRanges words;
        for (char32_t cp = 0; cp <= kLastCodePoint; ++cp) {
            if (!unicode::isWord(cp)) continue;
            if (!words.empty() && words.back().second + 1 == cp)
                words.back().second = cp;
            else
                words.push_back({cp, cp});
        }
        return setFactor(complementWithin(anyCharacter(), std::move(words)));
    }();
    return factor;
}

}  // namespace corvex
