/*
 * Keeps the document information as a tree of top-level sections whose nodes each carry a name in
 * value 0 and a value in value 1. Lookups by section always take the first section with that name.
 * hasEntry, addEntry and entryValue look only at its direct children, while setEntry searches
 * deeper and can reach into later sections. The tree is read and written whole through
 * TTreeStream, and copyText flattens it into text with one line per section and entry.
 */
#include "shell/DocumentInfo.h"

namespace corvex {

namespace {

// Every node made here gets exactly two values, so value(1) and values[1] exist; addEntry relies
// on that when it writes values[1] directly.
TTreeNode node(std::int32_t image, std::string name) {
    TTreeNode n;
    n.imageIndex = image;
    n.values = {std::move(name), std::string()};
    return n;
}

// Each key becomes an entry with image 4 and an empty value; the section's own value starts empty
// too.
TTreeNode makeSection(std::int32_t image, std::string name,
                      std::initializer_list<const char*> keys) {
    TTreeNode s = node(image, std::move(name));
    for (const char* k : keys)
        s.children.push_back(node(TDocumentInfo::kEntryImage, k));
    return s;
}

// Depth-first walk from `from` on: the section's own entries first, then the later sections.
TTreeNode* findAfter(TTree& tree, std::size_t from, std::string_view key) {
    struct TWalk {
        std::string_view key;
        TTreeNode* visit(TTreeNode& n) {
            for (TTreeNode& c : n.children) {
                if (c.value(0) == key) return &c;
                if (TTreeNode* f = visit(c)) return f;
            }
            return nullptr;
        }
    } walk{key};
    // For the starting section only its descendants are searched, never its own name; each later
    // section is matched first by its own name, then through its descendants. Example: searching
    // "Scan Block" from "Primary Keyword", which lacks it, finds the entry under "Secondary
    // Keyword".
    for (std::size_t i = from; i < tree.size(); ++i) {
        if (i > from && tree[i].value(0) == key) return &tree[i];
        if (TTreeNode* f = walk.visit(tree[i])) return f;
    }
    return nullptr;
}

}  // namespace

TTree TDocumentInfo::templateTree() {
    return {
        makeSection(0, "Search Result", {"Number of Lines", "CVX File Name"}),
        makeSection(5, "Language", {}),
        makeSection(3, "Primary Keyword", {"Search String", "As Word", "Case Insensitive"}),
        makeSection(3, "Secondary Keyword",
                    {"Search String", "As Word", "Case Insensitive", "Scan Block", "Scan Range",
                     "Scan Direction", "NOT Search"}),
        makeSection(1, "Corpora", {}),
    };
}

TTreeNode* TDocumentInfo::section(std::string_view name) {
    for (TTreeNode& n : m_tree)
        if (n.value(0) == name) return &n;
    return nullptr;
}

const TTreeNode* TDocumentInfo::section(std::string_view name) const {
    for (const TTreeNode& n : m_tree)
        if (n.value(0) == name) return &n;
    return nullptr;
}

void TDocumentInfo::setEntry(std::string_view sectionName, std::string_view key,
                             std::string value) {
    // Only the first section with the name counts: the loop returns after it whether or not the
    // key was found.
    for (std::size_t i = 0; i < m_tree.size(); ++i) {
        if (m_tree[i].value(0) != sectionName) continue;
        if (TTreeNode* n = findAfter(m_tree, i, key)) n->setValue(1, std::move(value));
        return;
    }
}

void TDocumentInfo::setSectionValue(std::string_view name, std::string value) {
    if (TTreeNode* s = section(name)) s->setValue(1, std::move(value));
}

// Unlike setEntry, only the section's direct children are compared, so a deeper node or a key of a
// later section is not seen.
bool TDocumentInfo::hasEntry(std::string_view name, std::string_view key) const {
    const TTreeNode* s = section(name);
    if (!s) return false;
    for (const TTreeNode& c : s->children)
        if (c.value(0) == key) return true;
    return false;
}

void TDocumentInfo::addEntry(std::string_view name, std::string key, std::string value) {
    TTreeNode* s = section(name);
    if (!s) return;
    TTreeNode n = node(kEntryImage, std::move(key));
    n.values[1] = std::move(value);
    s->children.push_back(std::move(n));
}

std::string TDocumentInfo::entryValue(std::string_view name, std::string_view key) const {
    if (const TTreeNode* s = section(name))
        for (const TTreeNode& c : s->children)
            if (c.value(0) == key) return c.value(1);
    return {};
}

std::string TDocumentInfo::sectionValue(std::string_view name) const {
    const TTreeNode* s = section(name);
    return s ? s->value(1) : std::string();
}

void TDocumentInfo::load(const std::filesystem::path& path) {
    m_tree = TTreeStream::load(path);
}

void TDocumentInfo::save(const std::filesystem::path& path) const {
    TTreeStream::save(path, m_tree);
}

std::string TDocumentInfo::copyText() const {
    std::string out;
    bool first = true;
    // Puts CR LF before every line but the first, so the text never ends with a line break.
    auto line = [&](const std::string& text) {
        if (!first) out += "\r\n";
        out += text;
        first = false;
    };
    struct TEntries {
        decltype(line)& emit;
        // Nested entries come out flat as Name=Value with no indentation, each parent before its
        // children; section values are never written.
        void visit(const TTreeNode& n) {
            for (const TTreeNode& c : n.children) {
                emit(c.value(0) + "=" + c.value(1));
                visit(c);
            }
        }
    } entries{line};
    // For the template this gives "[Search Result]", "Number of Lines=", "CVX File Name=", "",
    // "[Language]", "", "[Primary Keyword]" and so on.
    for (std::size_t i = 0; i < m_tree.size(); ++i) {
        if (i > 0) line("");
        line("[" + m_tree[i].value(0) + "]");
        entries.visit(m_tree[i]);
    }
    return out;
}

}  // namespace corvex
