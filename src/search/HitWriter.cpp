#include "search/HitWriter.h"

#include <memory>
#include <optional>

#include "common/Sqlite.h"
#include "search/HitTable.h"

namespace corvex {

THitWriter::THitWriter(const std::filesystem::path& resultFile,
                       const std::filesystem::path& fileInfoFile)
    : m_file(resultFile), m_fileInfo(fileInfoFile) {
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

void THitWriter::add() {
    m_batch.ids.push_back(m_row.id);
    THitTable::appendRecord(m_record, m_row, m_batch.records);
    m_batch.ends.push_back(static_cast<std::uint32_t>(m_batch.records.size()));
    ++m_added;
    if (m_batch.rowCount() >= kBatchRows) pushBatch();
}

void THitWriter::addRecord(std::int64_t id, std::string_view record) {
    m_batch.ids.push_back(id);
    m_batch.records += record;
    m_batch.ends.push_back(static_cast<std::uint32_t>(m_batch.records.size()));
    ++m_added;
    if (m_batch.rowCount() >= kBatchRows) pushBatch();
}

void THitWriter::fileScanned(std::int64_t rowId, std::int64_t hitCount) {
    m_batch.files.push_back({rowId, hitCount});
    if (m_batch.files.size() >= kBatchFiles) pushBatch();
}

void THitWriter::pushBatch() {
    if (m_batch.rowCount() == 0 && m_batch.files.empty()) return;
    {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [this] { return m_queue.size() < kMaxQueuedBatches || m_error; });
        if (m_error) {
            m_batch.clear();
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
    m_batch.clear();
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
    // The images outlive the connection: the attached batch reads its bytes where they are. Two
    // take turns, so that the image still attached is never changed: it goes when the next one
    // is attached in its place.
    const std::string schema = THitTable::schema(THitTable::kTableName);
    TTableImage images[2] = {{schema, THitTable::kTableName, THitTable::kPageSize},
                             {schema, THitTable::kTableName, THitTable::kPageSize}};
    int turn = 0;
    TSqliteDb db;
    TSqliteDb filesDb;
    TSqliteStmt setHitCount, deleteFile;
    const bool withFiles = !m_fileInfo.empty();
    std::unique_ptr<TTableAppender> appender;
    bool attached = false;
    try {
        db.open(m_file, TSqliteDb::TOpen::ReadWrite);
        THitTable::useFastWrites(db);
        appender = TTableAppender::forEmptyTable(db, THitTable::kTableName);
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
    const std::string copy = "INSERT INTO main." + sqlIdentifier(THitTable::kTableName) +
                             " SELECT * FROM " + sqlIdentifier(kBatchSchema) + "." +
                             sqlIdentifier(THitTable::kTableName);
    const std::string mapBatch = "PRAGMA " + sqlIdentifier(kBatchSchema) +
                                 ".mmap_size=" + std::to_string(std::int64_t{1} << 30);
    for (;;) {
        TBatch batch;
        {
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [this] { return !m_queue.empty() || m_stop; });
            if (m_queue.empty()) break;
            batch = std::move(m_queue.front());
            m_queue.pop_front();
            m_busy = true;
        }
        m_cv.notify_all();
        try {
            bool stored = batch.rowCount() == 0;
            if (!stored && appender) {
                // The table's pages written directly, while nothing else writes the file.
                std::uint32_t begin = 0;
                for (std::size_t i = 0; i < batch.rowCount(); ++i) {
                    appender->add(batch.ids[i], std::string_view(batch.records)
                                                    .substr(begin, batch.ends[i] - begin));
                    begin = batch.ends[i];
                }
                stored = appender->commit();
                // Another connection wrote the table: SQLite's own insert from here on.
                if (!stored) appender.reset();
            }
            if (!stored) {
                if (!attached) {
                    db.exec("ATTACH ':memory:' AS " + sqlIdentifier(kBatchSchema));
                    attached = true;
                }
                TTableImage& image = images[turn];
                turn ^= 1;
                image.clear();
                std::uint32_t begin = 0;
                for (std::size_t i = 0; i < batch.rowCount(); ++i) {
                    image.add(batch.ids[i],
                              std::string_view(batch.records).substr(begin, batch.ends[i] - begin));
                    begin = batch.ends[i];
                }
                std::string& bytes = image.finish();
                const int rc = sqlite3_deserialize(
                    db.handle(), kBatchSchema, reinterpret_cast<unsigned char*>(bytes.data()),
                    static_cast<sqlite3_int64>(bytes.size()),
                    static_cast<sqlite3_int64>(bytes.size()), SQLITE_DESERIALIZE_READONLY);
                if (rc != SQLITE_OK) db.fail(rc, "deserialize");
                // The batch's pages are read where they are, not copied into SQLite's cache.
                db.exec(mapBatch);
                TSqliteTransaction tx(db);
                db.exec(copy);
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
            break;
        }
        {
            std::lock_guard lock(m_mutex);
            m_busy = false;
            batch.clear();
            if (m_spare.size() < 2) m_spare.push_back(std::move(batch));
        }
        m_cv.notify_all();
    }
    db.close();
}

}  // namespace corvex
