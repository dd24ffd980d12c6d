// The hostile documents of fixtures/hostile, opened by the command line (in this process and
// as the program itself) and by the window's document commands: each is refused with a clear
// message naming the document, at once and without taking memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "DocumentFixture.h"
#include "TestFiles.h"
#include "common/Prompter.h"
#include "shell/CommandLine.h"
#include "shell/DocumentCommands.h"
#include "shell/ShellView.h"
#include "shell/TextRecord.h"

using namespace corvex;
using namespace corvex::testing;
namespace fs = std::filesystem;

namespace {

const fs::path kHostile = fs::path(CORVEX_FIXTURES) / "hostile";

struct THostile {
    const char* file;
    const char* cli;     // what the command line says after "<document>: "
    const char* window;  // a fragment of what the window shows
    bool windowNamesDocument;
};

const THostile kCases[] = {
    {"recursive-view.cvx", "damaged document: Result.dat: \"Result\" is a view, not a table",
     "damaged document: Result.dat: \"Result\" is a view, not a table", true},
    {"trigger.cvx", "damaged document: Result.dat: it holds a trigger (\"MarkAll\")",
     "it holds a trigger", true},
    {"wrong-type.cvx",
     "damaged document: Result.dat: Collocate1RStartPos is declared \"TEXT\", not an integer "
     "field",
     "Collocate1RStartPos is declared \"TEXT\"", true},
    {"extreme-integer.cvx",
     "damaged document: Result.dat: Collocate1RStartPos of the row with ID 2 is out of its range",
     "Collocate1RStartPos of the row with ID 2 is out of its range", true},
    {"truncated.cvx", "truncated in Result.dat", "ends inside this member", true},
    {"bomb.cvx", "file.inf is too large (33,554,432 bytes; at most 1,048,576)", "file.inf in",
     true},
    {"bad-crc.cvx", "bad CRC in Result.dat", "Bad CRC: data stored in the archive is corrupted",
     false},
    // Damage every row still reads through: only SQLite's own check sees it, in its words.
    {"free-space.cvx", "damaged document: Result.dat: Page 2: free space corruption",
     "Result.dat: Page 2: free space corruption", true},
    {"duplicate-key.cvx",
     "damaged document: Result.dat: On tree page 2 cell 0: Rowid 1 out of order",
     "Result.dat: On tree page 2 cell 0: Rowid 1 out of order", true},
    {"fileinfo-key.cvx",
     "damaged document: FileInfo.dat: On tree page 2 cell 0: Rowid 1 out of order",
     "FileInfo.dat: On tree page 2 cell 0: Rowid 1 out of order", true},
    // A header that is no archive's: the window shows the archive's own words.
    {"short-header.cvx", "truncated", "Stream read error", false},
    {"unknown-version.cvx", "unknown archive version", "Unknown version", false},
    {"bad-block-size.cvx", "the archive is damaged", "Archive is damaged", false},
};

// Resident memory of this process now, in KiB.
long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct TChild {
    int status = -1;
    long maxRssKiB = 0;
};

// Runs `work` in a child process killed after 60 s (a hang fails, it does not block the run).
template <class F>
TChild inChild(F work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child never returns into the test program.
        ::alarm(60);
        try {
            ::_exit(work());
        } catch (...) {
            ::_exit(3);
        }
    }
    TChild c;
    int status = 0;
    rusage use{};
    ::wait4(pid, &status, 0, &use);
    c.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    c.maxRssKiB = use.ru_maxrss;
    return c;
}

}  // namespace

// members checks the whole document: a list of a truncated document's members is no answer.
// None of them records its encoding, so info decides it from the lines as every command does,
// reading the hit table, and names the document and the fault too.
TEST(HostileDocument, CommandLineInfoAndMembersNameTheDocumentAndTheFault) {
    TTempDir home;
    for (const char* command : {"info", "members"}) {
        for (const auto& c : kCases) {
            SCOPED_TRACE(std::string(command) + " " + c.file);
            const std::string doc = (kHostile / c.file).string();
            std::ostringstream out, err;
            EXPECT_EQ(corvexCli({command, doc, "--home", home.path().string()}, out, err, false),
                      2);
            EXPECT_EQ(err.str(), "corvex-cli: " + doc + ": " + c.cli + "\n");
            EXPECT_EQ(out.str(), "");
        }
    }
}

