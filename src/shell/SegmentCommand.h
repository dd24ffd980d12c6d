#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace corvex {

// corvex-cli segment: a word-segmented copy of a Japanese corpus folder.
//
//   corvex-cli segment [--threads N] [--mask M] [--subfolders] [--encoding E] SOURCE DEST
//
// `args` follow the word "segment". Prints what was written on `out`, a progress bar on `err`
// when it is a terminal, and reasons on `err`. Returns 0 when every file was written, 2 on bad
// input or any error (an original that could not be read included).
int runSegmentCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                      bool errIsTerminal);

// The command's part of `corvex-cli --help`.
const char* segmentCommandUsage();

}  // namespace corvex
