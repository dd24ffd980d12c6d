#include "search/HitWriter.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "common/Sqlite.h"
#include "search/HitTable.h"

namespace corvex {

namespace {

// Calls fn(id, record) for the rows from..to-1 of a batch, counted over its chunks.
template <typename TBatchT, typename TFn>
void forEachRow(const TBatchT& batch, std::size_t from, std::size_t to, TFn&& fn) {
    std::size_t first = 0;  // the index of the chunk's first row in the batch
    for (std::size_t c = 0; c < batch.used && first < to; ++c) {
        const auto& chunk = batch.chunks[c];
        const std::size_t count = chunk.ends.size();
        if (first + count > from) {
            const std::string_view records = chunk.records;
            for (std::size_t i = from > first ? from - first : 0; i < count && first + i < to;
                 ++i) {
                const std::size_t begin = i == 0 ? 0 : chunk.ends[i - 1];
                fn(chunk.firstId + static_cast<std::int64_t>(i),
                   records.substr(begin, chunk.ends[i] - begin));
            }
        }
        first += count;
    }
}

}  // namespace

// The writer's connections, and how a batch goes into the tables.
class THitWriter::TStorage {
  public:
    TStorage(const std::filesystem::path& file, const std::filesystem::path& fileInfo);
    ~TStorage() { m_db.close(); }
    void store(const TBatch& batch);

