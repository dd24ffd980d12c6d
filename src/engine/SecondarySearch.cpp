#include "engine/SecondarySearch.h"

#include <algorithm>

#include "common/UnicodeTables.h"
#include "common/Utf8.h"
#include "engine/CandidateText.h"
#include "engine/CharTable.h"
#include "engine/LingBufferTxtFile.h"
#include "engine/MatchInfo.h"

namespace corvex {

namespace {

constexpr int kMaxAttemptCodes = 32;  // an attempt that reaches this many codes is given up

constexpr bool isWhite(std::uint8_t b) {
    return b == 0 || b == '\t' || b == ' ' || b == '\r' || b == '\n';
}

}  // namespace

TSecondarySearch::TSecondarySearch() : m_engine(TCharMode::cmByte) {}

void TSecondarySearch::prepare(const TSecondaryKeyword& options, TCandidateText& candidateText,
                               TTextEncoding encoding, bool japaneseWords) {
    m_options = &options;
    m_candidateText = &candidateText;
    m_utf8 = encoding == TTextEncoding::Utf8;
    m_shiftJis = encoding == TTextEncoding::ShiftJIS;
    m_japanese = m_shiftJis && japaneseWords;
    m_active = !options.Keyword.empty();
    m_excluded.reset();
    if (!m_active) return;
    const bool folding = options.CaseInsensitive && !m_utf8 && !m_shiftJis;
    const auto folded = [folding](const std::string& pattern) {
        return folding ? foldedText(pattern, TTextEncoding::Latin1) : pattern;
    };
    m_engine.setPattern(folded(options.Keyword));
    if (!options.ExcludedString.empty()) {
        auto matcher = std::make_unique<TLingAWKStr>();
        matcher->setPattern(folded(options.ExcludedString));
        m_excluded = std::move(matcher);
    }
}

bool TSecondarySearch::wordAt(int p) const {
    if (m_japanese) return isJapaneseWordAt(m_text, static_cast<std::size_t>(p));
    if (!m_utf8) return isWordChar(m_window[p]);
    return isUtf8WordAt(m_window + p, static_cast<std::size_t>(m_dataEnd + 1 - p));
}

int TSecondarySearch::charStartBack(int q, int low) const {
    if (m_japanese)
        return static_cast<int>(charStartAtOrBefore(m_text, static_cast<std::size_t>(q),
                                                    TTextEncoding::ShiftJIS,
                                                    static_cast<std::size_t>(low)));
    if (!m_utf8) return q;
    int s = q;
    while (s > low && q - s < 3 && isUtf8Continuation(m_window[s]))
        --s;
    return s;
}

int TSecondarySearch::charLength(int p) const {
    if (m_japanese)
        return static_cast<int>(
            corvex::charLength(m_text, static_cast<std::size_t>(p), TTextEncoding::ShiftJIS));
    if (!m_utf8) return 1;
    return decodeUtf8(m_window + p, static_cast<std::size_t>(m_dataEnd + 1 - p)).length;
}

bool TSecondarySearch::joinerAt(int p) const {
    if (!m_utf8) return m_window[p] == '\'' || m_window[p] == '-';
    return unicode::isWordJoiner(
        decodeUtf8(m_window + p, static_cast<std::size_t>(m_dataEnd + 1 - p)).cp);
}

bool TSecondarySearch::sentenceEndAt(int p) const {
    const std::uint8_t b = m_window[p];
    return (b == '!' || b == '.' || b == '?') && !wordAt(p + 1);
}

int TSecondarySearch::collapsedColumns(std::string_view text) {
    int columns = 0;
    bool previousWhite = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        if (isWhite(b)) {
            columns += !previousWhite;
            previousWhite = true;
            ++i;
            continue;
        }
        previousWhite = false;
        const TUtf8Char c = decodeUtf8(text, i);
        columns += c.length == 1 && c.cp == kReplacementChar ? 1 : unicode::columns(c.cp);
        i += static_cast<std::size_t>(c.length);
    }
    return columns;
}

void TSecondarySearch::finish() {
    m_excluded.reset();
}

int TSecondarySearch::collapsedWhite(std::string_view text) {
    int count = 0;
    for (std::size_t k = 1; k < text.size(); ++k)
        count += isWhite(static_cast<std::uint8_t>(text[k])) &&
                 isWhite(static_cast<std::uint8_t>(text[k - 1]));
    return count;
}

// True when the byte at p begins a block because the byte before it ended one: the buffer moves
// its block starts when it reads p.
bool TSecondarySearch::blockStartsAt(int p) const {
    const std::uint8_t before = m_window[p - 1];
    if (m_options->ScanBlock == TScanBlock::sbSentence) return sentenceEndAt(p - 1);
    return before == '\n' || (before == '\r' && m_window[p] != '\n');
}

