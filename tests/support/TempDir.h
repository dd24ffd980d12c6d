/*
 * Gives each test its own scratch folder plus helpers that write and read files byte for byte. The
 * folder name joins the process id, a per-process counter and a random number, so separate
 * processes and several folders in one process get distinct names. The destructor first adds owner
 * permissions to every entry it can reach, then removes the tree; errors go into an error code
 * instead of being thrown.
 */
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include <unistd.h>

namespace corvex::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TTempDir {
public:
    TTempDir() {
        // Shared by every instance in the process; being atomic, concurrent constructors still
        // draw distinct values.
        static std::atomic<int> counter{0};
        std::random_device rd;
        m_path = std::filesystem::temp_directory_path() /
                 ("corvex-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
                  "-" + std::to_string(rd() % 100000));
        std::filesystem::create_directories(m_path);
    }
    ~TTempDir() {
        std::error_code ec;
        // Folders a test made unreadable must be opened again before they can go.
        for (auto it = std::filesystem::recursive_directory_iterator(
                 m_path, std::filesystem::directory_options::skip_permission_denied, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        // Any failure is left in ec, so whatever cannot be removed stays behind silently.
        std::filesystem::remove_all(m_path, ec);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

    // Writes bytes to a file below the folder (creating subfolders) and returns its path.
    std::filesystem::path write(const std::string& name, std::string_view bytes) const {
        auto p = m_path / name;
        // For a plain name this is the folder itself, which already exists.
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p;
    }

private:
    std::filesystem::path m_path;
};

inline void writeFile(const std::filesystem::path& p, std::string_view bytes) {
    // Unlike write, this creates no parent folders, and trunc discards earlier contents.
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace corvex::test
