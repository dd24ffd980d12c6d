#include <gtest/gtest.h>

#include <filesystem>

#include "engine/CharTable.h"
#include "engine/LingScan.h"
#include "search/DeletionLog.h"
#include "search/HitTable.h"
#include "search/ScannedFiles.h"
#include "search/SearchDriver.h"
#include "shell/CorpusTable.h"
#include "shell/DataModule1.h"
#include "shell/DocumentInfo.h"
#include "shell/SearchDescription.h"
#include "shell/TextRecord.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

using namespace corvex;
namespace fs = std::filesystem;

namespace {

const std::string kCorpus = std::string(CORVEX_FIXTURES) + "/corpus/en";

// A program folder with its run folder, as the window and the command line have it.
struct TSearchFixture {
    test::TTempDir home;
    TDataModule1 dm{home.path()};
    TSearchDriver driver;
    int threads = -1;    // -1: the setting
    bool plain = false;  // the plain one-by-one scan on the search's thread

    TSearchFixture() { dm.prepareFolders(); }

    // The search as the shell runs it: the driver, then the result taken into the document.
    TSearchOutcome run(const TSearchRequest& r, const std::vector<TCorpusRow>& rows,
                       TSearchObserver& observer, bool sampling = false) {
        dm.document().hitTable().close();
        dm.document().fileInfoTable().close();
        TSearchContext context = searchContext(dm.document(), dm.settings(), sampling);
        if (threads >= 0) context.threads = threads;
        context.scanWhileListing = !plain;
        auto out = driver.run(r, rows, context, observer);
        takeSearchResult(dm.document(), dm.settings(), r, rows, out);
        return out;
    }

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
    auto out = f.run(r, {}, rec);
    EXPECT_EQ(out.end, TSearchOutcome::TEnd::Finished);
    EXPECT_EQ(out.hits, 8);
    EXPECT_EQ(out.filesListed, 4) << "skip.exe is an excluded extension";

    auto files = f.dm.document().fileInfoTable().rows();
    ASSERT_EQ(files.size(), 4u) << "heading + alpha + beta + gamma; empty-hits.txt removed";
    EXPECT_EQ(files[0].fileName, "Direct " + kCorpus);
    EXPECT_EQ(std::filesystem::path(files[1].fileName).filename(), "alpha.txt");
    EXPECT_EQ(files[1].hitCount, 3);
    EXPECT_EQ(files[2].hitCount, 4);
    EXPECT_EQ(std::filesystem::path(files[3].fileName).filename(), "gamma.txt");

    auto hits = f.dm.document().hitTable().rows();
    ASSERT_EQ(hits.size(), 8u);
    for (std::size_t i = 0; i < hits.size(); ++i)
        EXPECT_EQ(hits[i].id, std::int64_t(i + 1));
    EXPECT_EQ(hits[3].fileId, files[2].id) << "the first hit of the second file is number 4";
    EXPECT_EQ(hits[3].primaryKeyword, "cat");
    EXPECT_EQ(hits[6].primaryKeyword, "CAT");
    EXPECT_EQ(hits[6].lineNo, 2);
    EXPECT_EQ(hits[0].concordanceLine.substr(99, 7), "cat sat");

    // Every file read is the corpus, the one without hits too; the document keeps the list.
    std::vector<std::string> scanned;
    for (const auto& p : out.filesScanned)
        scanned.push_back(std::filesystem::path(p).filename().string());
    EXPECT_EQ(scanned,
              (std::vector<std::string>{"alpha.txt", "beta.txt", "empty-hits.txt", "gamma.txt"}));
    EXPECT_EQ(
        TScannedFiles::read(f.dm.document().runFolder().runFolder() / TScannedFiles::kFileName),
        out.filesScanned);

