#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "analysis/CorpusWordList.h"
#include "analysis/WordListBuilder.h"
#include "common/TextCodec.h"

namespace corvex {

// corvex-cli wordlist: the corpus word list of a folder and file mask (as `search` takes it) or
// of a saved document's corpus files, as TSV "Word\tCount" by count descending. A document keeps
// the list it needs as a member, so only its first use (or a changed corpus) reads the files.
// Exit status: 0 with rows, 1 when no word was found, 2 on bad input (with the reason on `err`).
int runWordListCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                       bool errIsTerminal);

const char* wordListUsage();

// The corpus word list of a document unpacked into `folder` (words as the files spell them):
// the member it holds when that is current, else a pass over its files in the document's
// `encoding` on `threads` threads (0: every core), whose list is then added to the document at
// `document` as a new member. A list that cannot be added is reported on `err` and still used.
// Throws EWordList for a folder without a scanned-file table.
TCorpusWordList documentWordList(const std::filesystem::path& folder,
                                 const std::filesystem::path& document, TTextEncoding encoding,
                                 int threads, std::ostream& err, bool errIsTerminal);

// The files a CORPUS argument names (a folder and file mask as search lists it, or the files of
// a saved document's scanned-file table) and the encoding they are read in: the document's, or
// what a search of the folder would decide under `setting` (Auto: the TextEncoding setting).
// std::invalid_argument with the reason for bad input.
struct TCommandCorpus {
    std::vector<std::string> files;
    TTextEncoding encoding = TTextEncoding::Latin1;
};
TCommandCorpus commandCorpus(const std::string& corpus, bool subfolders,
                             TTextEncoding setting = TTextEncoding::Auto);

// A progress bar of a corpus pass on `err` while it is a terminal (nothing otherwise), wiped
// when the observer goes.
std::unique_ptr<TWordListObserver> consoleProgress(std::ostream& err, bool terminal);

// "--threads N": N from 1 to 1024; std::invalid_argument with the reason otherwise.
int parseThreadCount(const std::string& text);

}  // namespace corvex
