#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/Collocation.h"
#include "analysis/CollocationColumns.h"
#include "analysis/CollocationMeasures.h"
#include "analysis/CountedLineIndex.h"
#include "analysis/GridExport.h"
#include "analysis/ui/CollocationLook.h"
#include "common/ui/CommandGuard.h"
#include "shell/SettingsStore.h"

class QAction;
class QActionGroup;
class QLabel;
class QListWidget;
class QMenu;
class QSpinBox;
class QSplitter;
class QStackedWidget;
class QTableView;
class QToolBar;
class QToolBox;
class QToolButton;

namespace corvex {

class TCollocationCellDelegate;
class TCollocationLines;
class TCollocationPictureModel;
class TCollocationSheetModel;
class TCorpusWordList;
class TCorpusWordListSource;
class TDocumentState;
class TSettingsStore;
class TFormCollocationSettings;
class TGridFooter;
class TPrompter;

// The collocation view: a child of the main window for the whole run. The run button opens the
// collocation settings dialog and makes the sheet (the collocation table) or the picture (the
// most frequent words per position) from the lines of the main result panel's grid; the
// outlook bar on the left switches between the two grids and chooses their columns; the edit
// menu copies and saves either grid and filters the sheet by the dictionary flags.
class TFormCollocation : public QWidget, public TSettingsListener {
    Q_OBJECT
  public:
    static constexpr const char* kCaption = "Collocation View";
    static constexpr const char* kRunHint =
        QT_TRANSLATE_NOOP("corvex::TFormCollocation", "コロケーション統計実行");
    static constexpr const char* kEditHint =
        QT_TRANSLATE_NOOP("corvex::TFormCollocation", "コロケーション編集メニュー");
    static constexpr const char* kSheetListHint =
        QT_TRANSLATE_NOOP("corvex::TFormCollocation", "シートビューの表示切替");
    static constexpr const char* kPictureListHint =
        QT_TRANSLATE_NOOP("corvex::TFormCollocation", "ピクチャービューの表示切替");
    static constexpr const char* kMessageCaption = "corvex";
    static constexpr const char* kMeasuresItem = "&Measures";
    static constexpr const char* kMeasuresSetting = "CollocationShowMeasures";
    static constexpr int kMeasuresHelpContext = 200;
    enum TGroup { SheetGroup = 0, PictureGroup = 1 };

    TFormCollocation(TSettingsStore& settings, TDocumentState& document, TPrompter& prompter,
                     QWidget* parent = nullptr);
    ~TFormCollocation() override;

    // The lines a run counts: the main result panel's grid in the program.
    void setLines(std::unique_ptr<TCollocationLines> lines);
    // How the settings dialog is run (modally by default); tests answer it in place.
    using TDialogRunner = std::function<void(TFormCollocationSettings&)>;
    void setDialogRunner(TDialogRunner run) { m_runDialog = std::move(run); }

    // A document was opened or closed: both views out of date, both tables closed.
    void resetOnClose();
    // Lines of the result were deleted: both views out of date, shown until the next run.
    void linesDeleted() { m_collocation.invalidate(); }
    // Fonts and colours of the settings.
    void applySettings();
    // The store's news: the fonts and colours again when they were read or a setting of the
    // views it draws changed. Nothing of the view's own goes back to the store: the dictionary
    // choice is written by the collocation settings dialog as it closes.
    void settingsChanged(const TSettingKey& key) override;

    // --- Commands ---
    void ButtonRunClick();
    void MenuCopySelectedLinesClick();
    void MenuCopyAllLinesClick();
    void MenuSaveSelectedLinesClick();
    void MenuSaveAllLinesClick();
    void MenuSaveAsHTMLClick();
    void showOnly(TSheetFilter filter);
    int activeGroup() const;
    void setActiveGroup(int group);
    void selectSheetItem(TSheetSide side);
    void selectPictureItem(TPictureSide side);
    // A click on a sheet header.
    void sortSheetBy(int column);
    // The grid's delete command on the active grid, after the confirmation.
    void deleteSelectedRows();

    // --- Association measures: extra sheet columns, hidden until the tool strip's "Measures" asks
    // for them (the choice is kept in the settings). Showing them reads the corpus word list,
    // counting the corpus files first when the document has no current list. ---
    void showMeasures(bool on);
    bool measuresShown() const { return m_measuresShown; }
    const TCollocationMeasures& measureValues() const { return m_measureValues; }
    // The sheet grid's column of a measure (past the table's own columns).
    static int measureColumn(TMeasure measure) {
        return TCollocationTable::kColumnCount + static_cast<int>(measure);
    }
    // The source of the corpus word list; the view has its own until the main window shares one.
    void setWordListSource(TCorpusWordListSource* source);
    TCorpusWordListSource* wordListSource() const { return m_wordList; }
    // Opens a help page by its context number (the main window's help window).
    void setHelp(std::function<void(int context)> help) { m_help = std::move(help); }
    void ButtonHelpClick();

    // The least O (how often a word stands in the keyword's windows) of the rows the sheet
    // shows while the measures are shown; 0 shows every row. The tool strip's "Min. Freq.".
    void setMinimumFrequency(int minimum);
    QSpinBox* minimumFrequencyBox() const { return m_minFrequency; }

