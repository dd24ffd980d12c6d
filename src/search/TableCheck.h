#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace corvex {

class TSqliteDb;
}  // namespace corvex

struct sqlite3_stmt;

namespace corvex {

// What a field of a table holds, and so which values it may take.
enum class TFieldKind {
    Key,      // INTEGER PRIMARY KEY: the row's ID
    Integer,  // a whole number within [min, max]
    Boolean,  // 0 or 1
    Real,     // a finite number
    Text,     // at most `size` bytes
};

struct TFieldLayout {
    const char* name;
    const char* declaredType;  // as the table is created
    TFieldKind kind;
    std::int64_t min = 0;  // Key and Integer
    std::int64_t max = 0;
    std::size_t size = 0;  // Text

    // The value moved into the field's range (a Boolean becomes 0 or 1).
    std::int64_t clamp(std::int64_t v) const;
};

// A table file of a document: one table with these fields in this order.
struct TTableLayout {
    const char* fileName;   // "Result.dat"
    const char* tableName;  // "Result"
    std::vector<TFieldLayout> fields;
};

// A table file that is not what a result holds. what() is "<file>: <problem>".
class EDamagedTable : public std::runtime_error {
  public:
    EDamagedTable(std::string file, std::string problem)
        : std::runtime_error(file + ": " + problem),
          m_file(std::move(file)),
          m_problem(std::move(problem)) {}
    const std::string& file() const { return m_file; }
    const std::string& problem() const { return m_problem; }

  private:
    std::string m_file;
    std::string m_problem;
};

// A document's table files come from anyone, so before a row is read:
//
// checkTableSchema: the file holds the table as a plain table (no view, no virtual table, no
// WITHOUT ROWID) with exactly the expected fields in order, each of the expected type affinity,
// ID the row key and no generated field; the file holds no view and no trigger at all; an
// index is a plain list of the table's fields. Cheap: it reads the schema only.
//
// checkTableRows: SQLite's quick integrity check, then one pass over the rows for a value that
// does not fit its field (a text in a number field, a number outside its range, a text longer
// than its field). Both stop looking once `budget` is spent; what was not looked at is still
// read safely, because every read clamps (THitTable::readRow).
//
// Both throw EDamagedTable naming the file and the first problem found.
void checkTableSchema(TSqliteDb& db, const TTableLayout& layout);
// With `values` false only the integrity check runs: for a table whose every read checks the
// values it reads (checkValue), so that the rows are looked through once.
void checkTableRows(TSqliteDb& db, const TTableLayout& layout, std::chrono::milliseconds budget,
                    bool values = true);

// The value check of checkTableRows for one value a read takes: column `column` of the row the
// statement stands on, read as field `field` of the layout, of the row with key `key`. Throws
// the EDamagedTable checkTableRows throws for that value when it does not fit.
void checkValue(sqlite3_stmt* row, int column, const TTableLayout& layout, std::size_t field,
                std::int64_t key);

// The affinity SQLite gives a declared type: "INTEGER", "TEXT", "BLOB", "REAL" or "NUMERIC".
std::string_view typeAffinity(std::string_view declaredType);

}  // namespace corvex
