/*
 * Keeps a shadow tree of TItem objects in step with the menu's node tree, and maps between Qt
 * model indexes, node paths and menu nodes. Each index carries its parent item as internal pointer
 * and its row as position under that parent, so a node's item is found by indexing into the
 * parent's children. Reads go through paths to the menu's nodes. Every change of shape (reset,
 * insert, delete) changes the menu and the shadow tree together inside the matching begin/end
 * calls. It then reports the renumbered tags, a possible change of the shown encoding and
 * menuEdited.
 */
#include "search/ui/RegexMenuModel.h"

#include <algorithm>

#include "common/ui/QtText.h"
#include "shell/CorpusTable.h"
#include "shell/TreeStream.h"

namespace corvex {

TRegexMenuModel::TRegexMenuModel(TRegexMenu& menu, TTextEncoding setting, QObject* parent)
    : QAbstractItemModel(parent),
      m_menu(menu),
      m_setting(setting),
      m_shown(menu.shownEncoding(setting)) {
    mirror(m_root, m_menu.tree());
}

TRegexMenuModel::~TRegexMenuModel() = default;

// Rebuilds the items below `item` one for one with `nodes`, recursing, so each item's row equals
// its node's position; old items are dropped first, which frees their whole subtrees.
void TRegexMenuModel::mirror(TItem& item, const TTree& nodes) {
    item.children.clear();
    for (const TTreeNode& n : nodes) {
        auto child = std::make_unique<TItem>();
        child->parent = &item;
        mirror(*child, n.children);
        item.children.push_back(std::move(child));
    }
}

// The change runs between beginResetModel and endResetModel so views drop every index first; on a
// throw the shadow tree and encoding are rebuilt from whatever the menu now holds, and the reset
// is still ended before rethrowing.
void TRegexMenuModel::replaceTree(const std::function<void()>& change) {
    beginResetModel();
    try {
        change();
    } catch (...) {
        mirror(m_root, m_menu.tree());
        m_shown = m_menu.shownEncoding(m_setting);
        endResetModel();
        throw;
    }
    mirror(m_root, m_menu.tree());
    m_shown = m_menu.shownEncoding(m_setting);
    endResetModel();
}

// An index's internal pointer is its parent item, not its own, so the item is the parent's child
// at the index's row; every column of a row gives the same item.
TRegexMenuModel::TItem* TRegexMenuModel::itemOf(const QModelIndex& index) const {
    if (!index.isValid()) return const_cast<TItem*>(&m_root);
    auto* parent = static_cast<TItem*>(index.internalPointer());
    return parent->children[std::size_t(index.row())].get();
}

// Finds the item among its parent's children by address, a linear scan; `item` must not be the
// root, which has no parent.
int TRegexMenuModel::rowOf(const TItem* item) const {
    const auto& siblings = item->parent->children;
    const auto it = std::find_if(siblings.begin(), siblings.end(),
                                 [item](const auto& c) { return c.get() == item; });
    return int(it - siblings.begin());
}

// The root, and null, map to the invalid index, as top-level rows have no parent index.
QModelIndex TRegexMenuModel::indexOfItem(const TItem* item, int column) const {
    if (!item || item == &m_root) return {};
    return createIndex(rowOf(item), column, item->parent);
}

// Collects rows from the item up to the root and reverses them: for the second child of the first
// top-level node it gathers [1, 0] and returns [0, 1]; an invalid index gives an empty path.
TNodePath TRegexMenuModel::pathOf(const QModelIndex& index) const {
    TNodePath path;
    for (const TItem* item = index.isValid() ? itemOf(index) : nullptr; item && item != &m_root;
         item = item->parent)
        path.push_back(std::size_t(rowOf(item)));
    std::reverse(path.begin(), path.end());
    return path;
}

// Walks down from the root one row per step; a row past the children count gives an invalid index,
// and the empty path stops on the root, which also gives an invalid index.
QModelIndex TRegexMenuModel::indexOf(const TNodePath& path, int column) const {
    const TItem* item = &m_root;
    for (std::size_t i : path) {
        if (i >= item->children.size()) return {};
        item = item->children[i].get();
    }
    return indexOfItem(item, column);
}

const TTreeNode* TRegexMenuModel::nodeOf(const QModelIndex& index) const {
    if (!index.isValid()) return nullptr;
    return m_menu.node(pathOf(index));
}

// Only column-0 indexes have children.
int TRegexMenuModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0) return 0;
    return int(itemOf(parent)->children.size());
}