// Every command that reads a document's tables refuses them the same way. count and
// collocation check the values of the fields they read as they read them (and never read the
// others): a value out of its range in a field they do not read changes nothing they print.
TEST(HostileDocument, EveryCommandLineCommandRefusesThemAlike) {
    TTempDir home;
    // A value out of its range in a field a command does not read leaves it to its work (the
    // word list reads no row: the fixture's files are gone, so it finds nothing).
    const std::vector<std::pair<std::vector<std::string>, int>> commands = {
        {{"count", "--field", "1R"}, 0},
        {{"collocation"}, 0},
        {{"query", "--words", "cat", "--positions", "1R"}, 2},
        {{"wordlist"}, 1},
    };
    TTempDir copies;  // the word list is kept in the document it reads: never in a fixture
    for (const auto& [command, outOfRangeStatus] : commands) {
        for (const auto& c : kCases) {
            SCOPED_TRACE(command[0] + " " + c.file);
            const std::string doc = (copies.path() / c.file).string();
            fs::copy_file(kHostile / c.file, doc, fs::copy_options::overwrite_existing);
            std::vector<std::string> args = command;
            args.insert(args.end(), {doc, "--home", home.path().string()});
            std::ostringstream out, err;
            const int status = corvexCli(args, out, err, false);
            if (outOfRangeStatus != 2 && std::string(c.file) == "extreme-integer.cvx") {
                EXPECT_EQ(status, outOfRangeStatus) << err.str();
                EXPECT_EQ(err.str().find("damaged"), std::string::npos) << err.str();
                EXPECT_EQ(out.str().empty(), outOfRangeStatus != 0);
                continue;
            }
            EXPECT_EQ(status, 2);
            EXPECT_NE(err.str().find(doc + ": " + c.cli), std::string::npos) << err.str();
            EXPECT_EQ(out.str(), "");
        }
    }
}

// A value that does not fit a field count or collocation reads is found as the rows are read
// and refuses the document as its open check would, with nothing printed; info of the same
// document (it records its encoding) reads only file.inf and shows it.
TEST(HostileDocument, CountsRefuseAValueTheyReadThatDoesNotFit) {
    TTempDir home, dir, makerHome;
    struct TCase {
        const char* update;
        const char* problem;
        std::vector<std::string> command;
    } cases[] = {
        {"UPDATE Result SET Collocate1R = 'abcdefghijklmnopqrstuvwxyz' WHERE ID = 2",
         "damaged document: Result.dat: Collocate1R of the row with ID 2 is longer than its "
         "field (20 bytes)",
         {"count", "--field", "1R"}},
        {"UPDATE Result SET Collocate2L = zeroblob(30) WHERE ID = 3",
         "damaged document: Result.dat: Collocate2L of the row with ID 3 is longer than its "
         "field (20 bytes)",
         {"collocation"}},
        {"UPDATE Result SET PrimaryKeyword = 'abcdefghijklmnopqrstuvwxyz0123456789' WHERE ID = 1",
         "damaged document: Result.dat: PrimaryKeyword of the row with ID 1 is longer than its "
         "field (30 bytes)",
         {"count", "--words", "PK,1R"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.update);
        const fs::path doc = dir.path() / "damaged.cvx";
        {
            TDataModule1 dm(makerHome.path());
            dm.prepareFolders();
            fillRunFolder(dm, 5, "cat");
            dm.document().hitTable().db().exec(c.update);
            TTextRecord{TTextEncoding::Latin1}.writeTo(dm.document().documentInfo());
            dm.document().documentInfo().save(dm.document().runFolder().infoPath());
            dm.document().hitTable().close();
            dm.document().fileInfoTable().close();
            dm.document().runFolder().packFull(doc);
            dm.document().clearRunFolder();
        }
        std::vector<std::string> args = c.command;
        args.insert(args.end(), {doc.string(), "--home", home.path().string()});
        std::ostringstream out, err;
        EXPECT_EQ(corvexCli(args, out, err, false), 2);
        EXPECT_EQ(err.str(), "corvex-cli: " + doc.string() + ": " + c.problem + "\n");
        EXPECT_EQ(out.str(), "");
        std::ostringstream infoOut, infoErr;
        EXPECT_EQ(corvexCli({"info", doc.string(), "--home", home.path().string()}, infoOut,
                            infoErr, false),
                  0)
            << infoErr.str();
        EXPECT_NE(infoOut.str().find("Number of Lines=5"), std::string::npos) << infoOut.str();
        fs::remove(doc);
    }
}

// A merge refuses them as the other commands do and writes nothing.
TEST(HostileDocument, MergeRefusesThemAndWritesNothing) {
    TTempDir home, dir;
    const std::string target = (dir.path() / "merged.cvx").string();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.file);
        const std::string doc = (kHostile / c.file).string();
        std::ostringstream out, err;
        EXPECT_EQ(
            corvexCli({"merge", target, doc, "--home", home.path().string()}, out, err, false), 2);
        EXPECT_NE(err.str().find(doc + ": " + c.cli), std::string::npos) << err.str();
        EXPECT_TRUE(fs::is_empty(dir.path()));
    }
}

