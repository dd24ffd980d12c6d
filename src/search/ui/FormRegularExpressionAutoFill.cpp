/*
 * A dialog that edits a tree of regular-expression menu entries, each with a caption and a
 * pattern, through a TRegexMenuModel over the menu that m_design holds. m_design keeps the menu's
 * file in the RegHelp folder and a modified flag, which the model's menuEdited signal sets. The
 * buttons add and delete nodes, load or start a menu, save it under a new name and show a test
 * popup built from the current tree. On close, m_design decides whether the menu is saved and made
 * the default; if so, the name goes into the settings and the registry, and regexMenuClosed
 * carries the menu path. Each handler first calls postPendingEdit so that an open editor's text
 * reaches the model.
 */
#include "search/ui/FormRegularExpressionAutoFill.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include <set>
#include <system_error>

#include "common/Prompter.h"
#include "common/ui/RegexPopupMenu.h"
#include "search/ui/PendingEdit.h"
#include "search/ui/RegexMenuModel.h"
#include "shell/IniFile.h"
#include "shell/RegManager.h"
#include "shell/Settings.h"
#include "shell/TreeStream.h"

namespace corvex {

namespace {

constexpr const char* kWarning = "Warning !";
constexpr const char* kConfirmation = "Confirmation";
constexpr const char* kAskClearPattern =
    "The Regular Expression of this parent item is going to be deleted?";
constexpr const char* kAskDelete = "Delete selected nodes?";
const std::vector<TFileFilter> kRegFilter = {{"REG File (*.reg)", "*.reg"}};

// Left and Right move between the caption and the pattern cell, so F2 can reach either; at the
// outer cells they keep their tree meaning (collapse and go to the parent, expand).
class TMenuTreeView : public QTreeView {
  public:
    using QTreeView::QTreeView;

  protected:
    // Right moves from the caption to the pattern cell and Left moves back; every other move, and
    // Right or Left at the outer cells, keeps the normal tree behaviour.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        const QModelIndex current = currentIndex();
        if (current.isValid()) {
            if (action == MoveRight && current.column() == TRegexMenuModel::kColCaption)
                return current.siblingAtColumn(TRegexMenuModel::kColPattern);
            if (action == MoveLeft && current.column() == TRegexMenuModel::kColPattern)
                return current.siblingAtColumn(TRegexMenuModel::kColCaption);
        }
        return QTreeView::moveCursor(action, modifiers);
    }
};

// The pattern cell of a submenu is an empty silver block (the highlight colour when selected):
// it holds nothing and cannot be edited.
class TMenuTreeDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // A row counts as a submenu when its caption cell has children, whichever column is being
        // drawn.
        if (index.column() == TRegexMenuModel::kColPattern &&
            index.model()->hasChildren(index.siblingAtColumn(TRegexMenuModel::kColCaption))) {
            // The colour group follows the enabled and active state, so a selected submenu block
            // matches the highlight of the other selected cells.
            const QPalette::ColorGroup group =
                !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                : option.state & QStyle::State_Active   ? QPalette::Active
                                                        : QPalette::Inactive;
            const bool selected = option.state & QStyle::State_Selected;
            painter->fillRect(option.rect, selected
                                               ? option.palette.brush(group, QPalette::Highlight)
                                               : QBrush(QColor(0xC0, 0xC0, 0xC0)));
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
    }
};

}  // namespace

