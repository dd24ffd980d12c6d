#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/WordListFile.h"
#include "analysis/WordRule.h"
#include "common/TextCodec.h"

namespace corvex {

class TWordTally;

struct TWordListProgress {
    std::int64_t filesDone = 0;
    std::int64_t fileCount = 0;
    std::int64_t bytesRead = 0;
    // Files done in percent (0..100); 100 for an empty list.
    int percent() const {
        return fileCount <= 0 ? 100 : static_cast<int>(filesDone * 100 / fileCount);
    }
};

// Told how a corpus pass goes. Every call comes from the thread that runs build(), about ten
// times a second and once when the pass ends, never from a worker; a window forwards them as
// queued events.
class TWordListObserver {
  public:
    virtual ~TWordListObserver() = default;
    virtual void progress(const TWordListProgress& progress) = 0;
};

struct TWordListOutcome {
    // Nothing when the pass was stopped: half a corpus is no word list.
    std::optional<TStampedWordList> list;
    bool cancelled = false;
    std::int64_t unreadable = 0;  // files that could not be opened or read (stamped size -1)
    std::int64_t bytes = 0;       // bytes read
};

// The corpus pass: reads every file once in large blocks on several threads, each thread taking
// the next file of the list and counting its words in a tally of its own; the tallies are summed
// when every file is done. A word is a maximal run of word characters (the rule of the
// collocates), counted as the file spells it; a word that crosses a block boundary is counted
// once. A file listed twice is counted twice, as a search scans it twice.
//
// The word characters are those of the corpus encoding: for Latin-1 the bytes of the Latin-1
// rule (digits, letters, the grave accent, 0xC0-0xFF but 0xD7 and 0xF7); for Shift-JIS the
// characters, taken whole, that are letters or digits (isJapaneseWordChar: kana, kanji, the
// prolonged sound mark, full-width and ASCII letters and digits; not punctuation, symbols or
// spaces), so a segmented corpus gives its words; for UTF-8 the letters, marks and digits of any
// script, every other character (curly quotes, dashes, the no-break space) and every byte that
// is part of no well-formed sequence being a delimiter. Under Auto (Latin-1 or Shift-JIS, not
// decided) a file whose first block reads as Shift-JIS is counted as Shift-JIS.
//
// Stop: the cancel flag is read before every file and every block; a stopped pass gives no list.
class TWordListBuilder {
  public:
    // 0 threads: one per core.
    explicit TWordListBuilder(int threads = 0);

    static int coreCount();
    int threads() const { return m_threads; }
    void setObserver(TWordListObserver* observer) { m_observer = observer; }
    void setCancelFlag(const std::atomic<bool>* cancel) { m_cancel = cancel; }
    // Bytes per read (tests make it small to put words across block boundaries).
    void setBlockSize(std::size_t bytes) { m_blockSize = bytes < 1 ? 1 : bytes; }
    // The encoding the corpus is read in; the list says which rule counted it
    // (TCorpusWordList::utf8, shiftJisWords).
    void setEncoding(TTextEncoding encoding) { m_encoding = encoding; }
    TTextEncoding encoding() const { return m_encoding; }
    bool countsUtf8() const { return m_encoding == TTextEncoding::Utf8; }
    // The designed rule (the default) or the linguistic one (WordRule.h). A list counted by the
    // linguistic rule is no list a document keeps: its member holds the designed one.
    void setWordRule(TWordRule rule) { m_rule = rule; }
    TWordRule wordRule() const { return m_rule; }
    bool countsShiftJisWords() const {
        return m_encoding == TTextEncoding::ShiftJIS || m_encoding == TTextEncoding::Auto;
    }

    // Counts the files in order. An error other than an unreadable file (memory) is thrown.
    TWordListOutcome build(const std::vector<std::string>& paths);

    // The words of one text into a tally (the pass over one block that holds a whole file).
    static void countText(std::string_view text, TWordTally& tally,
                          TTextEncoding encoding = TTextEncoding::Latin1);

  private:
    int m_threads;
    TWordListObserver* m_observer = nullptr;
    const std::atomic<bool>* m_cancel = nullptr;
    std::size_t m_blockSize = 1 << 20;
    TTextEncoding m_encoding = TTextEncoding::Latin1;
    TWordRule m_rule = TWordRule::Designed;
};

}  // namespace corvex
