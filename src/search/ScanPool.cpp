#include "search/ScanPool.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string_view>

#include "engine/EngineErrors.h"
#include "engine/LingScan.h"
#include "engine/MatchInfo.h"
#include "search/HitRow.h"
#include "search/HitTable.h"

namespace corvex {

// A scanner and what it fills: the records of one file's hits, made where the scan runs.
class TScanPool::TFileScanner {
  public:
    explicit TFileScanner(TScanPool& pool) : m_pool(pool) {
        m_scan.setProgressTick(TProgressTick{[](void* p) {
                                                 auto* self = static_cast<TFileScanner*>(p);
                                                 if (self->m_pool.m_stop || self->m_pool.m_cancel)
                                                     self->m_scan.cancel();
                                             },
                                             this});
        m_scan.setMatchEvent([this](TLingScan&, TMatchInfo& info) {
            fillHitRow(m_row, info, 0, m_rowId, m_scan.textEncoding());
            THitTable::appendRecord(m_record, m_row, m_current->records);
            m_current->recordEnds.push_back(m_current->records.size());
            if (m_current->records.size() > m_pool.m_fileBytes) {
                if (!m_pool.m_parts) {
                    m_current->tooLarge = true;
                    m_scan.cancel();
                } else if (!m_pool.handOverPart(m_index, *m_current)) {
                    m_scan.cancel();
                }
            }
        });
        try {
            m_pool.m_configure(m_scan);
        } catch (...) {
            m_setupError = std::current_exception();
        }
    }
    ~TFileScanner() { closeFolder(); }
    TFileScanner(const TFileScanner&) = delete;
    TFileScanner& operator=(const TFileScanner&) = delete;

    void scan(std::size_t index, const TListedFile& file, TFileScan& result) {
        m_current = &result;
        m_index = index;
        m_rowId = file.rowId;
        if (m_setupError) {
            result.error = m_setupError;
            return;
        }
        m_scan.setScanBlock(file.sentence ? TScanBlock::sbSentence : TScanBlock::sbLine);
        try {
            const std::size_t nameAt = openFolderOf(file.path);
            m_scan.scan(file.path, m_folder, nameAt);
            result.notUtf8 = m_scan.invalidBytes() > 0;
        } catch (const EGrepCancel&) {
            result.cancelled = !result.tooLarge || m_pool.m_stop || m_pool.m_cancel;
            if (!result.cancelled) m_scan.cancelFlag().store(false, std::memory_order_relaxed);
            // What it read up to the stop (a file streamed in parts is not scanned again).
            result.notUtf8 = m_scan.invalidBytes() > 0;
        } catch (const EFileNotFound& e) {
            result.unreadable = true;
            result.reason = e.what();
        } catch (...) {
            result.error = std::current_exception();
        }
        result.hitCount = m_scan.hitCount();
        if (result.tooLarge) {
            // Its memory goes now; the file is scanned again where it is stored.
            std::string().swap(result.records);
            std::vector<std::size_t>().swap(result.recordEnds);
        }
    }

  private:
    // The files of a folder come one after another: the folder is kept open, and each file is
    // looked up in it by its name alone. Returns where the name begins in the path (0 when the
    // folder cannot be opened: the file is then opened by its whole path, which says why not).
    std::size_t openFolderOf(const std::string& path) {
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos || slash + 1 == path.size()) {
            closeFolder();
            return 0;
        }
        const std::string_view folder(path.data(), slash == 0 ? 1 : slash);
        if (m_folder < 0 || folder != m_folderPath) {
            closeFolder();
            m_folderPath.assign(folder);
            m_folder = ::open(m_folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (m_folder < 0) {
                m_folder = AT_FDCWD;
                m_folderPath.clear();
                return 0;
            }
        }
        return slash + 1;
    }
    void closeFolder() {
        if (m_folder >= 0) ::close(m_folder);
        m_folder = AT_FDCWD;
        m_folderPath.clear();
    }

