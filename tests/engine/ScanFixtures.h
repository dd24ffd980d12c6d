#pragma once

// Temporary folders and generated corpus files for the scanning tests.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace corvex::testing {

class TTempFolder {
  public:
    TTempFolder() {
        static std::atomic<int> counter{0};
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        m_path = std::filesystem::temp_directory_path() /
                 ("corvex-scan-" + std::to_string(stamp) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(m_path);
    }
    ~TTempFolder() {
        std::error_code ec;
        // Folders a test made unreadable must be opened again before they can go.
        for (auto it = std::filesystem::recursive_directory_iterator(
                 m_path, std::filesystem::directory_options::skip_permission_denied, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

    std::string write(const std::string& name, const std::string& content) const {
        const auto p = m_path / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        return p.string();
    }

  private:
    std::filesystem::path m_path;
};

// Random bytes with line ends, NULs and TABs well represented.
inline std::string binaryText(std::size_t size, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(size, '\0');
    const char specials[] = {'\n', '\r', '\0', '\t', ' ', '.', '!', '?'};
    for (auto& c : s) {
        const auto r = rng();
        c = (r % 4 == 0) ? specials[(r >> 8) % sizeof specials] : static_cast<char>(r >> 16);
    }
    return s;
}

// Words, spaces and sentence ends with LF, CR LF and bare CR line ends.
inline std::string wordText(std::size_t size, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s;
    s.reserve(size);
    const char* ends[] = {" ", " ", " ", ". ", ", ", "\n", "\r\n", "\r", "!\r\n", ".Next "};
    while (s.size() < size) {
        const int len = 1 + static_cast<int>(rng() % 9);
        for (int i = 0; i < len; ++i)
            s += static_cast<char>('a' + rng() % 26);
        s += ends[rng() % (sizeof ends / sizeof *ends)];
    }
    s.resize(size);
    return s;
}

}  // namespace corvex::testing
