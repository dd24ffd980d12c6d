/*
 * Implements the ngrams command in three stages. Arguments are read into counter options, a word
 * rule, an encoding, a thread count and one corpus, and the corpus is resolved to a file list. A
 * word pass reads those files into a counter, which may spill sorted runs to the work folder, and
 * the counter's rows are then streamed to `out` as TSV. A bad argument or corpus returns 2 before
 * any file is read, and any other exception is caught by the outer handler, which also returns 2.
 * The header is written only when the first row arrives, so a run with no rows leaves `out` empty
 * and returns 1.
 */
#include "shell/NgramCommand.h"

#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <system_error>

#include "analysis/CorpusWordPass.h"
#include "analysis/NgramCounter.h"
#include "analysis/WordRule.h"
#include "common/ProgramFolder.h"
#include "common/TextCodec.h"
#include "common/TsvField.h"
#include "shell/RegManager.h"
#include "shell/WordListCommand.h"

namespace corvex {

namespace fs = std::filesystem;

namespace {

const char* kUsage =
    "ngrams: the recurring word sequences of a corpus: N consecutive words of one file, cut and\n"
    "folded as the word list cuts and folds them (what lies between them, line ends included,\n"
    "is skipped), joined by one space. TSV \"Ngram\", \"Count\" and \"Range\" (the files that\n"
    "hold it), by count descending, then by the n-gram's bytes.\n"
    "  corvex-cli ngrams [--home DIR] [-n N | --size MIN..MAX] [--min-freq F] [--min-range R]\n"
    "                    [--word-rule designed|linguistic] [--threads N] [--memory MB] [-s]\n"
    "                    [--encoding E] [--utf8] CORPUS\n"
    "      CORPUS                 folder plus file mask, as search takes it, or a FILE.cvx:\n"
    "                             the files of its scanned-file table\n"
    "  -n N                       words per n-gram, 1 to 9 (default 2)\n"
    "      --size MIN..MAX        every size from MIN to MAX words\n"
    "      --min-freq F           only n-grams that occur at least F times (default 2)\n"
    "      --min-range R          only n-grams found in at least R files (default 1)\n"
    "      --word-rule RULE       designed (default) or linguistic, as for wordlist\n"
    "      --threads N            threads reading the files (default: one per core)\n"
    "      --memory MB            about how much memory the count may take before it writes\n"
    "                             sorted runs to the work folder (16 to 65536, default 256)\n"
    "  -s, --subfolders           include subfolders (folder and mask)\n"
    "      --encoding E           latin-1, shift-jis or utf-8: how a folder's files are read\n"
    "                             (default: the TextEncoding setting; a document keeps its own)\n"
    "      --utf8                 n-grams as UTF-8 (default: the corpus bytes)\n"
    "\n"
    "Exit status of ngrams: 0 rows printed, 1 no n-gram passes, 2 bad input.\n";

// Only unsigned decimal digits pass, with no sign or spaces, and at most 12 of them, so `v` stays
// below 10^12 and cannot overflow. For example, "007" gives 7, while "-3", "" and "1e3" throw. The
// message names the option and its range, and the parse loop's handler turns it into exit status
// 2.
std::int64_t parseWhole(const std::string& option, const std::string& text, std::int64_t lo,
                        std::int64_t hi) {
    std::int64_t v = 0;
    bool ok = !text.empty() && text.size() <= 12;
    for (char c : text) {
        // After the first non-digit `ok` stays false, so `v` stops growing and the range test
        // below is never reached.
        ok = ok && c >= '0' && c <= '9';
        if (ok) v = v * 10 + (c - '0');
    }
    if (!ok || v < lo || v > hi)
        throw std::invalid_argument(option + " takes " + std::to_string(lo) + " to " +
                                    std::to_string(hi));
    return v;
}

// The work folder (the WorkFolder setting, else "work" in the program folder), made when missing.
fs::path workFolder(std::ostream& err) {
    std::string setting =
        TRegManager::corvexIni(programFolder() / "corvex.ini").item("WorkFolder").readString();
    fs::path folder = setting.empty() ? programFolder() / "work" : fs::path(setting);
    std::error_code ec;
    // The error code is ignored here; the directory test on the next line decides whether the
    // folder can be used.
    fs::create_directories(folder, ec);
    if (fs::is_directory(folder, ec)) return folder;
    // If the setting's folder cannot be made, spilled runs go to the system temporary folder, with
    // a warning on `err`.
    const fs::path temp = fs::temp_directory_path(ec);
    err << "corvex-cli: the work folder " << folder.string() << " cannot be made; runs go to "
        << temp.string() << "\n";
    return temp;
}

}  // namespace

const char* ngramUsage() {
    return kUsage;
}

int runNgramCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    bool errIsTerminal) {
    // This outer handler catches exceptions thrown after parsing, while counting or writing rows,
    // and reports them as bad input (2).
    try {
        TNgramOptions options;
        TWordRule rule = TWordRule::Designed;
        TTextEncoding encoding = TTextEncoding::Auto;
        int threads = 0;
        bool subfolders = false;
        bool utf8 = false;
        std::string corpus;
        // This inner handler turns each invalid_argument raised while the arguments are read into
        // exit status 2.
        try {
            for (std::size_t i = 0; i < args.size(); ++i) {
                const std::string& a = args[i];
                // The lambda steps `i` past the option's value so the loop does not read that
                // value as a corpus. It throws when the option is the last argument.
                auto value = [&]() -> const std::string& {
                    if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
                    return args[++i];
                };
                // `-n` sets both bounds to one size. When `-n` and `--size` are both given,
                // whichever comes later sets the bounds.
                if (a == "-n") {
                    options.minSize = options.maxSize =
                        static_cast<int>(parseWhole(a, value(), 1, TNgramOptions::kMaxSize));
                } else if (a == "--size") {
                    const std::string& v = value();
                    // The value is split at the first "..": "2..4" gives 2 and 4. "2" throws, and
                    // so does "2...4", because its right part ".4" is not all digits.
                    const auto dots = v.find("..");
                    if (dots == std::string::npos)
                        throw std::invalid_argument("--size takes MIN..MAX, such as 2..4");
                    options.minSize = static_cast<int>(
                        parseWhole(a, v.substr(0, dots), 1, TNgramOptions::kMaxSize));
                    options.maxSize = static_cast<int>(
                        parseWhole(a, v.substr(dots + 2), 1, TNgramOptions::kMaxSize));
                    if (options.maxSize < options.minSize)
                        throw std::invalid_argument("--size: MIN is larger than MAX");
                } else if (a == "--min-freq") {
                    options.minFreq = parseWhole(a, value(), 1, 1'000'000'000'000);
                } else if (a == "--min-range") {
                    options.minRange = parseWhole(a, value(), 1, 1'000'000'000'000);
                } else if (a == "--word-rule") {
                    rule = wordRuleFromName(value());
                } else if (a == "--threads") {
                    threads = parseThreadCount(value());
                } else if (a == "--memory") {
                    // Megabytes become bytes by shifting left 20 bits: the default 256 gives
                    // 268,435,456.
                    options.memoryBudget =
                        static_cast<std::size_t>(parseWhole(a, value(), 16, 65536)) << 20;
                } else if (a == "--encoding") {
                    const std::string& v = value();
                    if (v == "latin-1")
                        encoding = TTextEncoding::Latin1;
                    else if (v == "shift-jis")
                        encoding = TTextEncoding::ShiftJIS;
                    else if (v == "utf-8")
                        encoding = TTextEncoding::Utf8;
                    else
                        throw std::invalid_argument("--encoding takes latin-1, shift-jis or utf-8");
                } else if (a == "-s" || a == "--subfolders") {
                    subfolders = true;
                } else if (a == "--utf8") {
                    utf8 = true;
                } else if (a.size() > 1 && a[0] == '-') {
                    throw std::invalid_argument("unknown option " + a);
                } else {
                    if (!corpus.empty()) throw std::invalid_argument("ngrams takes one CORPUS");
                    corpus = a;
                }
            }
            if (corpus.empty())
                throw std::invalid_argument("ngrams needs a CORPUS (folder and mask, or FILE.cvx)");
        } catch (const std::invalid_argument& e) {
            err << "corvex-cli: " << e.what() << "\n";
            return 2;
        }

        TCommandCorpus files;
        try {
            // The resolved corpus carries its own encoding. Everything after this point, including
            // the pass, the field escaping and the UTF-8 conversion, uses `files.encoding` rather
            // than the `--encoding` value.
            files = commandCorpus(corpus, subfolders, encoding);
        } catch (const std::invalid_argument& e) {
            err << "corvex-cli: " << e.what() << "\n";
            return 2;
        }
        // The work folder is chosen only after the arguments and the corpus have been accepted, so
        // bad input never creates it.
        options.spillFolder = workFolder(err);
        TNgramCounter counter(options);
        TCorpusPassOutcome outcome;
        bool headed = false;
        {
            TCorpusWordPass pass(rule, files.encoding, threads);
            auto progress = consoleProgress(err, errIsTerminal);
            pass.setObserver(progress.get());
            outcome = counter.count(pass, files.files);
        }
        // Unreadable files only produce a warning; they do not change the exit status.
        if (outcome.unreadable > 0)
            err << outcome.unreadable << " file(s) could not be read and were skipped.\n";
        // `rows` calls the lambda once for each row that passes the filters and returns the number
        // of rows, which decides the exit status below.
        const std::int64_t rows = counter.rows([&](const TNgramRow& r) {
            if (!headed) {
                out << "Ngram\tCount\tRange\n";
                headed = true;
            }
            // The field is escaped in the corpus bytes first, and only then converted when
            // `--utf8` is given.
            const std::string text = tsvField(r.ngram, files.encoding);
            out << (utf8 ? bytesToUtf8(text, files.encoding) : text) << '\t' << r.count << '\t'
                << r.range << '\n';
        });
        // When no rows pass, `out` is left empty, because the header is written only with the
        // first row.
        if (rows == 0) {
            err << "Nothing Found.\n";
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        err << "corvex-cli: " << e.what() << "\n";
        return 2;
    }
}

}  // namespace corvex
