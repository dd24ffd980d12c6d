#include "engine/MatchInfo.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/CorpusText.h"
#include "common/UnicodeTables.h"
#include "common/Utf8.h"
#include "engine/CharTable.h"
#include "engine/LingBufferTxtFile.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvex {

namespace {

using TWordField = TWordText TMatchInfo::*;
using TPosField = std::int32_t TMatchInfo::*;

constexpr std::array<TWordField, 5> kLeftWords = {
    &TMatchInfo::Collocate1L, &TMatchInfo::Collocate2L, &TMatchInfo::Collocate3L,
    &TMatchInfo::Collocate4L, &TMatchInfo::Collocate5L};
constexpr std::array<TWordField, 5> kRightWords = {
    &TMatchInfo::Collocate1R, &TMatchInfo::Collocate2R, &TMatchInfo::Collocate3R,
    &TMatchInfo::Collocate4R, &TMatchInfo::Collocate5R};
constexpr std::array<TPosField, 5> kLeftPos = {
    &TMatchInfo::Collocate1LStartPos, &TMatchInfo::Collocate2LStartPos,
    &TMatchInfo::Collocate3LStartPos, &TMatchInfo::Collocate4LStartPos,
    &TMatchInfo::Collocate5LStartPos};
constexpr std::array<TPosField, 5> kRightPos = {
    &TMatchInfo::Collocate1RStartPos, &TMatchInfo::Collocate2RStartPos,
    &TMatchInfo::Collocate3RStartPos, &TMatchInfo::Collocate4RStartPos,
    &TMatchInfo::Collocate5RStartPos};

std::size_t slot(int n) {
    return static_cast<std::size_t>(std::clamp(n, 1, 5) - 1);
}

// NUL, TAB, space, CR and LF; a run of them shows as one space in the concordance line.
constexpr bool isWhite(std::uint8_t b) {
    return b == 0 || b == '\t' || b == ' ' || b == '\r' || b == '\n';
}

using TByteFlags = std::array<bool, 256>;
using TByteMap = std::array<std::uint8_t, 256>;

constexpr TByteFlags kWhiteTable = [] {
    TByteFlags t{};
    for (int b = 0; b < 256; ++b)
        t[b] = isWhite(static_cast<std::uint8_t>(b));
    return t;
}();

// How a byte shows in the concordance line.
constexpr TByteMap kShownTable = [] {
    TByteMap t{};
    for (int b = 0; b < 256; ++b)
        t[b] = isWhite(static_cast<std::uint8_t>(b)) ? ' ' : static_cast<std::uint8_t>(b);
    return t;
}();

// Bits of the bytes a collapse dropped, by offset in the collapsed range (at most 128 bytes).
struct TDropped {
    std::uint64_t bits[2] = {0, 0};
    int below(int offset) const {
        if ((bits[0] | bits[1]) == 0) return 0;  // the common case: nothing dropped
        const auto low = [](std::uint64_t v, int n) {
            return n >= 64 ? v : v & ((std::uint64_t{1} << n) - 1);
        };
        int count = popcount(low(bits[0], offset));
        if (offset > 64) count += popcount(low(bits[1], offset - 64));
        return count;
    }
    // Inline, so that no library call is made where the processor has no instruction for it.
    static int popcount(std::uint64_t v) {
        v = v - ((v >> 1) & 0x5555555555555555ull);
        v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
        v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        return static_cast<int>((v * 0x0101010101010101ull) >> 56);
    }
};

// Copies src[0, n) (n <= 128) to out as the concordance line shows it: white bytes as spaces, a
// white byte after a white byte dropped. Returns the bytes written; out needs n + 16 bytes.
// Sixteen bytes a step where nothing is dropped, which is most of ordinary text.
int collapseWhite(const std::uint8_t* src, int n, char* out, TDropped& dropped) {
    int length = 0;
    int j = 0;
    bool previousWhite = false;
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(' ');
    unsigned previous = 0;
    for (; j + 16 <= n; j += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + j));
        const __m128i white = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()), _mm_cmpeq_epi8(v, space)),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')),
                                      _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))),
                         _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
        const unsigned whiteBits = static_cast<unsigned>(_mm_movemask_epi8(white));
        const unsigned dropBits = whiteBits & ((whiteBits << 1) | previous) & 0xFFFFu;
        previous = whiteBits >> 15;
        const __m128i shown = _mm_or_si128(_mm_andnot_si128(white, v), _mm_and_si128(white, space));
        if (dropBits == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + length), shown);
            length += 16;
        } else {
            alignas(16) char chunk[16];
            _mm_store_si128(reinterpret_cast<__m128i*>(chunk), shown);
            for (int k = 0; k < 16; ++k) {
                out[length] = chunk[k];
                length += !((dropBits >> k) & 1u);
            }
            dropped.bits[j / 64] |= static_cast<std::uint64_t>(dropBits) << (j % 64);
        }
    }
    previousWhite = previous != 0;
