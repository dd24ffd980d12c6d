/*
 * Runs one keyword query over a saved document and prints the selected lines. The arguments and
 * positions are checked, then the document's existence, then an optional definition file; any of
 * these can end the run with 2 before any folder is touched. The data module is then prepared with
 * a prompter that writes to `err`. A cleanup guard closes the tables and clears the run folder on
 * every later exit. The document is unpacked into the run folder, its file paths and encoding are
 * read, and one of three query kinds is run. Its rows are streamed as KWIC or TSV and can also be
 * saved as a new document.
 */
#include "shell/QueryCommand.h"

#include <unicode/ustring.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <system_error>

#include "analysis/KeywordQuery.h"
#include "analysis/QueryDefinition.h"
#include "analysis/WordPositions.h"
#include "common/ProgramFolder.h"
#include "common/Prompter.h"
#include "common/TextCodec.h"
#include "common/TsvField.h"
#include "concordance/SortSource.h"
#include "search/ConceptExpander.h"
#include "search/HitOutput.h"
#include "shell/Archiver.h"
#include "shell/DataModule1.h"
#include "shell/DocumentCheck.h"
#include "shell/QueryDocument.h"
#include "shell/SearchDescription.h"
#include "shell/TextRecord.h"

namespace corvex {

namespace {

namespace fs = std::filesystem;

// Messages go to the error stream; questions get their first answer.
class TQueryPrompter : public TNullPrompter {
  public:
    explicit TQueryPrompter(std::ostream& err) : m_err(err) {}
    // Each CR that comes right before an LF is dropped, so CRLF line ends print as plain newlines;
    // a lone CR is kept.
    void inform(const std::string&, const std::string& text, TMsgKind) override {
        for (std::size_t i = 0; i < text.size(); ++i)
            if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) m_err << text[i];
        m_err << "\n";
    }
    // The prompter never waits for input: it prints the question and picks the first button, or Ok
    // when there are none.
    TAnswer ask(const std::string&, const std::string& text, TMsgKind,
                const std::vector<TAnswer>& buttons) override {
        m_err << text << "\n";
        return buttons.empty() ? TAnswer::Ok : buttons.front();
    }

  private:
    std::ostream& m_err;
};

// The `has*` flags record that an option was given even when its value is empty. The definition
// source is instead recognised by a non-empty file name.
struct TQueryArgs {
    std::vector<std::string> words;  // UTF-8, as typed
    bool hasWords = false;
    std::string pattern;
    bool hasPattern = false;
    std::string positions;
    bool hasPositions = false;
    std::string definitionFile;
    std::string format = "kwic";
    bool utf8 = false;
    std::string saveTo;
    std::string document;
};

// "5L" … "1L", "PK", "1R" … "5R" (any case) to 0..10; -1 for anything else.
int positionIndex(const std::string& text) {
    std::string t = text;
    // Positions are matched without regard to case, so "pk" and "1l" are accepted.
    for (char& c : t)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (int p = 0; p < kPositionCount; ++p)
        if (t == positionCaption(p)) return p;
    return -1;
}

std::vector<std::string> splitAt(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, sep))
        parts.push_back(part);
    // `getline` drops a trailing empty field, so one is added back here: "a,b," gives
    // {"a","b",""}. The empty word is then rejected later. An empty text gives no parts at all.
    if (!text.empty() && text.back() == sep) parts.emplace_back();
    return parts;
}

bool validUtf8(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // This call only measures the output (null buffer, capacity 0). For valid non-empty input ICU
    // reports U_BUFFER_OVERFLOW_ERROR, and a malformed sequence gives a different failure code.
    u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
    return status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status);
}

