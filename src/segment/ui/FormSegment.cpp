/*
 * Dialog that takes a source folder, mask and destination, checks the folders, then runs
 * TCorpusSegmenter on one std::thread while the dialog's thread updates the progress bar and
 * status. The worker reports through the nested TObserver, which posts each report to the dialog's
 * thread with a queued invokeMethod, so widgets and the counting fields are only touched there. As
 * its last step the worker queues finish(), which joins it and shows the summary. Stop and closing
 * set the shared atomic cancel flag; reject and the destructor join the thread before going on.
 */
#include "segment/ui/FormSegment.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

#include "common/Prompter.h"
#include "common/ui/QtText.h"
#include "segment/SegmentErrors.h"

namespace corvex {

namespace {

const char* kCaption = "Segment Japanese Text";
// Bytes read are scaled to 0..1000 on the bar, so it moves in tenths of a percent.
constexpr int kProgressSteps = 1000;

std::string nativePath(const QString& text) {
    return pathFromQString(text.trimmed());
}

}  // namespace

// Hands the workers' reports to the dialog's thread.
class TFormSegment::TObserver : public TSegmentObserver {
  public:
    explicit TObserver(TFormSegment& form) : m_form(form) {}

    // The totals are stored on the dialog's thread because showProgress reads m_totalBytes there
    // to scale the bar.
    void segmentStarted(std::int64_t fileCount, std::uint64_t totalBytes) override {
        QMetaObject::invokeMethod(
            &m_form,
            [f = &m_form, fileCount, totalBytes] {
                f->m_fileCount = fileCount;
                f->m_totalBytes = totalBytes;
                f->showProgress(0, 0);
            },
            Qt::QueuedConnection);
    }
    void segmentProgress(std::int64_t filesDone, std::uint64_t bytesDone) override {
        QMetaObject::invokeMethod(
            &m_form, [f = &m_form, filesDone, bytesDone] { f->showProgress(filesDone, bytesDone); },
            Qt::QueuedConnection);
    }
    // Only Unreadable files are kept; the line is built on the worker thread and appended to
    // m_unreadable on the dialog's thread, and finish shows all of them in one warning.
    void fileDone(const std::string& relativePath, TSegmentFileResult result,
                  const std::string& reason) override {
        if (result != TSegmentFileResult::Unreadable) return;
        const QString line = pathToQString(relativePath) + ": " + QString::fromStdString(reason);
        QMetaObject::invokeMethod(
            &m_form, [f = &m_form, line] { f->m_unreadable << line; }, Qt::QueuedConnection);
    }

