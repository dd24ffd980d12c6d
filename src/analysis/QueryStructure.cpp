/*
 * Describes what a keyword query over the hit table Result can test. kOperators holds one entry
 * per operator: its definition-text name, builder caption, SQL template (@f the field expression,
 * @1 and @2 the values), the field types it fits and its value count. makeFields builds the field
 * list once, on the first call to fields(). Hit fields test one column of Result, while word and
 * pattern ranges join several position columns into one text. The lookups find an operator by
 * number or name, and a field by id, hit field name or position; position lookups go through
 * fieldByName.
 */
#include "analysis/QueryStructure.h"

#include <algorithm>

#include "analysis/WordPositions.h"

namespace corvex {

namespace {

using Op = TQueryOperator;

// Equal when the lengths match and each byte pair matches with only ASCII A–Z folded to lower
// case, so "equalto" equals "EqualTo" while bytes above 127 must match exactly.
bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
               return lower(x) == lower(y);
           });
}

// The entries must stay in the enum's order from EqualTo (1) on, because info() indexes this table
// by the operator's number minus one. In the window templates, FROM 70 FOR 30 covers characters 70
// to 99 and FROM 100 FOR 30 covers characters 100 to 129, so the left windows end where the right
// ones begin.
const std::vector<TQueryOperatorInfo> kOperators = {
    {Op::EqualTo, "EqualTo", "is", "LOWER(@f) = '@1'", kScalarTypes, 1},
    {Op::NotEqual, "NotEqual", "is not ", "LOWER(@f) <> '@1'", kScalarTypes, 1},
    {Op::LessThan, "LessThan", "<", "@f < '@1'", kScalarTypes, 1},
    {Op::LessOrEqual, "LessOrEqual", "<=", "@f <= '@1'", kScalarTypes, 1},
    {Op::GreaterThan, "GreaterThan", ">", "@f >'@1'", kScalarTypes, 1},
    {Op::GreaterOrEqual, "GreaterOrEqual", ">=", "@f >= '@1'", kScalarTypes, 1},
    {Op::IsNull, "IsNull", "is null", "@f is null", kScalarTypes | ftMemo, 0},
    {Op::InList, "InList", "is in list", "LOWER(@f) in (@1)", kScalarTypes, 1},
    {Op::StartingWith, "StartingWith", "starts with", "LOWER(@f) like '@1%'", ftString | ftMemo, 1},
    {Op::NotStartingWith, "NotStartingWith", "doesn't start with", "not(LOWER(@f) like '@1%')",
     ftString | ftMemo, 1},
    {Op::Contains, "Contains", "contains", "LOWER(@f) like '%@1%'", ftString | ftMemo, 1},
    {Op::NotContains, "NotContains", "doesn't contain", "not(LOWER(@f) like '%@1%')",
     ftString | ftMemo, 1},
    {Op::Between, "Between", "is between", "@f between '@1' and '@2'", kScalarTypes, 2},
    {Op::EndingWith, "EndingWith", "ends with", "LOWER(@f) like '%@1'", ftString, 1},
    {Op::NotEndingWith, "NotEndingWith", "doesn't end with", "not(LOWER(@f) like '%@1')", ftString,
     1},
    {Op::ContainLeft30, "ContainLeft30", "contains (30 left characters)",
     "LOWER(SUBSTRING(@f FROM 70 FOR 30) ) like '%@1%'", kScalarTypes | ftLargeInt, 1},
    {Op::ContainRight30, "ContainRight30", "contains (30 right characters)",
     "LOWER(SUBSTRING(@f FROM 100 FOR 30))  like '%@1%'", kScalarTypes | ftLargeInt, 1},
    {Op::ContainLeft60, "ContainLeft60", "contains (60 left charcters)",
     "LOWER(SUBSTRING(@f FROM 40 FOR 60) ) like '%@1%'", kScalarTypes | ftLargeInt, 1},
    {Op::ContainRight60, "ContainRight60", "contains (60 right characters)",
     "LOWER(SUBSTRING(@f FROM 100 FOR 60))  like '%@1%'", kScalarTypes | ftLargeInt, 1},
    {Op::IsTrue, "IsTrue", "is True", "@f = True", ftBoolean, 0},
    {Op::IsFalse, "IsFalse", "is False", "@f = False", ftBoolean, 0},
    {Op::IsNotNull, "IsNotNull", "is not Null", "@f is not Null", kScalarTypes | ftLargeInt, 0},
    {Op::Is, "Is", "=", "@f = '@1'", ftInteger | ftLargeInt, 1},
    {Op::IsNot, "IsNot", "<>", "@f <> '@1'", ftInteger | ftLargeInt, 1},
    {Op::ContainsRange, "ContainsRange", "contains", "LOWER(@f) like '%|@1|%'", ftString, 1},
    {Op::ContainsPattern, "ContainsPattern", "contains", "LOWER(@f) like '% @1 %'", ftString, 1},
    {Op::NotContainsRange, "NotContainsRange", "doesn't contain", "not(LOWER(@f) like '%|@1|%')",
     ftString, 1},
    {Op::NotContainsPattern, "NotContainsPattern", "doesn't contain",
     "not(LOWER(@f) like '% @1 %')", ftString, 1},
};

