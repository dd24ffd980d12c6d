#include "search/SearchDriver.h"

#include <exception>

#include "common/Utf8.h"
#include "concordance/RandomSampling.h"
#include "engine/CharTable.h"
#include "engine/EngineErrors.h"
#include "engine/LingRegularExpression.h"
#include "engine/LingScan.h"
#include "engine/MatchInfo.h"
#include "engine/Utf8Pattern.h"
#include "search/CorpusListing.h"
#include "search/HitTable.h"
#include "search/HitWriter.h"
#include "shell/CorpusTable.h"

namespace corvex {

namespace {

// The hit count is reported at most this often; a search reaches its progress points (each hit,
// each 98 KB of text) far more often than a window can show.
constexpr auto kProgressInterval = std::chrono::milliseconds(30);

void copyWord(std::string& to, std::string_view from) {
    to.assign(from.data(), from.size());
}

// UTF-8 text is cut to its field at a character boundary here; the table would cut bytes.
void copyField(std::string& to, std::string_view from, std::size_t size, bool utf8) {
    copyWord(to, utf8 ? utf8Prefix(from, size) : from);
}

void fillRow(THitRow& r, const TMatchInfo& m, std::int64_t id, std::int64_t fileId, bool utf8) {
    r.id = id;
    r.mark = false;
    copyWord(r.concordanceLine, m.ConcordanceLine);
    r.fileId = fileId;
    r.lineNo = m.LineNo64;
    r.filePos = 0;
    copyField(r.primaryKeyword, m.PrimaryKeyword, THitTable::kKeywordSize, utf8);
    r.primaryKeywordBytePos = m.PrimaryKeywordBytePos64;
    copyField(r.secondaryKeyword, m.SecondaryKeyword, THitTable::kKeywordSize, utf8);
    r.secondaryKeywordPos = m.SecondaryKeywordPos;
    r.secondaryKeywordLinePos = m.SecondaryKeywordLinePos;
    r.wordCountBetweenKeywords = m.WordCountBetweenKeywords;
    r.hasUserNote = false;
    r.userNote.clear();
    for (int n = 1; n <= kCollocatesPerSide; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        copyField(r.collocateL[i], m.collocateL(n), THitTable::kCollocateSize, utf8);
        r.collocateLStartPos[i] = m.collocateLStartPos(n);
        copyField(r.collocateR[i], m.collocateR(n), THitTable::kCollocateSize, utf8);
        r.collocateRStartPos[i] = m.collocateRStartPos(n);
    }
    r.corpusNo = 0;
    copyField(r.pkRightDelimiters, m.PKRightDelimiters, THitTable::kDelimitersSize, utf8);
}

std::vector<TCorpusSet> setsOf(const TSearchRequest& request,
                               const std::vector<TCorpusRow>& corpusRows) {
    if (!request.directMode) return corpusSetsOf(corpusRows);
    return {TCorpusSet{"Direct", request.directPath, request.includeSubfolders,
                       request.scanBlock == TScanBlock::sbSentence}};
}

}  // namespace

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
        check.setPattern(fold ? corvex::fold(pattern) : pattern);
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

// A UTF-8 keyword as bytes; its syntax errors are reported by the translation at their place
// in the text as typed, `prefix` bytes of wrapper before it taken off.
std::string translated(const std::string& text, bool caseInsensitive, bool ignoreAccent,
                       std::size_t prefix, std::size_t keywordSize) {
    std::string out;
    withKeywordPosition(prefix, keywordSize, [&] {
        out = TUtf8Pattern::translate(text, {caseInsensitive, ignoreAccent});
    });
    return out;
}

// The UTF-8 scan: patterns translated and wrapped, nothing folded by the scanner.
void configureUtf8(TLingScan& scanner, const TSearchRequest& r) {
    scanner.setUtf8(true);
    auto& primary = scanner.primaryKeyword();
    primary.CaseInsensitive = r.primaryCaseInsensitive;
    primary.AsWord = true;
    primary.ExcludedString.clear();
    if (r.primaryExcludedOn && !r.primaryExcludedExpanded.empty()) {
        primary.ExcludedString =
            translated(excludedPattern(r.primaryExcludedExpanded), r.primaryCaseInsensitive, false,
                       1, r.primaryExcludedExpanded.size());
        checkPattern(primary.ExcludedString, false, 0, primary.ExcludedString.size());
    }
    const std::string keyword = translated(r.primaryExpanded, r.primaryCaseInsensitive,
                                           r.primaryIgnoreAccent, 0, r.primaryExpanded.size());
    scanner.setPrimaryPattern(primaryWordPatternUtf8(keyword));

    auto& secondary = scanner.secondaryKeyword();
    secondary = TSecondaryKeyword{};
    secondary.ScanBlock = r.scanBlock;
    if (r.secondaryExpanded.empty()) return;
    secondary.CaseInsensitive = r.secondaryCaseInsensitive;
    secondary.Keyword = secondaryWordPatternUtf8(
        translated(r.secondaryExpanded, r.secondaryCaseInsensitive, r.secondaryIgnoreAccent, 0,
                   r.secondaryExpanded.size()));
    checkPattern(secondary.Keyword, false, 0, secondary.Keyword.size());
    secondary.AsWord = true;
    if (r.secondaryExcludedOn && !r.secondaryExcludedExpanded.empty()) {
        secondary.ExcludedString =
            translated(excludedPattern(r.secondaryExcludedExpanded), r.secondaryCaseInsensitive,
                       false, 1, r.secondaryExcludedExpanded.size());
        checkPattern(secondary.ExcludedString, false, 0, secondary.ExcludedString.size());
    }
}

}  // namespace

