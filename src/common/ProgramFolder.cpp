#include "common/ProgramFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace corvex {

namespace {

std::filesystem::path& overrideFolder() {
    static std::filesystem::path folder;
    return folder;
}

std::filesystem::path ensure(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder;
}

}  // namespace

void setProgramFolderOverride(const std::filesystem::path& folder) { overrideFolder() = folder; }

std::filesystem::path executableFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path(ec);
    return exe.parent_path();
}

std::filesystem::path programFolder() {
    if (!overrideFolder().empty()) return ensure(overrideFolder());
    if (const char* home = std::getenv("CORVEX_HOME"); home && *home) return ensure(home);
    auto exeDir = executableFolder();
    if (!exeDir.empty() && ::access(exeDir.c_str(), W_OK) == 0) return exeDir;
    std::filesystem::path data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        data = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        data = std::filesystem::path(home) / ".local" / "share";
    } else {
        data = "/tmp";
    }
    return ensure(data / "corvex");
}

}  // namespace corvex
