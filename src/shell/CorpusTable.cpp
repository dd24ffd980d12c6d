/*
 * Reads and writes the 36-row corpus table as comma-separated text: a header of quoted field
 * names, then one line per row whose string fields are quoted and %-escaped. parse starts from the
 * default rows and overlays each line whose FunctionKey names a slot, finding columns by header
 * name. format writes the fields in kFieldNames order, cutting strings to their sizes.
 * loadOrCreate and save move that text to and from the file; copyText and shownEncoding work on
 * the rows held in m_rows.
 */
#include "shell/CorpusTable.h"

#include <cerrno>
#include <system_error>

#include "common/CorpusText.h"
#include "shell/FileContent.h"
#include "shell/IniFile.h"
#include "shell/RegFiler.h"

namespace corvex {

// The index of each name is its TField value; it also indexes the column array in parse and orders
// the header that format writes.
const std::array<const char*, 10> TCorpusTable::kFieldNames = {
    "ID",        "FunctionKey", "ButtonCaption", "FileFolderName", "ScanBlock",
    "Subfolder", "Selected",    "GenreColor",    "Order",          "CorpusINIFileName"};

namespace {

// Values must stay in kFieldNames order, since each one indexes both that array and parse's column
// array.
enum TField {
    kId,
    kFunctionKey,
    kButtonCaption,
    kFileFolderName,
    kScanBlock,
    kSubfolder,
    kSelected,
    kGenreColor,
    kOrder,
    kCorpusINIFileName
};

constexpr std::size_t kSizeKey = TCorpusTable::kFunctionKeySize,
                      kSizeCaption = TCorpusTable::kButtonCaptionSize,
                      kSizeFolder = TCorpusTable::kFileFolderNameSize,
                      kSizeScanBlock = TCorpusTable::kScanBlockSize,
                      kSizeGenre = TCorpusTable::kGenreColorSize,
                      kSizeIni = TCorpusTable::kCorpusINIFileNameSize;

// Cuts through cutToSize, so a Shift-JIS double-byte character is never split in two.
std::string cut(std::string s, std::size_t n) {
    return cutToSize(std::move(s), n);
}

// A null value stays null, which keeps "absent" apart from "empty" on output.
std::optional<std::string> cut(std::optional<std::string> s, std::size_t n) {
    if (s) *s = cut(std::move(*s), n);
    return s;
}

// %-codes hide NUL, LF, CR and the percent sign, so a field stays on one line; quotes are doubled
// for splitFields. Example: a"b%c becomes a""b%%c.
std::string escape(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '\0':
                out += "%0";
                break;
            case '\n':
                out += "%n";
                break;
            case '\r':
                out += "%c";
                break;
            case '%':
                out += "%%";
                break;
            case '"':
                out += "\"\"";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

// Undoes escape's %-codes; splitFields has already undone doubled quotes. An unknown code such as
// %x, or a trailing %, is kept as is. Example: %%n gives %n, because the index skips past the
// second %.
std::string unescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 1 < s.size()) {
            const char n = s[i + 1];
            const char* rep = n == '0'   ? "\0"
                              : n == 'n' ? "\n"
                              : n == 'c' ? "\r"
                              : n == '%' ? "%"
                                         : nullptr;
            if (rep) {
                out.push_back(*rep);
                ++i;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

// Adds no escaping; callers pass escaped text.
std::string inQuotes(std::string_view v) {
    return "\"" + std::string(v) + "\"";
}

// Null gives an empty unquoted field, which splitFields reads back as null; an empty string gives
// "", which reads back as an empty string.
std::string stringField(const std::optional<std::string>& v) {
    return v ? inQuotes(escape(*v)) : std::string();
}

std::string boolText(bool b) {
    return b ? "True" : "False";
}

// The raw fields of one line: quoted ones with their doubled quotes undone, empty unquoted
// ones as null. A comma after the last field adds no field.
std::vector<std::optional<std::string>> splitFields(std::string_view line) {
    std::vector<std::optional<std::string>> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        // Quoted field: a doubled quote gives one quote, a single quote closes it, and any text
        // between the closing quote and the next comma is dropped. An unclosed quote takes the
        // rest of the line.
        if (line[pos] == '"') {
            std::string v;
            ++pos;
            while (pos < line.size()) {
                if (line[pos] == '"') {
                    if (pos + 1 < line.size() && line[pos + 1] == '"') {
                        v.push_back('"');
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                v.push_back(line[pos++]);
            }
            fields.push_back(std::move(v));
            const std::size_t comma = line.find(',', pos);
            pos = comma == std::string_view::npos ? line.size() : comma + 1;
        } else {
            const std::size_t comma = line.find(',', pos);
            const std::size_t stop = comma == std::string_view::npos ? line.size() : comma;
            const std::string_view raw = line.substr(pos, stop - pos);
            fields.push_back(raw.empty() ? std::nullopt : std::optional<std::string>(raw));
            pos = comma == std::string_view::npos ? line.size() : comma + 1;
        }
    }
    return fields;
}

// Matches True or False as TIniFile::sameName compares names; any other text gives null, just as a
// missing field does.
std::optional<bool> parseBool(const std::optional<std::string>& v) {
    if (!v) return std::nullopt;
    if (TIniFile::sameName(*v, "True")) return true;
    if (TIniFile::sameName(*v, "False")) return false;
    return std::nullopt;
}

}  // namespace

// Slots 0–11 are F1–F12, 12–23 Shift-F1 to Shift-F12, and 24–35 Ctrl-F1 to Ctrl-F12. Example: slot
// 25 gives prefix index 25/12 = 2, "Ctrl-", and key 25%12+1 = 2, so "Ctrl-F2".
std::string TCorpusTable::slotName(std::size_t slot) {
    static const char* prefixes[] = {"", "Shift-", "Ctrl-"};
    return std::string(prefixes[(slot / 12) % 3]) + "F" + std::to_string(slot % 12 + 1);
}

std::vector<TCorpusRow> TCorpusTable::defaultRows() {
    // Made once: every parse starts from them.
    static const std::vector<TCorpusRow> defaults = [] {
        std::vector<TCorpusRow> rows;
        rows.reserve(kSlotCount);
        for (std::size_t i = 0; i < kSlotCount; ++i) {
            TCorpusRow r;
            r.id = static_cast<std::int32_t>(i);
            r.functionKey = slotName(i);
            r.buttonCaption = "[" + r.functionKey + "]";
            r.fileFolderName = "";
            r.scanBlock = "Sentence";
            r.subfolder = false;
            r.selected = false;
            r.genreColor = "";
            rows.push_back(std::move(r));
        }
        return rows;
    }();
    return defaults;
}

// The header puts a comma after every name; splitFields ignores the trailing comma. Every line
// ends in CRLF.
std::string TCorpusTable::format(const std::vector<TCorpusRow>& rows) {
    std::string out;
    for (const char* name : kFieldNames)
        out += inQuotes(name) + ",";
    out += "\r\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TCorpusRow& r = rows[i];
        const std::string values[] = {
            inQuotes(std::to_string(r.id)),
            stringField(cut(r.functionKey, kSizeKey)),
            stringField(cut(r.buttonCaption, kSizeCaption)),
            stringField(cut(r.fileFolderName, kSizeFolder)),
            stringField(cut(r.scanBlock, kSizeScanBlock)),
            r.subfolder ? inQuotes(boolText(*r.subfolder)) : std::string(),
            inQuotes(boolText(r.selected)),
            stringField(cut(r.genreColor, kSizeGenre)),
            r.order ? inQuotes(std::to_string(*r.order)) : std::string(),
            stringField(cut(r.corpusINIFileName, kSizeIni)),
        };
        // Only the last field of the last row goes without a comma; every other data line ends in
        // one.
        const bool last = i + 1 == rows.size();
        for (std::size_t f = 0; f < std::size(values); ++f) {
            out += values[f];
            if (!(last && f + 1 == std::size(values))) out += ",";
        }
        out += "\r\n";
    }
    return out;
}

// Splits on LF and drops a trailing CR, so LF-only and CRLF files both read; empty text gives the
// defaults.
std::vector<TCorpusRow> TCorpusTable::parse(std::string_view text) {
    std::vector<TCorpusRow> rows = defaultRows();
    std::vector<std::string_view> lines;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = text.substr(pos, nl - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        pos = nl + 1;
    }
    if (lines.empty()) return rows;

    // Columns are found by their names, so a file with its fields in another order still reads.
    std::array<std::optional<std::size_t>, 10> column;
    const auto header = splitFields(lines[0]);
    // When a name appears twice in the header, its first column wins; unknown names are ignored.
    for (std::size_t c = 0; c < header.size(); ++c) {
        if (!header[c]) continue;
        for (std::size_t f = 0; f < kFieldNames.size(); ++f)
            if (!column[f] && TIniFile::sameName(*header[c], kFieldNames[f])) column[f] = c;
    }
    // Without a FunctionKey column no line can be placed, so the defaults stand.
    if (!column[kFunctionKey]) return rows;

    std::vector<bool> seen(kSlotCount, false);
    // A line is placed by its key text alone, compared exactly after unescaping and cutting; the
    // ID column plays no part. Lines with unknown keys, and repeats of a key already seen, are
    // skipped. Slots with no line keep their defaults.
    for (std::size_t l = 1; l < lines.size(); ++l) {
        const auto fields = splitFields(lines[l]);
        auto raw = [&](TField f) -> std::optional<std::string> {
            if (!column[f] || *column[f] >= fields.size()) return std::nullopt;
            return fields[*column[f]];
        };
        auto str = [&](TField f, std::size_t size) -> std::optional<std::string> {
            auto v = raw(f);
            if (v) v = cut(unescape(*v), size);
            return v;
        };
        const auto key = str(kFunctionKey, kSizeKey);
        if (!key) continue;
        static const std::vector<std::string> names = [] {
            std::vector<std::string> n;
            for (std::size_t s = 0; s < kSlotCount; ++s)
                n.push_back(slotName(s));
            return n;
        }();
        std::size_t slot = kSlotCount;
        for (std::size_t s = 0; s < kSlotCount; ++s)
            if (*key == names[s]) slot = s;
        if (slot == kSlotCount || seen[slot]) continue;
        seen[slot] = true;

        TCorpusRow& r = rows[slot];
        // ID and caption keep their defaults when missing or unreadable; the other fields are
        // overwritten, even with null.
        if (const auto id = raw(kId); id && strToInt32(*id)) r.id = *strToInt32(*id);
        if (auto caption = str(kButtonCaption, kSizeCaption)) r.buttonCaption = std::move(*caption);
        r.fileFolderName = str(kFileFolderName, kSizeFolder);
        r.scanBlock = str(kScanBlock, kSizeScanBlock);
        r.subfolder = parseBool(raw(kSubfolder));
        // A missing or unreadable Selected counts as false.
        r.selected = parseBool(raw(kSelected)).value_or(false);
        r.genreColor = str(kGenreColor, kSizeGenre);
        const auto order = raw(kOrder);
        // An Order that is not a number becomes null.
        r.order = order ? strToInt32(*order) : std::nullopt;
        r.corpusINIFileName = str(kCorpusINIFileName, kSizeIni);
    }
    return rows;
}

bool TCorpusTable::loadOrCreate(const std::filesystem::path& path) {
    const auto text = readFileContent(path);
    if (text) {
        m_rows = parse(*text);
        return true;
    }
    // errno is read straight after the failed read, before any other call can change it.
    const bool missing = errno == ENOENT;
    m_rows = defaultRows();
    // Only a missing file is written; after any other read error the defaults are used and the
    // file is left alone, and the function still returns true.
    if (missing) {
        try {
            save(path);
        } catch (const std::system_error&) {
            // The defaults serve this run; the next save reports the problem.
        }
    }
    return !missing;
}

void TCorpusTable::save(const std::filesystem::path& path) const {
    replaceFileContent(path, format(m_rows));
}

// The header has five columns, and each row ends in a tab. Values are written without escaping,
// and null fields stay empty.
std::string TCorpusTable::copyText() const {
    std::string out = "Function Key\tButton Caption\tFile/Folder Name\tScan Block\tSub Folder";
    for (const TCorpusRow& r : m_rows) {
        out += "\r\n" + r.functionKey + "\t" + r.buttonCaption + "\t" +
               r.fileFolderName.value_or("") + "\t" + r.scanBlock.value_or("") + "\t" +
               (r.subfolder ? boolText(*r.subfolder) : std::string()) + "\t";
    }
    return out;
}

// Every caption counts toward the vote, but a folder name only when it is not valid UTF-8;
// vote.decide weighs the tally against the setting.
TTextEncoding TCorpusTable::shownEncoding(TTextEncoding setting) const {
    TEncodingVote vote;
    for (const TCorpusRow& r : m_rows) {
        vote.add(r.buttonCaption);
        if (r.fileFolderName && !isUtf8(*r.fileFolderName)) vote.add(*r.fileFolderName);
    }
    return vote.decide(setting);
}

// Shortens s to the prefix that cutAtCharBoundary keeps under n bytes in Shift-JIS.
std::string cutToSize(std::string s, std::size_t n) {
    s.resize(cutAtCharBoundary(s, n, TTextEncoding::ShiftJIS).size());
    return s;
}

std::string corpusFolderMask(const std::string& folder) {
    if (!folder.empty() && folder.back() == '/') return folder + "*.*";
    return folder + "/*.*";
}

}  // namespace corvex
