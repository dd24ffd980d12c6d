// The engine against a small reference matcher over generated patterns and texts.
//
// Patterns are generated as syntax trees over a small alphabet, written out in the dialect
// (with every escape form), compiled by the engine, and matched against random texts. The
// reference works on the generated tree directly: sets of end positions, computed node by
// node, with the anchor rule of the dialect (a "^" reached first from the pattern's start
// and a "$" reached last before its end are anchors; anywhere else they are characters).
// It shares nothing with the engine but the character reader and the search's stepping
// rule, so a fault in the tokenizer, the parser, leaf normalization, the NFA, subset
// construction, the byte table or the search routines shows up as a difference.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/LingAWKStr.h"
#include "engine/StringMatcher.h"

using namespace corvex;

namespace {

// A node of a generated pattern. kChar uses code, kClass uses members and negated, kSeq and kAlt
// hold any number of kids, and kStar, kPlus and kQuest hold exactly one kid. A kSeq with no kids
// is the empty pattern.
struct TRef {
    enum TKind { kChar, kClass, kDot, kHead, kTail, kSeq, kAlt, kStar, kPlus, kQuest };
    TRef(TKind k, std::uint32_t c = 0) : kind(k), code(c) {}
    TKind kind;
    std::uint32_t code;
    std::vector<TCodeRange> members;
    bool negated = false;
    std::vector<TRef> kids;
};

using TMask = std::uint64_t;  // a set of unit positions (texts are short)

// Whether a code is one that "." or a negated class may match.
bool inAny(std::uint32_t c) {
    for (const TCodeRange& r : kAnyCharacterRanges)
        if (c >= r.lo && c <= r.hi) return true;
    return false;
}

// One text character: its code and the byte offset where it starts.
struct TUnit {
    std::uint32_t code;
    std::size_t byte;
};

// The reference matcher for one text.
class TReference {
  public:
    // Splits the text into characters with the mode's reader, so a double-byte character is one
    // unit. Mask bit p means "before unit p", and bit count means end of text; generated texts
    // stay well below the mask's 64 bits.
    TReference(std::string_view text, TCharMode mode, std::uint32_t eol)
        : m_text(text), m_eol(eol) {
        for (std::size_t p = 0; p < text.size();) {
            const TTextChar c = readTextChar(text, p, mode);
            m_units.push_back({c.code, p});
            p = c.next;
        }
    }

    // Ends reachable from the positions in starts.
    TMask ends(const TRef& n, TMask starts, bool entry, bool final, bool lineHead) const {
        const int count = static_cast<int>(m_units.size());
        // Moves each start p whose unit passes accepts to p + 1. A start at end of text has no
        // unit and is dropped.
        auto step = [&](auto accepts) {
            TMask out = 0;
            for (int p = 0; p < count; ++p)
                if ((starts >> p & 1) && accepts(m_units[p].code)) out |= TMask{1} << (p + 1);
            return out;
        };
        switch (n.kind) {
            case TRef::kChar:
                return step([&](std::uint32_t c) { return c == n.code; });
            case TRef::kDot:
                return step(inAny);
            case TRef::kClass:
                return step([&](std::uint32_t c) {
                    bool member = false;
                    for (const TCodeRange& r : n.members)
                        member |= c >= r.lo && c <= r.hi;
                    return n.negated ? inAny(c) && !member : member;
                });
            case TRef::kHead:
                // At entry, "^" is an anchor: it consumes nothing and keeps the starts only when
                // the search position is a line head. Anywhere else it matches a literal '^'.
                if (entry) return lineHead ? starts : 0;
                return step([](std::uint32_t c) { return c == '^'; });
            case TRef::kTail: {
                // As the pattern's final element, "$" is an anchor that consumes nothing: it keeps
                // a position at end of text or just before a unit equal to m_eol, which is CR when
                // eol is 13.
                if (!final) return step([](std::uint32_t c) { return c == '$'; });
                TMask out = 0;
                for (int p = 0; p <= count; ++p)
                    if ((starts >> p & 1) && (p == count || m_units[p].code == m_eol))
                        out |= TMask{1} << p;
                return out;
            }
            case TRef::kSeq: {
                TMask m = starts;
                for (std::size_t i = 0; i < n.kids.size(); ++i)
                    m = ends(n.kids[i], m, entry && i == 0, final && i + 1 == n.kids.size(),
                             lineHead);
                return m;
            }
            case TRef::kAlt: {
                TMask m = 0;
                for (const TRef& k : n.kids)
                    m |= ends(k, starts, entry, final, lineHead);
                return m;
            }
            case TRef::kStar:
                // star() passes false for entry and final, so an anchor under * is a character.
                // This matches the engine's "^*a", which has no head flag.
                return star(n.kids[0], starts, lineHead);
            case TRef::kPlus:
                // The first pass of + keeps entry, so "^+a" can still anchor; later passes go
                // through star() with no entry.
                return star(n.kids[0], ends(n.kids[0], starts, entry, false, lineHead), lineHead);
            case TRef::kQuest:
                return starts | ends(n.kids[0], starts, entry, final, lineHead);
        }
        return 0;
    }

