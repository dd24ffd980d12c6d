#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace corvex {

// corvex-cli ngrams: the recurring word sequences of a corpus (a folder and file mask, or a
// saved document's corpus files) as TSV "Ngram\tCount\tRange", by count descending, then by
// bytes. Exit status: 0 with rows, 1 when none passes, 2 on bad input (the reason on `err`).
int runNgramCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    bool errIsTerminal);

const char* ngramUsage();

}  // namespace corvex