    TScanPool& m_pool;
    TLingScan m_scan;
    int m_folder = AT_FDCWD;
    std::string m_folderPath;
    TFileScan* m_current = nullptr;
    std::size_t m_index = 0;
    std::int64_t m_rowId = 0;
    THitRowView m_row;  // each hit's values where the scanner holds them
    TRecordBuilder m_record;
    std::exception_ptr m_setupError;
};

TScanPool::TScanPool(int workers, const TConfigure& configure, const std::atomic<bool>& cancel,
                     std::size_t fileBytes, TPartSink parts)
    : m_configure(configure), m_cancel(cancel), m_fileBytes(fileBytes), m_parts(std::move(parts)) {
    for (int i = 0; i < workers; ++i)
        m_threads.emplace_back([this] { work(); });
}

TScanPool::~TScanPool() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_workCv.notify_all();
    m_partCv.notify_all();
    for (auto& t : m_threads)
        t.join();
}

void TScanPool::add(const TListedFile& file) {
    bool wake;
    {
        std::lock_guard lock(m_mutex);
        m_files.push_back(file);
        m_results.emplace_back();
        m_done.push_back(0);
        wake = m_idleWorkers > 0;
    }
    if (wake) m_workCv.notify_one();
}

void TScanPool::listingDone() {
    {
        std::lock_guard lock(m_mutex);
        m_listed = true;
    }
    m_workCv.notify_all();
}

TFileScan& TScanPool::take(std::size_t index) {
    std::unique_lock lock(m_mutex);
    // The part handed out last is stored: its buffers go to the worker's next part, and the
    // worker may hand that over.
    if (m_partFile != kNone) {
        m_partSpare = TFileScan{};
        m_partSpare.records.swap(m_part.records);
        m_partSpare.recordEnds.swap(m_part.recordEnds);
        m_part = TFileScan{};
        m_partFile = kNone;
        if (m_partWaiters > 0) m_partCv.notify_all();
    }
    if (m_taken > index) return nextPartOrResult(index, lock);
    // The file before is stored: its memory goes, and a worker may go one file further.
    if (index > 0) {
        TFileScan& stored = m_results[index - 1];
        m_waitingRows -= stored.handedRows;
        if (stored.records.capacity() > 0 && stored.records.capacity() <= kSpareRecordBytes &&
            m_spareRecords.size() < kSpareRowSets) {
            TFileScan spare;
            spare.records.swap(stored.records);
            spare.recordEnds.swap(stored.recordEnds);
            m_spareRecords.push_back(std::move(spare));
        }
        stored = TFileScan{};
    }
    m_taken = index + 1;
    // A worker waiting to hand over a part of this file goes on.
    if (m_partWaiters > 0) m_partCv.notify_all();
    // A waiting worker goes on when the file needed next is its to scan, or when the storing
    // has made room for half the look-ahead (not at every file: a wake-up costs more than a
    // small file's scan). One at a time: when the storing is what the search waits for, the
    // workers woken together would only take the processor from the writer.
    if (m_idleWorkers > 0 &&
        (m_next <= m_taken ||
         (m_next + kAheadFiles / 2 <= m_taken + kAheadFiles && m_waitingRows <= kAheadRows / 2)))
        m_workCv.notify_one();
    if (!m_done[index] && m_threads.empty()) scanHere(index, lock);
    return nextPartOrResult(index, lock);
}

TFileScan& TScanPool::nextPartOrResult(std::size_t index, std::unique_lock<std::mutex>& lock) {
    // A part waiting comes before the file's last result, which may be ready behind it.
    if (!m_done[index] && m_partFile != index) {
        m_wanted = index;
        m_doneCv.wait(lock, [&] { return m_done[index] != 0 || m_partFile == index; });
        m_wanted = kNone;
    }
    if (m_partFile == index) return m_part;
    return m_results[index];
}

