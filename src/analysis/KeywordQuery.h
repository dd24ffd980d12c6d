#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/ItemQueries.h"
#include "analysis/QueryDefinition.h"
#include "analysis/QuerySql.h"
#include "analysis/QueryTable.h"
#include "analysis/WordMarks.h"
#include "common/TextCodec.h"

namespace corvex {

class TPrompter;

// The keyword query of the current document: the builder's conditions, the query-exists flag,
// the mark positions and word marks, and the query result table Query.dat in the run folder.
//
// Running a query: the conditions become one SELECT over the hit table Result.dat (TQuerySql),
// its SQL is written to "Query.uuu" in the run folder, Query.dat is created afresh and filled
// with the selected rows. An unknown concept stops the run before Query.dat is touched; an SQL
// error leaves it empty.
class TKeywordQuery {
  public:
    static constexpr const char* kDefinitionFile = "Query.ttt";
    static constexpr const char* kSqlFile = "Query.uuu";

    explicit TKeywordQuery(std::filesystem::path runFolder = {})
        : m_runFolder(std::move(runFolder)) {}

    void setRunFolder(std::filesystem::path folder) { m_runFolder = std::move(folder); }
    const std::filesystem::path& runFolder() const { return m_runFolder; }
    // How LOWER folds: the document's encoding (Auto folds as Latin-1).
    void setEncoding(TTextEncoding encoding) { m_encoding = encoding; }
    TTextEncoding encoding() const { return m_encoding; }
    // The concept dictionary (cptdic.dat in `folder`) whose references the values may hold,
    // read at every run in the query's encoding; an unknown concept shows its message through
    // `prompter`. Without it values hold no references.
    void setConceptDictionary(std::filesystem::path folder, TPrompter& prompter) {
        m_conceptFolder = std::move(folder);
        m_prompter = &prompter;
    }

    // The builder's conditions.
    const TQueryDefinition& definition() const { return m_definition; }
    void setDefinition(TQueryDefinition definition) { m_definition = std::move(definition); }

    bool queryExists() const { return m_queryExists; }
    // The clear-query button: no conditions, the flag cleared.
    void clear();

    // The SQL of the conditions, their concept references expanded and their values checked;
    // nothing is written. Throws ECptDicTranslator (after the dictionary's message) and
    // EKeywordQuery (a value that is no whole number where one is needed, too many texts).
    TQuerySql prepare() const;
    // Runs the conditions and returns the number of rows in Query.dat. Throws what prepare
    // throws (Query.dat unchanged), and ESqlite (Query.dat then holds the empty table).
    std::int64_t run();
    // Runs what prepare made.
    std::int64_t run(const TQuerySql& sql);
    TQueryTable& table() { return m_table; }

    // A double click on an item of the aggregate table after the count `count`: a new word
    // query (the folded item) or pattern query (the item), run at once.
    std::int64_t queryFromItem(const TCountRequest& count, const std::string& item);
    // "New Query with Marked Items" (add false) and "Add Marked Items to Query" (add true): the
    // marked items (markedItems) make a word query, or the focused item a pattern query; with
    // `add` the group is added to the builder's query. Nothing happens when no item is marked
    // (returns -1).
    std::int64_t queryFromMarkedItems(const TCountRequest& count,
                                      const std::vector<std::string>& markedItems,
                                      const std::string& focusedItem, bool add);
    // The conditions either of them builds, without running them (the aggregate pane makes
    // the query; the query result panel runs it). False when there is nothing to build.
    bool defineFromItem(const TCountRequest& count, const std::string& item);
    bool defineFromMarkedItems(const TCountRequest& count,
                               const std::vector<std::string>& markedItems,
                               const std::string& focusedItem, bool add);

    // Runs what defineFromItem or defineFromMarkedItems built from `items` of the count: a word
    // query also marks the items' words in its rows, a pattern query marks none.
    std::int64_t runDefined(const TCountRequest& count, const std::vector<std::string>& items);
    // The Mark Words dialog: these positions become the mark positions and the rows of
    // Query.dat are marked with the pattern (values folded when `fold`). ERegExpParser when the
    // pattern does not parse (no word is marked then).
    void markWords(const std::vector<int>& positions, const std::string& pattern, bool fold);

    const std::vector<TMarkPosition>& markPositions() const { return m_markPositions; }
    TWordMarks& wordMarks() { return m_wordMarks; }
    const TWordMarks& wordMarks() const { return m_wordMarks; }

    // The document was closed: the result table closes, the marks go; the conditions stay.
    void closeTable();

  private:
    // A new query of the items' group, or the group added to the query there is.
    void defineGroup(const TCountRequest& count, const std::vector<std::string>& items,
                     const std::string& pattern);
    // Runs what defineGroup built.
    std::int64_t runWordQuery(const std::vector<int>& positions,
                              const std::vector<std::string>& items);
    std::int64_t runPatternQuery();
    // Hands every row of the query result to a visitor, read from the table.
    std::function<void(const TWordMarks::TRowVisitor&)> queryRows();
    void writeRunFile(const char* name, const std::string& bytes) const;

    std::filesystem::path m_runFolder;
    TTextEncoding m_encoding = TTextEncoding::Auto;
    std::filesystem::path m_conceptFolder;
    TPrompter* m_prompter = nullptr;
    TQueryDefinition m_definition;
    bool m_queryExists = false;
    TQueryTable m_table;
    std::vector<TMarkPosition> m_markPositions;
    TWordMarks m_wordMarks;
};

}  // namespace corvex
