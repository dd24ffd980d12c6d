#include "shell/ExitCleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

namespace corvex {

namespace fs = std::filesystem;

namespace {

struct TRegistry {
    std::mutex mutex;
    std::set<fs::path> paths;
    int pipe[2] = {-1, -1};
};

// Never destroyed: the signal's thread may still use it while the main thread runs exit().
TRegistry& registry() {
    static TRegistry* r = std::make_unique<TRegistry>().release();
    return *r;
}

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Runs in the signal's context: only hands the signal number to the thread.
void onSignal(int sig) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t n = ::write(registry().pipe[1], &byte, 1);
    errno = saved;
}

// Removes every registered path; the lock is already held. A folder the work is still writing
// into may gain a file between the removal of its contents and of itself: tried again.
void removeLocked(TRegistry& r) {
    for (const fs::path& p : r.paths) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            std::error_code ec;
            fs::remove_all(p, ec);
            if (!ec || !fs::exists(fs::symlink_status(p, ec))) break;
        }
    }
    r.paths.clear();
}

void waitForSignal() {
    TRegistry& r = registry();
    unsigned char byte = 0;
    for (;;) {
        const ssize_t n = ::read(r.pipe[0], &byte, 1);
        if (n == 1) break;
        if (n < 0 && errno == EINTR) continue;
        return;  // the pipe is gone: nothing to wait for
    }
    // The work still runs: what it would say about files vanishing under it is not news.
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) ::dup2(null, STDERR_FILENO);
    // Held to the end, so that the work cannot remove or add a path, or finish, meanwhile.
    r.mutex.lock();
    removeLocked(r);
    ::signal(byte, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, byte);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(byte);
    ::_exit(128 + byte);  // in case the signal's default action was changed from outside
}

}  // namespace

void TExitCleanup::add(const fs::path& path) {
    TRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    r.paths.insert(path);
}

void TExitCleanup::forget(const fs::path& path) {
    TRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    r.paths.erase(path);
}

void TExitCleanup::removeAllNow() {
    TRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    removeLocked(r);
}

void TExitCleanup::installSignalHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        TRegistry& r = registry();
        if (::pipe2(r.pipe, O_CLOEXEC) != 0) return;
        std::thread(waitForSignal).detach();
        for (int sig : kSignals) {
            struct sigaction current {};
            // A signal ignored by whoever started the program (nohup) stays ignored.
            if (::sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
            struct sigaction action {};
            action.sa_handler = onSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            ::sigaction(sig, &action, nullptr);
        }
    });
}

}  // namespace corvex
