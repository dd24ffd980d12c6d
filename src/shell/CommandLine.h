#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace corvex {

// corvex-cli: a whole search from the command line, a document's information and its
// members. `args` are the arguments after the program name. Returns the exit status: 0 done
// (hits found), 1 nothing found, 2 bad input or an error.
int corvexCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              bool errIsTerminal);

}  // namespace corvex
