/*
 * Implements the count and collocation commands of corvex-cli. Each command parses its arguments
 * into options, probes the named dictionaries and opens the saved document. It then streams the
 * document's hit rows through a TDocumentLines view into a count table (frequency or aggregate), a
 * collocation sheet or a picture table, and prints the result as TSV with a header line. Argument
 * and document errors become EBadInput; these and any other exception are written to the error
 * stream with status 2. An empty result prints "Nothing Found." with status 1. TTsvWriter handles
 * tab separators, escaping and the optional UTF-8 conversion of every printed text.
 */
#include "shell/CountCommand.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string_view>

#include "analysis/AggregateTable.h"
#include "analysis/AssociationMeasures.h"
#include "analysis/CollocationLines.h"
#include "analysis/CollocationMeasures.h"
#include "analysis/CollocationTable.h"
#include "analysis/FrequencyField.h"
#include "analysis/FrequencyTable.h"
#include "analysis/PictureTable.h"
#include "analysis/WordDictionary.h"
#include "analysis/WordPositions.h"
#include "common/ProgramFolder.h"
#include "common/TextCodec.h"
#include "common/TsvField.h"
#include "concordance/RowSorter.h"
#include "concordance/SortSource.h"
#include "search/HitTable.h"
#include "shell/Archiver.h"
#include "shell/DocumentCheck.h"
#include "shell/RegManager.h"
#include "shell/ScratchFolder.h"
#include "shell/SearchDocument.h"
#include "shell/WordListCommand.h"

