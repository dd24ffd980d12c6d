#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace corvex {

// corvex-cli count: the word, pattern and frequency counts of a saved document, as TSV.
// corvex-cli collocation: its collocation sheet or picture table, as TSV.
// `args` are the arguments after the command name (--home is taken before). Exit status: 0 with
// rows, 1 when nothing was counted, 2 on bad input (with the reason on `err`).
int runCountCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// With --measures the sheet gets the association measures as extra columns; the corpus word list
// they need is made on demand (a progress bar on `err` when it is a terminal).
int runCollocationCommand(const std::vector<std::string>& args, std::ostream& out,
                          std::ostream& err, bool errIsTerminal = false);

// The usage lines of both commands.
const char* countCommandsUsage();

}  // namespace corvex
