#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "common/Sqlite.h"
#include "search/HitTable.h"
#include "search/SearchDriver.h"
#include "shell/DataModule1.h"
#include "shell/SearchDescription.h"
#include "support/TempDir.h"

using namespace corvex;
namespace fs = std::filesystem;

namespace {

// Many small files and a few that need more than one window: some without the word, one
// empty, words in varied cases, sentences over line ends.
void writeCorpus(const fs::path& folder) {
    static const char* words[] = {"the", "sat", "on", "a",   "mat.", "dog", "ran",  "and",
                                  "of",  "to",  "is", "it!", "mill", "Cat", "cat,", "CAT"};
    std::mt19937 gen(42);
    fs::create_directories(folder);
    for (int f = 0; f < 150; ++f) {
        std::string text;
        const std::size_t size = f % 50 == 7 ? 120000 : 200 + gen() % 2000;
        // One word in about 60 is a cat, none in every fourth file.
        const bool withCats = f % 4 != 1;
        while (text.size() < size) {
            const auto draw = gen() % 260;
            const char* w = words[draw < 256 ? draw % 13 : 13 + draw % 3];
            if (!withCats && draw >= 256) continue;
            text += w;
            text += gen() % 9 == 0 ? "\r\n" : " ";
        }
        if (f == 30) text.clear();
        char name[32];
        std::snprintf(name, sizeof name, "f%03d.txt", f);
        std::ofstream(folder / name, std::ios::binary) << text;
    }
}

// UTF-8 text: accented and wide words (some longer than a collocate's field, so they are cut
// at a character boundary), and every eleventh file (8 of them) with bytes that are not UTF-8.
void writeUtf8Corpus(const fs::path& folder) {
    static const char* words[] = {"the",
                                  "naïve",
                                  "Straße",
                                  "ωμέγα",
                                  "日本語の",
                                  "and",
                                  "été",
                                  "of",
                                  "ÇÀÉÎÕÜ",
                                  "to",
                                  "aąęłńóśźżąęłńóśźż",  // 33 bytes
                                  "Café",
                                  "café",
                                  "CAFÉ"};
    std::mt19937 gen(7);
    fs::create_directories(folder);
    for (int f = 0; f < 90; ++f) {
        std::string text = f % 11 == 3 ? "\xe6\x97 " : "";
        const std::size_t size = f % 40 == 5 ? 110000 : 200 + gen() % 1500;
        while (text.size() < size) {
            const auto draw = gen() % 60;
            text += words[draw < 57 ? draw % 11 : 11 + draw % 3];
            if (f % 11 == 3 && gen() % 50 == 0) text += gen() % 2 ? "\xff" : "\xc3";
            text += gen() % 9 == 0 ? "\n" : " ";
        }
        char name[32];
        std::snprintf(name, sizeof name, "u%03d.txt", f);
        std::ofstream(folder / name, std::ios::binary) << text;
    }
}

// Every row of a table, each value with its type, in ID order.
std::vector<std::string> dump(const fs::path& file, const std::string& table) {
    TSqliteDb db;
    db.open(file, TSqliteDb::TOpen::ReadWrite);
    std::string columns;
    auto info = db.prepare("PRAGMA table_info(" + table + ")");
    while (info.step())
        columns += std::string(columns.empty() ? "" : " || '|' || ") + "typeof(" +
                   info.columnText(1) + ") || ':' || quote(" + info.columnText(1) + ")";
    info = TSqliteStmt();
    std::vector<std::string> rows;
    auto select = db.prepare("SELECT " + columns + " FROM " + table + " ORDER BY ID");
    while (select.step())
        rows.push_back(select.columnText(0));
    return rows;
}

// What a search leaves and says: its two tables, its outcome and its progress calls.
struct TRun {
    std::vector<std::string> hits, files, progress;
    std::string outcome;
    std::int64_t notUtf8 = 0;
};

struct TProgress : TSearchObserver {
    std::vector<std::string> calls;
    std::int64_t stopAtFile = 0;
    TSearchDriver* driver = nullptr;
    void fileStarted(std::int64_t fileNo, std::int64_t fileCount, int percent,
                     const std::string& path) override {
        calls.push_back(std::to_string(fileNo) + "/" + std::to_string(fileCount) + " " +
                        std::to_string(percent) + "% " + fs::path(path).filename().string());
        if (fileNo == stopAtFile) driver->cancel();
    }
};

// threads 0: the plain one-by-one scan on the search's thread, after the listing.
constexpr int kPlain = 0;

TRun search(const TSearchRequest& request, int threads, std::int64_t stopAfter = -1,
            std::size_t workerFileBytes = TSearchContext{}.workerFileBytes) {
    test::TTempDir home;
    TDataModule1 dm(home.path());
    dm.prepareFolders();
    TSearchDriver driver;
    TProgress progress;
    progress.driver = &driver;
    // Stop after the Nth file: the request comes as file N+1 is about to start.
    if (stopAfter >= 0) progress.stopAtFile = stopAfter + 1;
    TSearchContext context = searchContext(dm.document(), dm.settings(), false);
    context.threads = threads;
    context.scanWhileListing = threads != kPlain;
    context.workerFileBytes = workerFileBytes;
    const TSearchOutcome out = driver.run(request, {}, context, progress);
    TRun r;
    const fs::path folder = dm.document().runFolder().runFolder();
    r.hits = dump(folder / THitTable::kFileName, "Result");
    r.files = dump(folder / TFileInfoTable::kFileName, "FileInfo");
    r.progress = progress.calls;
    r.outcome = std::to_string(static_cast<int>(out.end)) + " hits " + std::to_string(out.hits) +
                " last " + std::to_string(out.lastFileNo) + (out.lastFileDone ? " done " : " in ") +
                fs::path(out.lastFile).filename().string() + " with hits";
    for (const auto& f : out.filesWithHits)
        r.outcome += " " + std::to_string(f.rowId);
    r.notUtf8 = out.filesNotUtf8;
    r.outcome += " problems " + std::to_string(out.problems.size()) + " not UTF-8 " +
                 std::to_string(out.filesNotUtf8);
    return r;
}

void expectSame(const TRun& one, const TRun& many, const std::string& what) {
    EXPECT_EQ(many.outcome, one.outcome) << what;
    EXPECT_EQ(many.progress, one.progress) << what;
    ASSERT_EQ(many.hits.size(), one.hits.size()) << what;
    EXPECT_TRUE(many.hits == one.hits) << what;
    EXPECT_EQ(many.files, one.files) << what;
}

}  // namespace

