#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "search/CorpusListing.h"
#include "search/HitRow.h"

namespace corvex {

class TLingScan;

// What a worker found in one file, waiting to be stored in its turn.
struct TFileScan {
    std::vector<THitRow> hits;  // IDs not yet given; FileID is the file's row
    std::int64_t hitCount = 0;
    bool cancelled = false;   // the scan was stopped inside the file
    bool notUtf8 = false;     // a UTF-8 scan read the whole file and found invalid bytes
    bool unreadable = false;  // the file could not be opened or read (reason below)
    std::string reason;
    std::exception_ptr error;  // anything else the scan met
};

// Scans the listed files on worker threads, each with a scanner and a window of its own, and
// hands the results out strictly in listing order: take(k) waits until file k is scanned. The
// workers stay at most a window of files ahead of the files taken, so a scan that outruns the
// storing of its hits waits instead of filling the memory. The pool stops its workers (and
// their scans at their next progress point) when it is destroyed or when `cancel` becomes true.
class TScanPool {
  public:
    using TConfigure = std::function<void(TLingScan&)>;

    TScanPool(const std::vector<TListedFile>& files, int workers, const TConfigure& configure,
              const std::atomic<bool>& cancel);
    ~TScanPool();
    TScanPool(const TScanPool&) = delete;
    TScanPool& operator=(const TScanPool&) = delete;

    // The result of file `index` (0-based), once it is scanned; the caller owns it until the
    // next take. Files must be taken in order.
    TFileScan& take(std::size_t index);

  private:
    void work();

    const std::vector<TListedFile>& m_files;
    const TConfigure m_configure;
    const std::atomic<bool>& m_cancel;
    std::size_t m_ahead;

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<TFileScan> m_results;
    std::vector<char> m_done;
    std::size_t m_next = 0;   // the next file a worker takes
    std::size_t m_taken = 0;  // files handed out by take()
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

}  // namespace corvex
