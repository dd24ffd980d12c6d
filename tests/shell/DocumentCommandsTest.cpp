/*
 * Tests TDocumentCommands, the new/open/save/close/search commands of the shell, together with
 * TDataModule1, which owns the document, its run folder and the settings. TFakeView records every
 * call the commands make on the view. TScriptedPrompter hands out answers and file names queued in
 * advance and records each question asked. The fixture builds the data module in a temporary home
 * and binds the commands to the module's own document and settings. The tests trace state changes,
 * which members a save appends to or replaces in the archive, when the view state is written, what
 * survives failed opens and saves, and that no command runs while an archive is being written or
 * read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "DocumentFixture.h"
#include "TestFiles.h"
#include "common/Prompter.h"
#include "search/SearchControl.h"
#include "shell/DataModule1.h"
#include "shell/DocumentCommands.h"
#include "shell/IniFile.h"
#include "shell/ShellView.h"

using namespace corvex;
using namespace corvex::testing;
namespace fs = std::filesystem;

namespace {

// Keeps what the commands showed, the way a window would.
struct TFakeView : TShellView {
    // The starting values act as markers. For example, statusText "x" and preparedLines -1 show
    // whether a command has set them, and newEnabled and openEnabled start true like an idle
    // window.
    TShellState applied = TShellState::Idle;
    std::string caption;  // the document name shown, "" when cleared
    bool changed = false;
    bool busy = false;
    bool closeEnabled = false;
    bool newEnabled = true;
    bool openEnabled = true;
    bool statusBar = true;
    bool searchBar = false;
    std::string statusText = "x";
    // operator[] on a missing panel inserts false, so a panel never shown reads as hidden.
    std::map<TPanel, bool> shown;
    // Keyed by panel index; the tests read index 0 for the line count and index 3 for the save
    // status.
    std::map<int, std::string> resultStatus;
    bool loadAll = false;
    std::int64_t preparedLines = -1;
    // appliedState keeps what the commands last applied; current is what viewState() hands back. A
    // test changes current to stand for the user moving the focus or the sort.
    TViewState appliedState;
    TViewState current;
    int recentRefreshes = 0;
    int resets = 0;
    // Records show, reset and "saving" events in the order they happened, so tests can compare
    // positions.
    std::vector<std::string> log;

    // Derives the enable flags through commandStates, the same state-to-flags mapping the commands
    // define. Later calls to the single setters may still override these flags.
    void applyCommandStates(TShellState s) override {
        applied = s;
        const TCommandStates c = commandStates(s);
        newEnabled = c.newSearch;
        openEnabled = c.open;
        closeEnabled = c.close;
    }
    void showDocumentName(const std::string& name) override { caption = name; }
    // Clearing the name also drops the changed mark, as a window without a document shows none.
    void clearDocumentName() override {
        caption.clear();
        changed = false;
    }
    void markChanged() override { changed = true; }
    void markSaved() override { changed = false; }
    void setBusy(bool b) override { busy = b; }
    void repaintNow() override {}
    void lockUpdates(bool) override {}
    void setCloseEnabled(bool e) override { closeEnabled = e; }
    void setNewEnabled(bool e) override { newEnabled = e; }
    void setOpenEnabled(bool e) override { openEnabled = e; }
    void setStatusBarVisible(bool v) override { statusBar = v; }
    void setStatusText(const std::string& t) override { statusText = t; }
    void setSearchToolBarShown(bool s) override { searchBar = s; }
    void refreshRecentMenu() override { ++recentRefreshes; }
    void showSearchPanel() override {
        shown[TPanel::Search] = true;
        log.push_back("show search");
    }
    void showMainResult() override {
        shown[TPanel::MainResult] = true;
        log.push_back("show main");
    }
    void hidePanel(TPanel p) override { shown[p] = false; }
    void minimizePanel(TPanel) override {}
    void setMainButtonDown() override {}
    // Logs "saving" only for the kNowSaving text, which gives the save its own place in the event
    // order.
    void setResultStatus(int panel, const std::string& text) override {
        resultStatus[panel] = text;
        if (text == TDocumentCommands::kNowSaving) log.push_back("saving");
    }
    void prepareResult(std::int64_t lines) override { preparedLines = lines; }
    void setResultLoadAll(bool b) override { loadAll = b; }
    // As the panel: the state applied is the state shown until the user changes it.
    void applyViewState(const TViewState& s) override { appliedState = current = s; }
    TViewState viewState() override { return current; }
    void resetMainResult() override {
        ++resets;
        log.push_back("reset main");
    }
    void resetQueryResult() override { log.push_back("reset query"); }
    void resetCollocation() override { log.push_back("reset collocation"); }
};

// Lets a test choose what isRunning reports and count how often cancel is called.
struct TFakeSearch : TSearchControl {
    bool running = false;
    int cancels = 0;
    bool isRunning() const override { return running; }
    void cancel() override { ++cancels; }
};

class DocumentCommands : public ::testing::Test {
  protected:
    // The commands get references to the module's document and settings, so whatever a test does
    // through dm is what the commands see, and the other way round.
    void SetUp() override {
        dm = std::make_unique<TDataModule1>(home.path());
        dm->setPrompter(&prompter);
        dm->prepareFolders();
        dm->readAllSettings();
        commands =
            std::make_unique<TDocumentCommands>(dm->document(), dm->settings(), view, prompter);
    }

    // A finished search of `hits` lines, shown as "(no name)".
    void search(int hits) {
        commands->newSearch();
        commands->searchStarted();
        fillRunFolder(*dm, hits, "cat");
        commands->searchFinished();
    }
    // Writes a finished "dog" document of `hits` lines whose stored view state focuses line
    // `focused`.
    fs::path document(const std::string& name, int hits, std::int32_t focused = 1) {
        const fs::path p = home / name;
        makeDocument(*dm, p, hits, "dog", focused);
        return p;
    }
    // True once nothing is left in the run folder, which is how the tests see that a close cleaned
    // up.
    bool runFolderEmpty() const { return fs::is_empty(dm->document().runFolder().runFolder()); }
    // Joins caption and text with "|" so a whole question can be compared as one string.
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const auto& a : prompter.asked())
            t.push_back(a.caption + "|" + a.text);
        return t;
    }

    TTempDir home;
    TScriptedPrompter prompter;
    TFakeView view;
    std::unique_ptr<TDataModule1> dm;
    std::unique_ptr<TDocumentCommands> commands;
};

// The first save of an unnamed result goes through the Save As dialog. The name is given without
// an extension, and the file comes out as first.cvx.
TEST_F(DocumentCommands, SaveRightAfterSearchAsksForNameAndTheNextSaveDoesNot) {
    search(3);
    EXPECT_EQ(commands->state(), TShellState::ResultShown);
    EXPECT_EQ(view.caption, "(no name)");
    EXPECT_TRUE(view.changed);

    const fs::path target = home / "first";  // the dialog's default extension is added
    prompter.pushFileName(target.string());
    ASSERT_TRUE(commands->save());
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].caption, "Save As");
    const fs::path saved = home / "first.cvx";
    EXPECT_EQ(view.caption, "first.cvx");
    EXPECT_FALSE(view.changed);
    EXPECT_FALSE(dm->document().cvx().tablesChanged());
    // No state.ini after a fresh search; the tables and file.inf are stored.
    EXPECT_EQ(memberNames(saved),
              (std::vector<std::string>{"Result.dat", "FileInfo.dat", "file.inf"}));
    EXPECT_EQ(dm->document().documentInfo().entryValue("Search Result", "CVX File Name"),
              "first.cvx");
    EXPECT_EQ(dm->document().documentInfo().entryValue("Search Result", "Number of Lines"), "3");
    // The tables are open again for the grid.
    EXPECT_EQ(dm->document().hitTable().recordCount(), 3);

    commands->markTablesChanged();
    EXPECT_TRUE(commands->save());
    EXPECT_EQ(prompter.asked().size(), 1u);  // no second dialog
    // The second save appends rather than rewrites: the three members become six, and no dialog is
    // shown.
    EXPECT_EQ(memberNames(saved).size(), 6u);

    // Save As always asks; a cancelled dialog changes nothing.
    prompter.pushFileName(std::nullopt);
    EXPECT_FALSE(commands->saveAs());
    EXPECT_EQ(dm->document().cvx().path(), saved);
}

// The deletions of a result can be taken back until it is closed: a save keeps them (they are
// no member of the document), a close ends them.
TEST_F(DocumentCommands, DeletionStepsLastUntilTheDocumentIsClosed) {
    search(4);
    TDeletionLog& log = dm->document().deletionLog();
    // deleteRows returns the number of rows removed: 2 here, recorded as one undo step.
    ASSERT_EQ(log.deleteRows(dm->document().hitTable(), {2, 3}), 2);
    commands->markTablesChanged();
    prompter.pushFileName((home / "kept.cvx").string());
    ASSERT_TRUE(commands->save());
    const auto names = memberNames(home / "kept.cvx");
    EXPECT_EQ(std::count(names.begin(), names.end(), TDeletionLog::kFileName), 0);
    EXPECT_EQ(log.stepCount(), 1);
    // Undo hands back the IDs it restored and brings the table back to all 4 rows.
    EXPECT_EQ(log.undo(dm->document().hitTable()), (std::vector<std::int64_t>{2, 3}));
    EXPECT_EQ(dm->document().hitTable().recordCount(), 4);

    ASSERT_EQ(log.deleteRows(dm->document().hitTable(), {1}), 1);
    commands->markTablesChanged();
    // "No" to the close question discards the change; the close must still end the undo steps and
    // empty the run folder.
    prompter.pushAnswer(TAnswer::No);
    ASSERT_TRUE(commands->closeDocument());
    EXPECT_EQ(log.stepCount(), 0);
    EXPECT_TRUE(runFolderEmpty());
}

// Each case is the answer to the close question and, after "Yes", the Save As dialog's result. A
// close fails when the answer is Cancel or when the dialog is cancelled. A file is written only
// for "Yes" with a name.
TEST_F(DocumentCommands, CloseWithTheSaveQuestion) {
    struct TCase {
        const char* name;
        std::vector<TAnswer> answers;
        std::optional<std::string> fileName;
        bool closed;
        bool savedFile;
    } cases[] = {
        {"yes", {TAnswer::Yes}, "kept.cvx", true, true},
        {"yes, dialog cancelled", {TAnswer::Yes}, std::nullopt, false, false},
        {"no", {TAnswer::No}, std::nullopt, true, false},
        {"cancel", {TAnswer::Cancel}, std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file first means each case's exists check sees only its own save.
        fs::remove(home / "kept.cvx");
        search(2);
        // The old questions are cleared so that asked()[0] is this case's close question.
        prompter.clearAsked();
        for (TAnswer a : c.answers)
            prompter.pushAnswer(a);
        // The file name is queued after the answer because the dialog follows the question.
        if (c.answers.front() == TAnswer::Yes)
            prompter.pushFileName(c.fileName ? std::optional((home / *c.fileName).string())
                                             : std::nullopt);
        EXPECT_EQ(commands->closeDocument(), c.closed);
        ASSERT_GE(prompter.asked().size(), 1u);
        EXPECT_EQ(prompter.asked()[0].caption, "Confirmation");
        EXPECT_EQ(prompter.asked()[0].text, "Save before closing?");
        EXPECT_EQ(fs::exists(home / "kept.cvx"), c.savedFile);
        EXPECT_FALSE(view.busy);
        if (c.closed) {
            EXPECT_EQ(commands->state(), TShellState::Idle);
            EXPECT_EQ(view.caption, "");
            EXPECT_FALSE(dm->document().cvx().documentOpen());
            EXPECT_TRUE(runFolderEmpty());
            EXPECT_TRUE(view.statusBar);
            EXPECT_FALSE(view.closeEnabled);
            EXPECT_FALSE(view.shown[TPanel::MainResult]);
        } else {
            EXPECT_EQ(commands->state(), TShellState::ResultShown);
            EXPECT_TRUE(dm->document().cvx().isUnnamed());
            EXPECT_TRUE(dm->document().cvx().tablesChanged());
            EXPECT_EQ(dm->document().hitTable().recordCount(), 2);
            // skipSave lets this close go without a question, so the next case starts from an
            // empty, idle document; the flag is set back right after.
            dm->document().cvx().setSkipSave(true);  // leave without a question for the next case
            ASSERT_TRUE(commands->closeDocument());
            dm->document().cvx().setSkipSave(false);
        }
    }
    // Only the saved document went into the recent list.
    EXPECT_EQ(dm->settings().recentList().items(),
              std::vector<std::string>{(home / "kept.cvx").string()});
}

TEST_F(DocumentCommands, WithoutTheQuestionUnnamedIsDiscardedAndNamedSavedSilently) {
    // With the question turned off, a close decides alone: it discards an unnamed result and saves
    // a named one in place.
    dm->settings().values().showSaveDialog = false;
    search(2);
    ASSERT_TRUE(commands->closeDocument());
    EXPECT_TRUE(prompter.asked().empty());
    EXPECT_TRUE(runFolderEmpty());
    EXPECT_TRUE(dm->settings().recentList().items().empty());

    const fs::path doc = document("named.cvx", 4);
    const auto before = memberNames(doc).size();
    commands->openRecent(doc.string());
    ASSERT_EQ(commands->state(), TShellState::ResultShown);
    commands->markTablesChanged();
    // A focused line that differs from the stored 1 makes the view state worth writing, so
    // state.ini is appended with the tables.
    view.current.focusedLine = 3;
    ASSERT_TRUE(commands->closeDocument());
    EXPECT_TRUE(prompter.asked().empty());
    const auto names = memberNames(doc);
    EXPECT_EQ(names.size(), before + 4);  // Result.dat, FileInfo.dat, file.inf, state.ini
    EXPECT_EQ(names.back(), "state.ini");
}

// Opens through the dialog. With cvxFileFolder cleared, the open sets the folder to the one the
// document came from.
TEST_F(DocumentCommands, OpenShowsTheDocumentAndClosingItUnchangedStoresOnlyTheViewState) {
    const fs::path doc = document("stories.cvx", 5, 4);
    const auto before = memberNames(doc);
    dm->settings().values().cvxFileFolder.clear();
    prompter.pushFileName(doc.string());
    ASSERT_TRUE(commands->open());
    EXPECT_EQ(commands->state(), TShellState::ResultShown);
    EXPECT_EQ(view.applied, TShellState::ResultShown);
    EXPECT_EQ(view.caption, "stories.cvx");
    EXPECT_FALSE(view.changed);
    EXPECT_EQ(view.resultStatus[0], "Line: 5");
    EXPECT_EQ(view.preparedLines, 5);
    EXPECT_TRUE(view.loadAll);
    EXPECT_EQ(view.appliedState.focusedLine, 4);
    EXPECT_EQ(view.appliedState.primarySortKey, "ssPrimaryKeyword");
    EXPECT_FALSE(view.statusBar);
    EXPECT_EQ(view.statusText, "");
    EXPECT_TRUE(view.closeEnabled);
    EXPECT_TRUE(dm->document().cvx().documentOpen());
    EXPECT_FALSE(dm->document().cvx().tablesChanged());
    EXPECT_EQ(dm->document().documentInfo().entryValue("Primary Keyword", "Search String"), "dog");
    EXPECT_EQ(dm->settings().cvxFolder(), home.path());
    EXPECT_EQ(dm->settings().recentList().items(), std::vector<std::string>{doc.string()});

    // Only the view state changes, so the close writes no tables and asks nothing.
    view.current.focusedLine = 2;
    view.current.primarySortKey = "ssMark";
    ASSERT_TRUE(commands->closeDocument());
    EXPECT_TRUE(prompter.asked().size() == 1);  // only the open dialog
    // The view state took the place of the one the document held.
    EXPECT_EQ(memberNames(doc), before);
    // The reset ran in its order, after the save.
    const auto& log = view.log;
    // Gives the index of the first matching entry, or log.size() when the entry is missing.
    auto at = [&](const char* s) { return std::find(log.begin(), log.end(), s) - log.begin(); };
    EXPECT_LT(at("saving"), at("reset main"));
    EXPECT_LT(at("reset main"), at("reset query"));
    EXPECT_LT(at("reset query"), at("reset collocation"));

    // Reopening applies the stored view state.
    commands->openRecent(doc.string());
    EXPECT_EQ(view.appliedState.focusedLine, 2);
    EXPECT_EQ(view.appliedState.primarySortKey, "ssMark");
}

TEST_F(DocumentCommands, OpeningOverAShownResultClosesItFirst) {
    const fs::path b = document("b.cvx", 7);
    search(2);
    prompter.pushAnswer(TAnswer::No);
    commands->openRecent(b.string());
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0], "Confirmation|Save before closing?");
    EXPECT_EQ(commands->state(), TShellState::ResultShown);
    EXPECT_EQ(view.caption, "b.cvx");
    EXPECT_EQ(dm->document().hitCount(), 7);
    EXPECT_EQ(dm->document().documentInfo().entryValue("Primary Keyword", "Search String"), "dog");

    // Cancel in the question keeps the shown document.
    commands->markTablesChanged();
    // Cancel in the close question makes open return false before any dialog, and b.cvx stays
    // shown.
    prompter.pushAnswer(TAnswer::Cancel);
    EXPECT_FALSE(commands->open());
    EXPECT_EQ(view.caption, "b.cvx");
    EXPECT_EQ(dm->document().hitCount(), 7);

    // The open dialog cancelled after the close leaves no document.
    prompter.pushAnswer(TAnswer::No);
    prompter.pushFileName(std::nullopt);
    EXPECT_FALSE(commands->open());
    EXPECT_EQ(commands->state(), TShellState::Idle);
    EXPECT_FALSE(dm->document().cvx().documentOpen());
    EXPECT_TRUE(runFolderEmpty());
}

TEST_F(DocumentCommands, MissingRecentFileAndUnreadableDocuments) {
    // A recent entry whose file is gone gives the "<path> Doesn't Exist." message. The entry stays
    // in the list and nothing opens.
    const std::string gone = (home / "gone.cvx").string();
    dm->settings().recentList().add(gone);
    commands->openRecent(gone);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].text, gone + " Doesn't Exist.");
    EXPECT_EQ(dm->settings().recentList().items(), std::vector<std::string>{gone});
    EXPECT_EQ(commands->state(), TShellState::Idle);
    EXPECT_EQ(view.caption, "");

    // Not an archive: the archive's message, no tables, no name, nothing left behind.
    writeFile(home / "text.cvx", "just some text, not an archive at all, long enough....");
    // newSearch first, so the failed open starts from SearchSetup; it still ends Idle.
    commands->newSearch();
    prompter.clearAsked();
    prompter.pushFileName((home / "text.cvx").string());
    EXPECT_FALSE(commands->open());
    // The first question is the open dialog; the second carries the archive's "Bad signature"
    // error.
    ASSERT_EQ(prompter.asked().size(), 2u);
    EXPECT_NE(prompter.asked()[1].text.find("Bad signature"), std::string::npos);
    EXPECT_EQ(commands->state(), TShellState::Idle);
    EXPECT_EQ(view.caption, "");
    EXPECT_FALSE(dm->document().hitTable().isOpen());
    EXPECT_TRUE(runFolderEmpty());

    // An archive without file.inf cannot be opened either.
    {
        writeFile(home / "lone.txt", "x");
        TArchiver a;
        a.open(home / "noinfo.cvx");
        a.addFile(home / "lone.txt");
    }
    prompter.clearAsked();
    commands->openRecent((home / "noinfo.cvx").string());
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_NE(prompter.asked()[0].text.find("file.inf"), std::string::npos);
    EXPECT_FALSE(dm->document().cvx().documentOpen());
    EXPECT_TRUE(runFolderEmpty());
}

// The first save names the result mine.cvx through the dialog; the file is then replaced by plain
// text.
TEST_F(DocumentCommands, SaveOntoItsOwnFileThatIsNoArchiveKeepsTheResult) {
    search(3);
    prompter.pushFileName((home / "mine.cvx").string());
    ASSERT_TRUE(commands->save());
    // The document's own file is appended to; when it has become something else, the save
    // fails with the archive's message and the result stays as it was.
    writeFile(home / "mine.cvx", "not an archive, but long enough to hold a header? no.");
    commands->markTablesChanged();
    // Save appends to the document's own file, so a file that is no longer an archive makes it
    // fail. The name, the changed marks and all 3 records stay, and the save status is cleared to
    // "".
    EXPECT_FALSE(commands->save());
    ASSERT_EQ(prompter.asked().size(), 2u);
    EXPECT_NE(prompter.asked()[1].text.find("Bad signature"), std::string::npos);
    EXPECT_EQ(dm->document().cvx().name(), "mine.cvx");
    EXPECT_TRUE(dm->document().cvx().tablesChanged());
    EXPECT_TRUE(view.changed);
    EXPECT_EQ(dm->document().hitTable().recordCount(), 3);
    EXPECT_EQ(view.resultStatus[3], "");
}

// A save onto another existing file the user chose replaces that file: nothing of what it held
// stays recoverable inside the new document. Onto the document's own file it appends.
TEST_F(DocumentCommands, SaveAsOntoAnotherFileReplacesItAndOntoItsOwnAppends) {
    // other.cvx already holds a "dog" document. Save As onto it keeps none of its members, only
    // the three new ones.
    const fs::path other = document("other.cvx", 4);  // holds "dog" hits
    writeFile(home / "plain.cvx", "some file that is no archive at all");

    search(3);  // "cat" hits
    prompter.pushFileName(other.string());
    ASSERT_TRUE(commands->saveAs());
    EXPECT_EQ(memberNames(other),
              (std::vector<std::string>{"Result.dat", "FileInfo.dat", "file.inf"}));
    EXPECT_EQ(dm->document().documentInfo().entryValue("Search Result", "CVX File Name"),
              "other.cvx");

    // Save As onto its own file, and Save, append as always.
    prompter.pushFileName(other.string());
    commands->markTablesChanged();
    ASSERT_TRUE(commands->saveAs());
    // Save As onto the same file appends like Save: 3 members become 6, then 9 after the next
    // Save.
    EXPECT_EQ(memberNames(other).size(), 6u);
    commands->markTablesChanged();
    ASSERT_TRUE(commands->save());
    EXPECT_EQ(memberNames(other).size(), 9u);

    // A file that is no archive is replaced as well, and the closing question's dialog does
    // the same.
    prompter.pushFileName((home / "plain.cvx").string());
    ASSERT_TRUE(commands->saveAs());
    EXPECT_EQ(memberNames(home / "plain.cvx").size(), 3u);
    // The document is unchanged and its view state matches what is stored, so leaving it through
    // newSearch writes nothing.
    commands->newSearch();  // unchanged, and the view state as stored: nothing is written
    EXPECT_EQ(memberNames(home / "plain.cvx").size(), 3u);

    // "Yes" and other.cvx in the dialog replace that file again. This time state.ini is written
    // with the tables, giving four members, and the commands move on to SearchSetup.
    search(2);
    prompter.pushAnswer(TAnswer::Yes);
    prompter.pushFileName(other.string());
    commands->newSearch();
    EXPECT_EQ(memberNames(other),
              (std::vector<std::string>{"Result.dat", "FileInfo.dat", "file.inf", "state.ini"}));
    EXPECT_EQ(commands->state(), TShellState::SearchSetup);
}

// The start document is used by the first open only and skips the dialog. The next open asks with
// the Open dialog, and a cancel there returns false.
TEST_F(DocumentCommands, StartArgumentIsOpenedOnceWithoutTheDialog) {
    const fs::path doc = document("start.cvx", 2);
    commands->setStartDocument(doc);
    EXPECT_TRUE(commands->openOnStart());
    ASSERT_TRUE(commands->open());
    EXPECT_TRUE(prompter.asked().empty());
    EXPECT_EQ(view.caption, "start.cvx");
    prompter.pushFileName(std::nullopt);
    EXPECT_FALSE(commands->open());
    ASSERT_EQ(prompter.asked().size(), 1u);  // the second open shows the dialog
    EXPECT_EQ(prompter.asked()[0].caption, "Open");
}

// "corvex rel.cvx": the recent list keeps the document's whole path, so it opens from anywhere.
TEST_F(DocumentCommands, RelativeStartArgumentEntersTheRecentListAbsolute) {
    const fs::path doc = document("start.cvx", 2);
    {
        // The destructor restores the working directory when the block ends.
        struct TBackHome {
            fs::path cwd = fs::current_path();
            ~TBackHome() { fs::current_path(cwd); }
        } backHome;
        fs::current_path(doc.parent_path());
        // The relative name is given while the working directory is the document's folder. The
        // open after the block, with the old directory back, still finds the file and records
        // doc's full path.
        commands->setStartDocument("start.cvx");
    }
    ASSERT_TRUE(commands->open());
    ASSERT_FALSE(dm->settings().recentList().items().empty());
    EXPECT_EQ(dm->settings().recentList().items().front(), doc.string());
    EXPECT_EQ(dm->document().cvx().path(), doc);
}

// Walks the states of one search. SearchSetup shows the search panel and disables New. Searching
// shows the search bar and the main result, disables Open, and refuses both exit and open.
TEST_F(DocumentCommands, SearchStatesAndTheCloseQuery) {
    commands->newSearch();
    EXPECT_EQ(commands->state(), TShellState::SearchSetup);
    EXPECT_TRUE(view.shown[TPanel::Search]);
    EXPECT_FALSE(view.newEnabled);

    commands->searchStarted();
    EXPECT_EQ(commands->state(), TShellState::Searching);
    EXPECT_TRUE(view.searchBar);
    EXPECT_FALSE(view.openEnabled);
    EXPECT_FALSE(view.shown[TPanel::Search]);
    EXPECT_TRUE(view.shown[TPanel::MainResult]);
    EXPECT_FALSE(commands->queryClose());
    EXPECT_EQ(texts(), std::vector<std::string>{"corvex|Stop Searching before exit"});
    EXPECT_FALSE(commands->open());  // not while searching

    TFakeSearch running;
    TFakeSearch* fake = &running;
    // The commands keep this pointer; `running` lives until the test ends, so every later call
    // reaches it.
    commands->setSearchControl(fake);
    // cancelSearch passes straight to the search control's cancel.
    commands->cancelSearch();
    EXPECT_EQ(fake->cancels, 1);

    // Nothing found: the empty result goes without a question, back to the search panel.
    commands->searchFoundNothing();
    EXPECT_EQ(commands->state(), TShellState::SearchSetup);
    EXPECT_FALSE(view.searchBar);
    EXPECT_TRUE(view.shown[TPanel::Search]);
    EXPECT_EQ(prompter.asked().size(), 1u);
    EXPECT_FALSE(dm->document().cvx().skipSave());

    // A search still running (a keyword query) also keeps the program from closing.
    fake->running = true;
    EXPECT_FALSE(commands->queryClose());
    fake->running = false;
    EXPECT_TRUE(commands->queryClose());
}

// Without earlier settings, the document folder is the home folder and the work folder is
// home/work.
TEST(DataModule, SettingsFoldersAndExit) {
    TTempDir home;
    TScriptedPrompter prompter;
    {
        TDataModule1 dm(home.path());
        dm.setPrompter(&prompter);
        dm.prepareFolders();
        dm.readAllSettings();
        EXPECT_EQ(dm.settings().cvxFolder(), home.path());
        EXPECT_EQ(dm.document().runFolder().workFolder(), home / "work");
        dm.settings().recentList().add("/a.cvx");
        dm.settings().recentList().add("/b.cvx");
        dm.settings().setCvxFolder("/docs");
        // A file in the run folder makes shutdown remove a folder that is not empty.
        writeFile(dm.document().runFolder().statePath(), "[ConcordanceView]\r\n");
        const fs::path run = dm.document().runFolder().runFolder();
        // Shutdown writes the recent list, the folder and the window state to corvex.ini and
        // removes the run folder.
        dm.shutdown(TWindowState::Maximized);
        EXPECT_FALSE(fs::exists(run));
    }
    const TIniFile ini(home / "corvex.ini");
    // The items are written in the order they were added, /a as Item0 and /b as Item1. Reading
    // them back lists /b first.
    EXPECT_EQ(ini.read("MRUList", "CVXFileName_Item0"), "/a.cvx");
    EXPECT_EQ(ini.read("MRUList", "CVXFileName_Item1"), "/b.cvx");
    EXPECT_EQ(ini.read("Others", "CVXFileFolder"), "/docs");
    EXPECT_EQ(ini.read("Window", "Maximized"), "1");

    TDataModule1 again(home.path());
    again.readAllSettings();
    EXPECT_EQ(again.settings().recentList().items(),
              (std::vector<std::string>{"/b.cvx", "/a.cvx"}));
    EXPECT_EQ(again.settings().cvxFolder(), fs::path("/docs"));
}

// A failed start returns to SearchSetup: Open enabled again, the status bar back, the main result
// hidden, and exit allowed.
TEST_F(DocumentCommands, AFailedSearchStartGoesBackToTheSearchPanel) {
    commands->newSearch();
    commands->searchStarted();
    commands->searchFailed();
    EXPECT_EQ(commands->state(), TShellState::SearchSetup);
    EXPECT_EQ(view.applied, TShellState::SearchSetup);
    EXPECT_FALSE(view.searchBar);
    EXPECT_TRUE(view.openEnabled);
    EXPECT_TRUE(view.statusBar);
    EXPECT_TRUE(view.shown[TPanel::Search]);
    EXPECT_FALSE(view.shown[TPanel::MainResult]);
    EXPECT_TRUE(commands->queryClose());
}

// No prepareFolders call, so there is no run folder. Unpack, pack and opening the hit table each
// throw without creating the file, while closeTables still runs each registered closer once.
TEST(DataModule, WithoutARunFolderNothingIsPackedOrUnpacked) {
    TTempDir home;
    TDataModule1 dm(home.path());
    EXPECT_THROW(dm.document().unpack(home / "any.cvx"), std::runtime_error);
    EXPECT_THROW(dm.document().packFull(home / "any.cvx"), std::runtime_error);
    EXPECT_THROW(dm.document().openHitTable(), std::runtime_error);
    EXPECT_FALSE(fs::exists(home / "any.cvx"));
    int closed = 0;
    dm.document().addTableCloser([&] { ++closed; });
    dm.document().closeTables();
    EXPECT_EQ(closed, 1);
}

// displayText converts text from the configured encoding to UTF-8. displayPath leaves a name that
// is already UTF-8 as it is, but converts the encoded name inside a path.
TEST(DataModule, DisplayTextFollowsTheEncodingSetting) {
    TTempDir home;
    TDataModule1 dm(home.path());
    const std::string sjis = "\x93\xFA\x96\x7B.cvx";  // 日本.cvx in code page 932
    const std::string utf8 = "\xE6\x97\xA5\xE6\x9C\xAC.cvx";
    EXPECT_EQ(dm.settings().displayText(sjis), utf8);
    EXPECT_EQ(dm.settings().displayPath(utf8), utf8);  // a file-system name stays as it is
    EXPECT_EQ(dm.settings().displayPath("/d/" + sjis), "/d/" + utf8);
    // Under Latin-1 each byte becomes one code point: 0xE9 turns into C3 A9, and a byte below
    // 0x80, such as 0x7B, stays "{".
    dm.settings().values().textEncoding = "Latin-1";
    EXPECT_EQ(dm.settings().displayText("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(dm.settings().displayText(sjis), "\xC2\x93\xC3\xBA\xC2\x96{.cvx");
}

}  // namespace

namespace {

// Runs document commands from inside the archive's progress reports, as a click queued while
// a save or an open lets window events run would.
struct TMeddlingProgress : TArchiveProgress {
    // Each report counts itself and then runs meddle, if one is set, while the archive work is
    // still under way.
    std::function<void()> meddle;
    int reports = 0;
    void archiveProgress(int) override {
        ++reports;
        if (meddle) meddle();
    }
};

}  // namespace

TEST_F(DocumentCommands, NoDocumentCommandRunsInsideASaveOrAnOpen) {
    const fs::path other = document("other.cvx", 2);
    const fs::path doc = home / "result.cvx";
    // 40 hits make the save large enough that the archiver reports progress at least once.
    search(40);
    TMeddlingProgress progress;
    dm->document().setArchiveProgress(&progress);
    std::vector<std::string> refused;
    std::vector<TShellState> states;
    // Tries every document command from inside the report. Close, save, open and exit must each
    // return false, and the view must show them all disabled. openRecent and newSearch return
    // nothing, so the end state shows that they did nothing.
    progress.meddle = [&] {
        states.push_back(view.applied);
        if (view.closeEnabled || view.newEnabled || view.openEnabled) refused.push_back("enabled");
        if (commands->closeDocument()) refused.push_back("close");
        if (commands->save() || commands->saveAs()) refused.push_back("save");
        if (commands->open()) refused.push_back("open");
        commands->openRecent(other.string());
        commands->newSearch();
        if (commands->queryClose()) refused.push_back("exit");
    };
    const std::size_t askedBefore = prompter.asked().size();
    prompter.pushFileName(doc.string());
    ASSERT_TRUE(commands->save());
    ASSERT_GT(progress.reports, 0);
    // The streamed refused.front() is evaluated only when the check fails, when the vector is not
    // empty.
    EXPECT_TRUE(refused.empty()) << refused.front();
    EXPECT_EQ(states.front(), TShellState::Archiving);
    // The only question is the save dialog queued above; the meddling commands asked nothing.
    EXPECT_EQ(prompter.asked().size(), askedBefore + 1);  // only the save dialog
    EXPECT_EQ(commands->state(), TShellState::ResultShown);
    EXPECT_TRUE(view.closeEnabled);
    EXPECT_FALSE(view.changed);
    EXPECT_EQ(dm->document().hitTable().recordCount(), 40);

    // The same inside the open of the saved document (the close before it stores nothing).
    progress.reports = 0;
    states.clear();
    commands->openRecent(doc.string());
    ASSERT_GT(progress.reports, 0);
    EXPECT_TRUE(refused.empty()) << refused.front();
    EXPECT_EQ(states.back(), TShellState::Archiving);
    EXPECT_EQ(commands->state(), TShellState::ResultShown);
    EXPECT_EQ(view.caption, "result.cvx");
    EXPECT_EQ(dm->document().hitCount(), 40);
    EXPECT_EQ(dm->document().documentInfo().entryValue("Primary Keyword", "Search String"), "cat");
    // Detaches the local progress object before it goes out of scope.
    dm->document().setArchiveProgress(nullptr);
}

// A document that is only looked at is never written: closing it leaves its file as it was,
// byte for byte, and a read-only one closes without a word. A changed view state replaces the
// one stored; the document does not grow with every close.
TEST_F(DocumentCommands, ADocumentOnlyLookedAtIsNeverWritten) {
    const fs::path doc = document("looked.cvx", 5, 3);
    const std::string bytes = readFile(doc);
    // Round 0 opens and closes normally; round 1 does the same on the file made read-only at the
    // end of round 0. Both must leave every byte and ask nothing.
    for (int round = 0; round < 2; ++round) {
        prompter.clearAsked();
        commands->openRecent(doc.string());
        ASSERT_EQ(commands->state(), TShellState::ResultShown);
        EXPECT_TRUE(commands->closeDocument());
        EXPECT_TRUE(prompter.asked().empty());
        EXPECT_EQ(readFile(doc), bytes) << round;
        fs::permissions(doc, fs::perms::owner_read | fs::perms::group_read);
    }
    // Write permission is given back so that the view-state rounds below can store state.ini.
    fs::permissions(doc, fs::perms::owner_read | fs::perms::owner_write);

    const auto before = memberNames(doc);
    // Each close stores another focused line. The member list stays the same, because the new
    // state.ini replaces the stored one.
    for (std::int32_t line = 2; line <= 4; ++line) {
        commands->openRecent(doc.string());
        view.current.focusedLine = line;
        ASSERT_TRUE(commands->closeDocument());
        EXPECT_EQ(memberNames(doc), before);
    }
    // Eight bytes of slack: after three closes the file has not grown by another member.
    EXPECT_LE(fs::file_size(doc), bytes.size() + 8);  // the same state.ini, another number
    commands->openRecent(doc.string());
    EXPECT_EQ(view.appliedState.focusedLine, 4);
    ASSERT_TRUE(commands->closeDocument());
}

// Each case spoils the document after it is open, so storing the view state at close must fail.
TEST_F(DocumentCommands, ADocumentWhoseViewStateCannotBeStoredClosesAnyway) {
    struct TCase {
        const char* what;
        std::function<void(const fs::path& doc)> spoil;
    } cases[] = {
        {"its folder gone", [](const fs::path& d) { fs::remove_all(d.parent_path()); }},
        {"no archive any more",
         [](const fs::path& d) { writeFile(d, "replaced by text that is not an archive"); }},
    };
    for (const TCase& c : cases) {
        // Recreated on every pass, because the first case removes the folder.
        fs::create_directories(home / "docs");
        const fs::path doc = home / "docs" / "kept.cvx";
        makeDocument(*dm, doc, 3, "dog");
        prompter.clearAsked();
        commands->openRecent(doc.string());
        ASSERT_EQ(commands->state(), TShellState::ResultShown) << c.what;
        view.current.focusedLine = 2;  // a view state to store
        c.spoil(doc);
        EXPECT_TRUE(commands->closeDocument()) << c.what;
        // The failure is reported once with the kViewStateNotStored text, and the close still
        // cleans up completely.
        ASSERT_EQ(prompter.asked().size(), 1u) << c.what;  // said once
        EXPECT_NE(prompter.asked()[0].text.find(TDocumentCommands::kViewStateNotStored),
                  std::string::npos)
            << c.what;
        EXPECT_EQ(commands->state(), TShellState::Idle) << c.what;
        EXPECT_FALSE(dm->document().cvx().documentOpen()) << c.what;
        EXPECT_TRUE(runFolderEmpty()) << c.what;
        EXPECT_TRUE(commands->queryClose()) << c.what;  // and the program may end
    }
}

TEST_F(DocumentCommands, ADocumentWhoseHitTableCannotBeOpenedIsNotOpen) {
    // The members of a document, Result.dat spoilt or left out.
    fillRunFolder(*dm, 2, "cat");
    dm->document().documentInfo().save(dm->document().runFolder().infoPath());
    dm->document().hitTable().close();
    dm->document().fileInfoTable().close();
    const fs::path run = dm->document().runFolder().runFolder();
    // 4096 bytes of "x" for the spoilt case's Result.dat.
    writeFile(home / "Result.dat", std::string(4096, 'x'));
    struct TCase {
        const char* name;
        std::vector<fs::path> members;
    } cases[] = {
        {"spoilt.cvx", {run / "FileInfo.dat", home / "Result.dat", run / "file.inf"}},
        {"without.cvx", {run / "FileInfo.dat", run / "file.inf"}},
    };
    for (const TCase& c : cases) {
        TArchiver a;
        a.open(home / c.name);
        for (const fs::path& m : c.members)
            a.addFile(m);
    }
    // The run folder is emptied, so only the opens below can fill it.
    dm->document().clearRunFolder();
    for (const TCase& c : cases) {
        prompter.clearAsked();
        commands->openRecent((home / c.name).string());
        // Each open gives one message naming Result.dat and leaves nothing open: no document, no
        // file-info table and an empty run folder.
        ASSERT_EQ(prompter.asked().size(), 1u) << c.name;
        EXPECT_NE(prompter.asked()[0].text.find("Result.dat"), std::string::npos)
            << prompter.asked()[0].text;
        EXPECT_EQ(commands->state(), TShellState::Idle) << c.name;
        EXPECT_FALSE(dm->document().cvx().documentOpen()) << c.name;
        EXPECT_FALSE(dm->document().cvx().resultsAvailable()) << c.name;
        EXPECT_EQ(view.caption, "") << c.name;
        EXPECT_FALSE(dm->document().fileInfoTable().isOpen()) << c.name;
        EXPECT_TRUE(runFolderEmpty()) << c.name;
    }
}
