#include "search/ui/SearchRunner.h"

#include <exception>
#include <string>
#include <utility>

namespace corvex {

// The driver's observer on the search's thread: every report becomes a call queued to the
// window's thread. Arguments are copied into the call; nothing refers back to the search.
class TSearchRunner::TForwarder : public TSearchObserver {
  public:
    explicit TForwarder(TSearchRunner& runner) : m_runner(runner) {}

    void listingStarted() override {
        m_runner.post([w = &m_runner.m_window] { w->listingStarted(); });
    }
    void fileStarted(std::int64_t fileNo, std::int64_t fileCount, int percent,
                     const std::string& path) override {
        m_runner.post([w = &m_runner.m_window, fileNo, fileCount, percent, path] {
            w->fileStarted(fileNo, fileCount, percent, path);
        });
    }
    void hitsFound(std::int64_t hits) override {
        m_runner.post([w = &m_runner.m_window, hits] { w->hitsFound(hits); });
    }
    void refreshRows() override {
        m_runner.post([w = &m_runner.m_window] { w->refreshRows(); });
    }
    void scanEnded() override {
        m_runner.post([w = &m_runner.m_window] { w->scanEnded(); });
    }
    std::optional<std::int64_t> randomSampleSize(std::int64_t hits) override {
        return m_runner.askSampleSize(hits);
    }

  private:
    TSearchRunner& m_runner;
};

TSearchRunner::TSearchRunner(TSearchObserver& window, QObject* parent)
    : QObject(parent), m_window(window) {}

TSearchRunner::~TSearchRunner() {
    m_driver.cancel();
    {
        std::lock_guard lock(m_mutex);
        m_abandoned = true;
    }
    m_answered.notify_all();
    if (m_thread.joinable()) m_thread.join();
    // Calls still queued die with this object.
}

void TSearchRunner::post(std::function<void()> call) {
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

std::optional<std::int64_t> TSearchRunner::askSampleSize(std::int64_t hits) {
    {
        std::lock_guard lock(m_mutex);
        m_answer.reset();
    }
    post([this, hits] {
        const std::optional<std::int64_t> answer = m_window.randomSampleSize(hits);
        {
            std::lock_guard lock(m_mutex);
            m_answer = answer;
        }
        m_answered.notify_all();
    });
    std::unique_lock lock(m_mutex);
    m_answered.wait(lock, [this] { return m_answer.has_value() || m_abandoned; });
    if (!m_answer) return std::nullopt;
    return *m_answer;
}

bool TSearchRunner::start(TSearchRequest request, std::vector<TCorpusRow> corpusRows,
                          TSearchContext context, TFinished finished) {
    if (m_running) return false;
    if (m_thread.joinable()) m_thread.join();
    m_running = true;
    m_thread =
        std::thread([this, request = std::move(request), rows = std::move(corpusRows),
                     context = std::move(context), finished = std::move(finished)]() mutable {
            TForwarder forwarder(*this);
            TSearchOutcome outcome;
            try {
                outcome = m_driver.run(request, rows, context, forwarder);
            } catch (...) {
                // The driver ends every search with an outcome; this is what is left for the
                // unforeseen (memory running out): the search ends with what it has.
                outcome = TSearchOutcome{};
                outcome.end = TSearchOutcome::TEnd::Failed;
                try {
                    throw;
                } catch (const std::exception& e) {
                    outcome.message = e.what();
                } catch (...) {
                }
                forwarder.scanEnded();
            }
            post([this, outcome = std::move(outcome), finished = std::move(finished)] {
                // The thread has nothing left to do but end.
                if (m_thread.joinable()) m_thread.join();
                m_running = false;
                if (finished) finished(outcome);
            });
        });
    return true;
}

}  // namespace corvex
