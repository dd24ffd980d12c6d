#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvex {

// The query database structure over the hit table: which fields a keyword query may test, with
// which operators, and how each operator reads as SQL. The builder shows it; the definition text
// names its fields and operators; the SQL generation renders each operator's template.
//
// Example: the field "1L" [8] is the hit field Collocate1L; with the operator InList ("is in
// list") and the value "cat", "dog" it selects the rows whose folded Collocate1L is cat or dog.

// The 28 operators, numbered as the structure lists them.
enum class TQueryOperator : std::uint8_t {
    EqualTo = 1,
    NotEqual,
    LessThan,
    LessOrEqual,
    GreaterThan,
    GreaterOrEqual,
    IsNull,
    InList,
    StartingWith,
    NotStartingWith,
    Contains,
    NotContains,
    Between,
    EndingWith,
    NotEndingWith,
    ContainLeft30,
    ContainRight30,
    ContainLeft60,
    ContainRight60,
    IsTrue,
    IsFalse,
    IsNotNull,
    Is,
    IsNot,
    ContainsRange,
    ContainsPattern,
    NotContainsRange,
    NotContainsPattern,
};
inline constexpr int kQueryOperatorCount = 28;

// Field types an operator applies to, as bits.
enum TQueryFieldType : std::uint32_t {
    ftString = 1u << 0,
    ftMemo = 1u << 1,
    ftBoolean = 1u << 2,
    ftInteger = 1u << 3,   // small, word and 32-bit integers, auto-increment
    ftLargeInt = 1u << 4,  // 64-bit integers
    ftFloat = 1u << 5,     // float, currency, BCD
    ftDateTime = 1u << 6,  // date, time, date-time
};
inline constexpr std::uint32_t kScalarTypes =
    ftString | ftBoolean | ftInteger | ftFloat | ftDateTime;

struct TQueryOperatorInfo {
    TQueryOperator op;
    const char* name;         // "EqualTo", as the definition text writes it
    const char* caption;      // "is", as the builder shows it
    const char* sqlTemplate;  // @f the field expression, @1 and @2 the values
    std::uint32_t fieldTypes;
    int valueCount;  // 0, 1 or 2 (Between)
};

// What a derived field joins, and how.
enum class TDerivedKind : std::uint8_t { None, WordRange, PatternRange };

struct TQueryField {
    int id = 0;              // the structure's field identifier (FieldID=)
    std::string caption;     // "Primary Keyword"
    std::string group;       // "Result", "Word Range" or "Pattern Range"
    std::string fieldName;   // the hit field ("PrimaryKeyword"); "" for a derived field
    std::string expression;  // SQL over the table Result
    // SQL that holds where the field has a value: not null, and for a text not empty (a
    // position without a word holds empty text); a word or pattern range where one of its
    // positions has a word.
    std::string presence;
    int size = 0;  // text size; 0 for boolean and integer fields
    TQueryFieldType type = ftString;
    std::vector<TQueryOperator> operators;  // in the order the builder offers them
    TDerivedKind derived = TDerivedKind::None;
    std::vector<int> joined;  // a derived field's positions (0..10), in joined order

    bool offers(TQueryOperator op) const;
};

class TQueryStructure {
  public:
    // The main table of the structure and its file in the run folder.
    static constexpr const char* kMainTable = "Result";
    static constexpr const char* kMainTableFile = "Result.dat";
    static constexpr const char* kFieldGroup = "Result";
    static constexpr const char* kWordRangeGroup = "Word Range";
    static constexpr const char* kPatternRangeGroup = "Pattern Range";

    static const std::vector<TQueryOperatorInfo>& operators();
    static const TQueryOperatorInfo& info(TQueryOperator op);
    // By name, compared without regard to case.
    static std::optional<TQueryOperator> operatorByName(std::string_view name);

    // Every field in the builder's order: the hit fields, then "Word Range", then "Pattern
    // Range".
    static const std::vector<TQueryField>& fields();
    static const TQueryField* fieldById(int id);
    // By hit field name, "Result." in front or not, compared without regard to case.
    static const TQueryField* fieldByName(std::string_view name);
    // The field of a word position 0..10 (5L..1L, PK, 1R..5R).
    static const TQueryField& positionField(int position);
    // The group names in the order the fields list them.
    static std::vector<std::string> groups();
};

}  // namespace corvex
