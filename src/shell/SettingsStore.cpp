/*
 * Keeps the settings in memory together with the registry over corvex.ini, the recent-files list
 * and the listeners. change is the path every edit takes: listeners first store their own state,
 * the edit sets fields and may write items, then each named item is announced with its section.
 * Any write error is rethrown only after that announcement. readAll and writeAll move everything
 * between file and memory, carrying the recent list's maximum and entries in both directions.
 */
#include "shell/SettingsStore.h"

#include <algorithm>
#include <exception>

#include "common/Utf8.h"
#include "shell/IniFile.h"

namespace corvex {

// The everything key matches every section and item; other keys compare by TIniFile::sameName.
bool TSettingKey::inSection(std::string_view name) const {
    return isEverything() || TIniFile::sameName(section, name);
}

bool TSettingKey::is(std::string_view name) const {
    return isEverything() || TIniFile::sameName(item, name);
}

TSettingsStore::TSettingsStore(std::filesystem::path iniFile)
    : m_registry(TRegManager::corvexIni(std::move(iniFile))) {}

void TSettingsStore::setPrompter(TPrompter* prompter) {
    m_registry.setPrompter(prompter);
}

void TSettingsStore::subscribe(TSettingsListener* listener) {
    // Null and already subscribed listeners are ignored, so each listener hears a notification
    // once.
    if (listener &&
        std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void TSettingsStore::unsubscribe(TSettingsListener* listener) {
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener),
                      m_listeners.end());
}

void TSettingsStore::storeListeners() {
    // A copy: a listener may subscribe or leave while it stores.
    const auto listeners = m_listeners;
    for (TSettingsListener* l : listeners)
        l->storeSettings();
}

void TSettingsStore::applyRecentMaximum() {
    // A negative maximum (a hand edit) keeps no entries rather than unboundedly many.
    m_recentList.setMaximum(static_cast<std::size_t>(std::max(m_settings.mruListMaximum, 0)));
}

void TSettingsStore::tell(const TSettingKey& key) {
    // The explicit isEverything test keeps the everything key, for which is() is also true, from
    // reapplying the maximum here; readAll already applies it. A changed maximum reaches the
    // recent list before any listener is told.
    if (!key.isEverything() && key.is("MRUListMaximum")) applyRecentMaximum();
    const auto listeners = m_listeners;
    for (TSettingsListener* l : listeners)
        l->settingsChanged(key);
}

TSettingKey TSettingsStore::keyOf(std::string_view item) const {
    const TRegItem* found = m_registry.find(item);
    // An item the registry does not know gets an empty section.
    return {found ? found->section : std::string(), std::string(item)};
}

void TSettingsStore::readAll() {
    m_settings.readAll(m_registry);
    // The maximum read from the file is set on the recent list before its stored entries are
    // loaded.
    applyRecentMaximum();
    m_recentList.loadStored(m_settings.mruList);
    tell(TSettingKey::everything());
}

void TSettingsStore::writeAll(TWindowState windowState) {
    // Listeners store first so their state is in m_settings before it is written; the recent
    // list's maximum and entries are copied back too.
    storeListeners();
    m_settings.mruListMaximum = static_cast<std::int32_t>(m_recentList.maximum());
    m_settings.mruList = m_recentList.stored();
    m_settings.writeAll(m_registry, windowState);
}

void TSettingsStore::change(const std::vector<std::string>& items, const TEdit& edit) {
    storeListeners();
    std::exception_ptr error;
    // The error is held so that listeners are told about every item even when the edit fails
    // partway, with fields already changed.
    try {
        edit(m_settings, m_registry);
    } catch (...) {
        error = std::current_exception();
    }
    for (const std::string& item : items)
        tell(keyOf(item));
    if (error) std::rethrow_exception(error);
}

void TSettingsStore::setString(std::string TSettings::*field, std::string_view item,
                               std::string value, TWriteWhen when) {
    change({std::string(item)}, [&](TSettings& s, const TRegManager& reg) {
        s.*field = std::move(value);
        // The write reads the field, not value, which was moved from one line up.
        if (when == TWriteWhen::Now) reg.item(item).writeString(s.*field);
    });
}

void TSettingsStore::setInteger(std::int32_t TSettings::*field, std::string_view item,
                                std::int32_t value, TWriteWhen when) {
    change({std::string(item)}, [&](TSettings& s, const TRegManager& reg) {
        s.*field = value;
        if (when == TWriteWhen::Now) reg.item(item).writeInteger(value);
    });
}

void TSettingsStore::setBoolean(bool TSettings::*field, std::string_view item, bool value,
                                TWriteWhen when) {
    change({std::string(item)}, [&](TSettings& s, const TRegManager& reg) {
        s.*field = value;
        if (when == TWriteWhen::Now) reg.item(item).writeBoolean(value);
    });
}

void TSettingsStore::setColor(std::int32_t TSettings::*field, std::string_view item,
                              std::int32_t color, TWriteWhen when, TColorForm form) {
    change({std::string(item)}, [&](TSettings& s, const TRegManager& reg) {
        s.*field = color;
        if (when != TWriteWhen::Now) return;
        TRegFiler f = reg.item(item);
        if (form == TColorForm::Name) {
            f.writeColorName(color);
        } else {
            f.writeColorInteger(color);
        }
    });
}

std::string TSettingsStore::displayText(std::string_view bytes) const {
    return bytesToUtf8(bytes, textEncoding());
}

std::string TSettingsStore::displayPath(std::string_view nativePath) const {
    return pathToUtf8(nativePath, textEncoding());
}

std::filesystem::path TSettingsStore::cvxFolder() const {
    // An empty folder setting falls back to the program folder.
    if (m_settings.cvxFileFolder.empty()) return programFolder();
    return std::filesystem::path(m_settings.cvxFileFolder);
}

void TSettingsStore::setCvxFolder(const std::filesystem::path& folder) {
    // Sets memory only: nothing is written and no listener is told.
    m_settings.cvxFileFolder = folder.string();
}

}  // namespace corvex
