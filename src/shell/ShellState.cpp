#include "shell/ShellState.h"

namespace corvex {

std::optional<TCommandStates> commandStates(TShellState state) {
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
            return s;
        case TShellState::Searching:
            break;
    }
    return std::nullopt;
}

}  // namespace corvex
