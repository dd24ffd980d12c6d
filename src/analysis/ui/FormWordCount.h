#pragma once

#include <QWidget>

#include <memory>

#include "common/ui/SettingsSubscriber.h"

class QLabel;
class QSplitter;

namespace corvex {

class TAggregatePane;
class TCollocationLines;
class TDataModule1;
class TKeywordQuery;
class TPrompter;
class TQueryBuilder;

// A window of its own for the word and pattern counts of the main result, opened by "Count
// Words ..." of the main result panel's frequency pane: the aggregate pane on the left, and on
// the right the query its items make (a double click on an item, "New Query with Marked Items",
// "Add Marked Items to Query"), shown in the query builder.
class TFormWordCount : public QWidget, public TSettingsSubscriber {
    Q_OBJECT
  public:
    static constexpr const char* kCaption = "Word Count";

    TFormWordCount(TDataModule1& dm, TPrompter& prompter, QWidget* parent = nullptr);
    ~TFormWordCount() override;

    // The lines the counts read: the main result panel's grid.
    void setLines(std::unique_ptr<TCollocationLines> lines);
    // Off while the main result's lines are written by a search or packed.
    void setCountEnabled(bool on);
    // Shows the window and opens the Count Words dialog.
    void countWords();
    // A document was opened or closed: no counts, no query.
    void resetOnClose();

    void applySettings() override;
    void storeSettings() override {}

    TAggregatePane* pane() const { return m_pane; }
    TQueryBuilder* builder() const { return m_builder; }
    const TKeywordQuery& query() const { return *m_query; }

  private:
    TDataModule1& m_dm;
    std::unique_ptr<TKeywordQuery> m_query;
    QSplitter* m_splitter = nullptr;
    TAggregatePane* m_pane = nullptr;
    TQueryBuilder* m_builder = nullptr;
    QLabel* m_status = nullptr;
};

}  // namespace corvex