int TRegexMenuModel::columnCount(const QModelIndex&) const {
    return kColumnCount;
}

QModelIndex TRegexMenuModel::index(int row, int column, const QModelIndex& parent) const {
    // hasIndex rejects rows and columns out of range under `parent`; the new index stores the
    // parent item as its internal pointer.
    if (!hasIndex(row, column, parent)) return {};
    return createIndex(row, column, itemOf(parent));
}

QModelIndex TRegexMenuModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    // The child's internal pointer already is the parent item, so the parent index is built from
    // it at the caption column.
    return indexOfItem(static_cast<TItem*>(child.internalPointer()));
}

QVariant TRegexMenuModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole) return {};
    const TTreeNode* n = nodeOf(index);
    if (!n) return {};
    if (role == Qt::ToolTipRole && index.column() != kColPattern) return {};
    // Columns number the node's values, and every value is decoded with the one encoding now
    // chosen for the whole menu.
    return toQString(n->value(std::size_t(index.column())), m_shown);
}

bool TRegexMenuModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    TTreeNode* n = m_menu.node(pathOf(index));
    if (!n) return false;
    const std::size_t column = std::size_t(index.column());
    // Values are stored with a length byte: what is shown is what the file will hold.
    const std::string typed = value.toString().toStdString();
    // The encoding for the typed text is chosen from the text, the setting and the encoding now
    // shown; the bytes are then cut to TTreeStream::kMaxValueSize without splitting a character,
    // so an over-long entry is shortened silently.
    const TTextEncoding e = typedEncoding(typed, m_setting, m_shown);
    const std::string full = utf8ToBytes(typed, e);
    std::string bytes(cutAtCharBoundary(full, TTreeStream::kMaxValueSize, e));
    // An unchanged value reports success with no signals and no menuEdited.
    if (bytes == n->value(column)) return true;
    n->setValue(column, std::move(bytes));
    emit dataChanged(index, index);
    // The new bytes may change which encoding the menu is shown in; redecide then refreshes every
    // text.
    redecide();
    emit menuEdited();
    return true;
}

Qt::ItemFlags TRegexMenuModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The caption is always editable, the pattern only on a node without children, the tag never.
    const bool submenu = !itemOf(index)->children.empty();
    // A submenu has no pattern of its own.
    if (index.column() == kColCaption || (index.column() == kColPattern && !submenu))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TRegexMenuModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case kColCaption:
            return QStringLiteral("Menu Caption");
        case kColPattern:
            return QStringLiteral("Regular Expression");
        case kColTag:
            return QStringLiteral("Tag");
        default:
            return {};
    }
}

void TRegexMenuModel::textsChanged(const TItem& item) {
    if (!item.children.empty()) {
        const QModelIndex parent = indexOfItem(&item);
        // A dataChanged range must stay under one parent, so one is sent per item with children,
        // caption to pattern, and the walk recurses through every level.
        emit dataChanged(index(0, kColCaption, parent),
                         index(int(item.children.size()) - 1, kColPattern, parent));
    }
    for (const auto& c : item.children)
        textsChanged(*c);
}

void TRegexMenuModel::redecide() {
    const TTextEncoding shown = m_menu.shownEncoding(m_setting);
    if (shown == m_shown) return;
    m_shown = shown;
    textsChanged(m_root);
}

