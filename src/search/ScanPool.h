#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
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
    // The hits as the hit table stores them (THitTable::appendRecord), one after another, made
    // on the worker's thread; IDs not yet given (the key, outside the record); FileID is the
    // file's row.
    std::string records;
    std::vector<std::size_t> recordEnds;
    std::size_t rowCount() const { return recordEnds.size(); }
    // The rows it held when the worker handed it over (the records may since have gone to the
    // writer).
    std::size_t handedRows = 0;
    std::int64_t hitCount = 0;
    bool cancelled = false;   // the scan was stopped inside the file
    bool tooLarge = false;    // the hits outgrew what a worker holds: scanned no further here
    bool notUtf8 = false;     // a UTF-8 scan read the whole file and found invalid bytes
    bool unreadable = false;  // the file could not be opened or read (reason below)
    std::string reason;
    std::exception_ptr error;  // anything else the scan met
    // A file whose records outgrow what a worker holds, in a pool that streams them, is handed
    // over in parts as it is scanned: a part is a result with `partial` set and records only.
    // The file's last result holds the rest, and partsRows counts the rows of its parts.
    bool partial = false;
    std::size_t partsRows = 0;
};

// Scans files on worker threads, each with a scanner and a window of its own, and hands the
// results out strictly in listing order: take(k) waits until file k is scanned. Files come in
// as the listing finds them (add), so the scan starts while the folders are still being read.
// The workers stay ahead of the files taken by at most kAheadFiles files and, beyond the next
// file to take, kAheadRows waiting hit rows: a scan that outruns the storing of its hits waits
// instead of filling the memory (and the records are still in the processor's cache when they
// are stored). Each worker makes its hits' table records itself, so that the storing, one
// thread's work, only copies them. A pool of no workers scans each file on the thread that
// takes it, in take() (a search on one thread). The pool stops its workers (and their scans at
// their next progress point) when it is destroyed or when `cancel` becomes true.
class TScanPool {
  public:
    using TConfigure = std::function<void(TLingScan&)>;
    static constexpr std::size_t kAheadFiles = 16384;
    static constexpr std::size_t kAheadRows = 8192;
    static constexpr std::size_t kSpareRowSets = 64;
    // A record buffer larger than this is let go rather than kept for reuse.
    static constexpr std::size_t kSpareRecordBytes = std::size_t{1} << 20;
    // take() sleeping for a file is woken when this many files from it on are scanned (or
    // when no worker scans on).
    static constexpr std::size_t kWakeAfterFiles = 64;

    // Stores a part of a file's records on the thread that takes the files (TFileScan::partial).
    using TPartSink = std::function<void(TFileScan& part)>;

    // A file whose hits' records grow past `fileBytes` is given up (tooLarge), for the one who
    // stores it to scan again; or, given `parts`, handed over in parts of that size: by take()
    // (a worker waits with the next part until the file is taken and the last part stored), or
    // in a pool of no workers, by `parts` called from within the scan.
    TScanPool(int workers, const TConfigure& configure, const std::atomic<bool>& cancel,
              std::size_t fileBytes = std::size_t{32} << 20, TPartSink parts = nullptr);
    ~TScanPool();
    TScanPool(const TScanPool&) = delete;
    TScanPool& operator=(const TScanPool&) = delete;

    // The next listed file, to be scanned as a worker is free.
    void add(const TListedFile& file);
    // Every file is added: workers end when they run out of files.
    void listingDone();

    // The result of file `index` (0-based, of the files added), once it is scanned; the caller
    // owns it until the next take, and may swap its rows for others to be filled again. Files
    // must be taken in order. A result with `partial` set is a part of the file: take the same
    // file again for the next part or its last result.
    TFileScan& take(std::size_t index);

  private:
    class TFileScanner;

    void work();
    // A result to fill, with the memory of a stored file's records when there is one.
    TFileScan nextResult();
    // A pool of no workers: file `index` scanned by the thread that takes it.
    void scanHere(std::size_t index, std::unique_lock<std::mutex>& lock);
    // Hands the records of file `index` scanned so far over as a part; false when the search
    // stops meanwhile (the records then stay where they are).
    bool handOverPart(std::size_t index, TFileScan& current);
    // take() of a file taken already, or waiting for it: its next part or its last result.
    TFileScan& nextPartOrResult(std::size_t index, std::unique_lock<std::mutex>& lock);

    const TConfigure m_configure;
    const std::atomic<bool>& m_cancel;
    const std::size_t m_fileBytes;
    const TPartSink m_parts;

    std::mutex m_mutex;
    std::condition_variable m_workCv;  // workers wait for files
    std::condition_variable m_doneCv;  // take() waits for a result
    std::condition_variable m_partCv;  // a worker waits to hand over a part
    // Deques: a worker reads its file and fills its result while others are added.
    std::deque<TListedFile> m_files;
    std::deque<TFileScan> m_results;
    std::deque<char> m_done;
    bool m_listed = false;
    std::size_t m_next = 0;         // the next file a worker takes
    std::size_t m_taken = 0;        // files handed out by take()
    std::size_t m_waitingRows = 0;  // hit rows of files scanned and not yet taken
    // Record buffers of files stored, for the workers to fill again: a file's hits cost no
    // allocation once the search runs.
    std::vector<TFileScan> m_spareRecords;
    // Who waits, so that a file added or scanned wakes a thread only when one waits for it
    // (a wake-up per file costs more than scanning a small one).
    int m_idleWorkers = 0;
    std::size_t m_wanted = kNone;  // the file take() waits for
    std::size_t m_doneUpTo = 0;    // files [0, m_doneUpTo) are scanned
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // The part handed over and not yet stored (of file m_partFile), and the buffers of the one
    // stored before it, for the worker to fill next.
    TFileScan m_part;
    std::size_t m_partFile = kNone;
    TFileScan m_partSpare;
    int m_partWaiters = 0;
    std::atomic<bool> m_stop{false};
    std::unique_ptr<TFileScanner> m_here;  // the taker's scanner, in a pool of no workers
    std::vector<std::thread> m_threads;
};

}  // namespace corvex
