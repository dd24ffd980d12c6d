#pragma once

#include <QAbstractItemModel>

#include <functional>
#include <memory>
#include <vector>

#include "common/TextCodec.h"
#include "shell/RegexMenu.h"

namespace corvex {

// A regular-expression menu as a tree with the columns "Menu Caption", "Regular Expression"
// and "Tag". The menu's nodes live in vectors that move when they grow, so the model keeps a
// shadow tree of its own items, whose addresses stay put, to name the nodes in its indexes;
// every change of the menu's shape goes through the model so the two always agree. Captions
// and patterns are shown by one encoding decided for the whole menu under the TextEncoding
// setting, decided again after each edit.
class TRegexMenuModel : public QAbstractItemModel {
    Q_OBJECT
  public:
    enum TColumn { kColCaption, kColPattern, kColTag, kColumnCount };

    // `setting` is the TextEncoding setting.
    explicit TRegexMenuModel(TRegexMenu& menu, TTextEncoding setting = TTextEncoding::Auto,
                             QObject* parent = nullptr);
    ~TRegexMenuModel() override;

    TRegexMenu& menu() { return m_menu; }
    TTextEncoding shownEncoding() const { return m_shown; }

    // Runs a change that replaces the whole tree (loading a file) as a model reset. The change
    // may throw; the model then shows whatever tree the menu holds.
    void replaceTree(const std::function<void()>& change);

    TNodePath pathOf(const QModelIndex& index) const;
    QModelIndex indexOf(const TNodePath& path, int column = kColCaption) const;
    const TTreeNode* nodeOf(const QModelIndex& index) const;

    // The designer's edits (tags renumbered by the menu); each returns the new node's index.
    QModelIndex addRoot();
    QModelIndex addItem(const QModelIndex& focused);
    // Clears the focused node's pattern and adds a child to it (a root when nothing is focused).
    QModelIndex addSubitem(const QModelIndex& focused);
    // Deletes the nodes with their children.
    void deleteNodes(const QModelIndexList& nodes);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  signals:
    // The menu changed (a value, a node added or deleted).
    void menuEdited();

  private:
    struct TItem {
        TItem* parent = nullptr;
        std::vector<std::unique_ptr<TItem>> children;
    };

    static void mirror(TItem& item, const TTree& nodes);
    TItem* itemOf(const QModelIndex& index) const;  // the root item for an invalid index
    int rowOf(const TItem* item) const;
    QModelIndex indexOfItem(const TItem* item, int column = kColCaption) const;
    QModelIndex insertChild(const QModelIndex& parent, const std::function<TNodePath()>& add);
    void tagsChanged(const TItem& item);
    // The texts of every node (captions and patterns) changed on the screen.
    void textsChanged(const TItem& item);
    // Decides the shown encoding again; when it changed every text is shown anew.
    void redecide();

    TRegexMenu& m_menu;
    TTextEncoding m_setting;
    TTextEncoding m_shown;
    TItem m_root;
};

}  // namespace corvex
