#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "search/CorpusListing.h"
#include "search/SearchControl.h"
#include "search/SearchRequest.h"

namespace corvex {

class TLingScan;
class THitWriter;
struct TCorpusRow;
struct TFileRow;
struct TFileScan;
struct TMatchInfo;

// What a search shows while it runs; the window and the command line each implement it. The
// driver calls it on the thread the search runs on: a window forwards each call to its own thread
// as a queued event, in the order the calls were made.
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
    // The display refresh tick: the rows found so far are in the table.
    virtual void refreshRows() {}
    // The scan is over (the gauge goes away).
    virtual void scanEnded() {}
    // A fresh result of `hits` rows is to be sampled: the chosen number, or nullopt to keep all.
    // The search waits for the answer.
    virtual std::optional<std::int64_t> randomSampleSize(std::int64_t hits) {
        (void)hits;
        return std::nullopt;
    }
};

// What a search takes besides its request, copied when it starts: a running search reads
// nothing that the window may change meanwhile.
struct TSearchContext {
    std::filesystem::path runFolder;                  // where Result.dat and FileInfo.dat are made
    std::string excludedExtensions;                   // ExtentionsToExclude
    std::chrono::milliseconds refreshInterval{2000};  // DisplayRefreshInterval
    bool randomSampling = false;  // the result is offered for a random sample ("&Random Sampling")
    // Scanning workers; 0: one per core. One: the whole search on its own thread (no worker,
    // no writer beside it).
    int threads = 0;
    // false: the plain one-by-one scan, every file scanned on the search's own thread after the
    // listing (what the workers' results are checked against).
    bool scanWhileListing = true;
    // The most a worker holds of one file's hits (their table records, in bytes): a file with
    // more hands them over in parts of this size, each stored as it comes (little memory held
    // for them, and the display shows them while the file is read); under a hit limit it is
    // scanned again on the search's own thread instead.
    std::size_t workerFileBytes = std::size_t{32} << 20;
};

// The scanning workers a search uses when `asked` are asked for (0: one per core).
int workerCount(int asked);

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
    // Result.dat and FileInfo.dat were made: the outcome describes a result (a search that
    // failed before cannot be described).
    bool tablesCreated = false;
    std::int64_t filesListed = 0;
    std::int64_t filesUnreadable = 0;
    std::string message;    // for PatternError and Failed
    int errorPosition = 0;  // a syntax error's position in the pattern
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
    // A UTF-8 search: the files that held bytes of no UTF-8 character (read as delimiters).
    std::int64_t filesNotUtf8 = 0;
    // Every file the scan read, with or without hits, whole paths in listing order: the corpus
    // the result was drawn from (a file that could not be read is not in it; the one a search
    // ended in is).
    std::vector<std::string> filesScanned;
};

// "2 files are not valid UTF-8: their invalid bytes were read as delimiters" ("1 file is not
// valid UTF-8: its invalid bytes ..."); "" when there is none.
std::string notUtf8Text(std::int64_t files);

// What the status bar and the document information say of a search that did not finish:
// "Stopped after file 3 of 10: PATH", "Stopped in file 3 of 10: PATH", "Failed in file 3 of
// 10: PATH: REASON", "Stopped before any file was scanned", ...; "" for a search that ended as
// it should (every file, or the hit limit). `shownPath` is the last file's path as the reader
// sees it.
std::string incompleteSearchText(const TSearchOutcome& outcome, const std::string& shownPath);

// The search: lists the corpus files into FileInfo.dat, scans them and stores every hit as a row
// of Result.dat. It runs on the caller's thread, which may be any thread: it uses connections of
// its own to the two tables and touches nothing else that is shared, and the rows are written on
// a thread of their own (on the caller's thread too when it is asked for one thread). Another
// thread stops it with cancel().
//
// The files are scanned by workers (TScanPool, two or more) while the listing goes on (on one
// thread, by the pool as each is taken, after the listing), and their hits are stored file by
// file in listing order, each file's hits after those of the files before it: the tables, the
// progress calls, the hit limit and Stop come out as in the plain one-by-one scan on this thread
// (TSearchContext::scanWhileListing false), which also scans a file again here when the search
// ends inside it.
class TSearchDriver : public TSearchControl {
  public:
    TSearchDriver() = default;
    ~TSearchDriver() override;

    // `request` has its expanded texts (prepareTexts). `corpusRows` are the corpus settings in
    // scan order (only the selected ones are used; ignored in direct mode). On return the two
    // tables of the run folder hold the result and the driver's connections to them are closed.
    TSearchOutcome run(const TSearchRequest& request, const std::vector<TCorpusRow>& corpusRows,
                       const TSearchContext& context, TSearchObserver& observer);

    bool isRunning() const override { return m_running; }
    // From any thread: the scan ends at its next progress point and keeps its hits.
    void cancel() override;

    // Sets every scanner property from the request (the primary pattern last but one, the
    // secondary keyword last); ERegExpParser / EKeywordTooLong / EPatternTooComplex pass on.
    // A request whose encoding is Utf8 sets up a UTF-8 scan: every keyword and excluded string
    // is translated (TUtf8Pattern, with the request's case and accent options) and wrapped in
    // the UTF-8 word rule; syntax errors name their place in the text as typed.
    static void configure(TLingScan& scanner, const TSearchRequest& request);

  private:
    void onHit(TMatchInfo& info);
    // One file scanned on the search's thread; false when the scan ends in it (Stop, the hit
    // limit).
    bool scanHere(TLingScan& scanner, const TListedFile& file, TSearchOutcome& out);
    // A worker's result stored as the one-by-one scan would have stored it: Stored, ScanHere
    // when the file must be scanned here instead, or EndedIn when the search ends in the file
    // (Stop in a file whose parts are stored already).
    enum class TStored { Stored, ScanHere, EndedIn };
    TStored storeScanned(TFileScan& scanned, const TListedFile& file, TSearchOutcome& out);
    // Records of the file scanned now (a part of it, or its last ones), stored under the next
    // IDs.
    void storeRecords(TFileScan& scanned);
    void tick();

    TLingScan* m_scanner = nullptr;
    THitWriter* m_writer = nullptr;
    TSearchObserver* m_observer = nullptr;
    std::int64_t m_hits = 0;
    std::int64_t m_fileRowId = 0;
    bool m_limitOn = false;
    std::int64_t m_maxHits = 0;
    bool m_limitReached = false;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_cancelRequested{false};
    std::chrono::steady_clock::time_point m_lastProgress;
    std::chrono::steady_clock::time_point m_lastRefresh;
    std::chrono::milliseconds m_refreshInterval{2000};
};

}  // namespace corvex
