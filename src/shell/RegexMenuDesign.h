#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/RegexMenu.h"

namespace corvex {

// The name the settings hold when no menu file is chosen.
inline constexpr const char* kNotAssigned = "(Not Assigned)";

// The menu file a default menu name stands for: the file of that name in the RegHelp folder, or
// nullopt for an empty name or "(Not Assigned)". Only the name's last part counts, so a name
// edited by hand in corvex.ini never reaches outside the folder.
std::optional<std::filesystem::path> regexMenuFilePath(const std::filesystem::path& regHelpFolder,
                                                       std::string_view defaultName);

// What the menu designer edits: a menu, the name of its file (the name part only) and whether
// it changed since it was loaded or saved. Menus are kept in the RegHelp folder; "Save As" may
// put a copy anywhere, and closing the designer saves into RegHelp whatever is not there yet:
// edits, or a menu loaded or saved elsewhere. A menu opened and left alone is written nowhere.
class TRegexMenuDesign {
  public:
    explicit TRegexMenuDesign(std::filesystem::path regHelpFolder)
        : m_regHelp(std::move(regHelpFolder)) {}

    TRegexMenu& menu() { return m_menu; }
    const TRegexMenu& menu() const { return m_menu; }
    const std::filesystem::path& regHelpFolder() const { return m_regHelp; }

    // File name part only ("noname.reg" until a file is named).
    const std::string& name() const { return m_name; }
    // "Regular Expression Menu Designer - " + name.
    std::string caption() const;

    // Edits that no file holds yet.
    bool modified() const { return m_modified; }
    void setModified(bool modified = true) { m_modified = modified; }

    // "&Close" saves the menu into RegHelp: it has edits, or it came from (or went to) a file
    // outside RegHelp. Not for a menu opened or started and left alone.
    bool closeSavesMenu() const { return m_modified || !m_inRegHelp; }
    // "&Close" makes the menu the default: it saves it, or another menu of RegHelp was loaded
    // (or saved under another name) than the one the designer opened with.
    bool closeMakesDefault() const;

    // Opening the designer: the default menu from RegHelp. Without a default menu, or when its
    // file is missing, the menu is empty and named "noname.reg". A damaged file throws
    // ETreeStream and leaves the designer with an empty "noname.reg", so that closing cannot
    // overwrite the damaged file with an empty menu.
    void open(std::string_view defaultName);

    // "New/Load": a missing file starts a new empty menu of that name, an existing one is
    // loaded. A damaged file throws ETreeStream and changes nothing.
    void loadOrNew(const std::filesystem::path& path);

    // "Save As": writes the menu to the path; the menu is then named after that file. Throws
    // std::system_error (nothing renamed) when the file cannot be written.
    void saveAs(const std::filesystem::path& path);

    // The path "&Close" saves into: RegHelp + "/" + name.
    std::filesystem::path regHelpPath() const { return m_regHelp / m_name; }
    // "&Close": saves into RegHelp under the current name (creating the folder when missing).
    // Throws std::system_error when the file cannot be written.
    void saveIntoRegHelp();

  private:
    std::filesystem::path m_regHelp;
    TRegexMenu m_menu;
    std::string m_name = TRegexMenu::kNoName;
    std::string m_openedName = TRegexMenu::kNoName;  // the name open() gave
    bool m_modified = false;
    // The file RegHelp + name holds the menu as it is (or there is nothing to hold: a new,
    // empty menu).
    bool m_inRegHelp = true;
};

}  // namespace corvex
