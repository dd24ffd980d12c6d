/*
 * Tracks the menu the designer edits, its file name and two flags. m_modified marks edits no file
 * holds yet, and m_inRegHelp marks whether the RegHelp file of the current name matches the menu.
 * open, loadOrNew, saveAs and saveIntoRegHelp each reset the name and flags. closeSavesMenu and
 * closeMakesDefault read that state to decide what closing does.
 */
#include "shell/RegexMenuDesign.h"

#include <system_error>

namespace corvex {

namespace fs = std::filesystem;

std::optional<fs::path> regexMenuFilePath(const fs::path& regHelpFolder,
                                          std::string_view defaultName) {
    if (defaultName.empty() || defaultName == kNotAssigned) return std::nullopt;
    // filename() keeps only the last path part, so "../x/menu.reg" becomes "menu.reg" inside the
    // RegHelp folder.
    const fs::path name = fs::path(std::string(defaultName)).filename();
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    return regHelpFolder / name;
}

std::string TRegexMenuDesign::caption() const {
    return "Regular Expression Menu Designer - " + m_name;
}

namespace {

// Whether two paths name the same file (also when it does not exist yet).
bool samePlace(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    const fs::path x = fs::weakly_canonical(a, ec);
    // If either path cannot be made canonical, both are compared lexically instead.
    if (ec) return a.lexically_normal() == b.lexically_normal();
    const fs::path y = fs::weakly_canonical(b, ec);
    if (ec) return a.lexically_normal() == b.lexically_normal();
    return x == y;
}

}  // namespace

bool TRegexMenuDesign::closeMakesDefault() const {
    if (closeSavesMenu()) return true;
    std::error_code ec;
    // Besides a save on close, closing also makes the menu the default when its name differs from
    // the one open() gave and that file exists in RegHelp.
    return m_name != m_openedName && fs::exists(regHelpPath(), ec);
}

void TRegexMenuDesign::open(std::string_view defaultName) {
    m_menu.tree().clear();
    m_name = TRegexMenu::kNoName;
    m_openedName = m_name;
    m_modified = false;
    m_inRegHelp = true;
    const auto path = regexMenuFilePath(m_regHelp, defaultName);
    if (!path) return;
    std::error_code ec;
    if (!fs::exists(*path, ec)) return;
    m_menu.load(*path);
    m_name = path->filename().string();
    m_openedName = m_name;
}

void TRegexMenuDesign::loadOrNew(const fs::path& path) {
    std::error_code ec;
    const bool exists = fs::exists(path, ec);
    if (exists) {
        m_menu.load(path);
    } else {
        m_menu.tree().clear();
    }
    m_name = path.filename().string();
    m_modified = false;
    // A new menu holds nothing to store until it is edited.
    m_inRegHelp = !exists || samePlace(path, regHelpPath());
}

void TRegexMenuDesign::saveAs(const fs::path& path) {
    m_menu.save(path);
    m_name = path.filename().string();
    m_modified = false;
    // A save whose target is the RegHelp file of the new name leaves nothing for close to store.
    m_inRegHelp = samePlace(path, regHelpPath());
}

void TRegexMenuDesign::saveIntoRegHelp() {
    std::error_code ec;
    fs::create_directories(m_regHelp, ec);  // a failure shows when the file is written
    m_menu.save(regHelpPath());
    m_modified = false;
    m_inRegHelp = true;
}

}  // namespace corvex