    EXPECT_EQ(rec.percents, (std::vector<int>{0, 0, 0, 0})) << "files under 1 KiB: the gauge stays";
    const auto& info = f.dm.document().documentInfo();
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
    auto out = f.run(r, {}, rec);
    EXPECT_EQ(out.end, TSearchOutcome::TEnd::LimitReached);
    EXPECT_EQ(out.hits, 5);
    auto files = f.dm.document().fileInfoTable().rows();
    ASSERT_EQ(files.size(), 5u) << "the files after the stop stay as listed";
    EXPECT_EQ(files[1].hitCount, 3);
    EXPECT_EQ(files[2].hitCount, 0) << "the file it stopped in keeps 0";
    EXPECT_EQ(std::filesystem::path(files[3].fileName).filename(), "empty-hits.txt");
    EXPECT_EQ(rec.paths.size(), 2u);
    // The corpus of the result: the files read, the one it stopped in with them.
    ASSERT_EQ(out.filesScanned.size(), 2u);
    EXPECT_EQ(std::filesystem::path(out.filesScanned[1]).filename(), "beta.txt");
}

TEST(SearchDriver, StopKeepsTheHitsSoFarAndSaysWhereItStopped) {
    TSearchFixture f;
    auto r = TSearchFixture::request("cat", kCorpus);
    r.includeSubfolders = true;
    TRecorder rec;
    rec.onFile = [&](std::int64_t fileNo) {
        if (fileNo == 2) f.driver.cancel();
    };
    auto out = f.run(r, {}, rec);
    EXPECT_EQ(out.end, TSearchOutcome::TEnd::Cancelled);
    EXPECT_EQ(out.hits, 3);
    EXPECT_EQ(f.dm.document().documentInfo().entryValue("Search Result", "Incomplete"),
              "Stopped after file 1 of 4: " + kCorpus + "/alpha.txt");
    EXPECT_EQ(f.dm.document().documentInfo().entryValue("Search Result", "Number of Lines"), "3");
    // The file scanned keeps its row with its hits, the files after it their rows as listed.
    const auto rowsAfterStop = [&] {
        std::vector<std::string> rows;
        for (const auto& file : f.dm.document().fileInfoTable().rows())
            rows.push_back(std::to_string(file.id) + " " +
                           std::filesystem::path(file.fileName).filename().string() + " " +
                           std::to_string(file.hitCount));
        return rows;
    };
    const std::vector<std::string> stopped = {"1 en 0", "2 alpha.txt 3", "3 beta.txt 0",
                                              "4 empty-hits.txt 0", "5 gamma.txt 0"};
    EXPECT_EQ(rowsAfterStop(), stopped);
    // The same on one thread; a whole search keeps the rows of the files with hits only.
    f.threads = 1;
    f.run(r, {}, rec);
    EXPECT_EQ(rowsAfterStop(), stopped);
    rec.onFile = nullptr;
    f.run(r, {}, rec);
    EXPECT_EQ(rowsAfterStop(), (std::vector<std::string>{"1 en 0", "2 alpha.txt 3", "3 beta.txt 4",
                                                         "5 gamma.txt 1"}));
    f.threads = -1;

    // A search that ends as it should carries no such entry, the hit limit included.
    r.limitOn = true;
    r.maxHitCount = 2;
    rec.onFile = nullptr;
    out = f.run(r, {}, rec);
    EXPECT_EQ(out.end, TSearchOutcome::TEnd::LimitReached);
    EXPECT_FALSE(f.dm.document().documentInfo().hasEntry("Search Result", "Incomplete"));
}

TEST(SearchDriver, IncompleteSearchTexts) {
    using E = TSearchOutcome::TEnd;
    const struct {
        E end;
        std::int64_t fileNo;
        bool done;
        std::string message;
        std::string want;
    } cases[] = {
        {E::Cancelled, 3, true, "", "Stopped after file 3 of 10: /c/x.txt"},
        {E::Cancelled, 3, false, "", "Stopped in file 3 of 10: /c/x.txt"},
        {E::Cancelled, 0, false, "", "Stopped before any file was scanned"},
        {E::Failed, 3, false, "disk full", "Failed in file 3 of 10: /c/x.txt: disk full"},
        {E::Failed, 0, false, "disk full", "Failed before any file was scanned: disk full"},
        {E::Finished, 10, true, "", ""},
        {E::LimitReached, 3, false, "", ""},
    };
    for (const auto& c : cases) {
        TSearchOutcome o;
        o.end = c.end;
        o.filesListed = 10;
        o.lastFileNo = c.fileNo;
        o.lastFileDone = c.done;
        o.message = c.message;
        EXPECT_EQ(incompleteSearchText(o, "/c/x.txt"), c.want);
    }
}

// Folders that cannot be listed and files that cannot be read are named with the reason; the
// search goes on with the rest.
TEST(SearchDriver, UnreadableFoldersAndFilesAreNamed) {
    test::TTempDir corpus;
    corpus.write("a.txt", "one cat\n");
    corpus.write("b.txt", "two cat\n");
    corpus.write("c.txt", "three cat\n");
    const std::string base = corpus.path().string();
    {
        TSearchFixture f;
        // The file goes while the first is scanned: a worker could have read it already, the
        // one-by-one scan finds it gone.
        f.plain = true;
        auto r = TSearchFixture::request("cat", base + "/*.txt");
        TRecorder rec;
        rec.onFile = [&](std::int64_t fileNo) {
            if (fileNo == 1) std::filesystem::remove(corpus / "b.txt");
        };
        auto out = f.run(r, {}, rec);
        EXPECT_EQ(out.end, TSearchOutcome::TEnd::Finished);
        EXPECT_EQ(out.hits, 2);
        EXPECT_EQ(out.filesUnreadable, 1);
        ASSERT_EQ(out.problems.size(), 1u);
        EXPECT_EQ(corpusProblemText(out.problems[0], out.problems[0].path),
                  "Can't read the file " + base + "/b.txt: No such file or directory");
        EXPECT_EQ(f.dm.document().fileInfoTable().rows().size(), 3u);
        // A file that could not be read is no part of the corpus.
        EXPECT_EQ(out.filesScanned, (std::vector<std::string>{base + "/a.txt", base + "/c.txt"}));
    }
    const struct {
        std::string path;
        std::string problem;
    } folders[] = {
        {base + "/missing/*.txt",
         "Can't read the folder " + base + "/missing: No such file or directory"},
        {base + "/a.txt/*.txt", "Can't read the folder " + base + "/a.txt: Not a directory"},
    };
    for (const auto& c : folders) {
        TSearchFixture f;
        TRecorder rec;
        auto out = f.run(TSearchFixture::request("cat", c.path), {}, rec);
        EXPECT_EQ(out.end, TSearchOutcome::TEnd::Finished);
        EXPECT_EQ(out.hits, 0);
        ASSERT_EQ(out.problems.size(), 1u) << c.path;
        EXPECT_EQ(corpusProblemText(out.problems[0], out.problems[0].path), c.problem);
    }
}

// Paths longer than FileName holds: the listed path is scanned, the row keeps what its field
// holds, cut before a character. About 85 Japanese characters are enough.
TEST(SearchDriver, FilesWithPathsOverTheFieldSizeAreScanned) {
    std::string japanese;
    for (int i = 0; i < 85; ++i)
        japanese += "\xE6\x97\xA5";  // 日
    for (const std::string& folderName : {std::string(240, 'p'), japanese}) {
        test::TTempDir corpus;
        const auto file = corpus.write(folderName + "/deep/text.txt", "a cat\nthe cat\n");
        ASSERT_GT(file.string().size(), TFileInfoTable::kFileNameSize);
        TSearchFixture f;
        TRecorder rec;
        auto out =
            f.run(TSearchFixture::request("cat", (corpus / folderName).string() + "/deep/*.txt"),
                  {}, rec);
        EXPECT_EQ(out.hits, 2);
        EXPECT_EQ(out.filesUnreadable, 0);
        EXPECT_TRUE(out.problems.empty());
        // The field holds what it can; the whole path is kept beside it and read back.
        auto rows = f.dm.document().fileInfoTable().rows();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1].fileName, file.string());
        auto field = f.dm.document().fileInfoTable().db().prepare(
            "SELECT FileName FROM FileInfo WHERE ID = 2");
        ASSERT_TRUE(field.step());
        const std::string stored = field.columnText(0);
        EXPECT_LE(stored.size(), TFileInfoTable::kFileNameSize);
        EXPECT_GT(stored.size(), TFileInfoTable::kFileNameSize - 3);
        EXPECT_EQ(file.string().compare(0, stored.size(), stored), 0) << "a prefix of the path";
        EXPECT_NE(static_cast<unsigned char>(file.string()[stored.size()]) & 0xC0, 0x80)
            << "cut before a character";
        ASSERT_EQ(out.filesWithHits.size(), 1u);
        EXPECT_EQ(out.filesWithHits[0].path, file.string());
    }
}

