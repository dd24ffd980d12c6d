/*
 * Reads and edits INI text held either in a file or in a shared string, finding a key by walking
 * the lines, tracking the current section header and matching names with ASCII case folded. Reads
 * go through the index when one is attached, and otherwise through one findValue pass. Writes load
 * the whole text, locate the key's line with find (which keeps line offsets), splice in the new
 * text and hand it to replace. replace writes the file or string and resets the index, so the
 * index's next lookup rebuilds from what was written.
 */
#include "shell/IniFile.h"

#include <system_error>
#include <vector>

#include "engine/CharTable.h"
#include "shell/FileContent.h"

namespace corvex {

namespace fs = std::filesystem;

namespace {

// A line with its place in the content: write uses begin and end to cut the line out together with
// its line end, or to insert text right after it.
struct TLine {
    std::string_view text;  // without its line end
    std::size_t begin = 0;  // offset of the line in the file
    std::size_t end = 0;    // offset after its line end
};

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Empty content gives no lines, and a last line without '\n' still counts. For example, "a\r\nb"
// gives {"a", 0, 3} and {"b", 3, 4}.
std::vector<TLine> splitLines(std::string_view content) {
    std::vector<TLine> lines;
    std::size_t pos = 0;
    while (pos < content.size()) {
        std::size_t nl = content.find('\n', pos);
        const std::size_t next = nl == std::string_view::npos ? content.size() : nl + 1;
        std::size_t stop = nl == std::string_view::npos ? content.size() : nl;
        // One CR at the line's end is dropped whether or not an LF follows it; a CR anywhere else
        // stays in the text.
        if (stop > pos && content[stop - 1] == '\r') --stop;
        lines.push_back({content.substr(pos, stop - pos), pos, next});
        pos = next;
    }
    return lines;
}

// "[Name]" gives the trimmed name; other lines give nullopt.
std::optional<std::string_view> sectionName(std::string_view line) {
    // "[ Name ] x" gives "Name" and text after ']' is ignored; without a ']' the rest of the line
    // is the name, so "[abc" names section "abc".
    line = trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    line.remove_prefix(1);
    const std::size_t close = line.find(']');
    return trim(close == std::string_view::npos ? line : line.substr(0, close));
}

struct TFound {
    std::vector<TLine> lines;
    std::optional<std::size_t> key;  // index of the key's line
    std::optional<std::string_view> value;
};

// Works like findValue but keeps every line and stops at the first match, so write can splice at
// that line's offsets. When nothing matches, lines still hold the whole file for
// lastLineOfSection. inSection is recomputed at every header, so a repeated section of the same
// name is searched too.
TFound find(std::string_view content, std::string_view section, std::string_view key) {
    TFound f;
    f.lines = splitLines(content);
    bool inSection = false;
    for (std::size_t i = 0; i < f.lines.size(); ++i) {
        const std::string_view text = f.lines[i].text;
        if (auto name = sectionName(text)) {
            inSection = TIniFile::sameName(*name, section);
            continue;
        }
        if (!inSection) continue;
        // A line without '=' is skipped. The name is the text before the first '=', so a value may
        // itself contain '='.
        const std::size_t eq = text.find('=');
        if (eq != std::string_view::npos && TIniFile::sameName(trim(text.substr(0, eq)), key)) {
            f.key = i;
            f.value = trim(text.substr(eq + 1));
            return f;
        }
    }
    return f;
}

// The value of the first matching key, found in one pass without keeping the lines (settings
// are read one key at a time, a hundred and more at start-up).
std::optional<std::string_view> findValue(std::string_view content, std::string_view section,
                                          std::string_view key) {
    bool inSection = false;
    // The line splitting is the same as in splitLines, done inline so no vector is built.
    for (std::size_t pos = 0; pos < content.size();) {
        const std::size_t nl = content.find('\n', pos);
        const std::size_t next = nl == std::string_view::npos ? content.size() : nl + 1;
        std::size_t stop = nl == std::string_view::npos ? content.size() : nl;
        if (stop > pos && content[stop - 1] == '\r') --stop;
        const std::string_view text = content.substr(pos, stop - pos);
        pos = next;
        if (auto name = sectionName(text)) {
            inSection = TIniFile::sameName(*name, section);
            continue;
        }
        if (!inSection) continue;
        const std::size_t eq = text.find('=');
        if (eq != std::string_view::npos && TIniFile::sameName(trim(text.substr(0, eq)), key))
            return trim(text.substr(eq + 1));
    }
    return std::nullopt;
}

// A section or key name as TIniFile::sameName compares it: ASCII letters folded, a double-byte
// character kept as it is.
void appendFolded(std::string& out, std::string_view name) {
    // Folds exactly as sameName compares, so two names that sameName calls equal give the same
    // index key. A lead byte in the last position is treated as a single byte.
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (isLeadByte(c) && i + 1 < name.size()) {
            out += c;
            out += name[++i];
            continue;
        }
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    }
}

// The NUL keeps ("ab", "c") and ("a", "bc") apart as two keys.
std::string indexKey(std::string_view section, std::string_view key) {
    std::string out;
    out.reserve(section.size() + key.size() + 1);
    appendFolded(out, section);
    out += '\0';
    appendFolded(out, key);
    return out;
}

// The last non-blank line of the first section named `section`, or nullopt.
std::optional<std::size_t> lastLineOfSection(const std::vector<TLine>& lines,
                                             std::string_view section) {
    // The matching header itself counts as the last line, so a key added to an empty section goes
    // right under its header. Blank lines at the section's end are passed over.
    std::optional<std::size_t> last;
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (auto name = sectionName(lines[i].text)) {
            if (last) return last;  // the first matching section has ended
            inSection = TIniFile::sameName(*name, section);
            if (inSection) last = i;
            continue;
        }
        if (inSection && !trim(lines[i].text).empty()) last = i;
    }
    return last;
}

