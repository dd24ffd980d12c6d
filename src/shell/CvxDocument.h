#pragma once

#include <filesystem>
#include <string>

namespace corvex {

class TPrompter;

// What closing the current document does with it.
enum class TCloseAction {
    Cancel,     // the user cancelled: the document stays open
    SaveFull,   // pack the tables, file.inf and state.ini into path()
    SaveState,  // pack state.ini alone into path()
    Discard,    // close without saving
};

// The current document as the document commands see it: its path and name and the flags the
// shell keeps about it.
class TCvxDocument {
  public:
    static constexpr const char* kNoName = "(no name)";

    const std::filesystem::path& path() const { return m_path; }
    // The file-name part of the path, "(no name)" for an unsaved result, "" when none.
    const std::string& name() const { return m_name; }
    bool isUnnamed() const { return m_name == kNoName; }

    void setPath(const std::filesystem::path& path);
    // A fresh search result: no path yet.
    void setUnnamed();
    void clear();

    bool documentOpen() const { return m_documentOpen; }
    bool tablesChanged() const { return m_tablesChanged; }
    bool skipSave() const { return m_skipSave; }
    bool resultsAvailable() const { return m_resultsAvailable; }
    void setDocumentOpen(bool v) { m_documentOpen = v; }
    void setTablesChanged(bool v) { m_tablesChanged = v; }
    void setSkipSave(bool v) { m_skipSave = v; }
    void setResultsAvailable(bool v) { m_resultsAvailable = v; }

    // Decides what closing does, asking through the prompter: with changed tables and the save
    // question switched on, "Save before closing?" (Yes, No, Cancel), and for an unnamed result
    // the save dialog (the chosen file becomes the path). Without the question a changed named
    // document is saved and a changed "(no name)" result discarded; unchanged tables store only
    // the view state.
    TCloseAction planClose(bool showSaveDialog, TPrompter& prompter,
                           const std::filesystem::path& folder);

    // The save dialog for "Save As" (and "Save" of an unnamed result); false when cancelled.
    // A file chosen there that is not the document's own is replaced by the next full save
    // (replaceOnSave), never appended to: the user agreed to overwrite it.
    bool askSavePath(TPrompter& prompter, const std::filesystem::path& folder);
    bool replaceOnSave() const { return m_replaceOnSave; }
    // After the save that replaced the file: it is the document's own now.
    void setReplaceOnSave(bool v) { m_replaceOnSave = v; }

  private:
    std::filesystem::path m_path;
    std::string m_name;
    bool m_documentOpen = false;
    bool m_tablesChanged = false;
    bool m_skipSave = false;
    bool m_resultsAvailable = false;
    bool m_replaceOnSave = false;
};

// The path with ".cvx" added when it has no extension, as the file dialogs do.
std::filesystem::path withCvxExtension(std::filesystem::path path);

}  // namespace corvex
