#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/TextCodec.h"
#include "search/CorpusRow.h"

namespace corvex {

// The 36 corpus settings and their file corpus.inf: a header line of the quoted field names,
// then one line per row of quoted values each followed by a comma (no comma after the last
// value of the last line), nulls as nothing, CR LF line ends; inside quotes a quote is
// doubled, and in string values NUL, LF, CR and "%" are written %0, %n, %c and %%.
class TCorpusTable {
  public:
    static constexpr std::size_t kSlotCount = 36;
    static const std::array<const char*, 10> kFieldNames;
    // Sizes of the string fields in bytes; longer texts are cut when they are stored.
    static constexpr std::size_t kFunctionKeySize = 12, kButtonCaptionSize = 12,
                                 kFileFolderNameSize = 255, kScanBlockSize = 20,
                                 kGenreColorSize = 20, kCorpusINIFileNameSize = 255;

    TCorpusTable() : m_rows(defaultRows()) {}

    // "F1" ... "F12", "Shift-F1" ... "Shift-F12", "Ctrl-F1" ... "Ctrl-F12".
    static std::string slotName(std::size_t slot);
    // ID = slot, caption = "[" + slot name + "]", empty folder, "Sentence", not selected.
    static std::vector<TCorpusRow> defaultRows();

    std::vector<TCorpusRow>& rows() { return m_rows; }
    const std::vector<TCorpusRow>& rows() const { return m_rows; }

    // The text of corpus.inf for the rows (strings cut to their field sizes).
    static std::string format(const std::vector<TCorpusRow>& rows);
    // Always 36 rows in slot order: each readable row of the text (its function key names a
    // slot; the first row of a slot wins) over the default row of its slot. A text whose header
    // names no FunctionKey column gives the defaults.
    static std::vector<TCorpusRow> parse(std::string_view text);

    // Loads corpus.inf; a missing file gives the 36 default rows and writes them to it.
    // Returns false when the file was missing.
    bool loadOrCreate(const std::filesystem::path& path);
    // Throws std::system_error (the old file stays) when the file cannot be written.
    void save(const std::filesystem::path& path) const;

    // The "&Copy" text: a header line and one line per row, each value followed by a tab,
    // lines joined by CR LF.
    std::string copyText() const;

    // The encoding the table's texts are shown in under the TextEncoding setting: decided once
    // from all its captions (and the folders that are no file-system names), never per caption.
    TTextEncoding shownEncoding(TTextEncoding setting) const;

  private:
    std::vector<TCorpusRow> m_rows;
};

// The text cut to at most n bytes, never inside a double-byte character.
std::string cutToSize(std::string s, std::size_t n);

// The value the folder chooser gives a row: the folder followed by "/*.*", or by "*.*" when it
// already ends with "/".
std::string corpusFolderMask(const std::string& folder);

}  // namespace corvex
