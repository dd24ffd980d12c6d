#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/CorpusWordList.h"

namespace corvex {

// What a corpus file was when its words were counted: its size and modification time, or
// size -1 when it could not be read.
struct TFileStamp {
    std::string path;
    std::int64_t size = -1;
    std::int64_t modified = 0;  // nanoseconds since the epoch

    // The file as it is now.
    static TFileStamp of(const std::string& path);
    friend bool operator==(const TFileStamp&, const TFileStamp&) = default;
};

// A corpus word list with the stamps of the files it was counted from.
struct TStampedWordList {
    TCorpusWordList list;
    std::vector<TFileStamp> files;

    // True when the files are the ones listed, in that order, and none of them changed size or
    // modification time since (a file that could not be read still cannot).
    bool isCurrentFor(const std::vector<std::string>& paths) const;
};

// The document member that keeps a corpus word list beside the tables of a search, so the list
// is counted once per corpus and not at every measure. Little-endian binary:
//
//   "CVXWORDS"            8 bytes
//   version               Int32, 2
//   word rule             Int32, 0 the byte rule (Latin-1), 1 UTF-8, 2 the byte rule with
//                         Shift-JIS text by characters (TCorpusWordList::shiftJisWords)
//   (TCorpusWordList::utf8) file count F          Int64 F times               path length Int32,
//   path bytes, size Int64, modified Int64 Shift-JIS files       Int64   (the list's evidence for
//   the Auto encoding) other high files      Int64 word count W          Int64 token total Int64
//   (the sum of the counts: a check on the whole file) W times               word length UInt8
//   (1..255), word bytes, count Int64
//
// The words are as the files spell them, in ascending byte order. A file that is short, has
// another signature or version, or whose counts do not add up to the total is no list: read()
// gives nothing and the list is made again. A file of version 1, which has no word rule field,
// holds a list of the byte rule.
class TWordListFile {
  public:
    static constexpr const char* kFileName = "WordList.bin";

    // Writes the file anew (through a temporary file renamed over it, so a reader never sees
    // half a list). Throws std::runtime_error when it cannot be written.
    static void write(const std::filesystem::path& file, const TStampedWordList& list);
    // Nothing when the file is missing or is no valid list.
    static std::optional<TStampedWordList> read(const std::filesystem::path& file);

    // The bytes of the file, and the list they hold (nothing when they hold none).
    static std::string serialize(const TStampedWordList& list);
    static std::optional<TStampedWordList> parse(std::string_view bytes);
};

}  // namespace corvex