#endif
    for (; j < n; ++j) {
        const std::uint8_t b = src[j];
        const bool white = kWhiteTable[b];
        const bool drop = white && previousWhite;
        out[length] = static_cast<char>(kShownTable[b]);
        length += !drop;
        if (drop) dropped.bits[j / 64] |= std::uint64_t{1} << (j % 64);
        previousWhite = white;
    }
    return length;
}

// Which bytes of a range are word characters, 64 at a time, so that word boundaries are found
// with a bit scan instead of a branch per byte. Positions outside [low, high) are non-word.
// Shift-JIS text by characters (`japanese`, the window's text): every byte of a character has
// the character's flag (isJapaneseWordAt), so a word begins and ends at character boundaries.
class TWordBits {
  public:
    TWordBits(const std::uint8_t* w, int low, int high, const std::string_view* japanese = nullptr)
        : m_w(w), m_low(low), m_high(high), m_japanese(japanese) {}

    // The first position >= from that is (word) or is not (!word) a word byte; high if none.
    int next(int from, bool word) {
        while (from < m_high) {
            if (from < m_base || from >= m_base + 64) load(from);
            const std::uint64_t m = (word ? m_mask : ~m_mask) >> (from - m_base);
            if (m) return std::min(from + __builtin_ctzll(m), m_high);
            from = m_base + 64;
        }
        return m_high;
    }

    // The last position <= from that is (word) or is not (!word) a word byte; low - 1 if none.
    int previous(int from, bool word) {
        while (from >= m_low) {
            if (from < m_base || from >= m_base + 64) load(std::max(m_low, from - 63));
            const int bit = from - m_base;
            std::uint64_t m = word ? m_mask : ~m_mask;
            if (bit < 63) m &= (std::uint64_t{1} << (bit + 1)) - 1;
            if (m) return m_base + 63 - __builtin_clzll(m);
            from = m_base - 1;
        }
        return m_low - 1;
    }

  private:
    void load(int base) {
        m_base = base;
        m_mask = 0;
        if (m_japanese) {
            loadJapanese(base);
            return;
        }
        int k = 0;
#if defined(__SSE2__)
        for (; k + 16 <= 64 && base + k + 16 <= m_high; k += 16)
            m_mask |= static_cast<std::uint64_t>(wordBits16(m_w + base + k)) << k;
#endif
        for (; k < 64 && base + k < m_high; ++k)
            m_mask |= static_cast<std::uint64_t>(isWordChar(m_w[base + k])) << k;
    }

