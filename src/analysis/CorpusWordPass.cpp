/*
 * Runs a multithreaded pass over corpus files. Workers claim file indexes from a shared atomic
 * counter and read each file in blocks through a TWordStream. Each word is folded and handed to
 * the worker's own sink, between beginFile and endFile. Meanwhile the calling thread waits on a
 * condition variable, waking every 100 ms to report progress outside the lock. A cancel, or the
 * first exception in any worker, stops further files and blocks. That exception is rethrown after
 * every thread has joined; otherwise the byte and unreadable-file counters become the outcome.
 */
#include "analysis/CorpusWordPass.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "analysis/WordPositions.h"

namespace corvex {

namespace {

// Closes the descriptor when it leaves scope, so every way out of a file read closes it. A
// negative value from a failed open is never closed. Copying is deleted so no descriptor is closed
// twice.
class TFileDescriptor {
  public:
    explicit TFileDescriptor(int fd) : m_fd(fd) {}
    ~TFileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    int get() const { return m_fd; }

  private:
    int m_fd;
};

}  // namespace

// Any count below 1 falls back to one thread per core.
TCorpusWordPass::TCorpusWordPass(TWordRule rule, TTextEncoding encoding, int threads)
    : m_cutter(rule, encoding),
      m_encoding(encoding),
      m_threads(threads > 0 ? threads : TWordListBuilder::coreCount()) {}

// Cuts the whole text in one call rather than block by block, folding each word as run() does.
std::vector<std::string> TCorpusWordPass::wordsOf(std::string_view text) const {
    std::vector<std::string> words;
    m_cutter.words(text, [&](std::string_view w) {
        std::string folded(w);
        foldCountedWord(folded, m_encoding);
        words.push_back(std::move(folded));
    });
    return words;
}

TCorpusPassOutcome TCorpusWordPass::run(
    const std::vector<std::string>& paths,
    const std::function<std::unique_ptr<TFileWordSink>()>& makeSink) {
    const std::size_t fileCount = paths.size();
    // At least one worker and never more workers than files. For example, 8 threads over 3 files
    // start 3 workers, and an empty list starts one worker that finds nothing.
    const int workers =
        static_cast<int>(std::max<std::size_t>(1, std::min<std::size_t>(m_threads, fileCount)));
    std::atomic<std::size_t> next{0};
    std::atomic<std::int64_t> filesDone{0};
    std::atomic<std::int64_t> bytesRead{0};
    std::atomic<std::int64_t> unreadable{0};
    std::atomic<bool> failed{false};
    const std::atomic<bool>* cancel = m_cancel;
    auto stopped = [&] {
        return failed.load(std::memory_order_relaxed) ||
               (cancel != nullptr && cancel->load(std::memory_order_relaxed));
    };
    std::mutex mutex;
    std::condition_variable done;
    int running = workers;
    std::exception_ptr failure;

    // A failed open or a read error marks the file unreadable, but the sink still gets beginFile
    // and endFile for it. Words from blocks read before the error stay given. finish() runs on
    // every path, including after a cancel.
    auto readFile = [&](std::size_t index, std::vector<char>& block, TFileWordSink& sink) {
        // Each word is assigned into this one string, which is reused across the whole file.
        std::string folded;
        auto onWord = [&](std::string_view w) {
            folded.assign(w);
            foldCountedWord(folded, m_encoding);
            sink.word(folded);
        };
        sink.beginFile(index);
        TFileDescriptor fd(::open(paths[index].c_str(), O_RDONLY | O_CLOEXEC));
        bool readable = fd.get() >= 0;
        TWordStream stream(m_cutter);
        while (readable && !stopped()) {
            const ssize_t got = ::read(fd.get(), block.data(), block.size());
            // A read of 0 bytes is end of file.
            if (got == 0) break;
            if (got < 0) {
                // A read interrupted by a signal is retried and not counted as a failure.
                if (errno == EINTR) continue;
                readable = false;  // a folder, or a read error
                break;
            }
            bytesRead.fetch_add(got, std::memory_order_relaxed);
            stream.block({block.data(), static_cast<std::size_t>(got)}, onWord);
        }
        stream.finish(onWord);
        if (!readable) unreadable.fetch_add(1, std::memory_order_relaxed);
        sink.endFile(index, readable);
    };

    auto work = [&] {
        try {
            // Each worker makes its own sink and block buffer, so sinks share nothing unless
            // makeSink makes them share.
            std::unique_ptr<TFileWordSink> sink = makeSink();
            std::vector<char> block(m_blockSize);
            while (!stopped()) {
                // fetch_add hands each index to exactly one worker; an index past the end ends the
                // worker.
                const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
                if (i >= fileCount) break;
                readFile(i, block, *sink);
                filesDone.fetch_add(1, std::memory_order_relaxed);
            }
        } catch (...) {
            // Only the first exception is kept. Setting failed makes every other worker stop at
            // its next file or block.
            std::lock_guard lock(mutex);
            if (!failure) failure = std::current_exception();
            failed = true;
        }
        // This runs after success and after failure alike, so the waiting thread always sees
        // running reach 0.
        std::lock_guard lock(mutex);
        --running;
        done.notify_all();
    };

    auto report = [&] {
        if (m_observer == nullptr) return;
        TWordListProgress p;
        p.filesDone = filesDone.load();
        p.fileCount = static_cast<std::int64_t>(fileCount);
        p.bytesRead = bytesRead.load();
        m_observer->progress(p);
    };

    {
        std::vector<std::jthread> threads;
        threads.reserve(static_cast<std::size_t>(workers));
        for (int w = 0; w < workers; ++w)
            threads.emplace_back(work);
        std::unique_lock lock(mutex);
        while (running > 0) {
            // Returns true once running is 0. Otherwise the lock is dropped while progress is
            // reported, so finishing workers can still take it.
            if (done.wait_for(lock, std::chrono::milliseconds(100), [&] { return running == 0; }))
                break;
            lock.unlock();
            report();
            lock.lock();
        }
    }
    // The jthreads joined at the end of the block above, so failure is read here without the lock.
    if (failure) std::rethrow_exception(failure);
    report();
    TCorpusPassOutcome outcome;
    // The flag is read once more, so a cancel set during the last files is reported.
    outcome.cancelled = cancel != nullptr && cancel->load();
    outcome.unreadable = unreadable.load();
    outcome.bytes = bytesRead.load();
    return outcome;
}

}  // namespace corvex
