#include <gtest/gtest.h>

#include "analysis/CollocationLines.h"
#include "analysis/KeywordQuery.h"
#include "analysis/QueryDefinition.h"
#include "analysis/QueryFixture.h"
#include "support/TempDir.h"

using namespace corvex;

namespace {

using Op = TQueryOperator;

constexpr int k1L = 4, kPK = 5, k1R = 6;  // position indexes

const std::string kHeader =
    "[Main]\r\nQueryName=\r\nVersion=1.7\r\nMainTable=Result.dat\r\nRFieldCount=0\r\n\r\n"
    "[RFields]\r\nCount=0\r\n\r\n";

struct TItems {
    test::TTempDir run;
    TKeywordQuery query{run.path()};
    TItems() { corvex::testing::writeQueryRows(run.path()); }
    std::vector<std::int64_t> ids() {
        std::vector<std::int64_t> v;
        for (const auto& r : query.table().rows())
            v.push_back(r.hit.id);
        return v;
    }
};

}  // namespace

TEST(ItemQuery, DoubleClickAfterAWordCountWritesOneWordGroup) {
    TItems t;
    const TCountRequest words{TCountKind::Word, {k1L, k1R}, {}};
    EXPECT_EQ(t.query.queryFromItem(words, "Cat"), 3);
    const std::string expected = kHeader +
                                 "[Row]\r\nRowType=1\r\nLinkType=1\r\nRowCount=1\r\n\r\n"
                                 "[Row1.]\r\nRowType=1\r\nLinkType=1\r\nRowCount=2\r\n\r\n"
                                 "[Row1.1]\r\nRowType=0\r\nFldName=Result.Collocate1L\r\n"
                                 "Operator=InList\r\nValue1=\"cat\"\r\nValue2=\r\n\r\n"
                                 "[Row1.2]\r\nRowType=0\r\nFldName=Result.Collocate1R\r\n"
                                 "Operator=InList\r\nValue1=\"cat\"\r\nValue2=\r\n\r\n";
    EXPECT_EQ(t.query.definition().text(), expected);
    // The text is also the run folder's Query.ttt.
    EXPECT_EQ(test::readFile(t.run.path() / "Query.ttt"), expected);
    EXPECT_TRUE(t.query.queryExists());
    // 1L cat (3) or 1R cat (4, 7).
    EXPECT_EQ(t.ids(), (std::vector<std::int64_t>{3, 4, 7}));

    // The matched words are marked at the first position that holds them.
    const std::vector<TMarkWord> marks = {{3, k1L, -4}, {4, k1R, 5}, {7, k1R, 5}};
    EXPECT_EQ(t.query.wordMarks().rows(), marks);
    EXPECT_EQ(t.query.markPositions(), (std::vector<TMarkPosition>{{k1L, "Collocate1LStartPos"},
                                                                   {k1R, "Collocate1RStartPos"}}));
}

