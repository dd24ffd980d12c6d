#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "search/HitRow.h"

namespace corvex {

// Writes hit rows into Result.dat on a thread of its own, so that a search scans the next
// bytes while SQLite stores the last hits. Rows travel in batches; each batch is committed in
// one transaction, so the rows found so far become visible to readers batch by batch. At most
// a few batches wait in the queue: a scan that outruns the disk waits instead of filling the
// memory.
class THitWriter {
public:
    static constexpr std::size_t kBatchRows = 4096;
    static constexpr std::size_t kMaxQueuedBatches = 8;

    // Opens its own connection to the (already created) hit table file.
    explicit THitWriter(const std::filesystem::path& resultFile);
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

    // Sends the partial batch now (the display wants the rows found so far).
    void sendPending();
    // Writes everything handed over and waits until it is committed. Rethrows a write error.
    void flush();
    std::size_t rowsAdded() const { return m_added; }

private:
    void run();
    void pushBatch();

    std::filesystem::path m_file;
    std::vector<THitRow> m_batch;
    std::size_t m_filled = 0;
    std::size_t m_added = 0;

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::vector<THitRow>> m_queue;
    std::vector<std::vector<THitRow>> m_spare;  // emptied batches for reuse
    bool m_busy = false;
    bool m_stop = false;
    std::exception_ptr m_error;
    std::thread m_thread;
};

}  // namespace corvex
