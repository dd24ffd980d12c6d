#include "shell/DataModule1.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "common/Prompter.h"
#include "common/Utf8.h"
#include "shell/IniFile.h"

namespace corvex {

namespace fs = std::filesystem;

TDataModule1::TDataModule1(fs::path programFolder)
    : m_programFolder(std::move(programFolder)),
      m_registry(TRegManager::corvexIni(m_programFolder / kSettingsFile)) {}

TDataModule1::~TDataModule1() = default;

void TDataModule1::setPrompter(TPrompter* prompter) {
    m_prompter = prompter;
    m_registry.setPrompter(prompter);
}

void TDataModule1::report(const std::string& text) {
    if (m_prompter) m_prompter->inform("corvex", text, TMsgKind::Error);
}

void TDataModule1::readAllSettings() {
    m_settings.readAll(m_registry);
    // A negative maximum (a hand edit) keeps no entries rather than unboundedly many.
    m_recentList.setMaximum(static_cast<std::size_t>(std::max(m_settings.mruListMaximum, 0)));
    m_recentList.loadStored(m_settings.mruList);
}

void TDataModule1::writeAllSettings(TWindowState windowState) {
    m_settings.mruListMaximum = static_cast<std::int32_t>(m_recentList.maximum());
    m_settings.mruList = m_recentList.stored();
    try {
        m_settings.writeAll(m_registry, windowState);
    } catch (const EIniFile& e) {
        report(e.what());
    }
}

std::string TDataModule1::displayText(std::string_view bytes) const {
    return bytesToUtf8(bytes, textEncoding());
}

std::string TDataModule1::displayPath(std::string_view nativePath) const {
    return pathToUtf8(nativePath, textEncoding());
}

std::string TDataModule1::infoBytes(std::string_view nativeName) const {
    if (!isUtf8(nativeName)) return std::string(nativeName);
    return utf8ToBytes(nativeName, textEncoding());
}

fs::path TDataModule1::cvxFolder() const {
    if (m_settings.cvxFileFolder.empty()) return m_programFolder;
    return fs::path(m_settings.cvxFileFolder);
}

void TDataModule1::setCvxFolder(const fs::path& folder) {
    m_settings.cvxFileFolder = folder.string();
}

void TDataModule1::prepareFolders() {
    m_runFolder.prepare(m_registry, m_programFolder);
}

void TDataModule1::clearRunFolder() {
    m_runFolder.clear();
}

void TDataModule1::openFileInfoTable() {
    requireRunFolder();
    m_fileInfoTable.open(m_runFolder.runFolder());
}

void TDataModule1::openHitTable() {
    requireRunFolder();
    m_hitTable.open(m_runFolder.runFolder());
}

std::int64_t TDataModule1::hitCount() {
    if (!m_hitTable.isOpen()) return 0;
    try {
        return m_hitTable.recordCount();
    } catch (const std::exception&) {
        return 0;
    }
}

void TDataModule1::closeTables() {
    m_hitTable.close();
    m_fileInfoTable.close();
    m_conceptTable.close();
    for (const auto& close : m_closers)
        close();
}

void TDataModule1::addTableCloser(std::function<void()> closer) {
    m_closers.push_back(std::move(closer));
}

void TDataModule1::requireRunFolder() const {
    // Without a run folder the members would be read from and written to the current folder.
    if (m_runFolder.runFolder().empty())
        throw std::runtime_error("The work folder could not be prepared");
}

void TDataModule1::packFull(const fs::path& document) {
    requireRunFolder();
    m_runFolder.packFull(document, m_progress);
}

void TDataModule1::packState(const fs::path& document) {
    requireRunFolder();
    m_runFolder.packState(document, m_progress);
}

bool TDataModule1::unpack(const fs::path& document) {
    requireRunFolder();
    return m_runFolder.unpack(document, m_prompter, m_progress);
}

void TDataModule1::shutdown(TWindowState windowState) {
    m_runFolder.removeAtExit();
    writeAllSettings(windowState);
    closeTables();
}

}  // namespace corvex
