#include "common/ui/CommandGuard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <exception>

#include "common/Prompter.h"

namespace corvex {

namespace {

// Commands of the window thread running now, one inside another (a command that runs another
// through its window's guard): only the outermost one's end drops the input queued meanwhile.
int& commandDepth() {
    static int depth = 0;
    return depth;
}

class TInputSink : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::NonClientAreaMouseButtonPress:
            case QEvent::NonClientAreaMouseButtonRelease:
            case QEvent::NonClientAreaMouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TabletPress:
            case QEvent::TabletRelease:
                return true;
            default:
                return false;
        }
    }
};

// Counts a command in and out, also when it throws.
struct TDepth {
    TDepth() { ++commandDepth(); }
    ~TDepth() { --commandDepth(); }
    TDepth(const TDepth&) = delete;
    TDepth& operator=(const TDepth&) = delete;
};

}  // namespace

void dropQueuedInput() {
    if (!QCoreApplication::instance()) return;
    TInputSink sink;
    QCoreApplication::instance()->installEventFilter(&sink);
    // Until nothing is pending (a window system hands its queue over in a few rounds), and no
    // longer than a moment should events keep coming.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    QCoreApplication::instance()->removeEventFilter(&sink);
}

bool TCommandGuard::run(const std::function<void()>& command) const noexcept {
    std::string message;
    const bool outermost = commandDepth() == 0;
    const auto started = std::chrono::steady_clock::now();
    auto dropInputIfLong = [&] {
        if (outermost && std::chrono::steady_clock::now() - started >= m_dropInputAfter) try {
                dropQueuedInput();
            } catch (...) {
            }
    };
    try {
        {
            TDepth depth;
            command();
        }
        dropInputIfLong();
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
    dropInputIfLong();
    return false;
}

}  // namespace corvex
