#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "ScanFixtures.h"
#include "ScanHits.h"
#include "engine/EngineErrors.h"
#include "engine/LingScan.h"
#include "engine/ShiftJisPattern.h"
#include "engine/StringMatcher.h"
#include "engine/Utf8Pattern.h"
#include "search/SearchRequest.h"

using namespace corvex;
using corvex::testing::scanHits;
using corvex::testing::TTempFolder;

namespace {

// Keywords over a, b, c: literals and the constructs the dialect has.
std::string randomKeyword(std::mt19937& rng) {
    auto letter = [&] { return std::string(1, static_cast<char>('a' + rng() % 3)); };
    auto word = [&](int most) {
        std::string w;
        const int n = 1 + static_cast<int>(rng() % most);
        for (int i = 0; i < n; ++i)
            w += letter();
        return w;
    };
    switch (rng() % 9) {
        case 0:
            return word(2);
        case 1:
        case 2:
            return word(4);
        case 3:
            return letter() + "(" + letter() + "|" + word(2) + ")" + letter();
        case 4:
            return letter() + letter() + "*" + letter();
        case 5:
            return "[" + letter() + letter() + "]" + word(2);
        case 6:
            return "(" + word(2) + "|" + word(3) + ")" + letter() + "?";
        case 7:
            return letter() + "+" + word(2);
        default:
            return word(2) + "." + letter();
    }
}

// Texts dense in partial matches, delimiters, line ends of every kind, NULs and TABs, with x and
// y as bytes no keyword holds.
std::string randomText(std::mt19937& rng, std::size_t size) {
    static const char* const kPieces[] = {"a", "b",    "c",  "a",  "b",  "c", "ab", "abc", "A", "B",
                                          "C", "x",    "y",  "xy", " ",  " ", " ",  ",",   ";", ".",
                                          "!", "\r\n", "\r", "\n", "\t", "-", "'",  "?"};
    std::string s;
    s.reserve(size + 4);
    const std::size_t pieces = sizeof kPieces / sizeof *kPieces;
    while (s.size() < size) {
        const auto r = rng() % (pieces + 1);
        if (r == pieces)
            s += '\0';
        else
            s += kPieces[r];
    }
    s.resize(size);
    return s;
}

// Shift-JIS text whose trail bytes are the letters, the delimiters and the backslash: ヂ (83 61),
// 汲 (8B 62), 陰 (89 41), ソ (83 5C), ポ (83 7C), ［ (81 6D), 、 (81 41), the ideographic space
// (81 40), and the ASCII pieces of randomText.
std::string randomShiftJisText(std::mt19937& rng, std::size_t size) {
    static const char* const kPieces[] = {"\x83\x61", "\x8B\x62", "\x89\x41", "\x83\x5C",
                                          "\x83\x7C", "\x81\x6D", "\x81\x41", "\x81\x40",
                                          "\xB1",     "a",        "b",        "c",
                                          " ",        " ",        "\r\n",     "."};
    std::string s;
    while (s.size() < size)
        s += kPieces[rng() % std::size(kPieces)];
    s.resize(size);
    return s;
}

void randomSetup(TLingScan& scan, std::mt19937& rng, bool shiftJis = false) {
    const bool wrapped = rng() % 10 < 7;
    scan.primaryKeyword().CaseInsensitive = rng() % 2;
    scan.primaryKeyword().AsWord = wrapped || rng() % 2;
    std::string keyword = randomKeyword(rng);
    bool japanese = false;
    if (shiftJis) {
        // As a Shift-JIS search sets it up: the keyword read by characters, nothing folded.
        scan.setTextEncoding(TTextEncoding::ShiftJIS);
        japanese = rng() % 2;
        scan.setJapaneseWords(japanese);
        keyword = TShiftJisPattern::translate(keyword, {scan.primaryKeyword().CaseInsensitive});
    }
    scan.setPrimaryPattern(!wrapped   ? keyword
                           : japanese ? primaryWordPatternJapanese(keyword)
                                      : primaryWordPattern(keyword));
    scan.primaryKeyword().ExcludedString =
        rng() % 4 == 0 ? excludedPattern(rng() % 2 ? randomKeyword(rng) : "a.*") : "";
    scan.setRightCollocateMode(static_cast<int>(rng() % 2));
    scan.setAlwaysPrefilter(rng() % 2);

    TSecondaryKeyword& s = scan.secondaryKeyword();
    s = TSecondaryKeyword{};
    s.ScanBlock = rng() % 2 ? TScanBlock::sbSentence : TScanBlock::sbLine;
    if (rng() % 5 < 3) {
        // Often a one-letter word, so that it is found often enough to matter.
        s.Keyword = secondaryWordPattern(
            rng() % 2 ? std::string(1, static_cast<char>('a' + rng() % 3)) : randomKeyword(rng));
        s.AsWord = true;
        s.CaseInsensitive = rng() % 2;
        s.NotInclude = rng() % 4 == 0;
        s.ScanDirection = static_cast<TScanDirection>(rng() % 4);
        s.AdjacentBlocks = static_cast<int>(rng() % 6);
        s.ScanStartPos = static_cast<int>(rng() % 7) - 3;
        s.ScanEndPos = s.ScanStartPos + static_cast<int>(rng() % 4);
        s.NoCommas = rng() % 3 == 0;
        s.NoSemicolons = rng() % 3 == 0;
        if (rng() % 4 == 0) s.ExcludedString = excludedPattern(randomKeyword(rng));
    }
}

}  // namespace