// The file box path in the description is bytes of the document information in the search's
// encoding, like the document's name, where the encoding holds the name; a name it cannot hold is
// kept as the file system spells it. Either way it is shown as the file system spells it, and a
// path typed relative is stored absolute.
TEST(SearchDriver, DescriptionHoldsTheCorpusPathAsInformationBytes) {
    const struct {
        std::string folder;  // UTF-8, as the file system names it
        std::string bytes;   // in the document information
        TTextEncoding encoding;
    } cases[] = {
        {"M\xC3\xBCller", "M\xFCller", TTextEncoding::Latin1},
        {"\xE6\x97\xA5\xE6\x9C\xAC", "\x93\xFA\x96\x7B", TTextEncoding::ShiftJIS},  // 日本
        {"M\xC3\xBCller-\xE6\x97\xA5", "M\xC3\xBCller-\xE6\x97\xA5", TTextEncoding::ShiftJIS},
        {"M\xC3\xBCller-\xE6\x97\xA5", "M\xC3\xBCller-\xE6\x97\xA5", TTextEncoding::Latin1},
        {"M\xC3\xBCller-\xE6\x97\xA5", "M\xC3\xBCller-\xE6\x97\xA5", TTextEncoding::Utf8},
    };
    for (const auto& c : cases) {
        test::TTempDir corpus;
        corpus.write(c.folder + "/a.txt", "a cat\n");
        TSearchFixture f;
        TRecorder rec;
        const std::string typed = (corpus / c.folder).string() + "/*.txt";
        TSearchRequest r = TSearchFixture::request("cat", typed);
        r.textEncoding = c.encoding;
        auto out = f.run(r, {}, rec);
        EXPECT_EQ(out.hits, 1);
        TDocumentInfo& info = f.dm.document().documentInfo();
        const std::string stored = info.entryValue("Corpora", "File");
        EXPECT_EQ(stored, corpus.path().string() + "/" + c.bytes + "/*.txt") << c.folder;
        EXPECT_EQ(documentInfoShown(info, f.dm.document().textEncoding(TTextEncoding::Auto))
                      .entryValue("Corpora", "File"),
                  typed);
    }
    // Typed relative to the current folder, stored as the folder the search read.
    test::TTempDir corpus;
    corpus.write("c1/a.txt", "a cat\n");
    const fs::path before = fs::current_path();
    fs::current_path(corpus.path());
    TSearchFixture f;
    TRecorder rec;
    auto out = f.run(TSearchFixture::request("cat", "c1/*.txt"), {}, rec);
    fs::current_path(before);
    EXPECT_EQ(out.hits, 1);
    EXPECT_EQ(f.dm.document().documentInfo().entryValue("Corpora", "File"),
              (corpus / "c1").string() + "/*.txt");
}

