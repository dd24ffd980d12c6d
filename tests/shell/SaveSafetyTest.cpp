// Saves that never lose work: two processes saving one document take turns, a save killed at
// any moment leaves the previous document readable, and a new document appears only complete.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "DocumentFixture.h"
#include "TestFiles.h"
#include "shell/ArchiveReader.h"
#include "shell/Archiver.h"
#include "shell/DocumentCheck.h"

using namespace corvex;
using namespace corvex::testing;
namespace fs = std::filesystem;

namespace {

// A run folder of the data module holding a result of `hits` rows of `keyword`, ready to pack.
void prepare(TDataModule1& dm, int hits, const std::string& keyword) {
    fillRunFolder(dm, hits, keyword);
    dm.document().documentInfo().save(dm.document().runFolder().infoPath());
    dm.document().hitTable().close();
    dm.document().fileInfoTable().close();
}

// The document as the command line checks it: every member sound, the tables as a result has
// them. Returns the newest hit table's keyword and row count, or "" when it is damaged.
std::string contentOf(const fs::path& doc) {
    try {
        TArchiver a;
        a.open(doc, TArchiver::TOpenMode::OpenExisting);
        std::string found;
        checkDocument(a.reader(), [&](TSqliteDb& hits) {
            found = std::to_string(hits.queryInt("SELECT COUNT(*) FROM Result"));
            auto s = hits.prepare("SELECT PrimaryKeyword FROM Result LIMIT 1");
            if (s.step()) found = s.columnText(0) + " " + found;
        });
        return found;
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
        return "";
    }
}

std::size_t memberCount(const fs::path& doc) {
    TArchiver a;
    a.open(doc, TArchiver::TOpenMode::OpenExisting);
    return a.members().size();
}

// How long one full save of the data module's run folder takes here, in microseconds: the kills
// are spread over about twice that.
long saveTime(TDataModule1& dm, const fs::path& scratch) {
    const auto start = std::chrono::steady_clock::now();
    dm.document().packFull(scratch);
    const auto took = std::chrono::steady_clock::now() - start;
    fs::remove(scratch);
    return std::max<long>(
        1000,
        static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(took).count()));
}

int waitFor(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TEST(SaveSafety, TwoProcessesSavingOneDocumentTakeTurns) {
    TTempDir dir;
    const fs::path doc = dir / "shared.cvx";
    constexpr int kSaves = 15;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        fs::remove(doc);
        std::vector<pid_t> children;
        for (const char* keyword : {"cat", "dog"}) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                // The child never returns into the test program.
                ::alarm(120);
                try {
                    TTempDir home;
                    TDataModule1 dm(home.path());
                    dm.prepareFolders();
                    prepare(dm, keyword[0] == 'c' ? 300 : 500, keyword);
                    for (int i = 0; i < kSaves; ++i)
                        dm.document().packFull(doc);
                } catch (...) {
                    ::_exit(3);
                }
                ::_exit(0);
            }
            children.push_back(pid);
        }
        for (pid_t pid : children)
            EXPECT_EQ(waitFor(pid), 0);
        // Every save of both is in the document, whole: three members each.
        EXPECT_EQ(memberCount(doc), 2u * kSaves * 3);
        const std::string content = contentOf(doc);
        EXPECT_TRUE(content == "cat 300" || content == "dog 500") << content;
    }
}

TEST(SaveSafety, ASaveKilledAtAnyMomentLeavesTheDocumentReadable) {
    TTempDir dir, home;
    const fs::path doc = dir / "doc.cvx";
    TDataModule1 dm(home.path());
    dm.prepareFolders();
    prepare(dm, 40, "first");
    dm.document().packFull(doc);
    // Large enough that a save takes a while: many rows of text that does not compress away.
    prepare(dm, 20000, "second");
    const long spread = 2 * saveTime(dm, dir / "scratch.cvx");
    std::mt19937 random(12345);
    int interrupted = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        const std::size_t before = memberCount(doc);
        const pid_t pid = ::fork();
        if (pid == 0) {
            try {
                for (;;)
                    dm.document().packFull(doc);  // until killed
            } catch (...) {
                ::_exit(3);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % spread));
        ::kill(pid, SIGKILL);
        EXPECT_EQ(waitFor(pid), 128 + SIGKILL);
        const std::size_t after = memberCount(doc);
        // Only whole saves count: the members of a save that was cut off are not there.
        EXPECT_EQ((after - before) % 3, 0u);
        if (after == before) ++interrupted;
        const std::string content = contentOf(doc);
        EXPECT_TRUE(content == "first 40" || content == "second 20000") << content;
    }
    // The kills fell both between saves and inside them.
    EXPECT_GT(interrupted, 0);
    EXPECT_GT(memberCount(doc), 3u);
}

