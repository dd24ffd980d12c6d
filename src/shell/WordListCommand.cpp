/*
 * Runs the command-line wordlist command. It parses the arguments, resolves CORPUS either to a
 * saved .cvx document or to a folder and mask, takes the encoding a search would read it in,
 * counts the words and prints TSV on out. There are three counting paths. A document with the
 * designed rule and no dispersion uses documentWordList, which reuses the list the document keeps
 * or rebuilds it and writes it back into the archive. --dispersion runs a TCorpusWordPass over the
 * file list. Everything else runs a TWordListBuilder over the files. Input errors travel as
 * EBadInput and end as exit status 2; commandCorpus turns them into std::invalid_argument for its
 * callers instead.
 */
#include "shell/WordListCommand.h"

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <system_error>

#include "analysis/CorpusWordPass.h"
#include "analysis/Dispersion.h"
#include "analysis/DocumentWordList.h"
#include "analysis/WordListBuilder.h"
#include "analysis/WordListFile.h"
#include "common/ProgramFolder.h"
#include "common/TextCodec.h"
#include "common/TsvField.h"
#include "engine/CharTable.h"
#include "engine/FindFile.h"
#include "search/CorpusListing.h"
#include "search/HitTable.h"
#include "shell/Archiver.h"
#include "shell/DocumentCheck.h"
#include "shell/RegManager.h"
#include "shell/ScratchFolder.h"
#include "shell/SearchDocument.h"

namespace corvex {

namespace fs = std::filesystem;

namespace {

// The help text returned by wordListUsage; it must be kept in step with the options
// runWordListCommand parses.
const char* kUsage =
    "wordlist: the corpus word list, every word with its frequency (TSV \"Word\" and \"Count\",\n"
    "by count descending, then by the word's bytes). A word is a maximal run of word\n"
    "characters, as the collocates are cut, folded to lower case as counted words are. In\n"
    "Latin-1 and Shift-JIS text the word characters are the bytes 0-9, A-Z, a-z, the grave\n"
    "accent ` (so `` is a word) and 0xC0-0xFF but 0xD7 and 0xF7; every other byte (space,\n"
    "apostrophe, hyphen, underscore, 0x80-0xBF) ends a word. A UTF-8 corpus (the TextEncoding\n"
    "setting, a document searched as UTF-8, or under Auto files that read as UTF-8, as search\n"
    "decides) has the letters, marks and digits of every script.\n"
    "  corvex-cli wordlist [--home DIR] [--word-rule designed|linguistic] [--dispersion]\n"
    "                      [--threads N] [-s] [--utf8] CORPUS\n"
    "      CORPUS                 folder plus file mask, as search takes it, or a FILE.cvx:\n"
    "                             every file its search scanned (the document keeps the list,\n"
    "                             which is made again when a file changed)\n"
    "      --word-rule RULE       designed (the default: the words of the collocates, above) or\n"
    "                             linguistic: letters and digits, a single apostrophe or hyphen\n"
    "                             between two of them inside the word (don't, well-known);\n"
    "                             quotes and the grave accent are never words\n"
    "      --dispersion           add Range (files that hold the word), DP and DPnorm (how\n"
    "                             evenly it spreads over the files: 0 evenly, near 1 crowded\n"
    "                             into a few), three decimals\n"
    "      --threads N            threads reading the files (default: one per core)\n"
    "  -s, --subfolders           include subfolders (folder and mask)\n"
    "      --utf8                 words as UTF-8 (default: the corpus bytes)\n"
    "\n"
    "Exit status of wordlist: 0 rows printed, 1 no word found, 2 bad input.\n";

// Marks input errors, so handlers can pass them on unchanged while wrapping any other exception
// with the corpus name.
class EBadInput : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A progress bar on the error stream while it is a terminal.
class TConsoleWordListObserver : public TWordListObserver {
  public:
    TConsoleWordListObserver(std::ostream& err, bool terminal) : m_err(err), m_terminal(terminal) {}
    ~TConsoleWordListObserver() override {
        // Only when a bar was drawn: 72 blanks overwrite it and a carriage return puts the cursor
        // back, so a stream that is not a terminal receives nothing.
        if (m_drawn) m_err << "\r" << std::string(72, ' ') << "\r" << std::flush;
    }
    void progress(const TWordListProgress& p) override {
        if (!m_terminal) return;
        const int width = 30;
        // The clamp keeps the two repeated-character counts from going negative. For example, 47 %
        // gives filled = 47 * 30 / 100 = 14, so 14 '#' and 16 spaces.
        const int percent = std::clamp(p.percent(), 0, 100);
        const int filled = percent * width / 100;
        // The leading carriage return redraws the bar in place. Megabytes use integer division, so
        // 2,500,000 bytes read shows as 2 MB.
        m_err << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
              << std::string(static_cast<std::size_t>(width - filled), ' ') << "] " << std::setw(3)
              << percent << "%  file " << p.filesDone << "/" << p.fileCount << "  "
              << p.bytesRead / 1000000 << " MB   " << std::flush;
        m_drawn = true;
    }

