#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/CorpusWordList.h"

namespace corvex {

class TWordListBuilder;

// A folder without a scanned-file table (no search result).
class EWordList : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The corpus word list of a document: made on demand from the files its search scanned (the
// member ScannedFiles.bin; for a document made before it was kept, the files of its scanned-file
// table, which are those with hits) and kept beside the tables as the member WordList.bin, so
// it travels with the document. A list
// that is kept is used while its files are unchanged (same files, sizes and modification times)
// and it was counted by the word rule the builder applies (UTF-8 or bytes); otherwise the files
// are counted again and the member rewritten.
class TDocumentWordList {
  public:
    struct TResult {
        std::optional<TCorpusWordList> list;  // as the files spell the words; nothing when stopped
        bool rebuilt = false;                 // counted now (and WordList.bin rewritten)
        bool cancelled = false;
        std::int64_t unreadable = 0;  // files of the table that could not be read
    };

    // The corpus files of the result in the folder: every file its search scanned, in scan
    // order; without that record, the paths of the file rows of its FileInfo.dat in table order
    // (heading rows are no files). EWordList when the folder holds no FileInfo.dat.
    static std::vector<std::string> corpusFiles(const std::filesystem::path& folder);
    // The folder records the files its search scanned (corpusFiles gives them, not only the
    // files with hits).
    static bool scannedFilesKept(const std::filesystem::path& folder);

    // The list for these files: the folder's WordList.bin when it is current for them, else a
    // pass of the builder, whose list is then written to WordList.bin (a stopped pass writes
    // nothing and leaves an older member as it was).
    static TResult obtain(const std::filesystem::path& folder,
                          const std::vector<std::string>& files, TWordListBuilder& builder);
    // The same for the files of the folder's own FileInfo.dat.
    static TResult obtain(const std::filesystem::path& folder, TWordListBuilder& builder);
};

}  // namespace corvex