bool TScanPool::handOverPart(std::size_t index, TFileScan& current) {
    if (m_threads.empty()) {
        // No workers: this is the taker's own thread, which stores the part at once and goes on
        // scanning into the same buffers.
        TFileScan part;
        part.partial = true;
        part.records.swap(current.records);
        part.recordEnds.swap(current.recordEnds);
        current.partsRows += part.rowCount();
        m_parts(part);
        current.records.swap(part.records);
        current.recordEnds.swap(part.recordEnds);
        current.records.clear();
        current.recordEnds.clear();
        return true;
    }
    std::unique_lock lock(m_mutex);
    // The parts go one at a time, and only once the file is taken: the files before it are
    // stored by then.
    ++m_partWaiters;
    while (!(m_taken > index && m_partFile == kNone) && !m_stop && !m_cancel) {
        // This worker scans no further for now: the storing, waiting for a file that is
        // scanned, goes on (as when a worker goes idle).
        if (m_wanted != kNone && m_doneUpTo > m_wanted) m_doneCv.notify_one();
        m_partCv.wait_for(lock, std::chrono::milliseconds(20));
    }
    --m_partWaiters;
    if (m_stop || m_cancel) return false;
    m_part = TFileScan{};
    m_part.partial = true;
    m_part.records.swap(current.records);
    m_part.recordEnds.swap(current.recordEnds);
    current.partsRows += m_part.rowCount();
    m_partFile = index;
    // The next part is filled into the buffers of the one stored before.
    current.records.swap(m_partSpare.records);
    current.recordEnds.swap(m_partSpare.recordEnds);
    current.records.clear();
    current.recordEnds.clear();
    if (m_wanted == index) m_doneCv.notify_one();
    return true;
}

TFileScan TScanPool::nextResult() {
    TFileScan result;
    if (!m_spareRecords.empty()) {
        result.records.swap(m_spareRecords.back().records);
        result.recordEnds.swap(m_spareRecords.back().recordEnds);
        m_spareRecords.pop_back();
        result.records.clear();
        result.recordEnds.clear();
    }
    return result;
}

void TScanPool::scanHere(std::size_t index, std::unique_lock<std::mutex>& lock) {
    if (index != m_next || index >= m_files.size())
        throw std::logic_error("TScanPool: files are taken in the order they are added");
    if (!m_here) m_here = std::make_unique<TFileScanner>(*this);
    ++m_next;
    TFileScan result = nextResult();
    const TListedFile& file = m_files[index];
    lock.unlock();
    m_here->scan(index, file, result);
    lock.lock();
    result.handedRows = result.tooLarge ? kAheadRows : result.rowCount();
    m_waitingRows += result.handedRows;
    m_results[index] = std::move(result);
    m_done[index] = 1;
}

void TScanPool::work() {
    TFileScanner scanner(*this);
    TFileScan result;
    std::size_t index = kNone;  // the file scanned last, its result not yet handed over
    for (;;) {
        const TListedFile* file;
        {
            std::unique_lock lock(m_mutex);
            if (index != kNone) {
                // A file given up counts as a full budget: the search scans it again, and the
                // files after it wait for that.
                result.handedRows = result.tooLarge ? kAheadRows : result.rowCount();
                m_waitingRows += result.handedRows;
                m_results[index] = std::move(result);
                m_done[index] = 1;
                while (m_doneUpTo < m_done.size() && m_done[m_doneUpTo])
                    ++m_doneUpTo;
            }
            // The file the storing waits for, or the one after it, is always scanned: the
            // budget of waiting rows never holds up the files that free it.
            const auto ready = [&] {
                if (m_stop) return true;
                if (m_next >= m_files.size()) return m_listed;
                return m_next <= m_taken ||
                       (m_next < m_taken + kAheadFiles && m_waitingRows < kAheadRows);
            };
            const bool waits = !ready();
            const bool ends = !waits && (m_stop || m_next >= m_files.size());
            // The storing, waiting for a file that is scanned, goes on when a run of files is
            // ready for it, when the file holds a full budget of rows (or was given up, or
            // streamed in parts), or when this worker stops scanning for now.
            if (m_wanted != kNone && m_doneUpTo > m_wanted &&
                (m_doneUpTo - m_wanted >= kWakeAfterFiles ||
                 m_results[m_wanted].handedRows >= kAheadRows ||
                 m_results[m_wanted].partsRows > 0 || waits || ends))
                m_doneCv.notify_one();
            if (waits) {
                ++m_idleWorkers;
                m_workCv.wait(lock, ready);
                --m_idleWorkers;
                // Woken to end: the storing may wait for a file another worker scanned.
                if ((m_stop || m_next >= m_files.size()) && m_wanted != kNone &&
                    m_doneUpTo > m_wanted)
                    m_doneCv.notify_one();
            }
            if (m_stop || m_next >= m_files.size()) return;
            index = m_next++;
            file = &m_files[index];
            result = nextResult();
        }
        scanner.scan(index, *file, result);
    }
}

}  // namespace corvex