// Returns an empty string when the arguments are acceptable, and otherwise the message to print.
// It stops at the first problem found.
std::string parseArgs(const std::vector<std::string>& args, TQueryArgs& q) {
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        std::string v;
        if (a == "--words") {
            if (!value(v)) return "--words needs W1,W2,...";
            q.words = splitAt(v, ',');
            q.hasWords = true;
        } else if (a == "--pattern") {
            if (!value(q.pattern)) return "--pattern needs \"W1 W2 ...\"";
            q.hasPattern = true;
        } else if (a == "--positions") {
            if (!value(q.positions)) return "--positions needs positions";
            q.hasPositions = true;
        } else if (a == "--definition") {
            if (!value(q.definitionFile)) return "--definition needs a file";
        } else if (a == "--format") {
            if (!value(q.format) || (q.format != "kwic" && q.format != "tsv"))
                return "--format takes kwic or tsv";
        } else if (a == "--utf8") {
            q.utf8 = true;
        } else if (a == "--save") {
            if (!value(q.saveTo)) return "--save needs a file name";
        } else if (a.size() > 1 && a[0] == '-') {
            return "unknown option " + a;
        } else {
            positional.push_back(a);
        }
    }
    // Exactly one query source must be given, so `--words` together with `--definition`, or no
    // source at all, is refused.
    const int kinds = int(q.hasWords) + int(q.hasPattern) + int(!q.definitionFile.empty());
    if (kinds != 1) return "query needs one of --words, --pattern and --definition";
    // `--positions` must come with `--words` or `--pattern`, and is refused with `--definition`,
    // which carries its own positions.
    if (q.definitionFile.empty() && !q.hasPositions) return "--positions is missing";
    if (!q.definitionFile.empty() && q.hasPositions)
        return "--positions goes with --words or --pattern";
    if (positional.size() != 1) return "query needs one FILE.cvx";
    q.document = positional[0];
    for (const auto& w : q.words) {
        if (w.empty()) return "--words holds an empty word";
        if (!validUtf8(w)) return "--words is not valid UTF-8";
    }
    if (q.hasPattern && !validUtf8(q.pattern)) return "--pattern is not valid UTF-8";
    return "";
}

// The position list of --positions: P1,P2,... for words (in position order, each once),
// FROM..TO for a pattern.
std::string parsePositions(const TQueryArgs& q, std::vector<int>& positions) {
    if (q.hasWords) {
        // Word positions are sorted and duplicates removed, so "PK,1L,pk" ends up as two indexes
        // in ascending order.
        for (const auto& p : splitAt(q.positions, ',')) {
            const int index = positionIndex(p);
            if (index < 0) return "unknown position " + p + " (5L..1L, PK, 1R..5R)";
            positions.push_back(index);
        }
        std::sort(positions.begin(), positions.end());
        positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
        if (positions.empty()) return "--positions is empty";
        return "";
    }
    const auto dots = q.positions.find("..");
    if (dots == std::string::npos) return "--positions takes FROM..TO with --pattern";
    const std::string fromText = q.positions.substr(0, dots), toText = q.positions.substr(dots + 2);
    const int from = positionIndex(fromText), to = positionIndex(toText);
    if (from < 0) return "unknown position " + fromText + " (5L..1L, PK, 1R..5R)";
    if (to < 0) return "unknown position " + toText + " (5L..1L, PK, 1R..5R)";
    if (from > to) return "FROM must not be right of TO";
    // The span includes both ends: a span from 2L to PK holds three positions, one for each word
    // of the pattern.
    for (int p = from; p <= to; ++p)
        positions.push_back(p);
    return "";
}

}  // namespace

int runQueryCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    TQueryArgs q;
    std::vector<int> positions;
    std::string problem = parseArgs(args, q);
    // Positions are parsed only without a definition; `parseArgs` has already rejected
    // `--positions` with one.
    if (problem.empty() && q.definitionFile.empty()) problem = parsePositions(q, positions);
    if (!problem.empty()) {
        err << "corvex-cli: " << problem << "\n"
            << "Try 'corvex-cli --help'.\n";
        return 2;
    }
    std::error_code ec;
    // Using the error-code form of the check means a missing or unreadable path is reported rather
    // than thrown.
    if (!fs::is_regular_file(q.document, ec)) {
        err << "corvex-cli: no such document: " << q.document << "\n";
        return 2;
    }
    TQueryDefinition definition;
    if (!q.definitionFile.empty()) {
        // The definition is read in binary and parsed before any folder is prepared, so a bad
        // definition costs nothing.
        std::ifstream in(q.definitionFile, std::ios::binary);
        if (!in) {
            err << "corvex-cli: cannot read " << q.definitionFile << "\n";
            return 2;
        }
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        try {
            definition = TQueryDefinition::parse(text);
        } catch (const EQueryDefinition& e) {
            err << "corvex-cli: " << q.definitionFile << ": " << e.what() << "\n";
            return 2;
        }
    }

    // The prompter is declared before `dm`, so it outlives the module that holds a pointer to it.
    TQueryPrompter prompter(err);
    TDataModule1 dm(programFolder());
    dm.setPrompter(&prompter);
    try {
        dm.prepareFolders();
    } catch (const std::exception& e) {
        err << "corvex-cli: " << e.what() << "\n";
        return 2;
    }
    dm.readAllSettings();
    // The run folder goes when the command ends.
    TKeywordQuery query;
    // The guard is declared after `dm` and `query`, so it runs before they are destroyed, on every
    // return below and on exceptions. It closes the tables before it removes their files.
    struct TCleanup {
        TDataModule1& dm;
        TKeywordQuery& query;
        ~TCleanup() {
            query.closeTable();
            dm.document().closeTables();
            dm.document().clearRunFolder();
            std::error_code e;
            std::filesystem::remove_all(dm.document().runFolder().runFolder() / "temp", e);
            dm.document().runFolder().removeAtExit();
        }
    } cleanup{dm, query};

    try {
        // Extracted and checked as the window opens a document; without a person to ask, a
        // damaged member ends it.
        unpackDocument(q.document, dm.document().runFolder().runFolder());
        dm.document().openHitTable();
        // Only rows marked `ifFile` are mapped. A file id missing from the map reads as an empty
        // path, because `operator[]` inserts a default entry.
        std::map<std::int64_t, std::string> paths;
        if (fs::exists(dm.document().runFolder().runFolder() / TFileInfoTable::kFileName, ec)) {
            dm.document().openFileInfoTable();
            for (const auto& f : dm.document().fileInfoTable().rows())
                if (f.ifFile) paths[f.id] = f.fileName;
        }
        // The document's encoding: its words are folded and shown in it, the words typed become
        // its bytes, and a saved query result keeps its record.
        const fs::path infoFile = dm.document().runFolder().infoPath();
        if (fs::exists(infoFile, ec)) dm.document().documentInfo().load(infoFile);
        // The document's recorded encoding is used when it has one; the TextEncoding setting is
        // passed as the fallback.
        const TTextEncoding encoding = dm.document().textEncoding(dm.settings().textEncoding());

        query.setRunFolder(dm.document().runFolder().runFolder());
        query.setEncoding(encoding);
        query.setConceptDictionary(dm.programFolder(), prompter);
        std::int64_t lines = 0;
        if (q.hasWords) {
            std::vector<std::string> words;
            for (const auto& w : q.words)
                words.push_back(utf8ToBytes(w, encoding));
            lines = query.queryFromMarkedItems({TCountKind::Word, positions, {}}, words, "", false);
        } else if (q.hasPattern) {
            // The pattern is converted and folded before its words are counted. "a b c" therefore
            // needs a span of exactly three positions.
            std::string pattern = utf8ToBytes(q.pattern, encoding);
            foldCountedWord(pattern, encoding);
            const std::size_t words = patternWords(pattern).size();
            if (words != positions.size()) {
                err << "corvex-cli: the pattern has " << words << " word(s) but " << q.positions
                    << " spans " << positions.size() << " position(s)\n";
                return 2;
            }
            lines = query.queryFromItem({TCountKind::Pattern, positions, {}}, pattern);
        } else {
            query.setDefinition(definition);
            lines = query.run();
        }
        // A count of zero or less counts as no selection and gives exit status 1, with only
        // "Nothing Found." on `err`.
        if (lines <= 0) {
            err << "Nothing Found.\n";
            return 1;
        }

        // The rows are printed as they are read from the query's table, none held.
        if (q.format == "tsv") out << tsvHeader() << "\n";
        query.table().forEachRow([&](const TQueryResultRow& r) {
            if (q.format == "tsv" && q.utf8) {
                // As search prints it: the path is a file-system name, only the text is decoded.
                out << bytesToUtf8(tsvLine(r.hit, "", encoding), encoding)
                    << tsvField(pathToUtf8(paths[r.hit.fileId], encoding), TTextEncoding::Utf8)
                    << "\n";
                return;
            }
            const std::string line = q.format == "tsv"
                                         ? tsvLine(r.hit, paths[r.hit.fileId], encoding)
                                         : kwicLine(r.hit, 40, 80, encoding);
            out << (q.utf8 ? bytesToUtf8(line, encoding) : line) << "\n";
        });
        if (!q.saveTo.empty()) {
            // The query's table is closed before saving, because the save reads that table's file
            // by attaching it.
            query.closeTable();
            const fs::path target = q.saveTo;
            // The open document's hit count is passed so the info record can be restored to it
            // after the saved copy's line count has been written.
            saveQueryDocument(dm.document().runFolder(), dm.document().documentInfo(), target,
                              infoPathBytes(target.filename().string(), encoding),
                              dm.document().hitCount());
        }
        return 0;
    } catch (const ECptDicTranslator&) {
        return 2;  // its message is out already
    } catch (const std::exception& e) {
        // A damaged document's text names it and what is wrong.
        err << "corvex-cli: " << e.what() << "\n";
        return 2;
    }
}

}  // namespace corvex
