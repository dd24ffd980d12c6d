/*
 * Runs the command-line program. corvexCli chooses the message language and sends every message
 * through a localizing stream. It then hands the arguments to runCommand, which takes out --home,
 * clears abandoned scratch folders and dispatches on the first word. The search command is handled
 * here from start to end: parseSearch fills a request, the corpus folder and the program folder
 * are checked, settings decide the encoding, concept expansion prepares the texts, and the driver
 * runs with a console progress bar. Hits are then printed as KWIC or TSV and can be saved as a CVX
 * document. info and members open a document read-only through TArchiver, and every failure ends
 * with a message and status 2.
 */
#include "shell/CommandLine.h"

#include <algorithm>
#include <filesystem>
#include <iomanip>
#include <map>
#include <optional>
#include <ostream>
#include <system_error>

#include "common/LocalizedStreamBuf.h"
#include "common/ProgramFolder.h"
#include "common/Prompter.h"
#include "common/TextCodec.h"
#include "common/TsvField.h"
#include "common/Utf8.h"
#include "engine/EngineErrors.h"
#include "search/ConceptExpander.h"
#include "search/CorpusListing.h"
#include "search/HitOutput.h"
#include "search/HitTable.h"
#include "search/SearchDriver.h"
#include "search/SearchRequest.h"
#include "shell/ArchiveReader.h"
#include "shell/Archiver.h"
#include "shell/CountCommand.h"
#include "shell/DataModule1.h"
#include "shell/DocumentCheck.h"
#include "shell/DocumentInfo.h"
#include "shell/MergeCommand.h"
#include "shell/NgramCommand.h"
#include "shell/QueryCommand.h"
#include "shell/RegManager.h"
#include "shell/ScratchFolder.h"
#include "shell/SearchDescription.h"
#include "shell/SegmentCommand.h"
#include "shell/TextRecord.h"
#include "shell/WordListCommand.h"