  private:
    std::ostream& m_err;
    bool m_terminal;
    bool m_drawn = false;
};

// Opens corvex.ini in the program folder again on every call and returns the item's string.
std::string setting(const char* item) {
    return TRegManager::corvexIni(programFolder() / "corvex.ini").item(item).readString();
}

bool isDocumentPath(const std::string& corpus) {
    std::error_code ec;
    if (!fs::is_regular_file(corpus, ec)) return false;
    return equalFolded(fs::path(corpus).extension().string(), ".cvx", TTextEncoding::Latin1);
}

// The files of a folder and mask as a search lists them: hidden and system files and folders
// left out, and the extensions the settings exclude.
std::vector<std::string> listFiles(const std::string& corpus, bool subfolders) {
    std::string folder, mask;
    // Splits CORPUS into its folder part and its mask part; both are checked below before any
    // search runs.
    splitPathMask(corpus, folder, mask);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) throw EBadInput("no such folder: " + folder);
    if (mask.empty()) throw EBadInput("the file mask is empty: " + corpus);
    // The excluded extensions are read once, before the find, rather than inside the callback for
    // every file.
    const std::string excluded = setting("ExtentionsToExclude");
    std::vector<std::string> files;
    TFindFile find;
    find.setBaseDir(folder);
    find.setFileMask(mask);
    find.setDirMask("*.*");
    find.setSearchSubDir(subfolders);
    find.setConditions(
        {TFindCondition::fcHidden, TFindCondition::fcSystem, TFindCondition::fcDirectory});
    // current is the folder being scanned. A slash is appended when it does not end in one, so
    // "corpus/sub" and "a.txt" join to "corpus/sub/a.txt".
    find.setOnFind([&](TFindFile&, const TFindFileEntry& e, bool&, const std::string& current) {
        if (isExcludedExtension(e.name, excluded)) return;
        std::string path = current;
        if (path.empty() || path.back() != '/') path += '/';
        files.push_back(path + e.name);
    });
    find.run();
    return files;
}

// Case variants are merged by folded() before printing, and byCount() gives the entry indices in
// output order.
void printList(const TCorpusWordList& raw, TTextEncoding encoding, bool utf8, std::ostream& out) {
    const TCorpusWordList list = raw.folded(encoding);
    out << "Word\tCount\n";
    for (std::size_t i : list.byCount()) {
        const TCorpusWordList::TEntry& e = list.entries()[i];
        const std::string word = tsvField(e.word, encoding);
        // The word is made a TSV field in the corpus encoding first, so the optional UTF-8
        // conversion works on exactly the bytes that would otherwise be printed.
        out << (utf8 ? bytesToUtf8(word, encoding) : word) << '\t' << e.count << '\n';
    }
}

void printDispersion(const TDispersionTable& table, TTextEncoding encoding, bool utf8,
                     std::ostream& out) {
    // A copy, because the table's rows are sorted here for printing only.
    std::vector<TDispersionTable::TRow> rows = table.rows();
    // Byte order already; a stable sort by count keeps it among equals.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.count > b.count; });
    out << "Word\tCount\tRange\tDP\tDPnorm\n";
    char figures[64];
    for (const TDispersionTable::TRow& r : rows) {
        const std::string word = tsvField(r.word, encoding);
        // snprintf gives three decimals whatever formatting state the output stream is in.
        std::snprintf(figures, sizeof figures, "%.3f\t%.3f", r.dp, r.dpNorm);
        out << (utf8 ? bytesToUtf8(word, encoding) : word) << '\t' << r.count << '\t' << r.range
            << '\t' << figures << '\n';
    }
}

}  // namespace

