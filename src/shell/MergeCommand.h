#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace corvex {

// corvex-cli merge: joins the documents of one search made over parts of a corpus into one
// document, in the order given. `args` are the arguments after the command name (--home is
// taken before). Exit status: 0 with the document written, 1 when the parts hold no line, 2 on
// bad input (with the reason on `err`); OUT is written whole or left as it was.
int runMergeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

const char* mergeCommandUsage();

}  // namespace corvex