// The same walk as textsChanged for the tag column, run after nodes are added or removed.
void TRegexMenuModel::tagsChanged(const TItem& item) {
    if (!item.children.empty()) {
        const QModelIndex parent = indexOfItem(&item);
        emit dataChanged(index(0, kColTag, parent),
                         index(int(item.children.size()) - 1, kColTag, parent));
    }
    for (const auto& c : item.children)
        tagsChanged(*c);
}

QModelIndex TRegexMenuModel::insertChild(const QModelIndex& parent,
                                         const std::function<TNodePath()>& add) {
    TItem* parentItem = itemOf(parent);
    // The new row is always appended, so the trees agree only when `add` puts the new node last
    // under this same parent.
    const int row = int(parentItem->children.size());
    // Row parents must be column-0 indexes, hence siblingAtColumn.
    beginInsertRows(parent.isValid() ? parent.siblingAtColumn(0) : QModelIndex(), row, row);
    // The menu is changed between beginInsertRows and endInsertRows, so views see the row arrive
    // together with its node.
    const TNodePath path = add();
    auto child = std::make_unique<TItem>();
    child->parent = parentItem;
    parentItem->children.push_back(std::move(child));
    endInsertRows();
    tagsChanged(m_root);
    emit menuEdited();
    return indexOf(path);
}

QModelIndex TRegexMenuModel::addRoot() {
    return insertChild({}, [this] { return m_menu.addRoot(); });
}

QModelIndex TRegexMenuModel::addItem(const QModelIndex& focused) {
    const TNodePath path = pathOf(focused);
    // A top-level or unfocused node gets a new root; otherwise the new item is appended under the
    // focused node's parent, e.g. focused [2, 1] appends under [2].
    const QModelIndex parent = path.size() > 1 ? focused.parent() : QModelIndex();
    return insertChild(parent, [this, path] { return m_menu.addItem(path); });
}

QModelIndex TRegexMenuModel::addSubitem(const QModelIndex& focused) {
    if (!focused.isValid()) return addRoot();
    const QModelIndex node = focused.siblingAtColumn(kColCaption);
    const TNodePath path = pathOf(node);
    const QModelIndex pattern = node.siblingAtColumn(kColPattern);
    // The pattern is cleared before the child exists, so the view never sees a submenu that
    // still holds one.
    if (TTreeNode* n = m_menu.node(path); n && !n->value(1).empty()) {
        n->setValue(1, "");
        emit dataChanged(pattern, pattern);
    }
    QModelIndex added = insertChild(node, [this, path] { return m_menu.addSubitem(path); });
    // The pattern cell is no longer editable and is drawn as a block.
    emit dataChanged(pattern, pattern);
    return added;
}

void TRegexMenuModel::deleteNodes(const QModelIndexList& nodes) {
    std::vector<TNodePath> paths;
    for (const QModelIndex& i : nodes)
        if (i.isValid() && i.model() == this) paths.push_back(pathOf(i));
    if (paths.empty()) return;
    // Sorting then unique drops repeated paths, such as several selected columns of one row; a
    // child's path sorts after its parent's, so in reverse a child is deleted before its parent.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    // Later paths first: deleting one never moves a node still to be deleted.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
        const QModelIndex node = indexOf(*it);
        // A path that no longer resolves is skipped.
        if (!node.isValid()) continue;
        TItem* parentItem = static_cast<TItem*>(node.internalPointer());
        const QModelIndex parent = node.parent();
        beginRemoveRows(parent, node.row(), node.row());
        // The menu node and its shadow item go together, one path at a time, inside the remove
        // notification; erasing the item frees its subtree.
        m_menu.deleteNodes({*it});
        parentItem->children.erase(parentItem->children.begin() + node.row());
        endRemoveRows();
        // A submenu whose last child went is an item again: its pattern cell is editable.
        if (parent.isValid() && parentItem->children.empty()) {
            const QModelIndex pattern = parent.siblingAtColumn(kColPattern);
            emit dataChanged(pattern, pattern);
        }
    }
    tagsChanged(m_root);
    // Deleted text can change the encoding decision, so it is decided again.
    redecide();
    emit menuEdited();
}

}  // namespace corvex
