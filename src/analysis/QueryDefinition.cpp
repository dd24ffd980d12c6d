/*
 * Reads and writes a query definition held as INI-shaped text and edits its tree of rows. parse
 * splits the text into sections keyed by lower-case name, and TReader then walks down from [Row]:
 * a bracket section gives RowType=1, a LinkType and RowCount children named by its own name plus
 * 1, 2 and so on, with bracket children ending in "."; a condition names a field and an operator
 * that field must offer. text writes the same section layout with CR LF line ends. Rows are
 * addressed by paths of child indices from the root, and rowAt, place and deleteRow work on those
 * paths.
 */
#include "analysis/QueryDefinition.h"

#include <charconv>
#include <map>

namespace corvex {

namespace {

// Brackets deeper than this are refused when read: nobody builds them by hand, and a hostile
// text must not exhaust the stack.
constexpr std::size_t kMaxDepth = 64;

// Only A to Z are lowered and every other byte stays as it is, so names match case-insensitively
// only in ASCII.
std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

// Only spaces and tabs are trimmed; the CR of a CR LF line end is removed separately.
std::string_view trimSpaces(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The sections of an INI-shaped text, by lower-case name; keys by lower-case name.
struct TSection {
    std::string name;  // as written
    // Keys are held in lower case, and values keep exactly what followed the "=", spaces included.
    std::map<std::string, std::string> keys;

    const std::string* find(std::string_view key) const {
        auto it = keys.find(lowerAscii(key));
        return it == keys.end() ? nullptr : &it->second;
    }
};

// Lines split at LF and are counted from 1 for the messages, blank and ';' comment lines included.
// A key line before the first section throws, a repeated key keeps the last value, and two
// sections differing only in case throw.
std::map<std::string, TSection> readSections(std::string_view text) {
    std::map<std::string, TSection> sections;
    TSection* current = nullptr;
    std::size_t lineNo = 0;
    while (!text.empty()) {
        ++lineNo;
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without LF is still read; a text that ends in LF adds no empty line, because
        // the loop stops when nothing is left.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view bare = trimSpaces(line);
        if (bare.empty() || bare.front() == ';') continue;
        if (bare.front() == '[') {
            // A lone "[" fails this test as well, so the name taken below always lies between two
            // brackets; "[]" gives an empty name.
            if (bare.back() != ']')
                throw EQueryDefinition("line " + std::to_string(lineNo) + ": unclosed section");
            const std::string name(trimSpaces(bare.substr(1, bare.size() - 2)));
            auto [it, added] = sections.try_emplace(lowerAscii(name));
            if (!added)
                throw EQueryDefinition("line " + std::to_string(lineNo) + ": section [" + name +
                                       "] appears twice");
            it->second.name = name;
            current = &it->second;
            continue;
        }
        // The key is found in the untrimmed line: "a = b=c" gives the key "a" and the value "
        // b=c".
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || !current)
            throw EQueryDefinition("line " + std::to_string(lineNo) + ": not a key line");
        current->keys[lowerAscii(trimSpaces(line.substr(0, eq)))] =
            std::string(line.substr(eq + 1));
    }
    return sections;
}

int readNumber(const TSection& s, std::string_view key, int lo, int hi) {
    const std::string* v = s.find(key);
    if (!v) throw EQueryDefinition("[" + s.name + "]: " + std::string(key) + "= is missing");
    const std::string_view t = trimSpaces(*v);
    int n = 0;
    // The whole trimmed value must be a decimal number: "1x", "" and "+1" fail, and " 1 " reads as
    // 1.
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (ec != std::errc() || p != t.data() + t.size() || n < lo || n > hi)
        throw EQueryDefinition("[" + s.name + "]: " + std::string(key) + "=" + *v +
                               " is not a number from " + std::to_string(lo) + " to " +
                               std::to_string(hi));
    return n;
}

class TReader {
  public:
    explicit TReader(const std::map<std::string, TSection>& sections) : m_sections(sections) {}

    const TSection* section(const std::string& name) const {
        auto it = m_sections.find(lowerAscii(name));
        return it == m_sections.end() ? nullptr : &it->second;
    }

