#pragma once

namespace corvex {

// Searching lasts while a search runs on its thread and Archiving while a document is packed
// (saved) or unpacked (opened): no command that touches the document may start inside either.
// The main window disables what a state does not allow, and the document commands refuse it
// by the same table.
enum class TShellState { Idle = 0, SearchSetup = 1, Searching = 2, ResultShown = 3, Archiving = 4 };

// Which commands of the main window each state allows.
struct TCommandStates {
    bool newSearch = false;      // "&New Search ..." and "New"
    bool open = false;           // "&Open ..." and "Open"
    bool close = false;          // "&Close" and "Close"
    bool save = false;           // "&Save" (enabled later by mark changed)
    bool saveAs = false;         // "Save &As ..."
    bool windowButtons = false;  // separator panel and the Main/Query/Collocation buttons shown
    bool windowsMenu = false;    // Windows menu items enabled ("&Main Result" checked)
    bool fileInfo = false;       // "&CVX File Info ..."
    // New search, open, the recent-document entries, close and save may start; the result
    // panels take sorts, edits and deletions.
    bool documentCommands = true;
    // Every command above, the recent-document entries, the window switch and "E&xit" stay
    // disabled; what is shown and checked stays as it is (Archiving).
    bool frozen = false;
};

// The command states of a state. Searching is the search set-up without "&Open ..." and without
// the document commands; Archiving disables every command (frozen).
TCommandStates commandStates(TShellState state);

}  // namespace corvex
