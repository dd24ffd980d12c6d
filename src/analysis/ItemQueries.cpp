/*
 * Builds query groups and query definitions from counted items, and collects the ticked items of
 * an aggregate table. A word group holds one InList condition per counted position, each with the
 * same joined value. A pattern group holds one EqualTo condition per position, paired with the
 * matching word of the pattern. newQuery starts a definition from one group, and addGroup appends
 * further groups to its root.
 */
#include "analysis/ItemQueries.h"

#include "analysis/QuerySql.h"
#include "analysis/QueryStructure.h"
#include "analysis/WordPositions.h"

namespace corvex {

std::string wordQueryValue(const std::vector<std::string>& items, TTextEncoding encoding) {
    std::string value;
    for (const auto& item : items) {
        if (!value.empty()) value += ", ";
        value += quoteListItem(item);
    }
    // The value is folded once, after joining, rather than item by item; with no items the value
    // stays empty.
    foldCountedWord(value, encoding);
    return value;
}

TQueryRow wordGroup(const std::vector<int>& positions, const std::string& value, bool added) {
    TQueryRow g = TQueryRow::group(TLinkType::Any);
    for (int p : positions) {
        TQueryRow c = TQueryRow::condition(TQueryStructure::positionField(p).id,
                                           TQueryOperator::InList, value);
        // A group added to an existing query refers to its fields by ID and carries the value as
        // its first caption, with the second caption left empty.
        if (added) {
            c.byFieldId = true;
            c.caption1 = value;
            c.caption2 = std::string();
        }
        g.rows.push_back(std::move(c));
    }
    return g;
}

std::vector<std::string> patternWords(std::string_view pattern) {
    std::vector<std::string> words;
    for (;;) {
        const std::size_t space = pattern.find(' ');
        // Consecutive spaces give empty words and an empty pattern gives one empty word; "big
        // black cat" gives three words.
        words.emplace_back(pattern.substr(0, space));
        if (space == std::string_view::npos) break;
        pattern.remove_prefix(space + 1);
    }
    return words;
}

TQueryRow patternGroup(const std::vector<int>& positions, std::string_view pattern) {
    TQueryRow g = TQueryRow::group(TLinkType::All);
    const auto words = patternWords(pattern);
    // A pattern counted over these positions has a word for each of them.
    for (std::size_t i = 0; i < positions.size() && i < words.size(); ++i)
        g.rows.push_back(TQueryRow::condition(TQueryStructure::positionField(positions[i]).id,
                                              TQueryOperator::EqualTo, words[i]));
    return g;
}

TQueryDefinition newQuery(TQueryRow group) {
    TQueryDefinition d;
    d.root().link = TLinkType::Any;
    d.root().rows.push_back(std::move(group));
    return d;
}

void addGroup(TQueryDefinition& definition, TQueryRow group) {
    definition.root().rows.push_back(std::move(group));
}

std::vector<std::string> markedItems(const TAggregateTable& table) {
    std::vector<std::string> items;
    for (std::size_t i = 0; i < table.display().size(); ++i)
        if (table.displayRow(i).check) items.push_back(table.displayRow(i).pattern);
    return items;
}

}  // namespace corvex