// info and members read the document where it lies: no file is written anywhere, so nothing
// planted in the temporary folder can receive a member.
TEST(HostileDocument, CommandLineInfoWritesNoFile) {
    TTempDir home, dir, tmp, planted;
    TTempDir makerHome;
    TDataModule1 maker(makerHome.path());
    maker.prepareFolders();
    const fs::path doc = dir / "cats.cvx";
    makeDocument(maker, doc, 4, "cat");
    fs::create_directory_symlink(planted.path(),
                                 tmp / ("corvex-info-" + std::to_string(::getpid())));
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string keep = oldTmp ? oldTmp : "";
    ::setenv("TMPDIR", tmp.path().c_str(), 1);
    for (const char* command : {"info", "members"}) {
        std::ostringstream out, err;
        EXPECT_EQ(
            corvexCli({command, doc.string(), "--home", home.path().string()}, out, err, false), 0)
            << err.str();
        EXPECT_NE(out.str().find(std::string(command) == "info" ? "Number of Lines=4" : "file.inf"),
                  std::string::npos)
            << out.str();
    }
    if (oldTmp)
        ::setenv("TMPDIR", keep.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_TRUE(fs::is_empty(planted.path()));
    EXPECT_TRUE(fs::is_empty(home.path()));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(tmp.path()))
        ++entries;
    EXPECT_EQ(entries, 1u);  // the planted link alone
}

// What a hostile document may cost beyond a sound one: far less than the 32 MiB the bomb holds.
constexpr long kMemoryMarginKiB = 12 * 1024;

// A sound document of the same shape, for the memory each way of opening takes anyway.
fs::path soundDocument(const TTempDir& dir) {
    TTempDir home;
    TDataModule1 maker(home.path());
    maker.prepareFolders();
    const fs::path doc = dir / "sound.cvx";
    makeDocument(maker, doc, 3, "cat");
    return doc;
}

// The program itself, as a user runs it: exit 2, and it takes no more memory than for a sound
// document (before, the bomb alone took 38 MB and the recursive view was accepted).
TEST(HostileDocument, CommandLineProgramStaysSmall) {
    const std::string program = std::string(CORVEX_BINARY_DIR) + "/apps/corvex-cli";
    ASSERT_TRUE(fs::exists(program)) << "build corvex-cli first";
    TTempDir home, dir;
    auto info = [&](const std::string& doc) {
        return inChild([&] {
            const int devnull = ::open("/dev/null", O_WRONLY);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
            ::execl(program.c_str(), program.c_str(), "info", doc.c_str(), "--home",
                    home.path().c_str(), static_cast<char*>(nullptr));
            return 127;
        });
    };
    const TChild sound = info(soundDocument(dir).string());
    ASSERT_EQ(sound.status, 0);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.file);
        const TChild run = info((kHostile / c.file).string());
        EXPECT_EQ(run.status, 2);
        EXPECT_LT(run.maxRssKiB, sound.maxRssKiB + kMemoryMarginKiB);
    }
}

