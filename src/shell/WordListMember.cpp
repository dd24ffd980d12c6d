/*
 * Adds a run folder's word-list member to the document's archive, but only when both the member
 * and a named document file exist.
 */
#include "shell/WordListMember.h"

#include "analysis/WordListFile.h"
#include "shell/Archiver.h"
#include "shell/CvxDocument.h"

namespace corvex {

bool keepWordListMember(const std::filesystem::path& runFolder, const TCvxDocument& document) {
    const std::filesystem::path member = runFolder / TWordListFile::kFileName;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(member, ec)) return false;
    // An unnamed or unsaved document has no file on disk to add the member to.
    if (document.path().empty() || document.isUnnamed() ||
        !std::filesystem::is_regular_file(document.path(), ec))
        return false;
    TArchiver archive;
    archive.open(document.path(), TArchiver::TOpenMode::OpenExisting);
    archive.addFile(member);
    archive.close();
    return true;
}

}  // namespace corvex
