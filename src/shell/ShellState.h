#pragma once

#include <optional>

namespace corvex {

enum class TShellState { Idle = 0, SearchSetup = 1, Searching = 2, ResultShown = 3 };

// Which commands of the main window each state allows.
struct TCommandStates {
    bool newSearch = false;  // "&New Search ..." and "New"
    bool open = false;       // "&Open ..." and "Open"
    bool close = false;      // "&Close" and "Close"
    bool save = false;       // "&Save" (enabled later by mark changed)
    bool saveAs = false;     // "Save &As ..."
    bool windowButtons = false;  // separator panel and the Main/Query/Collocation buttons shown
    bool windowsMenu = false;    // Windows menu items enabled ("&Main Result" checked)
    bool fileInfo = false;       // "&CVX File Info ..."
};

// The command states of a state; Searching changes nothing (nullopt).
std::optional<TCommandStates> commandStates(TShellState state);

}  // namespace corvex
