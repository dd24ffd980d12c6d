#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace corvex {

// A write to a settings file failed; the file keeps its previous content.
class EIniFile : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A private-profile INI file: "[Section]" header lines and "Key=Value" lines, code page 932
// bytes kept as they are, CR LF line ends. Sections and keys compare without regard to ASCII
// case (double-byte characters compare exactly). Every call opens the file, reads or writes
// one key and closes it again, so two objects on the same path always see each other's writes.
// A missing or unreadable file reads as empty.
class TIniFile {
  public:
    explicit TIniFile(std::filesystem::path path) : m_path(std::move(path)) {}
    // The same reads and writes on text held in memory instead of a file (the fuzz targets).
    explicit TIniFile(std::shared_ptr<std::string> memory) : m_memory(std::move(memory)) {}

    const std::filesystem::path& path() const { return m_path; }
    const std::shared_ptr<std::string>& memory() const { return m_memory; }

    // The file read once and every key's value indexed by section and key: many reads then cost
    // a lookup each instead of a pass over the text. Objects sharing an index read from it, and
    // their writes keep it up to date; a write by anyone else is not seen while it is used.
    class TIndex;
    // A copy of this object reading from a fresh index of the file's present content.
    TIniFile indexed() const;
    // Reads from (and keeps up to date) this index; nullptr reads the file again on each call.
    void useIndex(std::shared_ptr<TIndex> index) { m_index = std::move(index); }
    const std::shared_ptr<TIndex>& index() const { return m_index; }

    // The value of the first matching key (spaces and tabs around it removed), or nullopt.
    std::optional<std::string> read(std::string_view section, std::string_view key) const;
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;

    // Replaces the key's line or adds one at the end of its section (the section is added at
    // the end of the file when missing); all other lines stay as they are. Line breaks in the
    // value become spaces and a NUL ends it, so a value can never add a line of its own.
    // The file is replaced as a whole: a failed write throws EIniFile and changes nothing.
    void write(std::string_view section, std::string_view key, std::string_view value);
    // Removes the key's line; nothing happens when it is missing.
    void deleteKey(std::string_view section, std::string_view key);

    // Case-insensitive comparison of section and key names.
    static bool sameName(std::string_view a, std::string_view b);

  private:
    std::optional<std::string> load() const;
    void replace(const std::string& content);

    std::filesystem::path m_path;
    std::shared_ptr<std::string> m_memory;
    std::shared_ptr<TIndex> m_index;
};

class TIniFile::TIndex {
  public:
    explicit TIndex(std::string content) { reset(std::move(content)); }
    // Indexes this content instead (when it is next looked in: writes in a row cost no pass).
    void reset(std::string content);
    // The value of the first matching key, as TIniFile::read finds it.
    std::optional<std::string_view> find(std::string_view section, std::string_view key) const;

  private:
    void build() const;

    std::string m_content;
    mutable bool m_built = false;
    // Folded section, a NUL, folded key -> where the value lies in m_content.
    mutable std::unordered_map<std::string, std::pair<std::size_t, std::size_t>> m_values;
};

}  // namespace corvex