TEST(ItemQuery, AddingMarkedItemsTwiceGivesThreeGroups) {
    TItems t;
    const TCountRequest words{TCountKind::Word, {k1L}, {}};
    t.query.queryFromItem(words, "the");
    t.query.queryFromMarkedItems(words, {"in", "A"}, "in", true);
    EXPECT_EQ(t.query.queryFromMarkedItems(words, {"then"}, "then", true), 6);
    const std::string text = t.query.definition().text();
    EXPECT_NE(text.find("[Row]\r\nRowType=1\r\nLinkType=1\r\nRowCount=3\r\n\r\n"),
              std::string::npos);
    // An added group names its fields by identifier and carries the captions.
    EXPECT_NE(text.find("[Row2.]\r\nRowType=1\r\nLinkType=1\r\nRowCount=1\r\n\r\n"
                        "[Row2.1]\r\nRowType=0\r\nFieldID=8\r\nOperator=InList\r\n"
                        "Value1=\"in\", \"a\"\r\nCaption1=\"in\", \"a\"\r\nValue2=\r\n"
                        "Caption2=\r\n\r\n[Row3.]"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[Row1.1]\r\nRowType=0\r\nFldName=Result.Collocate1L\r\n"),
              std::string::npos);
    // the: 1 4 5 (4 holds The); in: 7; a: 2; then: 6.
    EXPECT_EQ(t.ids(), (std::vector<std::int64_t>{1, 2, 4, 5, 6, 7}));

    // "New Query with Marked Items" starts again with one group.
    t.query.queryFromMarkedItems(words, {"in"}, "in", false);
    EXPECT_EQ(t.query.definition().root().rows.size(), 1u);
    // Nothing marked: nothing happens.
    EXPECT_EQ(t.query.queryFromMarkedItems(words, {}, "x", true), -1);
    EXPECT_EQ(t.query.definition().root().rows.size(), 1u);
}

// The query-support menu over a real word count: the ticked items in the grid's order.
TEST(ItemQuery, MarkedItemsOfTheAggregateTableMakeTheQuery) {
    TItems t;
    const auto rows = corvex::testing::queryRows();
    const TRowLines lines(rows);
    TAggregateTable aggregate;
    const TCountRequest request{TCountKind::Word, {k1L}, {}};
    ASSERT_TRUE(aggregate.run(request, lines, t.run.path()));
    // 1L: the 3 times (The folded), x 3 times, then the words met once.
    auto tick = [&](const std::string& item) {
        for (std::size_t i = 0; i < aggregate.display().size(); ++i)
            if (aggregate.displayRow(i).pattern == item) return aggregate.setCheck(i, true);
        return false;
    };
    ASSERT_TRUE(tick("in"));
    ASSERT_TRUE(tick("the"));
    EXPECT_EQ(markedItems(aggregate), (std::vector<std::string>{"the", "in"}));
    EXPECT_EQ(t.query.queryFromMarkedItems(request, markedItems(aggregate), "", false), 4);
    EXPECT_EQ(t.query.definition().root().rows[0].rows[0].value1, "\"the\", \"in\"");
    EXPECT_EQ(t.ids(), (std::vector<std::int64_t>{1, 4, 5, 7}));
    // A double click on the grid's first row.
    EXPECT_EQ(t.query.queryFromItem(request, aggregate.displayRow(0).pattern), 3);
}

// The aggregate pane makes the query and the query result panel runs it: defining builds the
// same conditions as a query made at once, and touches no file of the run folder.
TEST(ItemQuery, DefiningBuildsTheConditionsWithoutRunningThem) {
    TItems made, defined;
    const TCountRequest words{TCountKind::Word, {k1L, k1R}, {}};
    made.query.queryFromItem(words, "Cat");
    made.query.queryFromMarkedItems(words, {"in", "A"}, "in", true);
    ASSERT_TRUE(defined.query.defineFromItem(words, "Cat"));
    ASSERT_TRUE(defined.query.defineFromMarkedItems(words, {"in", "A"}, "in", true));
    EXPECT_EQ(defined.query.definition().text(), made.query.definition().text());
    EXPECT_TRUE(defined.query.queryExists());
    EXPECT_FALSE(std::filesystem::exists(defined.run.path() / "Query.ttt"));
    EXPECT_FALSE(std::filesystem::exists(defined.run.path() / "Query.dat"));

    const TCountRequest patterns{TCountKind::Pattern, {k1L, kPK}, {}};
    ASSERT_TRUE(defined.query.defineFromMarkedItems(patterns, {"x"}, "in the", false));
    EXPECT_EQ(defined.query.definition().root().rows.size(), 1u);
    EXPECT_EQ(defined.query.definition().root().rows[0].rows[1].value1, "the");
    // Nothing marked, or no position counted: nothing is built.
    EXPECT_FALSE(defined.query.defineFromMarkedItems(words, {}, "x", true));
    EXPECT_FALSE(defined.query.defineFromItem({TCountKind::Word, {}, {}}, "cat"));
    EXPECT_EQ(defined.query.definition().root().rows.size(), 1u);
}

TEST(ItemQuery, PatternOverOneLeftToTheKeywordTestsEachWord) {
    TItems t;
    const TCountRequest patterns{TCountKind::Pattern, {k1L, kPK}, {}};
    EXPECT_EQ(t.query.queryFromItem(patterns, "in the"), 1);
    EXPECT_EQ(t.query.definition().text(),
              kHeader +
                  "[Row]\r\nRowType=1\r\nLinkType=1\r\nRowCount=1\r\n\r\n"
                  "[Row1.]\r\nRowType=1\r\nLinkType=0\r\nRowCount=2\r\n\r\n"
                  "[Row1.1]\r\nRowType=0\r\nFldName=Result.Collocate1L\r\nOperator=EqualTo\r\n"
                  "Value1=in\r\nValue2=\r\n\r\n"
                  "[Row1.2]\r\nRowType=0\r\nFldName=Result.PrimaryKeyword\r\nOperator=EqualTo\r\n"
                  "Value1=the\r\nValue2=\r\n\r\n");
    EXPECT_EQ(t.ids(), std::vector<std::int64_t>{7});
    EXPECT_TRUE(t.query.wordMarks().rows().empty());
    // Only word queries are written to Query.ttt.
    EXPECT_FALSE(std::filesystem::exists(t.run.path() / "Query.ttt"));
}

TEST(ItemQuery, MarkExpressionTakesItemsAsTheyStand) {
    EXPECT_EQ(TWordMarks::expression({"cat"}), "^cat$");
    EXPECT_EQ(TWordMarks::expression({"cat", "d.g"}), "^(cat|d.g)$");
    // A dot keeps its meaning: "c.t" marks cat.
    TWordMarks marks;
    marks.mark(corvex::testing::queryRows(), TWordMarks::markPositions({kPK}),
               TWordMarks::expression({"c.t"}), true, TTextEncoding::Latin1);
    std::vector<std::int64_t> ids;
    for (const auto& m : marks.rows())
        ids.push_back(m.resultId);
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 2, 3}));
    // Without folding, Cat stays unmarked.
    marks.mark(corvex::testing::queryRows(), TWordMarks::markPositions({kPK}), "^cat$", false,
               TTextEncoding::Latin1);
    EXPECT_EQ(marks.rows().size(), 2u);
}

