#pragma once

#include <QDialog>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "common/TextCodec.h"
#include "segment/CorpusSegmenter.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace corvex {

class TPrompter;

// "Segment Japanese Text": a source folder and file mask (with or without subfolders) and a
// new destination folder; "&Start" writes a segmented copy of every file on worker threads
// (TCorpusSegmenter) while the progress bar follows, "S&top" ends it. When it is done,
// "&Search New Folder" hands the new folder and mask to whoever opened the dialog (the main
// window puts it into the search panel's file box) and closes the dialog.
class TFormSegment : public QDialog {
    Q_OBJECT
  public:
    // `encoding` is the corpus encoding setting the copies follow (Auto by default).
    TFormSegment(TPrompter& prompter, TTextEncoding encoding, QWidget* parent = nullptr);
    ~TFormSegment() override;

    // Receives "destination/mask" from "&Search New Folder".
    using TSearchOffer = std::function<void(const std::string& pathWithMask)>;
    void setSearchOffer(TSearchOffer offer) { m_offer = std::move(offer); }

    bool running() const { return m_worker.joinable(); }
    // The last run's summary (empty before the first run ends).
    const TSegmentSummary& summary() const { return m_summary; }
    // The originals the last run could not read, with the reasons.
    const QStringList& unreadable() const { return m_unreadable; }

  public slots:
    void ButtonStartClick();
    void ButtonStopClick();
    void ButtonSearchClick();
    void ButtonSourceClick();
    void ButtonDestinationClick();
    void reject() override;

  private:
    class TObserver;
    void setRunning(bool running);
    void showProgress(std::int64_t filesDone, std::uint64_t bytesDone);
    void finish(const TSegmentSummary& summary, const QString& error);
    void stopAndWait();

    TPrompter& m_prompter;
    TTextEncoding m_encoding;
    TSearchOffer m_offer;

    QLineEdit* m_source = nullptr;
    QToolButton* m_sourceButton = nullptr;
    QLineEdit* m_mask = nullptr;
    QCheckBox* m_subfolders = nullptr;
    QLineEdit* m_destination = nullptr;
    QToolButton* m_destinationButton = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_search = nullptr;
    QPushButton* m_close = nullptr;

    std::unique_ptr<TObserver> m_observer;
    std::atomic<bool> m_cancel{false};
    std::thread m_worker;
    TSegmentRequest m_request;
    TSegmentSummary m_summary;
    QStringList m_unreadable;
    std::int64_t m_fileCount = 0;
    std::uint64_t m_totalBytes = 0;
};

}  // namespace corvex
