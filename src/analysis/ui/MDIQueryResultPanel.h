#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "analysis/KeywordQuery.h"
#include "concordance/ui/ConcordanceLineDelegate.h"
#include "concordance/ui/MDIMainResultPanel.h"
#include "search/HitTable.h"

class QSplitter;

namespace corvex {

class TAggregatePane;
class TCollocationLines;
class TFormMark;
class TQueryBuilder;
class TQueryBuilderPane;

// The query result panel: the lines of the main result that the last keyword query selected
// (Query.dat in the run folder), shown with the main result panel's parts — sort tool bar, grid,
// context view, status bar, output commands — and, above them, the query builder with its run
// and clear buttons; on the left the aggregate pane whose counted items make queries.
//
// Edits of a query row's Mark or Note go to the row of Query.dat and to the hit with the same
// ID in the main result (the document is then changed). The query lines can be deleted from
// Query.dat alone, or their hits deleted from the main result, which leaves Query.dat as it is.
// "Save as CVX File ..." writes the query result as a document of its own.
class TMDIQueryResultPanel : public TMDIMainResultPanel {
    Q_OBJECT
  public:
    static constexpr const char* kCaption = "Query";
    static constexpr const char* kDeleteMainResultQuestion =
        "You are about to delete Main Result Lines.\r\nAre you sure?";

    TMDIQueryResultPanel(TSettingsStore& settings, TDocumentState& document, TPrompter& prompter,
                         QWidget* parent = nullptr);
    ~TMDIQueryResultPanel() override;

    // The main result panel whose hits the query rows stand for.
    // Its deletions of every line empty the aggregate pane.
    void setMainResultPanel(TMDIMainResultPanel* panel);
    // The lines a count of the aggregate pane reads: the main result grid's.
    void setLines(std::unique_ptr<TCollocationLines> lines);
    // How the Mark Words dialog is made and run (modally by default); tests answer it in place.
    using TMarkDialogFactory = std::function<std::unique_ptr<TFormMark>(QWidget* parent)>;
    void setMarkDialogFactory(TMarkDialogFactory factory) { m_markFactory = std::move(factory); }
    using TMarkDialogRunner = std::function<void(TFormMark&)>;
    void setMarkDialogRunner(TMarkDialogRunner run) { m_runMarkDialog = std::move(run); }

    // --- The panel's life ---
    // A document was opened or closed: Query.dat and the aggregate table closed, the grid empty.
    void resetOnClose();
    // Off while a search writes the main result or a document is packed.
    void setCommandsEnabled(bool on);

    // --- Commands ---
    // Opens the Count Words dialog of the aggregate pane and counts (the frequency pane's
    // "Count Words ..." too).
    void countWords();
    // Runs the builder's conditions (the run button).
    bool runQuery();
    // Query.dat as the last run left it, shown in the grid: `lines` rows.
    void showQueryResult(std::int64_t lines);
    void deleteSelectedLinesFromMainResult() override;
    void deleteAllLinesFromMainResult() override;
    void saveAsCvxFile() override;
    void markWords() override;
    // Ctrl+F: the aggregate pane maximised (its grid shown) or restored to its buttons.
    void toggleSidePane() override;

    // --- Settings ---
    // The main result panel's settings on this grid, then the builder's font and colours, the
    // aggregate pane's look, its width and the builder's height.
    void applySettings();
    void storeSettings() override;
    // The store's news: the grid's as on the main result panel, the builder's and the aggregate
    // pane's look for the Query Panel and Frequency View items.
    void settingsChanged(const TSettingKey& key) override;

    // --- Parts, for the window and the tests ---
    TAggregatePane* pane() const { return m_aggregate; }
    TQueryBuilderPane* builderPane() const { return m_builderPane; }
    TQueryBuilder* builder() const;
    const TKeywordQuery& query() const { return m_query; }
    TKeywordQuery& query() { return m_query; }
    QSplitter* builderSplitter() const { return m_builderSplitter; }
    const TConcordanceLineDelegate::TWordMarkMap& wordMarkMap() const { return m_markMap; }

  protected:
    bool keysAvailable() const override;
    int heightAboveGrid() const override;
    void showEvent(QShowEvent* event) override;

  private:
    // Before a query is made: the document's run folder and encoding.
    void prepareQuery();
    // Before a query makes Query.dat anew: the grid and its connection let go of it.
    void releaseTable();
    // The builder's strip as high as its rows want, between the height the user gave it and
    // half the panel.
    void fitBuilder();
    // The aggregate pane made a query of its items: shown in the builder and run.
    void runDefinedQuery();
    void refreshWordMarks();
    void postEdit(int column, std::int64_t id);
    void deleteFromMainResult(const std::vector<std::int64_t>& ids);
    void setPaneMaximized(bool on);
    void applyQueryLook();

    TKeywordQuery m_query;
    THitTable m_table;  // Query.dat, read and edited by the grid
    TMDIMainResultPanel* m_main = nullptr;
    TConcordanceLineDelegate::TWordMarkMap m_markMap;
    TMarkDialogFactory m_markFactory;
    TMarkDialogRunner m_runMarkDialog;
    int m_paneWidth = 200;
    int m_builderTop = 0;

    QSplitter* m_builderSplitter = nullptr;
    TQueryBuilderPane* m_builderPane = nullptr;
    TAggregatePane* m_aggregate = nullptr;
};

}  // namespace corvex