    // The search: leftmost start (stepping as the engine must), longest end, line heads at
    // the start (when asked) and after every LF the stepping visits.
    TMatch search(const TRef& root, bool lineHeadAtStart) const {
        std::vector<bool> visited(m_text.size() + 1, false);
        // Marks the byte offsets where the engine's stepping begins an attempt. A byte inside a
        // two-byte step is not marked and cannot start a match.
        for (std::size_t p = 0; p < m_text.size(); p += charStep(m_text, p))
            visited[p] = true;
        auto lineHeadAt = [&](std::size_t q) {
            if (q == 0) return lineHeadAtStart;
            // A line head follows an LF only when that LF byte is itself a step start.
            return visited[q - 1] && m_text[q - 1] == '\n';
        };
        for (std::size_t u = 0; u <= m_units.size(); ++u) {
            const std::size_t q = u < m_units.size() ? m_units[u].byte : m_text.size();
            if (u < m_units.size() && !visited[q]) continue;
            const TMask e = ends(root, TMask{1} << u, true, true, lineHeadAt(q));
            if (e == 0) continue;
            // The highest set bit is the longest end; bit 63 is a safe place to start because
            // texts are short.
            int last = 63;
            while (!(e >> last & 1))
                --last;
            const std::size_t endByte = static_cast<std::size_t>(last) < m_units.size()
                                            ? m_units[last].byte
                                            : m_text.size();
            // TMatch holds a 1-based byte position and a byte length: a match from byte 3 up to
            // byte 5 gives {4, 2}.
            return {q + 1, endByte - q};
        }
        return {};
    }

  private:
    // Fixed point: each round runs the child only on positions that are new, and stops when none
    // are added. For child 'a' over "aa" from {0}, the rounds give {0}, then {0,1}, then {0,1,2}.
    TMask star(const TRef& child, TMask starts, bool lineHead) const {
        TMask all = starts, frontier = starts;
        while (frontier) {
            const TMask next = ends(child, frontier, false, false, lineHead) & ~all;
            all |= next;
            frontier = next;
        }
        return all;
    }

