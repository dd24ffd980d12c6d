#include "search/HitWriter.h"

#include "common/Sqlite.h"
#include "search/HitTable.h"

namespace corvex {

THitWriter::THitWriter(const std::filesystem::path& resultFile) : m_file(resultFile) {
    m_batch.resize(kBatchRows);
    m_thread = std::thread([this] { run(); });
}

THitWriter::~THitWriter() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

THitRow& THitWriter::next() { return m_batch[m_filled]; }

void THitWriter::add() {
    ++m_filled;
    ++m_added;
    if (m_filled == m_batch.size()) pushBatch();
}

void THitWriter::pushBatch() {
    if (m_filled == 0) return;
    std::vector<THitRow> full;
    {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [this] { return m_queue.size() < kMaxQueuedBatches || m_error; });
        if (m_error) {
            m_filled = 0;
            std::rethrow_exception(m_error);
        }
        m_batch.resize(m_filled);
        full.swap(m_batch);
        m_queue.push_back(std::move(full));
        if (!m_spare.empty()) {
            m_batch = std::move(m_spare.back());
            m_spare.pop_back();
        }
    }
    m_cv.notify_all();
    m_batch.resize(kBatchRows);
    m_filled = 0;
}

void THitWriter::sendPending() { pushBatch(); }

void THitWriter::flush() {
    pushBatch();
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [this] { return (m_queue.empty() && !m_busy) || m_error; });
    if (m_error) std::rethrow_exception(m_error);
}

void THitWriter::run() {
    TSqliteDb db;
    TSqliteStmt insert;
    try {
        db.open(m_file, TSqliteDb::TOpen::ReadWrite);
        THitTable::useFastWrites(db);
        insert = db.prepare(THitTable::insertSql(THitTable::kTableName));
    } catch (...) {
        std::lock_guard lock(m_mutex);
        m_error = std::current_exception();
        m_cv.notify_all();
        return;
    }
    for (;;) {
        std::vector<THitRow> batch;
        {
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [this] { return !m_queue.empty() || m_stop; });
            if (m_queue.empty()) return;
            batch = std::move(m_queue.front());
            m_queue.pop_front();
            m_busy = true;
        }
        m_cv.notify_all();
        try {
            TSqliteTransaction tx(db);
            for (const auto& row : batch) {
                THitTable::bindRow(insert, row);
                insert.run();
            }
            tx.commit();
        } catch (...) {
            std::lock_guard lock(m_mutex);
            m_error = std::current_exception();
            m_busy = false;
            m_queue.clear();
            m_cv.notify_all();
            return;
        }
        {
            std::lock_guard lock(m_mutex);
            m_busy = false;
            if (m_spare.size() < 2) m_spare.push_back(std::move(batch));
        }
        m_cv.notify_all();
    }
}

}  // namespace corvex
