#include "search/ScanPool.h"

#include "engine/EngineErrors.h"
#include "engine/LingScan.h"
#include "engine/MatchInfo.h"
#include "search/HitRow.h"

namespace corvex {

TScanPool::TScanPool(const std::vector<TListedFile>& files, int workers,
                     const TConfigure& configure, const std::atomic<bool>& cancel)
    : m_files(files),
      m_configure(configure),
      m_cancel(cancel),
      m_ahead(static_cast<std::size_t>(workers) * 16),
      m_results(files.size()),
      m_done(files.size(), 0) {
    for (int i = 0; i < workers; ++i)
        m_threads.emplace_back([this] { work(); });
}

TScanPool::~TScanPool() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
    for (auto& t : m_threads)
        t.join();
}

TFileScan& TScanPool::take(std::size_t index) {
    std::unique_lock lock(m_mutex);
    // The file before is stored: its memory goes, and a worker may go one file further.
    if (index > 0) m_results[index - 1] = TFileScan{};
    m_taken = index + 1;
    m_cv.notify_all();
    m_cv.wait(lock, [&] { return m_done[index] != 0; });
    return m_results[index];
}

void TScanPool::work() {
    TLingScan scan;
    struct TTick {
        TScanPool* pool;
        TLingScan* scan;
    } tickContext{this, &scan};
    scan.setProgressTick(TProgressTick{[](void* p) {
                                           auto* t = static_cast<TTick*>(p);
                                           if (t->pool->m_stop || t->pool->m_cancel)
                                               t->scan->cancel();
                                       },
                                       &tickContext});
    TFileScan* current = nullptr;
    std::int64_t rowId = 0;
    scan.setMatchEvent([&](TLingScan&, TMatchInfo& info) {
        fillHitRow(current->hits.emplace_back(), info, 0, rowId, scan.utf8());
    });
    std::exception_ptr setupError;
    try {
        m_configure(scan);
    } catch (...) {
        setupError = std::current_exception();
    }
    for (;;) {
        std::size_t index;
        {
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [&] {
                return m_stop || m_next >= m_files.size() || m_next < m_taken + m_ahead;
            });
            if (m_stop || m_next >= m_files.size()) return;
            index = m_next++;
        }
        TFileScan result;
        const TListedFile& file = m_files[index];
        current = &result;
        rowId = file.rowId;
        if (setupError) {
            result.error = setupError;
        } else {
            scan.setScanBlock(file.sentence ? TScanBlock::sbSentence : TScanBlock::sbLine);
            try {
                scan.scan(file.path);
                result.notUtf8 = scan.invalidBytes() > 0;
            } catch (const EGrepCancel&) {
                result.cancelled = true;
            } catch (const EFileNotFound& e) {
                result.unreadable = true;
                result.reason = e.what();
            } catch (...) {
                result.error = std::current_exception();
            }
            result.hitCount = scan.hitCount();
        }
        {
            std::lock_guard lock(m_mutex);
            m_results[index] = std::move(result);
            m_done[index] = 1;
        }
        m_cv.notify_all();
    }
}

}  // namespace corvex
