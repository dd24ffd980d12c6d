#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/TextCodec.h"
#include "shell/RecentList.h"
#include "shell/RegManager.h"
#include "shell/Settings.h"

namespace corvex {

class TPrompter;

// When a change reaches corvex.ini: "Now" writes the item at once, "AtExit" leaves it to the
// writing of all settings when the program ends.
enum class TWriteWhen { AtExit, Now };

// How a colour is written at once: as one of the sixteen names, or as an integer.
enum class TColorForm { Name, Integer };

// What changed: an item of corvex.ini and the section it lives in. Both empty: every setting
// (they have just been read).
struct TSettingKey {
    std::string section;
    std::string item;

    static TSettingKey everything() { return {}; }
    bool isEverything() const { return item.empty(); }
    // The item is in the section (names compare as the INI file does, without regard to case);
    // everything is in every section.
    bool inSection(std::string_view name) const;
    // This item, or everything.
    bool is(std::string_view name) const;
};

// A part of the program that shows settings (a panel, the main window). It applies what it
// shows of a setting when told that it changed, and puts back what it changed itself (a font
// enlarged, a column shown) whenever the store asks, so that the next look it applies keeps it.
class TSettingsListener {
  public:
    virtual ~TSettingsListener() = default;
    // Before every change and before the settings are written: the listener's own changes go
    // into the store's values (quietly; nobody is told).
    virtual void storeSettings() {}
    // After a change (after every setting when they have been read).
    virtual void settingsChanged(const TSettingKey& key) = 0;
};

// The settings of corvex.ini: the one owner of their values, the file's codec, and the list of
// listeners that are told which item changed. Everything that changes a setting for others to
// see (the Settings dialog, a menu's tick) changes it here:
//
//     store.setInteger(&TSettings::contextViewScope, "ContextViewScope", 2000, TWriteWhen::Now);
//     // every listener stored its own state, the value is held and written, and every listener
//     // was told {"Context View", "ContextViewScope"}
//
// A write that fails throws EIniFile after the value is held and the listeners are told (the
// value is written again at exit). Listeners are told in the order they subscribed.
class TSettingsStore {
  public:
    static constexpr const char* kFileName = "corvex.ini";

    explicit TSettingsStore(std::filesystem::path iniFile);
    TSettingsStore(const TSettingsStore&) = delete;
    TSettingsStore& operator=(const TSettingsStore&) = delete;

    const std::filesystem::path& path() const { return m_registry.path(); }
    // The program folder: where corvex.ini lives, with the concept dictionary, RegHelp/ and
    // Dictionaries/ beside it.
    std::filesystem::path programFolder() const { return path().parent_path(); }
    // Answers the registry's "is invalid" reports.
    void setPrompter(TPrompter* prompter);
    const TRegManager& registry() const { return m_registry; }

    const TSettings& settings() const { return m_settings; }
    // The values for quiet writes: a listener putting back its own state, the values the
    // program gathers just before they are written at exit.
    TSettings& values() { return m_settings; }

    // --- Listeners ---
    void subscribe(TSettingsListener* listener);
    void unsubscribe(TSettingsListener* listener);
    // Every listener puts back its own state.
    void storeListeners();

    // --- The file ---
    // Reads every setting, takes the recent list from them, then tells every listener that
    // everything changed.
    void readAll();
    // The listeners store, the recent list goes into the settings, and every item is written
    // in the order of the exit.
    void writeAll(TWindowState windowState);

    // --- Changes ---
    void setString(std::string TSettings::*field, std::string_view item, std::string value,
                   TWriteWhen when);
    void setInteger(std::int32_t TSettings::*field, std::string_view item, std::int32_t value,
                    TWriteWhen when);
    void setBoolean(bool TSettings::*field, std::string_view item, bool value, TWriteWhen when);
    void setColor(std::int32_t TSettings::*field, std::string_view item, std::int32_t color,
                  TWriteWhen when, TColorForm form);
    // A change of several items at once (a font's name, size and colour): `edit` holds the
    // values and may write them; the listeners are told each item afterwards, also when `edit`
    // threw, and its error passes on.
    using TEdit = std::function<void(TSettings& values, const TRegManager& registry)>;
    void change(const std::vector<std::string>& items, const TEdit& edit);

    // --- Derived values ---
    // The display rule of TextEncoding.
    TTextEncoding textEncoding() const { return textEncodingFromName(m_settings.textEncoding); }
    // Bytes of a table, of file.inf or of corvex.ini as UTF-8 for the screen.
    std::string displayText(std::string_view bytes) const;
    // A path as UTF-8 for the screen: file-system names are UTF-8 here; a name that is not
    // (one carried over from a settings file of code page 932) is shown by the display rule.
    std::string displayPath(std::string_view nativePath) const;
    // The recent-document list (MRUList, at most MRUListMaximum entries).
    TRecentList& recentList() { return m_recentList; }
    const TRecentList& recentList() const { return m_recentList; }
    // The initial folder of the open dialog: CVXFileFolder, or the program folder when empty.
    std::filesystem::path cvxFolder() const;
    void setCvxFolder(const std::filesystem::path& folder);

  private:
    TSettingKey keyOf(std::string_view item) const;
    void applyRecentMaximum();
    void tell(const TSettingKey& key);

    TRegManager m_registry;
    TSettings m_settings;
    TRecentList m_recentList;
    std::vector<TSettingsListener*> m_listeners;
};

}  // namespace corvex