// The fast loop (window walk, prefilter jumps, buffer brought up to date only where needed)
// against the plain loop that reads one code at a time: the same hits and the same records, over
// random keywords, options and texts, small ones and files crossing several refills.
TEST(LingScanDifferential, FastLoopReportsWhatThePlainLoopReports) {
    TTempFolder dir;
    std::mt19937 rng(20240611);
    int cases = 0;
    int withPrefilter = 0;
    std::size_t hits = 0;
    std::size_t secondaryHits = 0;
    for (int round = 0; round < 700; ++round) {
        std::size_t size = rng() % 400;
        if (round % 25 == 0)
            size = 200000 + rng() % 120000;
        else if (round % 10 == 0)
            size = 5000;
        const bool shiftJis = round % 5 == 4;
        const std::string text = shiftJis         ? randomShiftJisText(rng, size)
                                 : round % 7 == 3 ? corvex::testing::binaryText(size, rng())
                                                  : randomText(rng, size);
        const std::string path = dir.write("t" + std::to_string(round % 4) + ".txt", text);
        TLingScan scan;
        try {
            randomSetup(scan, rng, shiftJis);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "setup: " << e.what();
            continue;
        }
        scan.setForcePlainLoop(true);
        const auto plain = scanHits(scan, path);
        scan.setForcePlainLoop(false);
        const auto fast = scanHits(scan, path);
        ++cases;
        if (scan.prefilter().active()) ++withPrefilter;
        hits += plain.size();
        for (const auto& h : plain)
            secondaryHits += !h.secondary.empty();
        ASSERT_EQ(fast.size(), plain.size())
            << "round " << round << " pattern " << scan.pattern() << " size " << size;
        for (std::size_t h = 0; h < plain.size(); ++h)
            ASSERT_EQ(fast[h].record, plain[h].record)
                << "round " << round << " hit " << h << " pattern " << scan.pattern();
    }
    // The comparison means something only if both paths and the secondary keyword were busy.
    EXPECT_GT(withPrefilter, cases / 5);
    EXPECT_GT(hits, 10000u);
    EXPECT_GT(secondaryHits, 500u);
    std::printf("%d cases, %d with the prefilter, %zu hits, %zu with a secondary keyword\n", cases,
                withPrefilter, hits, secondaryHits);
}