TFormRegularExpressionAutoFill::TFormRegularExpressionAutoFill(
    TSettings& settings, const TRegManager& registry, std::filesystem::path regHelpFolder,
    TPrompter& prompter, TTextEncoding setting, QWidget* parent)
    : QDialog(parent),
      m_settings(settings),
      m_registry(registry),
      m_prompter(prompter),
      m_design(std::move(regHelpFolder)) {
    setObjectName("FormRegularExpressionAutoFill");

    m_hint = new QLabel(QStringLiteral("Press [F2] to Edit"), this);
    m_hint->setObjectName("LabelHint");

    m_model = std::make_unique<TRegexMenuModel>(m_design.menu(), setting);
    // Every edit made through the model sets the design's modified flag, which Load and Close
    // later check.
    connect(m_model.get(), &TRegexMenuModel::menuEdited, this, [this] { m_design.setModified(); });
    m_tree = new TMenuTreeView(this);
    m_tree->setObjectName("TreeList");
    m_tree->setModel(m_model.get());
    m_tree->setItemDelegate(new TMenuTreeDelegate(m_tree));
    m_tree->setColumnHidden(TRegexMenuModel::kColTag, true);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Only F2 and a double click start editing, so typing on a row does not start an editor.
    m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked);
    m_tree->setExpandsOnDoubleClick(false);  // a double click edits the cell
    m_tree->setUniformRowHeights(true);
    m_tree->setAllColumnsShowFocus(false);
    m_tree->header()->setStretchLastSection(true);
    m_tree->setColumnWidth(TRegexMenuModel::kColCaption, 220);

    m_testMenu = new TRegexPopupMenu(this, setting);
    // The test menu is rebuilt each time it is about to show, so it reflects the current edits.
    connect(m_testMenu, &QMenu::aboutToShow, this,
            &TFormRegularExpressionAutoFill::ButtonTestPress);

    auto* buttons = new QVBoxLayout;
    const struct {
        const char* name;
        const char* caption;
        void (TFormRegularExpressionAutoFill::*slot)();
    } specs[] = {
        {"ButtonNewRoot", "New Root", &TFormRegularExpressionAutoFill::ButtonNewRootClick},
        {"ButtonNewItem", "New Item", &TFormRegularExpressionAutoFill::ButtonNewItemClick},
        {"ButtonNewSubitem", "New Subitem", &TFormRegularExpressionAutoFill::ButtonNewSubitemClick},
        {"ButtonDelete", "Delete", &TFormRegularExpressionAutoFill::ButtonDeleteClick},
        {"ButtonLoad", "New/Load", &TFormRegularExpressionAutoFill::ButtonLoadClick},
        {"ButtonSaveAs", "Save As", &TFormRegularExpressionAutoFill::ButtonSaveAsClick},
        {"ButtonTest", "Test", nullptr},
        {"ButtonClose", "&Close", &TFormRegularExpressionAutoFill::ButtonCloseClick},
    };
    // The Test button gets the popup menu instead of a slot; a stretch before Close keeps Close
    // apart at the bottom, and a gap follows Save As.
    for (const auto& s : specs) {
        auto* b = new QPushButton(QString::fromLatin1(s.caption), this);
        b->setObjectName(s.name);
        // Enter belongs to the tree's editors, never to a button of the dialog.
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumWidth(100);
        if (s.slot)
            connect(b, &QPushButton::clicked, this, s.slot);
        else
            b->setMenu(m_testMenu);  // pressing it builds the menu and shows it
        if (std::string_view(s.name) == "ButtonClose") buttons->addStretch(1);
        buttons->addWidget(b);
        if (std::string_view(s.name) == "ButtonSaveAs") buttons->addSpacing(12);
    }

    auto* left = new QVBoxLayout;
    left->addWidget(m_hint);
    left->addWidget(m_tree, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    resize(640, 440);
    showName();
}

TFormRegularExpressionAutoFill::~TFormRegularExpressionAutoFill() = default;

void TFormRegularExpressionAutoFill::showName() {
    setWindowTitle(QString::fromStdString(m_design.caption()));
}

// Shows that come from the window system, such as restoring a minimised window, do not reload;
// each show asked for by the program opens the default menu again.
void TFormRegularExpressionAutoFill::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) openDefaultMenu();
}

// The open runs inside replaceTree so the model resets around the change. If it throws, the error
// is reported and the tree is still expanded and the first row focused, whatever the tree then
// holds.
void TFormRegularExpressionAutoFill::openDefaultMenu() {
    try {
        m_model->replaceTree(
            [&] { m_design.open(m_settings.defaultRegularExpressionMenuFileName); });
    } catch (const ETreeStream& e) {
        m_prompter.inform("", e.what(), TMsgKind::Error);
    }
    m_tree->expandAll();
    showName();
    focusNode(m_model->index(0, TRegexMenuModel::kColCaption));
    m_tree->setFocus();
}

