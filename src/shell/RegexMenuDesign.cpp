#include "shell/RegexMenuDesign.h"

#include <system_error>

namespace corvex {

namespace fs = std::filesystem;

std::optional<fs::path> regexMenuFilePath(const fs::path& regHelpFolder,
                                          std::string_view defaultName) {
    if (defaultName.empty() || defaultName == kNotAssigned) return std::nullopt;
    const fs::path name = fs::path(std::string(defaultName)).filename();
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    return regHelpFolder / name;
}

std::string TRegexMenuDesign::caption() const {
    return "Regular Expression Menu Designer - " + m_name;
}

void TRegexMenuDesign::open(std::string_view defaultName) {
    m_menu.tree().clear();
    m_name = TRegexMenu::kNoName;
    m_modified = false;
    const auto path = regexMenuFilePath(m_regHelp, defaultName);
    if (!path) return;
    std::error_code ec;
    if (!fs::exists(*path, ec)) return;
    m_menu.load(*path);
    m_name = path->filename().string();
}

void TRegexMenuDesign::loadOrNew(const fs::path& path) {
    std::error_code ec;
    if (fs::exists(path, ec)) {
        m_menu.load(path);
    } else {
        m_menu.tree().clear();
    }
    m_name = path.filename().string();
    m_modified = false;
}

void TRegexMenuDesign::saveAs(const fs::path& path) {
    m_menu.save(path);
    m_name = path.filename().string();
    m_modified = false;
}

void TRegexMenuDesign::saveIntoRegHelp() {
    std::error_code ec;
    fs::create_directories(m_regHelp, ec);  // a failure shows when the file is written
    m_menu.save(regHelpPath());
    m_modified = false;
}

}  // namespace corvex
