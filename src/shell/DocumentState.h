#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/TextCodec.h"
#include "search/ConceptTable.h"
#include "search/DeletionLog.h"
#include "search/HitTable.h"
#include "shell/CvxDocument.h"
#include "shell/DocumentInfo.h"
#include "shell/RunFolder.h"

namespace corvex {

class TArchiveProgress;
class TPrompter;
class TRegManager;

// The open document: this run's folder and the tables in it (hits, scanned files, concepts and
// whatever other parts register), the document information, the CVX document's name and
// flags, and the packing and unpacking of its archive. The windows and the document commands
// get it passed; it lives for the whole run.
class TDocumentState {
  public:
    explicit TDocumentState(std::filesystem::path programFolder);
    ~TDocumentState();
    TDocumentState(const TDocumentState&) = delete;
    TDocumentState& operator=(const TDocumentState&) = delete;

    const std::filesystem::path& programFolder() const { return m_programFolder; }
    // Answers the archive's per-member questions.
    void setPrompter(TPrompter* prompter) { m_prompter = prompter; }

    // --- Folders ---
    // Chooses the work folder (WorkFolder) and creates this run's folder (before the settings
    // are read).
    void prepareFolders(const TRegManager& registry);
    const TRunFolder& runFolder() const { return m_runFolder; }
    // Deletes the files of the run folder (a closed document's tables).
    void clearRunFolder();
    // At exit: state.ini deleted and the run folder removed when empty.
    void removeRunFolderAtExit();

    // --- Tables ---
    THitTable& hitTable() { return m_hitTable; }
    TFileInfoTable& fileInfoTable() { return m_fileInfoTable; }
    TConceptTable& conceptTable() { return m_conceptTable; }
    // Open the run folder's FileInfo.dat / Result.dat (a document after unpacking, a search's
    // result).
    void openFileInfoTable();
    void openHitTable();
    // Number of hit records; 0 when the hit table is not open.
    std::int64_t hitCount();
    // Closes the hit, scanned-file and concept tables and everything registered below.
    void closeTables();
    // Other subsystems' tables (query tables, in-memory tables) close with these.
    void addTableCloser(std::function<void()> closer);
    // The deletions of the result's lines that can be taken back; they last until the document
    // is closed (its file lies in the run folder and is no member of a document).
    TDeletionLog& deletionLog() { return m_deletions; }

    // --- Document ---
    TCvxDocument& cvx() { return m_cvx; }
    const TCvxDocument& cvx() const { return m_cvx; }
    TDocumentInfo& documentInfo() { return m_documentInfo; }
    // The encoding of the open document's texts, the one every window takes: its record, or
    // decided once from its hit table's lines (documentEncoding in TextRecord.h; `setting` is
    // the TextEncoding setting, which decides a document made before the record unless Auto).
    TTextEncoding textEncoding(TTextEncoding setting);
    // The open document's Shift-JIS words were read by character (TTextRecord::japaneseWords).
    bool japaneseWords() const;

    // --- Archive ---
    // Receives the progress of every pack and unpack (the main window's progress bar).
    void setArchiveProgress(TArchiveProgress* progress) { m_progress = progress; }
    TArchiveProgress* archiveProgress() const { return m_progress; }
    // The six members of the run folder into the archive (created when missing), or a new
    // archive of them in the document's place (Replace); EArchiver.
    void packFull(const std::filesystem::path& document, TSaveMode mode = TSaveMode::Append);
    // state.ini alone; EArchiver.
    void packState(const std::filesystem::path& document);
    // Every member into the run folder; false when the user stopped it after a failing member;
    // EArchiver when the archive cannot be read.
    bool unpack(const std::filesystem::path& document);
    // After unpacking: the document's tables checked as files from outside (EDamagedDocument
    // naming the document as shown to the user).
    void checkDocumentTables(const std::string& shownDocument);

  private:
    // Throws when prepareFolders has not made a run folder.
    void requireRunFolder() const;

    std::filesystem::path m_programFolder;
    TRunFolder m_runFolder;
    THitTable m_hitTable;
    TFileInfoTable m_fileInfoTable;
    TConceptTable m_conceptTable;
    TDeletionLog m_deletions;
    TCvxDocument m_cvx;
    TDocumentInfo m_documentInfo;
    std::vector<std::function<void()>> m_closers;
    TPrompter* m_prompter = nullptr;
    TArchiveProgress* m_progress = nullptr;
};

}  // namespace corvex
