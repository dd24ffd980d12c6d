/*
 * Carries out the shell's document commands and search callbacks over the document state, the
 * settings store, the view and the prompter. A TShellState decides which commands act, and
 * setState pushes each new state to the view's command enabling. Open unpacks a document into the
 * run folder and checks its tables before taking it. Save and close pack the document through the
 * Archiving state, closing the tables first and reopening them afterwards. A failed open clears
 * everything, while a failed save restores the previous name and leaves the result open.
 */
#include "shell/DocumentCommands.h"

#include <exception>
#include <system_error>

#include "common/Prompter.h"
#include "concordance/GridRules.h"
#include "search/SearchControl.h"
#include "shell/DocumentState.h"
#include "shell/SettingsStore.h"
#include "shell/ShellView.h"
#include "shell/TextRecord.h"
#include "shell/ViewState.h"

namespace corvex {

namespace fs = std::filesystem;

namespace {

constexpr const char* kErrorCaption = "corvex";

// Any filesystem error counts as no file, and so does a directory.
bool fileExists(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

}  // namespace

TDocumentCommands::TDocumentCommands(TDocumentState& document, TSettingsStore& settings,
                                     TShellView& view, TPrompter& prompter)
    : m_doc(document), m_settings(settings), m_view(view), m_prompter(prompter) {}

void TDocumentCommands::setState(TShellState state) {
    m_state = state;
    m_view.applyCommandStates(state);
}

void TDocumentCommands::setStartDocument(const fs::path& path) {
    // Made absolute against the folder the program was started in: the recent list must name
    // the document from anywhere.
    std::error_code ec;
    m_startDocument = fs::absolute(path, ec);
    // If the path cannot be made absolute, it is kept as given.
    if (ec) m_startDocument = path;
    m_openOnStart = true;
}

void TDocumentCommands::showError(const std::string& text) {
    m_prompter.inform(kErrorCaption, text, TMsgKind::Error);
}

void TDocumentCommands::enterArchiving() {
    setState(TShellState::Archiving);
}

void TDocumentCommands::leaveArchiving(TShellState state) {
    setState(state);
    // Leaving into a shown result marks unsaved changes in the view again, so a result whose save
    // failed still shows as changed.
    if (state == TShellState::ResultShown && m_doc.cvx().tablesChanged()) m_view.markChanged();
}

// --- New search ---

void TDocumentCommands::newSearch() {
    if (!documentCommandsAllowed()) return;
    // An open result is closed first; if the user cancels that close, the command does nothing.
    if (m_state == TShellState::ResultShown && !closeDocument()) return;
    m_view.setResultLoadAll(false);
    m_view.showSearchPanel();
    setState(TShellState::SearchSetup);
    m_view.hidePanel(TPanel::MainResult);
}

// --- Open ---

bool TDocumentCommands::open() {
    if (!documentCommandsAllowed()) return false;
    // Only the first open uses the start argument; every later open shows the dialog.
    if (m_openOnStart && !m_startTaken) {
        m_startTaken = true;
        return openFrom(TSource::StartArgument, {});
    }
    return openFrom(TSource::Dialog, {});
}

void TDocumentCommands::openRecent(const std::string& path) {
    if (!documentCommandsAllowed()) return;
    // A file that has vanished is reported without closing the open document.
    if (!fileExists(path)) {
        showError(m_settings.displayPath(path) + kDoesntExist);
        return;
    }
    // m_openFromList is true only while openFrom runs for this list entry.
    m_openFromList = true;
    openFrom(TSource::RecentList, path);
    m_openFromList = false;
}

bool TDocumentCommands::openFrom(TSource source, const fs::path& listPath) {
    if (m_state == TShellState::ResultShown && !closeDocument()) return false;
    fs::path path;
    switch (source) {
        case TSource::StartArgument:
            path = m_startDocument;
            break;
        case TSource::RecentList:
            path = listPath;
            break;
        case TSource::Dialog: {
            const auto chosen = m_prompter.openFileName("Open", m_settings.cvxFolder().string(),
                                                        {{kOpenFilter, "*.cvx"}});
            if (!chosen) return false;
            path = *chosen;
            // Only a file chosen in the dialog updates the remembered cvx folder.
            m_settings.setCvxFolder(path.parent_path());
            break;
        }
    }
    // The result panel takes the search panel's place whichever way the document was chosen.
    if (m_state == TShellState::SearchSetup) {
        m_view.setNewEnabled(true);
        m_view.hidePanel(TPanel::Search);
    }
    return load(path);
}

bool TDocumentCommands::load(const fs::path& path) {
    TCvxDocument& doc = m_doc.cvx();
    // The path and name are set before unpacking so the name shows while it runs; failOpen clears
    // them if anything fails.
    doc.setPath(path);
    m_view.showDocumentName(doc.name());
    m_view.setBusy(true);
    enterArchiving();
    try {
        if (!m_doc.unpack(path)) {
            failOpen({});  // stopped by the user after a failing member
            return false;
        }
        // Read first (a document without file.inf fails here with the file-open error), taken
        // only when the document is sound.
        TDocumentInfo info;
        // The information is kept in a local and moved into the document only after the tables
        // have passed their checks.
        info.load(m_doc.runFolder().infoPath());
        // The tables came from whoever made the document: checked before anything reads them.
        m_doc.checkDocumentTables(m_settings.displayPath(path.string()));
        // Only a document whose tables passed their checks goes into the recent list.
        m_settings.recentList().add(path.string());
        m_view.refreshRecentMenu();
        m_doc.documentInfo() = std::move(info);
        m_doc.openFileInfoTable();
        // A document whose hit table cannot be opened is no document: its error is shown and
        // nothing of it stays open.
        m_doc.openHitTable();
    } catch (const std::exception& e) {
        // Any failure, from unpacking to opening the hit table, ends in failOpen with its message.
        failOpen(e.what());
        return false;
    }

    doc.setResultsAvailable(true);
    m_view.setCloseEnabled(true);
    // The hit table's record count sizes the result view and the line text in status panel 0.
    const std::int64_t lines = m_doc.hitTable().recordCount();
    m_view.setResultStatus(0, openedLinePanelText(lines));
    m_view.minimizePanel(TPanel::QueryResult);
    m_view.minimizePanel(TPanel::Collocation);
    m_view.showMainResult();
    m_view.prepareResult(lines);

    setState(TShellState::ResultShown);
    m_view.setStatusBarVisible(false);
    m_view.setMainButtonDown();
    m_view.setResultLoadAll(true);
    // The view state comes from the run folder's state.ini. A copy is kept so that closing can
    // tell whether the user changed it.
    m_view.applyViewState(TViewState::read(m_doc.runFolder().statePath()));
    m_storedViewState = m_view.viewState();
    m_view.setResultStatus(3, "");
    m_view.setBusy(false);
    // A freshly opened document starts with no unsaved changes.
    doc.setTablesChanged(false);
    doc.setDocumentOpen(true);
    m_view.setStatusText("");
    return true;
}

void TDocumentCommands::failOpen(const std::string& message) {
    m_view.setBusy(false);
    if (!message.empty()) showError(message);
    // Nothing of the failed document stays behind: its files go and no name is shown.
    m_doc.closeTables();
    m_doc.clearRunFolder();
    m_doc.cvx().clear();
    m_view.clearDocumentName();
    // Only the setup and archiving states fall back to Idle; a failure in any other state keeps
    // that state.
    if (m_state == TShellState::SearchSetup || archiving()) setState(TShellState::Idle);
}

// --- Save ---

bool TDocumentCommands::save() {
    return saveDocument(false);
}

bool TDocumentCommands::saveAs() {
    return saveDocument(true);
}

void TDocumentCommands::writeDocumentInfo(const std::string& name) {
    TDocumentInfo& info = m_doc.documentInfo();
    // The line count and the encoded file name are set on every save, so file.inf matches what is
    // packed.
    info.setEntry("Search Result", "Number of Lines", std::to_string(m_doc.hitCount()));
    info.setEntry("Search Result", "CVX File Name",
                  infoPathBytes(name, m_doc.textEncoding(m_settings.textEncoding())));
    info.save(m_doc.runFolder().infoPath());
}

void TDocumentCommands::closeDocumentTables() {
    m_doc.fileInfoTable().close();
    m_doc.hitTable().close();
}

void TDocumentCommands::reopenDocumentTables() {
    // Each table is reopened on its own and its failure is swallowed. A table that will not open
    // then stops neither the other table nor the caller's recovery.
    try {
        m_doc.openFileInfoTable();
    } catch (const std::exception&) {
    }
    try {
        m_doc.openHitTable();
    } catch (const std::exception&) {
    }
}

bool TDocumentCommands::saveDocument(bool saveAs) {
    if (m_state != TShellState::ResultShown) return false;  // also not inside an archive
    TCvxDocument& doc = m_doc.cvx();
    const fs::path oldPath = doc.path();
    const bool wasUnnamed = doc.isUnnamed();
    // askSavePath may already have replaced the path. This puts back the earlier name, unnamed or
    // not, when the save fails.
    auto restoreName = [&] {
        if (wasUnnamed) {
            doc.setUnnamed();
        } else {
            doc.setPath(oldPath);
        }
    };
    // Save As, or Save of an unnamed result, asks for the file; cancelling returns before anything
    // has changed.
    if ((saveAs || doc.isUnnamed()) && !doc.askSavePath(m_prompter, m_settings.cvxFolder()))
        return false;

    // tablesClosed records whether the tables must be reopened on failure. An error while writing
    // file.inf happens before they are closed.
    bool tablesClosed = false;
    enterArchiving();
    try {
        writeDocumentInfo(doc.name());
        m_view.setBusy(true);
        m_view.setResultStatus(3, kNowSaving);
        m_view.repaintNow();
        closeDocumentTables();
        tablesClosed = true;
        // Replace is used when the dialog chose a file that is not the document's own. The flag is
        // cleared only after the pack succeeds, so a failed save uses Replace again next time.
        m_doc.packFull(doc.path(), doc.replaceOnSave() ? TSaveMode::Replace : TSaveMode::Append);
        doc.setReplaceOnSave(false);
    } catch (const std::exception& e) {
        // The result stays as it was: its tables open again, its old name and its changes kept.
        if (tablesClosed) reopenDocumentTables();
        m_view.setResultStatus(3, "");
        m_view.setBusy(false);
        restoreName();
        leaveArchiving(TShellState::ResultShown);
        showError(e.what());
        return false;
    }
    m_view.setResultStatus(3, "");
    m_view.repaintNow();
    reopenDocumentTables();
    // A save stores the view state of the run folder (from the last open), not the panel's.
    m_storedViewState = TViewState::read(m_doc.runFolder().statePath());
    m_view.showDocumentName(doc.name());
    doc.setTablesChanged(false);
    leaveArchiving(TShellState::ResultShown);
    m_view.markSaved();
    m_view.setBusy(false);
    return true;
}

// --- Close ---

bool TDocumentCommands::closeDocument() {
    if (!documentCommandsAllowed()) return false;
    m_view.setBusy(true);
    TCvxDocument& doc = m_doc.cvx();
    const fs::path oldPath = doc.path();
    const bool wasUnnamed = doc.isUnnamed();
    // planClose may set a new path from the save dialog; that path is restored below if saving
    // then fails.
    const TCloseAction action =
        doc.planClose(m_settings.settings().showSaveDialog, m_prompter, m_settings.cvxFolder());
    if (action == TCloseAction::Cancel) {
        m_view.setBusy(false);
        return false;
    }
    // A failed save keeps the document open with its former name, and the close returns false.
    if ((action == TCloseAction::SaveFull || action == TCloseAction::SaveState) &&
        !saveOnClose(action)) {
        if (wasUnnamed) {
            doc.setUnnamed();
        } else {
            doc.setPath(oldPath);
        }
        m_view.setBusy(false);
        return false;
    }
    resetAfterClose();
    return true;
}

bool TDocumentCommands::saveOnClose(TCloseAction action) {
    TCvxDocument& doc = m_doc.cvx();
    const TShellState before = m_state;
    const TViewState state = m_view.viewState();
    // Only looked at: the document's file stays as it is, byte for byte (a read-only one too).
    if (action == TCloseAction::SaveState && m_storedViewState && state == *m_storedViewState &&
        fileExists(doc.path()))
        return true;
    bool tablesClosed = false;
    enterArchiving();
    try {
        // state.ini is written first so that both kinds of pack carry the current view state.
        state.write(m_doc.runFolder().statePath());
        // file.inf records the document's own file name, updated before packing.
        writeDocumentInfo(doc.path().filename().string());
        m_settings.recentList().add(doc.path().string());
        m_view.refreshRecentMenu();
        m_view.setResultStatus(3, kNowSaving);
        m_view.repaintNow();
        closeDocumentTables();
        tablesClosed = true;
        // A document file that has gone meanwhile gets the whole result, not a lone state.ini.
        if (action == TCloseAction::SaveFull || !fileExists(doc.path())) {
            m_doc.packFull(doc.path(),
                           doc.replaceOnSave() ? TSaveMode::Replace : TSaveMode::Append);
        } else {
            // Only state.ini is packed into the existing document file.
            m_doc.packState(doc.path());
        }
    } catch (const std::exception& e) {
        m_view.setResultStatus(3, "");
        if (action == TCloseAction::SaveState) {
            // Only the view state was to be stored; the document's content is as it was. A file
            // that cannot be written (read-only, another user's, its folder gone) must not keep
            // the document, and with it the program, from closing.
            leaveArchiving(before);
            showError(m_settings.displayPath(doc.path().string()) + "\n" + e.what() + "\n" +
                      kViewStateNotStored);
            // Returning true lets the close go on even though the view state was not stored.
            return true;
        }
        // Nothing is thrown away when the save of a change fails: the document stays open.
        if (tablesClosed) reopenDocumentTables();
        leaveArchiving(before);
        showError(e.what());
        // False makes closeDocument restore the name and keep the document open.
        return false;
    }
    leaveArchiving(before);
    return true;
}

void TDocumentCommands::resetAfterClose() {
    TCvxDocument& doc = m_doc.cvx();
    m_storedViewState.reset();
    // Read before the state is set to Idle below, because it decides which panels to hide.
    const TShellState was = m_state;
    // A discarded unnamed result has no path and is not added to the recent list.
    if (!doc.path().empty()) {
        m_settings.recentList().add(doc.path().string());
        m_view.refreshRecentMenu();
    }
    m_view.setResultStatus(3, kNowClosing);
    m_view.resetMainResult();
    m_view.setResultLoadAll(false);
    m_view.resetQueryResult();
    m_view.resetCollocation();
    if (was == TShellState::SearchSetup) m_view.hidePanel(TPanel::Search);
    if (was == TShellState::ResultShown) {
        m_view.lockUpdates(true);
        m_view.hidePanel(TPanel::MainResult);
        m_view.hidePanel(TPanel::QueryResult);
        m_view.hidePanel(TPanel::Collocation);
        m_view.lockUpdates(false);
        doc.setDocumentOpen(false);
        m_view.clearDocumentName();
    }
    m_view.setBusy(false);
    m_view.setCloseEnabled(false);
    setState(TShellState::Idle);
    m_view.setStatusBarVisible(true);
    // The tables are closed and the run folder is cleared only after the panels have been reset.
    m_doc.closeTables();
    m_doc.clearRunFolder();
    doc.clear();
    doc.setDocumentOpen(false);
    doc.setTablesChanged(false);
    doc.setResultsAvailable(false);
}

bool TDocumentCommands::queryClose() {
    // The program waits for a document being packed or unpacked (a moment).
    if (archiving()) return false;
    // A search in progress blocks the exit, and the user is told to stop it first.
    if (m_state == TShellState::Searching || (m_search && m_search->isRunning())) {
        m_prompter.inform(kErrorCaption, kStopSearching, TMsgKind::Information);
        return false;
    }
    // With a document open, the exit depends on its close, which may ask to save or be cancelled.
    if (m_doc.cvx().documentOpen()) return closeDocument();
    return true;
}

void TDocumentCommands::markTablesChanged() {
    m_doc.cvx().setTablesChanged(true);
    m_view.markChanged();
}

// --- Search ---

void TDocumentCommands::cancelSearch() {
    if (m_search) m_search->cancel();
}

void TDocumentCommands::searchStarted() {
    m_view.setOpenEnabled(false);
    setState(TShellState::Searching);
    m_view.setStatusBarVisible(false);
    m_view.setSearchToolBarShown(true);
    m_view.lockUpdates(true);
    m_view.hidePanel(TPanel::Search);
    m_view.showMainResult();
    m_view.lockUpdates(false);
}

void TDocumentCommands::searchFinished() {
    TCvxDocument& doc = m_doc.cvx();
    m_storedViewState.reset();
    m_view.setSearchToolBarShown(false);
    setState(TShellState::ResultShown);
    // A finished search becomes an unnamed result with unsaved changes, so closing it asks or
    // discards as planClose decides.
    doc.setUnnamed();
    doc.setResultsAvailable(true);
    doc.setDocumentOpen(true);
    doc.setTablesChanged(true);
    m_view.showDocumentName(doc.name());
    m_view.markChanged();
}

void TDocumentCommands::searchFoundNothing() {
    TCvxDocument& doc = m_doc.cvx();
    // Finishing first, if the search is still running, puts the result into ResultShown so that
    // newSearch closes it. skipSave is set only for that close.
    if (m_state == TShellState::Searching) searchFinished();
    doc.setSkipSave(true);
    newSearch();
    doc.setSkipSave(false);
}

void TDocumentCommands::searchFailed() {
    // The shell goes back to the search setup with Open enabled again, since no document was
    // opened.
    m_view.setSearchToolBarShown(false);
    m_view.hidePanel(TPanel::MainResult);
    m_view.showSearchPanel();
    setState(TShellState::SearchSetup);
    m_view.setOpenEnabled(true);
    m_view.setStatusBarVisible(true);
}

}  // namespace corvex
