#pragma once

#include <QDialog>

#include <filesystem>
#include <memory>

#include "common/TextCodec.h"
#include "shell/RegexMenuDesign.h"

class QLabel;
class QPushButton;
class QTreeView;

namespace corvex {

class TPrompter;
class TRegManager;
class TRegexMenuModel;
class TRegexPopupMenu;
struct TSettings;

// "Regular Expression Menu Designer": edits a regular-expression menu as a tree of captions
// and patterns and keeps it as a ".reg" file in RegHelp. Showing the dialog opens the default
// menu; "New/Load" loads or starts another (asking whether to save the edits of the one left);
// "&Close" (and Esc, and the window's close button) saves the menu into RegHelp when it has
// something to save, makes it the default menu at once and tells the search panel to rebuild
// its pop-up menu. A menu opened and left alone is written nowhere.
class TFormRegularExpressionAutoFill : public QDialog {
    Q_OBJECT
  public:
    // `settings` holds the default menu name the program keeps in memory (written again at
    // exit); `registry` writes it to corvex.ini at once when the designer closes.
    TFormRegularExpressionAutoFill(TSettings& settings, const TRegManager& registry,
                                   std::filesystem::path regHelpFolder, TPrompter& prompter,
                                   TTextEncoding setting = TTextEncoding::Auto,
                                   QWidget* parent = nullptr);
    ~TFormRegularExpressionAutoFill() override;

    TRegexMenuDesign& design() { return m_design; }
    TRegexMenuModel* model() const { return m_model.get(); }
    QTreeView* tree() const { return m_tree; }
    TRegexPopupMenu* testMenu() const { return m_testMenu; }

  public slots:
    void ButtonNewRootClick();
    void ButtonNewItemClick();
    void ButtonNewSubitemClick();
    void ButtonDeleteClick();
    void ButtonLoadClick();
    void ButtonSaveAsClick();
    // Builds the "Test" button's pop-up menu from the tree (run as the menu is about to show).
    void ButtonTestPress();
    void ButtonCloseClick();
    void reject() override;  // Esc and the window's close button run "&Close"

  signals:
    // The designer closed (by "&Close", Esc or the close button): the search panel rebuilds its
    // pop-up menu from the default menu, whose full path this is ("" for none).
    void regexMenuClosed(const QString& menuPath);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void openDefaultMenu();
    void focusNode(const QModelIndex& index);
    void showName();
    void storeDefaultName(bool writeNow);
    bool saveModifiedIntoRegHelp();

    TSettings& m_settings;
    const TRegManager& m_registry;
    TPrompter& m_prompter;
    TRegexMenuDesign m_design;
    // Owned here rather than by the dialog: it goes before the menu it shows, while the view,
    // a child of the dialog, lives on until the dialog's own destructor and must find the model
    // gone (it then shows nothing) rather than reading a destroyed menu.
    std::unique_ptr<TRegexMenuModel> m_model;
    QTreeView* m_tree = nullptr;
    QLabel* m_hint = nullptr;
    TRegexPopupMenu* m_testMenu = nullptr;
};

}  // namespace corvex