bool TSecondarySearch::blockEndAt(int p) const {
    const std::uint8_t b = m_window[p];
    if (m_options->ScanBlock == TScanBlock::sbSentence) return sentenceEndAt(p);
    return b == '\r' || (b == '\n' && (p == 0 || m_window[p - 1] != '\r'));
}

int TSecondarySearch::countBlockEnds(int from, int to) const {
    int count = 0;
    // Offset 0 holds the synthetic LF before the file's first byte, no line break of the file.
    if (m_fileStartInWindow && from == 0) from = 1;
    for (int p = from; p < to; ++p)
        count += blockEndAt(p);
    return count;
}

bool TSecondarySearch::decide(const TLingBufferTxtFile& buffer, int attemptStart, int first,
                              int last, TMatchInfo& info) {
    info.clearSecondary();
    m_window = reinterpret_cast<const std::uint8_t*>(buffer.window());
    m_dataEnd = buffer.dataEnd();
    m_text = std::string_view(buffer.window(), static_cast<std::size_t>(m_dataEnd) + 1);
    m_limitN = std::clamp(m_options->AdjacentBlocks, 0, TLingBufferTxtFile::kBlockCount - 1);
    // The buffer has read the hit, so a block end inside it ("Dr. Watson", a line break inside a
    // keyword of two words) has already moved its block starts: the hit's own block lies that
    // many blocks further back.
    int insideHit = 0;
    for (int p = first + 1; p <= last; ++p)
        insideHit += blockStartsAt(p);
    m_blockStartN =
        buffer.blockStart(std::min(m_limitN + insideHit, TLingBufferTxtFile::kBlockCount - 1));
    m_fileStartInWindow = buffer.positionAt(0) < 0;

    bool found = false;
    switch (m_options->ScanDirection) {
        case TScanDirection::scLeft:
            found = searchRegion(m_blockStartN, attemptStart, first, last, false, 0, info);
            break;
        case TScanDirection::scRight:
            found = searchRegion(last + 1, m_dataEnd, first, last, false, 0, info);
            break;
        case TScanDirection::scBoth:
            found = searchRegion(m_blockStartN, m_dataEnd, first, last, false, 0, info);
            break;
        case TScanDirection::scProximity:
            if (m_options->ScanStartPos == 0) return false;
            found = proximity(first, last, info);
            break;
    }
    if (m_options->NotInclude) {
        if (found) return false;
        info.clearSecondary();
        return true;
    }
    return found;
}

bool TSecondarySearch::proximity(int first, int last, TMatchInfo& info) {
    const int s = m_options->ScanStartPos;
    const int e = m_options->ScanEndPos;
    int windowStart = 0;
    int offset = 0;
    if (s < 0) {
        // Leftwards from the byte before the hit, never below B(N); the word glued to the hit is
        // not counted. The window starts right after the last byte of the (|s| + 1)-th word.
        const int low = std::min(m_blockStartN, first);
        // The character [cs, ce] belongs to a word: a word character, or an apostrophe or
        // hyphen between two.
        auto wordChar = [&](int cs, int ce) {
            if (wordAt(cs)) return true;
            return joinerAt(cs) && cs - 1 >= low && wordAt(charStartBack(cs - 1, low)) &&
                   wordAt(ce + 1);
        };
        int words = 0;
        bool inWord = true;
        windowStart = -1;
        for (int q = first - 1; q >= low;) {
            const int cs = charStartBack(q, low);
            if (!wordChar(cs, q)) {
                inWord = false;
            } else if (!inWord) {
                inWord = true;
                if (++words == -s + 1) {
                    windowStart = q + 1;
                    offset = s;
                    break;
                }
            }
            q = cs - 1;
        }
        if (windowStart < 0) {
            windowStart = low;
            offset = -words;
        }
        if (countBlockEnds(windowStart, first) > m_limitN) return false;
    } else {
        // Rightwards from the byte after the hit, counting word ends; the walk starts inside the
        // hit's word, so the first non-word byte ends it.
        bool inWord = true;
        int ends = 0;
        windowStart = m_dataEnd;
        for (int q = last + 1; q < m_dataEnd; q += charLength(q)) {
            if (inWord) {
                if (wordAt(q) || (joinerAt(q) && wordAt(q + charLength(q)))) continue;
                inWord = false;
                if (++ends == s) {
                    windowStart = q;
                    break;
                }
            } else if (wordAt(q)) {
                inWord = true;
            }
        }
        if (windowStart >= m_dataEnd) return false;
        offset = s;
        // The block ends passed on the way to the window; the region search counts its own
        // bytes from the window start on.
        if (countBlockEnds(last + 1, windowStart) > m_limitN) return false;
    }
    return searchRegion(windowStart, m_dataEnd, first, last, true, e - offset + 1, info);
}

