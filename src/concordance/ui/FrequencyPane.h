#pragma once

#include <QWidget>

#include <cstddef>
#include <memory>
#include <vector>

#include "analysis/FrequencyTable.h"
#include "common/ui/CommandGuard.h"

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QTableView;
class QToolButton;

namespace corvex {

class TConcordanceGridLines;
class TSettingsStore;
class TFrequencyCellDelegate;
class TFrequencyModel;
class TGridFooter;
class TIncrementalSearch;
class TMDIMainResultPanel;
class TPrompter;
struct TSettings;

// The frequency pane on the left edge of the main result panel: the distinct words at the
// position of the primary sort key with their counts (with primary key 1R, every word that
// follows the keyword and how often). It is collapsed to a strip with its button at start;
// Ctrl+F or the button shows it at the width of MainResultFrequencyViewWidth, which a resize
// of the shown pane writes back.
//
// The pane counts again (RefreshFrequency) when it is shown, when the panel sorts while it is
// shown, and, forced, after lines are deleted; a primary key that names no word (Occurrence
// Order, Mark, Note) leaves it empty with the word column captioned "Pattern". A double click on
// an entry focuses the first concordance line that carries the word; "Select Associated
// Concordance Lines" selects every line that carries a selected entry's word.
class TFrequencyPane : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kCollapsedWidth = 20;
    static constexpr int kWordWidth = 116;
    static constexpr int kCountWidth = 91;
    static constexpr const char* kDeleteEntries = "Delete the selected entries?";

    // The pane puts itself first into `splitter`, left of the panel's grid.
    TFrequencyPane(TMDIMainResultPanel& panel, TSettingsStore& settings, TPrompter& prompter,
                   QSplitter* splitter);
    ~TFrequencyPane() override;

    // --- Shown or collapsed ---
    bool isShown() const { return m_shown; }
    // Showing lays the pane out at its width and runs RefreshFrequency without force (which
    // empties it when the primary key names no word, so it never shows an earlier key's entries).
    void setShown(bool shown);
    void toggle() { setShown(!m_shown); }
    // A document was closed: collapsed, the table closed, the word column "Pattern" again.
    void reset();

    // RefreshFrequency. A count that fails is reported and leaves the pane empty.
    void refreshFrequency(bool force);

    // Fonts and colours (FrequencyView…) and the shown width.
    void applySettings(const TSettings& s);

    // Off while the panel's lines are written by a search or packed: the pane does not count,
    // does not lead to lines, and "Count Words ..." is refused. Back on, a shown pane counts
    // what the primary key names now.
    void setCommandsEnabled(bool on);
    bool commandsEnabled() const { return m_commandsEnabled; }

    // --- Commands ---
    void searchWord();
    void copySelectedItems();
    void copyAllItems();
    void selectAssociatedLines();
    // A double click on the entry at this grid row.
    void activateEntry(int row);
    // A click on a column header: "Count" by count, descending; the word column by word.
    void sortByColumn(int column);
    // The grid's own delete, after its confirmation: the entries leave the table only.
    void deleteSelectedEntries();

    // --- State and parts, for the panel and the tests ---
    const TFrequencyTable& table() const { return m_table; }
    // Selected entries' grid positions, ascending.
    std::vector<std::size_t> selectedEntries() const;
    QTableView* grid() const { return m_grid; }
    TFrequencyModel* model() const { return m_model; }
    TGridFooter* footer() const { return m_footer; }
    QMenu* menu() const { return m_menu; }
    QToolButton* toggleButton() const { return m_toggle; }
    TIncrementalSearch* searchBox() const { return m_search; }
    // A menu item by its object name ("MenuSearchWord", "MenuSelectAssociated", ...).
    QAction* action(const char* name) const;

  signals:
    // "Count Words ...": the Count Words dialog over the panel's lines.
    void countWordsRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildMenu();
    void applyShown();
    // The splitter's sizes: the pane at its width, the grid the rest.
    void place();
    void selectEntry(int row);
    void copyText(const std::string& bytes);
    QSplitter* splitter() const;

    TMDIMainResultPanel& m_panel;
    TSettingsStore& m_settings;
    TPrompter& m_prompter;
    TCommandGuard m_guard;
    std::unique_ptr<TConcordanceGridLines> m_lines;
    TFrequencyTable m_table;
    bool m_shown = false;
    bool m_commandsEnabled = true;
    int m_width = 200;
    bool m_placing = false;

    QWidget* m_strip = nullptr;
    QToolButton* m_toggle = nullptr;
    QLabel* m_title = nullptr;
    QTableView* m_grid = nullptr;
    TFrequencyModel* m_model = nullptr;
    TFrequencyCellDelegate* m_delegate = nullptr;
    TGridFooter* m_footer = nullptr;
    TIncrementalSearch* m_search = nullptr;
    QMenu* m_menu = nullptr;
};

}  // namespace corvex
