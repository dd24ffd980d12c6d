#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <sstream>

#include "analysis/QueryFixture.h"
#include "search/ConceptTable.h"
#include "search/HitOutput.h"
#include "search/HitTable.h"
#include "shell/Archiver.h"
#include "shell/CommandLine.h"
#include "shell/DocumentInfo.h"
#include "support/CliRun.h"
#include "support/TempDir.h"

using namespace corvex;

namespace {

using test::TRun;

using Ids = std::vector<std::int64_t>;

// A document of the query fixture's lines, as a search saves it.
struct TQueryDocument {
    test::TTempDir home, folder;
    std::filesystem::path doc = folder / "lines.cvx";

    TQueryDocument() { corvex::testing::writeQueryDocument(doc); }

    test::TRun cli(std::vector<std::string> args) {
        args.insert(args.begin(), "query");
        args.push_back(doc.string());
        return test::cli(home, std::move(args));
    }
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

// The IDs of TSV output (its first column, after the header).
Ids tsvIds(const std::string& out) {
    Ids ids;
    const auto l = lines(out);
    for (std::size_t i = 1; i < l.size(); ++i)
        ids.push_back(std::stoll(l[i].substr(0, l[i].find('\t'))));
    return ids;
}

}  // namespace

TEST(QueryCommand, WordsPatternsAndDefinitionsSelectTheirLines) {
    TQueryDocument d;
    const std::string definition =
        "[Main]\nVersion=1.7\n[Row]\nRowType=1\nLinkType=0\nRowCount=2\n"
        "[Row1]\nRowType=0\nFieldID=16\nOperator=Between\nValue1=2\nValue2=5\n"
        "[Row2]\nRowType=0\nFldName=Result.PrimaryKeyword\nOperator=StartingWith\nValue1=ca\n";
    test::writeFile(d.folder / "query.ttt", definition);
    struct {
        std::vector<std::string> args;
        Ids ids;
    } cases[] = {
        {{"--words", "cat", "--positions", "1R,1L"}, {3, 4, 7}},
        {{"--words", "Cat,A", "--positions", "1L"}, {2, 3}},
        {{"--words", "the", "--positions", "2l,1L"}, {1, 3, 4, 5}},
        {{"--pattern", "In The", "--positions", "1L..PK"}, {7}},
        {{"--pattern", "in the cat", "--positions", "2L..PK"}, {1}},
        {{"--definition", (d.folder / "query.ttt").string()}, {1, 2, 5}},
    };
    for (auto& c : cases) {
        c.args.insert(c.args.end(), {"--format", "tsv"});
        const TRun r = d.cli(c.args);
        EXPECT_EQ(r.status, 0) << c.args[1] << ": " << r.err;
        EXPECT_EQ(tsvIds(r.out), c.ids) << c.args[1];
        EXPECT_EQ(lines(r.out).at(0), tsvHeader());
    }
    // KWIC lines as search prints them: the keyword at column 40.
    const TRun r = d.cli({"--words", "cat", "--positions", "1R"});
    ASSERT_EQ(r.status, 0);
    const auto l = lines(r.out);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].substr(39, 4), "dog ");
    EXPECT_EQ(l[1].substr(39, 4), "the ");
    // The run folder goes with the command.
    EXPECT_TRUE(std::filesystem::is_empty(d.home / "work"));
}