    // A bracket whose children are named prefix + 1, prefix + 2, ...
    TQueryRow group(const TSection& s, const std::string& prefix, std::size_t depth) const {
        // A bracket at depth 64 is still read; the next level down throws, which bounds the
        // recursion.
        if (depth > kMaxDepth) throw EQueryDefinition("[" + s.name + "]: brackets nest too deep");
        if (readNumber(s, "RowType", 0, 1) != 1)
            throw EQueryDefinition("[" + s.name + "]: RowType=1 expected");
        TQueryRow g = TQueryRow::group(static_cast<TLinkType>(readNumber(s, "LinkType", 0, 3)));
        // Every child up to RowCount must exist; sections past the count, or never reached from
        // [Row], are ignored.
        const int count = readNumber(s, "RowCount", 0, 1 << 20);
        for (int i = 1; i <= count; ++i) {
            const std::string name = prefix + std::to_string(i);
            // For the prefix "Row" and i = 2, the section "Row2." is tried first, and it must be a
            // bracket; otherwise "Row2" is read by its own RowType, and a bracket found there gets
            // the children "Row2.1", "Row2.2" and so on.
            if (const TSection* sub = section(name + ".")) {
                g.rows.push_back(group(*sub, name + ".", depth + 1));
            } else if (const TSection* row = section(name)) {
                if (readNumber(*row, "RowType", 0, 1) == 1)
                    g.rows.push_back(group(*row, name + ".", depth + 1));
                else
                    g.rows.push_back(condition(*row));
            } else {
                throw EQueryDefinition("[" + s.name + "]: RowCount=" + std::to_string(count) +
                                       " but section [" + name + "] is missing");
            }
        }
        return g;
    }

    TQueryRow condition(const TSection& s) const {
        TQueryRow c;
        const TQueryField* field = nullptr;
        // When both keys are present, FldName wins; only FieldID sets byFieldId, so that writing
        // the row again keeps that form.
        if (const std::string* name = s.find("FldName")) {
            field = TQueryStructure::fieldByName(trimSpaces(*name));
            if (!field) throw EQueryDefinition("[" + s.name + "]: unknown field " + *name);
        } else if (s.find("FieldID")) {
            const int id = readNumber(s, "FieldID", 0, 1 << 20);
            field = TQueryStructure::fieldById(id);
            if (!field)
                throw EQueryDefinition("[" + s.name + "]: unknown field identifier " +
                                       std::to_string(id));
            c.byFieldId = true;
        } else {
            throw EQueryDefinition("[" + s.name + "]: FldName= or FieldID= is missing");
        }
        c.fieldId = field->id;
        const std::string* opName = s.find("Operator");
        if (!opName) throw EQueryDefinition("[" + s.name + "]: Operator= is missing");
        const auto op = TQueryStructure::operatorByName(trimSpaces(*opName));
        if (!op) throw EQueryDefinition("[" + s.name + "]: unknown operator " + *opName);
        if (!field->offers(*op))
            throw EQueryDefinition("[" + s.name + "]: the operator " + *opName +
                                   " does not apply to the field " + field->caption);
        c.op = *op;
        // Values and captions are kept as written, untrimmed; a missing key leaves the row's
        // default.
        if (const std::string* v = s.find("Value1")) c.value1 = *v;
        if (const std::string* v = s.find("Value2")) c.value2 = *v;
        if (const std::string* v = s.find("Caption1")) c.caption1 = *v;
        if (const std::string* v = s.find("Caption2")) c.caption2 = *v;
        return c;
    }

