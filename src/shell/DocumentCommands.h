#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/MessageCatalog.h"
#include "shell/CvxDocument.h"
#include "shell/ShellState.h"
#include "shell/ViewState.h"

namespace corvex {

class TDocumentState;
class TPrompter;
class TSearchControl;
class TSettingsStore;
class TShellView;

// The document commands of the main window (new search, open, save, save as, close, the
// recent list), its shell state and the close query, decided here and shown through the view.
// The search driver tells the shell through searchStarted/searchFinished/searchFoundNothing/
// searchFailed where a search stands.
class TDocumentCommands {
  public:
    static constexpr const char* kNowSaving = "Now Saving ... (Please Wait)";
    static constexpr const char* kNowClosing = "Now Closing ... (Please Wait)";
    static constexpr const char* kDoesntExist = " Doesn't Exist.";
    static constexpr const char* kStopSearching = "Stop Searching before exit";
    static constexpr const char* kOpenFilter = designedText(TMsgId::CvxFileFilter);
    static constexpr const char* kViewStateNotStored =
        "The view state could not be stored; the document is closed unchanged.";

    TDocumentCommands(TDocumentState& document, TSettingsStore& settings, TShellView& view,
                      TPrompter& prompter);

    TShellState state() const { return m_state; }
    // A document is being packed or unpacked: every document command is refused until it ends.
    bool archiving() const { return m_state == TShellState::Archiving; }
    // The document commands the state allows (not while a search runs or a document is packed
    // or unpacked); the window disables the rest by the same table.
    bool documentCommandsAllowed() const { return commandStates(m_state).documentCommands; }
    // Sets the shell state and applies its command states.
    void setState(TShellState state);

    // The first command-line argument: the first open takes it instead of the dialog.
    void setStartDocument(const std::filesystem::path& path);
    bool openOnStart() const { return m_openOnStart; }
    bool openFromList() const { return m_openFromList; }

    // "&New Search ...": closes a shown result (stops when that is cancelled) and shows the
    // search panel.
    void newSearch();
    // "&Open ...": the start document on the first call after a start with an argument, else
    // the open dialog. True when a document was opened.
    bool open();
    // A recent-list entry; a missing file shows the path and " Doesn't Exist.".
    void openRecent(const std::string& path);
    // "&Save" (asks for a name only for "(no name)") and "Save &As ...". True when saved.
    bool save();
    bool saveAs();
    // Closes the current document with its save question; false when the user cancelled or the
    // document could not be saved (it then stays open).
    bool closeDocument();
    // May the program end now? Refused while a search runs; closes an open document.
    bool queryClose();

    // Another part changed the hit table.
    void markTablesChanged();

    // --- The search driver ---
    // What runs searches (and keyword queries): "Stop" cancels it, and the program does not end
    // while it runs.
    void setSearchControl(TSearchControl* search) { m_search = search; }
    // "Stop": sets the running search's cancel flag.
    void cancelSearch();
    // A search starts: state Searching, "&Open ..." disabled, the status bar hidden, the search
    // tool bar shown, the search panel hidden and the main result panel shown.
    void searchStarted();
    // The result is in Result.dat and FileInfo.dat (both open): the shell shows it as
    // "(no name)", changed.
    void searchFinished();
    // Nothing was found: the empty result is discarded unsaved and the search panel comes back
    // (after searchFinished, or in its place).
    void searchFoundNothing();
    // The search could not start (a pattern error): back to the search panel.
    void searchFailed();

  private:
    enum class TSource { Dialog, StartArgument, RecentList };

    bool openFrom(TSource source, const std::filesystem::path& listPath);
    bool load(const std::filesystem::path& path);
    void failOpen(const std::string& message);
    bool saveDocument(bool saveAs);
    bool saveOnClose(TCloseAction action);
    void resetAfterClose();
    // Number of Lines and CVX File Name into file.inf.
    void writeDocumentInfo(const std::string& name);
    void closeDocumentTables();
    // After a save: the tables open again (errors are ignored like those of an open).
    void reopenDocumentTables();
    void showError(const std::string& text);
    // Into Archiving for a pack or an unpack, and back to a state afterwards (a result shown
    // again shows its change mark again).
    void enterArchiving();
    void leaveArchiving(TShellState state);

    TDocumentState& m_doc;
    TSettingsStore& m_settings;
    TShellView& m_view;
    TPrompter& m_prompter;
    TShellState m_state = TShellState::Idle;
    TSearchControl* m_search = nullptr;
    std::filesystem::path m_startDocument;
    bool m_openOnStart = false;
    bool m_startTaken = false;
    bool m_openFromList = false;
    // The view state the document's file holds (as the panel took it when it was opened, or as
    // the last save stored it); nothing for a result never saved. Closing stores the view state
    // only when it differs: a document that is only looked at is never written.
    std::optional<TViewState> m_storedViewState;
};

}  // namespace corvex
