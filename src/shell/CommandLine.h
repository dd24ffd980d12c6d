#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "common/InterfaceLanguage.h"

namespace corvex {

// corvex-cli: a whole search from the command line, a document's information and its
// members. `args` are the arguments after the program name. Returns the exit status: 0 done
// (hits found), 1 nothing found, 2 bad input or an error.
// `--lang en|ja` among the arguments chooses the language of the messages; without it
// `environmentLanguage` (the locale's language, as main() reads it) does, and without that the
// designed texts are used.
int corvexCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              bool errIsTerminal,
              std::optional<TInterfaceLanguage> environmentLanguage = std::nullopt);

}  // namespace corvex