const char* wordListUsage() {
    return kUsage;
}

std::unique_ptr<TWordListObserver> consoleProgress(std::ostream& err, bool terminal) {
    return std::make_unique<TConsoleWordListObserver>(err, terminal);
}

// Resolves CORPUS as runWordListCommand does but counts nothing. given overrides the TextEncoding
// setting unless it is Auto.
TCommandCorpus commandCorpus(const std::string& corpus, bool subfolders, TTextEncoding given) {
    TCommandCorpus c;
    try {
        if (isDocumentPath(corpus)) {
            if (subfolders) throw EBadInput("-s goes with a folder, not with a document");
            try {
                TOpenedSearchDocument opened(corpus);
                c.encoding = opened.encoding();
                c.files = TDocumentWordList::corpusFiles(opened.folder());
                opened.checkTable();
            } catch (const EWordList&) {
                throw EBadInput(corpus + " holds no search result (" + TFileInfoTable::kFileName +
                                " is missing)");
            } catch (const EBadDocument& e) {
                throw EBadInput(e.what());
            } catch (const EBadInput&) {
                throw;
            } catch (const std::exception& e) {
                throw EBadInput(corpus + ": " + e.what());
            }
            return c;
        }
        c.files = listFiles(corpus, subfolders);
        const TTextEncoding chosen =
            given != TTextEncoding::Auto ? given : textEncodingFromName(setting("TextEncoding"));
        TCorpusSet set;
        set.pathWithMask = corpus;
        set.subfolders = subfolders;
        c.encoding = decideSearchEncoding(chosen, {set}, setting("ExtentionsToExclude"));
    } catch (const EBadInput& e) {
        throw std::invalid_argument(e.what());
    }
    return c;
}

// At most four digits, so v stays at or below 9999 and cannot overflow before the range check. ok
// stays false from the first non-digit on, and v stops growing there. For example, "16" gives 16,
// while "0", "2048", "+4" and "" are all refused.
int parseThreadCount(const std::string& text) {
    int v = 0;
    bool ok = !text.empty() && text.size() <= 4;
    for (char c : text) {
        ok = ok && c >= '0' && c <= '9';
        if (ok) v = v * 10 + (c - '0');
    }
    if (!ok || v < 1 || v > 1024) throw std::invalid_argument("--threads takes 1 to 1024");
    return v;
}

TCorpusWordList documentWordList(const fs::path& folder, const fs::path& document,
                                 TTextEncoding encoding, int threads, std::ostream& err,
                                 bool errIsTerminal) {
    TDocumentWordList::TResult result;
    // The warning is printed before the pass, so it appears ahead of the progress bar.
    if (!TDocumentWordList::scannedFilesKept(folder))
        err << "corvex-cli: " << document.string()
            << " does not say which files its search scanned: its corpus is taken to be the "
               "files with hits\n";
    {
        TWordListBuilder builder(threads);
        // Read as its search read the corpus.
        builder.setEncoding(encoding);
        TConsoleWordListObserver observer(err, errIsTerminal);
        builder.setObserver(&observer);
        result = TDocumentWordList::obtain(folder, builder);
    }
    if (result.unreadable > 0)
        err << result.unreadable << " file(s) could not be read and were skipped.\n";
    if (!result.list) throw std::runtime_error("the word list was not made");
    // A list rebuilt from the files is added to the document file as its own member. If that
    // fails, only a message is printed and the list is still returned.
    if (result.rebuilt) {
        try {
            TArchiver archive;
            archive.open(document, TArchiver::TOpenMode::OpenExisting);
            archive.addFile(folder / TWordListFile::kFileName);
            archive.close();
        } catch (const std::exception& e) {
            err << "corvex-cli: the word list was not kept in " << document.string() << ": "
                << e.what() << "\n";
        }
    }
    return std::move(*result.list);
}

int runWordListCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                       bool errIsTerminal) {
    try {
        int threads = 0;
        bool utf8 = false;
        bool subfolders = false;
        bool dispersion = false;
        TWordRule rule = TWordRule::Designed;
        std::string corpus;
        // An option's value is consumed with ++i, and a later repeat of an option overrides an
        // earlier one. threads stays 0, meaning one thread per core, unless --threads is given.
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            if (a == "--threads") {
                if (i + 1 >= args.size()) throw EBadInput("--threads needs a number");
                try {
                    threads = parseThreadCount(args[++i]);
                } catch (const std::invalid_argument& e) {
                    throw EBadInput(e.what());
                }
            } else if (a == "--word-rule") {
                if (i + 1 >= args.size())
                    throw EBadInput("--word-rule needs designed or linguistic");
                try {
                    rule = wordRuleFromName(args[++i]);
                } catch (const std::invalid_argument& e) {
                    throw EBadInput(e.what());
                }
            } else if (a == "--dispersion") {
                dispersion = true;
            } else if (a == "--utf8") {
                utf8 = true;
            } else if (a == "-s" || a == "--subfolders") {
                subfolders = true;
            } else if (a.size() > 1 && a[0] == '-') {
                throw EBadInput("unknown option " + a);
            } else {
                if (!corpus.empty()) throw EBadInput("wordlist takes one CORPUS");
                corpus = a;
            }
        }
        if (corpus.empty())
            throw EBadInput("wordlist needs a CORPUS (folder and mask, or FILE.cvx)");

        TCorpusWordList list;
        TTextEncoding encoding = TTextEncoding::Latin1;
        std::vector<std::string> files;
        std::optional<TOpenedSearchDocument> opened;
        if (isDocumentPath(corpus)) {
            if (subfolders) throw EBadInput("-s goes with a folder, not with a document");
            try {
                // Extracted and checked as the window opens a document; words in its encoding.
                opened.emplace(corpus);
                encoding = opened->encoding();
                // Only the designed rule without dispersion can use the list the document keeps;
                // every other combination needs the file list, which is counted further down.
                if (rule == TWordRule::Designed && !dispersion)
                    list = documentWordList(opened->folder(), corpus, encoding, threads, err,
                                            errIsTerminal);
                else
                    files = TDocumentWordList::corpusFiles(opened->folder());
                // checkTable runs inside the try, so its failures are also reported as bad input
                // with the corpus name.
                opened->checkTable();
            } catch (const EWordList&) {
                throw EBadInput(corpus + " holds no search result (" + TFileInfoTable::kFileName +
                                " is missing)");
            } catch (const EBadDocument& e) {
                throw EBadInput(e.what());
            } catch (const std::exception& e) {
                throw EBadInput(corpus + ": " + e.what());
            }
        } else {
            files = listFiles(corpus, subfolders);
            // The encoding a search of this corpus would read it in.
            const TTextEncoding chosen = textEncodingFromName(setting("TextEncoding"));
            TCorpusSet set;
            set.pathWithMask = corpus;
            set.subfolders = subfolders;
            encoding = decideSearchEncoding(chosen, {set}, setting("ExtentionsToExclude"));
        }
        // Dispersion always counts the file list, for documents as well, and never uses the list a
        // document keeps.
        if (dispersion) {
            TDispersionTable table;
            TCorpusPassOutcome outcome;
            {
                TCorpusWordPass pass(rule, encoding, threads);
                TConsoleWordListObserver observer(err, errIsTerminal);
                pass.setObserver(&observer);
                outcome = countDispersion(pass, files, table);
            }
            if (outcome.unreadable > 0)
                err << outcome.unreadable << " file(s) could not be read and were skipped.\n";
            // A pass that found no word at all gives status 1 and no header line.
            if (table.totalWords() == 0) {
                err << "Nothing Found.\n";
                return 1;
            }
            printDispersion(table, encoding, utf8, out);
            return 0;
        }
        // The list is still to be made for a folder corpus, or for a document counted under the
        // linguistic rule.
        if (!opened || rule != TWordRule::Designed) {
            TWordListOutcome outcome;
            {
                TWordListBuilder builder(threads);
                builder.setEncoding(encoding);
                builder.setWordRule(rule);
                TConsoleWordListObserver observer(err, errIsTerminal);
                builder.setObserver(&observer);
                outcome = builder.build(files);
            }
            if (outcome.unreadable > 0)
                err << outcome.unreadable << " file(s) could not be read and were skipped.\n";
            list = std::move(outcome.list->list);
        }
        // An empty list gives status 1 whichever path produced it.
        if (list.empty()) {
            err << "Nothing Found.\n";
            return 1;
        }
        printList(list, encoding, utf8, out);
        return 0;
    } catch (const std::exception& e) {
        err << "corvex-cli: " << e.what() << "\n";
        return 2;
    }
}

}  // namespace corvex
