#include "search/SearchDriver.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <thread>
#include <unordered_set>

#include "engine/CharTable.h"
#include "engine/EngineErrors.h"
#include "engine/LingRegularExpression.h"
#include "engine/LingScan.h"
#include "engine/MatchInfo.h"
#include "engine/ShiftJisPattern.h"
#include "engine/Utf8Pattern.h"
#include "search/CorpusListing.h"
#include "search/CorpusRow.h"
#include "search/DeletionLog.h"
#include "search/HitTable.h"
#include "search/HitWriter.h"
#include "search/RandomSampling.h"
#include "search/ScanPool.h"

namespace corvex {

namespace {

// The hit count is reported at most this often; a search reaches its progress points (each hit,
// each 98 KB of text) far more often than a window can show.
constexpr auto kProgressInterval = std::chrono::milliseconds(30);

std::vector<TCorpusSet> setsOf(const TSearchRequest& request,
                               const std::vector<TCorpusRow>& corpusRows) {
    if (!request.directMode) return corpusSetsOf(corpusRows);
    return {TCorpusSet{"Direct", request.directPath, request.includeSubfolders,
                       request.scanBlock == TScanBlock::sbSentence}};
}

}  // namespace

int workerCount(int asked) {
    if (asked > 0) return asked;
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

std::string notUtf8Text(std::int64_t files) {
    if (files <= 0) return "";
    return files == 1 ? std::string(
                            "1 file is not valid UTF-8: its invalid bytes were read as "
                            "delimiters")
                      : std::to_string(files) +
                            " files are not valid UTF-8: their invalid bytes were read as "
                            "delimiters";
}

std::string incompleteSearchText(const TSearchOutcome& o, const std::string& shownPath) {
    std::string what;
    switch (o.end) {
        case TSearchOutcome::TEnd::Cancelled:
            what = "Stopped";
            break;
        case TSearchOutcome::TEnd::Failed:
            what = "Failed";
            break;
        default:
            return "";
    }
    std::string text;
    if (o.lastFileNo == 0) {
        text = what + " before any file was scanned";
    } else {
        text = what + (o.lastFileDone ? " after file " : " in file ") +
               std::to_string(o.lastFileNo) + " of " + std::to_string(o.filesListed) + ": " +
               shownPath;
    }
    if (o.end == TSearchOutcome::TEnd::Failed && !o.message.empty()) text += ": " + o.message;
    return text;
}

TSearchDriver::~TSearchDriver() = default;

void TSearchDriver::cancel() {
    // Only the flag: the scanner belongs to the search's thread, which passes the request on at
    // its next progress point.
    m_cancelRequested = true;
}

namespace {

// Syntax errors are reported at their place in what the user typed (after expansion), not in
// the delimiter wrapper around it.
template <typename F>
void withKeywordPosition(std::size_t prefix, std::size_t keywordSize, F&& compile) {
    try {
        compile();
    } catch (const ERegExpParser& e) {
        std::size_t pos = e.position();
        pos = pos > prefix ? pos - prefix : 1;
        if (pos > keywordSize + 1) pos = keywordSize + 1;
        throw ERegExpParser(e.what(), static_cast<std::uint16_t>(pos));
    }
}

// The scanner compiles the secondary keyword and the excluded strings when a file's scan
// starts; compiling them once here stops a faulty one before the search instead of in the
// middle of it.
void checkPattern(const std::string& pattern, bool fold, std::size_t prefix,
                  std::size_t keywordSize) {
    withKeywordPosition(prefix, keywordSize, [&] {
        TLingRegularExpression check;
        check.setPattern(fold ? foldedText(pattern, TTextEncoding::Latin1) : pattern);
    });
}

const std::size_t kWrapperPrefix = std::string("(^|").size() + delimiterClass().size() + 1;

// Where and how the secondary keyword is looked for (nothing without one).
void configureSecondaryRange(TSecondaryKeyword& secondary, const TSearchRequest& r) {
    if (secondary.Keyword.empty()) return;
    secondary.ScanRange = r.scanRange;
    secondary.AdjacentBlocks = r.scanRange == TScanRange::srSameBlock ? 0 : r.adjacentBlocks;
    secondary.ScanDirection = r.direction;
    if (r.direction == TScanDirection::scProximity) {
        secondary.ScanStartPos = proximityPosition(r.proximityFrom);
        secondary.ScanEndPos = proximityPosition(r.proximityTo);
    }
    secondary.NotInclude = r.notSearch;
    secondary.NoCommas = r.noCommas;
    secondary.NoSemicolons = r.noSemicolons;
}

// A UTF-8 or Shift-JIS keyword as a byte-mode pattern of its characters; its syntax errors are
// reported by the translation at their place in the text as typed, `prefix` bytes of wrapper
// before it taken off.
std::string translated(TTextEncoding encoding, const std::string& text, bool caseInsensitive,
                       bool ignoreAccent, std::size_t prefix, std::size_t keywordSize) {
    std::string out;
    withKeywordPosition(prefix, keywordSize, [&] {
        out = encoding == TTextEncoding::Utf8
                  ? TUtf8Pattern::translate(text, {caseInsensitive, ignoreAccent})
                  : TShiftJisPattern::translate(text, {caseInsensitive});
    });
    return out;
}

// The scan of UTF-8 or Shift-JIS text: patterns translated by characters and wrapped, nothing
// folded by the scanner.
void configureTranslated(TLingScan& scanner, const TSearchRequest& r) {
    const TTextEncoding e = r.textEncoding;
    const bool utf8 = e == TTextEncoding::Utf8;
    const bool japanese = e == TTextEncoding::ShiftJIS && r.japaneseWords;
    scanner.setTextEncoding(e);
    scanner.setJapaneseWords(japanese);
    const auto primaryWrapped = [&](const std::string& k) {
        return utf8       ? primaryWordPatternUtf8(k)
               : japanese ? primaryWordPatternJapanese(k)
                          : primaryWordPattern(k);
    };
    const auto secondaryWrapped = [&](const std::string& k) {
        return utf8       ? secondaryWordPatternUtf8(k)
               : japanese ? secondaryWordPatternJapanese(k)
                          : secondaryWordPattern(k);
    };
    auto& primary = scanner.primaryKeyword();
    primary.CaseInsensitive = r.primaryCaseInsensitive;
    primary.AsWord = true;
    primary.ExcludedString.clear();
    if (r.primaryExcludedOn && !r.primaryExcludedExpanded.empty()) {
        primary.ExcludedString =
            translated(e, excludedPattern(r.primaryExcludedExpanded), r.primaryCaseInsensitive,
                       false, 1, r.primaryExcludedExpanded.size());
        checkPattern(primary.ExcludedString, false, 0, primary.ExcludedString.size());
    }
    const std::string keyword = translated(e, r.primaryExpanded, r.primaryCaseInsensitive,
                                           r.primaryIgnoreAccent, 0, r.primaryExpanded.size());
    scanner.setPrimaryPattern(primaryWrapped(keyword));

    auto& secondary = scanner.secondaryKeyword();
    secondary = TSecondaryKeyword{};
    secondary.ScanBlock = r.scanBlock;
    if (r.secondaryExpanded.empty()) return;
    secondary.CaseInsensitive = r.secondaryCaseInsensitive;
    const std::string second = translated(e, r.secondaryExpanded, r.secondaryCaseInsensitive,
                                          r.secondaryIgnoreAccent, 0, r.secondaryExpanded.size());
    secondary.Keyword = secondaryWrapped(second);
    checkPattern(secondary.Keyword, false, 0, secondary.Keyword.size());
    secondary.AsWord = true;
    if (r.secondaryExcludedOn && !r.secondaryExcludedExpanded.empty()) {
        secondary.ExcludedString =
            translated(e, excludedPattern(r.secondaryExcludedExpanded), r.secondaryCaseInsensitive,
                       false, 1, r.secondaryExcludedExpanded.size());
        checkPattern(secondary.ExcludedString, false, 0, secondary.ExcludedString.size());
    }
}

}  // namespace

void TSearchDriver::configure(TLingScan& scanner, const TSearchRequest& r) {
    scanner.setRightCollocateMode(r.afterFirstWordOfPK ? 0 : 1);
    if (r.textEncoding == TTextEncoding::Utf8 || r.textEncoding == TTextEncoding::ShiftJIS) {
        configureTranslated(scanner, r);
        configureSecondaryRange(scanner.secondaryKeyword(), r);
        return;
    }
    scanner.setTextEncoding(TTextEncoding::Latin1);
    scanner.setJapaneseWords(false);
    auto& primary = scanner.primaryKeyword();
    primary.CaseInsensitive = r.primaryCaseInsensitive;
    primary.AsWord = true;
    primary.ExcludedString.clear();
    if (r.primaryExcludedOn && !r.primaryExcludedExpanded.empty()) {
        primary.ExcludedString = excludedPattern(r.primaryExcludedExpanded);
        checkPattern(primary.ExcludedString, r.primaryCaseInsensitive, 1,
                     r.primaryExcludedExpanded.size());
    }
    withKeywordPosition(kWrapperPrefix, r.primaryExpanded.size(),
                        [&] { scanner.setPrimaryPattern(primaryWordPattern(r.primaryExpanded)); });

    auto& secondary = scanner.secondaryKeyword();
    secondary = TSecondaryKeyword{};
    secondary.ScanBlock = r.scanBlock;
    if (r.secondaryExpanded.empty()) return;
    secondary.CaseInsensitive = r.secondaryCaseInsensitive;
    secondary.Keyword = secondaryWordPattern(r.secondaryExpanded);
    checkPattern(secondary.Keyword, r.secondaryCaseInsensitive, kWrapperPrefix,
                 r.secondaryExpanded.size());
    secondary.AsWord = true;
    if (r.secondaryExcludedOn && !r.secondaryExcludedExpanded.empty()) {
        secondary.ExcludedString = excludedPattern(r.secondaryExcludedExpanded);
        checkPattern(secondary.ExcludedString, r.secondaryCaseInsensitive, 1,
                     r.secondaryExcludedExpanded.size());
    }
    configureSecondaryRange(secondary, r);
}

void TSearchDriver::tick() {
    if (m_cancelRequested && m_scanner) m_scanner->cancel();
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastProgress < kProgressInterval) return;
    m_lastProgress = now;
    if (!m_observer) return;
    m_observer->hitsFound(m_hits);
    if (m_writer && now - m_lastRefresh >= m_refreshInterval) {
        m_lastRefresh = now;
        m_writer->sendPending();
        m_observer->refreshRows();
    }
}

void TSearchDriver::onHit(TMatchInfo& info) {
    if (m_scanner->cancelled()) return;
    ++m_hits;
    fillHitRow(m_writer->next(), info, m_hits, m_fileRowId, m_scanner->textEncoding());
    m_writer->add();
    if (m_limitOn && (m_hits >= m_maxHits || m_maxHits < 0)) {
        m_limitReached = true;
        m_scanner->cancel();
    }
    tick();
}

bool TSearchDriver::scanHere(TLingScan& scanner, const TListedFile& file, TSearchOutcome& out) {
    scanner.setScanBlock(file.sentence ? TScanBlock::sbSentence : TScanBlock::sbLine);
    m_fileRowId = file.rowId;
    try {
        scanner.scan(file.path);
        if (scanner.invalidBytes() > 0) ++out.filesNotUtf8;
    } catch (const EGrepCancel&) {
        // The file's row stays as listed; its hits so far are kept.
        if (scanner.invalidBytes() > 0) ++out.filesNotUtf8;
        if (scanner.hitCount() > 0) out.filesWithHits.push_back(file);
        return false;
    } catch (const EFileNotFound& e) {
        ++out.filesUnreadable;
        out.problems.push_back({file.path, e.what(), false});
    }
    m_writer->fileScanned(file, scanner.hitCount());
    if (scanner.hitCount() > 0) out.filesWithHits.push_back(file);
    return true;
}

void TSearchDriver::storeRecords(TFileScan& scanned) {
    // The worker made the records; they get their IDs here, in the order of the files, and go
    // to the writer as they are (the worker gets the writer's emptied buffers back).
    const auto count = static_cast<std::int64_t>(scanned.rowCount());
    if (count == 0) return;
    m_writer->addRecords(m_hits + 1, scanned.records, scanned.recordEnds);
    m_hits += count;
    tick();
}

TSearchDriver::TStored TSearchDriver::storeScanned(TFileScan& scanned, const TListedFile& file,
                                                   TSearchOutcome& out) {
    if (scanned.partsRows > 0) {
        // Its parts are stored: the file is not scanned again. A Stop in it ends the search
        // there with the hits found so far, as in a scan here.
        if (scanned.error) std::rethrow_exception(scanned.error);
        if (scanned.cancelled) {
            storeRecords(scanned);
            if (scanned.notUtf8) ++out.filesNotUtf8;
            if (scanned.hitCount > 0) out.filesWithHits.push_back(file);
            return TStored::EndedIn;
        }
    } else {
        if (scanned.cancelled || scanned.tooLarge || scanned.error) return TStored::ScanHere;
        const auto count = static_cast<std::int64_t>(scanned.rowCount());
        if (m_limitOn && count > 0 && (m_hits + count >= m_maxHits || m_maxHits < 0))
            return TStored::ScanHere;
    }
    storeRecords(scanned);
    if (scanned.notUtf8) ++out.filesNotUtf8;
    if (scanned.unreadable) {
        ++out.filesUnreadable;
        out.problems.push_back({file.path, scanned.reason, false});
    }
    m_writer->fileScanned(file, scanned.hitCount);
    if (scanned.hitCount > 0) out.filesWithHits.push_back(file);
    return TStored::Stored;
}

TSearchOutcome TSearchDriver::run(const TSearchRequest& request,
                                  const std::vector<TCorpusRow>& corpusRows,
                                  const TSearchContext& context, TSearchObserver& observer) {
    TSearchOutcome out;
    struct TRunning {
        TSearchDriver& d;
        explicit TRunning(TSearchDriver& driver) : d(driver) { d.m_running = true; }
        ~TRunning() {
            d.m_running = false;
            d.m_scanner = nullptr;
            d.m_writer = nullptr;
            d.m_observer = nullptr;
        }
    } running(*this);

    m_hits = 0;
    m_limitReached = false;
    m_cancelRequested = false;
    m_observer = &observer;
    m_limitOn = request.limitOn;
    m_maxHits = request.maxHitCount;
    m_refreshInterval = context.refreshInterval;
    m_lastProgress = m_lastRefresh = std::chrono::steady_clock::now();

    TLingScan scanner;
    try {
        configure(scanner, request);
    } catch (const ERegExpParser& e) {
        out.end = TSearchOutcome::TEnd::PatternError;
        out.message = e.what();
        out.errorPosition = e.position();
        return out;
    } catch (const std::exception& e) {
        out.end = TSearchOutcome::TEnd::PatternError;
        out.message = e.what();
        return out;
    }
    m_scanner = &scanner;
    scanner.setMatchEvent([this](TLingScan&, TMatchInfo& info) { onHit(info); });
    const TProgressTick progress{[](void* self) { static_cast<TSearchDriver*>(self)->tick(); },
                                 this};
    scanner.setProgressTick(progress);

    // The file list and the hit table, through the search's own connections; a table that
    // cannot be made ends the search here.
    const auto& folder = context.runFolder;
    TFileInfoTable files;
    THitTable hits;
    TListingTotals totals;
    // The workers scan the files as the listing finds them; their results wait in the pool
    // until the listing is over and the progress can name the file counts.
    // A search on one thread has no workers: the pool scans each file as it is taken, and the
    // writer stores on this thread too.
    std::unique_ptr<TScanPool> pool;
    const bool oneThread = workerCount(context.threads) == 1;
    // A file with more hits than a worker holds comes in parts, each stored as it comes; under
    // a hit limit (at most 99,999 rows) it is scanned again here instead, so that the limit
    // falls where a one-by-one scan puts it.
    TScanPool::TPartSink parts;
    if (!request.limitOn) parts = [this](TFileScan& part) { storeRecords(part); };
    if (context.scanWhileListing)
        pool = std::make_unique<TScanPool>(
            oneThread ? 0 : workerCount(context.threads),
            [&request](TLingScan& s) { configure(s, request); }, m_cancelRequested,
            context.workerFileBytes, parts);
    try {
        files.create(folder);
        observer.listingStarted();
        const auto sets = setsOf(request, corpusRows);
        std::function<void(const TListedFile&)> onListed;
        if (pool) onListed = [&pool](const TListedFile& f) { pool->add(f); };
        totals = listCorpusFiles(sets, context.excludedExtensions, files, progress,
                                 &m_cancelRequested, onListed);
        if (pool) pool->listingDone();
        out.filesListed = totals.fileCount;
        out.problems = totals.problems;
        hits.create(folder);
        // Deletions of the result before are no steps of this one.
        TDeletionLog(folder).clear();
        out.tablesCreated = true;
    } catch (const std::exception& e) {
        m_scanner = nullptr;
        observer.scanEnded();
        out.end = TSearchOutcome::TEnd::Failed;
        out.message = e.what();
        out.hits = 0;
        return out;
    }

    // The driver's connection to the file table goes: the writer holds the table from here on.
    files.close();

    // The scan, by the paths listed (a row keeps only what its field holds of a path).
    {
        THitWriter writer(folder / THitTable::kFileName, folder / TFileInfoTable::kFileName,
                          oneThread ? THitWriter::TThread::Caller : THitWriter::TThread::Own);
        m_writer = &writer;
        std::int64_t fileNo = 0;
        std::int64_t sumKiB = 0;
        // The files whose outcome went to the writer; the rows of the others stay as listed.
        std::size_t reported = 0;
        try {
            for (const auto& file : totals.files) {
                if (m_cancelRequested || m_limitReached) break;
                ++fileNo;
                sumKiB += file.size / 1024;
                observer.fileStarted(fileNo, totals.fileCount,
                                     gaugePercent(sumKiB, totals.totalKiB), file.path);
                observer.hitsFound(m_hits);
                if (m_cancelRequested) break;
                out.lastFileNo = fileNo;
                out.lastFile = file.path;
                out.lastFileDone = false;
                // A worker's result is stored as it stands unless the file is one a one-by-one
                // scan would have ended in (the hit limit inside it, a Stop, a failure) or one
                // whose hits were more than a worker holds: that file is scanned here again, as
                // the one-by-one scan does it.
                if (pool) {
                    const auto index = static_cast<std::size_t>(fileNo - 1);
                    TFileScan* scanned = &pool->take(index);
                    while (scanned->partial) {
                        storeRecords(*scanned);
                        scanned = &pool->take(index);
                    }
                    const TStored stored = storeScanned(*scanned, file, out);
                    if (stored == TStored::EndedIn) break;
                    if (stored == TStored::Stored) {
                        out.lastFileDone = true;
                        reported = static_cast<std::size_t>(fileNo);
                        continue;
                    }
                }
                if (!scanHere(scanner, file, out)) break;
                out.lastFileDone = true;
                reported = static_cast<std::size_t>(fileNo);
            }
            pool.reset();
            writer.filesAsListed(totals.files, reported);
            writer.flush();
        } catch (const std::exception& e) {
            out.end = TSearchOutcome::TEnd::Failed;
            out.message = e.what();
            pool.reset();
            try {
                writer.filesAsListed(totals.files, reported);
                writer.flush();
            } catch (const std::exception&) {
            }
        }
        m_writer = nullptr;
    }
    {
        std::unordered_set<std::string> unreadable;
        for (const TCorpusProblem& p : out.problems)
            if (!p.folder) unreadable.insert(p.path);
        const auto begun = static_cast<std::size_t>(std::max<std::int64_t>(out.lastFileNo, 0));
        out.filesScanned.reserve(std::min(begun, totals.files.size()));
        for (std::size_t i = 0; i < begun && i < totals.files.size(); ++i)
            if (!unreadable.count(totals.files[i].path))
                out.filesScanned.push_back(totals.files[i].path);
    }
    m_scanner = nullptr;
    observer.scanEnded();

    if (out.end != TSearchOutcome::TEnd::Failed) {
        if (m_limitReached)
            out.end = TSearchOutcome::TEnd::LimitReached;
        else if (m_cancelRequested || scanner.cancelled())
            out.end = TSearchOutcome::TEnd::Cancelled;
    }
    // A failed search is not sampled: what it kept is not the result it was asked for.
    try {
        // Every row counted was stored unless the search failed (then the table says what it
        // kept); counting the rows of a large table would read all of it again.
        out.hits = out.end == TSearchOutcome::TEnd::Failed ? hits.recordCount() : m_hits;
        if (out.hits > 0 && context.randomSampling && out.end != TSearchOutcome::TEnd::Failed) {
            if (auto k = observer.randomSampleSize(out.hits)) {
                TDeletionLog log(folder);
                out.hits = reduceToRandomSample(hits, *k, &log);
            }
        }
    } catch (const std::exception& e) {
        out.end = TSearchOutcome::TEnd::Failed;
        out.message = e.what();
    }
    return out;
}

}  // namespace corvex
