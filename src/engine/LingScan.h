#pragma once

#include <fcntl.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/CorpusText.h"
#include "common/TextEncoding.h"
#include "engine/CandidateText.h"
#include "engine/LingAWKStr.h"
#include "engine/LingRegularExpression.h"
#include "engine/MatchInfo.h"
#include "engine/PrimaryKeyword.h"
#include "engine/ProgressTick.h"
#include "engine/ScanBlock.h"
#include "engine/ScanPrefilter.h"
#include "engine/SecondaryKeyword.h"
#include "engine/SecondarySearch.h"

namespace corvex {

class TLingBufferTxtFile;

// The keyword scanner: scans one corpus file after another for the primary keyword and reports
// every hit, after the secondary keyword's decision, as a match record through the match event.
//
// It is an engine object itself: its cache holds the primary keyword's automaton, compiled with
// line-head and line-tail code 10. Use:
//
//     TLingScan scan;
//     scan.primaryKeyword().CaseInsensitive = true;     // before the pattern: it is folded
//     scan.primaryKeyword().AsWord = true;
//     scan.setPrimaryPattern(primaryWordPattern("cat"));
//     scan.secondaryKeyword().Keyword = ...;            // optional
//     scan.setMatchEvent([](TLingScan& s, TMatchInfo& hit) { ... });
//     for (each file) scan.scan(path);                  // hitCount() afterwards
//
// The primary loop: each code read (TAB, LF, CR, a CR LF pair and NUL read as a space) either
// starts an attempt from the start state or is passed over; an attempt is judged after every code
// and the first accepting state ends it (the shortest match). An attempt that reaches 32 codes is
// given up with that code consumed; one that finds no move is given up and its failing code tried
// again as the start of the next. With AsWord, a non-word first byte is not part of the hit and a
// non-word last byte (a CR LF pair when the attempt ended with one) is given back to the buffer,
// to be read again as the start of the next attempt. A hit whose text an excluded string matches
// is no hit: the byte is given back all the same and the attempt goes on, reading it again as its
// next code (so with the as-word wrapper it fails there and starts the next attempt, and "ca cat"
// with "ca" excluded still finds cat). The delimiters dropped from an excluded match leave the
// attempt's count of codes (the given-back byte counts again when it is read again), so the
// 32-code limit measures the attempt without them. A trimmed hit without any byte is no hit: the
// attempt goes on as if its state were not accepting.
//
// Two loops implement this with identical results. The plain loop reads one code at a time from
// the buffer. The fast loop, used unless forcePlainLoop() is set, walks the buffer's window
// itself with the automaton's dense table and brings the buffer up to date (skipTo) only where
// its state is needed: at a hit, at a refill and at the end of the data. Where the prefilter is
// active (TScanPrefilter: a needle every hit must contain and barrier bytes that end any
// attempt), the fast loop jumps from an idle point over text without the needle to the last
// barrier byte before the next needle occurrence. tests/engine/LingScanDifferentialTest.cpp
// compares the two loops.
//
// Errors: EFileNotFound when the file cannot be opened or read, EGrepCancel when the cancel flag
// is found set (at a refill or a hit), ERegExpParser when the secondary keyword or an excluded
// string does not compile; the end of the file ends the scan normally. The buffer and the
// excluded-string matchers of a file are freed however the scan ends.
class TLingScan : public TLingRegularExpression {
  public:
    using TMatchEvent = std::function<void(TLingScan&, TMatchInfo&)>;

    TLingScan();
    ~TLingScan() override;
    TLingScan(const TLingScan&) = delete;
    TLingScan& operator=(const TLingScan&) = delete;

    TPrimaryKeyword& primaryKeyword() { return m_primary; }
    const TPrimaryKeyword& primaryKeyword() const { return m_primary; }
    TSecondaryKeyword& secondaryKeyword() { return m_secondary; }
    const TSecondaryKeyword& secondaryKeyword() const { return m_secondary; }

