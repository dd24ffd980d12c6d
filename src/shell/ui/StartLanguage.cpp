/*
 * Picks the interface language for this run, the command-line option first and the settings file
 * second, and installs it into the application.
 */
#include "shell/ui/StartLanguage.h"

#include <optional>

#include "common/ProgramFolder.h"
#include "common/ui/InterfaceTranslator.h"
#include "shell/Settings.h"
#include "shell/SettingsStore.h"

namespace corvex {

std::string startInterfaceLanguage(QCoreApplication& app, std::vector<std::string>& args,
                                   TInterfaceLanguage& language) {
    std::optional<TInterfaceLanguage> chosen;
    std::string problem = takeInterfaceLanguageOption(args, chosen);
    // A bad option returns before language is set or anything is installed.
    if (!problem.empty()) return problem;
    language = chosen.value_or(readInterfaceLanguage(programFolder() / TSettingsStore::kFileName));
    installInterfaceLanguage(app, language);
    return {};
}

}  // namespace corvex
