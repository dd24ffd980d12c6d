/*
 * Tests the "count" and "collocation" subcommands end to end by running the program's command line
 * through cli against a temporary home folder. The fixture first saves two searches from the
 * fixture corpus with the same cli call. Each test then counts words, patterns or fields in one of
 * those documents and checks the exact tab-separated text on stdout. The tests also check the exit
 * status: 0 when rows are printed, 1 when nothing is counted, and 2 with a message on stderr for
 * bad input. The last test checks that the chosen count dictionaries survive a write to corvex.ini
 * and a read back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "common/ProgramFolder.h"
#include "search/HitTable.h"
#include "shell/Archiver.h"
#include "shell/CommandLine.h"
#include "shell/CountSettings.h"
#include "shell/RegManager.h"
#include "shell/Settings.h"
#include "support/CliRun.h"

using namespace corvex;
using namespace corvex::testing;
namespace fs = std::filesystem;

namespace {

using test::cli;
using test::TRun;

// Built from the CORVEX_FIXTURES macro given at compile time; SetUp searches its en and ja
// subfolders.
const std::string kCorpus = std::string(CORVEX_FIXTURES) + "/corpus";

// A saved search for "the" over the English fixture (with subfolders) and one for "猫".
class CountCommand : public ::testing::Test {
  protected:
    // The dictionaries are plain word lists, one per CRLF-terminated line, placed where --include
    // and --exclude find them by file name alone. ASSERT_EQ stops the test here if either search
    // fails, so no test runs against a missing document.
    void SetUp() override {
        m_home.write("Dictionaries/keep.cvd", "cat\r\ndog\r\n");
        m_home.write("Dictionaries/stop.cvd", "a\r\n");
        ASSERT_EQ(cli(m_home, {"search", "-s", "--save", doc(), "the", kCorpus + "/en"}).status, 0);
        ASSERT_EQ(cli(m_home, {"search", "--save", jaDoc(), "猫", kCorpus + "/ja"}).status, 0);
    }
    // Both paths exist only after SetUp's searches have written them into the temporary home.
    std::string doc() const { return m_home.file("the.cvx"); }
    std::string jaDoc() const { return m_home.file("neko.cvx"); }
    TTempDir m_home;
};

}  // namespace

// The expected string fixes the rows, their order and the counts: cat 4, dog 2, folder 1, mat 1
// one word to the right of "the".
TEST_F(CountCommand, PrintsTheCountsAsTsvWithTheDictionaryFlags) {
    auto r = cli(m_home, {"count", "--field", "1R", doc()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1R\tCount\ncat\t4\ndog\t2\nfolder\t1\nmat\t1\n");

    // Two positions and two dictionaries: each row gains one True/False column per dictionary, so
    // "a", listed in stop.cvd, shows as excluded and "cat", in keep.cvd, as included.
    r = cli(m_home,
            {"count", "--words", "1R,2R", "--include", "keep.cvd", "--exclude", "stop.cvd", doc()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Word\tCount\tifExcludedWord\tifIncludedWord");
    EXPECT_NE(r.out.find("\ncat\t4\tFalse\tTrue\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\na\t2\tTrue\tFalse\n"), std::string::npos) << r.out;

    // The frequency table names its flags with a capital.
    r = cli(m_home, {"count", "--field", "PrimaryKeyword", "--exclude", "stop.cvd", doc()});
    EXPECT_EQ(r.out, "PrimaryKeyword\tCount\tIfExcludedWord\nthe\t8\tFalse\n");

    // PK..1R joins the keyword and the word to its right with a space, so "the cat" counts 4, the
    // same as cat in the 1R count above.
    r = cli(m_home, {"count", "--pattern", "PK..1R", doc()});
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Pattern\tCount");
    EXPECT_NE(r.out.find("\nthe cat\t4\n"), std::string::npos) << r.out;
}

// Even with --range 1 the header keeps all ten position columns. Only the totals follow the range:
// in the cat row, 1L is 1 and 1R is 4, giving TotalLeft 1, TotalRight 4 and Total 5. LeftMax 2 and
// RightMax 4 are the largest values among 5L..1L and 1R..5R.
TEST_F(CountCommand, PrintsTheCollocationSheetOrItsPicture) {
    auto r = cli(m_home, {"collocation", "--range", "1", "--include", "keep.cvd", doc()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string header, row;
    std::getline(lines, header);
    EXPECT_EQ(header,
              "Word\t5L\t4L\t3L\t2L\t1L\tPK\t1R\t2R\t3R\t4R\t5R\tTotalLeft\tTotalRight\tTotal\t"
              "ifExcludedWord\tifIncludedWord\tLeftMax\tRightMax");
    std::vector<std::string> words;
    while (std::getline(lines, row)) {
        words.push_back(row.substr(0, row.find('\t')));
        if (words.back() == "cat") {
            EXPECT_EQ(row, "cat\t2\t1\t1\t1\t1\t0\t4\t0\t1\t0\t1\t1\t4\t5\tFalse\tTrue\t2\t4");
        }
    }
    // Rows come back sorted by word in plain byte order, the way std::string compares.
    EXPECT_TRUE(std::is_sorted(words.begin(), words.end()));
    EXPECT_NE(std::find(words.begin(), words.end(), "cat"), words.end());

    // The picture lists a word and its count for each position, ten rows for --picture 10. One row
    // holds the keyword "the" with 8 next to the 1R word cat with 4.
    r = cli(m_home, {"collocation", "--picture", "10", doc()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream picture(r.out);
    std::getline(picture, header);
    EXPECT_EQ(header.substr(0, 24), "5LWord\t5LCount\t4LWord\t4L");
    int rows = 0;
    while (std::getline(picture, row))
        ++rows;
    EXPECT_EQ(rows, 10);
    EXPECT_NE(r.out.find("\tthe\t8\tcat\t4\t"), std::string::npos) << r.out;
}

// Without --utf8 the keyword is printed in the corpus's own bytes; with it, as UTF-8 text.
TEST_F(CountCommand, TextsAreCorpusBytesOrUtf8) {
    auto r = cli(m_home, {"count", "--field", "PrimaryKeyword", jaDoc()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "PrimaryKeyword\tCount\n\x94\x4c\t3\n");
    r = cli(m_home, {"count", "--field", "PrimaryKeyword", "--utf8", jaDoc()});
    EXPECT_EQ(r.out, "PrimaryKeyword\tCount\n猫\t3\n");
}

// A count with no rows exits with 1, writes only "Nothing Found." to stderr and nothing to stdout.
TEST_F(CountCommand, NothingCountedIsStatusOneAndBadInputStatusTwo) {
    auto r = cli(m_home, {"count", "--field", "SecondaryKeyword", doc()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Nothing Found.\n");
    EXPECT_EQ(cli(m_home, {"count", "--pattern", "5L..5R", jaDoc()}).status, 1);

    // A plain text file with the .cvx extension, for the "not a CVX document" case.
    m_home.write("not-a-document.cvx", "plain text");
    // An archive whose Result.dat is a table of other fields.
    {
        // Builds an archive whose Result.dat holds a Result table with ID as a plain column rather
        // than the row key. The block ends the archiver's and the folder's lifetimes before the
        // cases read other.cvx.
        TTempDir parts;
        TSqliteDb db;
        db.open(parts.path() / THitTable::kFileName, TSqliteDb::TOpen::Create);
        db.exec("CREATE TABLE Result (ID INTEGER, Word TEXT)");
        db.close();
        TArchiver a;
        a.open(m_home.path() / "other.cvx");
        a.addFile(parts.path() / THitTable::kFileName);
    }
    // Each case must exit with 2, name its reason somewhere in stderr and print nothing to stdout.
    // The reason doubles as the trace message when a case fails.
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"count", "--words", "1L,6R", doc()}, "unknown position \"6R\""},
        {{"count", "--words", "", doc()}, "unknown position \"\""},
        {{"count", "--pattern", "1R..1L", doc()}, "FROM must not lie right of TO"},
        {{"count", "--pattern", "1L-1R", doc()}, "--pattern takes FROM..TO"},
        {{"count", "--field", "PK", doc()}, "unknown field code \"PK\""},
        {{"count", doc()}, "count needs --words, --pattern or --field"},
        {{"count", "--field", "1R", "--words", "1L", doc()}, "choose one of"},
        {{"count", "--field", "1R"}, "count needs a FILE.cvx"},
        {{"count", "--field", "1R", doc(), jaDoc()}, "one FILE.cvx only"},
        {{"count", "--field", "1R", "--bogus", doc()}, "unknown option --bogus"},
        {{"count", "--pattern", "1L..PK", "--include", "keep.cvd", doc()},
         "a pattern count uses no dictionary"},
        {{"count", "--field", "1R", "--include", "gone.cvd", doc()}, "gone.cvd"},
        {{"count", "--field", "1R", m_home.file("missing.cvx")}, "no such document"},
        {{"count", "--field", "1R", m_home.file("not-a-document.cvx")},
         "not-a-document.cvx: not a CVX document"},
        {{"count", "--field", "1R", m_home.file("other.cvx")},
         "other.cvx: damaged document: Result.dat: ID is not the table's row key"},
        {{"collocation", "--range", "0", doc()}, "--range takes 1 to 5"},
        {{"collocation", "--range", "6", doc()}, "--range takes 1 to 5"},
        {{"collocation", "--picture", "9", doc()}, "--picture takes 10 to 1000"},
        {{"collocation", "--picture", "1001", doc()}, "--picture takes 10 to 1000"},
        {{"collocation", "--picture", "20", "--exclude", "stop.cvd", doc()},
         "the picture uses no dictionary"},
        {{"collocation", "--exclude", "gone.cvd", doc()}, "gone.cvd"},
        {{"collocation", "--range"}, "--range needs a number"},
    };
    for (const auto& c : cases) {
        r = cli(m_home, c.args);
        EXPECT_EQ(r.status, 2) << c.reason;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << c.reason;
    }
}

// storeCountDictionaries writes the name and a 1/0 use flag for each dictionary. readAll brings
// back the same TDictionaryChoice, and the settings object that was written to reports that choice
// too.
TEST(CountSettings, TheCountWordsDictionariesGoToTheirKeysAndComeBack) {
    TTempDir home;
    const TRegManager reg = TRegManager::corvexIni(home / "corvex.ini");
    TSettings written;
    storeCountDictionaries(reg, written, {true, "keep.cvd", false, "stop.cvd"});
    const std::string ini = readFile(home / "corvex.ini");
    for (const char* line : {"QueryFrequencyInclusionDictionaryName=keep.cvd",
                             "UseQueryFrequencyInclusionDictionary=1",
                             "QueryFrequencyExclusionDictionaryName=stop.cvd",
                             "UseQueryFrequencyExclusionDictionary=0"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << "\n" << ini;
    TSettings read;
    read.readAll(reg);
    EXPECT_EQ(savedCountDictionaries(read),
              (TDictionaryChoice{true, "keep.cvd", false, "stop.cvd"}));
    EXPECT_EQ(savedCountDictionaries(written), savedCountDictionaries(read));
}
