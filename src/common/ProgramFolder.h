#pragma once

#include <filesystem>
#include <string>

namespace corvex {

// The folder that holds corvex.ini, corpus.inf, cptdic.dat, RegHelp/, Dictionaries/ and work/.
// corvex, semlist and corvex-cli resolve it by the same rule so that they share one concept
// dictionary:
//   1. $CORVEX_HOME when it is set and not empty (tests always set it);
//   2. the folder of the running program when it is writable;
//   3. $XDG_DATA_HOME/corvex, or ~/.local/share/corvex.
// The folder is created when it does not exist. It is always an absolute path (a relative
// $CORVEX_HOME or --home is taken against the current folder).
std::filesystem::path programFolder();

// What keeps the folder from being the program folder, for a message that ends the program:
// "" when it is a folder (it is made when missing), else "the program folder FOLDER is a file,
// not a folder" or "can't make the program folder FOLDER: REASON".
std::string programFolderProblem(const std::filesystem::path& folder);

// Overrides the rule above for the rest of the process (the command line's --home).
void setProgramFolderOverride(const std::filesystem::path& folder);

// The folder of the running executable (from /proc/self/exe).
std::filesystem::path executableFolder();

}  // namespace corvex
