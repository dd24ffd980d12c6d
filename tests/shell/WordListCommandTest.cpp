/*
 * Runs the command-line "wordlist" and "collocation" commands through cli() in a throwaway home
 * folder and checks their exit status, standard output and standard error. Output is split into
 * tab-separated rows: the first row is a header, and when the text ends with a newline the last
 * part is empty. The cached word list is checked from outside by opening the saved .cvx archive
 * and counting the members named WordList.bin. Status 0 means a list was printed, 1 that nothing
 * was found, and 2 that the arguments were rejected.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "shell/Archiver.h"
#include "shell/CommandLine.h"
#include "support/CliRun.h"

using namespace corvex;
using namespace corvex::testing;
namespace fs = std::filesystem;

namespace {

using test::cli;
using test::TRun;

// These are the fixture corpora. The test that edits a corpus first copies its files into a
// temporary folder.
const std::string kCorpus = std::string(CORVEX_FIXTURES) + "/corpus";

// Every part, empty ones at the end included.
std::vector<std::string> split(const std::string& text, char by) {
    // For "a\nb\n" the loop yields "a" and "b", and the final push adds "". Newline-terminated
    // output therefore always ends in an empty part, which is why the tests stop their loops at
    // size() - 1.
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(by, start)) != std::string::npos; start = at + 1)
        out.push_back(text.substr(start, at - start));
    out.push_back(text.substr(start));
    return out;
}

// Counts members by name rather than testing presence. A rebuilt list is added as another member
// with the same name, and only the count shows whether that happened.
int memberCount(const fs::path& document, const std::string& name) {
    TArchiver a;
    a.open(document, TArchiver::TOpenMode::OpenExisting);
    int n = 0;
    for (const auto& m : a.members())
        n += m.entry.name == name ? 1 : 0;
    return n;
}

}  // namespace

TEST(WordListCommand, PrintsTheFoldedWordsOfAFolderByCount) {
    TTempDir home;
    auto r = cli(home, {"wordlist", "--threads", "2", kCorpus + "/wordlist"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = split(r.out, '\n');
    ASSERT_GE(lines.size(), 3u);
    // Row 0 is the header. Row 1 holding "the" with 4 shows that the rows run from the highest
    // count down.
    EXPECT_EQ(lines[0], "Word\tCount");
    // "The" and "the" of two files; "café" three times in two cases, Latin-1 bytes.
    EXPECT_EQ(lines[1], "the\t4");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "caf\xe9\t3"), lines.end()) << r.out;
    // The .exe is skipped as a search skips it; the subfolder only with -s.
    EXPECT_EQ(r.out.find("\nexe\t"), std::string::npos);
    EXPECT_EQ(r.out.find("\ndeep\t"), std::string::npos);

    // -s adds the subfolder, the pattern limits the files to .txt, and --utf8 makes the Latin-1
    // word come out as the UTF-8 "café".
    r = cli(home, {"wordlist", "-s", "--utf8", kCorpus + "/wordlist/*.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\ncafé\t3\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\ndeep\t1\n"), std::string::npos) << r.out;
}

TEST(WordListCommand, NothingFoundIsStatusOneAndBadInputStatusTwo) {
    TTempDir home, empty;
    // The file holds only spaces, line breaks and punctuation, so the folder yields no word at
    // all.
    empty.write("blank.txt", " \r\n.,;\r\n");
    auto r = cli(home, {"wordlist", empty.path().string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Nothing Found.\n");
    // A pattern that matches no file is also "nothing found". A pattern inside a folder that does
    // not exist is different: it is rejected with status 2 below.
    EXPECT_EQ(cli(home, {"wordlist", (empty / "*.none").string()}).status, 1);

    home.write("not-a-document.cvx", "plain text");
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"wordlist"}, "needs a CORPUS"},
        {{"wordlist", "--threads", "0", kCorpus}, "--threads takes 1 to 1024"},
        {{"wordlist", "--threads", "x", kCorpus}, "--threads takes 1 to 1024"},
        {{"wordlist", "--threads"}, "--threads needs a number"},
        {{"wordlist", "--sort", kCorpus}, "unknown option --sort"},
        {{"wordlist", kCorpus, kCorpus}, "one CORPUS"},
        {{"wordlist", kCorpus + "/no-such-folder/*.txt"}, "no such folder"},
        {{"wordlist", home.file("not-a-document.cvx")}, "not-a-document.cvx"},
        {{"wordlist", "-s", home.file("not-a-document.cvx")}, "-s goes with a folder"},
    };
    for (const auto& c : cases) {
        // Labels a failure with the case's last argument.
        SCOPED_TRACE(c.args.back());
        r = cli(home, c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
}

TEST(WordListCommand, ADocumentKeepsItsListUntilAFileChanges) {
    TTempDir home, corpus;
    for (const char* name : {"court.txt", "letters.txt", "town.txt"})
        fs::copy_file(kCorpus + "/jury/" + name, corpus / name);
    // The document is saved by a search and holds no WordList.bin until the first wordlist run.
    const fs::path doc = home / "jury.cvx";
    ASSERT_EQ(cli(home, {"search", "--save", doc.string(), "jury", corpus.path().string()}).status,
              0);
    EXPECT_EQ(memberCount(doc, "WordList.bin"), 0);

    auto first = cli(home, {"wordlist", doc.string()});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(memberCount(doc, "WordList.bin"), 1);
    auto again = cli(home, {"wordlist", doc.string()});
    EXPECT_EQ(again.out, first.out);
    EXPECT_EQ(memberCount(doc, "WordList.bin"), 1) << "an unchanged corpus is not read again";

    // Another size: the list is made again and kept as a newer member.
    writeFile(corpus / "town.txt", readFile(corpus / "town.txt") + "Zebras crossed the square.\n");
    auto changed = cli(home, {"wordlist", doc.string()});
    ASSERT_EQ(changed.status, 0) << changed.err;
    EXPECT_NE(changed.out.find("\nzebras\t1\n"), std::string::npos);
    EXPECT_EQ(memberCount(doc, "WordList.bin"), 2);
    EXPECT_EQ(cli(home, {"wordlist", doc.string()}).out, changed.out);
    EXPECT_EQ(memberCount(doc, "WordList.bin"), 2);

    // A corpus file that has gone is reported and left out.
    fs::remove(corpus / "court.txt");
    auto gone = cli(home, {"wordlist", doc.string()});
    ASSERT_EQ(gone.status, 0) << gone.err;
    // The missing file is reported on standard error, while the command still succeeds with the
    // remaining files.
    EXPECT_NE(gone.err.find("1 file(s) could not be read"), std::string::npos) << gone.err;
}

TEST(WordListCommand, CollocationMeasuresAreExtraColumnsOfTheSheet) {
    TTempDir home;
    const fs::path doc = home / "jury.cvx";
    ASSERT_EQ(cli(home, {"search", "--save", doc.string(), "jury", kCorpus + "/jury"}).status, 0);

    auto plain = cli(home, {"collocation", doc.string()});
    auto r = cli(home, {"collocation", "--measures", "--threads", "1", doc.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = split(r.out, '\n');
    const auto plainLines = split(plain.out, '\n');
    ASSERT_EQ(lines.size(), plainLines.size());
    // The measures run keeps the plain header and appends six measure columns after it.
    EXPECT_EQ(lines[0],
              plainLines[0] + "\tCorpusFrequency\tMI\tMI3\tTScore\tLogLikelihood\tLogDice");
    // The sheet's own columns are unchanged.
    ASSERT_EQ(lines.back(), "");
    // Starts at 1 to skip the header and stops before the trailing empty part left by split.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].substr(0, plainLines[i].size() + 1), plainLines[i] + "\t");

    // By logDice, "grand" of "grand jury" leads, ahead of the far more frequent "the".
    std::string best;
    // Starts far below any LogDice value, so the first non-empty cell becomes the best.
    double bestDice = -1e9;
    double theDice = 0;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const auto cells = split(lines[i], '\t');
        // The six appended columns make 25 cells, so the plain sheet has 19 and cells[24], the
        // last, is LogDice.
        ASSERT_EQ(cells.size(), 25u) << lines[i];
        // A row with no LogDice value is left out of the comparison.
        if (cells[24].empty()) continue;
        const double dice = std::stod(cells[24]);
        if (cells[0] == "the") theDice = dice;
        if (dice > bestDice) {
            bestDice = dice;
            best = cells[0];
        }
    }
    EXPECT_EQ(best, "grand");
    EXPECT_LT(theDice, bestDice);
    // The measures run stored one word list in the document, which the search alone did not.
    EXPECT_EQ(memberCount(doc, "WordList.bin"), 1);

    // Misuse of the collocation options: measures cannot go with the picture, --threads needs
    // --measures, and the thread range is checked as it is for wordlist.
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"collocation", "--measures", "--picture", "10", doc.string()}, "not with the picture"},
        {{"collocation", "--threads", "2", doc.string()}, "--threads goes with --measures"},
        {{"collocation", "--measures", "--threads", "9999", doc.string()}, "1 to 1024"},
    };
    for (const auto& c : cases) {
        r = cli(home, c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
}
