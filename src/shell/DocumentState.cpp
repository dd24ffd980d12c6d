/*
 * Implements the open document's state, whose tables, archive work and deletion log all live in
 * the run folder that prepareFolders makes. Each call that reads or writes the run folder's files
 * first goes through requireRunFolder, so using them before prepareFolders throws
 * std::runtime_error. Encoding and the Japanese-word flag are derived from the document
 * information and the hit table.
 */
#include "shell/DocumentState.h"

#include <exception>
#include <stdexcept>

#include "shell/DocumentCheck.h"
#include "shell/RegManager.h"
#include "shell/TextRecord.h"

namespace corvex {

namespace fs = std::filesystem;

TDocumentState::TDocumentState(fs::path programFolder)
    : m_programFolder(std::move(programFolder)) {}

TDocumentState::~TDocumentState() = default;

TTextEncoding TDocumentState::textEncoding(TTextEncoding setting) {
    return documentEncoding(m_documentInfo, m_hitTable, setting);
}

bool TDocumentState::japaneseWords() const {
    return TTextRecord::of(m_documentInfo).japaneseWords;
}

void TDocumentState::prepareFolders(const TRegManager& registry) {
    m_runFolder.prepare(registry, m_programFolder);
    // The deletion log takes runFolder() only after prepare has set it, so this order must stay.
    m_deletions.setFolder(m_runFolder.runFolder());
}

void TDocumentState::clearRunFolder() {
    m_runFolder.clear();
    // The deletion log is cleared with the files, since its takebacks belong to the document whose
    // tables are deleted.
    m_deletions.clear();
}

void TDocumentState::removeRunFolderAtExit() {
    m_runFolder.removeAtExit();
}

void TDocumentState::openFileInfoTable() {
    requireRunFolder();
    m_fileInfoTable.open(m_runFolder.runFolder());
}

void TDocumentState::openHitTable() {
    requireRunFolder();
    m_hitTable.open(m_runFolder.runFolder());
}

// Any exception while counting is swallowed and reported as 0, the same as a closed table, so
// callers cannot tell an unreadable table from an empty one.
std::int64_t TDocumentState::hitCount() {
    if (!m_hitTable.isOpen()) return 0;
    try {
        return m_hitTable.recordCount();
    } catch (const std::exception&) {
        return 0;
    }
}

void TDocumentState::closeTables() {
    m_hitTable.close();
    m_fileInfoTable.close();
    m_conceptTable.close();
    // Registered closers run after the three built-in tables, in the order they were added; the
    // list is kept, so they run again on every later close.
    for (const auto& close : m_closers)
        close();
}

void TDocumentState::addTableCloser(std::function<void()> closer) {
    m_closers.push_back(std::move(closer));
}

void TDocumentState::requireRunFolder() const {
    // Without a run folder the members would be read from and written to the current folder.
    if (m_runFolder.runFolder().empty())
        throw std::runtime_error("The work folder could not be prepared");
}

void TDocumentState::packFull(const fs::path& document, TSaveMode mode) {
    requireRunFolder();
    m_runFolder.packFull(document, m_progress, mode);
}

void TDocumentState::packState(const fs::path& document) {
    requireRunFolder();
    m_runFolder.packState(document, m_progress);
}

bool TDocumentState::unpack(const fs::path& document) {
    requireRunFolder();
    // Hands over the prompter and progress receiver as set at the moment of the call.
    return m_runFolder.unpack(document, m_prompter, m_progress);
}

void TDocumentState::checkDocumentTables(const std::string& shownDocument) {
    requireRunFolder();
    corvex::checkDocumentTables(m_runFolder.runFolder(), shownDocument);
}

}  // namespace corvex