// The operators of the keyword and position fields, in the order the builder offers them.
const std::vector<Op> kTextOperators = {Op::EqualTo,         Op::InList,        Op::StartingWith,
                                        Op::EndingWith,      Op::Contains,      Op::NotEqual,
                                        Op::NotStartingWith, Op::NotEndingWith, Op::NotContains};

// "5L" … "5R" as hit field names.
std::string positionFieldName(int position) {
    // The primary keyword position has its own column; every other position is "Collocate"
    // followed by its caption, as in Collocate1L.
    if (position == kPKIndex) return "PrimaryKeyword";
    return std::string("Collocate") + positionCaption(position);
}

TQueryField hitField(int id, std::string caption, std::string fieldName, int size,
                     TQueryFieldType type, std::vector<Op> ops) {
    TQueryField f;
    f.id = id;
    f.caption = std::move(caption);
    f.group = TQueryStructure::kFieldGroup;
    f.expression = std::string(TQueryStructure::kMainTable) + "." + fieldName;
    f.fieldName = std::move(fieldName);
    f.size = size;
    f.type = type;
    f.operators = std::move(ops);
    // A text field counts as present only when it is neither null nor empty text, because a
    // position without a word holds empty text; other types need only be non-null.
    f.presence = type == ftString
                     ? "(" + f.expression + " IS NOT NULL AND " + f.expression + " <> '')"
                     : f.expression + " IS NOT NULL";
    return f;
}

// A derived field: the positions' fields joined with the separator before, between and after
// them.
TQueryField derivedField(int id, std::string caption, TDerivedKind kind, std::vector<int> joined) {
    TQueryField f;
    f.id = id;
    f.caption = std::move(caption);
    f.size = 100;
    f.type = ftString;
    f.derived = kind;
    f.joined = std::move(joined);
    const bool words = kind == TDerivedKind::WordRange;
    f.group = words ? TQueryStructure::kWordRangeGroup : TQueryStructure::kPatternRangeGroup;
    f.operators = words ? std::vector<Op>{Op::ContainsRange, Op::NotContainsRange}
                        : std::vector<Op>{Op::ContainsPattern, Op::NotContainsPattern};
    // A word range holds the words of its positions, each between bars, and leaves out a
    // position without a word ("|the|cat|"); a pattern range keeps every position in its place,
    // one without a word as empty text between its spaces, so that words around it are never
    // taken for neighbours (" in  cat ").
    const std::string sep = words ? "'|'" : "' '";
    // The expression starts with a separator so that every word, the first included, has one on
    // both sides: over 1L and 2L with 1L "the" and 2L empty it gives "|the|", which
    // ContainsRange's like '%|@1|%' matches for "the" but not for "he".
    f.expression = sep;
    std::string anyWord;
    for (int p : f.joined) {
        const std::string column =
            std::string(TQueryStructure::kMainTable) + "." + positionFieldName(p);
        // NULLIF turns empty text into null so that in a word range a position without a word adds
        // nothing, not even its bar; in a pattern range COALESCE only turns null into empty text
        // and the space after it is always added, so 1L "in" and PK "cat" give " in cat ", and an
        // empty 1L gives "  cat ".
        f.expression += words ? " || COALESCE(NULLIF(" + column + ", '') || " + sep + ", '')"
                              : " || COALESCE(" + column + ", '') || " + sep;
        anyWord += (anyWord.empty() ? "" : ", ") + ("NULLIF(" + column + ", '')");
    }
    // Holds when any joined position has a non-empty word; the trailing NULL keeps COALESCE at two
    // or more arguments, which SQLite requires.
    f.presence = "COALESCE(" + anyWord + ", NULL) IS NOT NULL";
    return f;
}