    // The characters that hold the bytes [base, base + 64), read from the start of the one that
    // holds `base` (found from the nearest byte before it that is no lead byte).
    void loadJapanese(int base) {
        const std::string_view text = *m_japanese;
        const int top = std::min(base + 64, m_high);
        auto p = static_cast<int>(
            charStartAtOrBefore(text, static_cast<std::size_t>(base), TTextEncoding::ShiftJIS));
        while (p < top) {
            const auto at = static_cast<std::size_t>(p);
            const int length = static_cast<int>(charLength(text, at, TTextEncoding::ShiftJIS));
            if (isJapaneseWordAt(text, at))
                for (int b = std::max(p, base); b < p + length && b < top; ++b)
                    m_mask |= std::uint64_t{1} << (b - base);
            p += length;
        }
    }

#if defined(__SSE2__)
    // Digits, A-Z, the grave accent with a-z, and 0xC0-0xFF without 0xD7 and 0xF7.
    static unsigned wordBits16(const std::uint8_t* p) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        auto in = [&v](int lo, int hi) {
            const __m128i t = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - lo)));
            return _mm_cmplt_epi8(t, _mm_set1_epi8(static_cast<char>(-128 + hi - lo + 1)));
        };
        __m128i word = _mm_or_si128(_mm_or_si128(in(0x30, 0x39), in(0x41, 0x5A)),
                                    _mm_or_si128(in(0x60, 0x7A), in(0xC0, 0xFF)));
        const __m128i excluded =
            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xD7))),
                         _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xF7))));
        word = _mm_andnot_si128(excluded, word);
        return static_cast<unsigned>(_mm_movemask_epi8(word));
    }
#endif

    const std::uint8_t* m_w;
    int m_low;
    int m_high;
    const std::string_view* m_japanese;
    int m_base = -1000;
    std::uint64_t m_mask = 0;
};

}  // namespace

TWordText& TMatchInfo::collocateL(int n) {
    return this->*kLeftWords[slot(n)];
}
TWordText& TMatchInfo::collocateR(int n) {
    return this->*kRightWords[slot(n)];
}
std::int32_t& TMatchInfo::collocateLStartPos(int n) {
    return this->*kLeftPos[slot(n)];
}
std::int32_t& TMatchInfo::collocateRStartPos(int n) {
    return this->*kRightPos[slot(n)];
}
const TWordText& TMatchInfo::collocateL(int n) const {
    return this->*kLeftWords[slot(n)];
}
const TWordText& TMatchInfo::collocateR(int n) const {
    return this->*kRightWords[slot(n)];
}
std::int32_t TMatchInfo::collocateLStartPos(int n) const {
    return this->*kLeftPos[slot(n)];
}
std::int32_t TMatchInfo::collocateRStartPos(int n) const {
    return this->*kRightPos[slot(n)];
}

void TMatchInfo::clearSecondary() {
    SecondaryKeyword.clear();
    SecondaryKeywordPos = 0;
    SecondaryKeywordLinePos = 0;
    WordCountBetweenKeywords = 0;
}

void fillMatchInfo(TMatchInfo& info, const TLingBufferTxtFile& buffer, int hitLength,
                   int rightCollocateMode) {
    buffer.pollCancel();

    const int cursor = buffer.cursor();
    const int hitStart = std::max(0, cursor - hitLength + 1);
    const std::int64_t line = buffer.lineNo();
    // A hit can only begin at the synthetic space before the file when its first byte is not
    // part of the file; its offset is then the file's first byte.
    const std::int64_t bytePos = std::max<std::int64_t>(0, buffer.positionAt(hitStart) - 1);
    info.LineNo64 = line;
    info.LineNo = static_cast<std::uint32_t>(line);
    info.PrimaryKeywordBytePos64 = bytePos;
    info.PrimaryKeywordBytePos = static_cast<std::uint32_t>(bytePos);

    if (buffer.utf8())
        fillConcordanceUtf8(info, buffer.window(), hitStart, cursor - hitStart + 1,
                            buffer.dataEnd(), rightCollocateMode);
    else
        fillConcordance(info, buffer.window(), hitStart, cursor - hitStart + 1, buffer.dataEnd(),
                        rightCollocateMode, buffer.shiftJis(), buffer.japaneseWords());
    info.FileName = buffer.fileName();
}