// A text written by hand: LF line ends, keys in other cases and order, a nested bracket, a
// condition straight under the root, a field by identifier and keys the builder does not use.
TEST(QueryDefinition, ReadsATextItDidNotWriteAndWritesItsOwnShapes) {
    const std::string foreign =
        "[Main]\nVersion=1.7\nQueryName=mine\nMainTable=Result.dat\nRFieldCount=0\n"
        "[RFields]\nCount=0\n"
        "[ROW]\nrowcount=2\nLinkType=0\nRowType=1\n"
        "[Row1.]\nRowType=1\nLinkType=2\nRowCount=2\n"
        "[Row1.1]\nRowType=0\nFieldID=16\nOperator=between\nValue1=2\nValue2=5\n"
        "[Row1.2.]\nRowType=1\nLinkType=3\nRowCount=1\n"
        "[Row1.2.1]\nRowType=0\nFldName=Result.UserNote\nOperator=IsNull\nExtra=1\n"
        "[Row2]\nRowType=0\nFldName=PrimaryKeyword\nOperator=Contains\nValue1= at\n";
    const TQueryDefinition d = TQueryDefinition::parse(foreign);
    EXPECT_EQ(d.queryName(), "mine");
    ASSERT_EQ(d.root().rows.size(), 2u);
    EXPECT_EQ(d.root().link, TLinkType::All);
    const TQueryRow& bracket = d.root().rows[0];
    ASSERT_TRUE(bracket.isGroup);
    EXPECT_EQ(bracket.link, TLinkType::None);
    EXPECT_EQ(bracket.rows[0].op, Op::Between);
    EXPECT_EQ(bracket.rows[0].field().caption, "Keyword Distance");
    EXPECT_TRUE(bracket.rows[0].byFieldId);
    EXPECT_EQ(bracket.rows[1].rows[0].field().fieldName, "UserNote");
    EXPECT_EQ(d.root().rows[1].value1, " at");  // a value is taken as it stands

    const std::string text = d.text();
    EXPECT_EQ(
        text,
        "[Main]\r\nQueryName=mine\r\nVersion=1.7\r\nMainTable=Result.dat\r\nRFieldCount=0\r\n"
        "\r\n[RFields]\r\nCount=0\r\n\r\n"
        "[Row]\r\nRowType=1\r\nLinkType=0\r\nRowCount=2\r\n\r\n"
        "[Row1.]\r\nRowType=1\r\nLinkType=2\r\nRowCount=2\r\n\r\n"
        "[Row1.1]\r\nRowType=0\r\nFieldID=16\r\nOperator=Between\r\nValue1=2\r\nValue2=5\r\n\r\n"
        "[Row1.2.]\r\nRowType=1\r\nLinkType=3\r\nRowCount=1\r\n\r\n"
        "[Row1.2.1]\r\nRowType=0\r\nFldName=Result.UserNote\r\nOperator=IsNull\r\nValue1=\r\n"
        "Value2=\r\n\r\n"
        "[Row2]\r\nRowType=0\r\nFldName=Result.PrimaryKeyword\r\nOperator=Contains\r\n"
        "Value1= at\r\nValue2=\r\n\r\n");
    EXPECT_EQ(TQueryDefinition::parse(text), d);
}