TEST(QueryCommand, NothingSelectedAndBadInput) {
    TQueryDocument d;
    TRun r = d.cli({"--words", "zebra", "--positions", "PK"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Nothing Found.\n");
    EXPECT_EQ(r.out, "");

    test::writeFile(d.folder / "bad.ttt", "[Main]\n[Row]\nRowType=1\nLinkType=0\nRowCount=1\n");
    struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--words", "cat", "--positions", "6L"}, "unknown position 6L"},
        {{"--pattern", "a b", "--positions", "1L..9R"}, "unknown position 9R"},
        {{"--pattern", "a b", "--positions", "1R..1L"}, "FROM must not be right of TO"},
        {{"--pattern", "a b c", "--positions", "1L..PK"}, "the pattern has 3 word(s)"},
        {{"--pattern", "a", "--positions", "PK"}, "FROM..TO"},
        {{"--words", "cat"}, "--positions is missing"},
        {{"--words", "cat,,dog", "--positions", "PK"}, "empty word"},
        {{"--words", "\xff", "--positions", "PK"}, "not valid UTF-8"},
        {{"--words", "cat", "--pattern", "cat", "--positions", "PK"}, "one of --words"},
        {{"--definition", (d.folder / "bad.ttt").string()}, "section [Row1] is missing"},
        {{"--definition", (d.folder / "none.ttt").string()}, "cannot read"},
        {{"--words", "@nothere", "--positions", "PK"}, "Can't Find Concept Name @nothere."},
        {{"--words", "cat", "--positions", "PK", "--bogus"}, "unknown option --bogus"},
    };
    for (const auto& c : cases) {
        r = d.cli(c.args);
        EXPECT_EQ(r.status, 2) << c.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    r = d.cli({"--words", "cat", "--positions", "PK", (d.folder / "missing.cvx").string()});
    EXPECT_EQ(r.status, 2);  // two documents
    test::writeFile(d.folder / "broken.cvx", "not an archive");
    d.doc = d.folder / "broken.cvx";
    r = d.cli({"--words", "cat", "--positions", "PK"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("corvex-cli: " + d.doc.string() + ": not a CVX document"),
              std::string::npos)
        << r.err;
}

TEST(QueryCommand, ConceptReferencesInWords) {
    TQueryDocument d;
    TConceptTable t;
    t.open(d.home.path());
    t.insert({"animal", "", "cat\r\ndog"});
    t.close();
    const TRun r = d.cli({"--words", "@animal", "--positions", "PK", "--format", "tsv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(tsvIds(r.out), (Ids{1, 2, 3, 4}));
}

TEST(QueryCommand, SavedLinesAreADocumentOfTheirOwn) {
    TQueryDocument d;
    const auto out = d.folder / "cats.cvx";
    test::writeFile(out, "an older file in the way");
    TRun r =
        d.cli({"--words", "cat", "--positions", "PK", "--format", "tsv", "--save", out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const Ids printed = tsvIds(r.out);
    ASSERT_EQ(printed, (Ids{1, 2, 3}));

    TArchiver a;
    a.open(out, TArchiver::TOpenMode::OpenExisting);
    std::vector<std::string> names;
    for (const auto& m : a.members())
        names.push_back(m.entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Result.dat", "FileInfo.dat", "file.inf"}));
    test::TTempDir unpacked;
    ASSERT_TRUE(a.extractAll(unpacked.path()));
    THitTable hits;
    hits.open(unpacked.path());
    std::string fromDocument = tsvHeader() + "\n";
    for (const auto& row : hits.rows())
        fromDocument += tsvLine(row, "/corpus/a.txt", TTextEncoding::Latin1) + "\n";
    EXPECT_EQ(fromDocument, r.out);  // the same lines with their IDs
    TDocumentInfo info;
    info.load(unpacked / "file.inf");
    EXPECT_EQ(info.entryValue("Search Result", "Number of Lines"), "3");
    EXPECT_EQ(info.entryValue("Search Result", "CVX File Name"), "cats.cvx");

    // It opens as an ordinary document: a query runs on it.
    d.doc = out;
    r = d.cli({"--words", "a", "--positions", "1L", "--format", "tsv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(tsvIds(r.out), Ids{2});
}

// Two saves of one file at once, over and over: every save succeeds, the file is always one
// whole document (of the one save or of the other), and nothing is left beside it.
TEST(QueryCommand, TwoSavesOfOneFileAtOnceEachLeaveAWholeDocument) {
    TQueryDocument d;
    const auto out = d.folder / "both.cvx";
    auto saves = [&](const char* word) {
        const pid_t child = ::fork();
        if (child != 0) return child;
        int failed = 0;
        for (int i = 0; i < 25; ++i)
            failed +=
                d.cli({"--words", word, "--positions", "PK", "--save", out.string()}).status != 0;
        ::_exit(failed);
    };
    const pid_t cats = saves("cat"), dogs = saves("dog");
    for (const pid_t child : {cats, dogs}) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const TRun info = test::cli(d.home, {"info", out.string()});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_TRUE(info.out.find("Number of Lines=3") != std::string::npos ||
                info.out.find("Number of Lines=1") != std::string::npos)
        << info.out;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(d.folder.path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"both.cvx", "lines.cvx"}));
}