namespace corvex {

namespace fs = std::filesystem;

namespace {

// The text countCommandsUsage returns; its option rules are enforced in parseCount and in the
// option loop of runCollocationCommand, so a change to an option must be made in both places.
const char* kUsage =
    "count: counts words of a saved document's concordance lines (TSV: the item and \"Count\",\n"
    "by count descending, then in the byte order of the printed items).\n"
    "  corvex-cli count [--home DIR] (--words POSITIONS | --pattern FROM..TO | --field CODE)\n"
    "                   [--include NAME.cvd] [--exclude NAME.cvd] [--utf8] FILE.cvx\n"
    "      --words 1L,1R,...      word count over the listed positions (5L..1L, PK, 1R..5R)\n"
    "      --pattern 1L..PK       pattern count over every position from FROM to TO\n"
    "      --field CODE           frequency count of one field: RD, 5L..1L, 1R..5R,\n"
    "                             PrimaryKeyword, SecondaryKeyword\n"
    "      --include, --exclude   word-list dictionaries of the program folder's Dictionaries/\n"
    "                             (--words and --field); their flags are extra columns\n"
    "      --utf8                 texts as UTF-8 (default: the corpus bytes)\n"
    "\n"
    "collocation: the collocation sheet of a saved document (TSV, in the byte order of the\n"
    "printed words), or its picture table.\n"
    "  corvex-cli collocation [--home DIR] [--range K] [--include NAME.cvd]\n"
    "                         [--exclude NAME.cvd] [--picture N]\n"
    "                         [--measures [--min-freq F] [--threads N]] [--utf8] FILE.cvx\n"
    "      --range K              sheet range K: 1..5 (default 5, \"Collocate 5L - 5R\")\n"
    "      --picture N            the picture table of N rows (10..1000) instead of the sheet\n"
    "      --measures             the sheet with each word's corpus frequency (CorpusFrequency)\n"
    "                             and its MI, MI3, T-score, log-likelihood and logDice with the\n"
    "                             keyword. The window of a line is the K words left and the K\n"
    "                             words right of its keyword (the range; the keyword itself is\n"
    "                             not in it). O: how often the word stands in the windows\n"
    "                             (TotalLeft + TotalRight); R: the number of lines; W = R x 2K,\n"
    "                             the size of all windows (at most N); f: the word's frequency\n"
    "                             and N: the number of words, both in the corpus word list of\n"
    "                             every file the search scanned (see wordlist). E = W x f / N;\n"
    "                             MI = log2(O/E), MI3 = log2(O^3/E), T-score = (O-E)/sqrt(O),\n"
    "                             log-likelihood over the 2x2 table (negative when O < E),\n"
    "                             logDice = 14 + log2(2O/(R+f)). The keyword's own rows (a\n"
    "                             count at PK) and rows with O = 0 have no MI, MI3, T-score or\n"
    "                             logDice\n"
    "      --min-freq F           with --measures: only the rows with O of at least F\n"
    "      --threads N            threads reading the corpus files (default: one per core)\n"
    "\n"
    "Exit status of count and collocation: 0 rows printed, 1 nothing counted, 2 bad input.\n";

// A bad argument or an unreadable document: the reason for the error stream.
class EBadInput : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The position index of "5L" … "1L", "PK", "1R" … "5R"; EBadInput for anything else.
int positionIndex(std::string_view caption) {
    // An exact, case-sensitive match against each caption, so "1l" or " 1L" is rejected; the index
    // of the matching caption is the position number the counts use.
    for (int i = 0; i < kPositionCount; ++i)
        if (caption == positionCaption(i)) return i;
    throw EBadInput("unknown position \"" + std::string(caption) +
                    "\" (positions are 5L..1L, PK, 1R..5R)");
}

// Reads a plain decimal in [lo, hi] and otherwise throws EBadInput naming the option and its
// range; no sign, space or other character is accepted.
int boundedNumber(const std::string& option, const std::string& text, int lo, int hi) {
    int v = 0;
    // Empty text fails; the six-character cap keeps v at most 999999, so the accumulation below
    // cannot overflow an int.
    bool ok = !text.empty() && text.size() <= 6;
    for (char c : text) {
        ok = ok && c >= '0' && c <= '9';
        // Once a non-digit is seen, ok stays false and v stops growing. Leading zeros pass, so
        // "--range 03" gives 3, while "--range 7" fails because 7 > 5.
        if (ok) v = v * 10 + (c - '0');
    }
    if (!ok || v < lo || v > hi)
        throw EBadInput(option + " takes " + std::to_string(lo) + " to " + std::to_string(hi));
    return v;
}

// The options both commands share and the document argument.
struct TCommonOptions {
    // Filled by --include and --exclude: each sets its use flag and its dictionary name.
    TDictionaryChoice dictionaries;
    bool utf8 = false;
    // The single positional argument; it stays empty until one is given, which is how a missing
    // FILE.cvx is detected.
    std::string document;
};

// Takes a shared option at args[i] (moving i past its value); false when args[i] is none.
bool takeCommonOption(const std::vector<std::string>& args, std::size_t& i, TCommonOptions& o) {
    const std::string& a = args[i];
    // value() advances i to the option's argument, so the caller's loop resumes after it; an
    // option given as the last argument throws instead of reading past the end.
    auto value = [&]() -> const std::string& {
        if (i + 1 >= args.size()) throw EBadInput(a + " needs a value");
        return args[++i];
    };
    if (a == "--include") {
        o.dictionaries.useInclusion = true;
        o.dictionaries.inclusionName = value();
    } else if (a == "--exclude") {
        o.dictionaries.useExclusion = true;
        o.dictionaries.exclusionName = value();
    } else if (a == "--utf8") {
        o.utf8 = true;
    } else if (a.size() > 1 && a[0] == '-') {
        throw EBadInput("unknown option " + a);
    } else {
        // A second positional argument is refused rather than replacing the first.
        if (!o.document.empty()) throw EBadInput("one FILE.cvx only");
        o.document = a;
    }
    return true;
}

// A dictionary that was asked for must be there; the count itself loads it.
void checkDictionaries(const TDictionaryChoice& choice) {
    // Each non-empty name is probed in turn, so a missing or unreadable dictionary is reported
    // before the document is opened.
    for (const std::string& name : {choice.inclusionInUse(), choice.exclusionInUse()}) {
        if (name.empty()) continue;
        // A throwaway load whose only purpose is to turn EDictionaryFile into EBadInput, which
        // gives status 2 with the dictionary's message.
        TWordDictionary probe;
        try {
            probe.load(programFolder(), name);
        } catch (const EDictionaryFile& e) {
            throw EBadInput(e.what());
        }
    }
}

// The returned pointer owns the opened document; TDocumentLines keeps only a reference to it, so
// the pointer must outlive every TDocumentLines built on it.
std::unique_ptr<TOpenedSearchDocument> openDocument(const std::string& document) {
    try {
        return std::make_unique<TOpenedSearchDocument>(document);
    } catch (const EBadDocument& e) {
        throw EBadInput(e.what());
    }
}

// The lines of an opened document, read from its table at every pass over them: a document of
// any size is counted without holding its rows. Only the fields a count reads are read (and
// checked); the others stay empty.
class TDocumentLines final : public TCollocationLines {
  public:
    // Borrows the document by reference; fields are the hit-table field indexes that each pass
    // asks the document to read.
    TDocumentLines(TOpenedSearchDocument& document, std::vector<int> fields)
        : m_document(document), m_fields(std::move(fields)) {}
    std::int64_t lineCount() const override { return m_document.rowCount(); }
    // Each call walks the document's table again with the same field list and passes every row to
    // the visitor; no row is kept between passes.
    void forEachHit(const THitVisitor& visit) const override {
        m_document.forEachRow(m_fields, [&](THitRow& row) { visit(row); });
    }
    TTextEncoding encoding() const override { return m_document.encoding(); }