namespace corvex {

namespace {

// Printed to the error stream when no command is given or the command is unknown, and to the
// output stream on --help, where the other commands' usage texts follow it.
const char* kUsage =
    "usage: corvex-cli search [options] KEYWORD CORPUS\n"
    "       corvex-cli info FILE.cvx\n"
    "       corvex-cli members FILE.cvx\n"
    "       corvex-cli count (--words POSITIONS | --pattern FROM..TO | --field CODE)\n"
    "                        [options] FILE.cvx\n"
    "       corvex-cli collocation [--range K] [--picture N] [--measures [--min-freq F]]\n"
    "                              [options] FILE.cvx\n"
    "       corvex-cli query (--words W1,W2,... --positions P1,P2,... |\n"
    "                         --pattern \"W1 W2 ...\" --positions FROM..TO |\n"
    "                         --definition FILE) [--format kwic|tsv] [--utf8]\n"
    "                        [--save OUT.cvx] FILE.cvx\n"
    "       corvex-cli wordlist [--threads N] [-s] [--utf8] CORPUS\n"
    "       corvex-cli segment [--threads N] [--mask M] [--subfolders] SOURCE DEST\n"
    "       corvex-cli merge OUT.cvx IN.cvx...\n"
    "       corvex-cli wordlist [options] CORPUS\n"
    "       corvex-cli ngrams [options] CORPUS\n"
    "       corvex-cli --help\n"
    "\n"
    "Every command takes --home DIR (the program folder) and --lang en|ja: the language of\n"
    "messages, English or the texts as designed (default: by LC_ALL, LC_MESSAGES or LANG when\n"
    "one names a language: Japanese keeps the designed texts, any other takes English).\n"
    "\n"
    "search: finds KEYWORD (a pattern of corvex's dialect, searched as a word) in the corpus\n"
    "files and prints one line per hit.\n"
    "  CORPUS                      folder plus file mask, as in the file box (e.g.\n"
    "                              /data/texts/*.txt); a folder alone means every file in it\n"
    "  -s, --subfolders            include subfolders\n"
    "  -c, --case-sensitive        (default: case-insensitive)\n"
    "      --ignore-accent\n"
    "      --exclude TEXT          primary \"But Exclude\"\n"
    "      --secondary TEXT        secondary keyword\n"
    "      --secondary-case-sensitive, --secondary-ignore-accent, --secondary-exclude TEXT\n"
    "      --not                   NOT search\n"
    "      --block line|sentence   (default: sentence)\n"
    "      --adjacent N            Adjacent Blocks N, 1..5 (default: Same Block)\n"
    "      --direction left|right|both|proximity   (default: both)\n"
    "      --from POS --to POS     proximity positions 25L..1L, 1R..25R (defaults 5L, 5R)\n"
    "      --no-commas, --no-semicolons\n"
    "      --1r-after first|last   where 1R starts (default: last)\n"
    "      --limit N               hit limit 1..99999\n"
    "      --format kwic|tsv       kwic: the keyword at column 40, 80 columns wide;\n"
    "                              tsv: a header line of the field names, then every field\n"
    "                              of each hit row, plus the file's path\n"
    "      --encoding latin-1|shift-jis|utf-8\n"
    "                              the corpus's encoding (default: the TextEncoding\n"
    "                              setting; Auto takes UTF-8 for a corpus whose files are\n"
    "                              UTF-8 with characters beyond ASCII)\n"
    "      --ja-words              Japanese words by character: in Shift-JIS text a\n"
    "                              double-byte character is taken whole, a word character\n"
    "                              when it is a kana, kanji, full-width letter or digit or\n"
    "                              the prolonged sound mark (default: the\n"
    "                              JapaneseWordsByCharacter setting)\n"
    "      --utf8                  convert output text to UTF-8\n"
    "      --count                 print only the number of hits\n"
    "      --save FILE.cvx         also save the result as a CVX document\n"
    "      --threads N             workers scanning files side by side (default: the\n"
    "                              SearchThreads setting, 0 = one per core; 1 = the whole\n"
    "                              search on one thread); the result is the same with any\n"
    "                              number\n"
    "      --home DIR              program folder (settings, concept dictionary)\n"
    "\n"
    "query: selects lines of a saved document by a keyword query and prints them as search\n"
    "prints hits. --words: lines whose folded word at one of the positions (5L..1L, PK,\n"
    "1R..5R) is one of the words; --pattern: lines whose folded words at FROM..TO are the\n"
    "pattern's words; --definition: a query definition text (Query.ttt). --save writes the\n"
    "lines as a CVX document of their own.\n"
    "\n"
    "TSV output (search and query --format tsv, count, collocation, wordlist, ngrams): a header "
    "line\n"
    "of field names, then one line per row, its fields separated by TAB. Inside a value a\n"
    "backslash, TAB, CR and LF are written \\\\, \\t, \\r and \\n (every other byte as it is),\n"
    "so that each row is one line and distinct values print differently; undo these four\n"
    "escapes to read a value back.\n"
    "\n"
    "Exit status: 0 hits found, 1 nothing found, 2 bad input or an error (the reason is\n"
    "printed). Texts are UTF-8; files and folders that cannot be read are named.\n";

// Messages of the search go to the error stream; questions get their first (default) answer,
// and a failing archive member is skipped.
class TConsolePrompter : public TNullPrompter {
  public:
    explicit TConsolePrompter(std::ostream& err) : m_err(err) {}
    // Drops each CR that directly precedes an LF, so a CRLF message prints with plain line ends; a
    // lone CR, or one at the very end, is kept. Example: "a\r\nb\r" becomes "a\nb\r".
    void inform(const std::string&, const std::string& text, TMsgKind) override {
        std::string t;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n') t += text[i];
        m_err << t << "\n";
    }
    // Never waits for input: YesToAll is chosen whenever it is offered, so a run of questions is
    // answered once for all, otherwise the first button, or Ok when no buttons are given.
    TAnswer ask(const std::string&, const std::string& text, TMsgKind,
                const std::vector<TAnswer>& buttons) override {
        m_err << text << "\n";
        for (TAnswer a : buttons)
            if (a == TAnswer::YesToAll) return a;
        return buttons.empty() ? TAnswer::Ok : buttons.front();
    }

