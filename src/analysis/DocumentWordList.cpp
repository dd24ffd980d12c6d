/*
 * Finds which files make up a result folder's corpus, and supplies their word list. The list comes
 * from the folder's kept WordList.bin when that still matches, or else from a new builder pass
 * whose list is then written back. corpusFiles prefers the ScannedFiles record and falls back to
 * the file rows of FileInfo.dat. The two-argument obtain applies corpusFiles and then the
 * three-argument one.
 */
#include "analysis/DocumentWordList.h"

#include <system_error>

#include "analysis/WordListBuilder.h"
#include "analysis/WordListFile.h"
#include "search/HitTable.h"
#include "search/ScannedFiles.h"

namespace corvex {

std::vector<std::string> TDocumentWordList::corpusFiles(const std::filesystem::path& folder) {
    std::error_code ec;
    // The error_code overload makes a filesystem error count as a missing table rather than throw
    // filesystem_error.
    if (!std::filesystem::is_regular_file(folder / TFileInfoTable::kFileName, ec))
        throw EWordList(std::string("no scanned-file table (") + TFileInfoTable::kFileName +
                        ") in " + folder.string());
    // The scanned-file record wins whenever it can be read, even though FileInfo.dat is present.
    if (auto scanned = TScannedFiles::read(folder / TScannedFiles::kFileName))
        return std::move(*scanned);
    TFileInfoTable table;
    table.open(folder);
    std::vector<std::string> files;
    for (const TFileRow& row : table.rows())
        if (row.ifFile) files.push_back(row.fileName);
    table.close();
    return files;
}

bool TDocumentWordList::scannedFilesKept(const std::filesystem::path& folder) {
    return TScannedFiles::read(folder / TScannedFiles::kFileName).has_value();
}

TDocumentWordList::TResult TDocumentWordList::obtain(const std::filesystem::path& folder,
                                                     const std::vector<std::string>& files,
                                                     TWordListBuilder& builder) {
    const std::filesystem::path member = folder / TWordListFile::kFileName;
    TResult result;
    // A kept list is reused only when both of its word-rule flags match the builder's and its file
    // stamps are current for exactly these files.
    if (std::optional<TStampedWordList> kept = TWordListFile::read(member);
        kept && kept->list.utf8 == builder.countsUtf8() &&
        kept->list.shiftJisWords == builder.countsShiftJisWords() && kept->isCurrentFor(files)) {
        result.list = std::move(kept->list);
        for (const TFileStamp& f : kept->files)
            if (f.size < 0) ++result.unreadable;
        return result;
    }
    TWordListOutcome outcome = builder.build(files);
    result.cancelled = outcome.cancelled;
    result.unreadable = outcome.unreadable;
    // A stopped pass has no list: nothing is written, an older WordList.bin stays, and result.list
    // stays empty.
    if (!outcome.list) return result;
    // Written before the list is moved out of the outcome.
    TWordListFile::write(member, *outcome.list);
    result.list = std::move(outcome.list->list);
    result.rebuilt = true;
    return result;
}

TDocumentWordList::TResult TDocumentWordList::obtain(const std::filesystem::path& folder,
                                                     TWordListBuilder& builder) {
    return obtain(folder, corpusFiles(folder), builder);
}

}  // namespace corvex