// The concordance fill in short passes instead of one walk per side: the context bytes with white
// runs collapsed (collapseWhite), then the words, which usually lie within a few dozen bytes of
// the hit. A frequent keyword fills a record every hundred
// bytes or so, so this is most of what a search costs then.
void fillConcordance(TMatchInfo& info, const char* window, int hitStart, int hitLength, int dataEnd,
                     int rightCollocateMode, bool shiftJis, bool japaneseWords) {
    japaneseWords = japaneseWords && shiftJis;
    const auto* w = reinterpret_cast<const std::uint8_t*>(window);
    const int hitEnd = std::min(hitStart + hitLength, dataEnd);
    const std::string_view text(window, static_cast<std::size_t>(dataEnd));
    // A text of the window for a field of `capacity` bytes: in Shift-JIS cut at a character
    // boundary (a text that begins on a trail byte, as a word of the byte rule may, keeps it).
    const auto fieldText = [&](int start, int length, std::size_t capacity) {
        std::string_view v(window + start, static_cast<std::size_t>(length));
        if (!shiftJis || v.size() <= capacity) return v;
        const std::size_t skip =
            isCharStart(text, static_cast<std::size_t>(start), TTextEncoding::ShiftJIS) ? 0 : 1;
        return v.substr(
            0,
            skip +
                cutAtCharBoundary(v.substr(skip), capacity - skip, TTextEncoding::ShiftJIS).size());
    };

    // The hit's text: a line break (CR, LF or CR LF) shows as one space.
    info.PrimaryKeyword.clear();
    for (int i = hitStart; i < hitEnd && !info.PrimaryKeyword.full(); ++i) {
        const char c = window[i];
        if (c == '\n' && i > hitStart && window[i - 1] == '\r') continue;
        info.PrimaryKeyword.push_back(c == '\r' || c == '\n' ? ' ' : c);
    }

    for (int n = 1; n <= kCollocatesPerSide; ++n) {
        info.collocateL(n).clear();
        info.collocateR(n).clear();
        info.collocateLStartPos(n) = 0;
        info.collocateRStartPos(n) = 0;
    }

    // The context on either side, white runs collapsed. A run cut by the end of the examined
    // bytes shows as one space too, so which byte of a run stays does not change any count below.
    int leftExamined = std::min(kLeftContextBytes, hitStart);
    int leftBase = hitStart - leftExamined;
    int rightExamined = std::min(kRightContextBytes, dataEnd - hitStart);
    if (shiftJis) {
        // Half a character at an edge is left out; the padding takes its place.
        if (!isCharStart(text, static_cast<std::size_t>(leftBase), TTextEncoding::ShiftJIS)) {
            ++leftBase;
            --leftExamined;
        }
        if (!isCharStart(text, static_cast<std::size_t>(hitStart + rightExamined),
                         TTextEncoding::ShiftJIS, static_cast<std::size_t>(hitStart)))
            --rightExamined;
    }
    char left[kLeftContextBytes + 16];
    TDropped leftDropped;
    const int leftLength = collapseWhite(w + leftBase, leftExamined, left, leftDropped);
    char right[kRightContextBytes + 16];
    TDropped rightDropped;
    const int rightLength = collapseWhite(w + hitStart, rightExamined, right, rightDropped);

    // Left words: the run glued to the hit is skipped; a word cut by the window start is not
    // stored. A word's column is that of its leftmost byte, or the leftmost column reached.
    {
        TWordBits bits(w, 0, hitStart, japaneseWords ? &text : nullptr);
        int i = bits.previous(hitStart - 1, false);
        for (int stored = 1; stored <= kCollocatesPerSide && i >= 0; ++stored) {
            const int wordEnd = bits.previous(i, true);
            if (wordEnd < 0) break;
            i = bits.previous(wordEnd, false);
            if (i < 0) break;
            const int wordStart = i + 1;
            const int from = std::max(wordStart, leftBase) - leftBase;
            info.collocateL(stored).assign(
                fieldText(wordStart, wordEnd - wordStart + 1, TWordText::kCapacity));
            info.collocateLStartPos(stored) = -(leftLength - (from - leftDropped.below(from)));
        }
    }

    // Right words: collection starts inside the word at the hit's first byte (mode 0) or last
    // byte (mode 1), which is no collocate; the raw non-word run after it gives the delimiters; a
    // word still open at the data end is stored. A word's column counts the bytes shown before it.
    {
        const int collectFrom =
            hitStart + (rightCollocateMode == 0 ? 0 : std::max(0, hitEnd - hitStart - 1));
        TWordBits bits(w, collectFrom, dataEnd, japaneseWords ? &text : nullptr);
        const int delimiters = bits.next(collectFrom, false);
        int i = bits.next(delimiters, true);
        info.PKRightDelimiters.assign(
            fieldText(delimiters, i - delimiters, decltype(info.PKRightDelimiters)::kCapacity)
                .substr(0, decltype(info.PKRightDelimiters)::kCapacity));
        for (int stored = 1; stored <= kCollocatesPerSide && i < dataEnd; ++stored) {
            const int wordStart = i;
            const int wordEnd = bits.next(wordStart, false);
            const int before = std::min(wordStart - hitStart, rightExamined);
            info.collocateR(stored).assign(
                fieldText(wordStart, wordEnd - wordStart, TWordText::kCapacity));
            info.collocateRStartPos(stored) = before - rightDropped.below(before);
            i = bits.next(wordEnd, true);
        }
    }

    char line[kConcordanceLineWidth];
    const int leftPad = kLeftContextBytes - leftLength;
    std::memset(line, ' ', static_cast<std::size_t>(leftPad));
    std::memcpy(line + leftPad, left, static_cast<std::size_t>(leftLength));
    std::memcpy(line + kLeftContextBytes, right, static_cast<std::size_t>(rightLength));
    std::memset(line + kLeftContextBytes + rightLength, ' ',
                static_cast<std::size_t>(kRightContextBytes - rightLength));
    info.ConcordanceLine.assign(std::string_view(line, kConcordanceLineWidth));
}

