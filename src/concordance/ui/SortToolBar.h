#pragma once

#include <QToolBar>

#include <array>
#include <string>

#include "concordance/SortKey.h"

class QAction;
class QActionGroup;
class QMenu;
class QSpinBox;
class QToolButton;

namespace corvex {

class TSortKeys;

// The main result panel's sort tool bar: ◀ key ▶ for each of the three sort keys with their
// drop-down menus, the sort button with the quick sort presets, the edit and view buttons, the
// keyword display position and the layout up/down buttons. It shows the sort state it is given
// and reports what the user chose; the panel binds, sorts and refreshes it.
class TSortToolBar : public QToolBar {
    Q_OBJECT
  public:
    explicit TSortToolBar(QWidget* parent = nullptr);

    // Captions, grey captions, ticks and arrow states for all three keys, the language and
    // the case flag.
    void showKeys(const TSortKeys& keys);

    void setEditMenu(QMenu* menu);
    void setViewMenu(QMenu* menu);

    QToolButton* keyButton(int level) const { return m_key[static_cast<std::size_t>(level)]; }
    QToolButton* leftButton(int level) const { return m_left[static_cast<std::size_t>(level)]; }
    QToolButton* rightButton(int level) const { return m_right[static_cast<std::size_t>(level)]; }
    QMenu* keyMenu(int level) const { return m_menu[static_cast<std::size_t>(level)]; }
    // The item of a key in a level's menu; nullptr when the menu has none.
    QAction* keyAction(int level, TSortKey key) const;
    QAction* languageAction(TSortLanguage language) const;
    QAction* caseSensitiveAction() const { return m_case; }
    QToolButton* sortButton() const { return m_sort; }
    QMenu* presetMenu() const { return m_presets; }
    QToolButton* editButton() const { return m_edit; }
    // "&Mark" (the Mark Words dialog), shown by the panels that mark words.
    QToolButton* markButton() const { return m_mark; }
    void setMarkButtonVisible(bool on);
    QToolButton* viewButton() const { return m_view; }
    QSpinBox* positionBox() const { return m_position; }
    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

    // Opens a key's menu under its button (Ctrl+1, Ctrl+2, Ctrl+3).
    void dropDownKeyMenu(int level);

  signals:
    void keyChosen(int level, TSortKey key);
    void stepRequested(int level, TStepDirection direction);
    void languageChosen(TSortLanguage language);
    void caseSensitiveToggled();
    void sortDialogRequested();
    void presetChosen(const QString& caption);
    void positionChanged(int position);
    void layoutUpRequested();
    void layoutDownRequested();
    void markWordsRequested();

  private:
    QToolButton* addButton(const QString& text, const QString& hint, const char* name);
    QMenu* buildKeyMenu(int level);

    std::array<QToolButton*, 3> m_left{};
    std::array<QToolButton*, 3> m_key{};
    std::array<QToolButton*, 3> m_right{};
    std::array<QMenu*, 3> m_menu{};
    std::array<std::array<QAction*, kSortKeyCount>, 3> m_keyActions{};
    std::array<QAction*, kSortLanguageCount> m_languages{};
    QAction* m_case = nullptr;
    QToolButton* m_sort = nullptr;
    QMenu* m_presets = nullptr;
    QToolButton* m_edit = nullptr;
    QToolButton* m_mark = nullptr;
    QAction* m_markAction = nullptr;
    QToolButton* m_view = nullptr;
    QSpinBox* m_position = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
};

}  // namespace corvex