void TSearchDriver::configure(TLingScan& scanner, const TSearchRequest& r) {
    scanner.setRightCollocateMode(r.afterFirstWordOfPK ? 0 : 1);
    if (r.textEncoding == TTextEncoding::Utf8) {
        configureUtf8(scanner, r);
        configureSecondaryRange(scanner.secondaryKeyword(), r);
        return;
    }
    scanner.setUtf8(false);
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
    fillRow(m_writer->next(), info, m_hits, m_fileRowId, m_scanner->utf8());
    m_writer->add();
    if (m_limitOn && (m_hits >= m_maxHits || m_maxHits < 0)) {
        m_limitReached = true;
        m_scanner->cancel();
    }
    tick();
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
    try {
        files.create(folder);
        observer.listingStarted();
        const auto sets = setsOf(request, corpusRows);
        totals =
            listCorpusFiles(sets, context.excludedExtensions, files, progress, &m_cancelRequested);
        out.filesListed = totals.fileCount;
        out.problems = totals.problems;
        hits.create(folder);
        out.tablesCreated = true;
    } catch (const std::exception& e) {
        m_scanner = nullptr;
        observer.scanEnded();
        out.end = TSearchOutcome::TEnd::Failed;
        out.message = e.what();
        out.hits = 0;
        return out;
    }

    // The scan, by the paths listed (a row keeps only what its field holds of a path).
    {
        THitWriter writer(folder / THitTable::kFileName);
        m_writer = &writer;
        std::int64_t fileNo = 0;
        std::int64_t sumKiB = 0;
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
                scanner.setScanBlock(file.sentence ? TScanBlock::sbSentence : TScanBlock::sbLine);
                m_fileRowId = file.rowId;
                try {
                    scanner.scan(file.path);
                    if (scanner.invalidBytes() > 0) ++out.filesNotUtf8;
                } catch (const EGrepCancel&) {
                    // The file's row stays as listed; its hits so far are kept.
                    if (scanner.invalidBytes() > 0) ++out.filesNotUtf8;
                    if (scanner.hitCount() > 0) out.filesWithHits.push_back(file);
                    break;
                } catch (const EFileNotFound& e) {
                    ++out.filesUnreadable;
                    out.problems.push_back({file.path, e.what(), false});
                }
                if (scanner.hitCount() > 0) {
                    files.setHitCount(file.rowId, scanner.hitCount());
                    out.filesWithHits.push_back(file);
                } else {
                    files.deleteRow(file.rowId);
                }
                out.lastFileDone = true;
            }
            writer.flush();
        } catch (const std::exception& e) {
            out.end = TSearchOutcome::TEnd::Failed;
            out.message = e.what();
            try {
                writer.flush();
            } catch (const std::exception&) {
            }
        }
        m_writer = nullptr;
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
        out.hits = hits.recordCount();
        if (out.hits > 0 && context.randomSampling && out.end != TSearchOutcome::TEnd::Failed) {
            if (auto k = observer.randomSampleSize(out.hits))
                out.hits = reduceToRandomSample(hits, *k);
        }
    } catch (const std::exception& e) {
        out.end = TSearchOutcome::TEnd::Failed;
        out.message = e.what();
    }
    return out;
}

}  // namespace corvex
