#include "engine/Utf8Pattern.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>

#include "common/Utf8.h"
#include "engine/EngineErrors.h"
#include "engine/REScanner.h"
#include "engine/RETypes.h"
#include "engine/UnicodeTables.h"

namespace corvex {

namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr std::uint32_t kEnd = 0xFFFFFFFF;  // past the end of the pattern
constexpr int kMaxDepth = 1000;             // as the byte-mode parser

// --- Sets of code points ---

void normalize(TCodePointRanges& r) {
    std::sort(r.begin(), r.end());
    TCodePointRanges out;
    for (const auto& x : r) {
        if (!out.empty() && x.first <= out.back().second + 1)
            out.back().second = std::max(out.back().second, x.second);
        else
            out.push_back(x);
    }
    r = std::move(out);
}

// Every character but NUL, LF and CR (surrogates never occur in UTF-8 text).
const TCodePointRanges& anyCharacter() {
    static const TCodePointRanges any{{1, 9}, {11, 12}, {14, 0xD7FF}, {0xE000, kLastCodePoint}};
    return any;
}

TCodePointRanges complementOfAny(TCodePointRanges members) {
    normalize(members);
    TCodePointRanges out;
    for (auto [lo, hi] : anyCharacter()) {
        char32_t from = lo;
        for (const auto& m : members) {
            if (m.second < from || m.first > hi) continue;
            if (m.first > from) out.push_back({from, m.first - 1});
            if (m.second >= hi) {
                from = hi + 1;
                break;
            }
            from = m.second + 1;
        }
        if (from <= hi) out.push_back({from, hi});
    }
    return out;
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

// Four hex digits always, so that a digit written after the escape is never read into it.
void appendByte(std::string& out, unsigned b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%04X", b);
    out += buf;
}

std::string byteRanges(const std::vector<std::pair<unsigned, unsigned>>& ranges) {
    std::string out;
    if (ranges.size() == 1 && ranges[0].first == ranges[0].second) {
        appendByte(out, ranges[0].first);
        return out;
    }
    out += '[';
    for (auto [lo, hi] : ranges) {
        appendByte(out, lo);
        if (hi != lo) {
            out += '-';
            appendByte(out, hi);
        }
    }
    out += ']';
    return out;
}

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
    if (order.size() == 1) return byteRanges(bySuffix[order[0]]) + order[0];
    std::string out = "(";
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i) out += '|';
        out += byteRanges(bySuffix[order[i]]) + order[i];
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
    normalize(set);
}

TCodePointRanges toRanges(const std::vector<char32_t>& cps) {
    TCodePointRanges r;
    for (char32_t c : cps)
        r.push_back({c, c});
    normalize(r);
    return r;
}

// --- The translator: the byte-mode tokenizer and parser over code points, writing text ---

enum class TKind {
    Character,
    Range,
    Bar,
    Open,
    Close,
    Star,
    Plus,
    Question,
    ClassOpen,
    NegatedClassOpen,
    ClassClose,
    Dot,
    LineHead,
    LineTail,
    End,
};

struct TToken {
    TKind kind = TKind::End;
    char32_t lo = 0;
    char32_t hi = 0;
};

int hexValue(std::uint32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    return -1;
}

class TTranslator {
  public:
    TTranslator(std::string_view text, const TUtf8Pattern::TOptions& options)
        : m_text(text), m_options(options) {}

    std::string run() {
        advance();
        std::string out = alternation();
        if (m_token.kind != TKind::End) fail(remsg::kExtraCharacters);
        return out;
    }

  private:
    [[noreturn]] void fail(const char* message) const {
        throw ERegExpParser(message,
                            static_cast<std::uint16_t>(std::min<std::size_t>(m_index, 0xFFFF)));
    }

    // --- Tokens, exactly as the byte-mode tokenizer cuts them ---

    std::uint32_t readChar() {
        if (m_index > m_text.size()) return kEnd;
        const TUtf8Char c = decodeUtf8(m_text, m_index - 1);
        m_index += static_cast<std::size_t>(c.length);
        return c.cp;
    }

    char32_t readEscape() {
        const std::uint32_t c = readChar();
        switch (c) {
            case kEnd:
                fail(remsg::kCharAfterBackslash);
            case 'b':
                return 8;
            case 'n':
                return 10;
            case 'r':
                return 13;
            case 't':
                return 9;
            case 'x': {
                std::uint32_t value = 0;
                int digits = 0;
                while (digits < 4) {
                    const std::size_t before = m_index;
                    const int v = hexValue(readChar());
                    if (v < 0) {
                        m_index = before;
                        break;
                    }
                    value = value * 16 + static_cast<std::uint32_t>(v);
                    ++digits;
                }
                if (digits == 0) fail(remsg::kBadHex);
                return value;
            }
            default:
                break;
        }
        if (c >= '0' && c <= '7') {
            std::uint32_t value = c - '0';
            for (int digits = 1; digits < 6; ++digits) {
                const std::size_t before = m_index;
                const std::uint32_t d = readChar();
                if (d < '0' || d > '7') {
                    m_index = before;
                    break;
                }
                value = value * 8 + (d - '0');
                if (value > 0xFFFF) fail(remsg::kBadOctal);
            }
            return value;
        }
        return c;
    }

    TToken next() { return m_classMode ? nextInClass() : nextNormal(); }

