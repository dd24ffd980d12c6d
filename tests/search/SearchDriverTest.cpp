#include <gtest/gtest.h>

#include <filesystem>

#include "search/SearchDriver.h"
#include "search/HitTable.h"
#include "shell/CorpusTable.h"
#include "shell/DataModule1.h"
#include "shell/DocumentInfo.h"
#include "support/TempDir.h"

using namespace corvex;

namespace {

const std::string kCorpus = std::string(CORVEX_FIXTURES) + "/corpus/en";

// A program folder with its run folder, as the window and the command line have it.
struct TSearchFixture {
    test::TTempDir home;
    TDataModule1 dm{home.path()};
    TSearchDriver driver{dm};

    TSearchFixture() { dm.prepareFolders(); }

    static TSearchRequest request(const std::string& keyword, const std::string& path) {
        TSearchRequest r;
        r.primaryText = keyword;
        r.primaryExpanded = keyword;
        r.directPath = path;
        return r;
    }
};

// Records what the driver reports and can act at chosen points.
struct TRecorder : TSearchObserver {
    std::vector<int> percents;
    std::vector<std::string> paths;
    std::function<void(std::int64_t fileNo)> onFile;
    std::optional<std::int64_t> sample;
    std::int64_t sampleAskedWith = -1;

    void fileStarted(std::int64_t fileNo, std::int64_t, int percent,
                     const std::string& path) override {
        percents.push_back(percent);
        paths.push_back(path);
        if (onFile) onFile(fileNo);
    }
    std::optional<std::int64_t> randomSampleSize(std::int64_t hits) override {
        sampleAskedWith = hits;
        return sample;
    }
};

}  // namespace

TEST(SearchDriver, NumbersHitsAcrossFilesAndKeepsOnlyFilesWithHits) {
    TSearchFixture f;
    auto r = TSearchFixture::request("cat", kCorpus);
    r.includeSubfolders = true;
    TRecorder rec;
    auto out = f.driver.run(r, {}, rec);
    EXPECT_EQ(out.end, TSearchOutcome::TEnd::Finished);
    EXPECT_EQ(out.hits, 8);
    EXPECT_EQ(out.filesListed, 4) << "skip.exe is an excluded extension";

    auto files = f.dm.fileInfoTable().rows();
    ASSERT_EQ(files.size(), 4u) << "heading + alpha + beta + gamma; empty-hits.txt removed";
    EXPECT_EQ(files[0].fileName, "Direct " + kCorpus);
    EXPECT_EQ(std::filesystem::path(files[1].fileName).filename(), "alpha.txt");
    EXPECT_EQ(files[1].hitCount, 3);
    EXPECT_EQ(files[2].hitCount, 4);
    EXPECT_EQ(std::filesystem::path(files[3].fileName).filename(), "gamma.txt");

    auto hits = f.dm.hitTable().rows();
    ASSERT_EQ(hits.size(), 8u);
    for (std::size_t i = 0; i < hits.size(); ++i) EXPECT_EQ(hits[i].id, std::int64_t(i + 1));
    EXPECT_EQ(hits[3].fileId, files[2].id) << "the first hit of the second file is number 4";
    EXPECT_EQ(hits[3].primaryKeyword, "cat");
    EXPECT_EQ(hits[6].primaryKeyword, "CAT");
    EXPECT_EQ(hits[6].lineNo, 2);
    EXPECT_EQ(hits[0].concordanceLine.substr(99, 7), "cat sat");

    EXPECT_EQ(rec.percents, (std::vector<int>{0, 0, 0, 0})) << "files under 1 KiB: the gauge stays";
    const auto& info = f.dm.documentInfo();
    EXPECT_EQ(info.entryValue("Search Result", "Number of Lines"), "8");
    EXPECT_EQ(info.entryValue("Corpora", "File"), kCorpus);
    EXPECT_FALSE(f.driver.isRunning());
}

TEST(SearchDriver, LimitStopsAtExactlyTheMaximum) {
    TSearchFixture f;
    auto r = TSearchFixture::request("cat", kCorpus);
    r.includeSubfolders = true;
    r.limitOn = true;
    r.maxHitCount = 5;  // the second hit of beta.txt
    TRecorder rec;
    auto out = f.driver.run(r, {}, rec);
    EXPECT_EQ(out.end, TSearchOutcome::TEnd::LimitReached);
    EXPECT_EQ(out.hits, 5);
    auto files = f.dm.fileInfoTable().rows();
    ASSERT_EQ(files.size(), 5u) << "the files after the stop stay as listed";
    EXPECT_EQ(files[1].hitCount, 3);
    EXPECT_EQ(files[2].hitCount, 0) << "the file it stopped in keeps 0";
    EXPECT_EQ(std::filesystem::path(files[3].fileName).filename(), "empty-hits.txt");
    EXPECT_EQ(rec.paths.size(), 2u);
}

TEST(SearchDriver, StopKeepsTheHitsSoFar) {
    TSearchFixture f;
    auto r = TSearchFixture::request("cat", kCorpus);
    r.includeSubfolders = true;
    TRecorder rec;
    rec.onFile = [&](std::int64_t fileNo) {
        if (fileNo == 2) f.driver.cancel();
    };
    auto out = f.driver.run(r, {}, rec);
    EXPECT_EQ(out.end, TSearchOutcome::TEnd::Cancelled);
    EXPECT_EQ(out.hits, 3);
}

