#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "analysis/CollocationNode.h"
#include "analysis/WordDictionary.h"
#include "analysis/WordNode.h"
#include "support/TempDir.h"

using namespace corvex;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> wordsOf(const TWordNode& t) {
    std::vector<std::string> out;
    for (const auto& e : t.inOrder())
        out.emplace_back(e.word);
    return out;
}

}  // namespace

TEST(WordNode, CountsEachWordAndWalksInUnsignedByteOrder) {
    TWordNode t;
    // 0xE9 (é) sorts after every ASCII byte; a proper prefix sorts first; case is not folded.
    for (const char* w : {"the", "\xE9t\xE9", "th", "The", "the", "zoo", "", "the"})
        t.add(w);
    EXPECT_EQ(wordsOf(t), (std::vector<std::string>{"", "The", "th", "the", "zoo", "\xE9t\xE9"}));
    EXPECT_EQ(t.count("the"), 3);
    EXPECT_EQ(t.count("The"), 1);
    EXPECT_EQ(t.count("absent"), 0);
    EXPECT_TRUE(t.contains(""));
    EXPECT_EQ(t.size(), 6u);
    EXPECT_EQ(t.total(), 8);
    t.clear();
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(t.total(), 0);
}

TEST(WordNode, ManyWordsSharingLongBeginningsKeepTheirCountsAndOrderAcrossGrowth) {
    // Words that agree on their first eight bytes (and differ after them, by length, by a NUL
    // or by a high byte) sort by the rest; a reference map counts the same words.
    std::map<std::string, std::int32_t> reference;
    TWordNode t;
    const std::string stems[] = {"abcdefgh", std::string("abcdefgh\0", 9), "abcdefgh\x80",
                                 "abcdefg", "zz"};
    for (int i = 0; i < 20000; ++i) {
        std::string w = stems[i % 5] + std::to_string(i % 7001);
        if (i % 11 == 0) w = stems[i % 5];
        t.add(w);
        ++reference[w];
    }
    ASSERT_EQ(t.size(), reference.size());
    const auto walked = t.inOrder();
    ASSERT_EQ(walked.size(), reference.size());
    auto it = reference.begin();
    for (const auto& e : walked) {
        ASSERT_EQ(std::string(e.word), it->first);
        ASSERT_EQ(e.count, it->second);
        EXPECT_EQ(t.count(it->first), it->second);
        ++it;
    }
    const auto owned = t.takeInOrder();
    ASSERT_EQ(owned.size(), reference.size());
    EXPECT_EQ(owned.front().word, reference.begin()->first);
    EXPECT_EQ(owned.back().count, reference.rbegin()->second);
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(t.count("zz"), 0);
}

TEST(CollocationNode, CountsEveryPositionAndTotalsOnlyInsideTheRange) {
    struct Case {
        int k;
        int total, left, right;
    };
    // "of" at 5L, 2L, 1L, PK, 1R and 4R.
    const int indexes[] = {0, 3, 4, 5, 6, 9};
    for (const Case c : {Case{5, 6, 3, 2}, Case{4, 5, 2, 2}, Case{3, 4, 2, 1}, Case{2, 4, 2, 1},
                         Case{1, 3, 1, 1}}) {
        SCOPED_TRACE(c.k);
        TCollocationNode tree(TPositionRange::of(c.k));
        for (int i : indexes)
            tree.add("of", i);
        const auto* counts = tree.find("of");
        ASSERT_NE(counts, nullptr);
        EXPECT_EQ(counts->total, c.total);
        EXPECT_EQ(counts->totalLeft, c.left);
        EXPECT_EQ(counts->totalRight, c.right);
        // Position counts do not depend on the range.
        EXPECT_EQ(counts->positions,
                  (std::array<std::int32_t, 11>{1, 0, 0, 1, 1, 1, 1, 0, 0, 1, 0}));
    }
}

