// Any bytes as a query definition text (Query.ttt): it reads or fails with EQueryDefinition; a
// definition that reads writes back to a text that reads as the same definition; and the SQL
// built from it prepares and runs on a hit table in memory, every value a bound parameter, so
// that nothing in the text can change the statement.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/QueryConcepts.h"
#include "analysis/QueryDefinition.h"
#include "analysis/QuerySql.h"
#include "common/Sqlite.h"
#include "search/HitTable.h"

using namespace corvex;

namespace {

// An empty hit table in memory, made once.
TSqliteDb& table() {
    static TSqliteDb db = [] {
        TSqliteDb d(":memory:", TSqliteDb::TOpen::Create);
        d.exec(THitTable::schema(THitTable::kTableName));
        d.exec(
            "INSERT INTO Result (ID, Mark, ConcordanceLine, PrimaryKeyword, Collocate1L, "
            "Collocate1R, UserNote) VALUES (1, 1, 'the cat sat', 'cat', 'the', 'sat', 'seen')");
        registerFoldFunction(d, TTextEncoding::Latin1);
        return d;
    }();
    return db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TQueryDefinition definition;
    try {
        definition = TQueryDefinition::parse(text);
    } catch (const EQueryDefinition&) {
        return 0;
    }
    const std::string once = definition.text();
    if (TQueryDefinition::parse(once).text() != once) __builtin_trap();

    const TQueryConcepts concepts;
    try {
        const TQuerySql sql = TQuerySql::build(definition, concepts);
        TSqliteStmt stmt = table().prepare(sql.selectSql());
        sql.bind(stmt);
        while (stmt.step()) {
        }
    } catch (const EKeywordQuery&) {
    }
    return 0;
}
