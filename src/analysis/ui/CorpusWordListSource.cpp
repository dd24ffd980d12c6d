/*
 * Gets the document's corpus word list without blocking the window. request() queues the caller's
 * callback, lists the run folder's corpus files and starts one worker thread, which runs
 * TDocumentWordList::obtain with a builder. The worker reports progress through a TObserver that
 * queues updates to the progress box on the window thread, stores its result in m_outcome and then
 * queues finish(). finish() joins the thread, reports errors and skipped files, keeps a rebuilt
 * list with the document, and gives every waiting callback the same list pointer before it emits
 * finished. m_busy holds from request to finish, so requests made in between only join the queue.
 */
#include "analysis/ui/CorpusWordListSource.h"

#include <QProgressDialog>
#include <QWidget>

#include "analysis/DocumentWordList.h"
#include "common/Prompter.h"
#include "shell/DocumentState.h"
#include "shell/WordListMember.h"

namespace corvex {

namespace {
constexpr const char* kCaption = "corvex";
}

// Hands the pass's progress to the window thread as queued calls.
class TCorpusWordListSource::TObserver : public TWordListObserver {
  public:
    explicit TObserver(TCorpusWordListSource& source) : m_source(source) {}
    void progress(const TWordListProgress& p) override {
        const int percent = p.percent();
        QMetaObject::invokeMethod(
            &m_source,
            [s = &m_source, percent] {
                // Capped at 99 so the box never reaches its maximum while the pass is still
                // running; the QPointer check covers a box that has already been deleted.
                if (s->m_progress) s->m_progress->setValue(std::min(percent, 99));
            },
            Qt::QueuedConnection);
    }

  private:
    TCorpusWordListSource& m_source;
};

TCorpusWordListSource::TCorpusWordListSource(TDocumentState& document, TPrompter& prompter,
                                             QObject* parent)
    : QObject(parent), m_doc(document), m_prompter(prompter) {}

TCorpusWordListSource::~TCorpusWordListSource() {
    // The builder was given this flag, so it is raised before the join that waits for the worker.
    m_cancel = true;
    if (m_thread.joinable()) m_thread.join();
    // Deleting through the QPointer does nothing if the parent widget has already destroyed the
    // box.
    delete m_progress.data();
}

void TCorpusWordListSource::request(QWidget* parent, TTextEncoding encoding, TDone done) {
    m_waiting.push_back(std::move(done));
    // A pass is running: its finish() also answers this callback.
    if (running()) return;

    const std::filesystem::path folder = m_doc.runFolder().runFolder();
    std::vector<std::string> files;
    try {
        files = TDocumentWordList::corpusFiles(folder);
    } catch (const std::exception&) {
        m_outcome = TOutcome();
        m_outcome.error = kNoResult;
        m_busy = true;
        // A failure is answered through a queued finish() as well, so callbacks never run inside
        // request(); m_busy is set so that finish() clears it as it does after a pass.
        QMetaObject::invokeMethod(this, &TCorpusWordListSource::finish, Qt::QueuedConnection);
        return;
    }

    if (!m_progress) {
        m_progress = new QProgressDialog(parent);
        m_progress->setObjectName("WordListProgress");
        m_progress->setWindowTitle(QStringLiteral("Corpus Word List"));
        m_progress->setLabelText(QString::fromLatin1(kProgressText));
        m_progress->setCancelButtonText(QString::fromLatin1(kStopText));
        m_progress->setRange(0, 100);
        m_progress->setWindowModality(Qt::WindowModal);
        m_progress->setAutoClose(false);
        m_progress->setAutoReset(false);
        // A kept list is read in a moment: the box shows only for a real pass.
        m_progress->setMinimumDuration(400);
        // Stop only raises the cancel flag; the worker sees it through the builder.
        connect(m_progress, &QProgressDialog::canceled, this, [this] { stop(); });
    }
    // A box kept from an earlier pass starts again from zero.
    m_progress->reset();
    m_progress->setValue(0);

    m_cancel = false;
    m_busy = true;
    m_outcome = TOutcome();
    // Copied so the worker never reads m_threads, which setThreads may change on the window
    // thread.
    const int threads = m_threads;
    m_thread = std::thread([this, folder, files = std::move(files), threads, encoding] {
        TOutcome out;
        try {
            TWordListBuilder builder(threads);
            builder.setEncoding(encoding);
            // The observer lives on the worker's stack for the pass only; its queued calls capture
            // the source, not the observer.
            TObserver observer(*this);
            builder.setObserver(&observer);
            builder.setCancelFlag(&m_cancel);
            TDocumentWordList::TResult r = TDocumentWordList::obtain(folder, files, builder);
            out.list = std::move(r.list);
            out.rebuilt = r.rebuilt;
            out.cancelled = r.cancelled;
            out.unreadable = r.unreadable;
        } catch (const std::exception& e) {
            out.error = e.what();
        }
        // Written before finish() is queued; finish() joins the thread before it reads the
        // outcome.
        m_outcome = std::move(out);
        QMetaObject::invokeMethod(this, &TCorpusWordListSource::finish, Qt::QueuedConnection);
    });
}

void TCorpusWordListSource::finish() {
    if (m_thread.joinable()) m_thread.join();
    if (m_progress) {
        m_progress->reset();
        m_progress->hide();
    }
    TOutcome out = std::move(m_outcome);
    std::vector<TDone> waiting = std::move(m_waiting);
    // The moved-from vector is cleared, so requests made from inside the callbacks start a new
    // queue.
    m_waiting.clear();

    if (!out.error.empty()) {
        m_prompter.inform(kCaption, out.error, TMsgKind::Error);
    } else if (out.list) {
        if (out.unreadable > 0)
            m_prompter.inform(
                kCaption,
                std::to_string(out.unreadable) + " file(s) could not be read and were skipped.",
                TMsgKind::Warning);
        if (out.rebuilt) {
            try {
                keepWordListMember(m_doc.runFolder().runFolder(), m_doc.cvx());
            } catch (const std::exception& e) {
                // The list is still good for this session; the next save packs it.
                m_prompter.inform(
                    kCaption,
                    std::string("The word list was not added to the document: ") + e.what(),
                    TMsgKind::Warning);
            }
        }
        // m_last owns the list, and the pointer handed to callbacks points into it.
        m_last = std::move(out.list);
    }
    // A pass with neither an error nor a list answers null and shows no message.
    const TCorpusWordList* list = out.error.empty() && out.list ? &*m_last : nullptr;
    // Cleared before the callbacks, so a callback can start a new request at once.
    m_busy = false;
    for (const TDone& done : waiting)
        if (done) done(list);
    emit finished(list != nullptr);
}

}  // namespace corvex
