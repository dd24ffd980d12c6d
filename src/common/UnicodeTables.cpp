#include "common/UnicodeTables.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <bitset>
#include <memory>
#include <unordered_map>

#include "common/Utf8.h"

namespace corvex {

namespace unicode {

namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kBmpSize = 0x10000;

bool wordByIcu(char32_t cp) {
    const auto mask = U_MASK(u_charType(static_cast<UChar32>(cp)));
    return (mask & (U_GC_L_MASK | U_GC_M_MASK | U_GC_ND_MASK)) != 0;
}

// The scanner's word rules ask for every character of a hit's surroundings: a bit per BMP code
// point (8 KB) answers those without ICU; the rare supplementary ones ask ICU.
const std::bitset<kBmpSize>& bmpWords() {
    static const auto table = [] {
        auto t = std::make_unique<std::bitset<kBmpSize>>();
        for (char32_t cp = 0; cp < kBmpSize; ++cp)
            if (wordByIcu(cp)) t->set(cp);
        return t;
    }();
    return *table;
}

// fold -> the other code points that fold to it. Built by one pass over every code point
// (about 10 ms), only when a case-insensitive UTF-8 pattern first needs it.
const std::unordered_map<char32_t, std::vector<char32_t>>& foldSources() {
    static const auto map = [] {
        std::unordered_map<char32_t, std::vector<char32_t>> m;
        for (char32_t cp = 0; cp <= kLastCodePoint; ++cp) {
            const char32_t f = fold(cp);
            if (f != cp) m[f].push_back(cp);
        }
        return m;
    }();
    return map;
}

const icu::Normalizer2* nfd() {
    UErrorCode err = U_ZERO_ERROR;
    const icu::Normalizer2* n = icu::Normalizer2::getNFDInstance(err);
    return U_SUCCESS(err) ? n : nullptr;
}

// base letter -> the letters whose base it is (itself excepted).
const std::unordered_map<char32_t, std::vector<char32_t>>& accentSources() {
    static const auto map = [] {
        std::unordered_map<char32_t, std::vector<char32_t>> m;
        for (char32_t cp = 0; cp <= kLastCodePoint; ++cp) {
            const char32_t b = baseLetter(cp);
            if (b != cp) m[b].push_back(cp);
        }
        return m;
    }();
    return map;
}

void addSorted(std::vector<char32_t>& v, char32_t cp) {
    const auto it = std::lower_bound(v.begin(), v.end(), cp);
    if (it == v.end() || *it != cp) v.insert(it, cp);
}

}  // namespace

bool isWord(char32_t cp) {
    if (cp < kBmpSize) return bmpWords().test(cp);
    return cp <= kLastCodePoint && wordByIcu(cp);
}

char32_t fold(char32_t cp) {
    if (cp < 0x80) return cp >= 'A' && cp <= 'Z' ? cp + 0x20 : cp;
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(cp), U_FOLD_CASE_DEFAULT));
}

char32_t baseLetter(char32_t cp) {
    if (cp < 0xC0) return cp;
    if (!u_isalpha(static_cast<UChar32>(cp))) return cp;
    static const icu::Normalizer2* normalizer = nfd();
    if (!normalizer) return cp;
    icu::UnicodeString d;
    if (!normalizer->getDecomposition(static_cast<UChar32>(cp), d) || d.isEmpty()) return cp;
    const UChar32 base = d.char32At(0);
    if (!u_isalpha(base)) return cp;
    for (int32_t i = d.moveIndex32(0, 1); i < d.length(); i = d.moveIndex32(i, 1))
        if ((U_MASK(u_charType(d.char32At(i))) & U_GC_M_MASK) == 0) return cp;
    return static_cast<char32_t>(base);
}

char32_t composePair(char32_t base, char32_t mark) {
    UErrorCode err = U_ZERO_ERROR;
    static const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(err);
    if (!nfc) return 0;
    const UChar32 c = nfc->composePair(static_cast<UChar32>(base), static_cast<UChar32>(mark));
    return c < 0 ? 0 : static_cast<char32_t>(c);
}

int columns(char32_t cp) {
    if (cp < 0x300) return 1;
    const auto mask = U_MASK(u_charType(static_cast<UChar32>(cp)));
    if (mask & (U_GC_MN_MASK | U_GC_ME_MASK | U_GC_CF_MASK)) return 0;
    const int width = u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_EAST_ASIAN_WIDTH);
    return width == U_EA_WIDE || width == U_EA_FULLWIDTH ? 2 : 1;
}

std::vector<char32_t> caseOrbit(char32_t cp) {
    const char32_t f = fold(cp);
    std::vector<char32_t> orbit{f};
    const auto& sources = foldSources();
    if (const auto it = sources.find(f); it != sources.end())
        for (char32_t c : it->second)
            addSorted(orbit, c);
    addSorted(orbit, cp);
    return orbit;
}

std::vector<char32_t> accentOrbit(char32_t cp, bool foldCase) {
    // The bases that count as cp's: its own, and under case folding every case of it.
    const char32_t base = baseLetter(cp);
    std::vector<char32_t> bases = foldCase ? caseOrbit(base) : std::vector<char32_t>{base};
    std::vector<char32_t> orbit;
    const auto& sources = accentSources();
    for (char32_t b : bases) {
        addSorted(orbit, b);
        if (const auto it = sources.find(b); it != sources.end())
            for (char32_t c : it->second)
                addSorted(orbit, c);
    }
    if (foldCase) {
        // A letter whose own folding decomposes to the base (a capital with no lower-case
        // decomposition of its own) belongs too.
        std::vector<char32_t> more;
        for (char32_t c : orbit)
            for (char32_t k : caseOrbit(c))
                more.push_back(k);
        for (char32_t k : more)
            addSorted(orbit, k);
    }
    addSorted(orbit, cp);
    return orbit;
}

}  // namespace unicode

bool isUtf8WordAt(const std::uint8_t* p, std::size_t available) {
    // A byte of no character reads as U+FFFD, which is no word character either.
    return unicode::isWord(decodeUtf8(p, available).cp);
}

std::string foldUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b >= 'A' && b <= 'Z' ? b + 0x20 : b));
            ++i;
            continue;
        }
        const TUtf8Char c = decodeUtf8(text, i);
        if (c.cp == kReplacementChar && c.length == 1)
            out.push_back(static_cast<char>(b));
        else
            appendUtf8(out, unicode::fold(c.cp));
        i += static_cast<std::size_t>(c.length);
    }
    return out;
}

int utf8Columns(std::string_view text) {
    int n = 0;
    for (std::size_t i = 0; i < text.size();) {
        const TUtf8Char c = decodeUtf8(text, i);
        n += c.cp == kReplacementChar && c.length == 1 ? 1 : unicode::columns(c.cp);
        i += static_cast<std::size_t>(c.length);
    }
    return n;
}

}  // namespace corvex