std::vector<TQueryField> makeFields() {
    std::vector<TQueryField> v;
    v.push_back(hitField(2, "Primary Keyword", "PrimaryKeyword", 40, ftString, kTextOperators));
    v.push_back(hitField(1, "Concordance Line", "ConcordanceLine", 250, ftString,
                         {Op::Contains, Op::NotContains, Op::ContainLeft30, Op::ContainLeft60,
                          Op::ContainRight30, Op::ContainRight60}));
    // 5L [4] … 1L [8], then 1R [9] … 5R [13].
    for (int p = 0; p < kPositionCount; ++p) {
        if (p == kPKIndex) continue;
        // With positions counted from 0 (5L), a left position p gets id 4 + p, so 5L is 4 and 1L
        // is 8; the first position right of PK gets 9.
        const int id = p < kPKIndex ? 4 + p : 9 + (p - kPKIndex - 1);
        v.push_back(
            hitField(id, positionCaption(p), positionFieldName(p), 40, ftString, kTextOperators));
    }
    v.push_back(hitField(14, "Mark", "Mark", 0, ftBoolean, {Op::IsTrue, Op::IsFalse}));
    v.push_back(hitField(
        15, "Note", "UserNote", 100, ftString,
        {Op::EqualTo, Op::StartingWith, Op::EndingWith, Op::Contains, Op::NotEqual,
         Op::NotStartingWith, Op::NotEndingWith, Op::NotContains, Op::IsNull, Op::IsNotNull}));
    v.push_back(hitField(16, "Keyword Distance", "WordCountBetweenKeywords", 0, ftInteger,
                         {Op::Is, Op::IsNot, Op::LessThan, Op::LessOrEqual, Op::GreaterThan,
                          Op::GreaterOrEqual, Op::Between}));
    v.push_back(
        hitField(3, "Secondary Keyword", "SecondaryKeyword", 250, ftString, kTextOperators));

    using D = TDerivedKind;
    // Positions 0 to 4 are 5L to 1L, 5 is PK, and 6 to 10 are 1R to 5R, as positionField numbers
    // them; each expression joins its positions in the order listed.
    v.push_back(derivedField(24, "5L - 1L", D::WordRange, {4, 3, 2, 1, 0}));
    v.push_back(derivedField(23, "4L - 1L", D::WordRange, {4, 3, 2, 1}));
    v.push_back(derivedField(22, "3L - 1L", D::WordRange, {4, 3, 2}));
    v.push_back(derivedField(21, "2L - 1L", D::WordRange, {4, 3}));
    v.push_back(derivedField(17, "1R - 2R", D::WordRange, {7, 6}));
    v.push_back(derivedField(18, "1R - 3R", D::WordRange, {8, 7, 6}));
    v.push_back(derivedField(19, "1R - 4R", D::WordRange, {9, 8, 7, 6}));
    v.push_back(derivedField(20, "1R - 5R", D::WordRange, {10, 9, 8, 7, 6}));

    // Pattern ranges list their positions in text order, left side first, so the joined text keeps
    // the line's word order and a pattern value such as "in cat" matches two neighbouring
    // positions.
    v.push_back(derivedField(25, "5L - PK", D::PatternRange, {0, 1, 2, 3, 4, 5}));
    v.push_back(derivedField(26, "4L - PK", D::PatternRange, {1, 2, 3, 4, 5}));
    v.push_back(derivedField(27, "3L - PK", D::PatternRange, {2, 3, 4, 5}));
    v.push_back(derivedField(28, "2L - PK", D::PatternRange, {3, 4, 5}));
    v.push_back(derivedField(29, "1L - PK", D::PatternRange, {4, 5}));
    v.push_back(derivedField(30, "PK - 1R", D::PatternRange, {5, 6}));
    v.push_back(derivedField(31, "PK - 2R", D::PatternRange, {5, 6, 7}));
    v.push_back(derivedField(32, "PK - 3R", D::PatternRange, {5, 6, 7, 8}));
    v.push_back(derivedField(33, "PK - 4R", D::PatternRange, {5, 6, 7, 8, 9}));
    v.push_back(derivedField(34, "PK - 5R", D::PatternRange, {5, 6, 7, 8, 9, 10}));
    return v;
}

}  // namespace