  private:
    // Held by reference: the stream must outlive the prompter.
    std::ostream& m_err;
};

// A progress bar on the error stream while it is a terminal.
class TConsoleObserver : public TSearchObserver {
  public:
    // With terminal false, fileStarted and hitsFound still record their values but nothing is ever
    // written.
    TConsoleObserver(std::ostream& err, bool terminal) : m_err(err), m_terminal(terminal) {}
    // Each new file updates the position and percent and redraws the bar in place.
    void fileStarted(std::int64_t fileNo, std::int64_t fileCount, int percent,
                     const std::string&) override {
        m_file = fileNo;
        m_files = fileCount;
        m_percent = percent;
        draw();
    }
    void hitsFound(std::int64_t hits) override {
        m_hits = hits;
        draw();
    }
    // Blanks the bar with 72 spaces between carriage returns so that later messages start on a
    // clean line; nothing is written when no bar was ever drawn.
    void scanEnded() override {
        if (m_terminal && m_drawn) m_err << "\r" << std::string(72, ' ') << "\r" << std::flush;
    }

  private:
    void draw() {
        if (!m_terminal) return;
        const int width = 30;
        // The percent is clamped to 0..100 only for the bar, and the printed number stays
        // unclamped. Integer division truncates: 47% fills 47*30/100 = 14 of the 30 cells, and 16
        // stay blank.
        const int filled = std::clamp(m_percent, 0, 100) * width / 100;
        // The leading CR makes each draw overwrite the last one, and the trailing spaces cover
        // what a longer previous line left. The flush shows the bar at once.
        m_err << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
              << std::string(static_cast<std::size_t>(width - filled), ' ') << "] " << std::setw(3)
              << m_percent << "%  file " << m_file << "/" << m_files << "  hits " << m_hits << "   "
              << std::flush;
        m_drawn = true;
    }