// Line ends on every side of the refill point (window offset 100352, file index 100350): both
// loops must count each line break once, whichever byte of a CR LF pair the edge falls on and
// whether the loop passes the bytes before it in one skip (a bare keyword whose start state has
// no move on a space) or walks them (the as-word wrapper starts on a space). The line number is
// checked against a count of the file's own line breaks.
TEST(LingScanDifferential, LineEndsAtTheRefillEdge) {
    TTempFolder dir;
    const struct {
        const char* bytes;
        const char* name;
    } ends[] = {{"\r\n", "CR LF"},
                {"\n", "LF"},
                {"\r", "CR"},
                {"\r\n\r\n", "CR LF CR LF"},
                {"\n\r", "LF CR"}};
    for (const bool wrapped : {false, true}) {
        for (const auto& end : ends) {
            for (std::size_t before = 100344; before <= 100354; ++before) {
                // The rest keeps the file larger than the window, so that it is refilled.
                const std::string text =
                    std::string(before, 'x') + end.bytes + "cat\n" + std::string(5000, 'y');
                const std::string path = dir.write("edge.txt", text);
                TLingScan scan;
                scan.primaryKeyword().AsWord = wrapped;
                scan.setPrimaryPattern(wrapped ? primaryWordPattern("cat") : "cat");
                scan.setForcePlainLoop(true);
                const auto plain = scanHits(scan, path);
                scan.setForcePlainLoop(false);
                const auto fast = scanHits(scan, path);
                const std::string where = std::string(wrapped ? "as word" : "bare") + ", " +
                                          std::to_string(before) + " x then " + end.name;
                ASSERT_EQ(plain.size(), 1u) << where;
                ASSERT_EQ(fast.size(), 1u) << where;
                EXPECT_EQ(fast[0].record, plain[0].record) << where;
                const auto at = static_cast<std::size_t>(plain[0].pos);
                EXPECT_EQ(text.substr(at, 3), "cat") << where;
                std::int64_t breaks = 0;
                for (std::size_t k = 0; k < at; ++k)
                    breaks += text[k] == '\n' || (text[k] == '\r' && text[k + 1] != '\n');
                EXPECT_EQ(plain[0].line, breaks + 1) << where;
            }
        }
    }
}

// --- UTF-8 mode ---
//
// Patterns over code points are generated as trees, written in the dialect and matched by the
// engine in UTF-8 text; a small backtracking matcher over the same trees, reading the text's
// code points by a strict decoder of its own, says what they must match. The texts mix every
// length of UTF-8 sequence with bytes that begin no character: stray continuation bytes, cut
// sequences, overlong forms, encoded surrogates, code points above U+10FFFF and bytes never used.

namespace {

// The characters of the generated patterns and texts: ASCII letters and their case partners, the
// Kelvin sign (whose case orbit is k, K), é/É and ж/Ж (two bytes), 珈 (three), 😀 (four), and
// the first and last code points of every sequence length.
const char32_t kCodePoints[] = {'a',    'b',     'k',      'A',     'K',    0xE9,  0xC9,  0x436,
                                0x416,  0x212A,  0x73C8,   0x1F600, 0x7F,   0x80,  0x7FF, 0x800,
                                0xFFFF, 0x10000, 0x10FFFF, ' ',     0xD7FF, 0xE000};

// Case orbits of the characters above; every other one is alone in its orbit.
std::vector<char32_t> caseOrbit(char32_t c) {
    static const std::vector<std::vector<char32_t>> orbits = {
        {'a', 'A'}, {'b', 'B'}, {'k', 'K', 0x212A}, {0xE9, 0xC9}, {0x436, 0x416}};
    for (const auto& o : orbits)
        if (std::find(o.begin(), o.end(), c) != o.end()) return o;
    return {c};
}

std::string encodeUtf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// The code point whose shortest UTF-8 form begins at p, and the form's length; 0 when the bytes
// there begin no character.
struct TCodePoint {
    char32_t cp = 0;
    int length = 0;
};

TCodePoint decodeAt(const std::string& t, std::size_t p) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(t[i]); };
    const unsigned b = byte(p);
    if (b < 0x80) return {b, 1};
    int length = 0;
    char32_t cp = 0;
    char32_t least = 0;
    if (b >= 0xC0 && b <= 0xDF) {
        length = 2, cp = b & 0x1F, least = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3, cp = b & 0x0F, least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF7) {
        length = 4, cp = b & 0x07, least = 0x10000;
    } else {
        return {};
    }
    if (p + length > t.size()) return {};
    for (int k = 1; k < length; ++k) {
        if ((byte(p + k) & 0xC0) != 0x80) return {};
        cp = (cp << 6) | (byte(p + k) & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
    return {cp, length};
}

const char* const kInvalidPieces[] = {"\x80",
                                      "\xBF",
                                      "\xC3",
                                      "\xE7\x8F",
                                      "\xF0\x9F\x98",
                                      "\xC0\x80",
                                      "\xC1\xBF",
                                      "\xE0\x9F\xBF",
                                      "\xF0\x8F\xBF\xBF",
                                      "\xED\xA0\x80",
                                      "\xED\xBF\xBF",
                                      "\xF4\x90\x80\x80",
                                      "\xF5\x80\x80\x80",
                                      "\xFE",
                                      "\xFF"};

std::string randomUtf8Text(std::mt19937& rng, std::size_t pieces, bool lineEnds) {
    static const char* const kDelimiters[] = {" ", " ", ",", ".", "\t", "\r\n", "\n", "\r"};
    std::string s;
    for (std::size_t i = 0; i < pieces; ++i) {
        const auto r = rng() % 10;
        if (r < 6)
            s += encodeUtf8(kCodePoints[rng() % std::size(kCodePoints)]);
        else if (r < 8)
            s += kInvalidPieces[rng() % std::size(kInvalidPieces)];
        else if (lineEnds)
            s += kDelimiters[rng() % std::size(kDelimiters)];
        else
            s += ' ';
    }
    return s;
}

struct TNode {
    enum class TKind { Character, Class, Any, Sequence, Alternation, Star, Plus, Optional };
    TNode(TKind k, char32_t c = 0) : kind(k), cp(c) {}
    TKind kind;
    char32_t cp = 0;
    std::vector<std::pair<char32_t, char32_t>> ranges;
    bool negated = false;
    std::vector<TNode> kids;
};

using TKind = TNode::TKind;

TNode randomAlternation(std::mt19937& rng, int depth);

TNode randomAtom(std::mt19937& rng, int depth) {
    const auto pick = [&] { return kCodePoints[rng() % std::size(kCodePoints)]; };
    const auto r = rng() % 20;
    if (r < 10) return {TKind::Character, pick()};
    if (r < 15) {
        TNode n{TKind::Class};
        n.negated = rng() % 3 == 0;
        const int members = 1 + static_cast<int>(rng() % 3);
        for (int m = 0; m < members; ++m) {
            char32_t lo = pick(), hi = rng() % 2 ? pick() : lo;
            if (hi < lo) std::swap(lo, hi);
            n.ranges.push_back({lo, hi});
        }
        return n;
    }
    if (r < 17 || depth >= 3) return {TKind::Any};
    TNode group = randomAlternation(rng, depth + 1);
    return group;
}

TNode randomSequence(std::mt19937& rng, int depth) {
    TNode seq{TKind::Sequence};
    const int n = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < n; ++i) {
        TNode atom = randomAtom(rng, depth);
        const auto r = rng() % 10;
        if (r < 7) {
            seq.kids.push_back(std::move(atom));
        } else {
            TNode op{r == 7 ? TKind::Star : r == 8 ? TKind::Plus : TKind::Optional};
            op.kids.push_back(std::move(atom));
            seq.kids.push_back(std::move(op));
        }
    }
    return seq;
}