    std::string_view m_text;
    std::uint32_t m_eol;
    std::vector<TUnit> m_units;
};

// Replace all, written out from its definition over the reference search.
int referenceReplaceAll(const TRef& root, TCharMode mode, std::uint32_t eol, std::string& text,
                        const std::string& before, const std::string& after) {
    TMatch m = TReference(text, mode, eol).search(root, true);
    if (!m) return 0;
    std::string out;
    std::size_t pos = 0;
    int count = 0;
    for (;;) {
        // m.position is 1-based and relative to the remaining text, which begins at pos.
        const std::size_t start = pos + m.position - 1;
        out += text.substr(pos, start - pos) + before + text.substr(start, m.length) + after;
        pos = start + m.length;
        // After an empty match, the next character is copied unchanged so the following search
        // moves forward. That is two bytes for a lead byte, or for CR when CR ends lines, clamped
        // at the end of the text.
        if (m.length == 0 && pos < text.size()) {
            std::size_t n = isLeadByte(text[pos]) || (eol == 13 && text[pos] == '\r') ? 2 : 1;
            n = std::min(n, text.size() - pos);
            out += text.substr(pos, n);
            pos += n;
        }
        ++count;
        if (pos >= text.size()) break;
        const std::string rest = text.substr(pos);
        // The rest is searched as a new text; its start is a line head only when the byte before
        // it is LF.
        m = TReference(rest, mode, eol).search(root, text[pos - 1] == '\n');
        if (!m) break;
    }
    text = out + text.substr(pos);
    return count;
}

// Generates trees and writes them in the dialect.
class TGenerator {
  public:
    // Byte mode adds the dialect's special characters, '-', CR, LF and NUL; double-byte mode adds
    // three two-byte codes.
    TGenerator(TCharMode mode, std::uint32_t seed) : m_mode(mode), m_rng(seed) {
        if (mode == TCharMode::cmByte)
            m_alphabet = {'a', 'b', 'c', ' ', '^', '$', '.', '-', '\r', '\n', 0};
        else
            m_alphabet = {'a', 'b', '^', '$', '\r', '\n', 0x82A0, 0x82A1, 0x889F};
    }

    // A tree of depth 3. About 51% of the time (1 - 0.7 * 0.7) it is wrapped in a sequence that
    // may start with "^" and end with "$", so anchors also appear in anchor position.
    TRef pattern() {
        TRef root = node(3);
        if (chance(30) || chance(30)) {
            TRef seq{TRef::kSeq};
            if (chance(50)) seq.kids.push_back({TRef::kHead});
            seq.kids.push_back(std::move(root));
            if (chance(50)) seq.kids.push_back({TRef::kTail});
            return seq;
        }
        return root;
    }

    std::string text() {
        static const std::vector<std::string> byteUnits = {"a",  "b",  "c", " ", "^",    "$",
                                                           "\r", "\n", "a", "b", "\r\n", "."};
        static const std::vector<std::string> dbUnits = {
            "a", "b", "^", "$", "\r", "\n", "\r\n", "\x82\xa0", "\x82\xa1", "\x88\x9f", "a"};
        const auto& units = m_mode == TCharMode::cmByte ? byteUnits : dbUnits;
        std::string t;
        // 0 to 10 units; "a" and "b" appear twice in the byte-mode list, which weights them.
        const int n = pick(11);
        for (int i = 0; i < n; ++i)
            t += units[pick(static_cast<int>(units.size()))];
        // Now and then a NUL, or a lone lead byte in byte mode.
        if (chance(5))
            t.insert(static_cast<std::size_t>(pick(static_cast<int>(t.size()) + 1)), 1, '\0');
        if (m_mode == TCharMode::cmByte && chance(5))
            t.insert(static_cast<std::size_t>(pick(static_cast<int>(t.size()) + 1)), 1, '\x82');
        return t;
    }

    std::string write(const TRef& n) {
        switch (n.kind) {
            case TRef::kChar:
                return writeChar(n.code, false);
            case TRef::kDot:
                return ".";
            case TRef::kHead:
                return "^";
            case TRef::kTail:
                return "$";
            case TRef::kClass: {
                std::string s = n.negated ? "[^" : "[";
                for (const TCodeRange& r : n.members) {
                    s += writeChar(r.lo, true);
                    if (r.hi != r.lo) s += "-" + writeChar(r.hi, true);
                }
                return s + "]";
            }
            case TRef::kSeq: {
                if (n.kids.empty()) return "";
                std::string s;
                for (const TRef& k : n.kids)
                    s += k.kind == TRef::kSeq || k.kind == TRef::kAlt ? group(k) : write(k);
                return s;
            }
            case TRef::kAlt: {
                std::string s;
                for (std::size_t i = 0; i < n.kids.size(); ++i) {
                    if (i) s += "|";
                    s += n.kids[i].kind == TRef::kAlt ? group(n.kids[i]) : write(n.kids[i]);
                }
                return s;
            }
            case TRef::kStar:
            case TRef::kPlus:
            case TRef::kQuest: {
                const TRef& k = n.kids[0];
                const bool atom = k.kind == TRef::kChar || k.kind == TRef::kClass ||
                                  k.kind == TRef::kDot || k.kind == TRef::kHead ||
                                  k.kind == TRef::kTail;
                const char* q = n.kind == TRef::kStar ? "*" : n.kind == TRef::kPlus ? "+" : "?";
                // Quantifier operands that are not single atoms are grouped, so the quantifier
                // covers the whole subtree.
                return (atom ? write(k) : group(k)) + q;
            }
        }
        return "";
    }