// The tables, the outcome and the progress of a search are those of the plain one-by-one scan
// on one thread (no workers, the rows stored on the search's thread) and with many workers, whole,
// under a hit limit (inside a file, at a file's last hit) and with Stop.
TEST(ParallelSearch, ManyWorkersGiveTheTablesOfOne) {
    test::TTempDir corpus;
    writeCorpus(corpus.path());
    TSearchRequest plain;
    plain.primaryText = plain.primaryExpanded = "cat";
    plain.primaryCaseInsensitive = true;
    plain.directPath = corpus.path().string();
    TSearchRequest secondary = plain;
    secondary.secondaryText = secondary.secondaryExpanded = "dog";
    secondary.secondaryCaseInsensitive = true;
    secondary.scanBlock = TScanBlock::sbSentence;

    test::TTempDir utf8Corpus;
    writeUtf8Corpus(utf8Corpus.path());
    TSearchRequest utf8 = plain;
    utf8.primaryText = utf8.primaryExpanded = "café";
    utf8.textEncoding = TTextEncoding::Utf8;
    utf8.directPath = utf8Corpus.path().string();

    for (const auto& [name, request] :
         {std::pair{"cat", plain}, std::pair{"cat+dog", secondary}, std::pair{"café", utf8}}) {
        const TRun one = search(request, kPlain);
        ASSERT_GT(one.hits.size(), 500u) << name;
        ASSERT_GT(one.files.size(), 50u) << name;
        if (request.textEncoding == TTextEncoding::Utf8) {
            ASSERT_EQ(one.notUtf8, 8) << name;
        }
        for (int threads : {1, 2, 3, 8})
            expectSame(one, search(request, threads),
                       std::string(name) + " threads " + std::to_string(threads));
        // Files whose hits are more than a worker holds (any hit at all; a few KB of records)
        // come in parts (under a hit limit, below, they are scanned again by the search).
        for (int threads : {1, 2})
            for (std::size_t bytes : {std::size_t{1}, std::size_t{4096}})
                expectSame(one, search(request, threads, -1, bytes),
                           std::string(name) + " threads " + std::to_string(threads) + " holding " +
                               std::to_string(bytes) + " bytes");

        // Limits: the first hit, inside a file, the last hit of the third file with hits, and
        // more than there are.
        // A FileInfo row is "type:ID|type:ifFile|type:FileName|type:FileSize|type:HitCount|...".
        const auto hitCountOf = [](const std::string& row) {
            std::size_t p = 0;
            for (int i = 0; i < 4; ++i)
                p = row.find('|', p) + 1;
            return std::stoll(row.substr(row.find(':', p) + 1));
        };
        std::int64_t third = 0;
        for (std::size_t i = 1, seen = 0; i < one.files.size() && seen < 3; ++i)
            if (const auto n = hitCountOf(one.files[i]); n > 0) third += n, ++seen;
        ASSERT_GT(third, 7) << name;
        for (std::int64_t limit : std::initializer_list<std::int64_t>{1, 7, third, 99999}) {
            TSearchRequest limited = request;
            limited.limitOn = true;
            limited.maxHitCount = static_cast<int>(limit);
            const TRun limitedOne = search(limited, kPlain);
            for (int threads : {1, 2})
                expectSame(limitedOne, search(limited, threads),
                           std::string(name) + " limit " + std::to_string(limit) + " threads " +
                               std::to_string(threads));
        }
        for (std::int64_t stopAfter : {0, 1, 40, 149}) {
            const TRun stoppedOne = search(request, kPlain, stopAfter);
            for (int threads : {1, 3})
                expectSame(stoppedOne, search(request, threads, stopAfter),
                           std::string(name) + " stop after " + std::to_string(stopAfter) +
                               " threads " + std::to_string(threads));
        }
    }
}