  private:
    const std::map<std::string, TSection>& m_sections;
};

// A value stays on its line.
std::string oneLine(const std::string& v) {
    // CR and LF become spaces, so a written value cannot start a new line or a new section.
    std::string out = v;
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

// Recursive: the root is named "Row", a bracket child is named by its parent plus its index plus
// ".", and a condition without the dot; the root's second child, if a bracket, is "Row2." and its
// first condition "Row2.1".
void writeRow(std::string& out, const TQueryRow& row, const std::string& name) {
    auto line = [&out](const std::string& l) {
        out += l;
        out += "\r\n";
    };
    line("[" + name + "]");
    if (row.isGroup) {
        line("RowType=1");
        line("LinkType=" + std::to_string(static_cast<int>(row.link)));
        line("RowCount=" + std::to_string(row.rows.size()));
        line("");
        // A bracket's children extend its section name, which ends in "." ("Row" for the root).
        for (std::size_t i = 0; i < row.rows.size(); ++i) {
            const TQueryRow& child = row.rows[i];
            std::string childName = name + std::to_string(i + 1);
            if (child.isGroup) childName += ".";
            writeRow(out, child, childName);
        }
        return;
    }
    const TQueryField& f = row.field();
    line("RowType=0");
    // A field with no field name can only be written by its identifier.
    if (row.byFieldId || f.fieldName.empty())
        line("FieldID=" + std::to_string(f.id));
    else
        line("FldName=" + std::string(TQueryStructure::kMainTable) + "." + f.fieldName);
    line(std::string("Operator=") + TQueryStructure::info(row.op).name);
    line("Value1=" + oneLine(row.value1));
    // Captions are written only when they are set; the values are always written, even when empty.
    if (row.caption1) line("Caption1=" + oneLine(*row.caption1));
    line("Value2=" + oneLine(row.value2));
    if (row.caption2) line("Caption2=" + oneLine(*row.caption2));
    line("");
}

// True once any condition appears at any depth; brackets that hold only empty brackets count as
// none.
bool anyCondition(const TQueryRow& r) {
    if (!r.isGroup) return true;
    for (const auto& c : r.rows)
        if (anyCondition(c)) return true;
    return false;
}

// Visits the tree in pre-order, root first with the empty path; each visit copies the path and
// points into the tree, so the pointers hold only until the tree changes.
void walkRows(const TQueryRow& r, TRowPath& path, std::vector<TQueryDefinition::TVisit>& out) {
    out.push_back({path, &r});
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        path.push_back(i);
        walkRows(r.rows[i], path, out);
        path.pop_back();
    }
}

}  // namespace

const char* linkWord(TLinkType link) {
    switch (link) {
        case TLinkType::All:
            return "all";
        case TLinkType::Any:
            return "any";
        case TLinkType::None:
            return "none";
        case TLinkType::NotAll:
            return "not all";
    }
    // Reached only by a value outside the four named links.
    return "all";
}

const TQueryField& TQueryRow::field() const {
    const TQueryField* f = TQueryStructure::fieldById(fieldId);
    // An unknown identifier falls back to the first field.
    return f ? *f : TQueryStructure::fields().front();
}

bool TQueryDefinition::hasConditions() const {
    return anyCondition(m_root);
}

TQueryDefinition TQueryDefinition::parse(std::string_view text) {
    const auto sections = readSections(text);
    TReader reader(sections);
    const TSection* main = reader.section("Main");
    if (!main) throw EQueryDefinition("not a query definition: the section [Main] is missing");
    // MainTable is optional; when present it must match after trimming, ignoring ASCII case.
    if (const std::string* table = main->find("MainTable");
        table && lowerAscii(trimSpaces(*table)) != lowerAscii(TQueryStructure::kMainTableFile))
        throw EQueryDefinition("[Main]: the main table must be " +
                               std::string(TQueryStructure::kMainTableFile) + ", not " + *table);
    const TSection* root = reader.section("Row");
    if (!root) throw EQueryDefinition("the section [Row] is missing");
    TQueryDefinition d;
    if (const std::string* name = main->find("QueryName")) d.m_queryName = *name;
    // The root's children are then looked up as "Row1", "Row1." and so on.
    d.m_root = reader.group(*root, "Row", 0);
    return d;
}

std::string TQueryDefinition::text() const {
    std::string out;
    out += "[Main]\r\n";
    out += "QueryName=" + oneLine(m_queryName) + "\r\n";
    out += std::string("Version=") + kVersion + "\r\n";
    out += std::string("MainTable=") + TQueryStructure::kMainTableFile + "\r\n";
    // Both counts are always written as 0.
    out += "RFieldCount=0\r\n";
    out += "\r\n";
    out += "[RFields]\r\n";
    out += "Count=0\r\n";
    out += "\r\n";
    writeRow(out, m_root, "Row");
    return out;
}

// The empty path is the root; nullptr comes back when an index runs past a bracket's children or
// steps into a condition.
TQueryRow* TQueryDefinition::rowAt(const TRowPath& path) {
    TQueryRow* r = &m_root;
    for (std::size_t i : path) {
        if (!r->isGroup || i >= r->rows.size()) return nullptr;
        r = &r->rows[i];
    }
    return r;
}

const TQueryRow* TQueryDefinition::rowAt(const TRowPath& path) const {
    // Uses the non-const walk, which only reads the tree.
    return const_cast<TQueryDefinition*>(this)->rowAt(path);
}

namespace {

// Puts the row into the current bracket, or after the current condition in its bracket.
TRowPath place(TQueryDefinition& d, const TRowPath& current, TQueryRow row) {
    TQueryRow* at = d.rowAt(current);
    // A path that leads nowhere falls back to the root.
    if (!at) at = &d.root();
    TRowPath path = at == &d.root() ? TRowPath{} : current;
    // Into a bracket the row goes as the last child; after a condition it is inserted right behind
    // it, so with current {1, 0} it lands at {1, 1} and the later siblings move down one.
    if (at->isGroup) {
        at->rows.push_back(std::move(row));
        path.push_back(at->rows.size() - 1);
        return path;
    }
    TRowPath parentPath(path.begin(), path.end() - 1);
    TQueryRow* parent = d.rowAt(parentPath);
    const std::size_t index = path.back() + 1;
    parent->rows.insert(parent->rows.begin() + static_cast<std::ptrdiff_t>(index), std::move(row));
    parentPath.push_back(index);
    return parentPath;
}

TQueryRow newCondition() {
    // A new condition takes the first field and that field's first operator.
    const TQueryField& f = TQueryStructure::fields().front();
    return TQueryRow::condition(f.id, f.operators.front());
}

}  // namespace

TRowPath TQueryDefinition::addCondition(const TRowPath& current) {
    return place(*this, current, newCondition());
}

TRowPath TQueryDefinition::addBracket(const TRowPath& current) {
    TQueryRow bracket = TQueryRow::group(TLinkType::All);
    bracket.rows.push_back(newCondition());
    TRowPath path = place(*this, current, std::move(bracket));
    // The path returned points at the bracket's own first condition, not at the bracket.
    path.push_back(0);
    return path;
}

TRowPath TQueryDefinition::deleteRow(const TRowPath& current) {
    // The root's empty path and paths leading nowhere delete nothing and give the empty path.
    if (current.empty() || !rowAt(current)) return {};
    TRowPath path = current;
    for (;;) {
        const std::size_t index = path.back();
        path.pop_back();  // now the bracket's path
        TQueryRow* parent = rowAt(path);
        parent->rows.erase(parent->rows.begin() + static_cast<std::ptrdiff_t>(index));
        if (!parent->rows.empty()) {
            // The path moves to the row that now holds the same index or, when the last row went,
            // to the new last row.
            path.push_back(std::min(index, parent->rows.size() - 1));
            return path;
        }
        // Otherwise the emptied bracket is erased in the next round: deleting {2, 0}, the only
        // child of {2}, also erases {2}.
        if (path.empty()) return path;  // the root may be empty
        // An empty bracket goes too.
    }
}

void TQueryDefinition::setField(TQueryRow& condition, int fieldId) {
    const TQueryField* f = TQueryStructure::fieldById(fieldId);
    // Unknown fields and brackets are left as they are.
    if (!f || condition.isGroup) return;
    condition.fieldId = fieldId;
    // The operator is kept when the new field offers it, otherwise the field's first operator is
    // taken.
    if (!f->offers(condition.op)) condition.op = f->operators.front();
}

std::vector<TQueryDefinition::TVisit> TQueryDefinition::walk() const {
    std::vector<TVisit> out;
    TRowPath path;
    walkRows(m_root, path, out);
    return out;
}

}  // namespace corvex