  private:
    bool chance(int percent) { return pick(100) < percent; }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    std::uint32_t letter() { return m_alphabet[pick(static_cast<int>(m_alphabet.size()))]; }
    std::string group(const TRef& n) { return "(" + write(n) + ")"; }

    TRef node(int depth) {
        // At each level there is a 35% chance of a leaf. Otherwise: a sequence with 2/5 odds, an
        // alternation with 1/5, and a quantifier with 2/5, where *, + and ? each get 1/3.
        if (depth == 0 || chance(35)) return atom();
        switch (pick(5)) {
            case 0:
            case 1: {
                TRef seq{TRef::kSeq};
                for (int i = 1 + pick(3); i > 0; --i)
                    seq.kids.push_back(node(depth - 1));
                return seq;
            }
            case 2: {
                TRef alt{TRef::kAlt};
                for (int i = 2 + pick(2); i > 0; --i)
                    alt.kids.push_back(chance(10) ? TRef{TRef::kSeq} : node(depth - 1));
                return alt;
            }
            default: {
                TRef q{pick(3) == 0 ? TRef::kStar : pick(2) == 0 ? TRef::kPlus : TRef::kQuest};
                q.kids.push_back(node(depth - 1));
                return q;
            }
        }
    }

    TRef atom() {
        const int r = pick(100);
        if (r < 50) return {TRef::kChar, letter()};
        if (r < 70) {
            TRef c{TRef::kClass};
            c.negated = chance(40);
            for (int i = 1 + pick(3); i > 0; --i) {
                std::uint32_t lo = letter(), hi = chance(25) ? letter() : lo;
                // Each range is ordered, so lo <= hi as the class syntax requires.
                if (hi < lo) std::swap(lo, hi);
                c.members.push_back({static_cast<TCode>(lo), static_cast<TCode>(hi)});
            }
            // Rarely a negated class that leaves nothing.
            if (c.negated && chance(5)) c.members.push_back({1, 0xFCFC});
            return c;
        }
        if (r < 78) return {TRef::kDot};
        if (r < 86) return {TRef::kHead};
        if (r < 94) return {TRef::kTail};
        return {TRef::kSeq};  // empty
    }

    // A character in every form the dialect has for it.
    std::string writeChar(std::uint32_t c, bool inClass) {
        static const char* const kHex = "0123456789abcdef";
        // Form 0 is hex, 1 is octal, 2 is an escaped plain character, and the rest are plain;
        // codes that need it are forced into hex.
        const int form = pick(6);
        // Codes above 255 are two pattern characters in byte mode: only escapes write them.
        const bool needsEscape = c == 0 || (m_mode == TCharMode::cmByte && c > 0xFF);
        if (form == 0 || needsEscape) {  // hex, always four digits so no letter after it is read
            std::string s = "\\x";
            // Four hex digits from the high nibble down, so code 0 is written as "\x0000".
            for (int shift = 12; shift >= 0; shift -= 4)
                s += kHex[c >> shift & 15];
            return s;
        }
        if (form == 1 && c <= 0xFFFF) {  // octal, six digits (no digit ever follows)
            std::string s = "\\";
            // Six octal digits of three bits each: 'a' (97) is written as "\000141".
            for (int shift = 15; shift >= 0; shift -= 3)
                s += static_cast<char>('0' + (c >> shift & 7));
            return s;
        }
        switch (c) {
            case '\r':
                return "\\r";
            case '\n':
                return "\\n";
            case '^':
            case '$':
            case '.':
                return std::string("\\") + static_cast<char>(c);
            case '-':
                return inClass ? "\\-" : "-";
            default:
                break;
        }
        std::string s;
        // An escaped ordinary character stands for itself (the escape letters do not).
        if (form == 2 &&
            std::string_view("bnrtx01234567").find(static_cast<char>(c)) == std::string_view::npos)
            s += "\\";
        appendCode(s, c);
        return s;
    }

