/*
 * Runs the file finder over a real folder tree built in SetUp and checks which entries it reports,
 * in what order, and with what details. It also covers how conditions, cancel and the folder-error
 * callback behave, and how masks and base folders are matched and joined. list() installs an
 * OnFind handler that records each (relative folder, name) pair and requires run() to finish. The
 * tree holds a symlink loop, a broken link, a pipe, hidden entries and a folder named like a file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "ScanFixtures.h"
#include "engine/FindFile.h"

using namespace corvex;
using corvex::testing::TTempFolder;
namespace fs = std::filesystem;

namespace {

// base/
//   a.txt b.txt C.TXT README notes.doc .hidden.txt link.txt -> a.txt, broken.txt -> missing,
//   fifo.txt (a pipe), dir.txt/inside.txt, sub1/x.txt, sub1/deeper/z.txt, sub1/loop -> base,
//   sub2/y.txt, .hid/q.txt
class FindFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name :
             {"a.txt", "b.txt", "C.TXT", "README", "notes.doc", ".hidden.txt", "dir.txt/inside.txt",
              "sub1/x.txt", "sub1/deeper/z.txt", "sub2/y.txt", ".hid/q.txt"})
            m_dir.write(std::string("base/") + name, "text");
        // b.txt is rewritten to 5000 bytes so size conditions can tell it apart from the four-byte
        // "text" files.
        m_dir.write("base/b.txt", std::string(5000, 'b'));
        fs::create_symlink("a.txt", base() + "/link.txt");
        fs::create_symlink("missing.txt", base() + "/broken.txt");
        // The link is relative to sub1, so "loop" leads back to base and would repeat the whole
        // tree if it were followed.
        fs::create_directory_symlink("..", base() + "/sub1/loop");
        // ASSERT_EQ stops SetUp here if the pipe cannot be made, so no test runs on a partial
        // tree.
        ASSERT_EQ(::mkfifo((base() + "/fifo.txt").c_str(), 0644), 0);
    }

    std::string base() const { return m_dir.file("base"); }

    // (folder relative to base, name) of every reported entry, in order.
    std::vector<std::pair<std::string, std::string>> list(TFindFile& find) {
        std::vector<std::pair<std::string, std::string>> found;
        find.setOnFind(
            [&](TFindFile&, const TFindFileEntry& entry, bool&, const std::string& folder) {
                // The base folder maps to "."; any other folder loses the base prefix and its
                // separator. This relies on every reported folder starting with base().
                found.emplace_back(folder == base() ? "." : folder.substr(base().size() + 1),
                                   entry.name);
            });
        EXPECT_EQ(find.run(), TFindFile::kRunDone);
        return found;
    }

    TTempFolder m_dir;
};

using TFound = std::vector<std::pair<std::string, std::string>>;

}  // namespace

TEST_F(FindFileTest, TopFolderOnlyFilesInNameOrder) {
    TFindFile find;
    find.setBaseDir(base() + "/");
    // setBaseDir drops the trailing separator.
    EXPECT_EQ(find.baseDir(), base());
    find.setFileMask("*.txt");
    // Hidden file, folder named like a file, pipe and broken link are not reported.
    EXPECT_EQ(list(find),
              (TFound{{".", "C.TXT"}, {".", "a.txt"}, {".", "b.txt"}, {".", "link.txt"}}));
}

TEST_F(FindFileTest, SubfoldersBreadthFirst) {
    TFindFile find;
    find.setBaseDir(base());
    find.setFileMask("*.txt");
    find.setSearchSubDir(true);
    // Hidden folders are not entered; the link back to the base is not followed twice.
    EXPECT_EQ(list(find), (TFound{{".", "C.TXT"},
                                  {".", "a.txt"},
                                  {".", "b.txt"},
                                  {".", "link.txt"},
                                  {"dir.txt", "inside.txt"},
                                  {"sub1", "x.txt"},
                                  {"sub2", "y.txt"},
                                  {"sub1/deeper", "z.txt"}}));
}

TEST_F(FindFileTest, NothingForEmptyMaskMissingFolderOrNoHandler) {
    int events = 0;
    TFindFile find;
    find.setProgressTick({[](void* n) { ++*static_cast<int*>(n); }, &events});
    find.setSearchSubDir(true);
    find.setBaseDir(base());
    // An empty mask, a missing folder and an empty base each report nothing and produce no
    // progress tick.
    find.setFileMask("");
    EXPECT_TRUE(list(find).empty());
    find.setFileMask("*.txt");
    find.setBaseDir(m_dir.file("nowhere"));
    EXPECT_TRUE(list(find).empty());
    find.setBaseDir("");
    EXPECT_TRUE(list(find).empty());
    EXPECT_EQ(events, 0);

    // A finder with no OnFind handler still runs to completion.
    TFindFile silent;
    silent.setBaseDir(base());
    EXPECT_EQ(silent.run(), TFindFile::kRunDone);
}

TEST_F(FindFileTest, StarDotStarMatchesNamesWithoutDot) {
    TFindFile find;
    find.setBaseDir(base());
    find.setFileMask("*.*");
    const auto found = list(find);
    EXPECT_NE(std::find(found.begin(), found.end(),
                        std::make_pair(std::string("."), std::string("README"))),
              found.end());
    // The six top-level names exclude .hidden.txt, the dir.txt folder, the pipe and the broken
    // link.
    EXPECT_EQ(found.size(), 6u);  // C.TXT README a.txt b.txt link.txt notes.doc
}

TEST_F(FindFileTest, FolderThatCannotBeListedIsSkipped) {
    // Root can read a folder with no permissions, so no error would arise to check.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    fs::permissions(base() + "/sub1", fs::perms::none);
    TFindFile find;
    find.setBaseDir(base());
    find.setFileMask("y.txt");
    find.setSearchSubDir(true);
    std::vector<std::string> errors;
    find.setOnFolderError([&](const std::string& folder, const std::string& reason) {
        errors.push_back(folder + ": " + reason);
    });
    EXPECT_EQ(list(find), (TFound{{"sub2", "y.txt"}}));
    // Permissions are restored before the checks, so the temporary tree can still be removed if a
    // check fails.
    fs::permissions(base() + "/sub1", fs::perms::owner_all);
    EXPECT_EQ(errors, std::vector<std::string>{base() + "/sub1: Permission denied"});
}

// Every folder that cannot be listed is named once with the system's reason; the listing goes
// on with the others. (A subfolder that goes away after it was queued stands in for one that
// cannot be read, which root never meets.)
TEST_F(FindFileTest, FoldersThatCannotBeListedAreReported) {
    // Each case gives a base folder, whether subfolders are searched, a folder to delete once
    // sub1/x.txt is reported, the expected errors, and the expected count of entries.
    const struct {
        std::string baseDir;
        bool subfolders;
        std::string removeOnX;  // removed when sub1/x.txt is reported
        std::vector<std::string> errors;
        std::size_t found;
    } cases[] = {
        {base() + "/nothere", true, "", {base() + "/nothere: No such file or directory"}, 0},
        {base() + "/a.txt", false, "", {base() + "/a.txt: Not a directory"}, 0},
        {base() + "/sub1", false, "", {}, 1},
        {base(), true, "sub2", {base() + "/sub2: No such file or directory"}, 7},
    };
    for (const auto& c : cases) {
        TFindFile find;
        find.setBaseDir(c.baseDir);
        find.setFileMask("*.txt");
        find.setSearchSubDir(c.subfolders);
        std::vector<std::string> errors;
        find.setOnFolderError([&](const std::string& folder, const std::string& reason) {
            errors.push_back(folder + ": " + reason);
        });
        std::size_t found = 0;
        find.setOnFind([&](TFindFile&, const TFindFileEntry& entry, bool&, const std::string&) {
            ++found;
            if (entry.name == "x.txt" && !c.removeOnX.empty())
                fs::remove_all(base() + "/" + c.removeOnX);
        });
        EXPECT_EQ(find.run(), TFindFile::kRunDone);
        EXPECT_EQ(errors, c.errors) << c.baseDir;
        EXPECT_EQ(found, c.found) << c.baseDir;
    }
}

TEST_F(FindFileTest, CancelStopsAtOnce) {
    int events = 0;
    TFindFile find;
    find.setBaseDir(base());
    find.setFileMask("*.txt");
    find.setSearchSubDir(true);
    find.setProgressTick({[](void* n) { ++*static_cast<int*>(n); }, &events});
    int calls = 0;
    find.setOnFind([&](TFindFile&, const TFindFileEntry&, bool& cancel, const std::string&) {
        // The handler sets cancel on its second call. run() then returns at once, with no further
        // calls.
        cancel = ++calls == 2;
    });
    EXPECT_EQ(find.run(), TFindFile::kRunCancelled);
    EXPECT_EQ(calls, 2);
    // C.TXT, .hidden.txt (filtered), a.txt: events run for each entry read, filtered or not.
    EXPECT_EQ(events, 3);

    // The second run is the same walk, but with raising turned on it must end in EFindFileCancel
    // instead of a return code.
    calls = 0;
    find.setRaiseOnCancel(true);
    try {
        find.run();
        FAIL() << "no exception";
    } catch (const EFindFileCancel& e) {
        EXPECT_STREQ(e.what(), "TFindFile.Run Cancelled");
    }
}

TEST_F(FindFileTest, EntryDetailsAndFilters) {
    ::chmod((base() + "/C.TXT").c_str(), 0444);
    fs::last_write_time(base() + "/a.txt",
                        fs::file_time_type::clock::now() - std::chrono::hours(48));

    TFindFile find;
    find.setBaseDir(base());
    find.setFileMask("*.txt");
    std::vector<TFindFileEntry> entries;
    find.setOnFind([&](TFindFile&, const TFindFileEntry& e, bool&, const std::string&) {
        entries.push_back(e);
    });
    ASSERT_EQ(find.run(), TFindFile::kRunDone);
    ASSERT_EQ(entries.size(), 4u);
    // Entry 0 is C.TXT, the read-only file.
    EXPECT_EQ(entries[0].attr, faReadOnly | faArchive);
    EXPECT_EQ(entries[2].name, "b.txt");
    // Both size fields report the 5000 bytes written to b.txt in SetUp.
    EXPECT_EQ(entries[2].size, 5000u);
    EXPECT_EQ(entries[2].size64, 5000u);

    // Builds a finder with the given conditions, lets `configure` set its limits, and returns the
    // reported names joined with spaces. Only the listed conditions filter.
    auto names = [&](TFindConditions conditions, auto configure) {
        TFindFile f;
        f.setBaseDir(base());
        f.setFileMask("*.txt");
        f.setConditions(conditions);
        configure(f);
        std::string out;
        for (const auto& [folder, name] : list(f))
            out += name + " ";
        return out;
    };
    using C = TFindCondition;
    const auto now = std::chrono::system_clock::now();
    EXPECT_EQ(names({C::fcSize, C::fcHidden, C::fcDirectory, C::fcSystem},
                    [](TFindFile& f) { f.setMinSize(100); }),
              "b.txt ");
    // The link is measured by its target, so it passes the four-byte limit like a.txt; the broken
    // link never appears.
    EXPECT_EQ(names({C::fcSize, C::fcHidden, C::fcDirectory, C::fcSystem},
                    [](TFindFile& f) { f.setMaxSize(4); }),
              "C.TXT a.txt link.txt ");
    EXPECT_EQ(
        names(
            {C::fcLastWriteTime, C::fcDirectory, C::fcSystem, C::fcHidden},
            [&](TFindFile& f) {
                f.setLastWriteTimeRange({now - std::chrono::hours(1), now + std::chrono::hours(1)});
            }),
        "C.TXT b.txt ");  // a.txt (and the link to it) are two days old
    // With only the hidden condition, the hidden attribute must equal the configured value, false
    // by default. Turning it on keeps only the hidden file.
    EXPECT_EQ(names({C::fcHidden}, [](TFindFile& f) { f.setAttrHidden(true); }), ".hidden.txt ");
    EXPECT_EQ(names({C::fcReadOnly}, [](TFindFile& f) { f.setAttrReadOnly(true); }), "C.TXT ");
    // Without the folder and system conditions they are reported like files.
    EXPECT_EQ(names({C::fcHidden}, [](TFindFile&) {}),
              "C.TXT a.txt b.txt dir.txt fifo.txt link.txt ");
}

TEST(FindFileMask, Wildcards) {
    struct {
        const char* name;
        const char* mask;
        bool match;
    } cases[] = {
        {"a.txt", "*.txt", true},
        {"A.TXT", "*.txt", true},
        {"a.txt", "*.TXT", true},
        {"a.txtx", "*.txt", false},
        {"atxt", "*.txt", false},
        {".txt", "*.txt", true},
        {"README", "*.*", true},
        {"a.b.c", "*.*", true},
        {"", "*", true},
        {"abc", "abc.*", true},
        {"abc.d", "abc.*", true},
        {"abcd", "abc.*", false},
        {"abc", "*.", true},
        {"a.bc", "*.", false},
        {"ab", "a?", true},
        {"a", "a?", false},
        {"a\xC3\xA9", "a?", true},
        {"abcde", "a*c*e", true},
        {"abcdf", "a*c*e", false},
        {"aXbXc", "*X*X*", true},
        {"x", "", false},
        {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9", false},  // only A-Z fold
    };
    // Only ASCII letters match without regard to case. "*." matches names with no extension. "?"
    // needs exactly one character. An empty mask matches nothing, while "*" matches even an empty
    // name.
    for (const auto& c : cases)
        EXPECT_EQ(matchFileMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

TEST(FindFileMask, BaseDirTrailingSeparator) {
    TFindFile find;
    // The root keeps its separator; any other trailing separator is dropped.
    find.setBaseDir("/");
    EXPECT_EQ(find.baseDir(), "/");
    find.setBaseDir("/corpus/");
    EXPECT_EQ(find.baseDir(), "/corpus");
    // joinPath writes no second separator after the root.
    EXPECT_EQ(joinPath("/", "a.txt"), "/a.txt");
    EXPECT_EQ(joinPath("/corpus", "a.txt"), "/corpus/a.txt");
}
