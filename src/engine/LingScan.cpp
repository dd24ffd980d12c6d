#include "engine/LingScan.h"

#include "common/UnicodeTables.h"
#include "common/Utf8.h"
#include "engine/CharTable.h"
#include "engine/EngineErrors.h"
#include "engine/LingBufferTxtFile.h"

namespace corvex {

namespace {

constexpr TCode kScanAnchorCode = 10;
constexpr int kMaxAttemptCodes = 32;  // an attempt that reaches this many codes is given up
constexpr std::size_t kMaxLiteralCodes = 31;

// The trailing delimiter given back after a hit ending at `end`: one byte, or the CR LF pair
// that was read as one code (a pair is always read whole, so an LF after a CR is its second byte).
int giveBackLength(const std::uint8_t* w, int end) {
    return w[end] == '\n' && end >= 1 && w[end - 1] == '\r' ? 2 : 1;
}

// The codes an excluded attempt [attemptStart, end] no longer holds once its delimiters are
// dropped: the leading one, and the trailing one (one code, a CR LF pair too), which is read
// again as the attempt's next code and counted then.
int droppedCodes(int attemptStart, int first, int last, int end) {
    return (first > attemptStart ? 1 : 0) + (last < end ? 1 : 0);
}

// UTF-8: the start of the character whose last byte is at `end`, not before `low`.
int utf8CharStartBack(const std::uint8_t* w, int end, int low) {
    int s = end;
    while (s > low && end - s < 3 && isUtf8Continuation(w[s]))
        --s;
    return s;
}

std::size_t codeCount(std::string_view text, bool utf8) {
    if (!utf8) return text.size();
    std::size_t n = 0;
    for (char c : text)
        n += !isUtf8Continuation(static_cast<std::uint8_t>(c));
    return n;
}

}  // namespace

TLingScan::TLingScan()
    : TLingRegularExpression(TCharMode::cmByte, kScanAnchorCode, kScanAnchorCode) {}

TLingScan::~TLingScan() = default;

void TLingScan::setPrimaryPattern(std::string_view text) {
    if (folds())
        setPattern(foldedText(text, TTextEncoding::Latin1));
    else
        setPattern(text);
    if (literal() && codeCount(literalText(), m_utf8) > kMaxLiteralCodes) {
        setPattern("");
        throw EKeywordTooLong();
    }
}

void TLingScan::patternChanged() {
    m_planFor.reset();
}

void TLingScan::preparePlan() {
    std::shared_ptr<const TRE_DFA> current = sharedDFA();
    if (m_planFor == current && m_planFolded == folds()) return;
    m_prefilter.build(*current, folds(), m_alwaysPrefilter);
    const TScanCodes& codes = scanCodes(folds());
    const TRE_DFA::TByteWalk walk = current->byteWalk();
    for (int b = 0; b < 256; ++b) {
        m_rawClass[b] = walk.byteClass[codes[b]];
        m_rawStarts[b] = walk.next[walk.start + m_rawClass[b]] != TRE_DFA::TByteWalk::kDead;
    }
    m_planFor = std::move(current);
    m_planFolded = folds();
}

const TScanPrefilter& TLingScan::prefilter() {
    preparePlan();
    return m_prefilter;
}

void TLingScan::scan(const std::string& fileName, int folder, std::size_t nameAt) {
    if (!m_matchEvent) return;
    m_cancel.store(false, std::memory_order_relaxed);
    m_hitCount = 0;
    m_invalidBytes = 0;
    preparePlan();

    // The matchers of this file go with it, however the scan ends.
    struct TFileScope {
        TLingScan& scan;
        ~TFileScope() {
            scan.m_secondarySearch.finish();
            scan.m_excluded.reset();
            if (scan.m_buffer) scan.m_buffer->close();
        }
    } scope{*this};

    m_secondarySearch.prepare(m_secondary, m_candidateText, m_encoding, japaneseWords());
    TBufferOptions options;
    options.caseFolding = folds();
    options.utf8 = m_utf8;
    options.shiftJis = m_encoding == TTextEncoding::ShiftJIS;
    options.japaneseWords = japaneseWords();
    options.scanBlock = m_secondary.ScanBlock;
    options.cancel = &m_cancel;
    options.progressTick = m_progressTick;
    options.skipKeepsBlockStarts = m_secondarySearch.active();
    options.folder = folder;
    options.nameAt = nameAt;
    if (!m_buffer) m_buffer = std::make_unique<TLingBufferTxtFile>();
    TLingBufferTxtFile& buffer = *m_buffer;
    // What the file held of invalid bytes, however its scan ends (open resets the count).
    struct TInvalidCount {
        TLingScan& scan;
        const TLingBufferTxtFile& buffer;
        ~TInvalidCount() { scan.m_invalidBytes = buffer.invalidBytes(); }
    } invalidCount{*this, buffer};
    buffer.open(fileName, options);
    if (!m_primary.ExcludedString.empty()) {
        auto matcher = std::make_unique<TLingAWKStr>();
        matcher->setPattern(folds() ? foldedText(m_primary.ExcludedString, TTextEncoding::Latin1)
                                    : m_primary.ExcludedString);
        m_excluded = std::move(matcher);
    }
    try {
        if (m_forcePlainLoop)
            runPlainLoop(buffer);
        else
            runFastLoop(buffer);
    } catch (const EEndOfFile&) {
        // The end of the data ends the file's scan.
    }
}

TLingScan::TVerdict TLingScan::judgeAttempt(const std::uint8_t* w, int attemptStart, int end,
                                            int& first, int& last) {
    first = attemptStart;
    last = end;
    const std::string_view text(reinterpret_cast<const char*>(w),
                                static_cast<std::size_t>(end) + 1);
    if (m_primary.AsWord) {
        if (japaneseWords()) {
            // Delimiters are whole characters: 、 (81 41) is two bytes, and its 41 no letter.
            const auto at = static_cast<std::size_t>(first);
            if (!isJapaneseWordAt(text, at))
                first += static_cast<int>(charLength(text, at, TTextEncoding::ShiftJIS));
            const auto lastStart = static_cast<int>(
                charStartAtOrBefore(text, static_cast<std::size_t>(last), TTextEncoding::ShiftJIS,
                                    static_cast<std::size_t>(attemptStart)));
            if (w[last] == '\n' || w[last] == '\r')
                last -= giveBackLength(w, last);
            else if (!isJapaneseWordAt(text, static_cast<std::size_t>(lastStart)))
                last = lastStart - 1;
        } else if (m_utf8) {
            // The attempt holds whole characters: the automaton reads UTF-8 sequences whole.
            const auto available = static_cast<std::size_t>(end - first + 1);
            if (!isUtf8WordAt(w + first, available))
                first += decodeUtf8(w + first, available).length;
            const int lastStart = utf8CharStartBack(w, last, attemptStart);
            if (w[last] == '\n' || w[last] == '\r')
                last -= giveBackLength(w, last);
            else if (!isUtf8WordAt(w + lastStart, static_cast<std::size_t>(end - lastStart + 1)))
                last = lastStart - 1;
        } else {
            if (!isWordChar(w[first])) ++first;
            if (!isWordChar(w[last])) last -= giveBackLength(w, last);
        }
    }
    if (first > last) return TVerdict::vGoOn;
    if (m_excluded) {
        const std::string_view text(reinterpret_cast<const char*>(w) + first,
                                    static_cast<std::size_t>(last - first + 1));
        if (m_candidateText.excluded(*m_excluded, text, folds())) return TVerdict::vExcluded;
    }
    return TVerdict::vHit;
}

bool TLingScan::acceptAttempt(TLingBufferTxtFile& buffer, int attemptStart, int& codes) {
    int first = 0;
    int last = 0;
    const TVerdict verdict = judgeAttempt(reinterpret_cast<const std::uint8_t*>(buffer.window()),
                                          attemptStart, buffer.cursor(), first, last);
    if (verdict == TVerdict::vGoOn) return false;
    if (verdict == TVerdict::vExcluded)
        codes -= droppedCodes(attemptStart, first, last, buffer.cursor());
    while (buffer.cursor() > last)
        buffer.stepBack();
    if (verdict == TVerdict::vExcluded) return false;
    reportHit(buffer, attemptStart, first);
    return true;
}

void TLingScan::reportHit(TLingBufferTxtFile& buffer, int attemptStart, int first) {
    if (m_secondarySearch.active()) {
        if (!m_secondarySearch.decide(buffer, attemptStart, first, buffer.cursor(), m_info)) return;
    } else {
        m_info.clearSecondary();
    }
    fillMatchInfo(m_info, buffer, buffer.cursor() - first + 1, m_rightCollocateMode);
    ++m_hitCount;
    m_matchEvent(*this, m_info);
}

// One code at a time from the buffer, each looked up in the automaton's transition lists.
void TLingScan::runPlainLoop(TLingBufferTxtFile& buffer) {
    const TRE_DFA& automaton = dfa();
    const TRE_DFA::TState start = automaton.start();
    bool kept = false;
    std::uint16_t code = 0;
    for (;;) {
        if (!kept) code = buffer.readNext();
        kept = false;
        TRE_DFA::TState state = automaton.transition(start, code);
        if (state == TRE_DFA::kNoState || !startsCharacter(buffer.window(), buffer.cursor()))
            continue;
        buffer.setAttemptStart(buffer.cursor());
        int codes = 1;
        for (;;) {
            if (automaton.accepting(state) && acceptAttempt(buffer, buffer.attemptStart(), codes))
                break;
            code = buffer.readNext();
            // UTF-8: a character counts once, at its first byte.
            if (!m_utf8 || !isUtf8Continuation(buffer.byteAt(buffer.cursor())))
                if (++codes >= kMaxAttemptCodes) break;
            const TRE_DFA::TState to = automaton.transition(state, code);
            if (to == TRE_DFA::kNoState) {
                kept = true;
                break;
            }
            state = to;
        }
    }
}

// The same loop over the window's bytes with the dense table; the buffer is brought up to date
// only at hits, refills and the data end. See TScanPrefilter for the jumps.
void TLingScan::runFastLoop(TLingBufferTxtFile& buffer) {
    const std::uint8_t* w = reinterpret_cast<const std::uint8_t*>(buffer.window());
    const TRE_DFA::TByteWalk walk = dfa().byteWalk();
    const std::uint32_t* next = walk.next;
    const std::uint32_t startRow = walk.start;
    const std::uint32_t lastAccepting = walk.lastAccepting;
    const std::uint8_t* rawClass = m_rawClass.data();
    const std::uint8_t* starts = m_rawStarts.data();
    const TScanPrefilter* prefilter = m_prefilter.active() ? &m_prefilter : nullptr;
    const int needleLength = prefilter ? prefilter->needleLength() : 0;
    const bool utf8 = m_utf8;
    constexpr std::uint32_t kDead = TRE_DFA::TByteWalk::kDead;

    // i: offset of the last byte read (the LF of a CR LF pair). Bytes are read straight from the
    // window while i + 1 < limit; the limit keeps the refill point and the data end for
    // readNext(), which refills and ends the data as it always does.
    int i = buffer.cursor();
    auto windowLimit = [&] {
        return buffer.endInWindow() ? buffer.dataEnd() : buffer.skipLimit() - 1;
    };
    int limit = windowLimit();
    int attemptStart = 0;
    // The prefilter's knowledge of the current window: no needle begins in (the idle point it
    // was found from, candidate); no barrier byte lies in [clearFrom, min(candidate, limit)).
    int candidate = -1;
    int clearFrom = 0;

    auto slowRead = [&]() -> std::uint32_t {
        buffer.skipTo(i);
        buffer.setAttemptStart(attemptStart);
        const std::uint16_t code = buffer.readNext();
        i = buffer.cursor();
        attemptStart = buffer.attemptStart();
        limit = windowLimit();
        candidate = -1;
        return walk.byteClass[code];
    };
    auto read = [&]() -> std::uint32_t {
        if (i + 1 < limit) [[likely]] {
            const std::uint8_t b = w[++i];
            if (b == '\r' && w[i + 1] == '\n') ++i;
            return rawClass[b];
        }
        return slowRead();
    };

    for (;;) {
        // Idle at i: the next code is looked up from the start state.
        if (prefilter && i + 1 < limit) {
            if (candidate <= i) {
                candidate = prefilter->findNeedle(w, i + 1, buffer.dataEnd() - needleLength);
                clearFrom = candidate;
            }
            const int top = std::min(candidate, limit);
            for (int p = std::min(top, clearFrom) - 1; p > i; --p) {
                if (prefilter->barrier(w[p])) {
                    i = p;  // the loop is idle after a barrier byte, whatever came before
                    break;
                }
            }
            clearFrom = i + 1;
        }

        // Bytes whose code cannot start an attempt are passed over without a table walk (a CR is
        // passed only when a space cannot start one, and its LF is then passed too).
        const int idle = i;
        while (i + 1 < limit && !starts[w[i + 1]])
            ++i;
        // A CR whose LF lies at the limit is left to read(), which takes the pair as one code:
        // the buffer may not stop between the two.
        if (i > idle && w[i] == '\r' && w[i + 1] == '\n') --i;
        // The data ends here, outside any attempt: the scan is over. (Reading on would end it
        // too, by EEndOfFile: a throw per file, a cost of its own for small files.)
        if (i + 1 >= limit && buffer.endInWindow()) return;
        std::uint32_t row = next[startRow + read()];
        if (row == kDead || !startsCharacter(buffer.window(), i)) continue;
        attemptStart = i;
        int codes = 1;
        for (;;) {
            if (row <= lastAccepting) {
                int first = 0;
                int last = 0;
                const TVerdict verdict = judgeAttempt(w, attemptStart, i, first, last);
                if (verdict == TVerdict::vHit) {
                    buffer.skipTo(i);
                    while (buffer.cursor() > last)
                        buffer.stepBack();
                    reportHit(buffer, attemptStart, first);
                    i = buffer.cursor();
                    break;
                }
                if (verdict == TVerdict::vExcluded) {
                    codes -= droppedCodes(attemptStart, first, last, i);
                    if (last < i) {
                        // Given back: read again next. The buffer may already stand past it
                        // after a read through readNext().
                        while (buffer.cursor() > last)
                            buffer.stepBack();
                        i = last;
                    }
                }
            }
            // The data ends inside the attempt: reading on would end the scan by EEndOfFile
            // (most files end in a delimiter, which starts an attempt).
            if (i + 1 >= limit && buffer.endInWindow()) return;
            const std::uint32_t k = read();
            // UTF-8: a character counts once, at its first byte.
            if (!utf8 || !isUtf8Continuation(w[i]))
                if (++codes >= kMaxAttemptCodes) break;
            const std::uint32_t to = next[row + k];
            if (to != kDead) {
                row = to;
                continue;
            }
            // The failing code starts the next attempt.
            row = next[startRow + k];
            if (row == kDead || !startsCharacter(buffer.window(), i)) break;
            attemptStart = i;
            codes = 1;
        }
    }
}

}  // namespace corvex