    TCharMode m_mode;
    std::mt19937 m_rng;
    std::vector<std::uint32_t> m_alphabet;
};

template <typename TEngine>
void runDifferential(TCharMode mode, std::uint32_t seed, int patterns, int textsPerPattern) {
    TGenerator gen(mode, seed);
    // crlf keeps the default line separator and is checked with eol 13; lf uses LF and is checked
    // with eol 10.
    TEngine crlf(mode);
    TEngine lf(mode);
    lf.setLineSeparator(mcls_LF);
    int failures = 0;
    // Stops early after 10 failures, to keep the output readable.
    for (int i = 0; i < patterns && failures < 10; ++i) {
        const TRef root = gen.pattern();
        const std::string pattern = gen.write(root);
        try {
            crlf.setPattern(pattern);
            lf.setPattern(pattern);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "pattern '" << pattern << "' failed: " << e.what();
            ++failures;
            continue;
        }
        // Every tenth automaton: the dense byte table must say what the range lists say.
        if (i % 10 == 0) {
            const TRE_DFA& d = crlf.dfa();
            const TRE_DFA::TByteWalk w = d.byteWalk();
            for (TRE_DFA::TState s = 1; s <= d.stateCount(); ++s)
                for (int b = 0; b < 256; ++b)
                    if (w.state(w.next[w.row(s) + w.byteClass[b]]) != d.transition(s, b)) {
                        ADD_FAILURE() << "byte table, pattern '" << pattern << "' state " << s
                                      << " byte " << b;
                        ++failures;
                    }
        }
        for (int t = 0; t < textsPerPattern; ++t) {
            const std::string text = gen.text();
            // Every fourth text goes to the LF engine.
            const bool useLf = t % 4 == 3;
            const auto& engine = useLf ? lf : crlf;
            const std::uint32_t eol = useLf ? 10 : 13;
            // The engine treats the start of the text as a line head, so the reference is asked to
            // do the same.
            const TMatch expected = TReference(text, mode, eol).search(root, true);
            const TMatch got = engine.match(text);
            if (got != expected) {
                ADD_FAILURE() << "pattern '" << pattern << "' text '" << text << "'"
                              << (useLf ? " (LF)" : "") << ": engine " << got.position << "/"
                              << got.length << ", reference " << expected.position << "/"
                              << expected.length;
                ++failures;
            }
            // Every third text is also checked with replace all: the engine must wrap each match
            // in "<" and ">" exactly as the reference does, with the same count.
            if (t % 3 == 0) {
                std::string mine = text, theirs = text;
                const int n = engine.replaceAll("<&>", mine);
                const int m = referenceReplaceAll(root, mode, eol, theirs, "<", ">");
                if (n != m || mine != theirs) {
                    ADD_FAILURE() << "replace all, pattern '" << pattern << "' text '" << text
                                  << "': engine " << n << " '" << mine << "', reference " << m
                                  << " '" << theirs << "'";
                    ++failures;
                }
            }
        }
    }
}

}  // namespace

TEST(REDifferential, ByteModeAgreesWithReference) {
    // Fixed seed, 30000 patterns with 12 texts each, in byte mode.
    runDifferential<TLingAWKStr>(TCharMode::cmByte, 20240601, 30000, 12);
}

TEST(REDifferential, DoubleByteModeAgreesWithReference) {
    // Double-byte mode, with half as many patterns.
    runDifferential<TLingAWKStr>(TCharMode::cmDoubleByte, 777, 15000, 12);
}