  private:
    TOpenedSearchDocument& m_document;
    std::vector<int> m_fields;
};

// The hit table's field of a word position (0 = 5L ... 5 = PK ... 10 = 5R).
int positionField(int position) {
    // PK maps to PrimaryKeyword. Any other position gives its distance from PK, with PK at 5:
    // position 3 gives n = 2 and "Collocate2L", and position 7 gives n = 2 and "Collocate2R".
    if (position == kPKIndex) return THitTable::fieldIndex("PrimaryKeyword");
    const int n = position < kPKIndex ? kPKIndex - position : position - kPKIndex;
    const std::string name = "Collocate" + std::to_string(n) + (position < kPKIndex ? "L" : "R");
    return THitTable::fieldIndex(name);
}

// Keeps the input order, one field per position.
std::vector<int> positionFields(const std::vector<int>& positions) {
    std::vector<int> fields;
    for (int p : positions)
        fields.push_back(positionField(p));
    return fields;
}

// All kPositionCount positions from 5L to 5R. The collocation command reads these for both the
// sheet and the picture, which use every position.
std::vector<int> allPositionFields() {
    std::vector<int> all;
    for (int p = 0; p < kPositionCount; ++p)
        all.push_back(p);
    return positionFields(all);
}

// The hit table's field of a frequency code (RD, 5L..1L, 1R..5R, PrimaryKeyword,
// SecondaryKeyword).
int codeField(const std::string& code) {
    // RD reads the PKRightDelimiters field, and the two keyword codes are field names as they
    // stand. Any other code is prefixed, so "3L" becomes "Collocate3L". parseCount has already
    // checked the code with frequencyField.
    if (code == "RD") return THitTable::fieldIndex("PKRightDelimiters");
    if (code == "PrimaryKeyword" || code == "SecondaryKeyword") return THitTable::fieldIndex(code);
    return THitTable::fieldIndex("Collocate" + code);
}

// Writes the TSV lines; texts as corpus bytes or as UTF-8.
class TTsvWriter {
  public:
    // Every cell goes through text or number. m_first marks the start of a line, so separate()
    // writes a tab only between cells, and end() closes the line and resets it.
    TTsvWriter(std::ostream& out, bool utf8, TTextEncoding encoding)
        : m_out(out), m_utf8(utf8), m_encoding(encoding) {}
    void text(std::string_view bytes) {
        separate();
        // Escaped as every TSV output escapes a value, then decoded (the escapes are ASCII).
        const std::string cell = tsvField(bytes, m_encoding);
        // With --utf8 the escaped cell is converted from the document's encoding; otherwise the
        // corpus bytes are written unchanged.
        m_out << (m_utf8 ? bytesToUtf8(cell, m_encoding) : cell);
    }
    void number(std::int64_t n) {
        separate();
        m_out << n;
    }
    // Dictionary flags are printed as the words True and False, through the same escaping path as
    // any text.
    void flag(bool on) { text(on ? "True" : "False"); }
    void end() {
        m_out << '\n';
        m_first = true;
    }

