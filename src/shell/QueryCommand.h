#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace corvex {

// corvex-cli query: a keyword query over the lines of a saved document.
//
//   corvex-cli query (--words W1,W2,... --positions P1,P2,... |
//                     --pattern "W1 W2 ..." --positions FROM..TO | --definition FILE)
//                    [--format kwic|tsv] [--utf8] [--save OUT.cvx] FILE.cvx
//
// --words: the word query of the aggregate table (the folded words in one InList over each
// position, the positions linked by "any"); --pattern: the pattern query (the i-th folded word
// EqualTo at the i-th position of FROM..TO, linked by "all"); --definition: a query definition
// text. The selected lines are printed as `search` prints hits; --save writes them as a
// document of their own. `args` follow the word "query". Returns 0 with lines, 1 when the
// query selects none ("Nothing Found."), 2 on bad input or an error, with the reason on `err`.
int runQueryCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace corvex
