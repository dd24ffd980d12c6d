/*
 * Runs the segment command through the command line and checks a search on its output against
 * MeCab. cli runs corvex with a temporary home and returns the exit status, stdout and stderr.
 * searchCount turns the --count output into a number. mecabCount takes the reference count from
 * the fixture files through iconv, mecab, tr and grep, so the test needs those commands on the
 * path.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "shell/CommandLine.h"
#include "support/CliRun.h"
#include "support/TempDir.h"

using namespace corvex;

namespace {

using test::cli;
using test::TRun;

const std::string kWakachi = std::string(CORVEX_FIXTURES) + "/wakachi";

// Reads all of the command's standard output until it ends; if popen fails, the result is empty.
std::string shellOutput(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// ファイル as a word of its own in MeCab's segmentation of the fixture's Shift-JIS files,
// counted by the mecab command and grep.
int mecabCount() {
    // Each file is converted from CP932, and echo ends it with a line break so its last line does
    // not join the next file. Carriage returns become line breaks; mecab -Owakati writes the words
    // parted by spaces, tr puts one word per line, and grep -cx counts the lines that are exactly
    // the word.
    const std::string count = shellOutput(
        "cd '" + kWakachi +
        "' && for f in manual.txt old-mac.txt sub/notes.txt; do iconv -f CP932 -t UTF-8 $f; "
        "echo; done | tr '\\r' '\\n' | mecab -Owakati | tr ' ' '\\n' | grep -cx ファイル");
    return std::stoi(count);
}

int searchCount(const test::TTempDir& home, const std::string& folder) {
    const TRun r = cli(home, {"search", "-c", "-s", "--count", "ファイル", folder + "/*.txt"});
    // Status 1 is read as no hit, giving 0; any other status must be 0, with the count on stdout.
    if (r.status == 1) return 0;
    EXPECT_EQ(r.status, 0) << r.err;
    return std::stoi(r.out);
}

}  // namespace

TEST(SegmentCommand, ASearchAfterSegmentingFindsTheWordsInsideRunningText) {
    test::TTempDir home;
    const std::string dest = (home / "segmented").string();
    // --subfolders brings in sub/notes.txt; of the four files matched, the one that is not
    // Japanese is copied unchanged.
    const TRun r =
        cli(home, {"segment", "--threads", "2", "--mask", "*.txt", "--subfolders", kWakachi, dest});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "3 file(s) segmented, 1 copied unchanged (not Japanese), into " + dest + "\n");
    EXPECT_EQ(r.err, "");

    const int before = searchCount(home, kWakachi);
    const int after = searchCount(home, dest);
    // The segmented copy finds more, because occurrences inside running text become words of their
    // own there. Its count must equal MeCab's.
    EXPECT_LT(before, after);
    EXPECT_EQ(after, mecabCount());

    // このファイルの: missed in the original, found in the copy.
    const TRun hits = cli(home, {"search", "-c", "-s", "--utf8", "ファイル", dest + "/*.txt"});
    // With --utf8 the hit line of the copy shows the words parted by spaces.
    EXPECT_NE(hits.out.find("この ファイル の 内容"), std::string::npos) << hits.out;
    const TRun missed =
        cli(home, {"search", "-c", "-s", "--utf8", "ファイル", kWakachi + "/*.txt"});
    EXPECT_EQ(missed.out.find("このファイルの内容"), std::string::npos) << missed.out;
}

TEST(SegmentCommand, BadInputGivesStatusTwoAndTheReason) {
    test::TTempDir home;
    const std::string dest = (home / "out").string();
    struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"segment"}, "segment needs a SOURCE and a DEST folder"},
        {{"segment", kWakachi}, "segment needs a SOURCE and a DEST folder"},
        {{"segment", "--threads", "0", kWakachi, dest}, "--threads takes 1 to 256"},
        {{"segment", "--threads", "many", kWakachi, dest}, "--threads takes 1 to 256"},
        {{"segment", "--threads", "257", kWakachi, dest}, "--threads takes 1 to 256"},
        {{"segment", "--encoding", "utf-16", kWakachi, dest}, "--encoding takes auto"},
        {{"segment", "--mask"}, "--mask needs a file mask"},
        {{"segment", "--fast", kWakachi, dest}, "unknown option --fast"},
        {{"segment", kWakachi, kWakachi + "/sub"}, "must not be the source folder or lie inside"},
        {{"segment", kWakachi + "/none", dest}, "The source folder does not exist"},
        {{"segment", "--mask", "*.doc", kWakachi, dest}, "No file matches *.doc"},
    };
    // Each bad call exits with status 2, gives its reason on stderr and writes nothing to stdout.
    for (const auto& c : cases) {
        const TRun r = cli(home, c.args);
        EXPECT_EQ(r.status, 2) << c.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // The destination never appears, so each refusal comes before anything is written.
    EXPECT_FALSE(std::filesystem::exists(dest));
}