// A hit table that cannot be written (a full disk: here the process may not grow a file past
// 1 MB) ends the search as failed with the reason; the hits kept are not called complete.
TEST(SearchDriver, WriteErrorFailsTheSearch) {
    test::TTempDir corpus;
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "a cat\n";
    corpus.write("many.txt", text);
    TSearchFixture f;
    TRecorder rec;
    TSearchOutcome out;
    {
        test::TFileSizeLimit limit(1 << 20);
        out = f.run(TSearchFixture::request("cat", corpus.file("many.txt")), {}, rec);
    }
    EXPECT_EQ(out.end, TSearchOutcome::TEnd::Failed);
    EXPECT_FALSE(out.message.empty());
    EXPECT_LT(out.hits, 20000);
    const std::string incomplete =
        f.dm.document().documentInfo().entryValue("Search Result", "Incomplete");
    // "Failed in file 1 of 1: ..." or, when the last rows failed to reach the table, "after".
    EXPECT_EQ(incomplete.rfind("Failed ", 0), 0u) << incomplete;
    EXPECT_NE(incomplete.find(" file 1 of 1: " + corpus.file("many.txt") + ": " + out.message),
              std::string::npos)
        << incomplete;
    EXPECT_EQ(f.dm.document().documentInfo().entryValue("Search Result", "Number of Lines"),
              std::to_string(out.hits));
}

