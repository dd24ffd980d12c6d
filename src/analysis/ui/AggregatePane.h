#pragma once

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AggregateTable.h"
#include "analysis/CollocationTable.h"
#include "common/ui/CommandGuard.h"

class QAction;
class QActionGroup;
class QMenu;
class QTableView;
class QToolButton;

namespace corvex {

class TAggregateModel;
class TCollocationLines;
class TSettingsStore;
class TFormAggregate;
class TFrequencyCellDelegate;
class TGridFooter;
class TIncrementalSearch;
class TKeywordQuery;
class TPrompter;
struct TSettings;

// The aggregate pane: word and pattern counts over the main result's lines and the queries made
// from their items. Three buttons on top (count, the frequency menu, the query-support menu),
// the grid of the aggregate table (tick, item, "Count") and its footers (the number of ticked
// items, "Type: " and the number of items, the total of the items shown).
//
// The count button opens the Count Words dialog and counts what it asks for; the frequency menu
// searches, copies and filters the items by their dictionary flags; a tick marks an item (at
// most 100), and the query-support menu makes a query of the marked items, as a double click
// does of one item. The pane is a window component: the query result panel places it.
class TAggregatePane : public QWidget {
    Q_OBJECT
  public:
    static constexpr const char* kCountHint =
        QT_TRANSLATE_NOOP("corvex::TAggregatePane", "単語・パターンの集計実行");
    static constexpr const char* kMenuHint =
        QT_TRANSLATE_NOOP("corvex::TAggregatePane", "フリークエンシービュー編集・表示メニュー");
    static constexpr const char* kQueryMenuHint =
        QT_TRANSLATE_NOOP("corvex::TAggregatePane", "フリークエンシービュークエリー設定メニュー");

    TAggregatePane(TSettingsStore& settings, TPrompter& prompter, QWidget* parent = nullptr);
    ~TAggregatePane() override;

    // The lines a count reads: the main result panel's grid in the program.
    void setLines(std::unique_ptr<TCollocationLines> lines);
    // How the Count Words dialog is run (modally by default); tests answer it in place.
    using TDialogRunner = std::function<void(TFormAggregate&)>;
    void setDialogRunner(TDialogRunner run) { m_runDialog = std::move(run); }
    // The keyword query whose conditions the items make; without one the query commands do
    // nothing.
    void setKeywordQuery(TKeywordQuery* query);

    // The request of the count the table shows (its dictionaries are those of the last word
    // count); a count that failed changed nothing.
    const TCountRequest& request() const { return m_request; }
    const TAggregateTable& table() const { return m_table; }
    // A document was opened or closed: the table closed.
    void reset();
    void applySettings(const TSettings& s);
    // Off while the lines a count reads are written by a search or packed: the count button is
    // disabled and a count is refused.
    void setCountEnabled(bool on);
    // Maximised the pane shows its grid; restored only its buttons.
    void setMaximized(bool on);
    bool isMaximized() const { return m_maximized; }

    // --- Commands ---
    void runCount();
    // The last count again with the same request (the lines changed); nothing before a count.
    void recount();
    // Lines of the main result were deleted: when none is left, the table empties (a count
    // of no lines).
    void linesDeleted();
    // The items the last query made from the table stands for (what a word query marks).
    const std::vector<std::string>& queryItems() const { return m_queryItems; }
    void showOnly(TSheetFilter filter);
    // A click on a column header: "Count" by count, descending; any other by item.
    void sortByColumn(int column);
    void copySelectedItems();
    void copyAllItems();
    void searchItem();
    void clearAllMarks();
    void newQueryWithMarkedItems();
    void addMarkedItemsToQuery();
    // A double click on the item at this grid row.
    void activateItem(int row);

    // --- Parts, for the tests ---
    QTableView* grid() const { return m_grid; }
    TAggregateModel* model() const { return m_model; }
    TGridFooter* footer() const { return m_footer; }
    QToolButton* countButton() const { return m_countButton; }
    QToolButton* menuButton() const { return m_menuButton; }
    QToolButton* queryButton() const { return m_queryButton; }
    QMenu* menu() const { return m_menu; }
    QMenu* queryMenu() const { return m_queryMenu; }
    TIncrementalSearch* searchBox() const { return m_search; }
    // A menu item of either menu by its object name ("MenuShowOnlyIncludedWords", ...).
    QAction* action(const char* name) const;
    QAction* showAction(TSheetFilter filter) const {
        return m_showItems[static_cast<std::size_t>(filter)];
    }
    std::vector<std::size_t> selectedItems() const;

  signals:
    // A count ran and the table holds its items.
    void counted();
    // The keyword query's conditions were made from items (add: a group added to them).
    void queryDefined(bool add);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildButtons();
    // Counts the request; false when it failed (the table keeps what it held).
    bool count(const TCountRequest& request);
    void buildMenus();
    void queryFromMarkedItems(bool add);
    void selectItem(int row);
    void refreshFilterItems();
    void copyText(const std::string& bytes);
    void showError(const std::string& text);

    TSettingsStore& m_settings;
    TPrompter& m_prompter;
    TCommandGuard m_guard;
    std::unique_ptr<TCollocationLines> m_lines;
    TDialogRunner m_runDialog;
    TKeywordQuery* m_query = nullptr;
    TAggregateTable m_table;
    TCountRequest m_request;
    bool m_maximized = true;
    bool m_counted = false;
    std::vector<std::string> m_queryItems;
    bool m_countEnabled = true;

    QWidget* m_buttons = nullptr;
    QToolButton* m_countButton = nullptr;
    QToolButton* m_menuButton = nullptr;
    QToolButton* m_queryButton = nullptr;
    QTableView* m_grid = nullptr;
    TAggregateModel* m_model = nullptr;
    TFrequencyCellDelegate* m_delegate = nullptr;
    TGridFooter* m_footer = nullptr;
    TIncrementalSearch* m_search = nullptr;
    QMenu* m_menu = nullptr;
    QMenu* m_queryMenu = nullptr;
    QActionGroup* m_showGroup = nullptr;
    std::array<QAction*, 5> m_showItems{};
};

}  // namespace corvex