    // --- From a count to its lines ---
    // Selects the hits in the main result and shows the first; returns how many it selected.
    // `occurrences` is the count the lines make up (a line with the word at two of the cell's
    // positions counts twice).
    using TLineSelector =
        std::function<int(const std::vector<std::int64_t>& hitIds, std::int64_t occurrences)>;
    void setLineSelector(TLineSelector select) { m_selectLines = std::move(select); }
    // The hits behind a count cell of the sheet or a cell of the picture (grid row and column),
    // in the order the count read them; empty for any other cell.
    std::vector<std::int64_t> sheetCellLines(int row, int column) const;
    std::vector<std::int64_t> pictureCellLines(int row, int column) const;
    // How often the cell's word stands at the cell's positions in those lines: the cell's count.
    std::int64_t cellOccurrences(QTableView* grid, int row, int column) const;
    // A double click on a cell of either grid.
    void drillDown(QTableView* grid, const QModelIndex& index);

    // --- State and parts, for the shell and the tests ---
    TCollocation& collocation() { return m_collocation; }
    const TCollocationChoices& choices() const { return m_choices; }
    QTableView* sheetGrid() const { return m_sheetGrid; }
    QTableView* pictureGrid() const { return m_pictureGrid; }
    TCollocationSheetModel* sheetModel() const { return m_sheetModel; }
    TCollocationPictureModel* pictureModel() const { return m_pictureModel; }
    TGridFooter* sheetFooter() const { return m_sheetFooter; }
    TGridFooter* pictureFooter() const { return m_pictureFooter; }
    QToolBox* outlookBar() const { return m_outlook; }
    QListWidget* sheetList() const { return m_sheetList; }
    QListWidget* pictureList() const { return m_pictureList; }
    QToolButton* runButton() const { return m_runButton; }
    QToolButton* editButton() const { return m_editButton; }
    QToolButton* helpButton() const { return m_helpButton; }
    QAction* measuresAction() const { return m_measuresAction; }
    QToolButton* measuresButton() const { return m_measuresButton; }
    QMenu* editMenu() const { return m_editMenu; }
    QStackedWidget* gridStack() const { return m_stack; }
    // The text a copy of the active grid gives (bytes of the document's encoding); empty when
    // the grid has no row or no selected row.
    std::string activeGridText(bool selectedOnly) const;

  signals:
    // The measure columns were filled (or emptied) for the sheet now shown.
    void measuresUpdated();

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildToolBar();
    void buildOutlookBar();
    void buildGrids();
    void buildMenu();
    QTableView* makeGrid(const char* name);
    void onGroupChanged(int group);
    void applySheetColumns();
    void applyPictureColumns();
    void selectFirstRow(QTableView* grid);
    QTableView* activeGrid() const;
    // The active grid's visible columns and rows (every row, or the selected ones in grid
    // order); false when there is nothing to take.
    bool snapshot(bool selectedOnly, TGridSnapshot& out) const;
    void copyText(bool selectedOnly);
    void saveText(bool selectedOnly);
    void removeCloseFromSystemMenu();
    void showError(const std::string& text);
    TTextEncoding encoding() const;
    // The measures of the sheet now shown (when they are shown), computed once the word list
    // is there.
    void refreshMeasures();
    void applyMeasures(const TCorpusWordList* list, int generation);
    void sortSheetByMeasure(int column);
    void buildMeasures();
    // The minimum frequency on the sheet while the measures are shown, none otherwise.
    void applyMinimumFrequency();
    std::string sheetCellText(const TCollocationRow& row, int column) const;

    TSettingsStore& m_settings;
    TDocumentState& m_doc;
    TPrompter& m_prompter;
    // Every command of the view's button, menu, lists, headers and keys runs through it.
    TCommandGuard m_guard;
    std::unique_ptr<TCollocationLines> m_lines;
    TDialogRunner m_runDialog;
    TCollocation m_collocation;
    TCollocationChoices m_choices;
    TPositionRange m_pictureRange;  // the range the picture columns are shown for
    TCollocationLook m_look;
    bool m_closeRemoved = false;

    QLabel* m_caption = nullptr;
    QToolBar* m_toolBar = nullptr;
    QToolButton* m_runButton = nullptr;
    QToolButton* m_editButton = nullptr;
    QSplitter* m_splitter = nullptr;
    QToolBox* m_outlook = nullptr;
    QListWidget* m_sheetList = nullptr;
    QListWidget* m_pictureList = nullptr;
    QStackedWidget* m_stack = nullptr;
    QTableView* m_sheetGrid = nullptr;
    QTableView* m_pictureGrid = nullptr;
    TCollocationSheetModel* m_sheetModel = nullptr;
    TCollocationPictureModel* m_pictureModel = nullptr;
    TCollocationCellDelegate* m_sheetDelegate = nullptr;
    TCollocationCellDelegate* m_pictureDelegate = nullptr;
    TGridFooter* m_sheetFooter = nullptr;
    TGridFooter* m_pictureFooter = nullptr;

    QMenu* m_editMenu = nullptr;
    QActionGroup* m_showGroup = nullptr;
    std::vector<QAction*> m_showItems;  // in the order of TSheetFilter
    QAction* m_saveAsHtml = nullptr;

    // Association measures and the lines behind the counts.
    TCorpusWordListSource* m_wordList = nullptr;
    bool m_measuresShown = false;
    int m_measureGeneration = 0;  // a new sheet makes older word-list answers stale
    TCollocationMeasures m_measureValues;
    QAction* m_measuresAction = nullptr;
    QToolButton* m_measuresButton = nullptr;
    QToolButton* m_helpButton = nullptr;
    QLabel* m_minFrequencyLabel = nullptr;
    QSpinBox* m_minFrequency = nullptr;
    std::function<void(int)> m_help;
    TLineSelector m_selectLines;
    TCountedLineIndex m_sheetLines{TCountedLineIndex::TRule::Sheet};
    TCountedLineIndex m_pictureLines{TCountedLineIndex::TRule::Picture};
};

}  // namespace corvex
