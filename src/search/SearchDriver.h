#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "search/CorpusListing.h"
#include "search/SearchRequest.h"
#include "shell/SearchControl.h"

namespace corvex {

class TDataModule1;
class TLingScan;
class THitWriter;
struct TCorpusRow;
struct TFileRow;
struct TMatchInfo;

// What a search shows while it runs; the window and the command line each implement it.
class TSearchObserver {
public:
    virtual ~TSearchObserver() = default;
    // The corpus files are being listed (" Scan Files ...").
    virtual void listingStarted() {}
    // File n of m is about to be scanned; percent is the gauge.
    virtual void fileStarted(std::int64_t fileNo, std::int64_t fileCount, int percent,
                             const std::string& path) {
        (void)fileNo, (void)fileCount, (void)percent, (void)path;
    }
    // The hits recorded so far (" Line: n"); called at the progress points, not per hit.
    virtual void hitsFound(std::int64_t hits) { (void)hits; }
    // Lets pending window events run (a few dozen times a second at most).
    virtual void processEvents() {}
    // The display refresh tick: the rows found so far are in the table.
    virtual void refreshRows() {}
    // The scan is over (the gauge goes away).
    virtual void scanEnded() {}
    // A fresh result of `hits` rows is to be sampled: the chosen number, or nullopt to keep all.
    virtual std::optional<std::int64_t> randomSampleSize(std::int64_t hits) {
        (void)hits;
        return std::nullopt;
    }
};

struct TSearchOutcome {
    enum class TEnd {
        Finished,      // every file scanned
        Cancelled,     // "Stop" (hits kept)
        LimitReached,  // the hit limit (hits kept)
        PatternError,  // a keyword or excluded string did not compile: no search
        Failed,        // an error (a table that cannot be written): the hits so far are kept
    };
    TEnd end = TEnd::Finished;
    std::int64_t hits = 0;  // rows in Result.dat
    std::int64_t filesListed = 0;
    std::int64_t filesUnreadable = 0;
    std::string message;     // for PatternError and Failed
    int errorPosition = 0;   // a syntax error's position in the pattern
    // Folders that could not be listed and files that could not be read, in the order met.
    std::vector<TCorpusProblem> problems;
    // The file the scan was in or had just finished when it ended: its number (0 when none
    // was begun), its path and whether it was scanned to its end.
    std::int64_t lastFileNo = 0;
    std::string lastFile;
    bool lastFileDone = false;
    // The files that gave hits, with their whole paths (FileName keeps what its field holds);
    // a file the scan stopped in counts when it gave hits before.
    std::vector<TListedFile> filesWithHits;
};

// What the status bar and the document information say of a search that did not finish:
// "Stopped after file 3 of 10: PATH", "Stopped in file 3 of 10: PATH", "Failed in file 3 of
// 10: PATH: REASON", "Stopped before any file was scanned", ...; "" for a search that ended as
// it should (every file, or the hit limit). `shownPath` is the last file's path as the reader
// sees it.
std::string incompleteSearchText(const TSearchOutcome& outcome, const std::string& shownPath);

// The search: lists the corpus files into FileInfo.dat, scans them one by one and stores every
// hit as a row of Result.dat, then writes the search description. The scan runs on the caller's
// thread and the rows are written on a thread of their own; the window's events run at the
// progress points. One driver lives in the data module for the whole run.
class TSearchDriver : public TSearchControl {
public:
    explicit TSearchDriver(TDataModule1& dataModule);
    ~TSearchDriver() override;

    // `request` has its expanded texts (prepareTexts). `corpusRows` are the corpus settings in
    // scan order (only the selected ones are used; ignored in direct mode). On return the two
    // tables of the run folder are open in the data module and the description is written
    // (unless the outcome is PatternError).
    TSearchOutcome run(const TSearchRequest& request, const std::vector<TCorpusRow>& corpusRows,
                       TSearchObserver& observer);

    // The search panel's "&Random Sampling" asks for a sample of the next result.
    void setRandomSamplingRequested(bool on) { m_samplingRequested = on; }
    bool randomSamplingRequested() const { return m_samplingRequested; }

    bool isRunning() const override { return m_running; }
    void cancel() override;

    // Sets every scanner property from the request (the primary pattern last but one, the
    // secondary keyword last); ERegExpParser / EKeywordTooLong / EPatternTooComplex pass on.
    static void configure(TLingScan& scanner, const TSearchRequest& request);

private:
    void onHit(TMatchInfo& info);
    void pump();

    TDataModule1& m_dm;
    TLingScan* m_scanner = nullptr;
    THitWriter* m_writer = nullptr;
    TSearchObserver* m_observer = nullptr;
    std::int64_t m_hits = 0;
    std::int64_t m_fileRowId = 0;
    bool m_limitOn = false;
    std::int64_t m_maxHits = 0;
    bool m_limitReached = false;
    bool m_samplingRequested = false;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_cancelRequested{false};
    std::chrono::steady_clock::time_point m_lastPump;
    std::chrono::steady_clock::time_point m_lastRefresh;
    std::chrono::milliseconds m_refreshInterval{2000};
};

}  // namespace corvex