    std::ostream& m_err;
    bool m_terminal;
    // Set only by a draw on a terminal; scanEnded erases only what was drawn.
    bool m_drawn = false;
    std::int64_t m_file = 0, m_files = 0, m_hits = 0;
    int m_percent = 0;
};

// Everything parseSearch collects: the search request itself plus the output choices and an
// explicit encoding, which are not part of the request.
struct TCliSearch {
    TSearchRequest request;
    // Tells an explicit --encoding apart from the Auto default, which otherwise gives way to the
    // TextEncoding setting.
    bool encodingGiven = false;
    TTextEncoding encoding = TTextEncoding::Auto;
    std::string format = "kwic";
    bool utf8 = false;
    bool countOnly = false;
    std::string saveTo;
    int threads = -1;  // -1: the SearchThreads setting
};

// Accepts only 1 to 6 decimal digits, with no sign or space, so v never exceeds 999999 and cannot
// overflow. Leading zeros pass: "03" with 1..5 gives 3. On any failure value is left untouched.
bool parseInt(const std::string& text, int lo, int hi, int& value) {
    if (text.empty() || text.size() > 6) return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < lo || v > hi) return false;
    value = v;
    return true;
}

// Returns an error text, or "" when the arguments are good.
std::string parseSearch(const std::vector<std::string>& args, TCliSearch& s) {
    auto& r = s.request;
    // The case flags are set before the options are read so that -c and --secondary-case-sensitive
    // can turn them off again.
    r.primaryCaseInsensitive = true;
    r.secondaryCaseInsensitive = true;
    r.directMode = true;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value and moves i past it; it is false only when
        // the option is the last argument. Any next word is taken, so "--exclude --not" excludes
        // the text "--not".
        auto value = [&](std::string& into) -> bool {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        std::string v;
        if (a == "-s" || a == "--subfolders") {
            r.includeSubfolders = true;
        } else if (a == "-c" || a == "--case-sensitive") {
            r.primaryCaseInsensitive = false;
        } else if (a == "--ignore-accent") {
            r.primaryIgnoreAccent = true;
        } else if (a == "--exclude") {
            if (!value(r.primaryExcludedText)) return "--exclude needs a text";
            r.primaryExcludedOn = true;
        } else if (a == "--secondary") {
            if (!value(r.secondaryText)) return "--secondary needs a text";
        } else if (a == "--secondary-case-sensitive") {
            r.secondaryCaseInsensitive = false;
        } else if (a == "--secondary-ignore-accent") {
            r.secondaryIgnoreAccent = true;
        } else if (a == "--secondary-exclude") {
            if (!value(r.secondaryExcludedText)) return "--secondary-exclude needs a text";
            r.secondaryExcludedOn = true;
        } else if (a == "--not") {
            r.notSearch = true;
        } else if (a == "--block") {
            // value() runs first, so v is compared only when a value was present.
            if (!value(v) || (v != "line" && v != "sentence"))
                return "--block takes line or sentence";
            r.scanBlock = v == "line" ? TScanBlock::sbLine : TScanBlock::sbSentence;
        } else if (a == "--adjacent") {
            // adjacentBlocks is written only when parseInt succeeds, and the range is switched
            // from the default Same Block to adjacent blocks.
            if (!value(v) || !parseInt(v, 1, 5, r.adjacentBlocks)) return "--adjacent takes 1 to 5";
            r.scanRange = TScanRange::srAdjacentBlocks;
        } else if (a == "--direction") {
            if (!value(v)) return "--direction needs a value";
            if (v == "left")
                r.direction = TScanDirection::scLeft;
            else if (v == "right")
                r.direction = TScanDirection::scRight;
            else if (v == "both")
                r.direction = TScanDirection::scBoth;
            else if (v == "proximity")
                r.direction = TScanDirection::scProximity;
            else
                return "--direction takes left, right, both or proximity";
        } else if (a == "--from" || a == "--to") {
            if (!value(v)) return a + " needs a position";
            // A position passes when proximityPosition gives a nonzero number within -25..25. The
            // request keeps the text as typed, not the number.
            const int p = proximityPosition(v);
            if (p < -25 || p > 25 || p == 0) return a + " takes 25L..1L or 1R..25R";
            (a == "--from" ? r.proximityFrom : r.proximityTo) = v;
        } else if (a == "--no-commas") {
            r.noCommas = true;
        } else if (a == "--no-semicolons") {
            r.noSemicolons = true;
        } else if (a == "--1r-after") {
            // Only "first" sets afterFirstWordOfPK; "last" leaves it false.
            if (!value(v) || (v != "first" && v != "last")) return "--1r-after takes first or last";
            r.afterFirstWordOfPK = v == "first";
        } else if (a == "--limit") {
            // A limit counts only together with limitOn, so both are set.
            if (!value(v) || !parseInt(v, 1, 99999, r.maxHitCount))
                return "--limit takes 1 to 99999";
            r.limitOn = true;
        } else if (a == "--format") {
            // The value is stored before it is checked; a bad value returns an error, so the
            // stored text is never used.
            if (!value(s.format) || (s.format != "kwic" && s.format != "tsv"))
                return "--format takes kwic or tsv";
        } else if (a == "--encoding") {
            if (!value(v)) return "--encoding needs a value";
            if (v == "latin-1")
                s.encoding = TTextEncoding::Latin1;
            else if (v == "shift-jis")
                s.encoding = TTextEncoding::ShiftJIS;
            else if (v == "utf-8")
                s.encoding = TTextEncoding::Utf8;
            else
                return "--encoding takes latin-1, shift-jis or utf-8";
            // Set only after a recognised name, so a failed --encoding has already returned.
            s.encodingGiven = true;
        } else if (a == "--utf8") {
            s.utf8 = true;
        } else if (a == "--ja-words") {
            r.japaneseWords = true;
        } else if (a == "--threads") {
            // 0 is allowed and, per the usage text, means one worker per core; the -1 default
            // keeps the setting.
            if (!value(v) || !parseInt(v, 0, 256, s.threads)) return "--threads takes 0 to 256";
        } else if (a == "--count") {
            s.countOnly = true;
        } else if (a == "--save") {
            // An empty file name is refused here, because an empty saveTo means no save later on.
            if (!value(s.saveTo) || s.saveTo.empty()) return "--save needs a file name";
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return "unknown option " + a;
        } else {
            positional.push_back(a);
        }
    }
    // Options may sit anywhere, but exactly two plain words must remain: the keyword first, then
    // the corpus.
    if (positional.size() != 2) return "search needs a KEYWORD and a CORPUS";
    // The order of --from and --to is checked only for a proximity search. Right positions compare
    // higher, so --from 1R --to 2L is refused.
    if (r.direction == TScanDirection::scProximity &&
        proximityPosition(r.proximityFrom) > proximityPosition(r.proximityTo))
        return "--from must not be right of --to";
    r.primaryText = positional[0];
    r.directPath = positional[1];
    // An empty "" argument still counts as positional, so the empty keyword is caught here rather
    // than by the count check.
    if (r.primaryText.empty()) return "the keyword is empty";
    // What the user types is UTF-8 on this platform; bytes that are not would be guessed at, and
    // a guess turns into pattern operators.
    const std::pair<const std::string*, const char*> texts[] = {
        {&r.primaryText, "the keyword"},
        {&r.primaryExcludedText, "the excluded string"},
        {&r.secondaryText, "the secondary keyword"},
        {&r.secondaryExcludedText, "the secondary excluded string"},
    };
    // All four texts are checked, the unused ones too; the first one that fails names the error.
    for (const auto& [text, name] : texts)
        if (!isUtf8(*text)) return std::string(name) + " is not valid UTF-8";
    // The empty text is the success answer that runSearch tests for.
    return "";
}

// The typed texts become bytes of the search's encoding where they can, by the rule of the
// window (a UTF-8 search takes them as they are).
void typedTextsToBytes(TSearchRequest& r, TTextEncoding setting, TTextEncoding search) {
    // Records the search's encoding in the request, then converts each of the four typed texts
    // from the setting's encoding into it.
    r.textEncoding = search;
    for (std::string* text :
         {&r.primaryText, &r.primaryExcludedText, &r.secondaryText, &r.secondaryExcludedText})
        *text = typedToBytes(*text, setting, search);
}

int runSearch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              bool errIsTerminal) {
    TCliSearch s;
    // Bad arguments end with a hint and status 2 before any folder or setting is touched.
    if (auto problem = parseSearch(args, s); !problem.empty()) {
        err << "corvex-cli: " << problem << "\n"
            << "Try 'corvex-cli --help'.\n";
        return 2;
    }
    std::string folder, mask;
    // The corpus path is made absolute and split into folder and mask. The folder is listed once
    // only to learn that it can be read, so a missing or unreadable folder is named before the
    // settings are read.
    splitPathMask(absoluteCorpusPath(s.request.directPath), folder, mask);
    {
        std::error_code ec;
        std::filesystem::directory_iterator listing(folder, ec);
        if (ec) {
            err << "corvex-cli: " << corpusProblemText({folder, ec.message(), true}, folder)
                << "\n";
            return 2;
        }
    }
    // A path that names a folder with no mask left after splitting is refused here.
    if (mask.empty()) {
        err << "corvex-cli: the file mask is empty: " << s.request.directPath << "\n";
        return 2;
    }

    // programFolder honours a --home already applied by runCommand, and a folder that is not
    // usable ends the command before anything is created in it.
    const std::filesystem::path home = programFolder();
    if (auto problem = programFolderProblem(home); !problem.empty()) {
        err << "corvex-cli: " << problem << "\n";
        return 2;
    }
    TConsolePrompter prompter(err);
    // The data module is given the prompter, its folders are prepared, and only then are the
    // settings read.
    TDataModule1 dm(home);
    dm.setPrompter(&prompter);
    dm.prepareFolders();
    dm.readAllSettings();
    // The setting can only add to --ja-words: no option turns Japanese words off when the setting
    // has them on.
    s.request.japaneseWords =
        s.request.japaneseWords || dm.settings().settings().japaneseWordsByCharacter;
    // An explicit --encoding replaces the TextEncoding setting entirely, Auto included.
    const TTextEncoding setting = s.encodingGiven ? s.encoding : dm.settings().textEncoding();
    // The search's one encoding, decided from the corpus under Auto (a corpus whose sample
    // holds no byte above 0x7F reads as the typed keyword does) and recorded in its document.
    const TTextEncoding corpus = decideSearchEncoding(
        setting, {TCorpusSet{"Direct", s.request.directPath, s.request.includeSubfolders, false}},
        dm.settings().settings().extentionsToExclude,
        typedEncoding(s.request.primaryText, setting));
    // The conversion must come before concept expansion, whose expander is built with the
    // request's new textEncoding.
    typedTextsToBytes(s.request, setting, corpus);
    // The run folder goes when the command ends; the tables live on only in a saved document.
    struct TCleanup {
        TDataModule1& dm;
        ~TCleanup() {
            dm.document().closeTables();
            dm.document().clearRunFolder();
            dm.document().runFolder().removeAtExit();
        }
    } cleanup{dm};

    // A dictionary error ends the command with 2 and no second message; any other failure here
    // prints its own text.
    try {
        TConceptExpander expander(dm.programFolder(), prompter, s.request.textEncoding);
        prepareTexts(s.request, [&](const std::string& t) { return expander.expand(t); });
    } catch (const ECptDicTranslator&) {
        return 2;  // its message is out already
    } catch (const std::exception& e) {
        err << e.what() << "\n";
        return 2;
    }

    TSearchDriver driver;
    TConsoleObserver observer(err, errIsTerminal);
    TSearchContext context = searchContext(dm.document(), dm.settings(), false);
    // Only an explicit --threads overrides the thread count that searchContext took from the
    // settings.
    if (s.threads >= 0) context.threads = s.threads;
    TSearchOutcome outcome = driver.run(s.request, {}, context, observer);
    // The outcome goes into the document before it is judged, so the result is taken in even when
    // the code below then ends with an error.
    takeSearchResult(dm.document(), dm.settings(), s.request, {}, outcome);
    // A pattern error prints its message, then its position only when that position is positive.
    if (outcome.end == TSearchOutcome::TEnd::PatternError) {
        err << outcome.message;
        if (outcome.errorPosition > 0) err << " (position " << outcome.errorPosition << ")";
        err << "\n";
        return 2;
    }
    // Unreadable files and files that are not UTF-8 are reported as warnings; the search still
    // goes on to print its hits.
    for (const auto& problem : outcome.problems)
        err << corpusProblemText(problem, problem.path) << "\n";
    if (outcome.filesNotUtf8 > 0)
        err << "corvex-cli: " << notUtf8Text(outcome.filesNotUtf8) << "\n";
    if (outcome.end == TSearchOutcome::TEnd::Failed) {
        // The rows kept are not the result: nothing is printed or saved as if it were.
        err << "corvex-cli: the search failed: " << incompleteSearchText(outcome, outcome.lastFile)
            << "\n";
        return 2;
    }

    // No hits gives status 1, with --count as well; nothing goes to the output and no document is
    // saved.
    if (outcome.hits == 0) {
        err << "Nothing Found.\n";
        return 1;
    }
    // The encoding the search recorded: the lines are read in it, as every later command does.
    const TTextEncoding enc = dm.document().textEncoding(setting);
    // --count prints only the number; a --save below still happens.
    if (s.countOnly) {
        out << outcome.hits << "\n";
    } else {
        // The whole paths: a row's FileName keeps only what its field holds.
        std::map<std::int64_t, std::string> paths;
        for (const auto& f : outcome.filesWithHits)
            paths[f.rowId] = f.path;
        auto rows = dm.document().hitTable().rows();
        // The TSV header is printed once before the rows; KWIC output has no header.
        if (s.format == "tsv") out << tsvHeader() << "\n";
        for (const auto& row : rows) {
            // The row's fields are built with an empty path and converted from enc, and the path
            // is then appended as a field already in UTF-8, so it is not converted twice.
            if (s.format == "tsv" && s.utf8) {
                // The path is a file-system name, already UTF-8: only the corpus text is
                // decoded.
                out << bytesToUtf8(tsvLine(row, "", enc), enc)
                    << tsvField(pathToUtf8(paths[row.fileId], enc), TTextEncoding::Utf8) << "\n";
                continue;
            }
            // KWIC puts the keyword at column 40 in an 80-column line; either line is converted to
            // UTF-8 only with --utf8.
            std::string line = s.format == "tsv" ? tsvLine(row, paths[row.fileId], enc)
                                                 : kwicLine(row, 40, 80, enc);
            out << (s.utf8 ? bytesToUtf8(line, enc) : line) << "\n";
        }
    }
    // The save comes after printing, so a failing save leaves the printed hits in place but still
    // ends with status 2.
    if (!s.saveTo.empty()) {
        try {
            std::filesystem::path doc = s.saveTo;
            auto& info = dm.document().documentInfo();
            // The info records the hit count and the target's file name, converted for the
            // document's encoding.
            info.setEntry("Search Result", "Number of Lines", std::to_string(outcome.hits));
            info.setEntry("Search Result", "CVX File Name",
                          infoPathBytes(doc.filename().string(), enc));
            // The info file is written and both tables are closed before packFull builds the
            // document from the run folder.
            info.save(dm.document().runFolder().infoPath());
            dm.document().hitTable().close();
            dm.document().fileInfoTable().close();
            // A new document in the file's place: the members of one saved there before are
            // no part of this search.
            dm.document().packFull(doc, TSaveMode::Replace);
        } catch (const std::exception& e) {
            err << e.what() << "\n";
            return 2;
        }
    }
    // 0 is reached only with at least one hit and no failed save.
    return 0;
}