    // Folds text when the primary keyword is case-insensitive, then compiles it. A literal
    // automaton whose text is 32 characters or longer can never give a hit: EKeywordTooLong,
    // and the empty pattern becomes current. ERegExpParser / EPatternTooComplex pass on.
    void setPrimaryPattern(std::string_view text);

    // UTF-8 corpus text (set before the patterns). The patterns are then byte-mode patterns of
    // UTF-8 sequences (TUtf8Pattern) that carry their own case-insensitivity, so nothing is
    // folded whatever CaseInsensitive says; invalid bytes are read as delimiters (the buffer's
    // stand-in); the word rules (AsWord trimming, the sentence rule, collocates, word counts)
    // read code points; and the 32-code attempt limit counts characters, not bytes.
    void setUtf8(bool on) { setTextEncoding(on ? TTextEncoding::Utf8 : TTextEncoding::Latin1); }
    bool utf8() const { return m_utf8; }

    // How the corpus text reads (set before the patterns). Utf8: as setUtf8(true). ShiftJIS: the
    // patterns are byte-mode patterns of Shift-JIS characters (TShiftJisPattern) that carry
    // their own case-insensitivity, so nothing is folded, and a hit begins at a character
    // boundary: a trail byte is never the left delimiter of a word (ソ is 0x83 0x5C) nor its
    // first byte; the concordance line and the texts of the match record are cut at character
    // boundaries. Latin1 (and Auto): every byte is a character, folded by the byte fold table.
    void setTextEncoding(TTextEncoding e) {
        m_encoding = e;
        m_utf8 = e == TTextEncoding::Utf8;
        m_planFor.reset();
    }
    TTextEncoding textEncoding() const { return m_encoding; }

    // Shift-JIS text: Japanese words by character. A double-byte character is taken whole and is
    // a word character when it is a letter or a digit (isJapaneseWordAt); single bytes keep the
    // byte table's rule. The as-word trimming drops a delimiter character whole (、 is two bytes;
    // the patterns are wrapped in a delimiter of such characters, see the search request) and the
    // collocates are runs of such characters. Off: the byte rule of every text.
    void setJapaneseWords(bool on) { m_japaneseWords = on; }
    bool japaneseWords() const { return m_japaneseWords && m_encoding == TTextEncoding::ShiftJIS; }
    // UTF-8: bytes of the last scanned file that were not part of a well-formed sequence.
    std::size_t invalidBytes() const { return m_invalidBytes; }

    void setMatchEvent(TMatchEvent event) { m_matchEvent = std::move(event); }
    const TMatchEvent& matchEvent() const { return m_matchEvent; }

    // Called at each refill and each hit before the cancel flag is looked at.
    void setProgressTick(TProgressTick events) { m_progressTick = events; }

    // The owner stops the scan from the match event or an event handler; the buffer raises
    // EGrepCancel at its next check. scan() clears the flag when it starts.
    void cancel() { m_cancel.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return m_cancel.load(std::memory_order_relaxed); }
    std::atomic<bool>& cancelFlag() { return m_cancel; }

    // Scans one file; see the class comment. Does nothing without a match event. `folder`, when
    // open, is the file's folder, and the file is looked up there by its name from `nameAt` on.
    void scan(const std::string& fileName, int folder = AT_FDCWD, std::size_t nameAt = 0);

    // Hits reported for the file scanned last (or being scanned).
    std::int64_t hitCount() const { return m_hitCount; }

    // 0: right collocates start after the hit's first word; 1 (the default): after its last.
    int rightCollocateMode() const { return m_rightCollocateMode; }
    void setRightCollocateMode(int mode) { m_rightCollocateMode = mode; }

    // The block the buffer counts and the secondary keyword's range is measured in (the
    // secondary keyword's ScanBlock).
    TScanBlock scanBlock() const { return m_secondary.ScanBlock; }
    void setScanBlock(TScanBlock block) { m_secondary.ScanBlock = block; }

