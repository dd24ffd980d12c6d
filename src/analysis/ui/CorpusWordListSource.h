#pragma once

#include <QObject>
#include <QPointer>
#include <QProgressDialog>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "analysis/CorpusWordList.h"
#include "analysis/WordListBuilder.h"

class QWidget;

namespace corvex {

class TDocumentState;
class TPrompter;

// The corpus word list of the current document for the windows that need it (the collocation
// sheet's measures, the word list window). A request reads the document's kept list when it is
// current for its files; otherwise it counts the files again on a worker thread, with a progress
// box and its Stop button, and keeps the new list with the document (keepWordListMember). The
// answer comes back on the window thread, after the request returned.
class TCorpusWordListSource : public QObject {
    Q_OBJECT
  public:
    static constexpr const char* kProgressText = "Counting the words of the corpus files ...";
    static constexpr const char* kStopText = "Stop";
    static constexpr const char* kNoResult = "The document holds no list of corpus files.";

    TCorpusWordListSource(TDocumentState& document, TPrompter& prompter, QObject* parent = nullptr);
    ~TCorpusWordListSource() override;

    // The list as the files spell the words; nothing when the pass was stopped or failed (the
    // user has been told why, but for Stop).
    using TDone = std::function<void(const TCorpusWordList* list)>;
    // `done` runs once the list is there; a request while a pass runs waits for that pass. The
    // progress box is modal to the parent's window. `encoding` is the one the document is read
    // in: a UTF-8 document's words are counted by the UTF-8 word rule, any other by bytes.
    void request(QWidget* parent, TTextEncoding encoding, TDone done);
    bool running() const { return m_busy; }
    // The progress box's Stop.
    void stop() { m_cancel = true; }
    QProgressDialog* progressDialog() const { return m_progress; }
    // Worker threads of a pass (0: every core).
    void setThreads(int threads) { m_threads = threads; }
    // The list of the last request that gave one, until the document closes.
    const TCorpusWordList* last() const { return m_last ? &*m_last : nullptr; }
    // The document was closed or another opened: the last list belongs to no document.
    void reset() { m_last.reset(); }
    // The document whose corpus this is.
    TDocumentState& document() const { return m_doc; }

  signals:
    // A pass ended (counted or read, stopped or failed) and the waiting requests were answered.
    void finished(bool haveList);

  private:
    class TObserver;
    void finish();

    TDocumentState& m_doc;
    TPrompter& m_prompter;
    int m_threads = 0;
    std::thread m_thread;
    bool m_busy = false;  // from a request until its answer
    std::atomic<bool> m_cancel{false};
    std::vector<TDone> m_waiting;
    QPointer<QProgressDialog> m_progress;
    std::optional<TCorpusWordList> m_last;

    // What the worker leaves for finish().
    struct TOutcome {
        std::optional<TCorpusWordList> list;
        bool rebuilt = false;
        bool cancelled = false;
        std::int64_t unreadable = 0;
        std::string error;
    };
    TOutcome m_outcome;
};

}  // namespace corvex
