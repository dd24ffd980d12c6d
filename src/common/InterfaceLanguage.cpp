/*
 * Maps the names "en" and "ja", locale strings and the locale environment variables to an
 * interface language, and strips the --lang option out of an argument list, checking its value
 * through interfaceLanguageFromName. The functions share no state.
 */
#include "common/InterfaceLanguage.h"

#include <cstdlib>

namespace corvex {

std::optional<TInterfaceLanguage> interfaceLanguageFromName(std::string_view name) {
    if (name == "en") return TInterfaceLanguage::English;
    if (name == "ja") return TInterfaceLanguage::Designed;
    return std::nullopt;
}

const char* interfaceLanguageName(TInterfaceLanguage language) {
    return language == TInterfaceLanguage::English ? "en" : "ja";
}

std::optional<TInterfaceLanguage> interfaceLanguageFromLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
    if (language.empty() || language == "C" || language == "POSIX") return std::nullopt;
    return language == "ja" ? TInterfaceLanguage::Designed : TInterfaceLanguage::English;
}

std::optional<TInterfaceLanguage> interfaceLanguageFromEnvironment() {
    // Only the first variable set to a non-empty value decides: LC_ALL=C gives nullopt even when
    // LANG is ja_JP.UTF-8, while an empty variable counts as unset.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return interfaceLanguageFromLocale(value);
    }
    return std::nullopt;
}

std::string takeInterfaceLanguageOption(std::vector<std::string>& args,
                                        std::optional<TInterfaceLanguage>& chosen) {
    static constexpr std::string_view kOption = "--lang";
    static constexpr const char* kWrong = "--lang takes en or ja";
    for (std::size_t i = 0; i < args.size();) {
        const std::string& a = args[i];
        std::optional<std::string> value;
        std::size_t taken = 1;
        if (a == kOption) {
            if (i + 1 >= args.size()) return kWrong;
            value = args[i + 1];
            taken = 2;
        } else if (a.size() > kOption.size() && a.compare(0, kOption.size() + 1, "--lang=") == 0) {
            value = a.substr(kOption.size() + 1);
        } else {
            ++i;
            continue;
        }
        // A bad value resets chosen to nullopt and returns at once, so a valid choice made earlier
        // is not kept; "--lang=" alone gives an empty value and ends here.
        chosen = interfaceLanguageFromName(*value);
        if (!chosen) return kWrong;
        // i stays put after erasing because the next argument has slid into place:
        // {"x","--lang","en","y"} erases positions 1-2 and goes on with "y".
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                   args.begin() + static_cast<std::ptrdiff_t>(i + taken));
    }
    return "";
}

}  // namespace corvex
