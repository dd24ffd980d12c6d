// A whole search against its parts, on the shared generated corpus (page cache warm):
//   storing hits: rows/s of THitWriter beside a bare SQLite insert loop of the same 35-column
//     rows in one transaction (goal: at least 0.8 times the bare rate);
//   a frequent word end to end (listing, scan, records, rows written) against writing its rows
//     alone (goal: at most 1.2 times) — the scan runs while the writer thread stores;
//   a rare word end to end against the scan alone (goal: at most 1.3 times).
// Run: scripts/bench.sh bench_search
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Sqlite.h"
#include "engine/LingScan.h"
#include "engine/MatchInfo.h"
#include "search/HitTable.h"
#include "search/HitWriter.h"
#include "search/SearchDriver.h"
#include "search/SearchRequest.h"
#include "shell/DataModule1.h"
#include "shell/SearchDescription.h"
#include "support/BenchCorpus.h"

using namespace corvex;
using namespace corvex::bench;

namespace {

using TClock = std::chrono::steady_clock;

// The files of the corpus linked into a folder of their own, so that a search can name them.
fs::path linkFiles(const TCorpus& corpus, int count, const fs::path& folder) {
    // Any earlier links are removed first because create_symlink fails when the link already
    // exists. The folder then holds links to the first count corpus files under their own file
    // names, so a search reads the shared corpus without copying it.
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (int i = 0; i < count; ++i)
        fs::create_symlink(corpus.files[static_cast<std::size_t>(i)],
                           folder / fs::path(corpus.files[static_cast<std::size_t>(i)]).filename());
    return folder;
}

// The keyword matches only as a whole word, ignoring case. The pattern comes from
// primaryWordPattern, so it is the one a search builds.
void configureWord(TLingScan& scan, const char* word) {
    scan.primaryKeyword().AsWord = true;
    scan.primaryKeyword().CaseInsensitive = true;
    scan.setPrimaryPattern(primaryWordPattern(word));
}

// The scan alone: every record filled and turned into a row, nothing written.
double scanAlone(const fs::path& folder, const char* word, std::vector<THitRow>* keep) {
    // The files are sorted because directory_iterator order is unspecified. Sorting keeps the scan
    // order, and so the hit ids, the same from run to run.
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder))
        files.push_back(e.path());
    std::sort(files.begin(), files.end());
    TLingScan scan;
    configureWord(scan, word);
    // The ids count up from 1 across all files of this call. The single row is overwritten at each
    // match, and keep receives a copy of it.
    std::int64_t id = 0;
    THitRow row;
    scan.setMatchEvent([&](TLingScan&, TMatchInfo& m) {
        row.id = ++id;
        row.concordanceLine.assign(m.ConcordanceLine.view());
        row.primaryKeyword.assign(m.PrimaryKeyword.view());
        row.lineNo = m.LineNo64;
        row.primaryKeywordBytePos = m.PrimaryKeywordBytePos64;
        // Collocates are numbered 1 to 5 by the record, but the row arrays are indexed 0 to 4.
        for (int n = 1; n <= 5; ++n) {
            row.collocateL[n - 1].assign(m.collocateL(n).view());
            row.collocateR[n - 1].assign(m.collocateR(n).view());
            row.collocateLStartPos[n - 1] = m.collocateLStartPos(n);
            row.collocateRStartPos[n - 1] = m.collocateRStartPos(n);
        }
        row.pkRightDelimiters.assign(m.PKRightDelimiters.view());
        // With keep null every row is still built and then dropped. The timed scan therefore
        // includes filling rows but not storing them.
        if (keep) keep->push_back(row);
    });
    // Listing and setup happen before the clock starts, so only scanning and row filling are
    // timed.
    const auto start = TClock::now();
    for (const auto& f : files)
        scan.scan(f.string());
    return seconds(TClock::now() - start);
}

double bareInsert(const fs::path& folder, const std::vector<THitRow>& rows) {
    // The old file is removed so that Create starts empty. best calls this function twice over the
    // same folder.
    fs::remove(folder / "bare.dat");
    TSqliteDb db(folder / "bare.dat", TSqliteDb::TOpen::Create);
    THitTable::useLargePages(db);
    THitTable::useFastWrites(db);
    db.exec(THitTable::schema("Result"));
    const auto start = TClock::now();
    // All inserts share one transaction. Preparing the statement falls inside the timed part, as
    // it does for the writer.
    db.begin();
    auto insert = db.prepare(THitTable::insertSql("Result"));
    for (const auto& r : rows) {
        // The one prepared statement is reused for every row: it is rebound in place and run
        // again.
        THitTable::bindRowInPlace(insert, r);
        insert.runRebinding();
    }
    db.commit();
    return seconds(TClock::now() - start);
}