  private:
    void separate() {
        if (!m_first) m_out << '\t';
        m_first = false;
    }
    std::ostream& m_out;
    bool m_utf8;
    TTextEncoding m_encoding;
    bool m_first = true;
};

// mode is set once by --words, --pattern or --field. positions serves the word and pattern counts
// and code serves the field count.
struct TCountOptions {
    TCommonOptions common;
    enum class TMode { None, Words, Pattern, Field } mode = TMode::None;
    std::vector<int> positions;
    std::string code;
};

// Walks args once: each mode option consumes its value and everything else goes to
// takeCommonOption. Afterwards it checks the rules that involve several options at once.
TCountOptions parseCount(const std::vector<std::string>& args) {
    TCountOptions o;
    auto setMode = [&](TCountOptions::TMode mode) {
        if (o.mode != TCountOptions::TMode::None)
            throw EBadInput("choose one of --words, --pattern and --field");
        o.mode = mode;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Judged before i advances, so a mode option given last throws its own message instead of
        // reading past args.
        const bool hasValue = i + 1 < args.size();
        if (a == "--words") {
            setMode(TCountOptions::TMode::Words);
            if (!hasValue) throw EBadInput("--words needs positions such as 1L,1R");
            const std::string list = args[++i];
            std::size_t start = 0;
            while (true) {
                // Splits at each comma. "1L,1R" gives the indexes of 1L and 1R, while "1L,,1R" or
                // a trailing comma yields an empty piece, which positionIndex rejects.
                const std::size_t comma = list.find(',', start);
                o.positions.push_back(positionIndex(std::string_view(list).substr(
                    start, comma == std::string::npos ? std::string::npos : comma - start)));
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
            // The dialog's toggles: each position once, in position order.
            std::sort(o.positions.begin(), o.positions.end());
            // For example "1R,1L,1R" leaves 1L followed by 1R.
            o.positions.erase(std::unique(o.positions.begin(), o.positions.end()),
                              o.positions.end());
        } else if (a == "--pattern") {
            setMode(TCountOptions::TMode::Pattern);
            if (!hasValue) throw EBadInput("--pattern needs FROM..TO such as 1L..PK");
            const std::string span = args[++i];
            // Splits at the first "..". "1L..PK" gives every position from 1L through PK
            // inclusive, and FROM equal to TO gives a single position.
            const std::size_t dots = span.find("..");
            if (dots == std::string::npos) throw EBadInput("--pattern takes FROM..TO, e.g. 1L..PK");
            const int from = positionIndex(std::string_view(span).substr(0, dots));
            const int to = positionIndex(std::string_view(span).substr(dots + 2));
            if (from > to) throw EBadInput("--pattern: FROM must not lie right of TO");
            for (int p = from; p <= to; ++p)
                o.positions.push_back(p);
        } else if (a == "--field") {
            setMode(TCountOptions::TMode::Field);
            if (!hasValue) throw EBadInput("--field needs a code");
            o.code = args[++i];
            // Validates the code here, so that codeField later only maps known codes and an
            // unknown code fails before the document is opened.
            if (!frequencyField(o.code))
                throw EBadInput("unknown field code \"" + o.code +
                                "\" (codes are RD, 5L..1L, 1R..5R, PrimaryKeyword, "
                                "SecondaryKeyword)");
        } else {
            // Anything else is a shared option or the document; takeCommonOption throws on an
            // unknown option.
            takeCommonOption(args, i, o.common);
        }
    }
    if (o.mode == TCountOptions::TMode::None)
        throw EBadInput("count needs --words, --pattern or --field");
    const TDictionaryChoice& d = o.common.dictionaries;
    // A pattern count is refused with either dictionary, even though takeCommonOption has already
    // accepted the options.
    if (o.mode == TCountOptions::TMode::Pattern && (d.useInclusion || d.useExclusion))
        throw EBadInput(
            "a pattern count uses no dictionary (--include and --exclude go with "
            "--words and --field)");
    if (o.common.document.empty()) throw EBadInput("count needs a FILE.cvx");
    return o;
}

// Writes the reason prefixed with the program name and returns the bad-input status 2, which both
// commands use.
int reportBadInput(std::ostream& err, const std::string& reason) {
    err << "corvex-cli: " << reason << "\n";
    return 2;
}

}  // namespace

const char* countCommandsUsage() {
    return kUsage;
}

// Steps run in order: parse, probe the dictionaries, open the document, count, print. A failure in
// any step before printing ends with status 2 and no TSV output.
int runCountCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        const TCountOptions o = parseCount(args);
        checkDictionaries(o.common.dictionaries);
        const auto doc = openDocument(o.common.document);
        // A field count reads only its one column; word and pattern counts read the columns of
        // their chosen positions.
        const TDocumentLines lines(*doc, o.mode == TCountOptions::TMode::Field
                                             ? std::vector<int>{codeField(o.code)}
                                             : positionFields(o.positions));

