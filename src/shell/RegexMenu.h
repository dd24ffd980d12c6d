#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/TextCodec.h"
#include "shell/TreeStream.h"

namespace corvex {

// A menu item to be made from a menu tree: the window side turns it into a QMenu / QAction.
struct TMenuItemDesc {
    std::string caption;   // value 0
    std::string hint;      // value 1: the pattern put into the keyword box
    std::int32_t tag = 0;  // value 2 as an integer (-1 when it is not a number)
    std::string name;      // "Mnu" + value 2
    std::vector<TMenuItemDesc> children;
};

// The encoding a built menu is shown in (as TRegexMenu::shownEncoding).
TTextEncoding shownEncoding(const std::vector<TMenuItemDesc>& items, TTextEncoding setting);

// Position of a node: child indexes from the top level down.
using TNodePath = std::vector<std::size_t>;

// A regular-expression menu: a tree whose nodes hold a caption (value 0), a pattern (value 1;
// empty for a node with children) and a tag (value 2, the node's 0-based depth-first number).
// Stored as a ".reg" file in the tree stream format of file.inf.
class TRegexMenu {
  public:
    static constexpr const char* kNoName = "noname.reg";

    TTree& tree() { return m_tree; }
    const TTree& tree() const { return m_tree; }

    // A missing file gives an empty tree; a damaged one throws ETreeStream and leaves the tree.
    void load(const std::filesystem::path& path);
    void save(const std::filesystem::path& path) const;

    // Tags 0, 1, 2, ... in depth-first order, parents before children.
    void renumber();

    // The designer's edits; each renumbers and returns the new node's path.
    TNodePath addRoot();
    // After the last child of the parent of `focused` (a top-level node when it has none).
    TNodePath addItem(const TNodePath& focused);
    // Whether adding a subitem to `focused` would clear a pattern (the designer asks first).
    bool hasPattern(const TNodePath& focused) const;
    // Clears the pattern of `focused` and adds a child to it.
    TNodePath addSubitem(const TNodePath& focused);
    // Deletes every node named (with its children); paths that name no node are ignored.
    void deleteNodes(std::vector<TNodePath> paths);

    TTreeNode* node(const TNodePath& path);
    const TTreeNode* node(const TNodePath& path) const;

    // The menu description: one item per node, children under their parent's item.
    std::vector<TMenuItemDesc> buildMenu() const;

    // The encoding the menu's captions and patterns are shown in under the TextEncoding
    // setting: decided once from all of them, never per caption.
    TTextEncoding shownEncoding(TTextEncoding setting) const;

  private:
    TTree m_tree;
};

}  // namespace corvex
