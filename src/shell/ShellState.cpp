/*
 * commandStates starts from the all-off default, where only documentCommands is on, and switches
 * on what each state allows. Archiving alone sets frozen; Searching and Archiving turn
 * documentCommands off.
 */
#include "shell/ShellState.h"

namespace corvex {

TCommandStates commandStates(TShellState state) {
    TCommandStates s;
    switch (state) {
        case TShellState::Idle:
            s.newSearch = true;
            s.open = true;
            return s;
        case TShellState::SearchSetup:
            s.open = true;
            return s;
        case TShellState::ResultShown:
            s.newSearch = true;
            s.open = true;
            s.close = true;
            s.saveAs = true;
            s.windowButtons = true;
            s.windowsMenu = true;
            s.fileInfo = true;
            return s;
        case TShellState::Archiving:
            s.frozen = true;
            s.documentCommands = false;
            return s;
        case TShellState::Searching:
            s.documentCommands = false;
            return s;
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer; it gets
    // the all-off default.
    return s;
}

}  // namespace corvex