  private:
    // The images outlive the connection: the attached batch reads its bytes where they are. Two
    // take turns, so that the image still attached is never changed: it goes when the next one
    // is attached in its place.
    TTableImage m_images[2];
    int m_turn = 0;
    TSqliteDb m_db;
    TSqliteDb m_filesDb;
    TSqliteStmt m_insertFile;
    bool m_withFiles;
    std::unique_ptr<TTableAppender> m_appender;
    bool m_attached = false;
    std::string m_copy;
    std::string m_mapBatch;
};

THitWriter::TStorage::TStorage(const std::filesystem::path& file,
                               const std::filesystem::path& fileInfo)
    : m_images{{THitTable::schema(THitTable::kTableName), THitTable::kTableName,
                THitTable::kPageSize},
               {THitTable::schema(THitTable::kTableName), THitTable::kTableName,
                THitTable::kPageSize}},
      m_withFiles(!fileInfo.empty()),
      m_copy("INSERT INTO main." + sqlIdentifier(THitTable::kTableName) + " SELECT * FROM " +
             sqlIdentifier(kBatchSchema) + "." + sqlIdentifier(THitTable::kTableName)),
      m_mapBatch("PRAGMA " + sqlIdentifier(kBatchSchema) +
                 ".mmap_size=" + std::to_string(std::int64_t{1} << 30)) {
    m_db.open(file, TSqliteDb::TOpen::ReadWrite);
    THitTable::useFastWrites(m_db);
    try {
        m_appender = TTableAppender::forEmptyTable(m_db, THitTable::kTableName);
    } catch (const ESqlite&) {
        // The file not to be had for a moment (a reader holding it): SQLite's own insert,
        // which says what is wrong should the file stay unwritable.
    }
    if (m_withFiles) {
        m_filesDb.open(fileInfo, TSqliteDb::TOpen::ReadWrite);
        THitTable::useFastWrites(m_filesDb);
        m_insertFile = m_filesDb.prepare(TFileInfoTable::kInsertRowSql);
    }
}

void THitWriter::TStorage::store(const TBatch& batch) {
    // The files' rows first: no reader sees a row without the row of its file.
    if (!batch.files.empty()) {
        if (!m_withFiles) throw std::logic_error("THitWriter: no file table to write");
        TSqliteTransaction tx(m_filesDb);
        for (const TFileOutcome& f : batch.files) {
            TFileInfoTable::insertRow(m_insertFile, f.file.rowId, true, f.file.path, f.file.size,
                                      f.hitCount, f.file.sentence);
            TFileInfoTable::keepWholePath(m_filesDb, f.file.rowId, f.file.path);
        }
        tx.commit();
    }
    // A part at a time, each committed on its own: a file's rows come as one chunk, and what
    // was stored before a write error stays.
    for (std::size_t from = 0; from < batch.rowCount(); from += kBatchRows) {
        const std::size_t to = std::min(batch.rowCount(), from + kBatchRows);
        bool stored = false;
        if (m_appender) {
            // The table's pages written directly, while nothing else writes the file.
            forEachRow(batch, from, to, [&](std::int64_t id, std::string_view record) {
                m_appender->add(id, record);
            });
            stored = m_appender->commit();
            // Another connection wrote the table: SQLite's own insert from here on.
            if (!stored) m_appender.reset();
        }
        if (stored) continue;
        if (!m_attached) {
            m_db.exec("ATTACH ':memory:' AS " + sqlIdentifier(kBatchSchema));
            m_attached = true;
        }
        TTableImage& image = m_images[m_turn];
        m_turn ^= 1;
        image.clear();
        forEachRow(batch, from, to,
                   [&](std::int64_t id, std::string_view record) { image.add(id, record); });
        std::string& bytes = image.finish();
        const int rc = sqlite3_deserialize(
            m_db.handle(), kBatchSchema, reinterpret_cast<unsigned char*>(bytes.data()),
            static_cast<sqlite3_int64>(bytes.size()), static_cast<sqlite3_int64>(bytes.size()),
            SQLITE_DESERIALIZE_READONLY);
        if (rc != SQLITE_OK) m_db.fail(rc, "deserialize");
        // The part's pages are read where they are, not copied into SQLite's cache.
        m_db.exec(m_mapBatch);
        TSqliteTransaction tx(m_db);
        m_db.exec(m_copy);
        tx.commit();
    }
}

THitWriter::THitWriter(const std::filesystem::path& resultFile,
                       const std::filesystem::path& fileInfoFile, TThread thread)
    : m_file(resultFile), m_fileInfo(fileInfoFile), m_threadKind(thread) {
    if (m_threadKind == TThread::Own) m_thread = std::thread([this] { run(); });
}

THitWriter::~THitWriter() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

THitWriter::TChunk& THitWriter::TBatch::nextChunk() {
    if (used == chunks.size()) chunks.emplace_back();
    return chunks[used++];
}

THitWriter::TChunk& THitWriter::TBatch::chunkFor(std::int64_t id) {
    if (used > 0) {
        TChunk& last = chunks[used - 1];
        if (last.firstId + static_cast<std::int64_t>(last.ends.size()) == id) return last;
    }
    TChunk& chunk = nextChunk();
    chunk.firstId = id;
    return chunk;
}

void THitWriter::TBatch::clear() {
    for (TChunk& c : chunks) {
        if (c.records.capacity() > kSpareChunkBytes) {
            std::string().swap(c.records);
            std::vector<std::size_t>().swap(c.ends);
        }
        c.records.clear();
        c.ends.clear();
    }
    used = 0;
    rows = 0;
    files.clear();
}

void THitWriter::add() {
    TChunk& chunk = m_batch.chunkFor(m_row.id);
    THitTable::appendRecord(m_record, m_row, chunk.records);
    chunk.ends.push_back(chunk.records.size());
    ++m_batch.rows;
    ++m_added;
    if (m_batch.rowCount() >= kBatchRows) pushBatch();
}

void THitWriter::addRecord(std::int64_t id, std::string_view record) {
    TChunk& chunk = m_batch.chunkFor(id);
    chunk.records += record;
    chunk.ends.push_back(chunk.records.size());
    ++m_batch.rows;
    ++m_added;
    if (m_batch.rowCount() >= kBatchRows) pushBatch();
}

void THitWriter::addRecords(std::int64_t firstId, std::string& records,
                            std::vector<std::size_t>& ends) {
    if (ends.empty()) return;
    TChunk& chunk = m_batch.nextChunk();
    chunk.firstId = firstId;
    chunk.records.swap(records);
    chunk.ends.swap(ends);
    records.clear();
    ends.clear();
    m_batch.rows += chunk.ends.size();
    m_added += chunk.ends.size();
    if (m_batch.rowCount() >= kBatchRows) pushBatch();
}

void THitWriter::fileScanned(const TListedFile& file, std::int64_t hitCount) {
    if (hitCount <= 0) return;
    m_batch.files.push_back({file, hitCount});
    if (m_batch.files.size() >= kBatchFiles) pushBatch();
}

void THitWriter::filesAsListed(const std::vector<TListedFile>& files, std::size_t from) {
    for (std::size_t i = from; i < files.size(); ++i) {
        m_batch.files.push_back({files[i], 0});
        if (m_batch.files.size() >= kBatchFiles) pushBatch();
    }
}

void THitWriter::storeHere() {
    // As on the writer's thread: after an error nothing more is stored, and the error is what
    // every later hand-over reports.
    try {
        if (m_error) std::rethrow_exception(m_error);
        if (!m_storage) m_storage = std::make_unique<TStorage>(m_file, m_fileInfo);
        m_storage->store(m_batch);
    } catch (...) {
        if (!m_error) m_error = std::current_exception();
        m_batch.clear();
        throw;
    }
    m_batch.clear();
}

void THitWriter::pushBatch() {
    if (m_batch.rowCount() == 0 && m_batch.files.empty()) return;
    if (m_threadKind == TThread::Caller) {
        storeHere();
        return;
    }
    {
        std::unique_lock lock(m_mutex);
        // Files' rows come as whole chunks: the queue is bounded by its rows too, so that
        // batches of large files do not pile up (one always goes).
        const std::size_t rows = m_batch.rowCount();
        m_cv.wait(lock, [this, rows] {
            return (m_queue.size() < kMaxQueuedBatches &&
                    (m_queue.empty() || m_queuedRows + rows <= kMaxQueuedBatches * kBatchRows)) ||
                   m_error;
        });
        if (m_error) {
            m_batch.clear();
            std::rethrow_exception(m_error);
        }
        m_queuedRows += rows;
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
    if (m_threadKind == TThread::Caller) {
        if (m_error) std::rethrow_exception(m_error);
        return;
    }
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [this] { return (m_queue.empty() && !m_busy) || m_error; });
    if (m_error) std::rethrow_exception(m_error);
}

void THitWriter::run() {
    std::unique_ptr<TStorage> storage;
    try {
        storage = std::make_unique<TStorage>(m_file, m_fileInfo);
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
            if (m_queue.empty()) break;
            batch = std::move(m_queue.front());
            m_queue.pop_front();
            m_queuedRows -= batch.rowCount();
            m_busy = true;
        }
        m_cv.notify_all();
        try {
            storage->store(batch);
        } catch (...) {
            std::lock_guard lock(m_mutex);
            m_error = std::current_exception();
            m_busy = false;
            m_queue.clear();
            m_queuedRows = 0;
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
}

}  // namespace corvex
