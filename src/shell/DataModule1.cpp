/*
 * Builds the settings store, the document state and the corpus settings from one program folder,
 * gives them one prompter, and runs the startup folder step, the settings read and the exit
 * sequence over them.
 */
#include "shell/DataModule1.h"

#include "common/Prompter.h"
#include "shell/IniFile.h"

namespace corvex {

namespace fs = std::filesystem;

// Fields are built in declaration order, so the others join their file names to m_programFolder
// after it has taken the moved path; the parameter itself is moved-from by then.
TDataModule1::TDataModule1(fs::path programFolder)
    : m_programFolder(std::move(programFolder)),
      m_settings(m_programFolder / TSettingsStore::kFileName),
      m_document(m_programFolder),
      m_corpus(m_programFolder / TCorpusSettings::kFileName) {}

TDataModule1::~TDataModule1() = default;

void TDataModule1::setPrompter(TPrompter* prompter) {
    m_prompter = prompter;
    m_settings.setPrompter(prompter);
    m_document.setPrompter(prompter);
}

void TDataModule1::prepareFolders() {
    m_document.prepareFolders(m_settings.registry());
}

void TDataModule1::readAllSettings() {
    m_settings.readAll();
}

void TDataModule1::writeAllSettings(TWindowState windowState) {
    try {
        m_settings.writeAll(windowState);
    } catch (const EIniFile& e) {
        // With no prompter set, a settings file that cannot be written goes unreported.
        if (m_prompter) m_prompter->inform("corvex", e.what(), TMsgKind::Error);
    }
}

void TDataModule1::shutdown(TWindowState windowState) {
    m_document.removeRunFolderAtExit();
    writeAllSettings(windowState);
    m_document.closeTables();
}

}  // namespace corvex