bool TSecondarySearch::searchRegion(int from, int to, int hitFirst, int hitLast, bool wordLimit,
                                    int maxWordStarts, TMatchInfo& info) {
    const std::uint8_t* w = m_window;
    const TSecondaryKeyword& o = *m_options;
    const TRE_DFA& dfa = m_engine.dfa();
    const TRE_DFA::TByteWalk walk = dfa.byteWalk();
    const bool folding = o.CaseInsensitive && !m_utf8 && !m_shiftJis;

    // Block ends count over the bytes walked right of the hit; those inside the hit or before
    // it never do.
    int blockEnds = 0;
    int wordStarts = 0;
    bool previousWord = false;  // the window starts outside a word

    int limitAt = to;                               // the byte at which a limit was crossed
    std::uint32_t row = TRE_DFA::TByteWalk::kDead;  // no candidate
    int codes = 0;
    int start = from;
    if (from >= 1 && (w[from - 1] == '\n' || w[from - 1] == '\r')) {
        const TRE_DFA::TState head = dfa.transition(dfa.start(), m_engine.lineHeadCode());
        if (head != TRE_DFA::kNoState) row = walk.row(head);
    }

    int counted = from - 1;  // limits are counted once per byte, a byte given back is not
    for (int p = from; p < to; ++p) {
        const std::uint8_t b = w[p];
        const std::uint8_t code = b == '\n' || b == '\r' ? ' ' : folding ? fold(b) : b;
        const std::uint32_t k = walk.byteClass[code];
        // UTF-8: a character is judged and counted at its first byte. (Shift-JIS counts bytes
        // as codes, and by characters judges words at a character's first byte.)
        const bool charStart = !m_utf8 || !isUtf8Continuation(b);
        const bool wordCharStart =
            m_japanese ? isCharStart(m_text, static_cast<std::size_t>(p), TTextEncoding::ShiftJIS)
                       : charStart;
        bool limit = false;
        if (p > counted) {
            counted = p;
            if (p > hitLast && blockEndAt(p) && ++blockEnds > m_limitN) limit = true;
            if (wordLimit && wordCharStart) {
                const bool word = wordAt(p);
                if (word && !previousWord && ++wordStarts > maxWordStarts) limit = true;
                previousWord = word;
            }
            if (limit) limitAt = p;
        } else {
            limit = p >= limitAt;
        }

        bool fresh = row == TRE_DFA::TByteWalk::kDead;
        if (!fresh) {
            if (charStart && ++codes == kMaxAttemptCodes) {
                row = TRE_DFA::TByteWalk::kDead;  // given up, the byte consumed
            } else {
                row = walk.next[row + k];
                fresh = row == TRE_DFA::TByteWalk::kDead;  // the failing byte starts anew
            }
        }
        if (fresh) {
            if (limit) return false;
            // Shift-JIS: no candidate begins on a trail byte.
            row = !m_shiftJis ||
                          isCharStart(m_text, static_cast<std::size_t>(p), TTextEncoding::ShiftJIS)
                      ? walk.next[walk.start + k]
                      : TRE_DFA::TByteWalk::kDead;
            codes = 1;
            start = p;
        }

        if (walk.accepting(row)) {
            int cs = start;
            int ce = p;
            if (o.AsWord) {
                if (!wordAt(cs)) cs += charLength(cs);
                const int lastStart = charStartBack(ce, start);
                if (!wordAt(lastStart)) ce = lastStart - 1;
            }
            if (cs <= ce) {
                const std::string_view text(reinterpret_cast<const char*>(w) + cs,
                                            static_cast<std::size_t>(ce - cs + 1));
                if (m_excluded && m_candidateText->excluded(*m_excluded, text, folding)) {
                    // As in the primary loop: the dropped delimiters leave the attempt's count,
                    // and the trailing one is read again as the next code.
                    codes -= (cs > start) + (ce < p);
                    if (ce < p && !limit) {
                        p = ce;
                        continue;
                    }
                } else {
                    const int d = cs - hitFirst;
                    const std::string_view between(
                        reinterpret_cast<const char*>(w) + std::min(cs, hitFirst),
                        static_cast<std::size_t>(d < 0 ? -d : d));
                    if ((o.NoCommas && between.find(',') != std::string_view::npos) ||
                        (o.NoSemicolons && between.find(';') != std::string_view::npos)) {
                        row = TRE_DFA::TByteWalk::kDead;  // the walk goes on after this byte
                    } else {
                        info.SecondaryKeyword.assign(text);
                        info.SecondaryKeywordPos = d;
                        info.WordCountBetweenKeywords = m_japanese ? wordEndCountJapanese(between)
                                                                   : wordEndCount(between, m_utf8);
                        if (m_utf8) {
                            const int columns = collapsedColumns(between);
                            info.SecondaryKeywordLinePos = d > 0 ? columns : -columns;
                        } else {
                            const int x = collapsedWhite(between);
                            info.SecondaryKeywordLinePos = d > 0 ? d - x : d + x;
                        }
                        return true;
                    }
                }
            }
        }
        if (limit) return false;
    }
    return false;
}

}  // namespace corvex
