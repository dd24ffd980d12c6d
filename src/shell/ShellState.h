#pragma once

#include <optional>

namespace corvex {

// Archiving is the short state of a document being packed (saved) or unpacked (opened): no
// command that touches the document may run inside it.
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
    // Every command above, the recent-document entries, the window switch and "E&xit" stay
    // disabled; what is shown and checked stays as it is (Archiving).
    bool frozen = false;
};

// The command states of a state; Searching changes nothing (nullopt). Archiving disables every
// command (frozen).
std::optional<TCommandStates> commandStates(TShellState state);

}  // namespace corvex
