#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/Sqlite.h"
#include "common/TextCodec.h"
#include "search/HitRow.h"

namespace corvex {

class TQuerySql;

// One row of the query result: the hit row it came from (its ID included) and its own key.
struct TQueryResultRow {
    std::int64_t qId = 0;
    THitRow hit;
};

// The query result table Query.dat in the run folder: the rows of the hit table selected by the
// last query, with qID (auto-increment, primary index iID) in front of the hit-record fields.
// ID keeps the hit's ID, which is how edits of a query row reach the main result. The table
// carries the description "QueryResult" (table TableDescription).
class TQueryTable {
  public:
    static constexpr const char* kFileName = "Query.dat";
    static constexpr const char* kTableName = "Query";
    static constexpr const char* kDescription = "QueryResult";

    // Creates the file afresh in the folder (an existing one is replaced: the previous result
    // goes) and opens it.
    void create(const std::filesystem::path& folder);
    void open(const std::filesystem::path& folder);
    void close() { m_db.close(); }
    bool isOpen() const { return m_db.isOpen(); }
    TSqliteDb& db() { return m_db; }

    // Appends the rows of the hit table in `hitTableFile` that the query selects, in ID order,
    // with LOWER as the fold table of `encoding`; returns the number of rows appended. ESqlite
    // when the statement fails (the table is then left as it was).
    std::int64_t fill(const std::filesystem::path& hitTableFile, const TQuerySql& sql,
                      TTextEncoding encoding);

    std::int64_t recordCount();
    // Every row in qID order.
    std::vector<TQueryResultRow> rows();
    // The same a row at a time, none held: the row lives only during the call (`each` may
    // change it or move from it).
    void forEachRow(const std::function<void(TQueryResultRow&)>& each);
    // The same with only the hit fields at `fields` (places in THitTable::fieldNames()) read,
    // the others left as a new row has them.
    void forEachRow(const std::vector<int>& fields,
                    const std::function<void(TQueryResultRow&)>& each);
    // The table's description ("" when it has none).
    std::string description();

  private:
    TSqliteDb m_db;
};

}  // namespace corvex