namespace {

struct TQuietView : TShellView {
    TShellState applied = TShellState::Idle;
    std::string caption;
    void applyCommandStates(TShellState s) override { applied = s; }
    void showDocumentName(const std::string& name) override { caption = name; }
    void clearDocumentName() override { caption.clear(); }
    void markChanged() override {}
    void markSaved() override {}
    void setBusy(bool) override {}
    void repaintNow() override {}
    void lockUpdates(bool) override {}
    void setCloseEnabled(bool) override {}
    void setNewEnabled(bool) override {}
    void setOpenEnabled(bool) override {}
    void setStatusBarVisible(bool) override {}
    void setStatusText(const std::string&) override {}
    void setSearchToolBarShown(bool) override {}
    void refreshRecentMenu() override {}
    void showSearchPanel() override {}
    void showMainResult() override {}
    void hidePanel(TPanel) override {}
    void minimizePanel(TPanel) override {}
    void setMainButtonDown() override {}
    void setResultStatus(int, const std::string&) override {}
    void prepareResult(std::int64_t) override {}
    void setResultLoadAll(bool) override {}
    void applyViewState(const TViewState&) override {}
    TViewState viewState() override { return {}; }
    void resetMainResult() override {}
    void resetQueryResult() override {}
    void resetCollocation() override {}
};

}  // namespace

// The window's open: the document is not shown as open, its files are gone from the run folder,
// and the message names it (the damaged-member question names only the member for a bad CRC,
// in its own words).
TEST(HostileDocument, WindowOpenRefusesEveryOneWithItsMessage) {
    TTempDir dir;
    const fs::path sound = soundDocument(dir);
    // What opening a sound document adds to the memory of a process, measured as below.
    long soundGrowth = 0;
    {
        TTempDir home;
        TDataModule1 dm(home.path());
        TScriptedPrompter prompter;
        TQuietView view;
        dm.setPrompter(&prompter);
        dm.prepareFolders();
        TDocumentCommands commands(dm.document(), dm.settings(), view, prompter);
        prompter.pushFileName(sound.string());
        const long before = residentKiB();
        const TChild child = inChild([&] { return commands.open() ? 0 : 1; });
        ASSERT_EQ(child.status, 0);
        soundGrowth = child.maxRssKiB - before;
    }
    for (const bool answerYes : {false, true}) {
        for (const auto& c : kCases) {
            SCOPED_TRACE(std::string(c.file) + (answerYes ? " / Yes" : " / No"));
            TTempDir home;
            TDataModule1 dm(home.path());
            TScriptedPrompter prompter;
            TQuietView view;
            dm.setPrompter(&prompter);
            dm.prepareFolders();
            dm.readAllSettings();
            TDocumentCommands commands(dm.document(), dm.settings(), view, prompter);
            const std::string doc = (kHostile / c.file).string();
            // The damaged-member question: go on without the member, or stop.
            prompter.pushAnswer(answerYes ? TAnswer::Yes : TAnswer::No);
            prompter.pushFileName(doc);

            const long before = residentKiB();
            const TChild child = inChild([&] { return commands.open() ? 1 : 0; });
            EXPECT_EQ(child.status, 0);
            EXPECT_LT(child.maxRssKiB - before, soundGrowth + kMemoryMarginKiB);

            EXPECT_FALSE(commands.open());
            EXPECT_NE(commands.state(), TShellState::ResultShown);
            EXPECT_FALSE(dm.document().cvx().documentOpen());
            EXPECT_EQ(view.caption, "");
            EXPECT_TRUE(fs::is_empty(dm.document().runFolder().runFolder()));
            std::string shown;
            for (const auto& a : prompter.asked())
                shown += a.text + "\n";
            EXPECT_NE(shown.find(c.window), std::string::npos) << shown;
            if (c.windowNamesDocument) {
                EXPECT_NE(shown.find(doc), std::string::npos) << shown;
            }
        }
    }
}