TEST(QueryDefinition, RefusesTextsThatAreNoQuery) {
    const std::string main = "[Main]\r\nVersion=1.7\r\n";
    const std::string root1 = "[Row]\r\nRowType=1\r\nLinkType=0\r\nRowCount=1\r\n";
    struct {
        std::string text, reason;
    } cases[] = {
        {"", "[Main] is missing"},
        {main, "[Row] is missing"},
        {main + "[Row]\r\nRowType=1\r\nLinkType=7\r\nRowCount=0\r\n", "LinkType=7"},
        {main + "[Row]\r\nRowType=1\r\nLinkType=0\r\nRowCount=x\r\n", "RowCount=x"},
        {main + root1, "section [Row1] is missing"},
        {main + root1 + "[Row1]\r\nRowType=0\r\nFldName=Result.Nope\r\nOperator=EqualTo\r\n",
         "unknown field Result.Nope"},
        {main + root1 + "[Row1]\r\nRowType=0\r\nFieldID=99\r\nOperator=EqualTo\r\n",
         "unknown field identifier 99"},
        {main + root1 + "[Row1]\r\nRowType=0\r\nFieldID=2\r\nOperator=Like\r\n",
         "unknown operator Like"},
        {main + root1 + "[Row1]\r\nRowType=0\r\nFieldID=14\r\nOperator=Contains\r\n",
         "Contains does not apply to the field Mark"},
        {main + root1 + "[Row1]\r\nRowType=0\r\nOperator=EqualTo\r\n", "FldName= or FieldID="},
        {"[Main]\r\nMainTable=Other.dat\r\n" + root1, "must be Result.dat"},
        {main + "[Row\r\n", "unclosed section"},
        {main + "Key\r\n", "not a key line"},
    };
    for (const auto& c : cases) {
        try {
            TQueryDefinition::parse(c.text);
            ADD_FAILURE() << "parsed: " << c.text;
        } catch (const EQueryDefinition& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
                << e.what() << " / " << c.reason;
        }
    }
    // Brackets nested without end are refused, not followed down the stack.
    std::string deep = main;
    std::string name = "Row";
    for (int i = 0; i < 100; ++i) {
        deep += "[" + name + "]\r\nRowType=1\r\nLinkType=0\r\nRowCount=1\r\n";
        name += "1.";
    }
    EXPECT_THROW(TQueryDefinition::parse(deep), EQueryDefinition);
}

TEST(QueryDefinition, EditingNeverLeavesAnEmptyBracket) {
    TQueryDefinition d;
    const TRowPath first = d.addCondition({});
    EXPECT_EQ(first, (TRowPath{0}));
    // A bracket comes with its first condition, after the current condition.
    const TRowPath inner = d.addBracket(first);
    EXPECT_EQ(inner, (TRowPath{1, 0}));
    ASSERT_TRUE(d.rowAt({1})->isGroup);
    // A condition added at a condition of the bracket goes after it, in the bracket.
    EXPECT_EQ(d.addCondition(inner), (TRowPath{1, 1}));
    // Deleting the bracket's rows one by one: the last one takes the bracket with it.
    EXPECT_EQ(d.deleteRow({1, 1}), (TRowPath{1, 0}));
    EXPECT_EQ(d.deleteRow({1, 0}), (TRowPath{0}));
    EXPECT_EQ(d.root().rows.size(), 1u);
    EXPECT_EQ(d.deleteRow({0}), TRowPath{});
    EXPECT_FALSE(d.hasConditions());
    EXPECT_EQ(d.deleteRow({}), TRowPath{});  // the root stays

    // A field that does not offer the operator takes its own first one.
    TQueryRow& c = *d.rowAt(d.addCondition({}));
    c.op = Op::InList;
    d.setField(c, 14);
    EXPECT_EQ(c.op, Op::IsTrue);
    d.setField(c, 2);
    EXPECT_EQ(c.op, Op::EqualTo);
}

TEST(QueryStructure, FieldsOfferOnlyOperatorsForTheirType) {
    for (const auto& f : TQueryStructure::fields()) {
        EXPECT_EQ(TQueryStructure::fieldById(f.id), &f);
        for (Op op : f.operators)
            EXPECT_TRUE(TQueryStructure::info(op).fieldTypes & f.type)
                << f.caption << " " << TQueryStructure::info(op).name;
    }
    EXPECT_EQ(TQueryStructure::fieldByName("Result.Collocate5L")->id, 4);
    EXPECT_EQ(TQueryStructure::positionField(6).id, 9);  // 1R
    // A pattern range keeps every position in its place; a word range leaves out those without
    // a word.
    EXPECT_EQ(TQueryStructure::fieldById(25)->expression,
              "' ' || COALESCE(Result.Collocate5L, '') || ' ' || COALESCE(Result.Collocate4L, '') "
              "|| ' ' || COALESCE(Result.Collocate3L, '') || ' ' || COALESCE(Result.Collocate2L, "
              "'') || ' ' || COALESCE(Result.Collocate1L, '') || ' ' || "
              "COALESCE(Result.PrimaryKeyword, '') || ' '");
    EXPECT_EQ(TQueryStructure::fieldById(17)->expression,
              "'|' || COALESCE(NULLIF(Result.Collocate2R, '') || '|', '') || "
              "COALESCE(NULLIF(Result.Collocate1R, '') || '|', '')");
    EXPECT_EQ(TQueryStructure::groups(),
              (std::vector<std::string>{"Result", "Word Range", "Pattern Range"}));
}
