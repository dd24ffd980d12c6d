/*
 * Keeps a menu tree of nodes holding a caption, a pattern and a tag, loads and saves it through
 * TTreeStream, and applies the designer's edits. Each edit ends with renumber, so the tags stay 0,
 * 1, 2, ... in depth-first order. Nodes are addressed by TNodePath index lists, which node()
 * resolves level by level. buildMenu turns the tree into nested TMenuItemDesc items. shownEncoding
 * feeds every caption and pattern into one TEncodingVote to choose a single encoding.
 */
#include "shell/RegexMenu.h"

#include <algorithm>
#include <cerrno>

#include "shell/FileContent.h"
#include "shell/RegFiler.h"

namespace corvex {

namespace {

// A new node starts with three empty values, so the caption, pattern and tag slots exist before
// renumber fills in the tag.
TTreeNode newNode() {
    TTreeNode n;
    n.imageIndex = 0;
    n.selectedIndex = 0;
    n.values = {"", "", ""};
    return n;
}

// `next` is shared across the recursion, so a node is numbered before its children: a root with
// two children followed by a second root gets tags 0, 1, 2, 3.
void renumberNodes(TTree& nodes, std::int32_t& next) {
    for (TTreeNode& n : nodes) {
        n.setValue(2, std::to_string(next++));
        renumberNodes(n.children, next);
    }
}

TMenuItemDesc describe(const TTreeNode& n) {
    TMenuItemDesc d;
    d.caption = n.value(0);
    d.hint = n.value(1);
    // A tag that does not parse as an integer becomes -1, while the name still uses the raw text
    // of value 2.
    d.tag = strToInt32(n.value(2)).value_or(-1);
    d.name = "Mnu" + n.value(2);
    for (const TTreeNode& c : n.children)
        d.children.push_back(describe(c));
    return d;
}

}  // namespace

void TRegexMenu::load(const std::filesystem::path& path) {
    const auto bytes = readFileContent(path);
    if (!bytes) {
        if (errno != ENOENT) {
            // Not missing but unreadable: report it like a damaged file.
            TTreeStream::load(path);
        }
        m_tree.clear();
        return;
    }
    m_tree = TTreeStream::read(*bytes);
}

void TRegexMenu::save(const std::filesystem::path& path) const {
    TTreeStream::save(path, m_tree);
}

void TRegexMenu::renumber() {
    std::int32_t next = 0;
    renumberNodes(m_tree, next);
}

TTreeNode* TRegexMenu::node(const TNodePath& path) {
    TTree* level = &m_tree;
    TTreeNode* n = nullptr;
    for (std::size_t i : path) {
        // An index past the end of its level gives null; an empty path also gives null, because n
        // starts null.
        if (i >= level->size()) return nullptr;
        n = &(*level)[i];
        level = &n->children;
    }
    return n;
}

const TTreeNode* TRegexMenu::node(const TNodePath& path) const {
    // The const overload reuses the non-const walk, which only reads the tree.
    return const_cast<TRegexMenu*>(this)->node(path);
}

TNodePath TRegexMenu::addRoot() {
    m_tree.push_back(newNode());
    renumber();
    return {m_tree.size() - 1};
}

TNodePath TRegexMenu::addItem(const TNodePath& focused) {
    // A top-level focus or one that resolves to no node adds a root instead. Focus {2} adds a
    // root, while focus {2,1} appends a child to node {2} and returns {2, k}.
    if (focused.size() <= 1 || !node(focused)) return addRoot();
    TNodePath parentPath(focused.begin(), focused.end() - 1);
    TTreeNode* parent = node(parentPath);
    parent->children.push_back(newNode());
    parentPath.push_back(parent->children.size() - 1);
    renumber();
    return parentPath;
}

bool TRegexMenu::hasPattern(const TNodePath& focused) const {
    const TTreeNode* n = node(focused);
    return n && !n->value(1).empty();
}

TNodePath TRegexMenu::addSubitem(const TNodePath& focused) {
    TTreeNode* n = node(focused);
    if (!n) return addRoot();
    // A node with children keeps an empty pattern, so the pattern is cleared before the child is
    // added.
    n->setValue(1, "");
    n->children.push_back(newNode());
    TNodePath p = focused;
    p.push_back(n->children.size() - 1);
    renumber();
    return p;
}

void TRegexMenu::deleteNodes(std::vector<TNodePath> paths) {
    // Later paths first: deleting a node then never moves a node still to be deleted, and a
    // child named beside its parent goes before the parent does.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
        const TNodePath& p = *it;
        // Paths that resolve to no node are skipped, so out-of-range selections change nothing.
        if (p.empty() || !node(p)) continue;
        TTree* level = &m_tree;
        // The parent must exist here, because node(p) resolved through it.
        if (p.size() > 1) level = &node(TNodePath(p.begin(), p.end() - 1))->children;
        level->erase(level->begin() + static_cast<std::ptrdiff_t>(p.back()));
    }
    // Renumbering once after all deletions keeps the indexes of paths still to be deleted
    // unchanged while the loop runs.
    renumber();
}

std::vector<TMenuItemDesc> TRegexMenu::buildMenu() const {
    std::vector<TMenuItemDesc> items;
    for (const TTreeNode& n : m_tree)
        items.push_back(describe(n));
    return items;
}

namespace {

void voteOn(const TTree& nodes, TEncodingVote& vote) {
    for (const TTreeNode& n : nodes) {
        vote.add(n.value(0));
        vote.add(n.value(1));
        voteOn(n.children, vote);
    }
}

void voteOn(const std::vector<TMenuItemDesc>& items, TEncodingVote& vote) {
    for (const TMenuItemDesc& d : items) {
        vote.add(d.caption);
        vote.add(d.hint);
        voteOn(d.children, vote);
    }
}

}  // namespace

TTextEncoding TRegexMenu::shownEncoding(TTextEncoding setting) const {
    TEncodingVote vote;
    voteOn(m_tree, vote);
    return vote.decide(setting);
}

TTextEncoding shownEncoding(const std::vector<TMenuItemDesc>& items, TTextEncoding setting) {
    TEncodingVote vote;
    voteOn(items, vote);
    return vote.decide(setting);
}

}  // namespace corvex