int wordEndCount(std::string_view text) {
    int count = 0;
    bool inWord = true;
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (inWord) {
            if (isWordChar(c)) continue;
            if ((c == '\'' || c == '-') && i + 1 < size && isWordChar(text[i + 1])) continue;
            ++count;
            inWord = false;
        } else if (isWordChar(c)) {
            inWord = true;
        }
    }
    return count;
}

int wordEndCountJapanese(std::string_view text) {
    int count = 0;
    bool inWord = true;
    for (std::size_t i = 0; i < text.size();) {
        const bool word = isJapaneseWordAt(text, i);
        const char c = text[i];
        i += charLength(text, i, TTextEncoding::ShiftJIS);
        if (inWord) {
            if (word) continue;
            if ((c == '\'' || c == '-') && i < text.size() && isJapaneseWordAt(text, i)) continue;
            ++count;
            inWord = false;
        } else if (word) {
            inWord = true;
        }
    }
    return count;
}

int wordEndCount(std::string_view text, bool utf8) {
    if (!utf8) return wordEndCount(text);
    int count = 0;
    bool inWord = true;
    for (std::size_t i = 0; i < text.size();) {
        const TUtf8Char c = decodeUtf8(text, i);
        i += static_cast<std::size_t>(c.length);
        const bool word = unicode::isWord(c.cp);
        if (inWord) {
            if (word) continue;
            if (unicode::isWordJoiner(c.cp) && i < text.size() &&
                unicode::isWord(decodeUtf8(text, i).cp))
                continue;
            ++count;
            inWord = false;
        } else if (word) {
            inWord = true;
        }
    }
    return count;
}

