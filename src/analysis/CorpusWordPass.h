#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/WordListBuilder.h"
#include "analysis/WordRule.h"
#include "common/TextCodec.h"

namespace corvex {

// Gets the words of the files one worker of a pass reads, file by file, folded as counted words
// are (foldCountedWord). Each worker has a sink of its own; a sink that adds to something shared
// locks it itself.
class TFileWordSink {
  public:
    virtual ~TFileWordSink() = default;
    virtual void beginFile(std::size_t index) = 0;
    virtual void word(std::string_view folded) = 0;
    // `readable` false: the file could not be opened or read to its end (the words it gave stay
    // given).
    virtual void endFile(std::size_t index, bool readable) = 0;
};

struct TCorpusPassOutcome {
    bool cancelled = false;
    std::int64_t unreadable = 0;
    std::int64_t bytes = 0;
};

// One pass over the words of a corpus's files for the analyses that need them file by file and
// in order (dispersion, n-grams): several threads each take the next file of the list, read it in
// large blocks, cut it by a word rule and fold every word. The observer is told from the thread
// that runs run(), as the word list's pass tells it; the cancel flag is read before every file
// and every block.
class TCorpusWordPass {
  public:
    // 0 threads: one per core.
    TCorpusWordPass(TWordRule rule, TTextEncoding encoding, int threads = 0);

    void setObserver(TWordListObserver* observer) { m_observer = observer; }
    void setCancelFlag(const std::atomic<bool>* cancel) { m_cancel = cancel; }
    void setBlockSize(std::size_t bytes) { m_blockSize = bytes < 1 ? 1 : bytes; }
    int threads() const { return m_threads; }

    // Exceptions a sink throws end the pass and are thrown again here.
    TCorpusPassOutcome run(const std::vector<std::string>& paths,
                           const std::function<std::unique_ptr<TFileWordSink>()>& makeSink);

    // The words of one text as a pass gives them (folded), for tests and small texts.
    std::vector<std::string> wordsOf(std::string_view text) const;

  private:
    TWordCutter m_cutter;
    TTextEncoding m_encoding;
    int m_threads;
    TWordListObserver* m_observer = nullptr;
    const std::atomic<bool>* m_cancel = nullptr;
    std::size_t m_blockSize = 1 << 20;
};

}  // namespace corvex
