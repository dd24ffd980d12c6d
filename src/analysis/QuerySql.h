#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/TextCodec.h"

namespace corvex {

class TQueryConcepts;
class TQueryDefinition;
class TSqliteDb;
class TSqliteStmt;

// A value that reaches SQLite as a bound parameter.
struct TSqlValue {
    std::string text;
    std::optional<std::int64_t> integer;  // bound as a number (the values of integer fields)
    friend bool operator==(const TSqlValue&, const TSqlValue&) = default;
};

// The SQL of a keyword query over the hit table Result: each condition by its operator's
// template, brackets by their link words ("all" AND, "any" OR, "none" NOT(… OR …), "not all"
// NOT(… AND …)), every value a numbered parameter. Nothing the user typed becomes SQL text, so
// values such as it's, %, _, "ID" or ') OR 1=1 -- select the rows that hold them and nothing
// else.
//
// Text tests compare bytes by the characters of the document's encoding (registerFoldFunction):
// LOWER folds the field and the value typed alike, and the "contains", "starts with" and "ends
// with" tests are CHARINSTR and CHARENDS over BLOBs (the hit table's texts are Shift-JIS or
// Latin-1 bytes, which LIKE would read as UTF-8; instr would find a "\" in the trail byte of
// ソ), and the concordance line's character windows are byte windows of the line. A concept
// reference makes a
// value stand for several texts: EqualTo and InList test an IN list of them, the other
// operators hold when they hold for one of them, their negations when they hold for none.
//
// A field without a value — a position without a word, a line without a note — is selected
// only by "is null": no comparison selects it, negated or not ("5R is not of" holds where 5R is
// a word other than of). A word range leaves its positions without a word out, a pattern range
// keeps them as gaps that no pattern matches; a range without any word has no value. A pattern
// value's words are those between its spaces.
class TQuerySql {
  public:
    // Throws ECptDicTranslator (after the dictionary's message) for an unknown concept and
    // EKeywordQuery for a value that stands for too many texts or a value of an integer field
    // (Keyword Distance) that is not a whole number.
    static TQuerySql build(const TQueryDefinition& definition, const TQueryConcepts& concepts);

    // The WHERE condition; "" selects every row.
    const std::string& where() const { return m_where; }
    // The parameters ?1, ?2, … of where().
    const std::vector<TSqlValue>& values() const { return m_values; }

    // "SELECT Result.* FROM Result WHERE … ORDER BY Result.ID".
    std::string selectSql() const;
    void bind(TSqliteStmt& stmt) const;
    // The SQL and the value of each parameter as an SQL literal, one per line (CR LF), for the
    // record of the last query.
    std::string listing() const;

    // Adds a value and returns its parameter, "?n".
    std::string parameter(TSqlValue value);

  private:
    std::string m_where;
    std::vector<TSqlValue> m_values;
};

// An SQL string literal: the text in apostrophes, each apostrophe doubled.
std::string sqlLiteral(std::string_view text);

// The items of an InList value: comma-separated, each a bare text (spaces around it dropped) or
// quoted in double quotes or apostrophes, the quote doubled inside.
//   "cat", "it's", 'say ""hi""', dog   gives   cat | it's | say ""hi"" | dog
std::vector<std::string> splitValueList(std::string_view list);
// An item in double quotes with its double quotes doubled: the inverse of splitValueList.
std::string quoteListItem(std::string_view item);

// Registers for the connection, by the document's encoding: LOWER, the fold of counted words
// (foldCountedWord: in a Shift-JIS document only letters, never a trail byte); CHARINSTR(text,
// needle[, from, length]), instr over bytes that finds only occurrences beginning and ending at
// character boundaries (inside the 1-based byte window when one is given); CHARENDS(text,
// suffix), whether the text ends with the suffix at a character boundary.
void registerFoldFunction(TSqliteDb& db, TTextEncoding encoding);

}  // namespace corvex
