#pragma once

#include <QWidget>

#include <cstdint>

class QToolButton;

namespace corvex {

class TKeywordQuery;
class TPrompter;
class TQueryBuilder;

// The query builder with, on its left, the run-query button (hint "クエリー実行", also
// Ctrl+Return) and the clear-query button (hint "クエリークリア"). Running hands the builder's
// conditions to the keyword query and runs it with the hourglass shown; a message of the run
// (an SQL error, a value that stands for too many texts) goes to the prompter, and an unknown
// concept has shown its own. The query result panel places it above its grid.
class TQueryBuilderPane : public QWidget {
    Q_OBJECT
  public:
    static constexpr const char* kRunHint =
        QT_TRANSLATE_NOOP("corvex::TQueryBuilderPane", "クエリー実行");
    static constexpr const char* kClearHint =
        QT_TRANSLATE_NOOP("corvex::TQueryBuilderPane", "クエリークリア");

    TQueryBuilderPane(TKeywordQuery& query, TPrompter& prompter, QWidget* parent = nullptr);

    TQueryBuilder* builder() const { return m_builder; }
    QToolButton* runButton() const { return m_run; }
    QToolButton* clearButton() const { return m_clear; }

    // Runs the builder's conditions; false when the run stopped. An unknown concept or a value
    // the query cannot take stops it before Query.dat is touched; an SQL error leaves Query.dat
    // empty (queryRun(0) then).
    bool runQuery();
    // No conditions in the builder or the query; the query-exists flag cleared.
    void clearQuery();
    // Shows the query's conditions (after a query made from counted items).
    void showQuery();

    // " Line: " + the number of lines, as the status bar shows it after a query.
    static QString lineStatusText(std::int64_t lines);

    // The height that shows every row of the builder and its buttons.
    int wantedHeight() const;

  signals:
    // A query is about to be made from the builder's conditions: the keyword query is given
    // the document's run folder and encoding.
    void preparing();
    // A query is about to run: whoever reads Query.dat lets go of it (it is made anew).
    void aboutToRun();
    // A query ran and Query.dat holds its `lines` rows.
    void queryRun(qint64 lines);

  private:
    TKeywordQuery& m_query;
    TPrompter& m_prompter;
    TQueryBuilder* m_builder = nullptr;
    QToolButton* m_run = nullptr;
    QToolButton* m_clear = nullptr;
};

}  // namespace corvex
