#include "search/HitWriter.h"

#include <optional>

#include "common/Sqlite.h"
#include "search/HitTable.h"

namespace corvex {

THitWriter::THitWriter(const std::filesystem::path& resultFile,
                       const std::filesystem::path& fileInfoFile)
    : m_file(resultFile), m_fileInfo(fileInfoFile) {
    m_batch.rows.resize(kBatchRows);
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

THitRow& THitWriter::next() {
    return m_batch.rows[m_batch.filled];
}

void THitWriter::add() {
    ++m_batch.filled;
    ++m_added;
    if (m_batch.filled == m_batch.rows.size()) pushBatch();
}

void THitWriter::fileScanned(std::int64_t rowId, std::int64_t hitCount) {
    m_batch.files.push_back({rowId, hitCount});
    if (m_batch.files.size() >= kBatchFiles) pushBatch();
}

void THitWriter::pushBatch() {
    if (m_batch.filled == 0 && m_batch.files.empty()) return;
    {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [this] { return m_queue.size() < kMaxQueuedBatches || m_error; });
        if (m_error) {
            m_batch.filled = 0;
            m_batch.files.clear();
            std::rethrow_exception(m_error);
        }
        m_queue.push_back(std::move(m_batch));
        m_batch = TBatch{};
        if (!m_spare.empty()) {
            m_batch = std::move(m_spare.back());
            m_spare.pop_back();
        }
    }
    m_cv.notify_all();
    m_batch.rows.resize(kBatchRows);
    m_batch.filled = 0;
    m_batch.files.clear();
}

void THitWriter::sendPending() {
    pushBatch();
}

void THitWriter::flush() {
    pushBatch();
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [this] { return (m_queue.empty() && !m_busy) || m_error; });
    if (m_error) std::rethrow_exception(m_error);
}

void THitWriter::run() {
    TSqliteDb db;
    TSqliteDb filesDb;
    TSqliteStmt insert, setHitCount, deleteFile;
    const bool withFiles = !m_fileInfo.empty();
    try {
        db.open(m_file, TSqliteDb::TOpen::ReadWrite);
        THitTable::useFastWrites(db);
        insert = db.prepare(THitTable::insertSql(THitTable::kTableName));
        if (withFiles) {
            filesDb.open(m_fileInfo, TSqliteDb::TOpen::ReadWrite);
            THitTable::useFastWrites(filesDb);
            setHitCount = filesDb.prepare("UPDATE FileInfo SET HitCount = ? WHERE ID = ?");
            deleteFile = filesDb.prepare("DELETE FROM FileInfo WHERE ID = ?");
        }
    } catch (...) {
        std::lock_guard lock(m_mutex);
        m_error = std::current_exception();
        m_cv.notify_all();
        return;
    }
    for (;;) {
        TBatch batch;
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
            if (batch.filled > 0) {
                TSqliteTransaction tx(db);
                for (std::size_t i = 0; i < batch.filled; ++i) {
                    THitTable::bindRowInPlace(insert, batch.rows[i]);
                    insert.runRebinding();
                }
                tx.commit();
            }
            if (!batch.files.empty()) {
                if (!withFiles) throw std::logic_error("THitWriter: no file table to write");
                TSqliteTransaction tx(filesDb);
                for (const TFileOutcome& f : batch.files) {
                    if (f.hitCount > 0)
                        setHitCount.bind(1, f.hitCount).bind(2, f.rowId).run();
                    else
                        deleteFile.bind(1, f.rowId).run();
                }
                tx.commit();
            }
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
