#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/ui/CommandGuard.h"
#include "concordance/OutputText.h"
#include "concordance/PanelLayout.h"
#include "concordance/SortKeys.h"
#include "concordance/ui/ConcordanceGrid.h"
#include "concordance/ui/FormCopy.h"
#include "shell/SettingsStore.h"
#include "shell/ViewState.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QModelIndex;
class QPrinter;
class QProgressBar;
class QSplitter;
class QStatusBar;
class QTableView;

namespace corvex {

class TConcordanceLineDelegate;
class TConcordanceModel;
class TContextView;
class TDocumentState;
class TSettingsStore;
class TFormContextReport;
class TFormSortKey;
class TFrequencyPane;
class TNoteDelegate;
class TPreviewDelegate;
class TPrompter;
class TRowNumberDelegate;
class TSortToolBar;
class THitTable;
struct TSettings;

// Which result a concordance panel shows: the hit table (the main result) or the query result
// Query.dat, whose panel adds the query builder and the aggregate pane around the same parts.
enum class TConcordanceRole { MainResult, QueryResult };

// The settings keys a concordance panel reads and writes, one set per role.
struct TConcordancePanelKeys {
    bool TSettings::*markVisible;
    bool TSettings::*noteVisible;
    bool TSettings::*fileNameVisible;
    bool TSettings::*headerVisible;
    bool TSettings::*gridLineVisible;
    std::int32_t TSettings::*concordancePosition;
    std::string TSettings::*headerFontName;
    std::int32_t TSettings::*headerFontSize;
    std::int32_t TSettings::*headerFontColor;
    std::int32_t TSettings::*headerColor;
    bool TSettings::*confirmBeforeDeletion;
    std::int32_t TSettings::*concordanceLineWidth;
    static const TConcordancePanelKeys& of(TConcordanceRole role);
};

// The main result panel: the sort tool bar, the concordance grid over Result.dat, the context
// view under a splitter, and the status bar. It lives for the whole run; the shell shows it when
// a search ends or a document opens and calls the operations below.
class TMDIMainResultPanel : public QWidget, public TOutputTarget, public TSettingsListener {
    Q_OBJECT
  public:
    static constexpr const char* kCaption = "Main Result";
    static constexpr const char* kTarget = "MainResult";
    static constexpr int kStatusPanels = 4;
    static constexpr int kPanelWidth = 150;
    static constexpr int kScanningFilePanelWidth = 200;
    // Columns of right context the concordance column always has room for.
    static constexpr int kRightContextShown = 20;

    TMDIMainResultPanel(TSettingsStore& settings, TDocumentState& document, TPrompter& prompter,
                        QWidget* parent = nullptr);
    ~TMDIMainResultPanel() override;

    TConcordanceRole role() const { return m_role; }

    // --- Status bar: 0 lines, 1 marked, 2 selected, 3 the focused hit's file (or progress) ---
    void setStatusText(int panel, const QString& text);
    QString statusText(int panel) const;
    // The progress gauge of a running search (and of the context report), hidden at start.
    void setProgress(int percent);
    void setProgressVisible(bool visible);
    // While a search scans its files the third panel (" File: n/m (p%)") is 200 pixels wide,
    // else 150.
    void setScanning(bool on);
    QProgressBar* progressBar() const { return m_progress; }

    // --- Called by the main window's state ---
    // Off while a search writes the table or a document is packed: sorts, edits, deletions,
    // outputs, range selections and the frequency pane's counts are refused and their commands
    // disabled.
    void setCommandsEnabled(bool on);
    bool commandsEnabled() const { return m_commandsEnabled; }

    // --- Called by the search ---
    // While a search runs (the refresh timer): the rows found so far, read from the table.
    void refreshWhileSearching();
    // The search ended: grid only, context view hidden, sort tool bar shown; the grid stays in
    // streaming mode and shows every row found.
    void prepareAfterSearch();

    // --- Called by the shell ---
    // A document's tables are open: sort keys reset, marked count, the first line focused and
    // selected, the context view shown beside the grid.
    void prepareAfterOpen(std::int64_t lineCount);
    std::int64_t lineCount() const;
    // The grid's in-memory mode (on: every row read now; off: back to streaming).
    void setLoadAllRecords(bool on);
    bool loadAllRecords() const;
    // The sort keys and focused line of state.ini, and as they stand now.
    void restoreViewState(const TViewState& state);
    TViewState saveViewState() const;
    // The document is being closed: context cleared, keys reset, no table.
    void resetOnClose();