  private:
    TFormSegment& m_form;
};

// m_observer exists before any worker can start and lives as long as the dialog, so the reference
// the worker holds to it stays valid until the join.
TFormSegment::TFormSegment(TPrompter& prompter, TTextEncoding encoding, QWidget* parent)
    : QDialog(parent),
      m_prompter(prompter),
      m_encoding(encoding),
      m_observer(std::make_unique<TObserver>(*this)) {
    setObjectName("FormSegment");
    setWindowTitle(kCaption);

    auto* grid = new QGridLayout;
    // Builds one label, edit and "..." row; the new edit and button are written into the member
    // pointers through the reference parameters.
    auto folderRow = [&](int row, const QString& caption, const char* editName,
                         const char* buttonName, QLineEdit*& edit, QToolButton*& button) {
        auto* label = new QLabel(caption, this);
        edit = new QLineEdit(this);
        edit->setObjectName(editName);
        edit->setMinimumWidth(360);
        label->setBuddy(edit);
        button = new QToolButton(this);
        button->setObjectName(buttonName);
        button->setText("...");
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(button, row, 2);
    };
    folderRow(0, "&Source Folder:", "EditSource", "ButtonSource", m_source, m_sourceButton);

    auto* maskLabel = new QLabel("File &Mask:", this);
    m_mask = new QLineEdit("*.txt", this);
    m_mask->setObjectName("EditMask");
    maskLabel->setBuddy(m_mask);
    m_subfolders = new QCheckBox("Include Su&bfolders", this);
    m_subfolders->setObjectName("CheckBoxSubfolders");
    auto* maskRow = new QHBoxLayout;
    maskRow->addWidget(m_mask);
    maskRow->addWidget(m_subfolders);
    grid->addWidget(maskLabel, 1, 0);
    grid->addLayout(maskRow, 1, 1, 1, 2);

    folderRow(2, "&Destination Folder:", "EditDestination", "ButtonDestination", m_destination,
              m_destinationButton);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName("ProgressBar");
    m_progress->setRange(0, kProgressSteps);
    m_progress->setValue(0);
    m_status = new QLabel(
        "Every file is copied with its words separated by one space; the originals stay as "
        "they are.",
        this);
    m_status->setObjectName("LabelStatus");
    m_status->setWordWrap(true);

    auto button = [&](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        // With auto-default off, Enter triggers only the explicit default button (Start, later
        // Search) and not whichever button has focus.
        b->setAutoDefault(false);
        return b;
    };
    m_start = button("&Start", "ButtonStart");
    m_start->setDefault(true);
    m_stop = button("S&top", "ButtonStop");
    m_search = button("Search &New Folder", "ButtonSearch");
    m_close = button("&Close", "ButtonClose");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_start);
    buttons->addWidget(m_stop);
    buttons->addStretch();
    buttons->addWidget(m_search);
    buttons->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);
    layout->addLayout(buttons);

    connect(m_start, &QPushButton::clicked, this, &TFormSegment::ButtonStartClick);
    connect(m_stop, &QPushButton::clicked, this, &TFormSegment::ButtonStopClick);
    connect(m_search, &QPushButton::clicked, this, &TFormSegment::ButtonSearchClick);
    connect(m_close, &QPushButton::clicked, this, &TFormSegment::reject);
    connect(m_sourceButton, &QToolButton::clicked, this, &TFormSegment::ButtonSourceClick);
    connect(m_destinationButton, &QToolButton::clicked, this,
            &TFormSegment::ButtonDestinationClick);
    setRunning(false);
    m_search->setEnabled(false);
}

TFormSegment::~TFormSegment() {
    stopAndWait();
}

void TFormSegment::ButtonSourceClick() {
    const auto chosen = m_prompter.folderName("Select Source Folder", nativePath(m_source->text()));
    if (!chosen) return;
    m_source->setText(pathToQString(*chosen));
    // A destination is proposed only when none is typed. Trailing slashes are stripped first, so
    // "/data/corpus/" becomes "/data/corpus-segmented"; a lone "/" is kept and gives
    // "/-segmented".
    if (m_destination->text().trimmed().isEmpty()) {
        std::string folder = *chosen;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        m_destination->setText(pathToQString(folder + "-segmented"));
    }
}

void TFormSegment::ButtonDestinationClick() {
    const auto chosen =
        m_prompter.folderName("Select Destination Folder", nativePath(m_destination->text()));
    if (chosen) m_destination->setText(pathToQString(*chosen));
}

// checkFolders runs here on the dialog's thread so that a bad folder is reported before any state
// is reset or a thread started.
void TFormSegment::ButtonStartClick() {
    if (running()) return;
    TSegmentRequest r;
    r.sourceFolder = nativePath(m_source->text());
    r.fileMask = nativePath(m_mask->text());
    r.subfolders = m_subfolders->isChecked();
    r.destinationFolder = nativePath(m_destination->text());
    r.encoding = m_encoding;
    // An empty mask means every file.
    if (r.fileMask.empty()) r.fileMask = "*.*";
    try {
        TCorpusSegmenter(r).checkFolders();
    } catch (const ESegment& e) {
        m_prompter.inform(kCaption, e.what(), TMsgKind::Error);
        return;
    }
    m_request = r;
    m_summary = {};
    m_unreadable.clear();
    m_fileCount = 0;
    m_totalBytes = 0;
    // The flag is cleared before the thread starts, because the worker reads it from its first
    // step.
    m_cancel = false;
    m_progress->setValue(0);
    m_status->setText("Segmenting ...");
    m_search->setEnabled(false);
    setRunning(true);
    // The lambda takes its own copy of the request. Any exception from run, ESegment included,
    // becomes text for finish. finish is queued rather than called, so it runs on the dialog's
    // thread, which is the one that can join this thread; running() stays true until that join.
    m_worker = std::thread([this, r] {
        TSegmentSummary summary;
        QString error;
        try {
            summary = TCorpusSegmenter(r).run(*m_observer, m_cancel);
        } catch (const std::exception& e) {
            error = QString::fromStdString(e.what());
        }
        QMetaObject::invokeMethod(
            this, [this, summary, error] { finish(summary, error); }, Qt::QueuedConnection);
    });
}

