#include "common/ui/CommandGuard.h"

#include <exception>

#include "common/Prompter.h"

namespace corvex {

bool TCommandGuard::run(const std::function<void()>& command) const noexcept {
    std::string message;
    try {
        command();
        return true;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = kUnknownError;
    }
    if (message.empty()) message = kUnknownError;
    // Telling the user must not throw in turn: the program goes on either way.
    try {
        m_prompter->inform(kCaption, message, TMsgKind::Error);
        if (m_afterFailure) m_afterFailure();
    } catch (...) {
    }
    return false;
}

}  // namespace corvex
