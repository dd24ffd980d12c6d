#pragma once

#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "search/SearchControl.h"
#include "search/SearchDriver.h"
#include "search/SearchRequest.h"
#include "shell/CorpusTable.h"

namespace corvex {

// Runs a search on a thread of its own, so that the window goes on drawing and answering while
// the driver scans. What the driver reports reaches `window` (an observer that shows it with
// widgets) as events queued to the window's thread, in the order the driver made the reports;
// the question of a random sample waits for the window's answer; the end arrives last, the
// same way. No window event ever runs on the search's thread, and the search's thread lets none
// run: Stop is the driver's cancel flag.
//
//     TSearchRunner runner(windowObserver);
//     runner.start(request, scanOrder, context, [](const TSearchOutcome& o) { ...show it... });
//     ... the window's event loop runs; "Stop" calls runner.cancel() ...
class TSearchRunner : public QObject, public TSearchControl {
  public:
    using TFinished = std::function<void(const TSearchOutcome& outcome)>;

    explicit TSearchRunner(TSearchObserver& window, QObject* parent = nullptr);
    // A search still running is stopped, a question still open is answered "keep all", and the
    // thread is waited for; nothing more reaches the window.
    ~TSearchRunner() override;
    TSearchRunner(const TSearchRunner&) = delete;
    TSearchRunner& operator=(const TSearchRunner&) = delete;

    // Starts the search; `finished` runs on the window's thread after every report. False (and
    // nothing starts) while a search runs.
    bool start(TSearchRequest request, std::vector<TCorpusRow> corpusRows, TSearchContext context,
               TFinished finished);

    // From start() until `finished` has been called; on the window's thread.
    bool isRunning() const override { return m_running; }
    // From any thread.
    void cancel() override { m_driver.cancel(); }

  private:
    class TForwarder;

    // Runs `call` on the window's thread, after everything posted before it.
    void post(std::function<void()> call);
    // On the search's thread: asks the window and waits for its answer.
    std::optional<std::int64_t> askSampleSize(std::int64_t hits);

    TSearchObserver& m_window;
    TSearchDriver m_driver;
    std::thread m_thread;
    bool m_running = false;

    std::mutex m_mutex;
    std::condition_variable m_answered;
    std::optional<std::optional<std::int64_t>> m_answer;
    bool m_abandoned = false;
};

}  // namespace corvex
