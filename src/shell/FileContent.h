#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corvex {

// The whole content of a file, or nullopt when it cannot be opened (errno tells why).
std::optional<std::string> readFileContent(const std::filesystem::path& path);

// Writes the content beside the file and renames it over the old one (the target of a symbolic
// link is replaced), keeping the old file's permissions: a failure part-way leaves the old
// content in place. Throws std::system_error carrying the system's error.
void replaceFileContent(const std::filesystem::path& path, std::string_view content);

}  // namespace corvex
