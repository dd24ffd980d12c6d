#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvex {

// The language of the system's own texts. Designed: the texts as the system has them, Japanese
// pattern messages, hints and status tips beside English captions. English: every Japanese text
// replaced by its English counterpart; English texts stay as they are.
enum class TInterfaceLanguage { Designed, English };

// How a program chooses, first rule that gives an answer:
//   1. the command-line option `--lang en|ja` (also `--lang=en`);
//   2. in the windows (corvex, semlist): the Interface Language setting of corvex.ini, which
//      always has a value (default: as designed), so the environment never decides there;
//   3. on the command line (corvex-cli): the environment's locale, LC_ALL, then LC_MESSAGES,
//      then LANG (the first that is set): a Japanese locale ("ja_JP.UTF-8") keeps the designed
//      texts, any other named language ("en_GB.UTF-8", "de_DE") takes English, and "C",
//      "POSIX" or nothing names no language;
//   4. the designed texts.

// "en" → English, "ja" → Designed; anything else is not a language the option takes.
std::optional<TInterfaceLanguage> interfaceLanguageFromName(std::string_view name);
// The setting's and the option's name of a language: "en" or "ja".
const char* interfaceLanguageName(TInterfaceLanguage language);

// The language a locale name names ("ja_JP.UTF-8", "en_US", "de_DE@euro"); nullopt for "C",
// "POSIX", "C.UTF-8" and "".
std::optional<TInterfaceLanguage> interfaceLanguageFromLocale(std::string_view locale);
// The language of the environment's locale variables, by the POSIX order LC_ALL, LC_MESSAGES,
// LANG; nullopt when the first of them that is set names no language.
std::optional<TInterfaceLanguage> interfaceLanguageFromEnvironment();

// Takes every `--lang X` and `--lang=X` out of a program's arguments (the last one counts).
// `chosen` is set when the option was given; the result is "" or the reason the option is
// wrong ("--lang takes en or ja").
std::string takeInterfaceLanguageOption(std::vector<std::string>& args,
                                        std::optional<TInterfaceLanguage>& chosen);

}  // namespace corvex
