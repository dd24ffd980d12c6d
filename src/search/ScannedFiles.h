#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvex {

// The files a search scanned, whole paths in scan order, kept beside the tables as the document
// member ScannedFiles.bin. The file table keeps only the files that gave hits; the corpus a
// result was drawn from (its size and every word's frequency, for the association measures) is
// every file the search read. Little-endian binary:
//
//   "CVXFILES"     8 bytes
//   version        Int32, 1
//   file count F   Int64
//   F times        path length Int32 (1..kMaxPathBytes), path bytes
//
// A file that is short, longer than its paths, or of another signature or version holds no
// list: read() gives nothing, and the files of the file table stand in.
class TScannedFiles {
  public:
    static constexpr const char* kFileName = "ScannedFiles.bin";
    static constexpr std::size_t kMaxPathBytes = 65536;

    // Writes the file anew. Throws std::runtime_error when it cannot be written.
    static void write(const std::filesystem::path& file, const std::vector<std::string>& paths);
    // Nothing when the file is missing or holds no valid list.
    static std::optional<std::vector<std::string>> read(const std::filesystem::path& file);

    static std::string serialize(const std::vector<std::string>& paths);
    static std::optional<std::vector<std::string>> parse(std::string_view bytes);
};

}  // namespace corvex
