/*
 * Builds keyword queries from counted items, runs them against the hit table of the run folder,
 * and marks the queried words in the result rows. The define methods set the conditions through
 * defineGroup, which either starts a new query or adds a group depending on m_queryExists. A run
 * turns the conditions into SQL through prepare, writes Query.uuu and fills the result table; a
 * word query first writes Query.ttt. Afterwards a word query marks its items' words by reading the
 * result rows back through queryRows, while a pattern query clears the marks.
 */
#include "analysis/KeywordQuery.h"

#include <fstream>

#include "analysis/QueryConcepts.h"
#include "analysis/QuerySql.h"
#include "analysis/WordPositions.h"
#include "engine/EngineErrors.h"
#include "search/ConceptExpander.h"
#include "search/HitTable.h"

namespace corvex {

void TKeywordQuery::clear() {
    m_definition = TQueryDefinition();
    m_queryExists = false;
}

void TKeywordQuery::closeTable() {
    m_table.close();
    m_wordMarks.clear();
}

void TKeywordQuery::writeRunFile(const char* name, const std::string& bytes) const {
    // A record of the last query for whoever looks; failing to write it stops nothing.
    std::ofstream out(m_runFolder / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TQuerySql TKeywordQuery::prepare() const {
    // Without a run folder the files would land in the current folder.
    if (m_runFolder.empty()) throw EKeywordQuery("There is no search result to query.");
    // Without a prompter the SQL is built with no concept expansion. With one, the expander exists
    // only while build runs, so the dictionary is read again at every call.
    if (!m_prompter) return TQuerySql::build(m_definition, TQueryConcepts());
    TConceptExpander expander(m_conceptFolder, *m_prompter, m_encoding);
    return TQuerySql::build(m_definition, TQueryConcepts(&expander));
}

std::int64_t TKeywordQuery::run() {
    return run(prepare());
}

std::int64_t TKeywordQuery::run(const TQuerySql& sql) {
    if (m_runFolder.empty()) throw EKeywordQuery("There is no search result to query.");
    // The SQL listing is written before the table is recreated, so it records the query even when
    // filling fails.
    writeRunFile(kSqlFile, sql.listing());
    m_table.create(m_runFolder);
    m_table.fill(m_runFolder / THitTable::kFileName, sql, m_encoding);
    return m_table.recordCount();
}

bool TKeywordQuery::defineFromItem(const TCountRequest& count, const std::string& item) {
    if (count.positions.empty()) return false;
    // Clearing the flag makes defineGroup start a new query, so a double-clicked item always
    // replaces the builder's conditions.
    m_queryExists = false;
    defineGroup(count, {item}, item);
    return true;
}

bool TKeywordQuery::defineFromMarkedItems(const TCountRequest& count,
                                          const std::vector<std::string>& markedItems,
                                          const std::string& focusedItem, bool add) {
    if (markedItems.empty() || count.positions.empty()) return false;
    // With add false this forces a new query. With add true the group is added only if the
    // existing definition already has conditions.
    m_queryExists = add;
    defineGroup(count, markedItems, focusedItem);
    return true;
}

std::int64_t TKeywordQuery::queryFromItem(const TCountRequest& count, const std::string& item) {
    if (!defineFromItem(count, item)) return -1;
    if (count.kind == TCountKind::Word) return runWordQuery(count.positions, {item});
    return runPatternQuery();
}

std::int64_t TKeywordQuery::queryFromMarkedItems(const TCountRequest& count,
                                                 const std::vector<std::string>& markedItems,
                                                 const std::string& focusedItem, bool add) {
    if (!defineFromMarkedItems(count, markedItems, focusedItem, add)) return -1;
    if (count.kind == TCountKind::Word) return runWordQuery(count.positions, markedItems);
    return runPatternQuery();
}

void TKeywordQuery::defineGroup(const TCountRequest& count, const std::vector<std::string>& items,
                                const std::string& pattern) {
    // A group is added only to a query that has one to add to.
    const bool add = m_queryExists && m_definition.hasConditions();
    if (count.kind == TCountKind::Word) {
        const std::string value = wordQueryValue(items, m_encoding);
        if (add) {
            addGroup(m_definition, wordGroup(count.positions, value, true));
        } else {
            m_definition = newQuery(wordGroup(count.positions, value, false));
        }
        m_queryExists = true;
        return;
    }
    if (add)
        addGroup(m_definition, patternGroup(count.positions, pattern));
    else
        m_definition = newQuery(patternGroup(count.positions, pattern));
}

std::int64_t TKeywordQuery::runWordQuery(const std::vector<int>& positions,
                                         const std::vector<std::string>& items) {
    writeRunFile(kDefinitionFile, m_definition.text());
    const std::int64_t lines = run();

    // The mark positions are replaced only after the run returns, so when run throws, the earlier
    // positions and marks remain.
    m_markPositions = TWordMarks::markPositions(positions);
    // The items are folded as the query's value is (counted items already are).
    std::vector<std::string> folded = items;
    for (auto& item : folded)
        foldCountedWord(item, m_encoding);
    // Marking always folds, matching the folded items, and it reads the rows through queryRows
    // from the table that was just filled.
    try {
        m_wordMarks.mark(queryRows(), m_markPositions, TWordMarks::expression(folded), true,
                         m_encoding);
    } catch (const ERegExpParser&) {
        // An item that is no expression marks nothing; the query result stands.
        m_wordMarks.clear();
    }
    return lines;
}

std::int64_t TKeywordQuery::runDefined(const TCountRequest& count,
                                       const std::vector<std::string>& items) {
    if (count.kind == TCountKind::Word) return runWordQuery(count.positions, items);
    return runPatternQuery();
}

void TKeywordQuery::markWords(const std::vector<int>& positions, const std::string& pattern,
                              bool fold) {
    m_markPositions = TWordMarks::markPositions(positions);
    m_wordMarks.mark(queryRows(), m_markPositions, pattern, fold, m_encoding);
}

std::function<void(const TWordMarks::TRowVisitor&)> TKeywordQuery::queryRows() {
    // The rows are read from the table as they are marked, none held, and of each row only
    // what a mark reads: the ID, the words and where they start.
    return [this](const TWordMarks::TRowVisitor& visit) {
        // A closed table visits no rows, so marking after closeTable marks nothing.
        if (!m_table.isOpen()) return;
        // 22 fields in all: ID, PrimaryKeyword, then for each of the five positions on each side
        // the collocate and its start, in the order Collocate1L, Collocate1LStartPos, Collocate1R,
        // Collocate1RStartPos, and so on.
        std::vector<int> fields = {THitTable::fieldIndex("ID"),
                                   THitTable::fieldIndex("PrimaryKeyword")};
        for (int n = 1; n <= 5; ++n)
            for (const char* side : {"L", "R"})
                for (const char* suffix : {"", "StartPos"})
                    fields.push_back(
                        THitTable::fieldIndex("Collocate" + std::to_string(n) + side + suffix));
        m_table.forEachRow(fields, [&](TQueryResultRow& r) { visit(r.hit); });
    };
}

std::int64_t TKeywordQuery::runPatternQuery() {
    // The marks are cleared before the run, so the marks of an earlier word query go away even
    // when this run throws.
    m_wordMarks.clear();
    return run();
}

}  // namespace corvex