        std::string caption;
        // Points at whichever of the two local tables ran; both are declared in this scope so the
        // pointer stays valid while the rows are printed.
        const TCountTable* table = nullptr;
        TFrequencyTable frequency;
        TAggregateTable aggregate;
        bool flagsCapitalised = false;
        if (o.mode == TCountOptions::TMode::Field) {
            frequency.count(o.code, lines, o.common.dictionaries, programFolder());
            frequency.sortByCount();
            caption = o.code;
            table = &frequency;
            // The frequency table's flag headers are capitalised ("IfExcludedWord"), while the
            // aggregate table's are not ("ifExcludedWord").
            flagsCapitalised = true;
        } else {
            TCountRequest request;
            request.kind =
                o.mode == TCountOptions::TMode::Words ? TCountKind::Word : TCountKind::Pattern;
            request.positions = o.positions;
            request.dictionaries = o.common.dictionaries;
            aggregate.run(request, lines, programFolder());
            caption = aggregate.itemCaption();
            table = &aggregate;
        }
        // An empty display is not an error: it prints "Nothing Found." and gives status 1.
        if (table->display().empty()) {
            err << "Nothing Found.\n";
            return 1;
        }

        // The flag columns appear only for the dictionaries in use, in the order excluded then
        // included, both in the header and in each row.
        const bool excluded = o.common.dictionaries.useExclusion;
        const bool included = o.common.dictionaries.useInclusion;
        TTsvWriter tsv(out, o.common.utf8, doc->encoding());
        tsv.text(caption);
        tsv.text(TCountTable::kCountCaption);
        if (excluded) tsv.text(flagsCapitalised ? "IfExcludedWord" : "ifExcludedWord");
        if (included) tsv.text(flagsCapitalised ? "IfIncludedWord" : "ifIncludedWord");
        tsv.end();
        // By count, then in the byte order of the printed items (as the table orders them,
        // except where an escape changes the order).
        std::vector<std::size_t> order(table->display().size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        const TTextEncoding encoding = doc->encoding();
        // stable_sort over row indexes keeps the table's own order between rows whose keys are
        // equal. Counts 5, 9 and 5 print 9 first, then the two 5s ordered by compareTsvFields on
        // their items.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const TCountRow& x = table->displayRow(a);
            const TCountRow& y = table->displayRow(b);
            if (x.count != y.count) return x.count > y.count;
            return compareTsvFields(x.pattern, y.pattern, encoding) < 0;
        });
        for (std::size_t i : order) {
            const TCountRow& row = table->displayRow(i);
            tsv.text(row.pattern);
            tsv.number(row.count);
            if (excluded) tsv.flag(row.excluded);
            if (included) tsv.flag(row.included);
            tsv.end();
        }
        return 0;
    } catch (const EBadInput& e) {
        return reportBadInput(err, e.what());
    } catch (const std::exception& e) {
        return reportBadInput(err, e.what());
    }
}

