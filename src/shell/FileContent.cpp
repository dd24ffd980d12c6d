/*
 * Reads a whole file into memory, and replaces a file's contents by writing a hidden temporary
 * file in the same folder and renaming it over the target. Both work with POSIX calls directly and
 * retry reads and writes interrupted by a signal. A failed replacement removes the temporary file
 * and throws std::system_error naming the path as given.
 */
#include "shell/FileContent.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <system_error>

namespace corvex {

namespace fs = std::filesystem;

std::optional<std::string> readFileContent(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string out;
    struct stat st {};
    // The size only presizes the buffer; reading goes on until end of file, so a file that grows
    // or reports size 0 is still read whole. An empty file gives an empty string, not nullopt.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            // errno is saved across close so the caller sees the read's own error.
            const int err = errno;
            ::close(fd);
            errno = err;
            return std::nullopt;
        }
        if (r == 0) break;
        out.append(buf, static_cast<std::size_t>(r));
    }
    ::close(fd);
    return out;
}

void replaceFileContent(const fs::path& path, std::string_view content) {
    std::error_code ec;
    fs::path target = path;
    // A symlink is followed so that the rename replaces its target and keeps the link; when
    // resolving fails, the link itself is replaced.
    if (fs::is_symlink(path, ec)) {
        target = fs::weakly_canonical(path, ec);
        if (ec) target = path;
    }
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    auto fail = [&](int err) {
        throw std::system_error(err, std::generic_category(), path.string());
    };

    struct stat st {};
    const bool existed = ::stat(target.c_str(), &st) == 0;

    std::random_device rd;
    fs::path temp;
    int fd = -1;
    // O_EXCL makes a taken name fail with EEXIST, which tries another random suffix, up to 100
    // times; any other error stops at once and is thrown.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp =
            folder / ("." + target.filename().string() + ".tmp" + std::to_string(rd() % 1000000));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) fail(errno);
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t w = ::write(fd, p, left);
        if (w < 0 && errno == EINTR) continue;
        // A write returning 0 is treated as EIO so the loop cannot spin forever.
        if (w <= 0) {
            const int err = w < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(temp.c_str());
            fail(err);
        }
        p += w;
        left -= static_cast<std::size_t>(w);
    }
    // The temporary file was created with 0666 less the umask; an existing target's mode bits,
    // including setuid, setgid and sticky, are copied so the replacement keeps them.
    if (existed) ::fchmod(fd, st.st_mode & 07777);
    // rename within one folder replaces the target in one step, so readers see either the old
    // content or the new, never a partial file.
    if (::close(fd) != 0 || ::rename(temp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        fail(err);
    }
}

}  // namespace corvex