    TToken nextNormal() {
        const std::uint32_t c = readChar();
        TToken t;
        t.lo = t.hi = c;
        switch (c) {
            case kEnd:
                t.kind = TKind::End;
                break;
            case '$':
                t.kind = TKind::LineTail;
                break;
            case '(':
                t.kind = TKind::Open;
                break;
            case ')':
                t.kind = TKind::Close;
                break;
            case '*':
                t.kind = TKind::Star;
                break;
            case '+':
                t.kind = TKind::Plus;
                break;
            case '.':
                t.kind = TKind::Dot;
                break;
            case '?':
                t.kind = TKind::Question;
                break;
            case ']':
                t.kind = TKind::ClassClose;
                break;
            case '^':
                t.kind = TKind::LineHead;
                break;
            case '|':
                t.kind = TKind::Bar;
                break;
            case '[': {
                const std::size_t before = m_index;
                const std::uint32_t c2 = readChar();
                if (c2 == kEnd) fail(remsg::kNeedRightBracket);
                if (c2 == '^') {
                    t.kind = TKind::NegatedClassOpen;
                } else {
                    m_index = before;
                    t.kind = TKind::ClassOpen;
                }
                m_classMode = true;
                break;
            }
            case '\\':
                t.kind = TKind::Character;
                t.lo = t.hi = readEscape();
                break;
            default:
                t.kind = TKind::Character;
                break;
        }
        return t;
    }

    TToken nextInClass() {
        const std::uint32_t c = readChar();
        TToken t;
        if (c == kEnd) fail(remsg::kNeedRightBracket);
        if (c == ']') {
            m_classMode = false;
            t.kind = TKind::ClassClose;
            return t;
        }
        const char32_t a = c == '\\' ? readEscape() : c;
        t.kind = TKind::Character;
        t.lo = t.hi = a;
        const std::size_t beforeDash = m_index;
        const std::uint32_t n = readChar();
        if (n == kEnd) fail(remsg::kNeedRightBracket);
        if (n != '-') {
            m_index = beforeDash;
            return t;
        }
        const std::uint32_t n2 = readChar();
        if (n2 == kEnd) fail(remsg::kNeedRightBracket);
        if (n2 == ']') {
            m_index = beforeDash;
            return t;
        }
        const char32_t b = n2 == '\\' ? readEscape() : n2;
        if (b < a) fail(remsg::kBadRange);
        t.kind = TKind::Range;
        t.hi = b;
        return t;
    }

    void advance() { m_token = next(); }

    // --- Grammar, as the byte-mode parser ---

    bool atSequenceEnd() const {
        return m_token.kind == TKind::Bar || m_token.kind == TKind::Close ||
               m_token.kind == TKind::End;
    }

    std::string alternation() {
        if (++m_depth > kMaxDepth) throw EPatternTooComplex(kPatternTooComplexMessage);
        std::string out = sequence();
        while (m_token.kind == TKind::Bar) {
            advance();
            out += '|';
            out += sequence();
        }
        --m_depth;
        return out;
    }

    std::string sequence() {
        std::string out;
        while (!atSequenceEnd())
            out += postfix();
        return out;
    }

    std::string postfix() {
        std::string out = factor();
        switch (m_token.kind) {
            case TKind::Star:
                advance();
                return out + "*";
            case TKind::Plus:
                advance();
                return out + "+";
            case TKind::Question:
                advance();
                return out + "?";
            default:
                return out;
        }
    }

    std::string factor() {
        std::string out;
        switch (m_token.kind) {
            case TKind::Character:
                out = character(m_token.lo);
                break;
            case TKind::Open:
                advance();
                out = "(" + alternation() + ")";
                if (m_token.kind != TKind::Close) fail(remsg::kNeedRightParen);
                break;
            case TKind::ClassOpen:
                out = charClass(false);
                if (m_token.kind != TKind::ClassClose) fail(remsg::kNeedRightBracket);
                break;
            case TKind::NegatedClassOpen:
                out = charClass(true);
                break;
            case TKind::Dot:
                out = TUtf8Pattern::setFactor(anyCharacter());
                break;
            case TKind::LineHead:
                out = "^";
                break;
            case TKind::LineTail:
                out = "$";
                break;
            default:
                fail(remsg::kNeedFactor);
        }
        advance();
        return out;
    }

    std::string charClass(bool negated) {
        advance();
        if (m_token.kind == TKind::ClassClose) fail(remsg::kBadClass);
        TCodePointRanges members;
        while (m_token.kind != TKind::ClassClose) {
            members.push_back({m_token.lo, m_token.hi});
            advance();
        }
        normalize(members);
        if (m_options.caseInsensitive) addCaseOrbits(members);
        return TUtf8Pattern::setFactor(negated ? complementOfAny(std::move(members)) : members);
    }

    std::string character(char32_t cp) {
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

    std::string_view m_text;
    TUtf8Pattern::TOptions m_options;
    std::size_t m_index = 1;
    bool m_classMode = false;
    TToken m_token;
    int m_depth = 0;
};

}  // namespace

std::string TUtf8Pattern::setFactor(const TCodePointRanges& set) {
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
    return TTranslator(pattern, options).run();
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
        return setFactor(complementOfAny(std::move(words)));
    }();
    return factor;
}

}  // namespace corvex