namespace {

// One character of UTF-8 window text.
struct TWindowChar {
    char32_t cp;
    int length;
};

TWindowChar charAt(const std::uint8_t* w, int p, int dataEnd) {
    if (w[p] < 0x80) return {w[p], 1};  // most of any line, without the decoder's call
    const TUtf8Char c = decodeUtf8(w + p, static_cast<std::size_t>(dataEnd + 1 - p));
    return {c.cp, c.length};
}

// The start of the character whose byte is q, not below low.
int charStartBack(const std::uint8_t* w, int q, int low) {
    int s = q;
    while (s > low && q - s < 3 && isUtf8Continuation(w[s]))
        --s;
    return s;
}

// The word rule with ASCII answered here: its word characters are the letters and digits.
bool isWordCode(char32_t cp) {
    if (cp < 0x80) return (cp >= '0' && cp <= '9') || ((cp | 0x20) >= 'a' && (cp | 0x20) <= 'z');
    return unicode::isWord(cp);
}

bool wordCharAt(const std::uint8_t* w, int p, int dataEnd) {
    return isWordCode(charAt(w, p, dataEnd).cp);
}

// Grid columns of a character of the line; a byte of no character shows as U+FFFD.
int columnsOf(const TWindowChar& c) {
    if (c.cp < 0x300) return 1;  // every character below the combining marks takes one
    return c.length == 1 && c.cp == kReplacementChar ? 1 : unicode::columns(c.cp);
}

}  // namespace