    // --- Operations other parts call ---
    void resetSortKeys();
    void refreshStatus();
    void refreshContext();
    std::int64_t refreshMarkedCount();

    // --- Marks, notes, selection and deletion ---
    // Every edit of the hit table calls this (the shell sets its tables-changed flag).
    void setTablesChangedHandler(std::function<void()> handler) {
        m_tablesChanged = std::move(handler);
    }
    // The selected rows in display order.
    std::vector<int> selectedRows() const;
    // Marked rows selected, the last one focused; with none marked nothing is selected.
    void selectMarkedLines();
    void selectAllLines();
    // Both ask "Are you sure?" first while "Con&firm Before Deletion" is ticked.
    void deleteSelectedLines();
    void deleteDuplicateLines();
    // "Delete &Marked Lines": the marked rows selected, then deleted as selected lines.
    void deleteMarkedLines();
    // "Undo Delete" (Ctrl+Z, main result only): the lines of the newest deletion of the open
    // document (selected, marked, duplicate lines, a random sample's rest, lines deleted from
    // the query result panel) come back with their IDs, marks and notes, in the order of the
    // sort keys as they stand; the first of them is focused, and the counts and panes are
    // refreshed as after a deletion. Every deletion can be taken back, newest first, until the
    // document is closed.
    void undoDelete();
    bool canUndoDelete() const;
    // Lines of this result changed by another panel (the query result): posted to the table
    // and the grid as the grid's own edits are, with the same refreshes.
    void deleteHits(const std::vector<std::int64_t>& ids);
    bool setHitMark(std::int64_t id, bool mark);
    bool setHitNote(std::int64_t id, const std::string& note);
    bool confirmBeforeDeletion() const;
    void setConfirmBeforeDeletion(bool on);
    // "Note View": each row's note as a line under the row.
    void setNoteView(bool on);
    bool noteView() const;

    // --- Copy, save and print ---
    // The default format's commands (Ctrl+C, Ctrl+S, Ctrl+P); an unknown format does nothing.
    void copyDefault();
    void saveDefault();
    void printDefault();
    void openOutputDialog();
    // TOutputTarget
    void setSerialNumbers(bool on) override { m_serialNumbers = on; }
    bool serialNumbers() const { return m_serialNumbers; }
    void runOutput(TAction action, TOutputVariant variant) override;
    // The text the selected lines go out as.
    // The output text of the selected lines: bytes of the corpus encoding for a file, UTF-8 for
    // the clipboard and the printer.
    std::string outputBytes(TOutputStyle style, TOutputDestination target) const;
    // Prepares the printer (the print dialog); false cancels the print.
    using TPrinterSetup = std::function<bool(QPrinter& printer, QWidget* parent)>;
    void setPrinterSetup(TPrinterSetup setup) { m_printerSetup = std::move(setup); }

    // --- Context report ---
    void contextReport();

    // --- Settings ---
    // Everything, as read at the start: the look, the columns, the sort language and the
    // context tool bar's place.
    void applySettings();
    // What the panel changed itself (font size, columns, position, splitter, context font and
    // scope) back into the store's values.
    void storeSettings() override;
    // The store's news: the look again for a setting of the concordance or context view, the
    // sort language for a new default language.
    void settingsChanged(const TSettingKey& key) override;

    // --- Sorting ---
    const TSortKeys& sortKeys() const { return m_keys; }
    // Sorts by the current keys (switching to in-memory mode the first time).
    void sortByPrimaryKey();
    void chooseKey(int level, TSortKey key);
    void stepKey(int level, TStepDirection direction);
    void applyPreset(const QString& caption);
    void chooseLanguage(TSortLanguage language);
    void toggleCaseSensitive();
    // The Sort dialog; the lines are sorted again however it closes.
    void openSortDialog();
    void setGrouping(bool on);
    bool grouping() const { return m_grouping; }

    // --- The frequency pane (Ctrl+F shows or collapses it) ---
    // The main result's; the query result panel has the aggregate pane in its place.
    TFrequencyPane* frequencyPane() const { return m_frequency; }
    // A double click on an entry: the focused line is unselected, and the line (the ordinal of
    // a hit in grid order) focused, selected and scrolled to the top.
    void focusLineAtTop(std::optional<std::int64_t> line);
    // "Select Associated Concordance Lines": exactly these lines selected (ordinals ascending),
    // the last focused and the first scrolled to the top; the context view waits meanwhile.
    void selectLines(const std::vector<std::int64_t>& lines);

