#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "search/HitTable.h"
#include "shell/Archiver.h"
#include "shell/CommandLine.h"
#include "shell/DocumentInfo.h"
#include "shell/SearchDocument.h"
#include "support/CliRun.h"
#include "support/TempDir.h"

using namespace corvex;
namespace fs = std::filesystem;

namespace {

using test::cli;
using test::TRun;

const std::string kCli = std::string(CORVEX_BINARY_DIR) + "/apps/corvex-cli";

int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

// A document as the tests compare it: the hit rows, the file rows and the information.
struct TReadBack {
    std::vector<THitRow> hits;
    std::vector<TFileRow> files;
    TDocumentInfo info;
    std::string fileOf(std::int64_t id) const {
        for (const auto& f : files)
            if (f.id == id) return f.fileName;
        return "(none)";
    }
};

TReadBack readBack(const fs::path& doc) {
    TReadBack b;
    b.hits =
        readSearchDocument(doc.string(), [&](const fs::path& folder, const std::vector<THitRow>&) {
            TFileInfoTable t;
            t.open(folder);
            b.files = t.rows();
            b.info.load(folder / "file.inf");
        }).rows;
    return b;
}

// Four parts of 5 files each; "cat" 0..5 times a file, some files without it.
void writeCorpus(const fs::path& corpus) {
    static const char* words[] = {"the", "dog", "sat", "on", "a", "mat", "and", "ran"};
    unsigned seed = 7;
    for (int part = 1; part <= 4; ++part) {
        const fs::path folder = corpus / ("part" + std::to_string(part));
        fs::create_directories(folder);
        for (int f = 0; f < 5; ++f) {
            std::string text;
            const int cats = (part * 3 + f) % 6 == 1 ? 0 : (part + f) % 5;
            for (int line = 0; line < 12; ++line) {
                for (int w = 0; w < 9; ++w) {
                    seed = seed * 1103515245u + 12345u;
                    text += words[(seed >> 16) % 8];
                    text += ' ';
                }
                if (line < cats) text += "the Cat, cat! ";
                text += "\r\n";
            }
            test::writeFile(folder / ("f" + std::to_string(f) + ".txt"), text);
        }
    }
}

}  // namespace