TEST(SearchDriver, AFileThatVanishesIsSkipped) {
    TSearchFixture f;
    f.plain = true;  // workers may have read the file before it goes
    test::TTempDir corpus;
    corpus.write("a.txt", "one cat\n");
    corpus.write("b.txt", "two cat\n");
    corpus.write("c.txt", "three cat\n");
    auto r = TSearchFixture::request("cat", corpus.path().string() + "/*.txt");
    TRecorder rec;
    rec.onFile = [&](std::int64_t fileNo) {
        if (fileNo == 1) std::filesystem::remove(corpus / "b.txt");
    };
    auto out = f.run(r, {}, rec);
    EXPECT_EQ(out.end, TSearchOutcome::TEnd::Finished);
    EXPECT_EQ(out.hits, 2);
    EXPECT_EQ(out.filesUnreadable, 1);
    EXPECT_EQ(f.dm.document().fileInfoTable().rows().size(), 3u);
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
    auto out = f.run(r, rows, rec);
    EXPECT_EQ(out.hits, 3 + 3 + 4);
    auto files = f.dm.document().fileInfoTable().rows();
    ASSERT_EQ(files.size(), 5u);
    EXPECT_EQ(files[0].fileName, "F1 " + kCorpus + "/alpha.txt");
    EXPECT_TRUE(files[1].scanBlockSentence);
    EXPECT_EQ(files[2].fileName, "F2 " + kCorpus + "/*.txt");
    EXPECT_FALSE(files[3].scanBlockSentence);
    EXPECT_EQ(f.dm.document().documentInfo().entryValue("Corpora", "Corpus 2"), "[F2] [F2]");
}

TEST(SearchDriver, PatternErrorsStartNoSearch) {
    TSearchFixture f;
    TRecorder rec;
    auto out = f.run(TSearchFixture::request("ca(t", kCorpus), {}, rec);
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
    auto out = f.run(r, {}, rec, true);
    EXPECT_EQ(rec.sampleAskedWith, 7);
    EXPECT_EQ(out.hits, 2);
    EXPECT_EQ(f.dm.document().hitTable().recordCount(), 2);
    EXPECT_EQ(f.dm.document().documentInfo().entryValue("Search Result", "Number of Lines"), "2");
    // The rest is one step that can be undone.
    TDeletionLog& log = f.dm.document().deletionLog();
    EXPECT_EQ(log.stepCount(), 1);
    EXPECT_EQ(log.newestStepRows(), 5);

    // A search not asked for a sample neither asks nor samples; the steps of the result before
    // are gone with it.
    rec.sampleAskedWith = -1;
    out = f.run(r, {}, rec);
    EXPECT_EQ(rec.sampleAskedWith, -1);
    EXPECT_EQ(out.hits, 7);
    EXPECT_EQ(log.stepCount(), 0);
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
        auto out = f.run(r, {}, rec);
        ASSERT_EQ(out.hits, c.hits) << int(c.direction) << c.notSearch;
        auto first = f.dm.document().hitTable().rows().front();
        EXPECT_EQ(first.secondaryKeywordPos > 0   ? 1
                  : first.secondaryKeywordPos < 0 ? -1
                                                  : 0,
                  c.sign);
        EXPECT_EQ(first.secondaryKeyword, c.notSearch ? "" : "dog");
        EXPECT_EQ(f.dm.document().documentInfo().entryValue("Secondary Keyword", "NOT Search"),
                  c.notSearch ? "Yes" : "No");
    }
}