    // --- Layout ---
    TLayoutMode layoutMode() const { return m_layoutMode; }
    void setLayoutMode(TLayoutMode mode);
    void layoutUp();
    void layoutDown();
    // The splitter was dragged: its top snaps to a mode.
    void snapSplitter(int top);

    // --- Keyword display position and fonts ---
    int keywordPosition() const { return m_position; }
    void setKeywordPosition(int position);
    void setPositionStep(int step);
    void enlargeFont();
    void shrinkFont();

    // --- Lines and the context view ---
    void goFirst();
    void goPrevious();
    void goNext();
    void goLast();
    // Enter in the grid: context only, the focus in the context view; Enter there returns.
    void enterContext();
    void leaveContext();
    // The editor at the focused hit's file and line.
    void tagJump();
    using TLauncher = std::function<bool(const QString& program, const QStringList& arguments)>;
    void setLauncher(TLauncher launcher) { m_launcher = std::move(launcher); }

    // --- Parts, for the window and the tests ---
    QTableView* grid() const { return m_grid; }
    TConcordanceModel* model() const { return m_model; }
    TConcordanceLineDelegate* lineDelegate() const { return m_lineDelegate; }
    TSortToolBar* sortToolBar() const { return m_toolBar; }
    TContextView* contextView() const { return m_context; }
    TFormSortKey* sortDialog() const { return m_sortDialog; }
    TFormCopy* outputDialog() const { return m_outputDialog; }
    TFormContextReport* contextReportDialog() const { return m_reportDialog; }
    // An edit menu item by its object name ("MenuCopy", "MenuDeleteSelectedLines", ...).
    QAction* editAction(const char* name) const;
    QSplitter* splitter() const { return m_splitter; }
    QMenu* viewMenu() const { return m_viewMenu; }
    QMenu* editMenu() const { return m_editMenu; }
    int focusedRow() const;

  signals:
    // A text for the main window's status panel 0 ("Now Sorting ...", ...).
    void mainStatusText(const QString& text);
    // Lines of the result were deleted from the hit table (by this panel or another), or an
    // undo brought deleted ones back: whatever was counted from the lines is out of date.
    void linesDeleted();

