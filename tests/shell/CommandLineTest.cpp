#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/UnicodeTables.h"
#include "common/Utf8.h"
#include "engine/CharTable.h"
#include "search/HitOutput.h"
#include "search/HitTable.h"
#include "shell/Archiver.h"
#include "shell/CommandLine.h"
#include "support/CliRun.h"

#include <unistd.h>

#include <map>

#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

using namespace corvex;

namespace {

using test::cli;
using test::TRun;

const std::string kCorpus = std::string(CORVEX_FIXTURES) + "/corpus";

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

}  // namespace

TEST(CommandLine, KwicLinesAndExitStatuses) {
    test::TTempDir home;
    auto r = cli(home, {"search", "cat", kCorpus + "/en/*.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto l = lines(r.out);
    ASSERT_EQ(l.size(), 7u);
    for (const auto& line : l) {
        EXPECT_EQ(line.size(), 80u);
        EXPECT_EQ(foldedText(line.substr(39, 3), TTextEncoding::Latin1), "cat") << line;
    }
    EXPECT_EQ(l[0].substr(35, 11), "The cat sat");

    r = cli(home, {"search", "-c", "CAT", kCorpus + "/en/*.txt"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(lines(r.out).size(), 1u);

    r = cli(home, {"search", "zebra", kCorpus + "/en"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Nothing Found.\n");
    EXPECT_EQ(r.out, "");
}

TEST(CommandLine, BadInputGivesStatusTwoAndTheMessage) {
    test::TTempDir home;
    struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"search", "ca(t", kCorpus + "/en"}, "右(閉じ)括弧が必要です (position 5)"},
        {{"search", "--secondary", "x[", "cat", kCorpus + "/en"}, "正規表現に余分な文字があります"},
        {{"search", "--exclude", "a)", "cat", kCorpus + "/en"}, "正規表現に余分な文字があります"},
        {{"search", "[z-a]", kCorpus + "/en"}, "不正なキャラクタ範囲です"},
        {{"search", "@nothere", kCorpus + "/en"}, "Can't Find Concept Name @nothere."},
        {{"search", "cat", kCorpus + "/no-such-folder/*.txt"},
         "corvex-cli: Can't read the folder " + kCorpus +
             "/no-such-folder: No such file or directory\n"},
        {{"search", "cat", kCorpus + "/en/alpha.txt/*.txt"},
         "Can't read the folder " + kCorpus + "/en/alpha.txt: Not a directory"},
        {{"search", "cat"}, "needs a KEYWORD and a CORPUS"},
        {{"search", "--limit", "0", "cat", kCorpus}, "--limit takes 1 to 99999"},
        {{"search", "--direction", "up", "cat", kCorpus}, "--direction takes"},
        {{"search", "--bogus", "cat", kCorpus}, "unknown option --bogus"},
        {{"frobnicate"}, "unknown command"},
        {{"info", "/nonexistent.cvx"}, "Can not open"},
    };
    for (const auto& c : cases) {
        auto r = cli(home, c.args);
        EXPECT_EQ(r.status, 2) << c.args[1];
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // A literal keyword of 32 bytes or more: the wrapper makes it a pattern, so it simply can
    // never match (no hit is longer than 31 bytes).
    auto r = cli(home, {"search", std::string(40, 'a'), kCorpus + "/en"});
    EXPECT_EQ(r.status, 1);
}

TEST(CommandLine, TsvCountAndUtf8) {
    test::TTempDir home;
    auto r = cli(home, {"search", "--format", "tsv", "--limit", "2", "cat", kCorpus + "/en"});
    ASSERT_EQ(r.status, 0);
    auto l = lines(r.out);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].substr(0, 16), "ID\tMark\tConcorda");
    EXPECT_EQ(l[0].substr(l[0].size() - 9), "\tFilePath");
    EXPECT_EQ(l[1].substr(0, 8), "1\tFalse\t");
    EXPECT_NE(l[2].find(kCorpus + "/en/alpha.txt"), std::string::npos);
    std::size_t tabs = 0;
    for (char c : l[1])
        tabs += c == '\t';
    EXPECT_EQ(tabs, 35u);

    r = cli(home, {"search", "--count", "-s", "cat", kCorpus + "/en"});
    EXPECT_EQ(r.out, "8\n");

    // Shift-JIS bytes as they are, or decoded.
    r = cli(home, {"search", "猫", kCorpus + "/ja"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\x94\x4c"), std::string::npos);
    r = cli(home, {"search", "--utf8", "猫", kCorpus + "/ja"});
    auto u = lines(r.out);
    ASSERT_EQ(u.size(), 3u);
    EXPECT_NE(u[0].find("吾輩は 猫 である。"), std::string::npos) << u[0];
}

TEST(CommandLine, ShiftJisLinesKeepTheirCharactersAndPathsStayNames) {
    test::TTempDir home, corpus;
    std::string run;
    for (int i = 0; i < 40; ++i)
        run += "\x82\xa0";  // あ
    // A letter and a space on either side of 猫 put both 80-column cuts on the second byte of
    // an あ.
    corpus.write("Café/neko.txt", "x" + run + "y \x94\x4c y" + run + "\r\n");
    const std::string folder = (corpus.path() / "Café").string();
    auto r = cli(home, {"search", "猫", folder});
    ASSERT_EQ(r.status, 0) << r.err;
    auto l = lines(r.out);
    ASSERT_EQ(l.size(), 1u);
    ASSERT_EQ(l[0].size(), 80u);
    EXPECT_EQ(l[0].substr(39, 2), "\x94\x4c");
    EXPECT_EQ(l[0].substr(0, 3), " \x82\xa0");  // half a character became a space
    EXPECT_EQ(l[0].substr(77), "\x82\xa0 ");
    r = cli(home, {"search", "--utf8", "猫", folder});
    EXPECT_EQ(r.out.find("\xef\xbf\xbd"), std::string::npos) << r.out;  // no U+FFFD

    // TSV decoded to UTF-8: the corpus text is decoded, the path is the name it is.
    r = cli(home, {"search", "--utf8", "--format", "tsv", "猫", folder});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\t" + folder + "/neko.txt\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("猫"), std::string::npos);
}

// The UTF-8 fixture (tests/search/Utf8SearchTest.cpp lists its lines): Auto reads it as UTF-8,
// --encoding as it is told.
TEST(CommandLine, Utf8CorpusByAutoAndByEncoding) {
    test::TTempDir home;
    const std::string folder = kCorpus + "/utf8";
    auto r = cli(home, {"search", "--block", "line", "café", folder});
    ASSERT_EQ(r.status, 0) << r.err;
    auto l = lines(r.out);
    ASSERT_EQ(l.size(), 6u);
    for (const auto& line : l) {
        // 39 columns before the hit and 80 in all, whatever the line's bytes ("珈琲" takes 4).
        const std::size_t hit = line.find_first_of("cC", utf8Prefix(line, 39).size());
        EXPECT_EQ(utf8Columns(line.substr(0, hit)), 39) << line;
        EXPECT_EQ(utf8Columns(line), 80) << line;
        EXPECT_EQ(foldUtf8(line.substr(hit, 5)), "café") << line;
    }
    EXPECT_NE(l[5].find("珈琲 café"), std::string::npos);
    EXPECT_NE(r.err.find("1 file is not valid UTF-8: its invalid bytes were read as delimiters"),
              std::string::npos)
        << r.err;

    // Read as Latin-1, "café" is the one invalid byte's word; the UTF-8 text is no match.
    r = cli(home, {"search", "--encoding", "latin-1", "--count", "café", folder});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1\n");
    r = cli(home, {"search", "--encoding", "utf-8", "--count", "--ignore-accent", "café", folder});
    EXPECT_EQ(r.out, "8\n");
    r = cli(home, {"search", "--encoding", "utf-16", "café", folder});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--encoding takes latin-1, shift-jis or utf-8"), std::string::npos);
}

TEST(CommandLine, SavedDocumentHasItsInformationAndMembers) {
    test::TTempDir home, docs;
    const std::string doc = (docs / "cats.cvx").string();
    auto r = cli(home, {"search", "--save", doc, "--secondary", "dog", "cat", kCorpus + "/en"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = cli(home, {"info", doc});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("[Search Result]\r\nNumber of Lines=2\r\nCVX File Name=cats.cvx\r\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Search String=dog"), std::string::npos);
    r = cli(home, {"members", doc});
    ASSERT_EQ(r.status, 0);
    auto m = lines(r.out);
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].substr(0, 11), "Result.dat\t");
    EXPECT_EQ(m[1].substr(0, 13), "FileInfo.dat\t");
    EXPECT_EQ(m[2].substr(0, 9), "file.inf\t");
    EXPECT_EQ(m[3].substr(0, 17), "ScannedFiles.bin\t");  // every file the search read
    // The saved tables hold the rows the search printed.
    r = cli(home, {"search", "--format", "tsv", "--save", doc, "--secondary", "dog", "cat",
                   kCorpus + "/en"});
    ASSERT_EQ(r.status, 0);
    test::TTempDir unpacked;
    TArchiver archive;
    archive.open(doc, TArchiver::TOpenMode::OpenExisting);
    ASSERT_TRUE(archive.extractAll(unpacked.path()));
    THitTable hits;
    hits.open(unpacked.path());
    TFileInfoTable files;
    files.open(unpacked.path());
    std::map<std::int64_t, std::string> paths;
    for (const auto& f : files.rows())
        paths[f.id] = f.fileName;
    std::string fromDocument = tsvHeader() + "\n";
    for (const auto& row : hits.rows())
        fromDocument += tsvLine(row, paths[row.fileId], TTextEncoding::Latin1) + "\n";
    EXPECT_EQ(fromDocument, r.out);
    EXPECT_EQ(lines(r.out).size(), 3u);
    // Saved over the earlier document, the file holds this search's members alone.
    r = cli(home, {"members", doc});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(lines(r.out).size(), 4u) << r.out;
    // The command's run folder is gone.
    EXPECT_TRUE(std::filesystem::is_empty(home / "work"));
}

// Texts that are not UTF-8 are refused, not guessed at; empty values of --home and --save are
// errors; a folder that cannot be made ends the command with the reason.
TEST(CommandLine, RefusedInputAndFoldersThatCannotBeMade) {
    test::TTempDir home, other;
    test::writeFile(other / "work", "a file where the work folder goes");
    test::writeFile(other / "plain", "a file");
    const std::string en = kCorpus + "/en";
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"search", "ca\xff", en}, "corvex-cli: the keyword is not valid UTF-8\n"},
        {{"search", "--exclude", "\xc3", "cat", en}, "the excluded string is not valid UTF-8"},
        {{"search", "--secondary", "caf\xe9", "cat", en},
         "the secondary keyword is not valid UTF-8"},
        {{"search", "--secondary", "dog", "--secondary-exclude", "\xed\xa0\x80", "cat", en},
         "the secondary excluded string is not valid UTF-8"},
        {{"search", "--save", "", "cat", en}, "--save needs a file name"},
        {{"search", "cat", en, "--home", ""}, "corvex-cli: --home needs a folder\n"},
        {{"search", "cat", en, "--home"}, "corvex-cli: --home needs a folder\n"},
        {{"search", "cat", en, "--home", (other / "plain" / "home").string()},
         "corvex-cli: can't make the program folder " + (other / "plain" / "home").string() +
             ": Not a directory\n"},
        {{"search", "cat", en, "--home", (other / "plain").string()},
         "corvex-cli: the program folder " + (other / "plain").string() +
             " is a file, not a folder\n"},
        {{"search", "cat", en, "--home", other.path().string()}, (other / "work").string()},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        const int status = corvexCli(c.args, out, err, false);
        EXPECT_EQ(status, 2) << c.err;
        EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
        EXPECT_EQ(out.str(), "");
    }
    // In valid UTF-8 the same text becomes the corpus's Latin-1 and finds its sentence.
    const auto r = cli(home, {"search", "--count", "--secondary", "caf\xc3\xa9", "cat", en});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "1\n");
}

