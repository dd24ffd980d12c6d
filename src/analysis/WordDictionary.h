#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace corvex {

// A word-list dictionary file that cannot be read or written.
class EDictionaryFile : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A word-list dictionary: a plain-text file "<name>.cvd" in the folder "Dictionaries" of the
// program folder, one word per line, each line taken byte for byte (no folding, no trimming).
// Loaded, it is a set: a counted (folded) word is a member when some line equals it exactly, so
// a line "The" never matches.
class TWordDictionary {
  public:
    static constexpr const char* kFolderName = "Dictionaries";
    static constexpr const char* kExtension = ".cvd";

    // The folder of the dictionaries under a program folder.
    static std::filesystem::path folder(const std::filesystem::path& programFolder);
    // Names of the files matching "*.cvd" (any case) directly in that folder, sorted; none when
    // the folder is missing.
    static std::vector<std::string> names(const std::filesystem::path& programFolder);
    // The file of a name; EDictionaryFile for a name that is not a plain file name (it would
    // lead out of the folder).
    static std::filesystem::path pathOf(const std::filesystem::path& programFolder,
                                        std::string_view name);

    // Lines of a text as the dictionary takes them: CR LF, LF or CR ends a line; a last line
    // without an end counts, an end at the very end adds no empty line.
    static std::vector<std::string> splitLines(std::string_view text);
    // Each word followed by CR LF.
    static std::string joinLines(const std::vector<std::string>& words);

    // The largest file a dictionary is read from: a word list of ten million words and more.
    static constexpr std::int64_t kMaxFileBytes = std::int64_t{128} << 20;

    // Replaces the set with the lines of the file; EDictionaryFile when it cannot be read
    // (the set is then left as it was). An empty file gives an empty set. Only a regular file
    // of at most kMaxFileBytes is read (a link to a device, a pipe or a larger file is an
    // error saying so), and the set takes the file's bytes and four bytes per word beside
    // them, twice over at most while it is made.
    void loadFile(const std::filesystem::path& path);
    // The named dictionary of the program folder.
    void load(const std::filesystem::path& programFolder, std::string_view name);
    // Writes the words as a dictionary file; EDictionaryFile on failure.
    static void save(const std::filesystem::path& path, const std::vector<std::string>& words);

    bool contains(std::string_view word) const;
    // The number of distinct lines.
    std::size_t size() const { return m_size + (m_hasEmpty ? 1 : 0); }
    void clear();

  private:
    // The file's bytes, each line found by where it starts: an open-addressed table of line
    // offsets + 1 (0: an empty slot), at most half full, hashed by the line's bytes.
    std::string_view lineAt(std::uint32_t offset) const;
    std::size_t slotOf(std::string_view word) const;
    void insert(std::uint32_t offset, std::size_t length);
    void grow();

    std::string m_text;
    std::vector<std::uint32_t> m_slots;
    std::size_t m_size = 0;
    bool m_hasEmpty = false;
};

// Which word-list dictionaries a count uses: each has a use box and a file name of the
// Dictionaries folder. A dictionary is in use when its box is ticked and a name is given.
struct TDictionaryChoice {
    bool useInclusion = false;
    std::string inclusionName;
    bool useExclusion = false;
    std::string exclusionName;

    // The names a count loads; "" for a dictionary not in use.
    std::string inclusionInUse() const { return useInclusion ? inclusionName : std::string(); }
    std::string exclusionInUse() const { return useExclusion ? exclusionName : std::string(); }
    friend bool operator==(const TDictionaryChoice&, const TDictionaryChoice&) = default;
};

// The two sets of one count, loaded from a choice: the exclusion set first, then the inclusion
// set. Loading throws EDictionaryFile before anything of the caller changes, so a count that
// loads its sets first leaves its table as it was when a file cannot be read.
class TWordSets {
  public:
    TWordSets() = default;
    TWordSets(const TDictionaryChoice& choice, const std::filesystem::path& programFolder);

    // nullptr for a set not in use.
    const TWordDictionary* inclusion() const { return m_useInclusion ? &m_inclusion : nullptr; }
    const TWordDictionary* exclusion() const { return m_useExclusion ? &m_exclusion : nullptr; }
    // The flags of a counted word: false for a set not in use.
    bool isIncluded(std::string_view word) const {
        return m_useInclusion && m_inclusion.contains(word);
    }
    bool isExcluded(std::string_view word) const {
        return m_useExclusion && m_exclusion.contains(word);
    }

  private:
    TWordDictionary m_inclusion;
    TWordDictionary m_exclusion;
    bool m_useInclusion = false;
    bool m_useExclusion = false;
};

}  // namespace corvex