// Only raises the flag; the run ends by itself and still reaches finish, which reports a cancelled
// summary.
void TFormSegment::ButtonStopClick() {
    if (!running()) return;
    m_cancel = true;
    m_stop->setEnabled(false);
    m_status->setText("Stopping ...");
}

void TFormSegment::ButtonSearchClick() {
    if (running() || m_summary.destination.empty()) return;
    std::string folder = m_summary.destination;
    if (folder.back() != '/') folder += '/';
    if (m_offer) m_offer(folder + m_request.fileMask);
    accept();
}

void TFormSegment::reject() {
    // Closing stops a run first; the copies finished so far stay.
    stopAndWait();
    QDialog::reject();
}

// Joining here does not block the worker on this thread, because every observer call and the final
// finish are queued and never wait for delivery. A finish that is delivered later finds the thread
// no longer joinable and skips the join.
void TFormSegment::stopAndWait() {
    if (!m_worker.joinable()) return;
    m_cancel = true;
    m_worker.join();
}

// Search and Close are not in the list: Close stays usable during a run because reject stops the
// worker first.
void TFormSegment::setRunning(bool running) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_source, m_sourceButton, m_mask, m_subfolders,
                                         m_destination, m_destinationButton, m_start})
        w->setEnabled(!running);
    m_stop->setEnabled(running);
}

// A report that arrives when no run is going is ignored. Example: 3,000,000 of 12,000,000 bytes
// gives 3000000 * 1000 / 12000000 = 250; the min caps the value at 1000. With a total of zero the
// bar is left as it is. While stopping, the status keeps "Stopping ...".
void TFormSegment::showProgress(std::int64_t filesDone, std::uint64_t bytesDone) {
    if (!running()) return;
    if (m_totalBytes > 0)
        m_progress->setValue(static_cast<int>(
            std::min<std::uint64_t>(bytesDone * kProgressSteps / m_totalBytes, kProgressSteps)));
    if (!m_cancel)
        m_status->setText(QString("Segmenting ... file %1 of %2").arg(filesDone).arg(m_fileCount));
}

// The worker queued this as its last step, so the join waits at most for that thread to return. On
// error the summary is a default one; it still replaces m_summary, and Search stays disabled.
void TFormSegment::finish(const TSegmentSummary& summary, const QString& error) {
    if (m_worker.joinable()) m_worker.join();
    setRunning(false);
    m_summary = summary;
    if (!error.isEmpty()) {
        m_status->setText("Not segmented: " + error);
        m_prompter.inform(kCaption, error.toStdString(), TMsgKind::Error);
        return;
    }
    const QString dest = pathToQString(summary.destination);
    const std::int64_t written = summary.segmented + summary.copiedUnchanged;
    // A stopped run leaves the bar where it is, keeps Search disabled and does not show the
    // unreadable list.
    if (summary.cancelled) {
        m_status->setText(QString("Stopped: %1 of %2 file(s) are in %3.")
                              .arg(written)
                              .arg(summary.fileCount)
                              .arg(dest));
        return;
    }
    m_progress->setValue(kProgressSteps);
    QString text = QString(
                       "Done: %1 file(s) segmented, %2 copied unchanged (not Japanese), "
                       "into %3.")
                       .arg(summary.segmented)
                       .arg(summary.copiedUnchanged)
                       .arg(dest);
    if (summary.unreadable > 0)
        text += QString(" %1 file(s) could not be read.").arg(summary.unreadable);
    m_status->setText(text);
    // Search is offered only when at least one copy, segmented or unchanged, was written.
    m_search->setEnabled(written > 0);
    m_search->setDefault(true);
    if (!m_unreadable.isEmpty())
        m_prompter.inform(
            kCaption,
            ("These files could not be read and have no copy:\n" + m_unreadable.join('\n'))
                .toStdString(),
            TMsgKind::Warning);
}

}  // namespace corvex
