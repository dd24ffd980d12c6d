#pragma once

#include <QDialog>

#include <array>

#include "analysis/AggregateChoice.h"
#include "analysis/ui/DictionaryControls.h"
#include "common/ui/CommandGuard.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace corvex {

class TSettingsStore;
class TPrompter;

// The Count Words dialog: a tree of the pages "Word", "Dictionary" and "Pattern" on the left,
// the page on the right, and "Coun&t" and "&Cancel". The "Word" page chooses the positions of a
// word count (eleven toggles and the group toggles All, Left and Right), the "Dictionary" page
// its dictionaries (stored in the settings when "Coun&t" takes them), the "Pattern" page the
// From and To positions of a pattern count. Made afresh for every request; Esc cancels.
class TFormAggregate : public QDialog {
    Q_OBJECT
  public:
    enum class TOutcome { Cancelled, WordCount, PatternCount };

    static constexpr const char* kCountHint =
        QT_TRANSLATE_NOOP("corvex::TFormAggregate", "集計実行");
    static constexpr const char* kCancelHint =
        QT_TRANSLATE_NOOP("corvex::TFormAggregate", "キャンセル");
    static constexpr const char* kAllHint =
        QT_TRANSLATE_NOOP("corvex::TFormAggregate", "5L～1L, PK, 1R～5R全選択・選択解除");
    static constexpr const char* kLeftHint =
        QT_TRANSLATE_NOOP("corvex::TFormAggregate", "5L～1L全選択・選択解除");
    static constexpr const char* kRightHint =
        QT_TRANSLATE_NOOP("corvex::TFormAggregate", "1R～5R全選択・選択解除");

    // The dictionary controls start from the saved choice. A "Coun&t" whose settings cannot be
    // written says why through the prompter and leaves the dialog open.
    TFormAggregate(TSettingsStore& settings, TPrompter& prompter, QWidget* parent = nullptr);

    TOutcome outcome() const { return m_outcome; }
    // What "Coun&t" asked for.
    const TCountRequest& request() const { return m_request; }
    const TAggregateChoice& choice() const { return m_choice; }

    void selectPage(TAggregatePage page);

    // --- Parts, for the tests ---
    QTreeWidget* tree() const { return m_tree; }
    QToolButton* positionToggle(int index) const {
        return m_positions[static_cast<std::size_t>(index)];
    }
    QToolButton* groupToggle(TToggleGroup group) const {
        return m_groups[static_cast<std::size_t>(group)];
    }
    QToolButton* fromButton(int index) const { return m_from[static_cast<std::size_t>(index)]; }
    QToolButton* toButton(int index) const { return m_to[static_cast<std::size_t>(index)]; }
    QCheckBox* useInclusionBox() const { return m_dictionaries->useInclusionBox(); }
    QCheckBox* useExclusionBox() const { return m_dictionaries->useExclusionBox(); }
    QComboBox* inclusionList() const { return m_dictionaries->inclusionList(); }
    QComboBox* exclusionList() const { return m_dictionaries->exclusionList(); }
    QPushButton* countButton() const { return m_count; }
    QPushButton* cancelButton() const { return m_cancel; }

  private:
    QWidget* buildWordPage();
    QWidget* buildDictionaryPage();
    QWidget* buildPatternPage();
    // Both lists filled anew from the Dictionaries folder; the names and boxes from the
    // settings the first time, as the user left them afterwards.
    void fillDictionaryPage();
    void takeDictionaryControls();
    void onTreeItem(QTreeWidgetItem* item);
    // Toggles, From and To buttons, "Coun&t" and the caption as the choice stands.
    void refresh();
    void CountButtonClick();

    TSettingsStore& m_settings;
    TCommandGuard m_guard;
    TAggregateChoice m_choice;
    TCountRequest m_request;
    TOutcome m_outcome = TOutcome::Cancelled;
    bool m_dictionariesShown = false;

    QTreeWidget* m_tree = nullptr;
    QStackedWidget* m_pages = nullptr;
    std::array<QToolButton*, kPositionCount> m_positions{};
    std::array<QToolButton*, 3> m_groups{};
    std::array<QToolButton*, kPositionCount> m_from{};
    std::array<QToolButton*, kPositionCount> m_to{};
    QLabel* m_fromLabel = nullptr;
    QLabel* m_toLabel = nullptr;
    TDictionaryControls* m_dictionaries = nullptr;
    QPushButton* m_count = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace corvex
