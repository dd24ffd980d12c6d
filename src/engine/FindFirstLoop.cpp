#include "engine/FindFirstLoop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace corvex {

namespace {

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Bytes of the character at s[i]: a well-formed UTF-8 sequence counts as one character,
// anything else is one byte.
std::size_t charLength(std::string_view s, std::size_t i) {
    const auto b = static_cast<std::uint8_t>(s[i]);
    const std::size_t n = b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (n == 1 || i + n > s.size()) return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<std::uint8_t>(s[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

// "*" and "?" with backtracking to the last star only, which is enough for these two operators.
bool wildMatch(std::string_view name, std::string_view mask) {
    constexpr std::size_t kNone = std::string_view::npos;
    std::size_t n = 0, m = 0, starMask = kNone, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = ++m;
            starName = n;
        } else if (m < mask.size() && mask[m] == '?') {
            n += charLength(name, n);
            ++m;
        } else if (m < mask.size() && lowerAscii(mask[m]) == lowerAscii(name[n])) {
            ++m;
            ++n;
        } else if (starMask != kNone) {
            starName += charLength(name, starName);
            n = starName;
            m = starMask;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

TFileTime toTime(const struct statx_timestamp& t) {
    using namespace std::chrono;
    return TFileTime(
        duration_cast<system_clock::duration>(seconds(t.tv_sec) + nanoseconds(t.tv_nsec)));
}

// Details of the entry at path, following links; false when it cannot be read (a broken link,
// an entry removed meanwhile).
// `folder` is an open descriptor of the entry's folder (the name is looked up there alone, not
// the whole path again) or AT_FDCWD with `path` the whole path.
bool readEntry(int folder, const std::string& path, TFindFileEntry& entry) {
    struct statx sx {};
    if (::statx(folder, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
    const bool directory = S_ISDIR(sx.stx_mode);
    const bool regular = S_ISREG(sx.stx_mode);
    entry.attr = 0;
    if (directory) entry.attr |= faDirectory;
    if (!directory && !regular) entry.attr |= faSysFile;
    if (regular) entry.attr |= faArchive;
    if ((sx.stx_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) entry.attr |= faReadOnly;
    if (!entry.name.empty() && entry.name[0] == '.') entry.attr |= faHidden;
    entry.size64 = directory ? 0 : sx.stx_size;
    entry.size = static_cast<std::uint32_t>(entry.size64);
    entry.lastWriteTime = toTime(sx.stx_mtime);
    entry.lastAccessTime = toTime(sx.stx_atime);
    entry.creationTime.reset();
    if (sx.stx_mask & STATX_BTIME) entry.creationTime = toTime(sx.stx_btime);
    entry.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    entry.inode = sx.stx_ino;
    return true;
}

}  // namespace

bool matchFileMask(std::string_view name, std::string_view mask) {
    if (mask.empty()) return false;
    if (wildMatch(name, mask)) return true;
    if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" &&
        wildMatch(name, mask.substr(0, mask.size() - 2)))
        return true;
    if (mask.back() == '.' && name.find('.') == std::string_view::npos &&
        wildMatch(name, mask.substr(0, mask.size() - 1)))
        return true;
    return false;
}

std::string joinPath(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

bool TFindFirstLoop::run(const std::string& folder, const TEntryEvent& onEntry) {
    namespace fs = std::filesystem;
    m_error.clear();
    if (m_mask.empty() || folder.empty()) return true;

    std::vector<std::string> names;
    std::error_code& ec = m_error;
    fs::directory_iterator it(fs::path(folder), fs::directory_options::none, ec);
    // A folder that cannot be listed (or stops being listable half-way) yields what was read.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!matchFileMask(name, m_mask)) continue;
        if (m_directoriesOnly) {
            std::error_code typeError;
            if (!it->is_directory(typeError)) continue;
        }
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());

    // The folder's entries are read through a descriptor of it; should it not open, by their
    // whole paths.
    struct TFolder {
        int fd;
        ~TFolder() {
            if (fd >= 0) ::close(fd);
        }
    } dir{names.empty() ? -1 : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    TFindFileEntry entry;
    for (std::string& name : names) {
        m_progressTick();
        entry.name = std::move(name);
        const bool read = dir.fd >= 0 ? readEntry(dir.fd, entry.name, entry)
                                      : readEntry(AT_FDCWD, joinPath(folder, entry.name), entry);
        if (!read) continue;
        if (m_directoriesOnly && !entry.isDirectory()) continue;
        bool cancel = false;
        onEntry(entry, cancel);
        if (cancel) {
            if (m_raiseOnCancel) throw EFindFirstLoopCancel();
            return false;
        }
    }
    return true;
}

}  // namespace corvex
