#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/TextCodec.h"
#include "search/ConceptTable.h"
#include "search/HitTable.h"
#include "shell/CorpusTable.h"
#include "shell/CvxDocument.h"
#include "shell/DocumentInfo.h"
#include "shell/RecentList.h"
#include "shell/RegManager.h"
#include "shell/RunFolder.h"
#include "shell/Settings.h"

namespace corvex {

class TArchiveProgress;
class TPrompter;

// The program's one data module: the settings of corvex.ini, the run folder and its tables,
// the document information, the corpus settings, the recent-document list, the current
// document's state. The windows reach every table through it.
class TDataModule1 {
  public:
    static constexpr const char* kSettingsFile = "corvex.ini";
    static constexpr const char* kCorpusFile = "corpus.inf";

    // The settings file is program folder + corvex.ini from the start.
    explicit TDataModule1(std::filesystem::path programFolder);
    ~TDataModule1();
    TDataModule1(const TDataModule1&) = delete;
    TDataModule1& operator=(const TDataModule1&) = delete;

    const std::filesystem::path& programFolder() const { return m_programFolder; }
    std::filesystem::path settingsPath() const { return m_programFolder / kSettingsFile; }
    std::filesystem::path corpusSettingsPath() const { return m_programFolder / kCorpusFile; }

    // Answers the settings' "is invalid" reports, the archive's per-member questions and the
    // errors this module reports itself.
    void setPrompter(TPrompter* prompter);
    TPrompter* prompter() const { return m_prompter; }

    // --- Settings ---
    const TRegManager& registry() const { return m_registry; }
    TSettings& settings() { return m_settings; }
    const TSettings& settings() const { return m_settings; }
    // Reads every setting, then takes the recent list and the CVX folder from them.
    void readAllSettings();
    // Puts the recent list and the CVX folder into the settings and writes them in the order of
    // the exit. A settings file that cannot be written is reported, not thrown.
    void writeAllSettings(TWindowState windowState);
    // The display rule of TextEncoding.
    TTextEncoding textEncoding() const { return textEncodingFromName(m_settings.textEncoding); }
    // Bytes of a table, of file.inf or of corvex.ini as UTF-8 for the screen.
    std::string displayText(std::string_view bytes) const;
    // A path as UTF-8 for the screen: file-system names are UTF-8 here; a name that is not
    // (one carried over from a settings file of code page 932) is shown by the display rule.
    std::string displayPath(std::string_view nativePath) const;
    // A file-system name as bytes of the document information (code page 932 or Latin-1 by the
    // display rule), so that the name reads back like every other value of file.inf.
    std::string infoBytes(std::string_view nativeName) const;
    // The initial folder of the open dialog: CVXFileFolder, or the program folder when empty.
    std::filesystem::path cvxFolder() const;
    void setCvxFolder(const std::filesystem::path& folder);

    // --- Folders ---
    // Chooses the work folder and creates this run's folder (before the settings are read).
    void prepareFolders();
    const TRunFolder& runFolder() const { return m_runFolder; }
    // Deletes the files of the run folder (a closed document's tables).
    void clearRunFolder();

    // --- Tables ---
    THitTable& hitTable() { return m_hitTable; }
    TFileInfoTable& fileInfoTable() { return m_fileInfoTable; }
    TConceptTable& conceptTable() { return m_conceptTable; }
    // Open the run folder's FileInfo.dat / Result.dat (a document after unpacking).
    void openFileInfoTable();
    void openHitTable();
    // Number of hit records; 0 when the hit table is not open.
    std::int64_t hitCount();
    // Closes the hit, scanned-file and concept tables and everything registered below.
    void closeTables();
    // Other subsystems' tables (query tables, in-memory tables) close with these.
    void addTableCloser(std::function<void()> closer);

    // --- Document ---
    TCvxDocument& document() { return m_document; }
    TDocumentInfo& documentInfo() { return m_documentInfo; }
    TCorpusTable& corpusTable() { return m_corpusTable; }
    TRecentList& recentList() { return m_recentList; }

    // --- Archive ---
    // Receives the progress of every pack and unpack (the main window's progress bar).
    void setArchiveProgress(TArchiveProgress* progress) { m_progress = progress; }
    TArchiveProgress* archiveProgress() const { return m_progress; }
    // The six members of the run folder into the archive (created when missing); EArchiver.
    void packFull(const std::filesystem::path& document);
    // state.ini alone; EArchiver.
    void packState(const std::filesystem::path& document);
    // Every member into the run folder; false when the user stopped it after a failing member;
    // EArchiver when the archive cannot be read.
    bool unpack(const std::filesystem::path& document);

    // At exit: state.ini deleted, the run folder removed when empty, the settings written and
    // every table closed.
    void shutdown(TWindowState windowState);

  private:
    void report(const std::string& text);
    // Throws when prepareFolders has not made a run folder.
    void requireRunFolder() const;

    std::filesystem::path m_programFolder;
    TRegManager m_registry;
    TSettings m_settings;
    TRunFolder m_runFolder;
    THitTable m_hitTable;
    TFileInfoTable m_fileInfoTable;
    TConceptTable m_conceptTable;
    TCvxDocument m_document;
    TDocumentInfo m_documentInfo;
    TCorpusTable m_corpusTable;
    TRecentList m_recentList;
    std::vector<std::function<void()>> m_closers;
    TPrompter* m_prompter = nullptr;
    TArchiveProgress* m_progress = nullptr;
};

}  // namespace corvex
