#pragma once

#include <chrono>
#include <functional>
#include <utility>

namespace corvex {

class TPrompter;

// The boundary of every user command of a window (a menu item, a tool button, a key, a dialog's
// button): the command runs inside it, and whatever it throws (a table error, a settings file
// that cannot be written, a folder that cannot be read) ends that command there with the error
// box of its message. The window, its document and the program go on.
//
// Nothing may be thrown further, into Qt's event dispatch: Qt's widget libraries are built
// without exception support, so an exception crossing them skips their clean-up or ends the
// program. Every window connects its commands through its guard instead of a try block per
// slot:
//
//     connect(item, &QAction::triggered, this, m_guard.slot(this, &TForm::MenuSaveClick));
//     connect(box, &QSpinBox::valueChanged, this, [this](int v) { m_guard.run([&] { ... }); });
//
// Input made while a command runs is dropped, not run afterwards: the window thread is busy,
// and a click on a command greyed for the while (Close during a save) would otherwise reach it
// once the command is done and enabled again. When the outermost command took longer than a
// moment (kDropInputAfter; a quick one leaves typing ahead alone), the input events queued
// meanwhile are delivered to nobody before the window takes input again.
class TCommandGuard {
  public:
    static constexpr std::chrono::milliseconds kDropInputAfter{300};

    explicit TCommandGuard(TPrompter& prompter) : m_prompter(&prompter) {}

    // Runs after a command failed, once the user has been told (the window restores its cursor
    // or the like).
    void setAfterFailure(std::function<void()> after) { m_afterFailure = std::move(after); }

    // Runs the command; false when it threw.
    bool run(const std::function<void()>& command) const noexcept;

    // How long a command may run before the input queued meanwhile is dropped (tests make it 0).
    void setDropInputAfter(std::chrono::milliseconds after) { m_dropInputAfter = after; }

    // A member function of `receiver` as a guarded slot, taking the signal's arguments.
    template <class R, class... A>
    auto slot(R* receiver, void (R::*member)(A...)) const {
        return [this, receiver, member](A... args) {
            run([&] { (receiver->*member)(std::forward<A>(args)...); });
        };
    }

    static constexpr const char* kCaption = "corvex";
    // The message of a failure that carries no text of its own.
    static constexpr const char* kUnknownError = "An unexpected error occurred.";

  private:
    TPrompter* m_prompter;
    std::function<void()> m_afterFailure;
    std::chrono::milliseconds m_dropInputAfter = kDropInputAfter;
};

// Delivers the events queued now, input (keys, mouse buttons, the wheel, shortcuts) to nobody.
void dropQueuedInput();

}  // namespace corvex