// A table that cannot be written (the process may not grow a file past 1 MB, as on a full disk)
// fails the search with the reason: status 2, nothing printed or saved as a result.
TEST(CommandLine, WriteErrorIsAnError) {
    test::TTempDir home, corpus, docs;
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "a cat\n";
    corpus.write("many.txt", text);
    TRun r;
    {
        test::TFileSizeLimit limit(1 << 20);
        r = cli(home,
                {"search", "--save", (docs / "x.cvx").string(), "cat", corpus.file("many.txt")});
    }
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("corvex-cli: the search failed: Failed "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(corpus.file("many.txt") + ": "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Nothing Found."), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(docs / "x.cvx"));
}

// Files and subfolders that cannot be read are named with the reason; the hits elsewhere count.
TEST(CommandLine, UnreadableFilesAndFoldersAreNamed) {
    test::TTempDir home, corpus;
    corpus.write("a.txt", "a cat\n");
    corpus.write("sub/b.txt", "b cat\n");
    std::string expected;
    // Reading the process's own memory from offset 0 fails even for root.
    if (std::filesystem::exists("/proc/self/mem")) {
        std::filesystem::create_symlink("/proc/self/mem", corpus / "mem.txt");
        expected += "Can't read the file " + corpus.file("mem.txt") + ": Input/output error\n";
    }
    if (::geteuid() != 0) {
        corpus.write("closed/c.txt", "c cat\n");
        std::filesystem::permissions(corpus / "closed", std::filesystem::perms::none);
        expected += "Can't read the folder " + corpus.file("closed") + ": Permission denied\n";
    }
    if (expected.empty()) GTEST_SKIP() << "nothing here that cannot be read";
    auto r = cli(home, {"search", "-s", "--count", "cat", corpus.path().string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "2\n");
    EXPECT_EQ(r.err, expected);
}

// The first block of --help names every command the program runs, and the help states the word
// rule as it is (the grave accent is a word character of Latin-1 and Shift-JIS text).
TEST(CommandLine, HelpListsEveryCommandAndTheExactWordRule) {
    test::TTempDir home;
    const auto r = cli(home, {"--help"});
    ASSERT_EQ(r.status, 0);
    const std::string usage = r.out.substr(0, r.out.find("\n\n"));
    for (const char* command : {"search", "info", "members", "count", "collocation", "query",
                                "wordlist", "segment", "merge"}) {
        EXPECT_NE(usage.find(std::string("corvex-cli ") + command + " "), std::string::npos)
            << command;
        // ... and every one of them runs (no "unknown command").
        const auto run = cli(home, {command});
        EXPECT_EQ(run.err.find("unknown command"), std::string::npos) << command;
    }
    EXPECT_NE(r.out.find("the grave\naccent ` (so `` is a word)"), std::string::npos);
    EXPECT_EQ(r.out.find("runs of letters and digits"), std::string::npos);
    // The measures say what they are computed from.
    for (const char* term : {"The window of a line", "O: how often", "R: the number of lines",
                             "W = R x 2K", "every file the search scanned", "--min-freq F"})
        EXPECT_NE(r.out.find(term), std::string::npos) << term;
}

// A relative --home is the folder under the current one, and what the settings keep of it is
// absolute: a later run started elsewhere uses the same work folder, never one of its own.
TEST(CommandLine, ARelativeHomeIsKeptAbsolute) {
    test::TTempDir start, elsewhere;
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(start.path());
    std::ostringstream out, err;
    const int status = corvexCli({"search", "--count", "cat", kCorpus + "/en", "--home", "h"}, out,
                                 err, false);
    std::filesystem::current_path(elsewhere.path());
    const auto back = [&] { std::filesystem::current_path(before); };
    EXPECT_EQ(status, 0) << err.str();
    std::ifstream ini(start.path() / "h" / "corvex.ini", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("WorkFolder=" + (start.path() / "h" / "work").string() + "\r\n"),
              std::string::npos)
        << text;
    // Run again from elsewhere with the same (absolute) program folder: no h/work appears here.
    std::ostringstream out2, err2;
    EXPECT_EQ(corvexCli({"search", "--count", "cat", kCorpus + "/en", "--home",
                         (start.path() / "h").string()},
                        out2, err2, false),
              0);
    EXPECT_FALSE(std::filesystem::exists(elsewhere.path() / "h"));
    back();
}