TNode randomAlternation(std::mt19937& rng, int depth) {
    TNode alt{TKind::Alternation};
    const int n = rng() % 3 == 0 ? 2 : 1;
    for (int i = 0; i < n; ++i)
        alt.kids.push_back(randomSequence(rng, depth));
    return alt;
}

// A character as the pattern writes it: itself, or (up to U+FFFF) a four-digit "\x" escape.
std::string writeCharacter(char32_t c, std::mt19937& rng) {
    if (c <= 0xFFFF && rng() % 3 == 0) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%04X", static_cast<unsigned>(c));
        return buf;
    }
    return encodeUtf8(c);
}

std::string writePattern(const TNode& n, std::mt19937& rng, bool top = false) {
    switch (n.kind) {
        case TKind::Character:
            return writeCharacter(n.cp, rng);
        case TKind::Class: {
            std::string s = n.negated ? "[^" : "[";
            for (const auto& [lo, hi] : n.ranges) {
                s += writeCharacter(lo, rng);
                if (hi != lo) s += "-" + writeCharacter(hi, rng);
            }
            return s + "]";
        }
        case TKind::Any:
            return ".";
        case TKind::Sequence: {
            std::string s;
            for (const auto& k : n.kids)
                s += writePattern(k, rng);
            return s;
        }
        case TKind::Alternation: {
            std::string s;
            for (std::size_t i = 0; i < n.kids.size(); ++i)
                s += (i ? "|" : "") + writePattern(n.kids[i], rng);
            return top ? s : "(" + s + ")";
        }
        case TKind::Star:
            return writePattern(n.kids[0], rng) + "*";
        case TKind::Plus:
            return writePattern(n.kids[0], rng) + "+";
        case TKind::Optional:
            return writePattern(n.kids[0], rng) + "?";
    }
    return {};
}

// The reference: the ends of every way node matches from p.
class TReferenceMatcher {
  public:
    TReferenceMatcher(const std::string& text, bool caseInsensitive)
        : m_text(text), m_caseInsensitive(caseInsensitive) {}