// Only std::system_error is turned into EIniFile with the path and the system's message; other
// exceptions pass through unchanged.
void replaceFile(const fs::path& path, const std::string& content) {
    try {
        replaceFileContent(path, content);
    } catch (const std::system_error& e) {
        throw EIniFile("Unable to write to " + path.string() + ": " + e.code().message());
    }
}

// For example, "a\r\nb\0c" becomes "a  b".
std::string cleanValue(std::string_view value) {
    const std::size_t nul = value.find('\0');
    std::string v(value.substr(0, nul));
    for (char& c : v)
        if (c == '\r' || c == '\n') c = ' ';
    return v;
}

}  // namespace

// The entries hold offsets into the old content, so they are dropped here; build runs again on the
// next find.
void TIniFile::TIndex::reset(std::string content) {
    m_content = std::move(content);
    m_values.clear();
    m_built = false;
}

// Every line with '=' under any header becomes an entry, and lines before the first header are
// ignored. emplace leaves an existing entry in place, so the first duplicate wins, also across
// repeated sections. Values are stored as an offset and a length into m_content, so they stay
// valid until reset replaces it.
void TIniFile::TIndex::build() const {
    m_built = true;
    const std::string_view text = m_content;
    // The lines as findValue walks them; the first key of a name in a section of a name wins.
    std::string section;
    bool inSection = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t nl = text.find('\n', pos);
        const std::size_t next = nl == std::string_view::npos ? text.size() : nl + 1;
        std::size_t stop = nl == std::string_view::npos ? text.size() : nl;
        if (stop > pos && text[stop - 1] == '\r') --stop;
        const std::string_view line = text.substr(pos, stop - pos);
        pos = next;
        if (auto name = sectionName(line)) {
            section.assign(*name);
            inSection = true;
            continue;
        }
        if (!inSection) continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view value = trim(line.substr(eq + 1));
        m_values.emplace(
            indexKey(section, trim(line.substr(0, eq))),
            std::make_pair(static_cast<std::size_t>(value.data() - text.data()), value.size()));
    }
}

std::optional<std::string_view> TIniFile::TIndex::find(std::string_view section,
                                                       std::string_view key) const {
    // The index is built on the first lookup. The returned view points into m_content and lasts
    // only until the next reset.
    if (!m_built) build();
    const auto it = m_values.find(indexKey(section, key));
    if (it == m_values.end()) return std::nullopt;
    return std::string_view(m_content).substr(it->second.first, it->second.second);
}

