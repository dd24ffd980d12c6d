#pragma once

#include <filesystem>

#include "shell/CorpusSettings.h"
#include "shell/DocumentState.h"
#include "shell/Settings.h"
#include "shell/SettingsStore.h"

namespace corvex {

class TPrompter;

// The program's one data module: it owns the three things the windows share and hands each
// window the ones it needs — the settings store (corvex.ini), the open document (the run folder,
// its tables and the document information) and the corpus settings (corpus.inf) — and runs the
// start and the end of the program over them.
class TDataModule1 {
  public:
    // The settings file is program folder + corvex.ini from the start.
    explicit TDataModule1(std::filesystem::path programFolder);
    ~TDataModule1();
    TDataModule1(const TDataModule1&) = delete;
    TDataModule1& operator=(const TDataModule1&) = delete;

    const std::filesystem::path& programFolder() const { return m_programFolder; }

    // Answers the settings' "is invalid" reports, the archive's per-member questions and the
    // errors this module reports itself.
    void setPrompter(TPrompter* prompter);

    TSettingsStore& settings() { return m_settings; }
    const TSettingsStore& settings() const { return m_settings; }
    TDocumentState& document() { return m_document; }
    TCorpusSettings& corpus() { return m_corpus; }

    // Chooses the work folder and creates this run's folder (before the settings are read).
    void prepareFolders();
    // Reads every setting; the listeners apply them.
    void readAllSettings();
    // Writes every setting in the order of the exit. A settings file that cannot be written is
    // reported, not thrown.
    void writeAllSettings(TWindowState windowState);
    // At exit: state.ini deleted, the run folder removed when empty, the settings written and
    // every table closed.
    void shutdown(TWindowState windowState);

  private:
    std::filesystem::path m_programFolder;
    TSettingsStore m_settings;
    TDocumentState m_document;
    TCorpusSettings m_corpus;
    TPrompter* m_prompter = nullptr;
};

}  // namespace corvex
