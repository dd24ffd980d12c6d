#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "search/HitRow.h"

namespace corvex {

// Writes hit rows into Result.dat, and what became of each scanned file into FileInfo.dat, on a
// thread of its own, so that a search scans the next bytes while SQLite stores the last hits.
// Rows and file outcomes travel in batches; each batch is committed in one transaction per
// table, so a corpus of many small files costs a few transactions, not one per file, and the
// rows found so far become visible to readers batch by batch. At most a few batches wait in the
// queue: a scan that outruns the disk waits instead of filling the memory (or the cache).
//
// The file locks are taken per batch transaction (a few per search, not one per file), so that
// between two batches the window's own connection reads the rows stored so far without waiting
// for the search: holding the tables locked for the whole search would stall every read of the
// display until the search ends.
class THitWriter {
  public:
    static constexpr std::size_t kBatchRows = 4096;
    static constexpr std::size_t kBatchFiles = 4096;
    static constexpr std::size_t kMaxQueuedBatches = 3;

    // Opens its own connection to the (already created) hit table file and, when given, to
    // the (already created) file table.
    explicit THitWriter(const std::filesystem::path& resultFile,
                        const std::filesystem::path& fileInfoFile = {});
    ~THitWriter();
    THitWriter(const THitWriter&) = delete;
    THitWriter& operator=(const THitWriter&) = delete;

    // A row to fill and hand back with add(); it may hold an earlier batch's values, so every
    // field must be set. Reusing rows saves the allocations of a copy per hit.
    THitRow& next();
    void add();
    void add(THitRow row) {
        next() = std::move(row);
        add();
    }

    // A scanned file's outcome for FileInfo.dat: a file with hits keeps its row with its
    // HitCount, a file without loses its row. Needs the file table.
    void fileScanned(std::int64_t rowId, std::int64_t hitCount);

    // Sends the partial batch now (the display wants the rows found so far).
    void sendPending();
    // Writes everything handed over and waits until it is committed. Rethrows a write error.
    void flush();
    std::size_t rowsAdded() const { return m_added; }

  private:
    struct TFileOutcome {
        std::int64_t rowId;
        std::int64_t hitCount;
    };
    struct TBatch {
        std::vector<THitRow> rows;
        std::size_t filled = 0;
        std::vector<TFileOutcome> files;
    };

    void run();
    void pushBatch();

    std::filesystem::path m_file;
    std::filesystem::path m_fileInfo;
    TBatch m_batch;
    std::size_t m_added = 0;

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<TBatch> m_queue;
    std::vector<TBatch> m_spare;  // emptied batches for reuse
    bool m_busy = false;
    bool m_stop = false;
    std::exception_ptr m_error;
    std::thread m_thread;
};

}  // namespace corvex
