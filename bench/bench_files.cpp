// Searches over many small files: 225 MB of English-like text in 16,000 files of about 14 KB
// (the corpus of bench_wordlist), whole searches through the search driver (listing, scan, both
// tables written), each against its reference measured in the same run, page cache warm:
//   (1) a rare as-word word on one thread   against `grep -r -c -w -F` (goal: at least as fast)
//   (2) "the" on every core                 against one thread, the whole search on it
//                                            (goal: >= 1.6 times, tables identical)
//   (3) "the" storing rows                  against a bare SQLite insert loop of the same rows,
//                                            bound and paged as the search's writer does it
//                                            (goal: >= 0.8 times its rows/s)
// For (2), the parts of a frequent word's search are timed alone: the scan, filling the rows,
// storing them by binding each value (the reference of (3)), making their table records (the
// workers' part in a search) and storing those through the hit writer.
// Also shown, where installed: `rg -c -w -F` on every core, the mark to approach. The load
// average is printed at the start and the end: the machine may be shared.
// Run: scripts/bench.sh bench_files (or build-release/bench/bench_files).
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/Sqlite.h"
#include "common/TableImage.h"
#include "engine/LingScan.h"
#include "engine/MatchInfo.h"
#include "search/CorpusListing.h"
#include "search/HitTable.h"
#include "search/HitWriter.h"
#include "search/SearchDriver.h"
#include "search/SearchRequest.h"
#include "shell/DataModule1.h"
#include "shell/SearchDescription.h"
#include "support/BenchCorpus.h"
#include "support/SmallFilesCorpus.h"

using namespace corvex;
using namespace corvex::bench;

