/*
 * Rewrites a pattern written in the characters of one encoding as a byte-mode pattern of the same
 * dialect. The range helpers keep code-point sets sorted and merged and take complements within a
 * set. TPatternTranslator keeps one token of lookahead in m_token and parses by recursive descent
 * (alternation, sequence, postfix, factor), handing each character, class and dot to TAlphabet,
 * which writes the bytes. The tokenizer has two modes: a '[' turns m_classMode on, so the
 * following tokens are class members or ranges until ']' turns it off.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/EngineErrors.h"
#include "engine/REScanner.h"

namespace corvex {

// A set of code points (or character codes) as sorted, disjoint, non-adjacent inclusive ranges.
using TCodePointRanges = std::vector<std::pair<char32_t, char32_t>>;

// Sorts and joins ranges into that form.
inline void normalizeRanges(TCodePointRanges& r) {
    // After sorting by lower bound, a range that overlaps or touches the last kept one (first <=
    // back.second + 1) widens it, so {a-c},{d-f},{h-h} become {a-f},{h-h}.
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

// The members of `all` that are not in `members`.
inline TCodePointRanges complementWithin(const TCodePointRanges& all, TCodePointRanges members) {
    normalizeRanges(members);
    TCodePointRanges out;
    // For each range of `all`, `from` is the first code not yet placed; the gap before each member
    // goes out, and the walk stops once a member reaches hi. Example: all {0,9} with members
    // {3,4},{7,7} gives {0,2},{5,6},{8,9}.
    for (auto [lo, hi] : all) {
        char32_t from = lo;
        for (const auto& m : members) {
            // Members are sorted by normalizeRanges, and any member wholly before `from` or after
            // hi leaves this range alone.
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

// A byte of a byte-mode pattern: four hex digits always, so that a digit written after the
// escape is never read into it.
std::string patternByte(unsigned b);
// Bytes as one escaped byte or one class of ranges.
std::string patternByteRanges(const std::vector<std::pair<unsigned, unsigned>>& ranges);

// One character read from a pattern: its code and its byte length (0: a character cut off by the
// end of the text).
struct TDecoded {
    std::uint32_t code = 0;
    int length = 1;
};

namespace patterntranslation {

// readChar returns this once m_index has passed the end of the text.
constexpr std::uint32_t kEnd = 0xFFFFFFFF;  // past the end of the pattern
constexpr int kMaxDepth = 1000;             // as the byte-mode parser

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

// Gives 0..15 for an ASCII hex digit and -1 for anything else, kEnd included, which ends a \x
// escape.
inline int hexValue(std::uint32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    return -1;
}

// The byte-mode tokenizer and parser over the characters of one encoding, writing the pattern
// again as a byte-mode pattern of the same dialect. TAlphabet reads the characters of the text
// and writes the factors:
//
//   TDecoded read(std::string_view text, std::size_t pos) const;   // the character at pos
//   std::string character(char32_t c) const;                       // one character
//   std::string charClass(TCodePointRanges members, bool negated) const;
//   std::string any() const;                                       // "."
//
// Syntax errors are raised as the byte-mode parser raises them, with their 1-based byte position
// in the text.
template <typename TAlphabet>
class TPatternTranslator {
  public:
    TPatternTranslator(std::string_view text, const TAlphabet& alphabet)
        : m_text(text), m_alphabet(alphabet) {}

    // Primes the lookahead, parses the whole text as one alternation, then requires End; "a)"
    // stops at ')' and fails with kExtraCharacters.
    std::string run() {
        advance();
        std::string out = alternation();
        if (m_token.kind != TKind::End) fail(remsg::kExtraCharacters);
        return out;
    }

  private:
    [[noreturn]] void fail(const char* message) const {
        // The position is cut to 16 bits for the exception; m_index is then the 1-based position
        // just after the last character read.
        throw ERegExpParser(message,
                            static_cast<std::uint16_t>(std::min<std::size_t>(m_index, 0xFFFF)));
    }

    // --- Tokens, exactly as the byte-mode tokenizer cuts them ---

    std::uint32_t readChar() {
        // m_index is 1-based: position p reads text[p - 1], so the text is used up once m_index is
        // size() + 1. A length of 0 means a character cut off by the end.
        if (m_index > m_text.size()) return kEnd;
        const TDecoded c = m_alphabet.read(m_text, m_index - 1);
        if (c.length == 0) fail(remsg::kBadDoubleByte);
        m_index += static_cast<std::size_t>(c.length);
        return c.code;
    }

    // \b \n \r \t give control codes, \x takes one to four hex digits, \0 to \7 start an octal
    // number, and any other character stands for itself, so \( is a literal '('.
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
                    // A character that is not a hex digit is put back by restoring m_index.
                    // Example: "\x41g" reads 0x41 and leaves 'g' as the next token; "\x00415"
                    // stops after four digits and leaves '5'.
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
            // At most six octal digits, failing once the value passes 0xFFFF. Example: \101 goes
            // 1, 8, 65.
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
        // Unescaped meta characters become their tokens; a ']' outside a class becomes ClassClose,
        // which factor rejects with kNeedFactor.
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
                // Looks one character past '[': '^' opens a negated class, anything else is put
                // back to be read as the first member. A text ending right after '[' fails at
                // once.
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

    // ']' ends the class, so "[]" reaches charClass with no members and fails with kBadClass. The
    // end of the text anywhere inside a class fails with kNeedRightBracket.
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
        // A '-' between two members makes a range; a '-' just before ']' is put back and read as a
        // literal member, so "[a-]" gives 'a' and '-'.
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
        // A reversed range such as "[z-a]" fails with kBadRange.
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

    // Each '(' enters another alternation, so the depth bounds the recursion; past kMaxDepth it
    // throws EPatternTooComplex.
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

    // A sequence may be empty, so "a|" or "()" write an empty branch.
    std::string sequence() {
        std::string out;
        while (!atSequenceEnd())
            out += postfix();
        return out;
    }

    // One operator per factor: in "a**" the second '*' starts a new factor and fails with
    // kNeedFactor.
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

    // Each case leaves m_token on the factor's last token (Close or ClassClose for groups and
    // classes), and the advance() after the switch steps past it.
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
                out = m_alphabet.any();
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

    // Members are collected until ClassClose, then merged, so "[a-cb-d]" reaches the alphabet as
    // the one range a-d.
    std::string charClass(bool negated) {
        advance();
        if (m_token.kind == TKind::ClassClose) fail(remsg::kBadClass);
        TCodePointRanges members;
        while (m_token.kind != TKind::ClassClose) {
            members.push_back({m_token.lo, m_token.hi});
            advance();
        }
        normalizeRanges(members);
        return m_alphabet.charClass(std::move(members), negated);
    }

    std::string character(char32_t c) { return m_alphabet.character(c); }

    // m_text is a view and m_alphabet a reference, so both must outlive the translator.
    std::string_view m_text;
    const TAlphabet& m_alphabet;
    // 1-based position of the next character to read; the tokenizer puts characters back by
    // restoring it.
    std::size_t m_index = 1;
    bool m_classMode = false;
    TToken m_token;
    int m_depth = 0;
};

}  // namespace patterntranslation

using patterntranslation::TPatternTranslator;

}  // namespace corvex