// Parses its options inline and checks how they combine, builds the corpus word list only for
// --measures, then prints either the picture table or the sheet.
int runCollocationCommand(const std::vector<std::string>& args, std::ostream& out,
                          std::ostream& err, bool errIsTerminal) {
    try {
        TCommonOptions common;
        // Defaults to range 5; rangeGiven records an explicit --range, which the picture refuses.
        int range = 5;
        bool rangeGiven = false;
        // 0 selects the sheet; a positive value, checked against TPictureTable's row bounds,
        // selects the picture of that many rows.
        int picture = 0;
        bool measures = false;
        int minFrequency = 0;
        // 0 when --threads is absent; documentWordList then gets 0, which the usage describes as
        // one thread per core.
        int threads = 0;
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            if (a == "--measures") {
                measures = true;
            } else if (a == "--min-freq") {
                if (i + 1 >= args.size()) throw EBadInput(a + " needs a number");
                minFrequency = boundedNumber(a, args[++i], 1, 999999);
            } else if (a == "--threads") {
                if (i + 1 >= args.size()) throw EBadInput(a + " needs a number");
                try {
                    // parseThreadCount signals a bad value with std::invalid_argument; its message
                    // becomes the bad-input reason.
                    threads = parseThreadCount(args[++i]);
                } catch (const std::invalid_argument& e) {
                    throw EBadInput(e.what());
                }
            } else if (a == "--range" || a == "--picture") {
                if (i + 1 >= args.size()) throw EBadInput(a + " needs a number");
                if (a == "--range") {
                    range = boundedNumber(a, args[++i], 1, 5);
                    rangeGiven = true;
                } else {
                    picture = boundedNumber(a, args[++i], TPictureTable::kMinWords,
                                            TPictureTable::kMaxWords);
                }
            } else {
                takeCommonOption(args, i, common);
            }
        }
        // The picture ignores dictionaries, range and measures, so each of them is refused
        // together with --picture.
        if (picture > 0 && (common.dictionaries.useInclusion || common.dictionaries.useExclusion))
            throw EBadInput(
                "the picture uses no dictionary (--include and --exclude go with the "
                "sheet)");
        if (picture > 0 && rangeGiven)
            throw EBadInput("--range is the sheet's; the picture shows every position");
        if (picture > 0 && measures)
            throw EBadInput("--measures goes with the sheet, not with the picture");
        // Options that only serve --measures are refused without it, so none of them goes unused.
        if (threads > 0 && !measures)
            throw EBadInput("--threads goes with --measures (it reads the corpus files)");
        if (minFrequency > 0 && !measures) throw EBadInput("--min-freq goes with --measures");
        if (common.document.empty()) throw EBadInput("collocation needs a FILE.cvx");
        // Probes the dictionaries before the document and the possibly long word-list build.
        checkDictionaries(common.dictionaries);
        // The measures need the corpus word list, which the document keeps or the corpus gives.
        std::optional<TCorpusWordList> corpusWords;
        const auto doc = openDocument(common.document);
        // The word list is built only for --measures on a document with rows. With no rows the
        // sheet count below finds nothing and ends with "Nothing Found.".
        if (measures && doc->rowCount() > 0) {
            try {
                corpusWords = documentWordList(doc->folder(), common.document, doc->encoding(),
                                               threads, err, errIsTerminal);
            } catch (const EBadDocument& e) {
                throw EBadInput(e.what());
            } catch (const EDamagedDocument& e) {
                throw EBadInput(e.what());
            } catch (const std::exception& e) {
                // As any failure while the document is read.
                throw EBadInput(common.document + ": " + e.what());
            }
        }
        // Both the picture and the sheet read every position, so all position fields are read.
        const TDocumentLines lines(*doc, allPositionFields());
        TTsvWriter tsv(out, common.utf8, doc->encoding());

        if (picture > 0) {
            TPictureTable table;
            table.build(lines, picture);
            // A picture with no filled cell counts as nothing found, even though its rows exist.
            const bool any =
                std::any_of(table.rows().begin(), table.rows().end(), [](const TPictureRow& r) {
                    return std::any_of(r.cells.begin(), r.cells.end(),
                                       [](const TPictureCell& c) { return c.filled; });
                });
            if (!any) {
                err << "Nothing Found.\n";
                return 1;
            }
            // Header names start at fieldName(1) and end before kColumnCount.
            for (int c = 1; c < TPictureTable::kColumnCount; ++c)
                tsv.text(TPictureTable::fieldName(c));
            tsv.end();
            for (const TPictureRow& row : table.rows()) {
                // Each picture cell gives two columns, word then count; an unfilled cell gives two
                // empty columns, so every row keeps the header's width.
                for (const TPictureCell& cell : row.cells) {
                    tsv.text(cell.filled ? cell.word : std::string());
                    if (cell.filled)
                        tsv.number(cell.count);
                    else
                        tsv.text("");
                }
                tsv.end();
            }
            return 0;
        }

        // Loads the chosen dictionaries from the program folder; their inclusion and exclusion
        // sets filter the sheet count.
        TWordSets sets(common.dictionaries, programFolder());
        TCollocationTable sheet;
        // Counts over all lines within the chosen range K, from KL to KR around the keyword.
        sheet.fullCount(lines, TPositionRange::of(range), sets.inclusion(), sets.exclusion());
        if (sheet.rows().empty()) {
            err << "Nothing Found.\n";
            return 1;
        }
        TCollocationMeasures association;
        // Measures are computed only when the word list was built. They take the line count R and
        // the word list folded to the document's encoding, as the usage's formulas need.
        if (corpusWords)
            association.compute(sheet, lines.lineCount(), corpusWords->folded(doc->encoding()));
        // Applied after the measures are computed; it stays 0 when --min-freq was not given,
        // because boundedNumber never returns 0 there.
        sheet.setMinimumFrequency(minFrequency);
        // The filter can empty a non-empty sheet, which then also gives "Nothing Found." and
        // status 1.
        if (sheet.display().empty()) {
            err << "Nothing Found.\n";
            return 1;
        }
        // The header order must match the cell order written for each row below; the measure
        // columns appear only with --measures.
        tsv.text("Word");
        for (int i = 0; i < kPositionCount; ++i)
            tsv.text(positionCaption(i));
        for (const char* name : {"TotalLeft", "TotalRight", "Total", "ifExcludedWord",
                                 "ifIncludedWord", "LeftMax", "RightMax"})
            tsv.text(name);
        if (measures) {
            tsv.text("CorpusFrequency");
            for (int m = 0; m < kMeasureCount; ++m)
                tsv.text(measureFieldName(static_cast<TMeasure>(m)));
        }
        tsv.end();
        // In the byte order of the printed words; the rows the minimum frequency leaves out
        // are not printed.
        std::vector<const TCollocationRow*> sheetRows;
        // Only the rows the minimum frequency keeps are collected, as pointers into the sheet,
        // which stays alive until printing ends.
        for (const TCollocationRow& row : sheet.rows())
            if (sheet.shows(row)) sheetRows.push_back(&row);
        std::stable_sort(
            sheetRows.begin(), sheetRows.end(),
            [encoding = doc->encoding()](const TCollocationRow* a, const TCollocationRow* b) {
                // Words are sorted by compareTsvFields in the document's encoding; stable_sort
                // keeps the sheet's order between words that compare equal.
                return compareTsvFields(a->word, b->word, encoding) < 0;
            });
        for (const TCollocationRow* sheetRow : sheetRows) {
            const TCollocationRow& row = *sheetRow;
            tsv.text(row.word);
            // row.counts fill the columns under the position captions of the header.
            for (std::int32_t n : row.counts)
                tsv.number(n);
            tsv.number(row.totalLeft);
            tsv.number(row.totalRight);
            tsv.number(row.total);
            tsv.flag(row.excluded);
            tsv.flag(row.included);
            tsv.number(row.leftMax);
            tsv.number(row.rightMax);
            if (measures) {
                // A row without an entry, such as the keyword's own row or any row when no word
                // list was built, prints a frequency of 0 and empty measure cells.
                const TCollocationMeasures::TRowMeasures* m = association.find(row.id);
                tsv.number(m != nullptr ? m->corpusFrequency : 0);
                for (int k = 0; k < kMeasureCount; ++k)
                    tsv.text(m != nullptr ? formatMeasure(m->scores[static_cast<TMeasure>(k)])
                                          : std::string());
            }
            tsv.end();
        }
        return 0;
    } catch (const EBadInput& e) {
        return reportBadInput(err, e.what());
    } catch (const std::exception& e) {
        return reportBadInput(err, e.what());
    }
}

}  // namespace corvex
