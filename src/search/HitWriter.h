#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/TableImage.h"
#include "search/CorpusListing.h"
#include "search/HitRow.h"

namespace corvex {

// Writes hit rows into Result.dat, and the rows of the files with hits into FileInfo.dat, on a
// thread of its own, so that a search scans the next bytes while SQLite stores the last hits.
// Rows and file outcomes travel in batches; each batch is committed in one transaction per
// table, so a corpus of many small files costs a few transactions, not one per file, and the
// rows found so far become visible to readers batch by batch. At most a few batches wait in the
// queue: a scan that outruns the disk waits instead of filling the memory (or the cache).
//
// A batch reaches the table without a statement per row: its rows, already in the table's
// record format, are laid out as the table's pages and written into Result.dat directly
// (TTableAppender), the search's table being new and written by nothing else. Should another
// connection write the file meanwhile, the rest goes the way SQLite stores rows itself: each
// batch laid out as the pages of a small in-memory table (TTableImage) that SQLite copies record
// by record into Result.dat (INSERT ... SELECT *).
// The records are made by whoever hands the rows over (rows given as THitRow are made on the
// caller's thread; a scan's workers make theirs in parallel and hand them over made).
//
// A writer made to store on the caller's thread (TThread::Caller) has no thread: each batch is
// stored when it is full, sent or flushed, by the thread that hands it over (a search on one
// thread).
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
    // The in-memory database a batch is attached as while it is copied.
    static constexpr const char* kBatchSchema = "batch";

    enum class TThread { Own, Caller };

    // Opens its own connection to the (already created) hit table file and, when given, to
    // the (already created) file table.
    explicit THitWriter(const std::filesystem::path& resultFile,
                        const std::filesystem::path& fileInfoFile = {},
                        TThread thread = TThread::Own);
    ~THitWriter();
    THitWriter(const THitWriter&) = delete;
    THitWriter& operator=(const THitWriter&) = delete;

    // A row to fill and hand back with add(); it may hold the last row's values, so every
    // field must be set. Reusing the row saves the allocations of a copy per hit.
    THitRow& next() { return m_row; }
    void add();
    void add(THitRow row) {
        next() = std::move(row);
        add();
    }
    // A row already in the table's record format (THitTable::appendRecord) with its ID; IDs
    // must ascend over the whole search.
    void addRecord(std::int64_t id, std::string_view record);
    // A file's rows in the record format, one after another (`ends`: where each ends), with
    // the IDs firstId, firstId + 1, ...: the buffers are taken over, not copied, and the
    // caller gets emptied ones back (holding the memory of rows stored before).
    void addRecords(std::int64_t firstId, std::string& records, std::vector<std::size_t>& ends);

    // A scanned file's outcome for FileInfo.dat: a file with hits gets its row, under the ID
    // the listing gave it, with its HitCount; a file without gets none. Needs the file table.
    void fileScanned(const TListedFile& file, std::int64_t hitCount);
    // The rows of the files from `from` on as they were listed (HitCount 0): the files a search
    // ended in or before.
    void filesAsListed(const std::vector<TListedFile>& files, std::size_t from);

    // Sends the partial batch now (the display wants the rows found so far).
    void sendPending();
    // Writes everything handed over and waits until it is committed. Rethrows a write error.
    void flush();
    std::size_t rowsAdded() const { return m_added; }

  private:
    struct TFileOutcome {
        TListedFile file;
        std::int64_t hitCount;
    };
    // Rows with consecutive IDs, in the record format one after another.
    struct TChunk {
        std::int64_t firstId = 0;
        std::string records;
        std::vector<std::size_t> ends;  // where each record ends
    };
    struct TBatch {
        // The chunks in use come first; the ones after them are kept for their memory.
        std::vector<TChunk> chunks;
        std::size_t used = 0;
        std::size_t rows = 0;
        std::vector<TFileOutcome> files;
        std::size_t rowCount() const { return rows; }
        // The chunk the row with this ID goes to: the last one when the ID follows its rows,
        // or the next one.
        TChunk& chunkFor(std::int64_t id);
        TChunk& nextChunk();
        void clear();
    };
    // A chunk keeps at most this much memory for reuse.
    static constexpr std::size_t kSpareChunkBytes = std::size_t{1} << 20;

    // The connections and the way a batch goes into the tables.
    class TStorage;

    void run();
    void pushBatch();
    // The caller's thread stores the batch (TThread::Caller).
    void storeHere();

    std::filesystem::path m_file;
    std::filesystem::path m_fileInfo;
    TBatch m_batch;
    THitRow m_row;
    TRecordBuilder m_record;
    std::size_t m_added = 0;

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<TBatch> m_queue;
    std::size_t m_queuedRows = 0;
    std::vector<TBatch> m_spare;  // emptied batches for reuse
    bool m_busy = false;
    bool m_stop = false;
    std::exception_ptr m_error;
    const TThread m_threadKind;
    std::unique_ptr<TStorage> m_storage;  // TThread::Caller's, opened with the first batch
    std::thread m_thread;
};

}  // namespace corvex