    std::vector<std::size_t> ends(const TNode& n, std::size_t p) const {
        switch (n.kind) {
            case TKind::Character:
            case TKind::Class:
            case TKind::Any: {
                if (p >= m_text.size()) return {};
                const TCodePoint c = decodeAt(m_text, p);
                if (c.length == 0 || !matches(n, c.cp)) return {};
                return {p + static_cast<std::size_t>(c.length)};
            }
            case TKind::Sequence: {
                std::vector<std::size_t> at{p};
                for (const auto& k : n.kids)
                    at = step(k, at);
                return at;
            }
            case TKind::Alternation: {
                std::vector<std::size_t> out;
                for (const auto& k : n.kids)
                    join(out, ends(k, p));
                return out;
            }
            case TKind::Optional: {
                std::vector<std::size_t> out{p};
                join(out, ends(n.kids[0], p));
                return out;
            }
            case TKind::Star:
            case TKind::Plus: {
                std::vector<std::size_t> out;
                if (n.kind == TKind::Star) out.push_back(p);
                std::vector<std::size_t> frontier = ends(n.kids[0], p);
                while (!frontier.empty()) {
                    std::vector<std::size_t> fresh;
                    for (std::size_t e : frontier)
                        if (std::find(out.begin(), out.end(), e) == out.end()) {
                            out.push_back(e);
                            fresh.push_back(e);
                        }
                    frontier = step(n.kids[0], fresh);
                }
                return out;
            }
        }
        return {};
    }

    // The leftmost match and, at its start, the longest: 1-based position and length, or 0.
    TMatch leftmostLongest(const TNode& root) const {
        for (std::size_t p = 0; p <= m_text.size(); ++p) {
            const auto e = ends(root, p);
            if (!e.empty()) return {p + 1, *std::max_element(e.begin(), e.end()) - p};
        }
        return {};
    }

  private:
    static void join(std::vector<std::size_t>& into, const std::vector<std::size_t>& from) {
        for (std::size_t e : from)
            if (std::find(into.begin(), into.end(), e) == into.end()) into.push_back(e);
    }

    std::vector<std::size_t> step(const TNode& n, const std::vector<std::size_t>& from) const {
        std::vector<std::size_t> out;
        for (std::size_t p : from)
            join(out, ends(n, p));
        return out;
    }

    bool inRanges(const TNode& n, char32_t c) const {
        for (const auto& [lo, hi] : n.ranges)
            if (c >= lo && c <= hi) return true;
        return false;
    }

    bool matches(const TNode& n, char32_t c) const {
        const std::vector<char32_t> orbit = m_caseInsensitive ? caseOrbit(c) : std::vector{c};
        switch (n.kind) {
            case TKind::Character:
                return std::find(orbit.begin(), orbit.end(), n.cp) != orbit.end();
            case TKind::Class: {
                bool member = false;
                for (char32_t o : orbit)
                    member = member || inRanges(n, o);
                // A negated class, as ".", takes no NUL, LF or CR.
                return n.negated ? !member && c != 0 && c != '\n' && c != '\r' : member;
            }
            default:
                return c != 0 && c != '\n' && c != '\r';
        }
    }

    const std::string& m_text;
    bool m_caseInsensitive;
};

std::string hex(const std::string& s) {
    std::string out;
    char buf[4];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    return out;
}

}  // namespace

// The translated patterns match in UTF-8 text exactly what the reference over code points
// matches: the leftmost match and its longest end, never a byte that begins no character.
TEST(LingScanDifferential, Utf8PatternsMatchWhatTheReferenceMatches) {
    std::mt19937 rng(20261214);
    int found = 0;
    int overInvalid = 0;
    const int rounds = 1500;
    for (int round = 0; round < rounds; ++round) {
        const TNode root = randomAlternation(rng, 0);
        const std::string pattern = writePattern(root, rng, true);
        const bool caseInsensitive = rng() % 2;
        TStringMatcher m(TStringMatcher::TReading::SingleByte);
        try {
            m.setRegExp(TUtf8Pattern::translate(pattern, {caseInsensitive, false}));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "pattern " << hex(pattern) << ": " << e.what();
            continue;
        }
        for (int t = 0; t < 6; ++t) {
            const std::string text = randomUtf8Text(rng, rng() % 14, false);
            const TMatch expected = TReferenceMatcher(text, caseInsensitive).leftmostLongest(root);
            const TMatch got = m.match(text);
            ASSERT_EQ(got.position, expected.position)
                << "round " << round << " pattern " << pattern << " (" << hex(pattern)
                << ") case-insensitive " << caseInsensitive << " text " << hex(text);
            ASSERT_EQ(got.length, expected.length)
                << "round " << round << " pattern " << pattern << " (" << hex(pattern)
                << ") case-insensitive " << caseInsensitive << " text " << hex(text);
            if (expected.length > 0) {
                ++found;
                const std::string before = text.substr(0, expected.position - 1);
                overInvalid += std::any_of(
                    kInvalidPieces, std::end(kInvalidPieces),
                    [&](const char* bad) { return before.find(bad) != std::string::npos; });
            }
        }
    }
    // The comparison means something only if the matches were many and often came after bytes
    // that begin no character.
    EXPECT_GT(found, rounds);
    EXPECT_GT(overInvalid, rounds / 4);
    std::printf("%d patterns, %d non-empty matches, %d after invalid bytes\n", rounds, found,
                overInvalid);
}