TEST(SaveSafety, ANewDocumentKilledWhileSavedLeavesNothingOrAWholeDocument) {
    TTempDir dir, home;
    TDataModule1 dm(home.path());
    dm.prepareFolders();
    prepare(dm, 20000, "new");
    const long spread = 2 * saveTime(dm, dir / "scratch.cvx");
    std::mt19937 random(777);
    int absent = 0, whole = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        const fs::path doc = dir / ("new" + std::to_string(round) + ".cvx");
        const pid_t pid = ::fork();
        if (pid == 0) {
            try {
                dm.document().packFull(doc);
            } catch (...) {
                ::_exit(3);
            }
            ::pause();
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % spread));
        ::kill(pid, SIGKILL);
        waitFor(pid);
        if (!fs::exists(doc)) {
            ++absent;
            continue;
        }
        ++whole;
        EXPECT_EQ(contentOf(doc), "new 20000");
    }
    EXPECT_GT(absent, 0);
    EXPECT_GT(whole, 0);
    // Nothing else was left in the folder: no empty archive, no part file.
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        ++files;
        EXPECT_EQ(e.path().extension(), ".cvx") << e.path();
    }
    EXPECT_EQ(files, static_cast<std::size_t>(whole));
}

TEST(SaveSafety, ASaveHoldsTheDocumentAndOthersWaitOrAreTold) {
    TTempDir dir;
    writeFile(dir / "m", "member");
    const fs::path doc = dir / "doc.cvx";
    {
        TArchiver a;
        a.open(doc);
        a.addFile(dir / "m");
    }
    TArchiver saving;
    saving.open(doc);  // a save holds the document from its open to its close
    for (auto mode : {TArchiver::TOpenMode::OpenOrCreate, TArchiver::TOpenMode::OpenExisting,
                      TArchiver::TOpenMode::Replace}) {
        TArchiver other;
        other.setLockWait(std::chrono::milliseconds(50));
        try {
            other.open(doc, mode);
            ADD_FAILURE() << "opened while a save holds it";
        } catch (const EArchiver& e) {
            EXPECT_EQ(e.kind(), EArchiver::TKind::InUse);
            EXPECT_EQ(std::string(e.what()),
                      "The document is in use by another save: " + doc.string());
        }
    }
    // A waiting save goes on when the first ends, and sees what it added.
    std::thread later([&] {
        TArchiver other;
        other.open(doc);
        other.addFile(dir / "m");
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    saving.addFile(dir / "m");
    saving.close();
    later.join();
    EXPECT_EQ(memberCount(doc), 3u);

    // Readers share the document.
    TArchiver r1, r2;
    r1.open(doc, TArchiver::TOpenMode::OpenExisting);
    r2.open(doc, TArchiver::TOpenMode::OpenExisting);
    EXPECT_EQ(r2.members().size(), 3u);
}

TEST(SaveSafety, ReplaceTakesThePlaceOfTheFileAndItsLinkTarget) {
    TTempDir dir;
    writeFile(dir / "m", "member");
    writeFile(dir / "old.cvx", "whatever was here before");
    ::chmod((dir / "old.cvx").c_str(), 0640);
    fs::create_symlink(dir / "old.cvx", dir / "link.cvx");
    TArchiver a;
    a.open(dir / "link.cvx", TArchiver::TOpenMode::Replace);
    // Until the archive is complete the old file stays as it was.
    EXPECT_EQ(readFile(dir / "old.cvx"), "whatever was here before");
    a.addFile(dir / "m");
    a.close();
    EXPECT_TRUE(fs::is_symlink(dir / "link.cvx"));
    EXPECT_EQ(memberCount(dir / "old.cvx"), 1u);
    EXPECT_EQ(fs::status(dir / "old.cvx").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Nothing else beside it.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 3u);
}