    // Tests and benchmarks: read one code at a time (the plain loop) instead of the fast loop.
    void setForcePlainLoop(bool on) { m_forcePlainLoop = on; }
    bool forcePlainLoop() const { return m_forcePlainLoop; }
    // Tests: use the prefilter whenever the pattern has a needle and barrier bytes, however
    // common the needle is in English text.
    void setAlwaysPrefilter(bool on) {
        m_alwaysPrefilter = on;
        m_planFor.reset();
    }
    // The prefilter for the current pattern under the current CaseInsensitive setting.
    const TScanPrefilter& prefilter();

  protected:
    void patternChanged() override;

  private:
    void runPlainLoop(TLingBufferTxtFile& buffer);
    void runFastLoop(TLingBufferTxtFile& buffer);
    // What an accepting state of an attempt means for the attempt [attemptStart, end].
    enum class TVerdict {
        vHit,       // report [first, last]; bytes after last are given back
        vExcluded,  // the excluded string matched: bytes after last are given back, the
                    // attempt goes on (the first of them is its next code)
        vGoOn,      // nothing left after trimming: the attempt goes on
    };
    TVerdict judgeAttempt(const std::uint8_t* window, int attemptStart, int end, int& first,
                          int& last);
    // The plain loop's accepting state, the buffer's cursor on the attempt's last code. Returns
    // true when the attempt is over (a hit, reported or refused by the secondary keyword); an
    // excluded match lowers codes by the delimiters it drops.
    bool acceptAttempt(TLingBufferTxtFile& buffer, int attemptStart, int& codes);
    void reportHit(TLingBufferTxtFile& buffer, int attemptStart, int first);
    // An attempt may begin at window offset `at`: always, but in Shift-JIS text only where a
    // character begins, so a trail byte is never a delimiter ("\" of ソ) nor a keyword's first
    // byte.
    bool startsCharacter(const char* window, int at) const {
        return m_encoding != TTextEncoding::ShiftJIS ||
               isCharStart(std::string_view(window, static_cast<std::size_t>(at) + 1),
                           static_cast<std::size_t>(at), TTextEncoding::ShiftJIS);
    }
    void preparePlan();
    // The text and the pattern are folded: case-insensitive, and read a byte a character (the
    // patterns of UTF-8 and Shift-JIS text carry their case-insensitivity).
    bool folds() const {
        return m_primary.CaseInsensitive && m_encoding != TTextEncoding::Utf8 &&
               m_encoding != TTextEncoding::ShiftJIS;
    }

    TPrimaryKeyword m_primary;
    TSecondaryKeyword m_secondary;
    TMatchEvent m_matchEvent;
    TProgressTick m_progressTick;
    std::atomic<bool> m_cancel{false};
    std::int64_t m_hitCount = 0;
    int m_rightCollocateMode = 1;
    bool m_forcePlainLoop = false;
    bool m_alwaysPrefilter = false;
    bool m_utf8 = false;
    TTextEncoding m_encoding = TTextEncoding::Latin1;
    bool m_japaneseWords = false;
    std::size_t m_invalidBytes = 0;

    TCandidateText m_candidateText;  // owns the "\r\n" replace-all matcher
    TSecondarySearch m_secondarySearch;
    // Per file, only when its excluded string is not empty.
    std::unique_ptr<TLingAWKStr> m_excluded;
    TMatchInfo m_info;
    // One window for every file: a corpus of many small files pays for its allocation and
    // clearing once, not per file.
    std::unique_ptr<TLingBufferTxtFile> m_buffer;

    // Chosen once per pattern and folding.
    TScanPrefilter m_prefilter;
    std::array<std::uint8_t, 256> m_rawClass{};   // byte -> class of its code
    std::array<std::uint8_t, 256> m_rawStarts{};  // 1: its code starts an attempt
    std::shared_ptr<const TRE_DFA> m_planFor;     // held, so its address cannot be reused
    bool m_planFolded = false;
};

}  // namespace corvex