void fillConcordanceUtf8(TMatchInfo& info, const char* window, int hitStart, int hitLength,
                         int dataEnd, int rightCollocateMode) {
    const auto* w = reinterpret_cast<const std::uint8_t*>(window);
    const int hitEnd = std::min(hitStart + hitLength, dataEnd);

    {
        char text[TWordText::kCapacity + 4];
        std::size_t n = 0;
        for (int i = hitStart; i < hitEnd && n < sizeof text; ++i) {
            const char c = window[i];
            if (c == '\n' && i > hitStart && window[i - 1] == '\r') continue;
            text[n++] = c == '\r' || c == '\n' ? ' ' : c;
        }
        info.PrimaryKeyword.assign(utf8Prefix(std::string_view(text, n), TWordText::kCapacity));
    }
    for (int n = 1; n <= kCollocatesPerSide; ++n) {
        info.collocateL(n).clear();
        info.collocateR(n).clear();
        info.collocateLStartPos(n) = 0;
        info.collocateRStartPos(n) = 0;
    }

    // The examined bytes, cut at characters: [leftBase, hitStart) and [hitStart, rightEnd).
    int leftBase = hitStart - std::min(kLeftContextBytes, hitStart);
    while (leftBase < hitStart && isUtf8Continuation(w[leftBase]))
        ++leftBase;
    int rightEnd = hitStart + std::min(kRightContextBytes, dataEnd - hitStart);
    if (rightEnd < dataEnd)
        rightEnd = static_cast<int>(
            utf8CharStart(std::string_view(window, static_cast<std::size_t>(dataEnd)),
                          static_cast<std::size_t>(rightEnd)));

    // White runs collapse as in a Latin-1 line; columns[k] is the grid columns the collapsed text
    // of the examined bytes before offset leftBase + k takes (so a column measures the distance
    // from any offset to the hit).
    // Copies the bytes [from, to) into `out`, white runs collapsed to one space; columns[k] is
    // the grid columns the copied text before offset from + k takes, columns[to - from] all of it.
    auto collapse = [&](int from, int to, char* out, int& length, int* columns) {
        int col = 0;
        bool previousWhite = false;
        for (int p = from; p < to;) {
            columns[p - from] = col;
            const TWindowChar c = charAt(w, p, dataEnd);
            if (c.length == 1 && isWhite(w[p])) {
                if (!previousWhite) {
                    out[length++] = ' ';
                    ++col;
                }
                previousWhite = true;
                ++p;
                continue;
            }
            previousWhite = false;
            for (int k = 0; k < c.length; ++k) {
                out[length++] = window[p + k];
                if (k) columns[p + k - from] = col;
            }
            col += columnsOf(c);
            p += c.length;
        }
        columns[to - from] = col;
    };

    char left[kLeftContextBytes];
    int leftLength = 0;
    int leftColumns[kLeftContextBytes + 1];
    collapse(leftBase, hitStart, left, leftLength, leftColumns);
    const int leftTotal = leftColumns[hitStart - leftBase];
    auto columnsToHit = [&](int p) {
        return leftTotal - leftColumns[std::max(p, leftBase) - leftBase];
    };

    char right[kRightContextBytes];
    int rightLength = 0;
    int rightColumns[kRightContextBytes + 1];
    collapse(hitStart, rightEnd, right, rightLength, rightColumns);
    auto columnsFromHit = [&](int p) { return rightColumns[std::min(p, rightEnd) - hitStart]; };

    // Left words: the run glued to the hit is skipped; a word cut by the window start is not
    // stored.
    {
        int q = hitStart - 1;
        // Characters from q down while they are (word) or are not (!word) word characters;
        // returns the last byte of the first character that is not, -1 at the window start.
        auto skipBack = [&](int from, bool word) {
            int p = from;
            while (p >= 0) {
                const int cs = charStartBack(w, p, 0);
                if (wordCharAt(w, cs, dataEnd) != word) return p;
                p = cs - 1;
            }
            return -1;
        };
        q = skipBack(q, true);
        for (int stored = 1; stored <= kCollocatesPerSide && q >= 0; ++stored) {
            const int wordEnd = skipBack(q, false);
            if (wordEnd < 0) break;
            const int before = skipBack(wordEnd, true);
            if (before < 0) break;
            const int wordStart = before + 1;
            info.collocateL(stored).assign(
                utf8Prefix(std::string_view(window + wordStart,
                                            static_cast<std::size_t>(wordEnd - wordStart + 1)),
                           TWordText::kCapacity));
            info.collocateLStartPos(stored) = -columnsToHit(wordStart);
            q = before;
        }
    }

    // Right words: collection starts inside the word at the hit's first character (mode 0) or
    // its last character (mode 1).
    {
        const int collectFrom = rightCollocateMode == 0
                                    ? hitStart
                                    : charStartBack(w, std::max(hitStart, hitEnd - 1), hitStart);
        auto skipOn = [&](int from, bool word) {
            int p = from;
            while (p < dataEnd) {
                const TWindowChar c = charAt(w, p, dataEnd);
                if (isWordCode(c.cp) != word) return p;
                p += c.length;
            }
            return dataEnd;
        };
        const int delimiters = skipOn(collectFrom, true);
        int i = skipOn(delimiters, false);
        info.PKRightDelimiters.assign(utf8Prefix(
            std::string_view(window + delimiters, static_cast<std::size_t>(i - delimiters)),
            decltype(info.PKRightDelimiters)::kCapacity));
        for (int stored = 1; stored <= kCollocatesPerSide && i < dataEnd; ++stored) {
            const int wordStart = i;
            const int wordEnd = skipOn(wordStart, true);
            info.collocateR(stored).assign(utf8Prefix(
                std::string_view(window + wordStart, static_cast<std::size_t>(wordEnd - wordStart)),
                TWordText::kCapacity));
            info.collocateRStartPos(stored) = columnsFromHit(wordStart);
            i = skipOn(wordEnd, false);
        }
    }

    char line[kConcordanceLineWidth];
    const int leftPad = kLeftContextBytes - leftLength;
    std::memset(line, ' ', static_cast<std::size_t>(leftPad));
    std::memcpy(line + leftPad, left, static_cast<std::size_t>(leftLength));
    std::memcpy(line + kLeftContextBytes, right, static_cast<std::size_t>(rightLength));
    std::memset(line + kLeftContextBytes + rightLength, ' ',
                static_cast<std::size_t>(kRightContextBytes - rightLength));
    info.ConcordanceLine.assign(std::string_view(line, kConcordanceLineWidth));
}

}  // namespace corvex