namespace {

using TClock = std::chrono::steady_clock;

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

// User and system time so far of this process (RUSAGE_SELF, every thread) or of its waited-for
// children (RUSAGE_CHILDREN): a loaded machine distorts it less than the wall time.
double cpuSeconds(int who) {
    rusage u{};
    ::getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct TSearchRun {
    double seconds = 0;
    double cpu = 0;
    std::int64_t hits = 0;
    std::vector<std::string> rows;  // Result and FileInfo rows, when kept
};

std::vector<std::string> tableRows(const fs::path& file, const char* sql) {
    TSqliteDb db(file, TSqliteDb::TOpen::ReadWrite);
    std::vector<std::string> rows;
    auto select = db.prepare(sql);
    while (select.step())
        rows.push_back(select.columnText(0));
    return rows;
}

TSearchRun search(const fs::path& home, const fs::path& corpus, const char* word, int threads,
                  bool keepRows) {
    TDataModule1 dm(home);
    dm.prepareFolders();
    TSearchDriver driver;
    TSearchRequest r;
    r.primaryText = r.primaryExpanded = word;
    r.primaryCaseInsensitive = true;
    r.directPath = (corpus / "*.txt").string();
    r.includeSubfolders = true;
    TSearchObserver quiet;
    TSearchContext context = searchContext(dm.document(), dm.settings(), false);
    context.threads = threads;
    const double cpu = cpuSeconds(RUSAGE_SELF);
    const auto start = TClock::now();
    const TSearchOutcome out = driver.run(r, {}, context, quiet);
    TSearchRun run{seconds(TClock::now() - start), cpuSeconds(RUSAGE_SELF) - cpu, out.hits, {}};
    if (keepRows) {
        const fs::path folder = dm.document().runFolder().runFolder();
        std::string all;
        for (const auto& c : THitTable::fieldNames())
            all += (all.empty() ? "quote(" : " || '|' || quote(") + c + ")";
        run.rows = tableRows(folder / THitTable::kFileName,
                             ("SELECT " + all + " FROM Result ORDER BY ID").c_str());
        for (auto& f : tableRows(folder / TFileInfoTable::kFileName,
                                 "SELECT ID || '|' || ifFile || '|' || FileName || '|' || "
                                 "FileSize || '|' || HitCount || '|' || ScanBlockSentence "
                                 "FROM FileInfo ORDER BY ID"))
            run.rows.push_back(std::move(f));
    }
    dm.document().closeTables();
    dm.document().clearRunFolder();
    return run;
}

TSearchRun bestSearch(int times, const fs::path& home, const fs::path& corpus, const char* word,
                      int threads) {
    TSearchRun best;
    for (int i = 0; i < times; ++i) {
        TSearchRun r = search(home, corpus, word, threads, false);
        if (i == 0 || r.seconds < best.seconds) best = std::move(r);
    }
    return best;
}

struct TToolRun {
    double seconds = 1e30;
    double cpu = 1e30;
    long long count = 0;
    bool ran = false;
};

// A counting tool over the folder; the count is the sum of its per-file counts.
TToolRun runTool(const std::string& command, int times) {
    TToolRun best;
    for (int i = 0; i < times; ++i) {
        const double cpu = cpuSeconds(RUSAGE_CHILDREN);
        const auto start = TClock::now();
        FILE* p = ::popen(command.c_str(), "r");
        if (!p) return best;
        long long sum = 0;
        char line[4096];
        while (std::fgets(line, sizeof line, p)) {
            const std::string l(line);
            const auto colon = l.rfind(':');
            sum += std::atoll(l.c_str() + (colon == std::string::npos ? 0 : colon + 1));
        }
        const int status = ::pclose(p);
        const double s = seconds(TClock::now() - start);
        if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1) return best;
        best.ran = true;
        best.count = sum;
        best.seconds = std::min(best.seconds, s);
        best.cpu = std::min(best.cpu, cpuSeconds(RUSAGE_CHILDREN) - cpu);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> files = ensureWordListCorpus();
    const fs::path corpus = wordListFolder();
    const fs::path work = fs::temp_directory_path() / "corvex-bench-files";
    fs::remove_all(work);
    fs::create_directories(work / "home");
    if (argc == 4 && std::string_view(argv[1]) == "--search") {
        // One search repeated, nothing else: for a profiler's run.
        // bench_files --search WORD THREADS (0: every core)
        for (int i = 0; i < 3; ++i) {
            const TSearchRun r = search(work / "home", corpus, argv[2], std::atoi(argv[3]), false);
            std::printf("%lld hits: %.3f s, processor time %.3f s\n",
                        static_cast<long long>(r.hits), r.seconds, r.cpu);
        }
        return 0;
    }
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::printf("%d files, %.0f MB, %u cores; load average at the start: %s\n", kWordListFiles,
                static_cast<double>(kWordListFiles) * kWordListFileBytes / 1e6, cores,
                loadAverage().c_str());
    plainRead(files);
    const double mb = static_cast<double>(kWordListFiles) * kWordListFileBytes / 1e6;
    const std::string dir = "'" + corpus.string() + "'";

    // The listing alone (folders walked, FileInfo rows written): the part of a search that the
    // scan waits for.
    double listingSeconds = 1e30;
    for (int i = 0; i < 3; ++i) {
        const fs::path folder = work / "listing";
        fs::create_directories(folder);
        const auto start = TClock::now();
        TFileInfoTable table;
        table.create(folder);
        const TListingTotals totals = listCorpusFiles(
            {TCorpusSet{"Direct", (corpus / "*.txt").string(), true, false}}, "", table, {});
        table.close();
        listingSeconds = std::min(listingSeconds, seconds(TClock::now() - start));
        if (totals.fileCount != kWordListFiles)
            std::printf("listing: %lld files?\n", static_cast<long long>(totals.fileCount));
        fs::remove_all(folder);
    }

    // (1) The rare word, one thread, against grep.
    const TSearchRun rare = bestSearch(3, work / "home", corpus, kRare, 1);
    const TToolRun grep = runTool(
        "LC_ALL=C grep -r -c -w -F -e " + std::string(kRare) + " " + dir + " --include='*.txt'", 3);
    const TToolRun grepI = runTool(
        "LC_ALL=C grep -r -c -w -F -i -e " + std::string(kRare) + " " + dir + " --include='*.txt'",
        3);
    std::printf(
        "(1) rare \"%s\", one thread: %.3f s (%.0f MB/s, %lld hits); grep -r -c -w -F %.3f s "
        "(%lld lines; with -i %.3f s): ratio %.2f (goal >= 1.0) %s\n"
        "    processor time: corvex %.3f s, grep %.3f s: ratio %.2f\n"
        "    the listing alone: %.3f s (%.0f%% of the search)\n",
        kRare, rare.seconds, mb / rare.seconds, static_cast<long long>(rare.hits), grep.seconds,
        grep.count, grepI.seconds, grep.seconds / rare.seconds,
        grep.seconds / rare.seconds >= 1.0 ? "met" : "NOT MET", rare.cpu, grep.cpu,
        grep.cpu / rare.cpu, listingSeconds, 100 * listingSeconds / rare.seconds);
    const TToolRun rg =
        runTool("rg -c -w -F -i -g '*.txt' -e " + std::string(kRare) + " " + dir, 3);
    const TToolRun rgCase =
        runTool("rg -c -w -F -g '*.txt' -e " + std::string(kRare) + " " + dir, 3);
    if (rg.ran) {
        const TSearchRun rareAll = bestSearch(3, work / "home", corpus, kRare, 0);
        std::printf(
            "    rg -c -w -F on every core %.3f s (%lld lines; with -i %.3f s); corvex on every "
            "core %.3f s: ratio %.2f\n",
            rgCase.seconds, rgCase.count, rg.seconds, rareAll.seconds,
            rgCase.seconds / rareAll.seconds);
    } else {
        std::printf("    rg: not installed\n");
    }

    // (2) "the" on every core against one thread, tables compared.
    const TSearchRun one = search(work / "home", corpus, kFrequent, 1, true);
    const TSearchRun all = search(work / "home", corpus, kFrequent, 0, true);
    const bool same = one.rows == all.rows;
    const TSearchRun oneBest = bestSearch(2, work / "home", corpus, kFrequent, 1);
    const TSearchRun allBest = bestSearch(2, work / "home", corpus, kFrequent, 0);
    const double speedup = oneBest.seconds / allBest.seconds;
    std::printf(
        "(2) \"%s\" (%lld hits): one thread %.2f s, every core %.2f s: %.2f times (goal >= 1.6) "
        "%s; tables %s\n",
        kFrequent, static_cast<long long>(one.hits), oneBest.seconds, allBest.seconds, speedup,
        speedup >= 1.6 ? "met" : "NOT MET", same ? "identical" : "DIFFERENT");
    std::printf("    processor time: one thread %.2f s, every core %.2f s\n", oneBest.cpu,
                allBest.cpu);
    {
        // Where the time of a frequent word goes, each part alone on one thread: scanning with the
        // scanner's own work per hit (its concordance line and collocates), filling the hit
        // rows from it, and storing them (below: the bare insert loop).
        TSearchRequest r;
        r.primaryText = r.primaryExpanded = kFrequent;
        r.primaryCaseInsensitive = true;
        double scanOnly = 0, withRows = 0;
        for (const bool rows : {false, true}) {
            TLingScan scan;
            TSearchDriver::configure(scan, r);
            THitRow row;
            std::int64_t n = 0;
            scan.setMatchEvent([&](TLingScan&, TMatchInfo& m) {
                ++n;
                if (rows) fillHitRow(row, m, n, 1, TTextEncoding::Latin1);
            });
            const auto start = TClock::now();
            for (const auto& f : files)
                scan.scan(f);
            (rows ? withRows : scanOnly) = seconds(TClock::now() - start);
        }
        std::printf("    one thread each: scan %.2f s, filling the rows %.2f s more", scanOnly,
                    withRows - scanOnly);
    }

    // (3) Storing: the search's rows per second against a bare insert loop of the same rows.
    {
        const fs::path bare = work / "bare.dat";
        TSqliteDb db(bare, TSqliteDb::TOpen::Create);
        THitTable::useLargePages(db);
        THitTable::useFastWrites(db);
        db.exec(THitTable::schema("Result"));
        std::vector<THitRow> rows;
        {
            TDataModule1 dm(work / "home");
            dm.prepareFolders();
            TSearchDriver driver;
            TSearchRequest r;
            r.primaryText = r.primaryExpanded = kFrequent;
            r.primaryCaseInsensitive = true;
            r.directPath = (corpus / "*.txt").string();
            r.includeSubfolders = true;
            TSearchObserver quiet;
            driver.run(r, {}, searchContext(dm.document(), dm.settings(), false), quiet);
            THitTable t;
            t.open(dm.document().runFolder().runFolder());
            rows = t.rows();
            t.close();
            dm.document().closeTables();
            dm.document().clearRunFolder();
        }
        const auto start = TClock::now();
        db.begin();
        auto insert = db.prepare(THitTable::insertSql("Result"));
        for (const auto& row : rows) {
            THitTable::bindRowInPlace(insert, row);
            insert.runRebinding();
        }
        db.commit();
        const double bareSeconds = seconds(TClock::now() - start);
        // The writer's way: the records made (by the workers, in a search), then handed to the
        // hit writer, which lays them out as the table's pages and writes them into the file
        // batch by batch (the storing thread's part).
        double makeSeconds = 0, copySeconds = 0;
        {
            TRecordBuilder builder;
            std::string record;
            auto at = TClock::now();
            for (const auto& row : rows) {
                record.clear();
                THitTable::appendRecord(builder, row, record);
            }
            makeSeconds = seconds(TClock::now() - at);
            const fs::path folder = work / "copied";
            fs::create_directories(folder);
            THitTable table;
            table.create(folder);
            table.close();
            at = TClock::now();
            {
                THitWriter writer(folder / THitTable::kFileName);
                for (const auto& row : rows) {
                    record.clear();
                    THitTable::appendRecord(builder, row, record);
                    writer.addRecord(row.id, record);
                }
                writer.flush();
            }
            copySeconds = seconds(TClock::now() - at);
            fs::remove_all(folder);
        }
        std::printf(
            ", storing them (bind and step) %.2f s; the writer's way: making the records %.2f s "
            "(the workers' part), made and stored through the hit writer %.2f s\n",
            bareSeconds, makeSeconds, copySeconds);
        const double bareRate = static_cast<double>(rows.size()) / bareSeconds;
        const double searchRate = static_cast<double>(allBest.hits) / allBest.seconds;
        std::printf(
            "(3) storing: the whole search %.0f rows/s (every core), a bare insert loop %.0f "
            "rows/s: ratio %.2f (goal >= 0.8) %s\n",
            searchRate, bareRate, searchRate / bareRate,
            searchRate / bareRate >= 0.8 ? "met" : "NOT MET");
    }
    std::printf("load average at the end: %s\n", loadAverage().c_str());
    fs::remove_all(work);
    return 0;
}
