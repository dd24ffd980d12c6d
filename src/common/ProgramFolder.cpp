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

// The folder made absolute against the current folder, and created. Everything kept in the
// settings under it (the work folder) must name the same place from wherever a later run
// starts.
std::filesystem::path ensure(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(folder, ec);
    full = ec ? folder : full.lexically_normal();
    if (!full.has_filename() && full.has_relative_path()) full = full.parent_path();  // "h/"
    std::filesystem::create_directories(full, ec);
    return full;
}

}  // namespace

void setProgramFolderOverride(const std::filesystem::path& folder) {
    // Taken against the folder the program started in, as it is given.
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(folder, ec);
    overrideFolder() = ec ? folder : full;
}

std::string programFolderProblem(const std::filesystem::path& folder) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return "";
    if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec))
        return "the program folder " + folder.string() + " is a file, not a folder";
    std::filesystem::create_directories(folder, ec);
    if (std::filesystem::is_directory(folder, ec)) return "";
    return "can't make the program folder " + folder.string() + ": " +
           (ec ? ec.message() : std::string("it is not a folder"));
}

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
