#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/QueryStructure.h"

namespace corvex {

// A definition text that cannot be read; the message says where and why.
class EQueryDefinition : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A query that cannot run (a value that stands for too many texts); the message says why.
class EKeywordQuery : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// How the rows of a bracket combine: link types 0 to 3.
enum class TLinkType : int { All = 0, Any = 1, None = 2, NotAll = 3 };

// "all", "any", "none", "not all".
const char* linkWord(TLinkType link);

// One row of the query tree: a bracket (a group of rows joined by its link word) or a
// condition (a field, an operator and one or two values).
struct TQueryRow {
    bool isGroup = false;

    // Bracket.
    TLinkType link = TLinkType::All;
    std::vector<TQueryRow> rows;

    // Condition.
    int fieldId = 2;  // the structure's field identifier
    TQueryOperator op = TQueryOperator::EqualTo;
    std::string value1, value2;
    // Written as "FieldID=" (rather than "FldName=Result.…") with caption lines: the shape of a
    // word group added to an existing query.
    bool byFieldId = false;
    std::optional<std::string> caption1, caption2;

    static TQueryRow group(TLinkType link) {
        TQueryRow r;
        r.isGroup = true;
        r.link = link;
        return r;
    }
    static TQueryRow condition(int fieldId, TQueryOperator op, std::string value1 = {},
                               std::string value2 = {}) {
        TQueryRow r;
        r.fieldId = fieldId;
        r.op = op;
        r.value1 = std::move(value1);
        r.value2 = std::move(value2);
        return r;
    }
    const TQueryField& field() const;

    friend bool operator==(const TQueryRow&, const TQueryRow&) = default;
};

// Where a row sits: the index at each level below the root ({} is the root itself).
using TRowPath = std::vector<std::size_t>;

// A keyword query as the builder holds it and as it is exchanged as text, in the builder's
// format version 1.7:
//
//   [Main]              QueryName=, Version=1.7, MainTable=Result.dat, RFieldCount=0
//   [RFields]           Count=0
//   [Row]               the root bracket: RowType=1, LinkType=, RowCount=
//   [Row1.]             its first row, a bracket (a bracket's section ends in ".")
//   [Row1.1]            the first row of that bracket, a condition: RowType=0,
//                       FldName=Result.Collocate1L (or FieldID=8), Operator=InList,
//                       Value1="cat", Value2=
//
// Every section is followed by its key lines and an empty line; lines end in CR LF. The text
// is bytes of the corpus encoding: values are compared with the hit table's bytes.
class TQueryDefinition {
  public:
    static constexpr const char* kVersion = "1.7";

    TQueryDefinition() { m_root = TQueryRow::group(TLinkType::All); }

    const TQueryRow& root() const { return m_root; }
    TQueryRow& root() { return m_root; }
    const std::string& queryName() const { return m_queryName; }
    void setQueryName(std::string name) { m_queryName = std::move(name); }
    // True when no bracket holds a condition.
    bool hasConditions() const;

    // Reads a definition text (CR LF or LF lines; sections and keys without regard to case).
    // Throws EQueryDefinition when it is not a query of this structure.
    static TQueryDefinition parse(std::string_view text);
    std::string text() const;

    // --- Editing, as the builder does it ---
    // nullptr when the path leads nowhere.
    TQueryRow* rowAt(const TRowPath& path);
    const TQueryRow* rowAt(const TRowPath& path) const;
    // Adds a condition (Primary Keyword "is", no value) into the current row when it is a
    // bracket, else after it in its bracket. Returns the new row's path.
    TRowPath addCondition(const TRowPath& current);
    // Adds a bracket ("all") holding one new condition at the same place: a bracket is never
    // empty. Returns the path of that condition.
    TRowPath addBracket(const TRowPath& current);
    // Deletes the row; a bracket left empty goes with it. The root stays (its rows go, one by
    // one). Returns the path of the row that becomes current, {} for the root.
    TRowPath deleteRow(const TRowPath& current);
    // Sets the condition's field; an operator the field does not offer becomes its first one.
    void setField(TQueryRow& condition, int fieldId);

    // Every row in the builder's order (depth first), with its path and depth; the root first.
    struct TVisit {
        TRowPath path;
        const TQueryRow* row;
    };
    std::vector<TVisit> walk() const;

    friend bool operator==(const TQueryDefinition&, const TQueryDefinition&) = default;

  private:
    TQueryRow m_root;
    std::string m_queryName;
};

}  // namespace corvex