double writerInsert(const fs::path& folder, const std::vector<THitRow>& rows) {
    // The table is created and closed outside the timing, so the writer opens a file that already
    // has its schema.
    THitTable table;
    table.create(folder);
    table.close();
    const auto start = TClock::now();
    {
        THitWriter writer(folder / THitTable::kFileName);
        for (const auto& r : rows) {
            writer.next() = r;
            writer.add();
        }
        writer.flush();
    }
    return seconds(TClock::now() - start);
}

struct TEndToEnd {
    double seconds = 0;
    std::int64_t hits = 0;
};

// A whole search runs through TSearchDriver with a data module rooted at home. directPath names
// the folder of linked files, and only driver.run is timed.
TEndToEnd endToEnd(const fs::path& home, const fs::path& corpus, const char* word) {
    TDataModule1 dm(home);
    dm.prepareFolders();
    TSearchDriver driver;
    TSearchRequest r;
    r.primaryText = r.primaryExpanded = word;
    r.directPath = corpus.string();
    TSearchObserver quiet;
    const auto start = TClock::now();
    auto out = driver.run(r, {}, searchContext(dm.document(), dm.settings(), false), quiet);
    TEndToEnd e{seconds(TClock::now() - start), out.hits};
    // Tables are closed and the run folder cleared after the timing. Each repeated call in the
    // rare-word loop therefore starts from an empty run folder.
    dm.document().closeTables();
    dm.document().clearRunFolder();
    return e;
}

// best returns the smallest of times results. If times is zero or less, it returns 1e30.
template <typename F>
double best(int times, F&& f) {
    double b = 1e30;
    for (int i = 0; i < times; ++i)
        b = std::min(b, f());
    return b;
}

}  // namespace

int main() {
    const TCorpus corpus = ensureCorpus();
    // The work folder is cleared at every start so that no earlier links or databases remain.
    const fs::path work = fs::temp_directory_path() / "corvex-bench-search";
    fs::remove_all(work);
    fs::create_directories(work / "home");
    // The frequent word uses the first 30 files, which bounds the number of rows. The rare word
    // uses all kFiles files.
    const fs::path frequentSet = linkFiles(corpus, 30, work / "frequent");
    const fs::path rareSet = linkFiles(corpus, kFiles, work / "rare");
    // This read only warms the page cache, and its time is discarded.
    plainRead(corpus.files);

    std::vector<THitRow> rows;
    // The rows kept from this scan feed both insert measurements, so both write identical rows.
    const double scanFrequent = scanAlone(frequentSet, kFrequent, &rows);
    // Despite its name, this holds the row count as a double, and rows per second is this count
    // over seconds.
    const double rowsMb = static_cast<double>(rows.size());
    std::printf("frequent word \"%s\" in %d files (%.1f MB): %zu hits, scan alone %.2f s\n",
                kFrequent, 30, 30.0 * kFileBytes / 1e6, rows.size(), scanFrequent);

    const double bare = best(2, [&] { return bareInsert(work, rows); });
    const double writer = best(2, [&] { return writerInsert(work, rows); });
    // bare / writer equals the writer's rate over the bare rate. For example, bare 2.0 s and
    // writer 2.5 s give 0.80, which just meets the goal.
    std::printf(
        "storing: bare insert loop %.0f rows/s, THitWriter %.0f rows/s, ratio %.2f "
        "(goal >= 0.8)\n",
        rowsMb / bare, rowsMb / writer, bare / writer);

    // The end-to-end search of the frequent word is compared with the time of writing its rows
    // alone, measured above.
    const auto e2eFrequent = endToEnd(work / "home", frequentSet, kFrequent);
    std::printf(
        "frequent word end to end %.2f s (%lld hits) against writing alone %.2f s: "
        "ratio %.2f (goal <= 1.2)\n",
        e2eFrequent.seconds, static_cast<long long>(e2eFrequent.hits), writer,
        e2eFrequent.seconds / writer);
    // shrink_to_fit releases the rows' memory before the rare-word runs.
    rows.clear();
    rows.shrink_to_fit();

    // Passing nullptr means no rows are kept; only the rare scan's time counts.
    const double scanRare = best(3, [&] { return scanAlone(rareSet, kRare, nullptr); });
    double e2eRare = 1e30;
    std::int64_t rareHits = 0;
    // The smallest time of three runs is kept, and rareHits holds the last run's count.
    for (int i = 0; i < 3; ++i) {
        auto e = endToEnd(work / "home", rareSet, kRare);
        e2eRare = std::min(e2eRare, e.seconds);
        rareHits = e.hits;
    }
    std::printf(
        "rare word \"%s\" in %d files (%.1f MB, %lld hits): end to end %.3f s against "
        "the scan alone %.3f s: ratio %.2f (goal <= 1.3)\n",
        kRare, kFiles, static_cast<double>(corpus.bytes) / 1e6, static_cast<long long>(rareHits),
        e2eRare, scanRare, e2eRare / scanRare);
    fs::remove_all(work);
    return 0;
}