// Four shards searched side by side by GNU parallel and merged: the same lines, IDs and files
// as one search over the whole corpus, and as many lines as grep counts words.
TEST(MergeCommand, ShardsRunByGnuParallelMatchOneWholeSearch) {
    ASSERT_EQ(shell("command -v parallel >/dev/null"), 0) << "GNU parallel is not installed";
    test::TTempDir dir;
    const fs::path corpus = dir / "corpus", shards = dir / "shards";
    writeCorpus(corpus);
    fs::create_directories(shards);

    const fs::path whole = dir / "whole.cvx";
    ASSERT_EQ(shell(kCli + " --home " + quoted(dir / "home") + " search -s --save " +
                    quoted(whole) + " cat " + quoted(corpus) + " >/dev/null"),
              0);
    // Each shard has its own program folder, as on machines of its own.
    ASSERT_EQ(shell("parallel --will-cite -j4 " + kCli + " --home " + quoted(dir / "home{}") +
                    " search --save " + quoted(shards / "part{}.cvx") + " cat " +
                    quoted(corpus / "part{}") + " '>/dev/null' ::: 1 2 3 4"),
              0);
    std::vector<std::string> args = {"merge", (dir / "merged.cvx").string()};
    for (int i = 1; i <= 4; ++i)
        args.push_back((shards / ("part" + std::to_string(i) + ".cvx")).string());
    test::TTempDir home;
    const TRun merged = cli(home, args);
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(merged.err, "");

    const TReadBack one = readBack(whole), joined = readBack(dir / "merged.cvx");
    ASSERT_EQ(joined.hits.size(), one.hits.size());
    for (std::size_t i = 0; i < one.hits.size(); ++i) {
        THitRow a = one.hits[i], b = joined.hits[i];
        EXPECT_EQ(b.id, static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(joined.fileOf(b.fileId), one.fileOf(a.fileId)) << "line " << a.id;
        a.fileId = b.fileId = 0;
        EXPECT_EQ(b.id, a.id);
        EXPECT_EQ(b.concordanceLine, a.concordanceLine);
        EXPECT_EQ(b.lineNo, a.lineNo);
        EXPECT_EQ(b.primaryKeywordBytePos, a.primaryKeywordBytePos);
        EXPECT_EQ(b.collocateL, a.collocateL);
        EXPECT_EQ(b.collocateR, a.collocateR);
        EXPECT_EQ(b.pkRightDelimiters, a.pkRightDelimiters);
    }
    // The file rows alike; the headings are the parts' own, one for each.
    auto filesOf = [](const TReadBack& d) {
        std::vector<std::tuple<std::string, std::int64_t, std::int64_t>> v;
        for (const auto& f : d.files)
            if (f.ifFile) v.emplace_back(f.fileName, f.fileSize, f.hitCount);
        return v;
    };
    EXPECT_EQ(filesOf(joined), filesOf(one));
    std::vector<std::string> headings;
    for (const auto& f : joined.files)
        if (!f.ifFile) headings.push_back(f.fileName);
    ASSERT_EQ(headings.size(), 4u);
    EXPECT_EQ(headings[2], "Direct " + (corpus / "part3").string());

    EXPECT_EQ(joined.info.entryValue("Search Result", "Number of Lines"),
              std::to_string(one.hits.size()));
    EXPECT_EQ(joined.info.entryValue("Search Result", "CVX File Name"), "merged.cvx");
    const auto corpora = joined.info.copyText();
    for (int i = 1; i <= 4; ++i)
        EXPECT_NE(corpora.find("File=" + (corpus / ("part" + std::to_string(i))).string()),
                  std::string::npos)
            << corpora;

    // An independent count of the word's occurrences.
    const fs::path count = dir / "grep.txt";
    ASSERT_EQ(
        shell("LC_ALL=C grep -r -o -w -i -F cat " + quoted(corpus) + " | wc -l > " + quoted(count)),
        0);
    EXPECT_EQ(std::stoul(test::readFile(count)), one.hits.size());
}

TEST(MergeCommand, OutputMayBeOneOfTheParts) {
    test::TTempDir dir, home;
    writeCorpus(dir / "corpus");
    const auto a = (dir / "a.cvx").string(), b = (dir / "b.cvx").string();
    ASSERT_EQ(cli(home, {"search", "--save", a, "cat", (dir / "corpus/part1").string()}).status, 0);
    ASSERT_EQ(cli(home, {"search", "--save", b, "cat", (dir / "corpus/part2").string()}).status, 0);
    const auto sizeA = readBack(a).hits.size(), sizeB = readBack(b).hits.size();
    const TRun r = cli(home, {"merge", a, a, b});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto joined = readBack(a);
    EXPECT_EQ(joined.hits.size(), sizeA + sizeB);
    EXPECT_EQ(joined.hits.back().id, static_cast<std::int64_t>(sizeA + sizeB));
    // Nothing is left beside it.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 3);  // corpus, a.cvx, b.cvx
}

// Parts of a UTF-8 search: the merged document is described as UTF-8 and counts the files
// that are not UTF-8 of every part.
TEST(MergeCommand, Utf8PartsAddTheirFilesNotUtf8) {
    test::TTempDir dir, home;
    fs::create_directories(dir / "corpus/part1");
    fs::create_directories(dir / "corpus/part2");
    test::writeFile(dir / "corpus/part1/a.txt", "un café noir\r\n");
    test::writeFile(dir / "corpus/part1/b.txt", "\xff café\r\n");
    test::writeFile(dir / "corpus/part2/a.txt", "café \xc3\r\n");
    test::writeFile(dir / "corpus/part2/b.txt", "le Café\xe9\r\n");
    std::vector<std::string> args = {"merge", (dir / "merged.cvx").string()};
    for (const char* part : {"part1", "part2"}) {
        const auto doc = (dir / (std::string(part) + ".cvx")).string();
        const TRun r = cli(home, {"search", "-s", "--encoding", "utf-8", "--save", doc, "café",
                                  (dir / "corpus" / part).string()});
        ASSERT_EQ(r.status, 0) << r.err;
        args.push_back(doc);
    }
    const TRun r = cli(home, args);
    ASSERT_EQ(r.status, 0) << r.err;
    const TReadBack joined = readBack(dir / "merged.cvx");
    ASSERT_EQ(joined.hits.size(), 4u);
    EXPECT_EQ(joined.hits[3].primaryKeyword, "Café");
    EXPECT_EQ(joined.info.entryValue("Text", "Encoding"), "UTF-8");
    EXPECT_EQ(joined.info.entryValue("Text", "Files Not Valid UTF-8"), "3");
}

TEST(MergeCommand, BadInputIsRefusedAndTheTargetLeftAlone) {
    test::TTempDir dir, home;
    writeCorpus(dir / "corpus");
    const auto good = (dir / "good.cvx").string();
    ASSERT_EQ(cli(home, {"search", "--save", good, "cat", (dir / "corpus/part1").string()}).status,
              0);
    test::writeFile(dir / "plain.cvx", "not an archive at all");
    test::writeFile(dir / "file.inf", "x");
    {
        TArchiver archive;
        archive.open(dir / "noresult.cvx");
        archive.addFile(dir / "file.inf");
    }
    const auto out = (dir / "out.cvx").string();
    test::writeFile(out, "kept");
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"merge"}, "merge needs OUT.cvx and at least one IN.cvx"},
        {{"merge", out}, "merge needs OUT.cvx and at least one IN.cvx"},
        {{"merge", "--fast", out, good}, "unknown option --fast"},
        {{"merge", out, good, (dir / "missing.cvx").string()}, "no such document"},
        {{"merge", out, good, (dir / "plain.cvx").string()}, "plain.cvx"},
        {{"merge", out, (dir / "noresult.cvx").string()}, "Result.dat is missing"},
    };
    for (const auto& c : cases) {
        const TRun r = cli(home, c.args);
        EXPECT_EQ(r.status, 2) << c.error;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        EXPECT_EQ(test::readFile(out), "kept");
    }
}