TEST(SearchDriver, AFileThatVanishesIsSkipped) {
    TSearchFixture f;
    test::TTempDir corpus;
    corpus.write("a.txt", "one cat\n");
    corpus.write("b.txt", "two cat\n");
    corpus.write("c.txt", "three cat\n");
    auto r = TSearchFixture::request("cat", corpus.path().string() + "/*.txt");
    TRecorder rec;
    rec.onFile = [&](std::int64_t fileNo) {
        if (fileNo == 1) std::filesystem::remove(corpus / "b.txt");
    };
    auto out = f.driver.run(r, {}, rec);
    EXPECT_EQ(out.end, TSearchOutcome::TEnd::Finished);
    EXPECT_EQ(out.hits, 2);
    EXPECT_EQ(out.filesUnreadable, 1);
    EXPECT_EQ(f.dm.fileInfoTable().rows().size(), 3u);
}

TEST(SearchDriver, CorpusSettingsSharingFilesScanThemTwice) {
    TSearchFixture f;
    auto rows = TCorpusTable::defaultRows();
    rows[0].fileFolderName = kCorpus + "/alpha.txt";
    rows[0].selected = true;
    rows[1].fileFolderName = kCorpus + "/*.txt";
    rows[1].scanBlock = "Logical";
    rows[1].selected = true;
    rows[2].fileFolderName = kCorpus + "/beta.txt";  // not selected
    auto r = TSearchFixture::request("cat", "");
    r.directMode = false;
    TRecorder rec;
    auto out = f.driver.run(r, rows, rec);
    EXPECT_EQ(out.hits, 3 + 3 + 4);
    auto files = f.dm.fileInfoTable().rows();
    ASSERT_EQ(files.size(), 5u);
    EXPECT_EQ(files[0].fileName, "F1 " + kCorpus + "/alpha.txt");
    EXPECT_TRUE(files[1].scanBlockSentence);
    EXPECT_EQ(files[2].fileName, "F2 " + kCorpus + "/*.txt");
    EXPECT_FALSE(files[3].scanBlockSentence);
    EXPECT_EQ(f.dm.documentInfo().entryValue("Corpora", "Corpus 2"), "[F2] [F2]");
}

TEST(SearchDriver, PatternErrorsStartNoSearch) {
    TSearchFixture f;
    TRecorder rec;
    auto out = f.driver.run(TSearchFixture::request("ca(t", kCorpus), {}, rec);
    EXPECT_EQ(out.end, TSearchOutcome::TEnd::PatternError);
    EXPECT_EQ(out.message, "右(閉じ)括弧が必要です");
    EXPECT_GT(out.errorPosition, 0);
    EXPECT_TRUE(rec.paths.empty());
}

TEST(SearchDriver, RandomSamplingReducesTheResult) {
    TSearchFixture f;
    auto r = TSearchFixture::request("cat", kCorpus);
    TRecorder rec;
    rec.sample = 2;
    f.driver.setRandomSamplingRequested(true);
    auto out = f.driver.run(r, {}, rec);
    EXPECT_EQ(rec.sampleAskedWith, 7);
    EXPECT_EQ(out.hits, 2);
    EXPECT_EQ(f.dm.hitTable().recordCount(), 2);
    EXPECT_FALSE(f.driver.randomSamplingRequested()) << "a request serves one search";
    EXPECT_EQ(f.dm.documentInfo().entryValue("Search Result", "Number of Lines"), "2");
}

TEST(SearchDriver, SecondaryKeywordOptionsReachTheScanner) {
    struct {
        TScanDirection direction;
        bool notSearch;
        std::int64_t hits;
        int sign;  // of SecondaryKeywordPos in the first hit
    } cases[] = {
        {TScanDirection::scRight, false, 1, +1},
        {TScanDirection::scLeft, false, 1, -1},
        {TScanDirection::scBoth, false, 2, -1},
        {TScanDirection::scRight, true, 2, 0},
    };
    for (const auto& c : cases) {
        TSearchFixture f;
        auto r = TSearchFixture::request("cat", kCorpus + "/alpha.txt");
        r.secondaryText = r.secondaryExpanded = "DOG";  // case-insensitive by default
        r.direction = c.direction;
        r.notSearch = c.notSearch;
        TRecorder rec;
        auto out = f.driver.run(r, {}, rec);
        ASSERT_EQ(out.hits, c.hits) << int(c.direction) << c.notSearch;
        auto first = f.dm.hitTable().rows().front();
        EXPECT_EQ(first.secondaryKeywordPos > 0 ? 1 : first.secondaryKeywordPos < 0 ? -1 : 0,
                  c.sign);
        EXPECT_EQ(first.secondaryKeyword, c.notSearch ? "" : "dog");
        EXPECT_EQ(f.dm.documentInfo().entryValue("Secondary Keyword", "NOT Search"),
                  c.notSearch ? "Yes" : "No");
    }
}