TIniFile TIniFile::indexed() const {
    TIniFile copy = *this;
    // The copy keeps the same path or memory string. A file that cannot be read is indexed as
    // empty.
    copy.m_index = std::make_shared<TIndex>(load().value_or(std::string()));
    return copy;
}

std::optional<std::string> TIniFile::load() const {
    if (m_memory) return *m_memory;
    return readFileContent(m_path);
}

// When replaceFile throws, the index is not reset and keeps the previous content. Otherwise it is
// reset to exactly the text written here, without reading the file again.
void TIniFile::replace(const std::string& content) {
    if (m_memory)
        *m_memory = content;
    else
        replaceFile(m_path, content);
    if (m_index) m_index->reset(content);
}

// Names of different lengths differ. The lead-byte test looks at a only; a second byte that
// differs then fails the exact comparison. For example, "Key" and "KEY" are equal.
bool TIniFile::sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = a[i], y = b[i];
        if (isLeadByte(x) && i + 1 < a.size()) {
            // A double-byte character compares exactly: its trail byte may look like a letter.
            if (x != y || a[i + 1] != b[i + 1]) return false;
            ++i;
            continue;
        }
        const auto lx = (x >= 'A' && x <= 'Z') ? static_cast<char>(x + 32) : x;
        const auto ly = (y >= 'A' && y <= 'Z') ? static_cast<char>(y + 32) : y;
        if (lx != ly) return false;
    }
    return true;
}

// Text in memory is searched in place; a file is loaded into a local copy, and an unreadable file
// gives nullopt. The value is copied out because its view points into that copy or into the index.
std::optional<std::string> TIniFile::read(std::string_view section, std::string_view key) const {
    std::optional<std::string_view> value;
    std::optional<std::string> content;
    if (m_index) {
        value = m_index->find(section, key);
    } else if (m_memory) {
        value = findValue(*m_memory, section, key);
    } else {
        content = load();
        if (!content) return std::nullopt;
        value = findValue(*content, section, key);
    }
    if (!value) return std::nullopt;
    return std::string(*value);
}

std::string TIniFile::readString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
    auto v = read(section, key);
    return v ? std::move(*v) : std::string(defaultValue);
}

// The new line uses the key as given (not trimmed or folded) and ends in CR LF; a missing file is
// treated as empty. For example, "[A]\r\nx=1" with y=2 written gives "[A]\r\nx=1\r\ny=2\r\n".
void TIniFile::write(std::string_view section, std::string_view key, std::string_view value) {
    const std::string content = load().value_or(std::string());
    const TFound f = find(content, section, key);
    const std::string line = std::string(key) + "=" + cleanValue(value) + "\r\n";
    std::string out;
    if (f.key) {
        const TLine& l = f.lines[*f.key];
        out = content.substr(0, l.begin) + line + content.substr(l.end);
    } else if (const auto last = lastLineOfSection(f.lines, section)) {
        const TLine& l = f.lines[*last];
        std::string head = content.substr(0, l.end);
        if (head.empty() || head.back() != '\n') head += "\r\n";  // the line had no line end
        out = head + line + content.substr(l.end);
    } else {
        out = content;
        // Keeps the new header from running onto a last line that has no line end.
        if (!out.empty() && out.back() != '\n') out += "\r\n";
        out += "[" + std::string(section) + "]\r\n" + line;
    }
    replace(out);
}

void TIniFile::deleteKey(std::string_view section, std::string_view key) {
    // A key the reading does not hold needs no pass over the file.
    if (m_index && !m_index->find(section, key)) return;
    // Even when the index holds the key, the text is loaded again so the offsets of the line come
    // from the current content. The line is removed together with its line end.
    const auto content = load();
    if (!content) return;
    const TFound f = find(*content, section, key);
    if (!f.key) return;
    const TLine& l = f.lines[*f.key];
    replace(content->substr(0, l.begin) + content->substr(l.end));
}

}  // namespace corvex