// The TextEncoding setting of the program folder, read without making anything.
TTextEncoding textEncodingSetting() {
    // Reads the TextEncoding item of corvex.ini in the program folder and maps its name to an
    // encoding; it serves as the fallback when a document's encoding has to be decided.
    return textEncodingFromName(
        TRegManager::corvexIni(programFolder() / "corvex.ini").item("TextEncoding").readString());
}

// `info` and `members` read the document where it lies: nothing is extracted and no file is
// written. info reads only what it shows (the archive's entries and file.inf, for a document that
// records its encoding), so it takes the same time for a document of any size, and the commands
// that read the tables report damage in them; members checks the whole document. A damaged
// document is an error (exit 2) naming the document and what is wrong; there is nobody to ask
// whether to go on.
int runInfo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            bool members) {
    // Exactly one argument is accepted; options such as --home were already taken out by
    // runCommand.
    if (args.size() != 1) {
        err << "corvex-cli: " << (members ? "members" : "info") << " needs one FILE.cvx\n";
        return 2;
    }
    const std::string& document = args[0];
    try {
        TArchiver archive;
        // Opening an existing archive for reading holds a shared lock until the archiver goes out
        // of scope; when another save keeps the lock past the wait, open throws the InUse error
        // caught below.
        archive.open(document, TArchiver::TOpenMode::OpenExisting);
        // The reader reads the header again from the disk, so it sees the archive as it is now.
        TArchiveReader& reader = archive.reader();
        // members checks the whole document first: a list of members says nothing of a document
        // that is cut short or damaged.
        if (members) {
            checkDocument(reader);
            // One line per member: its stored name, a TAB, and its plain size in bytes.
            for (const auto& m : reader.members())
                out << m.entry.name << "\t" << m.entry.plainSize << "\n";
            return 0;
        }
        // Printed as UTF-8, read in the document's encoding: its record, or for a document made
        // before the record the decision every command takes from its lines (only then is the
        // hit table unpacked and checked).
        const TDocumentInfo info = readDocumentInfo(reader);
        // documentEncoding may fill in the copy; the unchanged info is what gets printed.
        TDocumentInfo decided = info;  // the information printed is the document's own
        // The lambda is called only for a document with no encoding record, and it may return no
        // encoding when the lines decide nothing; the setting is the last fallback.
        const TTextEncoding encoding = documentEncoding(
            decided,
            [&] {
                std::optional<TTextEncoding> fromLines;
                // checkDocument hands the unpacked hit database to the callback, which looks for
                // the encoding of its lines.
                checkDocument(reader, [&](TSqliteDb& hits) {
                    fromLines = linesEncoding(hits, THitTable::kTableName);
                });
                return fromLines;
            },
            textEncodingSetting());
        // copyText is followed by CRLF rather than the plain LF used elsewhere.
        out << documentInfoShown(info, encoding).copyText() << "\r\n";
        return 0;
    } catch (const EDamagedDocument& e) {
        err << "corvex-cli: " << e.what() << "\n";
        return 2;
    } catch (const EArchiver& e) {
        // The texts of CanNotOpen and InUse already hold the path, so they print as they are;
        // every other kind is prefixed with the document and given the short text of
        // archiveProblem.
        if (e.kind() == EArchiver::TKind::CanNotOpen || e.kind() == EArchiver::TKind::InUse)
            err << "corvex-cli: " << e.what() << "\n";
        else
            err << "corvex-cli: " << document << ": " << archiveProblem(e) << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << "corvex-cli: " << document << ": " << e.what() << "\n";
        return 2;
    }
}