  protected:
    // A panel of another role over the same parts (the query result panel).
    TMDIMainResultPanel(TSettingsStore& settings, TDocumentState& document, TPrompter& prompter,
                        TConcordanceRole role, QWidget* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // What the other roles add to the edit menu, the keys and the side pane.
    virtual void saveAsCvxFile() {}
    virtual void deleteSelectedLinesFromMainResult() {}
    virtual void deleteAllLinesFromMainResult() {}
    virtual void markWords() {}
    virtual void toggleSidePane();
    // False while the panel's table is closed or empty: its keys then do nothing but Ctrl+F.
    virtual bool keysAvailable() const { return true; }
    // The height of what stands between the sort tool bar and the grid (the query builder):
    // the grid and context view lay themselves out in the panel's height less this.
    virtual int heightAboveGrid() const { return 0; }

    // Shows a table of the hit-record fields (the model streams it from the first row).
    void openTable(THitTable& table);
    // Focus and selection on a row, the first one after a table is shown.
    void focusRow(int row);
    bool resultShown() const;
    QSplitter* sideSplitter() const { return m_sideSplitter; }
    TConcordanceGrid* concordanceGrid() const { return m_grid; }
    QStatusBar* statusBar() const { return m_statusBar; }
    TSettingsStore& settingsStore() const { return m_settings; }
    TDocumentState& document() const { return m_doc; }
    TPrompter& prompter() const { return m_prompter; }
    TCommandGuard& guard() { return m_guard; }
    // The open document's encoding (TDocumentState::textEncoding): how its rows are shown and
    // what typed text becomes.
    TTextEncoding documentEncoding() const;

  private:
    // The fonts, colours, columns and positions of the settings (not the sort language, not the
    // context tool bar's place).
    void applyLook();
    void buildGrid();
    void buildStatusBar();
    void buildMenus();
    void connectParts();
    void installKeyFilters();
    bool handleKey(QObject* watched, int key, Qt::KeyboardModifiers modifiers, bool run);

    void openModel();
    // The display rows of lines (hit ordinals in grid order, ascending).
    std::vector<int> rowsOfLines(const std::vector<std::int64_t>& lines) const;
    bool contextSuspended() const;
    std::int64_t selectedCount() const;
    void tablesChanged();
    bool askDeletion();
    // Deletes hits, keeps the remembered top row and focuses the remembered hit; false when
    // nothing was deleted.
    bool removeLines(const std::vector<std::int64_t>& ids, std::optional<std::int64_t> focusId,
                     int topRow);
    void runDefault(TAction action);
    void saveOutput(const std::string& bytes);
    void printOutput(const std::string& utf8);
    void applyPreviewHeight();
    int gridRowHeight() const;
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void moveFocusTo(int row);
    void refreshKeyButtons();
    void applyOrder();
    // "Undo Delete" open while a deletion can be taken back.
    void refreshUndoItem();
    void applySpans();
    void applyRowHeight();
    // The heights, tool bar, header and buttons of a layout mode.
    void applyLayout(TLayoutMode mode);
    void applyHeaderVisibility();
    void setColumnShown(int column, bool shown);
    // The concordance column takes the grid's width that the other shown columns leave, but
    // never less than the keyword's column and kRightContextShown columns after it in the grid
    // font (a window too narrow for that scrolls sideways).
    void fitConcordanceColumn();
    int minimumConcordanceWidth() const;
    void showMainStatus(const QString& text);
    // Lays out and paints what changed (a status text, the progress) at once, in the middle of a
    // command, without letting other events run.
    void paintNow();
    int splitterTotal() const;
    TPanelMetrics metrics() const;

    TConcordanceRole m_role = TConcordanceRole::MainResult;
    TSettingsStore& m_settings;
    TDocumentState& m_doc;
    TPrompter& m_prompter;
    // Every command of the panel's menus, tool bar, keys and context view runs through it.
    TCommandGuard m_guard;
    TSortKeys m_keys;
    std::vector<std::uint32_t> m_sortedOrder;  // the last sort's order of the in-memory rows
    bool m_grouping = false;
    TLayoutMode m_layoutMode = TLayoutMode::GridOnly;
    TLayoutMode m_savedLayoutMode = TLayoutMode::GridOnly;
    int m_position = 40;
    int m_positionStep = 10;
    bool m_headerVisible = true;
    int m_storedSplitTop = 0;
    // The settings both result panels show, as this panel last applied them.
    struct TSharedLook {
        int gridFontSize = 0;
        std::string contextFontName;
        int contextFontSize = 0;
        int contextScope = 0;
    };
    TSharedLook m_appliedShared;
    int m_splitGridHeight = 0;  // the grid's height the last time the panel was split
    bool m_applyingLayout = false;
    TLauncher m_launcher;
    std::function<void()> m_tablesChanged;
    TPrinterSetup m_printerSetup;
    bool m_serialNumbers = false;
    bool m_selectingAll = false;
    bool m_keySuspend = false;          // Ctrl+Shift+Home/End held
    std::int64_t m_selectedBefore = 0;  // lines selected before the last selection change
    bool m_commandsEnabled = true;

    TSortToolBar* m_toolBar = nullptr;
    QSplitter* m_sideSplitter = nullptr;  // the frequency pane | the grid and context view
    TFrequencyPane* m_frequency = nullptr;
    QSplitter* m_splitter = nullptr;
    TConcordanceGrid* m_grid = nullptr;
    TConcordanceModel* m_model = nullptr;
    TConcordanceLineDelegate* m_lineDelegate = nullptr;
    TRowNumberDelegate* m_numberDelegate = nullptr;
    TNoteDelegate* m_noteDelegate = nullptr;
    std::vector<TPreviewDelegate*> m_previews;
    TContextView* m_context = nullptr;
    TFormSortKey* m_sortDialog = nullptr;
    TFormCopy* m_outputDialog = nullptr;
    TFormContextReport* m_reportDialog = nullptr;
    QStatusBar* m_statusBar = nullptr;
    std::array<QLabel*, kStatusPanels> m_panels{};
    QProgressBar* m_progress = nullptr;

    QMenu* m_viewMenu = nullptr;
    QMenu* m_editMenu = nullptr;
    QAction* m_viewNote = nullptr;
    QAction* m_viewMark = nullptr;
    QAction* m_viewFileName = nullptr;
    QAction* m_viewHeader = nullptr;
    QAction* m_viewGridLine = nullptr;
    QAction* m_viewGrouping = nullptr;
    QAction* m_viewNoteView = nullptr;
    QAction* m_confirmDeletion = nullptr;
    QAction* m_undoDelete = nullptr;  // main result only
    std::array<QAction*, 3> m_fileNameFormats{};
    std::array<QAction*, 2> m_positionSteps{};
};

}  // namespace corvex
