/*
 * Builds a folder path from the given name and the process id under the temporary directory,
 * starts the folder empty, and deletes it with its contents when the object is destroyed.
 */
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

// One private folder per fuzzing process, removed at exit.
class TFuzzTempDir {
  public:
    explicit TFuzzTempDir(const char* name) {
        m_path = std::filesystem::temp_directory_path() /
                 (std::string("corvex-fuzz-") + name + "-" + std::to_string(::getpid()));
        // Clears a folder left by an earlier process with the same id.
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TFuzzTempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};
