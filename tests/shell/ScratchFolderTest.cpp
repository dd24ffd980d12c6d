// The scratch folders of the document commands: what a killed command left goes with the next
// command, and SIGINT or SIGTERM removes a command's own folders before it ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "TestFiles.h"
#include "shell/CommandLine.h"
#include "shell/ExitCleanup.h"
#include "shell/RegManager.h"
#include "shell/RunFolder.h"
#include "shell/ScratchFolder.h"

using namespace corvex;
using namespace corvex::testing;
namespace fs = std::filesystem;

namespace {

// TMPDIR names the folder while it lives.
class TTempFolderSetting {
  public:
    explicit TTempFolderSetting(const fs::path& folder) {
        if (const char* old = std::getenv("TMPDIR")) m_old = old;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TTempFolderSetting() {
        if (m_old)
            ::setenv("TMPDIR", m_old->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

  private:
    std::optional<std::string> m_old;
};

}  // namespace

TEST(ScratchFolder, FoldersOfEndedCommandsGoWithTheNextCommand) {
    TTempDir tmp, home, elsewhere;
    const TTempFolderSetting setting(tmp.path());
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    TRunOwner ended = TRunOwner::self();
    ended.pid = child;

    struct TCase {
        const char* name;
        std::optional<TRunOwner> owner;
        int ageHours;
        bool stays;
    } cases[] = {
        {"corvex-count-Ab12Cd", ended, 0, false},
        {"corvex-merge-Ab12Cd", TRunOwner::self(), 0, true},
        {"corvex-words-Ab12Cd", std::nullopt, 0, true},    // being made, or an older version's
        {"corvex-count-Zz99Yy", std::nullopt, 48, false},  // an older version's, long ago
        {"corvex-other-Ab12Cd", ended, 0, true},           // not a scratch folder's name
        {"corvex-count-Ab12Cd7", ended, 0, true},
    };
    for (const auto& c : cases) {
        fs::create_directory(tmp / c.name);
        writeFile(tmp / c.name / "Result.dat", "unpacked tables");
        if (c.owner) writeFile(tmp / c.name / TScratchFolder::kOwnerFile, c.owner->text());
        fs::last_write_time(tmp / c.name,
                            fs::file_time_type::clock::now() - std::chrono::hours(c.ageHours));
    }
    // A link in the temporary folder is never followed.
    writeFile(elsewhere / TScratchFolder::kOwnerFile, ended.text());
    fs::create_directory_symlink(elsewhere.path(), tmp / "corvex-merge-Link00");

    std::ostringstream out, err;
    EXPECT_EQ(corvexCli({"--help", "--home", home.path().string()}, out, err, false), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs::exists(tmp / c.name), c.stays);
    }
    EXPECT_TRUE(fs::is_symlink(tmp / "corvex-merge-Link00"));
    EXPECT_TRUE(fs::exists(elsewhere / TScratchFolder::kOwnerFile));

    // A new folder records this process and goes with its object.
    fs::path made;
    {
        const TScratchFolder scratch("corvex-merge");
        made = scratch.path();
        EXPECT_EQ(made.parent_path(), tmp.path());
        EXPECT_TRUE(TRunOwner::parse(readFile(made / TScratchFolder::kOwnerFile)).alive());
        EXPECT_EQ(TScratchFolder::removeAbandoned(tmp.path()), 0);
        EXPECT_TRUE(fs::exists(made));
    }
    EXPECT_FALSE(fs::exists(made));
}

// A command ended by Ctrl-C or a kill removes its scratch folder and its run folder (with the
// run's record) and ends by the signal, as it would have without the handler.
TEST(ScratchFolder, ASignalRemovesTheFoldersInUseAndEndsTheProcess) {
    for (const int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        TTempDir tmp, home;
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            ::setenv("TMPDIR", tmp.path().c_str(), 1);
            TExitCleanup::installSignalHandlers();
            const TScratchFolder scratch("corvex-merge");
            writeFile(scratch.path() / "Result.dat", std::string(1 << 20, 'x'));
            TRunFolder run;
            run.prepare(TRegManager::corvexIni(home / "corvex.ini"), home.path());
            writeFile(run.runFolder() / "Result.dat", "a table");
            const std::string paths = scratch.path().string() + "\n" + run.runFolder().string();
            if (::write(ready[1], paths.data(), paths.size()) < 0) ::_exit(3);
            ::close(ready[1]);
            // The work goes on until the signal ends it.
            for (int i = 0; i < 600; ++i)
                ::usleep(100000);
            ::_exit(4);
        }
        ::close(ready[1]);
        std::string paths;
        char buf[4096];
        for (ssize_t n; (n = ::read(ready[0], buf, sizeof buf)) > 0;)
            paths.append(buf, static_cast<std::size_t>(n));
        ::close(ready[0]);
        ASSERT_NE(paths.find('\n'), std::string::npos);
        const fs::path scratch = paths.substr(0, paths.find('\n'));
        const fs::path run = paths.substr(paths.find('\n') + 1);
        ASSERT_TRUE(fs::exists(scratch));
        ASSERT_TRUE(fs::exists(run));
        ::kill(child, sig);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_FALSE(fs::exists(scratch));
        EXPECT_FALSE(fs::exists(run));
        EXPECT_FALSE(fs::exists(TRunFolder::ownerPath(run)));
    }
}