// Linear search over the field's own operator list; an operator whose types fit the field is still
// refused unless it is listed here.
bool TQueryField::offers(TQueryOperator op) const {
    return std::find(operators.begin(), operators.end(), op) != operators.end();
}

const std::vector<TQueryOperatorInfo>& TQueryStructure::operators() {
    return kOperators;
}

const TQueryOperatorInfo& TQueryStructure::info(TQueryOperator op) {
    // Maps EqualTo (1) to index 0 and NotContainsPattern (28) to index 27, which relies on
    // kOperators listing every operator in enum order.
    return kOperators[static_cast<std::size_t>(op) - 1];
}

std::optional<TQueryOperator> TQueryStructure::operatorByName(std::string_view name) {
    // The first entry whose name matches wins; an unknown name gives nullopt.
    for (const auto& o : kOperators)
        if (sameText(o.name, name)) return o.op;
    return std::nullopt;
}

const std::vector<TQueryField>& TQueryStructure::fields() {
    // Built on first use; C++ runs the initialisation of a function-local static once even with
    // concurrent callers, and the returned references stay valid for the program's life.
    static const std::vector<TQueryField> fields = makeFields();
    return fields;
}

const TQueryField* TQueryStructure::fieldById(int id) {
    // Linear search in field order; nullptr for an unknown id.
    for (const auto& f : fields())
        if (f.id == id) return &f;
    return nullptr;
}

const TQueryField* TQueryStructure::fieldByName(std::string_view name) {
    const std::string_view prefix = "Result.";
    // The prefix is stripped only when something follows it; because it is compared by sameText,
    // "result." or "RESULT." is stripped too.
    if (name.size() > prefix.size() && sameText(name.substr(0, prefix.size()), prefix))
        name.remove_prefix(prefix.size());
    // Derived fields have an empty fieldName, so they are found only by id, never by name.
    for (const auto& f : fields())
        if (!f.fieldName.empty() && sameText(f.fieldName, name)) return &f;
    return nullptr;
}

const TQueryField& TQueryStructure::positionField(int position) {
    // Resolved once, position by position, through fieldByName, so the table follows the fields'
    // names rather than their places in the list.
    static const std::vector<const TQueryField*> byPosition = [] {
        std::vector<const TQueryField*> v;
        for (int p = 0; p < kPositionCount; ++p)
            v.push_back(fieldByName(positionFieldName(p)));
        return v;
    }();
    // at() throws std::out_of_range for a position outside 0 to kPositionCount − 1.
    return *byPosition.at(static_cast<std::size_t>(position));
}

std::vector<std::string> TQueryStructure::groups() {
    std::vector<std::string> g;
    // Groups appear in the order of their first field, giving "Result", then "Word Range", then
    // "Pattern Range".
    for (const auto& f : fields())
        if (std::find(g.begin(), g.end(), f.group) == g.end()) g.push_back(f.group);
    return g;
}

}  // namespace corvex