namespace {

// The scanner properties a search request sets, compared as a whole so that a row also shows
// what an option must leave alone.
struct TScannerView {
    int rightCollocateMode = 1;
    bool primaryCaseInsensitive = true;
    std::string pattern;
    std::string primaryExcluded;
    std::string secondaryKeyword;
    bool secondaryCaseInsensitive = false;
    std::string secondaryExcluded;
    TScanBlock block = TScanBlock::sbSentence;
    TScanRange range = TScanRange::srSameBlock;
    int adjacentBlocks = 0;
    TScanDirection direction = TScanDirection::scLeft;
    int startPos = 0, endPos = 0;
    bool notInclude = false, noCommas = false, noSemicolons = false;
    bool operator==(const TScannerView&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TScannerView& v) {
    return out << "mode " << v.rightCollocateMode << " case " << v.primaryCaseInsensitive << " "
               << v.pattern << " excl " << v.primaryExcluded << " | " << v.secondaryKeyword
               << " case " << v.secondaryCaseInsensitive << " excl " << v.secondaryExcluded
               << " block " << int(v.block) << " range " << int(v.range) << "/" << v.adjacentBlocks
               << " dir " << int(v.direction) << " " << v.startPos << ".." << v.endPos << " not "
               << v.notInclude << " commas " << v.noCommas << " semicolons " << v.noSemicolons;
}

TScannerView viewOf(const TLingScan& scan) {
    const TSecondaryKeyword& s = scan.secondaryKeyword();
    return {scan.rightCollocateMode(),
            scan.primaryKeyword().CaseInsensitive,
            scan.pattern(),
            scan.primaryKeyword().ExcludedString,
            s.Keyword,
            s.CaseInsensitive,
            s.ExcludedString,
            s.ScanBlock,
            s.ScanRange,
            s.AdjacentBlocks,
            s.ScanDirection,
            s.ScanStartPos,
            s.ScanEndPos,
            s.NotInclude,
            s.NoCommas,
            s.NoSemicolons};
}

}  // namespace

// How each option of the search panel reaches the scanner. The request starts as the panel
// starts (Same Block with the spin box at 4, Both, "5L".."5R" in the unused lists), with the
// primary keyword "Cat" and the secondary "Dog".
TEST(SearchDriver, EveryOptionReachesTheScanner) {
    using R = TSearchRequest;
    TScannerView base;
    base.pattern = primaryWordPattern("cat");  // folded before it is compiled
    base.secondaryKeyword = secondaryWordPattern("Dog");
    base.secondaryCaseInsensitive = true;
    base.direction = TScanDirection::scBoth;
    const struct {
        const char* name;
        std::function<void(R&)> set;
        std::function<void(TScannerView&)> want;
    } cases[] = {
        {"defaults", [](R&) {}, [](TScannerView&) {}},
        {"1R after the first word of PK", [](R& r) { r.afterFirstWordOfPK = true; },
         [](TScannerView& v) { v.rightCollocateMode = 0; }},
        {"case-sensitive primary: the pattern as typed",
         [](R& r) { r.primaryCaseInsensitive = false; },
         [](TScannerView& v) {
             v.primaryCaseInsensitive = false;
             v.pattern = primaryWordPattern("Cat");
         }},
        {"case-sensitive secondary", [](R& r) { r.secondaryCaseInsensitive = false; },
         [](TScannerView& v) { v.secondaryCaseInsensitive = false; }},
        {"Same Block is 0 whatever the spin box holds", [](R& r) { r.adjacentBlocks = 5; },
         [](TScannerView&) {}},
        {"Adjacent Blocks takes the spin box",
         [](R& r) { r.scanRange = TScanRange::srAdjacentBlocks; },
         [](TScannerView& v) {
             v.range = TScanRange::srAdjacentBlocks;
             v.adjacentBlocks = 4;
         }},
        {"logical lines", [](R& r) { r.scanBlock = TScanBlock::sbLine; },
         [](TScannerView& v) { v.block = TScanBlock::sbLine; }},
        {"left", [](R& r) { r.direction = TScanDirection::scLeft; },
         [](TScannerView& v) { v.direction = TScanDirection::scLeft; }},
        {"right", [](R& r) { r.direction = TScanDirection::scRight; },
         [](TScannerView& v) { v.direction = TScanDirection::scRight; }},
        {"proximity 3L..2R",
         [](R& r) {
             r.direction = TScanDirection::scProximity;
             r.proximityFrom = "3L";
             r.proximityTo = "2R";
         },
         [](TScannerView& v) {
             v.direction = TScanDirection::scProximity;
             v.startPos = -3;
             v.endPos = 2;
         }},
        {"proximity 25L..1L",
         [](R& r) {
             r.direction = TScanDirection::scProximity;
             r.proximityFrom = "25L";
             r.proximityTo = "1L";
         },
         [](TScannerView& v) {
             v.direction = TScanDirection::scProximity;
             v.startPos = -25;
             v.endPos = -1;
         }},
        {"NOT search", [](R& r) { r.notSearch = true; },
         [](TScannerView& v) { v.notInclude = true; }},
        {"no commas", [](R& r) { r.noCommas = true; }, [](TScannerView& v) { v.noCommas = true; }},
        {"no semicolons", [](R& r) { r.noSemicolons = true; },
         [](TScannerView& v) { v.noSemicolons = true; }},
        {"primary excluded string on and not empty",
         [](R& r) {
             r.primaryExcludedOn = true;
             r.primaryExcludedExpanded = "Ca";
         },
         [](TScannerView& v) { v.primaryExcluded = "^Ca$"; }},
        {"primary excluded string on but empty", [](R& r) { r.primaryExcludedOn = true; },
         [](TScannerView&) {}},
        {"primary excluded string off", [](R& r) { r.primaryExcludedExpanded = "Ca"; },
         [](TScannerView&) {}},
        {"secondary excluded string on and not empty",
         [](R& r) {
             r.secondaryExcludedOn = true;
             r.secondaryExcludedExpanded = "Do";
         },
         [](TScannerView& v) { v.secondaryExcluded = "^Do$"; }},
        {"secondary excluded string off", [](R& r) { r.secondaryExcludedExpanded = "Do"; },
         [](TScannerView&) {}},
        {"no secondary keyword: its options stay unset, the block stays",
         [](R& r) {
             r.secondaryText = r.secondaryExpanded = "";
             r.notSearch = r.noCommas = true;
             r.direction = TScanDirection::scRight;
             r.scanRange = TScanRange::srAdjacentBlocks;
         },
         [](TScannerView& v) {
             v.secondaryKeyword = "";
             v.secondaryCaseInsensitive = false;
             v.direction = TScanDirection::scLeft;
         }},
    };
    for (const auto& c : cases) {
        R r;
        r.primaryText = r.primaryExpanded = "Cat";
        r.secondaryText = r.secondaryExpanded = "Dog";
        r.adjacentBlocks = 4;
        c.set(r);
        TLingScan scan;
        TSearchDriver::configure(scan, r);
        TScannerView want = base;
        c.want(want);
        EXPECT_EQ(viewOf(scan), want) << c.name;
    }
}

// Every byte between two words, one line each: exactly the members of the delimiter class make
// the primary and the secondary keyword a word (TAB included; CR and LF end lines anyway).
TEST(SearchDriver, DelimiterClassMemberByMember) {
    const std::string members = std::string(" []\"{}()~!?'.,:;`*#+^<>/") + '\t' + "\\|-";
    std::string bytes;
    for (int b = 1; b < 256; ++b)
        if (b != '\n' && b != '\r') bytes += static_cast<char>(b);
    std::string primaryText, secondaryText;
    for (const char d : bytes) {
        primaryText += std::string("x") + d + "cat" + d + "x\n";
        secondaryText += std::string("cat y") + d + "dog" + d + "y\n";
    }
    test::TTempDir corpus;
    const std::string primaryFile = corpus.write("primary.txt", primaryText).string();
    const std::string secondaryFile = corpus.write("secondary.txt", secondaryText).string();

    auto delimitersFound = [&](TSearchRequest r) {
        TSearchFixture f;
        TRecorder rec;
        f.run(r, {}, rec);
        std::string found;
        for (const auto& row : f.dm.document().hitTable().rows())
            found += bytes[static_cast<std::size_t>(row.lineNo - 1)];
        return found;
    };
    std::string want;
    for (const char d : bytes)
        if (members.find(d) != std::string::npos) want += d;
    ASSERT_EQ(want.size(), 28u);  // "." stands twice in the class

    EXPECT_EQ(delimitersFound(TSearchFixture::request("cat", primaryFile)), want);
    auto r = TSearchFixture::request("cat", secondaryFile);
    r.secondaryText = r.secondaryExpanded = "dog";
    r.direction = TScanDirection::scRight;
    r.scanBlock = TScanBlock::sbLine;
    EXPECT_EQ(delimitersFound(r), want);
}