// An invalid index does nothing; otherwise every ancestor is expanded so the node is visible, and
// its whole row becomes current and the only selection.
void TFormRegularExpressionAutoFill::focusNode(const QModelIndex& index) {
    if (!index.isValid()) return;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        m_tree->expand(p);
    m_tree->setCurrentIndex(index);
    m_tree->selectionModel()->select(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_tree->scrollTo(index);
}

void TFormRegularExpressionAutoFill::ButtonNewRootClick() {
    postPendingEdit(m_tree);
    focusNode(m_model->addRoot());
}

void TFormRegularExpressionAutoFill::ButtonNewItemClick() {
    postPendingEdit(m_tree);
    focusNode(m_model->addItem(m_tree->currentIndex()));
}

void TFormRegularExpressionAutoFill::ButtonNewSubitemClick() {
    postPendingEdit(m_tree);
    const QModelIndex focused = m_tree->currentIndex();
    // The warning comes only when the focused node has a pattern; the prompt says the parent's
    // pattern will be deleted, and any answer but OK adds nothing.
    if (m_model->menu().hasPattern(m_model->pathOf(focused)) &&
        m_prompter.ask(kWarning, kAskClearPattern, TMsgKind::Warning,
                       {TAnswer::Ok, TAnswer::Cancel}) != TAnswer::Ok)
        return;
    focusNode(m_model->addSubitem(focused));
}

void TFormRegularExpressionAutoFill::ButtonDeleteClick() {
    postPendingEdit(m_tree);
    // selectedRows gives one column-0 index for each selected row, which is the form goes()
    // compares against.
    const QModelIndexList selected = m_tree->selectionModel()->selectedRows();
    if (selected.isEmpty()) return;
    if (m_prompter.ask(kWarning, kAskDelete, TMsgKind::Warning, {TAnswer::Ok, TAnswer::Cancel}) !=
        TAnswer::Ok)
        return;

    // A node goes when it or one of its parents is selected.
    std::set<QModelIndex> chosen(selected.begin(), selected.end());
    const auto goes = [&](QModelIndex i) {
        for (i = i.siblingAtColumn(0); i.isValid(); i = i.parent())
            if (chosen.count(i)) return true;
        return false;
    };
    // Focus moves to the node that followed the focused one (or, at the end, the one before).
    QModelIndex next = m_tree->currentIndex().siblingAtColumn(0);
    if (next.isValid() && goes(next)) {
        const QModelIndex focused = next;
        next = m_tree->indexBelow(focused);
        while (next.isValid() && goes(next))
            next = m_tree->indexBelow(next);
        if (!next.isValid()) {
            next = m_tree->indexAbove(focused);
            while (next.isValid() && goes(next))
                next = m_tree->indexAbove(next);
        }
    }
    // A persistent index follows the chosen node through the removal, which shifts the rows of
    // plain indexes.
    const QPersistentModelIndex follower(next);
    m_model->deleteNodes(selected);
    if (follower.isValid())
        focusNode(follower);
    else
        m_tree->selectionModel()->clearSelection();
}

// Returns true when there is nothing to save or the save worked; a failure is reported and returns
// false so the caller can stop.
bool TFormRegularExpressionAutoFill::saveModifiedIntoRegHelp() {
    if (!m_design.modified()) return true;
    try {
        m_design.saveIntoRegHelp();
        return true;
    } catch (const std::system_error& e) {
        m_prompter.inform("",
                          "Cannot save \"" + m_design.regHelpPath().string() + "\".\n" + e.what(),
                          TMsgKind::Error);
        return false;
    }
}

void TFormRegularExpressionAutoFill::ButtonLoadClick() {
    postPendingEdit(m_tree);
    const auto chosen =
        m_prompter.openOrNewFileName("Open", m_design.regHelpFolder().string(), kRegFilter, "reg");
    // A path with no file name part, for example one that ends in a separator, is ignored.
    if (!chosen || std::filesystem::path(*chosen).filename().empty()) return;
    // New/Load only loads or starts a menu: edits of the menu being left are saved only when
    // the user says so.
    if (m_design.modified()) {
        const TAnswer a =
            m_prompter.ask(kConfirmation, "Save changes to " + m_design.name() + "?",
                           TMsgKind::Confirmation, {TAnswer::Yes, TAnswer::No, TAnswer::Cancel});
        // Cancel stops the load, No drops the edits, and a Yes whose save fails also stops the
        // load.
        if (a == TAnswer::Cancel) return;
        if (a == TAnswer::Yes && !saveModifiedIntoRegHelp()) return;
    }
    try {
        // A load error is reported, and the tree is still expanded and focused, whatever it now
        // holds.
        m_model->replaceTree([&] { m_design.loadOrNew(*chosen); });
    } catch (const ETreeStream& e) {
        m_prompter.inform("", e.what(), TMsgKind::Error);
    }
    m_tree->expandAll();
    showName();
    focusNode(m_model->index(0, TRegexMenuModel::kColCaption));
}

void TFormRegularExpressionAutoFill::ButtonSaveAsClick() {
    postPendingEdit(m_tree);
    const auto chosen = m_prompter.saveFileName(
        "Save As", (m_design.regHelpFolder() / m_design.name()).string(), kRegFilter);
    if (!chosen || std::filesystem::path(*chosen).filename().empty()) return;
    try {
        m_design.saveAs(*chosen);
    } catch (const std::system_error& e) {
        m_prompter.inform("", "Cannot save \"" + *chosen + "\".\n" + e.what(), TMsgKind::Error);
        return;
    }
    // The new name becomes the default in the settings only; the registry is written when Close
    // makes the menu the default.
    storeDefaultName(false);
    showName();
}

void TFormRegularExpressionAutoFill::ButtonTestPress() {
    postPendingEdit(m_tree);
    m_testMenu->build(m_model->menu().buildMenu());
}

// The settings always take the name; the registry is written only when writeNow is true, and its
// EIniFile errors are reported and not passed on.
void TFormRegularExpressionAutoFill::storeDefaultName(bool writeNow) {
    m_settings.defaultRegularExpressionMenuFileName = m_design.name();
    if (!writeNow) return;
    try {
        m_registry.item("DefaultRegularExpressionMenuFileName").writeString(m_design.name());
    } catch (const EIniFile& e) {
        m_prompter.inform("", e.what(), TMsgKind::Error);
    }
}

void TFormRegularExpressionAutoFill::ButtonCloseClick() {
    postPendingEdit(m_tree);
    // A menu opened and left alone is written nowhere, and the default stays what it was.
    if (!m_design.closeMakesDefault()) {
        QDialog::accept();
        const auto path = regexMenuFilePath(m_design.regHelpFolder(),
                                            m_settings.defaultRegularExpressionMenuFileName);
        emit regexMenuClosed(path ? QString::fromStdString(path->string()) : QString());
        return;
    }
    if (m_design.closeSavesMenu()) {
        try {
            m_design.saveIntoRegHelp();
        } catch (const std::system_error& e) {
            // Never trapped in the dialog: the user may still "Save As" elsewhere, or leave.
            const std::string text = "Cannot save \"" + m_design.regHelpPath().string() + "\".\n" +
                                     e.what() + "\nClose without saving?";
            // No keeps the dialog open; Yes closes it without storing a default and without
            // sending regexMenuClosed.
            if (m_prompter.ask(kWarning, text, TMsgKind::Warning, {TAnswer::Yes, TAnswer::No}) !=
                TAnswer::Yes)
                return;
            QDialog::accept();
            return;
        }
    }
    // The default name reaches the settings and the registry before the dialog closes and the
    // saved menu's path is sent.
    storeDefaultName(true);
    QDialog::accept();
    emit regexMenuClosed(QString::fromStdString(m_design.regHelpPath().string()));
}

// Esc and the window's close box go through Close, so they get the same saving and default
// handling.
void TFormRegularExpressionAutoFill::reject() {
    ButtonCloseClick();
}

}  // namespace corvex