// A file with more hits than a worker holds comes in parts, each stored as it comes; a Stop while
// its parts come keeps them and the hits after them so far, ends the search in that file (its row
// as listed, like the rows of the files after it) and never scans it again: the IDs run on
// without a gap or a repeat, on one thread and with workers.
TEST(ParallelSearch, AStopInAFileStoredInPartsKeepsThePartsAndEndsThere) {
    test::TTempDir corpus;
    corpus.write("a.txt", "a cat here, a cat there.\n");
    std::string big;
    for (int i = 0; i < 400000; ++i)
        big += "the cat sat on the mat.\n";
    corpus.write("b.txt", big);
    corpus.write("c.txt", "one more cat.\n");
    for (int threads : {1, 2}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        test::TTempDir home;
        TDataModule1 dm(home.path());
        dm.prepareFolders();
        TSearchDriver driver;
        // Stop at the first progress point inside the large file.
        struct TStopInB : TSearchObserver {
            TSearchDriver* driver = nullptr;
            bool inB = false;
            void fileStarted(std::int64_t fileNo, std::int64_t, int, const std::string&) override {
                inB = fileNo == 2;
            }
            void hitsFound(std::int64_t hits) override {
                if (inB && hits > 2) driver->cancel();
            }
        } observer;
        observer.driver = &driver;
        TSearchRequest request;
        request.primaryText = request.primaryExpanded = "cat";
        request.directPath = corpus.path().string();
        TSearchContext context = searchContext(dm.document(), dm.settings(), false);
        context.threads = threads;
        context.workerFileBytes = 16 * 1024;
        const TSearchOutcome out = driver.run(request, {}, context, observer);
        EXPECT_EQ(out.end, TSearchOutcome::TEnd::Cancelled);
        EXPECT_EQ(out.lastFileNo, 2);
        EXPECT_FALSE(out.lastFileDone);
        // The file it ended in counts among the files with hits, as in a one-by-one scan.
        ASSERT_EQ(out.filesWithHits.size(), 2u);
        EXPECT_EQ(out.filesWithHits.back().rowId, 3);

        const fs::path folder = dm.document().runFolder().runFolder();
        TSqliteDb hits(folder / THitTable::kFileName, TSqliteDb::TOpen::ReadWrite);
        {
            auto check = hits.prepare("PRAGMA integrity_check");
            ASSERT_TRUE(check.step());
            EXPECT_EQ(check.columnText(0), "ok");
        }
        EXPECT_EQ(hits.queryInt("SELECT COUNT(*) FROM Result"), out.hits);
        EXPECT_EQ(hits.queryInt("SELECT MAX(ID) - MIN(ID) + 1 FROM Result"), out.hits);
        const std::int64_t inB = hits.queryInt("SELECT COUNT(*) FROM Result WHERE FileID = 3");
        // More than a part (about 50 rows of 340 bytes), fewer than all.
        EXPECT_GT(inB, 60);
        EXPECT_LT(inB, 400000);
        // Each hit once: the file is not scanned again after its parts.
        EXPECT_EQ(hits.queryInt("SELECT COUNT(DISTINCT LineNo) FROM Result WHERE FileID = 3"), inB);
        EXPECT_EQ(hits.queryInt("SELECT COUNT(*) FROM Result WHERE FileID = 2"), 2);
        EXPECT_EQ(hits.queryInt("SELECT COUNT(*) FROM Result WHERE FileID = 4"), 0);
        EXPECT_EQ(dump(folder / TFileInfoTable::kFileName, "FileInfo").size(), 4u);
        TSqliteDb files(folder / TFileInfoTable::kFileName, TSqliteDb::TOpen::ReadWrite);
        EXPECT_EQ(files.queryInt("SELECT HitCount FROM FileInfo WHERE ID = 2"), 2);
        EXPECT_EQ(files.queryInt("SELECT SUM(HitCount) FROM FileInfo WHERE ID > 2"), 0);
    }
}