// UTF-8 scans: the fast loop against the plain loop over generated patterns (as words and bare)
// in texts with line ends and invalid bytes, and the scanner's count of invalid bytes against
// the strict decoder's.
TEST(LingScanDifferential, Utf8ScansReportWhatThePlainLoopReports) {
    TTempFolder dir;
    std::mt19937 rng(20261215);
    std::size_t hits = 0;
    int refused = 0;
    for (int round = 0; round < 250; ++round) {
        const std::size_t pieces = round % 50 == 0 ? 60000 : rng() % 200;
        const std::string text = randomUtf8Text(rng, pieces, true);
        const std::string path = dir.write("u" + std::to_string(round % 4) + ".txt", text);
        TLingScan scan;
        scan.setUtf8(true);
        const bool wrapped = rng() % 10 < 7;
        const bool caseInsensitive = rng() % 2;
        scan.primaryKeyword().CaseInsensitive = caseInsensitive;
        scan.primaryKeyword().AsWord = wrapped || rng() % 2;
        const std::string pattern = writePattern(randomAlternation(rng, 1), rng, true);
        const std::string keyword = TUtf8Pattern::translate(pattern, {caseInsensitive, false});
        try {
            scan.setPrimaryPattern(wrapped ? primaryWordPatternUtf8(keyword) : keyword);
        } catch (const EPatternTooComplex&) {
            // The automaton's size limit: a wide case-insensitive class repeated in the word
            // wrapper may pass it. Such patterns are refused, and must stay rare.
            ++refused;
            continue;
        }
        scan.setRightCollocateMode(static_cast<int>(rng() % 2));
        scan.setAlwaysPrefilter(rng() % 2);
        TSecondaryKeyword& s = scan.secondaryKeyword();
        s = TSecondaryKeyword{};
        s.ScanBlock = rng() % 2 ? TScanBlock::sbSentence : TScanBlock::sbLine;
        if (rng() % 2) {
            s.Keyword = secondaryWordPatternUtf8(TUtf8Pattern::translate(
                encodeUtf8(kCodePoints[rng() % std::size(kCodePoints)]), {true, false}));
            s.AsWord = true;
            s.CaseInsensitive = true;
            s.ScanDirection = static_cast<TScanDirection>(rng() % 4);
            s.AdjacentBlocks = static_cast<int>(rng() % 4);
        }
        scan.setForcePlainLoop(true);
        const auto plain = scanHits(scan, path);
        std::size_t invalid = 0;
        for (std::size_t p = 0; p < text.size();) {
            const TCodePoint c = decodeAt(text, p);
            invalid += c.length == 0;
            p += c.length == 0 ? 1 : static_cast<std::size_t>(c.length);
        }
        EXPECT_EQ(scan.invalidBytes(), invalid) << "round " << round;
        scan.setForcePlainLoop(false);
        const auto fast = scanHits(scan, path);
        hits += plain.size();
        ASSERT_EQ(fast.size(), plain.size()) << "round " << round << " pattern " << pattern;
        for (std::size_t h = 0; h < plain.size(); ++h)
            ASSERT_EQ(fast[h].record, plain[h].record)
                << "round " << round << " hit " << h << " pattern " << pattern;
    }
    EXPECT_GT(hits, 1000u);
    EXPECT_LT(refused, 5);
    std::printf("%zu hits, %d patterns refused as too complex\n", hits, refused);
}
