/*
 * Tests for the per-run working folders and for the files that travel with a run.
 * TRunFolder::prepare must come first: it reads the WorkFolder setting, falls back to a work
 * folder under the program folder, writes the choice back, sweeps away folders of ended runs and
 * creates a numbered run folder with an owner record. The run then writes its files there, packs
 * them into a .cvx archive or unpacks one, clears the folder, and removes it at exit. The later
 * tests cover the view state stored as state.ini, the decision a TCvxDocument makes on close, and
 * the order of the recent file list.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "TestFiles.h"
#include "common/Prompter.h"
#include "shell/Archiver.h"
#include "shell/CvxDocument.h"
#include "shell/IniFile.h"
#include "shell/RecentList.h"
#include "shell/RegManager.h"
#include "shell/RunFolder.h"
#include "shell/ViewState.h"

using namespace corvex;
using namespace corvex::testing;
namespace fs = std::filesystem;

// The afile case puts a regular file where a folder would have to be created, forcing the fallback
// to home/work.
TEST(RunFolder, WorkFolderChoiceAndRandomRunFolders) {
    TTempDir home;
    writeFile(home / "afile", "x");
    struct TCase {
        std::string setting;
        fs::path expected;
    } cases[] = {
        {"", home / "work"},
        {(home / "mine" / "deep").string(), home / "mine" / "deep"},
        {(home / "afile" / "sub").string(), home / "work"},  // cannot be created
        // A relative setting lies under the program folder and is written back absolute.
        {"rel/work", home / "rel" / "work"},
    };
    for (const auto& c : cases) {
        const TRegManager reg = TRegManager::corvexIni(home / "corvex.ini");
        reg.item("WorkFolder").writeString(c.setting);
        TRunFolder run;
        run.prepare(reg, home.path());
        EXPECT_EQ(run.workFolder(), c.expected);
        // Whatever folder was chosen is written back to the Others section as an absolute path,
        // replacing an empty, unusable or relative setting.
        EXPECT_EQ(TIniFile(home / "corvex.ini").read("Others", "WorkFolder"), c.expected.string());
        EXPECT_TRUE(fs::is_directory(run.runFolder()));
        EXPECT_EQ(run.runFolder().parent_path(), c.expected);
        // Run folders are named by a random number from 0 to 9999.
        const int n = std::stoi(run.runFolder().filename().string());
        EXPECT_TRUE(n >= 0 && n <= 9999);
    }
    // Every run gets a folder of its own.
    const TRegManager reg = TRegManager::corvexIni(home / "corvex.ini");
    // Two runs against the same setting must not share a run folder.
    TRunFolder a, b;
    a.prepare(reg, home.path());
    b.prepare(reg, home.path());
    EXPECT_NE(a.runFolder(), b.runFolder());
}

// Each case is a numbered run folder with an optional owner record beside it named <number>.owner;
// prepare decides from the record, or from the folder's age, whether the run has ended.
TEST(RunFolder, FoldersOfEndedRunsGoAtTheNextStart) {
    TTempDir home;
    const fs::path work = home / "work";
    fs::create_directories(work);
    // A process that has ended: a child that exited and was reaped.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // The owner record ties a run to its pid, its start time, the boot and the host. Each copy
    // below changes one of these fields, so the test can check what each one decides.
    const TRunOwner me = TRunOwner::self();
    TRunOwner ended = me;
    ended.pid = child;
    // Same pid as this process but a different start time: the pid has been reused, so the
    // recorded run is treated as gone.
    TRunOwner reused = me;  // this pid, but another process's start time
    reused.startTime = "1";
    TRunOwner rebooted = me;
    rebooted.bootId = "another-boot";
    // A record from another host cannot be checked from here, so case 21 expects its folder to
    // stay even though the pid has ended.
    TRunOwner elsewhere = ended;
    elsewhere.host = "another-host";

    struct TCase {
        const char* name;
        std::optional<TRunOwner> owner;
        int ageHours;
        bool stays;
    } cases[] = {
        {"17", ended, 0, false},         {"18", me, 0, true},        {"19", reused, 0, false},
        {"20", rebooted, 0, false},      {"21", elsewhere, 0, true}, {"22", std::nullopt, 0, true},
        {"23", std::nullopt, 48, false},
    };
    for (const auto& c : cases) {
        fs::create_directory(work / c.name);
        writeFile(work / c.name / "Result.dat", "tables of a run");
        if (c.owner) writeFile(work / (std::string(c.name) + ".owner"), c.owner->text());
        // Backdating the folder's write time is what separates case 22, which has no record and is
        // fresh, from case 23, which has no record and is 48 hours old.
        fs::last_write_time(work / c.name,
                            fs::file_time_type::clock::now() - std::chrono::hours(c.ageHours));
    }
    // An owner record whose folder is already gone is removed too.
    writeFile(work / "24.owner", ended.text());  // a record whose folder is gone
    fs::create_directory(home / "elsewhere");
    // A symlink with a run-folder name is left in place and not followed, so nothing in the linked
    // folder is touched.
    fs::create_directory_symlink(home / "elsewhere", work / "25");  // never followed
    fs::create_directory(work / "notes");                           // not a run folder

    const TRegManager reg = TRegManager::corvexIni(home / "corvex.ini");
    TRunFolder run;
    run.prepare(reg, home.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The new run draws its name at random and may take one that was just freed.
        if (run.runFolder() == work / c.name) {
            EXPECT_FALSE(c.stays);
            continue;
        }
        EXPECT_EQ(fs::exists(work / c.name), c.stays);
        if (c.owner) {
            EXPECT_EQ(fs::exists(work / (std::string(c.name) + ".owner")), c.stays);
        }
    }
    EXPECT_FALSE(fs::exists(work / "24.owner"));
    EXPECT_TRUE(fs::is_symlink(work / "25"));
    EXPECT_TRUE(fs::exists(work / "notes"));
    // The new run records itself, and takes its record along at exit.
    const fs::path record = TRunFolder::ownerPath(run.runFolder());
    EXPECT_EQ(TRunOwner::parse(readFile(record)).pid, static_cast<long>(::getpid()));
    EXPECT_TRUE(TRunOwner::parse(readFile(record)).alive());
    run.removeAtExit();
    EXPECT_FALSE(fs::exists(run.runFolder()));
    EXPECT_FALSE(fs::exists(record));
}

// clear deletes the plain files at the top of the run folder only: the subfolder's contents and
// the file the link points to survive.
TEST(RunFolder, ClearAndRemoveAtExit) {
    TTempDir home;
    const TRegManager reg = TRegManager::corvexIni(home / "corvex.ini");
    TRunFolder run;
    run.prepare(reg, home.path());
    writeFile(run.runFolder() / "Result.dat", "r");
    writeFile(run.runFolder() / "state.ini", "s");
    fs::create_directory(run.runFolder() / "sub");
    writeFile(run.runFolder() / "sub" / "inner", "i");
    writeFile(home / "outside", "o");
    fs::create_symlink(home / "outside", run.runFolder() / "link");
    run.clear();
    EXPECT_FALSE(fs::exists(run.runFolder() / "Result.dat"));
    EXPECT_FALSE(fs::exists(run.runFolder() / "state.ini"));
    EXPECT_TRUE(fs::exists(run.runFolder() / "sub" / "inner"));
    EXPECT_EQ(readFile(home / "outside"), "o");

    // A folder that still holds something stays; an empty one goes.
    run.removeAtExit();
    EXPECT_TRUE(fs::exists(run.runFolder()));
    fs::remove_all(run.runFolder() / "sub");
    fs::remove(run.runFolder() / "link");
    writeFile(run.runFolder() / "state.ini", "s");
    run.removeAtExit();
    EXPECT_FALSE(fs::exists(run.runFolder()));
}

// packFull stores exactly Result.dat, FileInfo.dat, file.inf and state.ini, in that order, as the
// member list checks.
TEST(RunFolder, PackAndUnpackDocuments) {
    TTempDir home;
    const TRegManager reg = TRegManager::corvexIni(home / "corvex.ini");
    TRunFolder run;
    run.prepare(reg, home.path());
    writeFile(run.runFolder() / "Result.dat", textBytes(100000, 1));
    writeFile(run.runFolder() / "FileInfo.dat", "files");
    writeFile(run.runFolder() / "file.inf", "info");
    TViewState view;
    view.focusedLine = 17;
    view.primarySortKey = "ssCollocate1R";
    view.write(run.statePath());

    const fs::path doc = home / "doc.cvx";
    run.packFull(doc);
    {
        TArchiver a;
        a.open(doc);
        std::vector<std::string> names;
        for (const auto& m : a.members())
            names.push_back(m.entry.name);
        EXPECT_EQ(names, (std::vector<std::string>{"Result.dat", "FileInfo.dat", "file.inf",
                                                   "state.ini"}));
    }
    // Closing without changes stores the view state alone, in place of the one stored.
    view.focusedLine = 18;
    view.write(run.statePath());
    // packState appends only the new view state. The header's file count stays at 4 afterwards, so
    // the newer state.ini takes the old one's place in the totals.
    run.packState(doc);
    run.clear();
    EXPECT_TRUE(fs::is_empty(run.runFolder()));

    TScriptedPrompter p;
    // unpack restores every file and takes the latest state.ini (focusedLine 18). It returns true
    // without asking the prompter anything.
    EXPECT_TRUE(run.unpack(doc, &p));
    EXPECT_EQ(readFile(run.runFolder() / "Result.dat"), textBytes(100000, 1));
    EXPECT_EQ(readFile(run.runFolder() / "file.inf"), "info");
    const TViewState back = TViewState::read(run.statePath());
    EXPECT_EQ(back.focusedLine, 18);
    EXPECT_EQ(back.primarySortKey, "ssCollocate1R");
    // The secondary key was never set, so it comes back as the default ssNone.
    EXPECT_EQ(back.secondarySortKey, "ssNone");
    EXPECT_TRUE(p.asked().empty());
    TArchiver a;
    a.open(doc);
    EXPECT_EQ(a.header().archiveTotals.fileCount, 4);
}

// Each failure throws EArchiver and leaves things as they were. A path under a regular file cannot
// be created. An existing non-archive keeps its text and yields the bad signature message. A
// missing document is not created by unpack, and the run folder keeps its Result.dat.
TEST(RunFolder, DocumentsThatCannotBeWrittenLoseNothing) {
    TTempDir home;
    const TRegManager reg = TRegManager::corvexIni(home / "corvex.ini");
    TRunFolder run;
    run.prepare(reg, home.path());
    writeFile(run.runFolder() / "Result.dat", "rows");

    writeFile(home / "blocker", "x");
    EXPECT_THROW(run.packFull(home / "blocker" / "doc.cvx"), EArchiver);
    writeFile(home / "notes.cvx", "plain text that is no archive at all, long enough to read");
    try {
        run.packFull(home / "notes.cvx");
        ADD_FAILURE();
    } catch (const EArchiver& e) {
        EXPECT_EQ(e.what(), "Bad signature: file \"" + (home / "notes.cvx").string() +
                                "\" is not a valid archive");
    }
    EXPECT_EQ(readFile(home / "notes.cvx"),
              "plain text that is no archive at all, long enough to read");
    EXPECT_THROW(run.unpack(home / "missing.cvx", nullptr), EArchiver);
    EXPECT_FALSE(fs::exists(home / "missing.cvx"));
    EXPECT_EQ(readFile(run.runFolder() / "Result.dat"), "rows");
}

// A missing state.ini gives defaults. Sort key names match only with their exact case, and the
// written file uses CRLF line ends under the ConcordanceView section.
TEST(ViewState, DefaultsAndSortKeyNames) {
    TTempDir dir;
    const TViewState s = TViewState::read(dir / "state.ini");
    EXPECT_EQ(s.focusedLine, 1);
    EXPECT_EQ(s.primarySortKey, "ssOccurrenceOrder");
    EXPECT_EQ(s.tertiarySortKey, "ssNone");
    EXPECT_TRUE(TViewState::isSortKeyName("ssPKRightDelimiters"));
    EXPECT_FALSE(TViewState::isSortKeyName("ssnone"));
    s.write(dir / "state.ini");
    EXPECT_EQ(readFile(dir / "state.ini"),
              "[ConcordanceView]\r\nFocusedLine=1\r\nPrimarySortKey=ssOccurrenceOrder\r\n"
              "SecondarySortKey=ssNone\r\nTertiarySortKey=ssNone\r\n");
}

// Each row sets name, change and skip flags plus scripted answers. Skip discards without a
// question, and unchanged tables save only the state. Without the dialog, a named document saves
// in full and an unnamed one is discarded. With it, one "Save before closing?" question is asked.
// On Yes an unnamed document also asks for a file name, making two prompts, and cancels if none is
// chosen.
TEST(CvxDocument, ClosePlans) {
    struct TCase {
        const char* what;
        bool named, changed, skip, showDialog;
        std::vector<TAnswer> answers;
        std::optional<std::string> fileName;
        TCloseAction action;
        std::size_t questions;
    } cases[] = {
        {"skip save", true, true, true, true, {}, {}, TCloseAction::Discard, 0},
        {"unchanged", true, false, false, true, {}, {}, TCloseAction::SaveState, 0},
        {"no question, named", true, true, false, false, {}, {}, TCloseAction::SaveFull, 0},
        {"no question, unnamed", false, true, false, false, {}, {}, TCloseAction::Discard, 0},
        {"yes, named", true, true, false, true, {TAnswer::Yes}, {}, TCloseAction::SaveFull, 1},
        {"no", true, true, false, true, {TAnswer::No}, {}, TCloseAction::Discard, 1},
        {"cancel", true, true, false, true, {TAnswer::Cancel}, {}, TCloseAction::Cancel, 1},
        {"yes, unnamed, file chosen",
         false,
         true,
         false,
         true,
         {TAnswer::Yes},
         "/tmp/x/new",
         TCloseAction::SaveFull,
         2},
        {"yes, unnamed, dialog cancelled",
         false,
         true,
         false,
         true,
         {TAnswer::Yes},
         std::nullopt,
         TCloseAction::Cancel,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TCvxDocument doc;
        if (c.named) {
            doc.setPath("/docs/old.cvx");
        } else {
            doc.setUnnamed();
        }
        doc.setTablesChanged(c.changed);
        doc.setSkipSave(c.skip);
        TScriptedPrompter p;
        for (TAnswer a : c.answers)
            p.pushAnswer(a);
        p.pushFileName(c.fileName);
        EXPECT_EQ(doc.planClose(c.showDialog, p, "/docs"), c.action);
        ASSERT_EQ(p.asked().size(), c.questions);
        if (c.questions > 0) {
            EXPECT_EQ(p.asked()[0].text, "Save before closing?");
        }
        if (c.fileName && c.action == TCloseAction::SaveFull) {
            // The chosen name gets the .cvx extension added, and the document takes on that path
            // and name.
            EXPECT_EQ(doc.path(), "/tmp/x/new.cvx");
            EXPECT_EQ(doc.name(), "new.cvx");
        }
    }
    TCvxDocument d;
    d.setUnnamed();
    EXPECT_EQ(d.name(), "(no name)");
    EXPECT_TRUE(d.isUnnamed());
}

TEST(RunFolder, NoWorkFolderAtAllIsTheSystemsError) {
    TTempDir home;
    writeFile(home / "notafolder", "x");
    const TRegManager reg = TRegManager::corvexIni(home / "corvex.ini");
    TRunFolder run;
    // When even the program folder cannot hold a work folder, the filesystem error reaches the
    // caller and the file standing in the way is left unchanged.
    EXPECT_THROW(run.prepare(reg, home / "notafolder"), fs::filesystem_error);
    EXPECT_EQ(readFile(home / "notafolder"), "x");
}

// loadStored takes names oldest first, while items lists newest first. Adding a present name moves
// it to the front, and the list holds five by default. Here a, c, b plus d, e, f keeps f e d a c,
// and stored gives that back oldest first. setMaximum trims from the oldest end. Accelerators run
// &1 to &9, then &0 for index 9, then letters from index 10.
TEST(RecentList, MostRecentFirstWithinTheMaximum) {
    TRecentList list;
    list.loadStored({"a", "b", "c"});  // stored oldest first
    EXPECT_EQ(list.items(), (std::vector<std::string>{"c", "b", "a"}));
    list.add("a");
    EXPECT_EQ(list.items(), (std::vector<std::string>{"a", "c", "b"}));
    for (const char* p : {"d", "e", "f"})
        list.add(p);
    EXPECT_EQ(list.items(), (std::vector<std::string>{"f", "e", "d", "a", "c"}));
    EXPECT_EQ(list.stored(), (std::vector<std::string>{"c", "a", "d", "e", "f"}));
    list.setMaximum(2);
    EXPECT_EQ(list.items(), (std::vector<std::string>{"f", "e"}));
    EXPECT_EQ(TRecentList::accelerator(0), "&1");
    EXPECT_EQ(TRecentList::accelerator(9), "&0");
    EXPECT_EQ(TRecentList::accelerator(10), "&A");
}