TEST(WordDictionary, SplitsLinesLikeATextFileAndKeepsThemUnchanged) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"the\r\nof\r\n", {"the", "of"}},
        {"the\r\nof", {"the", "of"}},
        {"a\nb\rc\r\n", {"a", "b", "c"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {" the \r\nThe\t\r\n", {" the ", "The\t"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TWordDictionary::splitLines(c.text), c.lines);
    }
}

TEST(WordDictionary, LoadsTheFileAsASetOfExactLines) {
    test::TTempDir home;
    fs::create_directories(home.path() / "Dictionaries");
    TWordDictionary::save(home.path() / "Dictionaries" / "stop.cvd",
                          {"The", "of", " and", "caf\xE9"});
    EXPECT_EQ(test::readFile(home.path() / "Dictionaries" / "stop.cvd"),
              "The\r\nof\r\n and\r\ncaf\xE9\r\n");
    TWordDictionary d;
    d.load(home.path(), "stop.cvd");
    EXPECT_EQ(d.size(), 4u);
    EXPECT_TRUE(d.contains("of"));
    EXPECT_TRUE(d.contains("caf\xE9"));
    EXPECT_FALSE(d.contains("the"));  // lines are not folded
    EXPECT_FALSE(d.contains("and"));  // nor trimmed
    // An empty file gives an empty set.
    home.write("Dictionaries/empty.cvd", "");
    d.load(home.path(), "empty.cvd");
    EXPECT_EQ(d.size(), 0u);
    // A line counts once; an empty line is a line; no word holds a line end.
    home.write("Dictionaries/dup.cvd", "a\r\na\n\r\nb\rb");
    d.load(home.path(), "dup.cvd");
    EXPECT_EQ(d.size(), 3u);
    EXPECT_TRUE(d.contains(""));
    EXPECT_TRUE(d.contains("b"));
    EXPECT_FALSE(d.contains("a\r"));
    EXPECT_FALSE(d.contains("a\r\na"));
    // Enough words for the set to grow several times.
    std::string many;
    for (int i = 0; i < 5000; ++i)
        many += "w" + std::to_string(i) + "\r\n";
    home.write("Dictionaries/many.cvd", many);
    d.load(home.path(), "many.cvd");
    EXPECT_EQ(d.size(), 5000u);
    for (int i = 0; i < 5000; i += 7)
        EXPECT_TRUE(d.contains("w" + std::to_string(i))) << i;
    EXPECT_FALSE(d.contains("w5000"));
    EXPECT_FALSE(d.contains("w"));
}

// A word list is read only from a regular file of a bounded size: a link to a device, a pipe
// or a huge file is an error saying so, at once, and the set stays as it was.
TEST(WordDictionary, OnlyARegularFileOfBoundedSizeIsRead) {
    test::TTempDir home;
    const fs::path folder = home.path() / "Dictionaries";
    fs::create_directories(folder);
    home.write("Dictionaries/a.cvd", "x\r\n");
    fs::create_symlink("/dev/zero", folder / "zero.cvd");
    ASSERT_EQ(::mkfifo((folder / "fifo.cvd").c_str(), 0600), 0);
    // A sparse file one byte larger than the limit.
    home.write("Dictionaries/huge.cvd", "");
    fs::resize_file(folder / "huge.cvd", TWordDictionary::kMaxFileBytes + 1);
    const struct {
        const char* name;
        const char* problem;
    } cases[] = {
        {"zero.cvd", "is not a regular file"},
        {"fifo.cvd", "is not a regular file"},
        {"huge.cvd", "is too large (134217729 bytes; at most 134217728)"},
    };
    TWordDictionary d;
    d.load(home.path(), "a.cvd");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            d.load(home.path(), c.name);
            ADD_FAILURE() << "no error";
        } catch (const EDictionaryFile& e) {
            EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
        }
        EXPECT_TRUE(d.contains("x"));
    }
}

TEST(WordDictionary, AFileThatCannotBeReadIsAnErrorAndKeepsTheSet) {
    test::TTempDir home;
    home.write("Dictionaries/a.cvd", "x\r\n");
    home.write("secret.cvd", "y\r\n");
    TWordDictionary d;
    d.load(home.path(), "a.cvd");
    try {
        d.load(home.path(), "missing.cvd");
        FAIL() << "no error";
    } catch (const EDictionaryFile& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Cannot open file \"", 0), 0u) << e.what();
        EXPECT_NE(std::string(e.what()).find("missing.cvd"), std::string::npos);
    }
    EXPECT_TRUE(d.contains("x"));
    // Names that would lead out of the folder are refused.
    for (const char* bad : {"../secret.cvd", "", "..", "sub/a.cvd"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(d.load(home.path(), bad), EDictionaryFile);
    }
    fs::create_directories(home.path() / "Dictionaries" / "dir.cvd");
    EXPECT_THROW(d.load(home.path(), "dir.cvd"), EDictionaryFile);
    EXPECT_TRUE(d.contains("x"));
}

TEST(WordDictionary, ListsTheCvdFilesOfTheFolderOnly) {
    test::TTempDir home;
    EXPECT_TRUE(TWordDictionary::names(home.path()).empty());  // no folder yet
    home.write("Dictionaries/stop.cvd", "");
    home.write("Dictionaries/Names.CVD", "");
    home.write("Dictionaries/notes.txt", "");
    home.write("Dictionaries/.cvd", "");
    home.write("Dictionaries/sub/deep.cvd", "");
    fs::create_directories(home.path() / "Dictionaries" / "folder.cvd");
    EXPECT_EQ(TWordDictionary::names(home.path()),
              (std::vector<std::string>{"Names.CVD", "stop.cvd"}));
}