int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               bool errIsTerminal) {
    // --home applies to every command.
    std::vector<std::string> plain;
    // --home is taken out wherever it appears, even after the command word. Each --home is passed
    // to setProgramFolderOverride in turn, and one with no value or an empty value ends the run
    // with 2.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--home") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                err << "corvex-cli: --home needs a folder\n";
                return 2;
            }
            setProgramFolderOverride(args[++i]);
            continue;
        }
        plain.push_back(args[i]);
    }
    // Only --home, or nothing at all: the usage goes to the error stream and the status is 2.
    if (plain.empty()) {
        err << kUsage;
        return 2;
    }
    const std::string& command = plain[0];
    // The command word is left out, so each command sees only its own arguments.
    const std::vector<std::string> rest(plain.begin() + 1, plain.end());
    // What commands killed earlier left in the temporary folder goes first.
    TScratchFolder::removeAbandoned();
    // Help goes to the output stream with status 0, after abandoned scratch folders have already
    // been removed.
    if (command == "--help" || command == "-h" || command == "help") {
        out << kUsage << "\n"
            << countCommandsUsage() << "\n"
            << wordListUsage() << "\n"
            << ngramUsage() << "\n"
            << segmentCommandUsage() << "\n"
            << mergeCommandUsage();
        return 0;
    }
    if (command == "search") return runSearch(rest, out, err, errIsTerminal);
    if (command == "info") return runInfo(rest, out, err, false);
    if (command == "members") return runInfo(rest, out, err, true);
    if (command == "count") return runCountCommand(rest, out, err);
    if (command == "collocation") return runCollocationCommand(rest, out, err, errIsTerminal);
    if (command == "query") return runQueryCommand(rest, out, err);
    if (command == "wordlist") return runWordListCommand(rest, out, err, errIsTerminal);
    if (command == "ngrams") return runNgramCommand(rest, out, err, errIsTerminal);
    if (command == "segment") return runSegmentCommand(rest, out, err, errIsTerminal);
    if (command == "merge") return runMergeCommand(rest, out, err);
    // The usage follows the message so that the user sees the valid commands.
    err << "corvex-cli: unknown command " << command << "\n" << kUsage;
    return 2;
}

}  // namespace

int corvexCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              bool errIsTerminal, std::optional<TInterfaceLanguage> environmentLanguage) {
    // The arguments are copied so that takeInterfaceLanguageOption can take --lang out of the
    // copy.
    std::vector<std::string> rest = args;
    std::optional<TInterfaceLanguage> chosen;
    if (auto problem = takeInterfaceLanguageOption(rest, chosen); !problem.empty()) {
        err << "corvex-cli: " << problem << "\n";
        return 2;
    }
    // --lang wins over the environment's language, and Designed is used when neither gives one.
    const TInterfaceLanguage language =
        chosen.value_or(environmentLanguage.value_or(TInterfaceLanguage::Designed));
    // Every message of every command reaches the error stream through the catalogue.
    TLocalizedStreamBuf localized(err, language);
    // The stream wraps the buffer declared just before it, so the buffer outlives it; only the
    // error stream is localized, and the output stream is passed through as it is.
    std::ostream messages(&localized);
    // Whatever a command meets (a folder that cannot be made, a table that cannot be written)
    // ends it with the reason and status 2, never with an abort.
    try {
        return runCommand(rest, out, messages, errIsTerminal);
    } catch (const std::exception& e) {
        // Reached only by an exception that no command handled itself; its text also goes through
        // the catalogue.
        messages << "corvex-cli: " << e.what() << "\n";
        return 2;
    }
}

}  // namespace corvex
