/*
 * Tests the keyword query end to end. TQueryRun writes hit rows into a temporary run folder and
 * points a TKeywordQuery at it, with a concept dictionary in a second folder and a scripted
 * prompter. It then runs one definition and reads the IDs back from the result table. Each
 * operator's SQL is checked against the same test written in C++ over the fixture rows. Further
 * tests cover positions without a word, the whole-number check on Keyword Distance, values that
 * hold SQL syntax, bracket link words, very long brackets, concept references and encodings, and
 * the state of the result table after success and failure. The last tests call the SQL builder,
 * the list splitter and alternation expansion directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "analysis/KeywordQuery.h"
#include "analysis/QueryConcepts.h"
#include "analysis/QueryFixture.h"
#include "analysis/QuerySql.h"
#include "common/Prompter.h"
#include "common/TextCodec.h"
#include "search/ConceptExpander.h"
#include "search/ConceptTable.h"
#include "support/TempDir.h"

using namespace corvex;
using corvex::testing::queryRow;
using corvex::testing::queryRows;

namespace {

using Op = TQueryOperator;
using Ids = std::vector<std::int64_t>;

// Field identifiers of the structure.
constexpr int kConcordanceLine = 1, kPrimaryKeyword = 2, kSecondaryKeyword = 3, k1L = 8, kMark = 14,
              kNote = 15, kDistance = 16, kRange2L1L = 21, kPattern1LPK = 29;

// Folds only the ASCII letters, one byte at a time, so Latin-1 and multibyte bytes pass through
// unchanged. Expectations use it to match case-insensitively, as the LOWER() in the generated SQL
// checked below does.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

bool contains(const std::string& s, const std::string& part) {
    return s.find(part) != std::string::npos;
}

// Each instance owns two fresh temporary folders, so no two tests share a run folder or
// dictionary. Members are built in declaration order, so the query already holds run's path when
// the constructor body writes the rows there.
struct TQueryRun {
    test::TTempDir run;
    test::TTempDir home;  // the concept dictionary
    TScriptedPrompter prompter;
    TKeywordQuery query{run.path()};

    // By default the shared fixture rows are read as Latin-1. The dictionary is attached together
    // with the prompter, so a missing concept is reported through it and can be inspected with
    // asked().
    explicit TQueryRun(const std::vector<THitRow>& rows = queryRows(),
                       TTextEncoding encoding = TTextEncoding::Latin1) {
        corvex::testing::writeQueryRows(run.path(), rows);
        query.setEncoding(encoding);
        query.setConceptDictionary(home.path(), prompter);
    }

    // Opens the dictionary table in home and inserts one concept. Members are separated by CR LF,
    // and a member may itself be an @reference.
    void addConcept(const std::string& name, const std::string& members) {
        TConceptTable t;
        t.open(home.path());
        t.insert({name, "", members});
    }

    // Runs one condition alone and returns the IDs of Query.dat.
    Ids select(int fieldId, Op op, const std::string& v1, const std::string& v2 = {}) {
        TQueryDefinition d;
        d.root().rows.push_back(TQueryRow::condition(fieldId, op, v1, v2));
        return select(d);
    }
    // Runs the definition, then reads the result rows in their stored order. The count returned by
    // run() must equal the number of rows read, so any test that selects also checks that count.
    Ids select(const TQueryDefinition& d) {
        query.setDefinition(d);
        const std::int64_t lines = query.run();
        Ids ids;
        for (const auto& r : query.table().rows())
            ids.push_back(r.hit.id);
        EXPECT_EQ(static_cast<std::int64_t>(ids.size()), lines);
        return ids;
    }
};

// Builds the expected IDs by applying a C++ predicate to the fixture rows in fixture order, which
// is the order the result IDs are compared in.
Ids idsWhere(const std::function<bool(const THitRow&)>& holds) {
    Ids ids;
    for (const auto& r : queryRows())
        if (holds(r)) ids.push_back(r.id);
    return ids;
}

}  // namespace

// Each operator as SQL over the fixture's hit table, against the same test written in C++ over
// the fixture's rows. Every case selects some rows and leaves others.
TEST(KeywordQuery, EveryOperatorSelectsTheRowsItsTemplateMeans) {
    using R = const THitRow&;
    auto pk = [](R r) { return lower(r.primaryKeyword); };
    auto note = [](R r) { return lower(r.userNote); };
    auto l1 = [](R r) { return lower(r.collocateL[0]); };
    // Takes a 1-based window of the concordance line. For example, window(r, 70, 30) is characters
    // 70 to 99 (the 30 before position 100), and the right-hand window starts at 100.
    auto window = [](R r, std::size_t from, std::size_t n) {
        return lower(r.concordanceLine.substr(from - 1, n));
    };
    // Each word is wrapped in bars, so a range matches whole words only: "|the|" can't be found
    // inside "|then|".
    auto range2L1L = [&](R r) { return "|" + l1(r) + "|" + lower(r.collocateL[1]) + "|"; };
    // Spaces around each word play the same role for patterns, so "the cat" matches only those two
    // words next to each other.
    auto pattern1LPK = [&](R r) { return " " + l1(r) + " " + pk(r) + " "; };
    // The NotContains and EndingWith predicates on the note leave out empty notes, matching the
    // rule that a position without a value is excluded by every comparison.
    struct TCase {
        int field;
        Op op;
        std::string v1, v2;
        std::function<bool(R)> holds;
    } cases[] = {
        {kPrimaryKeyword, Op::EqualTo, "cat", "", [&](R r) { return pk(r) == "cat"; }},
        {kPrimaryKeyword, Op::NotEqual, "cat", "", [&](R r) { return pk(r) != "cat"; }},
        {kDistance, Op::LessThan, "3", "", [](R r) { return r.wordCountBetweenKeywords < 3; }},
        {kDistance, Op::LessOrEqual, "3", "", [](R r) { return r.wordCountBetweenKeywords <= 3; }},
        {kDistance, Op::GreaterThan, "8", "", [](R r) { return r.wordCountBetweenKeywords > 8; }},
        {kDistance, Op::GreaterOrEqual, "8", "",
         [](R r) { return r.wordCountBetweenKeywords >= 8; }},
        {kNote, Op::IsNull, "", "", [](R r) { return !r.hasUserNote || r.userNote.empty(); }},
        {k1L, Op::InList, "\"the\", \"a\"", "",
         [&](R r) { return l1(r) == "the" || l1(r) == "a"; }},
        {kPrimaryKeyword, Op::StartingWith, "ca", "",
         [&](R r) { return pk(r).rfind("ca", 0) == 0; }},
        {kPrimaryKeyword, Op::NotStartingWith, "ca", "",
         [&](R r) { return pk(r).rfind("ca", 0) != 0; }},
        {kPrimaryKeyword, Op::Contains, "at", "", [&](R r) { return contains(pk(r), "at"); }},
        {kNote, Op::NotContains, "a", "",
         [&](R r) { return !r.userNote.empty() && !contains(note(r), "a"); }},
        {kDistance, Op::Between, "2", "5",
         [](R r) { return r.wordCountBetweenKeywords >= 2 && r.wordCountBetweenKeywords <= 5; }},
        {kPrimaryKeyword, Op::EndingWith, "at", "",
         [&](R r) { return pk(r).size() >= 2 && pk(r).substr(pk(r).size() - 2) == "at"; }},
        {kNote, Op::EndingWith, "", "", [](R r) { return !r.userNote.empty(); }},
        {kPrimaryKeyword, Op::NotEndingWith, "at", "",
         [&](R r) { return pk(r).size() < 2 || pk(r).substr(pk(r).size() - 2) != "at"; }},
        {kConcordanceLine, Op::ContainLeft30, "zebra", "",
         [&](R r) { return contains(window(r, 70, 30), "zebra"); }},
        {kConcordanceLine, Op::ContainRight30, "tiger", "",
         [&](R r) { return contains(window(r, 100, 30), "tiger"); }},
        {kConcordanceLine, Op::ContainLeft60, "zebra", "",
         [&](R r) { return contains(window(r, 40, 60), "zebra"); }},
        {kConcordanceLine, Op::ContainRight60, "tiger", "",
         [&](R r) { return contains(window(r, 100, 60), "tiger"); }},
        {kMark, Op::IsTrue, "", "", [](R r) { return r.mark; }},
        {kMark, Op::IsFalse, "", "", [](R r) { return !r.mark; }},
        {kNote, Op::IsNotNull, "", "", [](R r) { return r.hasUserNote && !r.userNote.empty(); }},
        {kDistance, Op::Is, "5", "", [](R r) { return r.wordCountBetweenKeywords == 5; }},
        {kDistance, Op::IsNot, "5", "", [](R r) { return r.wordCountBetweenKeywords != 5; }},
        {kRange2L1L, Op::ContainsRange, "the", "",
         [&](R r) { return contains(range2L1L(r), "|the|"); }},
        {kPattern1LPK, Op::ContainsPattern, "the cat", "",
         [&](R r) { return contains(pattern1LPK(r), " the cat "); }},
        {kRange2L1L, Op::NotContainsRange, "the", "",
         [&](R r) { return !contains(range2L1L(r), "|the|"); }},
        {kPattern1LPK, Op::NotContainsPattern, "the cat", "",
         [&](R r) { return !contains(pattern1LPK(r), " the cat "); }},
        {kSecondaryKeyword, Op::EqualTo, "mat", "",
         [](R r) { return lower(r.secondaryKeyword) == "mat"; }},
    };
    TQueryRun q;
    // Indexed by the operator's numeric value. Its size of kQueryOperatorCount + 1 allows indices
    // from 0 up to kQueryOperatorCount.
    std::vector<bool> tested(kQueryOperatorCount + 1, false);
    for (const auto& c : cases) {
        const Ids expected = idsWhere(c.holds);
        SCOPED_TRACE(std::string(TQueryStructure::info(c.op).name) + " " + c.v1);
        // Each case must select some rows and leave others; otherwise a query that selects
        // everything or nothing would pass unnoticed.
        ASSERT_FALSE(expected.empty());
        ASSERT_LT(expected.size(), queryRows().size());
        EXPECT_EQ(q.select(c.field, c.op, c.v1, c.v2), expected);
        tested[static_cast<std::size_t>(c.op)] = true;
    }
    // Fails for each operator the structure lists that no case has exercised.
    for (const auto& o : TQueryStructure::operators())
        EXPECT_TRUE(tested[static_cast<std::size_t>(o.op)]) << o.name << " has no case";
    // A word range holds whole words only.
    EXPECT_EQ(q.select(kRange2L1L, Op::ContainsRange, "th"), Ids{});
}

// One rule for a position without a word (stored as empty text): it has no value, so every
// comparison — "is not", "doesn't contain", "<", an empty value typed — leaves it out and only
// the null tests select it. Word ranges leave such a position out; pattern ranges keep it as a
// gap no pattern matches; a range without any word has no value.
TEST(KeywordQuery, APositionWithoutAWordIsSelectedByTheNullTestsAlone) {
    //        1R     2R
    //   1    the    of
    //   2    it     was
    //   3    end    -
    //   4    -      -
    //   5    -      x       (a gap: only a made-up document holds one)
    std::vector<THitRow> rows = {
        corvex::testing::queryRow(1, {"a"}, "kw", {"the", "of"}),
        corvex::testing::queryRow(2, {"a"}, "kw", {"it", "was"}),
        corvex::testing::queryRow(3, {"a"}, "kw", {"end"}),
        corvex::testing::queryRow(4, {"a"}, "kw", {}),
        corvex::testing::queryRow(5, {"a"}, "kw", {"-", "x"}),
    };
    // The run is built on the default fixture, then its row file is overwritten with the five rows
    // above. Each run queries the run folder, so these rows are the ones selected.
    TQueryRun q;
    corvex::testing::writeQueryRows(q.run.path(), rows);
    // The members of vowel are a and o. NotContains @vowel therefore keeps only row 5, whose 2R
    // "x" holds neither, while "of" holds o and "was" holds a.
    q.addConcept("vowel", "a\r\no");
    // The field IDs for 2R, for the 1R–2R word range and for the PK–2R pattern; only this test
    // uses them.
    constexpr int k2R = 10, kRange1R2R = 17, kPatternPK2R = 31;
    struct {
        int field;
        Op op;
        std::string v1, v2;
        // Traced on the table: NotEqual "of" keeps rows 2 and 5, but not rows 3 and 4, which have
        // no 2R. EqualTo "" selects nothing, while NotEqual "" selects rows 1, 2 and 5.
        // NotContainsRange "of" leaves out row 4, whose range has no word. Row 5's gap stops "kw
        // x" from matching, and the extra spaces in " kw  the " still match row 1.
        Ids expected;
    } cases[] = {
        {k2R, Op::EqualTo, "of", "", {1}},
        {k2R, Op::NotEqual, "of", "", {2, 5}},
        {k2R, Op::EqualTo, "", "", {}},
        {k2R, Op::NotEqual, "", "", {1, 2, 5}},
        {k2R, Op::InList, "\"of\", \"\"", "", {1}},
        {k2R, Op::StartingWith, "", "", {1, 2, 5}},
        {k2R, Op::NotStartingWith, "o", "", {2, 5}},
        {k2R, Op::EndingWith, "", "", {1, 2, 5}},
        {k2R, Op::NotEndingWith, "f", "", {2, 5}},
        {k2R, Op::Contains, "", "", {1, 2, 5}},
        {k2R, Op::NotContains, "a", "", {1, 5}},
        {k2R, Op::NotContains, "@vowel", "", {5}},
        {k2R, Op::LessThan, "p", "", {1}},
        {k2R, Op::LessOrEqual, "z", "", {1, 2, 5}},
        {k2R, Op::GreaterThan, "", "", {1, 2, 5}},
        {k2R, Op::GreaterOrEqual, "", "", {1, 2, 5}},
        {k2R, Op::Between, "a", "z", {1, 2, 5}},
        {k2R, Op::IsNull, "", "", {3, 4}},
        {k2R, Op::IsNotNull, "", "", {1, 2, 5}},
        {kRange1R2R, Op::ContainsRange, "x", "", {5}},
        {kRange1R2R, Op::ContainsRange, "", "", {}},
        {kRange1R2R, Op::NotContainsRange, "of", "", {2, 3, 5}},
        {kPatternPK2R, Op::ContainsPattern, "kw the of", "", {1}},
        {kPatternPK2R, Op::ContainsPattern, " kw  the ", "", {1}},
        {kPatternPK2R, Op::ContainsPattern, "kw x", "", {}},
        {kPatternPK2R, Op::ContainsPattern, " ", "", {}},
        {kPatternPK2R, Op::NotContainsPattern, "kw the", "", {2, 3, 4, 5}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(q.select(c.field, c.op, c.v1, c.v2), c.expected)
            << TQueryStructure::info(c.op).name << " \"" << c.v1 << "\"";
}

// A Keyword Distance value that is no whole number is refused with a message naming the field,
// before Query.dat is touched; spaces around a number and a plus sign are no obstacle.
TEST(KeywordQuery, KeywordDistanceTakesWholeNumbersOnly) {
    // The first run leaves a known result (row 4), so each refused run can be checked not to have
    // replaced it.
    TQueryRun q;
    ASSERT_EQ(q.select(kPrimaryKeyword, Op::EqualTo, "dog"), Ids{4});
    struct {
        Op op;
        std::string v1, v2;
    } refused[] = {
        {Op::LessThan, "abc", ""},    {Op::Is, "", ""},           {Op::IsNot, "3x", ""},
        {Op::GreaterThan, "1.5", ""}, {Op::Between, "2", "five"},
    };
    for (const auto& c : refused) {
        TQueryDefinition d;
        d.root().rows.push_back(TQueryRow::condition(kDistance, c.op, c.v1, c.v2));
        q.query.setDefinition(d);
        // run() must throw EKeywordQuery; reaching the next line means the value was accepted.
        try {
            q.query.run();
            ADD_FAILURE() << "accepted " << c.v1 << " " << c.v2;
        } catch (const EKeywordQuery& e) {
            EXPECT_TRUE(contains(e.what(), "\"Keyword Distance\" takes a whole number"))
                << e.what();
        }
        // Reopening the table from disk shows it still holds row 4, so the value is checked before
        // the result is rebuilt.
        TQueryTable t;
        t.open(q.run.path());
        ASSERT_EQ(t.rows().size(), 1u);
        EXPECT_EQ(t.rows()[0].hit.id, 4);
    }
    // " 5 " selects rows 2 and 6, and "+1" is read as 1, so LessThan keeps only row 4.
    EXPECT_EQ(q.select(kDistance, Op::Is, " 5 "), (Ids{2, 6}));
    EXPECT_EQ(q.select(kDistance, Op::LessThan, "+1"), (Ids{4}));
}

// Values that would change a statement spliced together from text select only the lines that
// hold them.
TEST(KeywordQuery, HostileValuesSelectOnlyTheLinesThatHoldThem) {
    // Quotes, the LIKE wildcards % and _, a double-quoted column name and a fragment ending in a
    // comment marker must all match as literal text. For example, "it''s" finds only row 8, whose
    // note holds both quotes, and Contains "%" finds only row 3.
    struct {
        int field;
        Op op;
        std::string value;
        Ids expected;
    } cases[] = {
        {kNote, Op::EqualTo, "it's", {2}},
        {kNote, Op::EqualTo, "it''s", {8}},
        {kPrimaryKeyword, Op::EqualTo, "it's", {8}},
        {kNote, Op::StartingWith, "'", {6}},
        {kNote, Op::Contains, "%", {3}},
        {kNote, Op::Contains, "_", {4}},
        {kNote, Op::Contains, "\"id\"", {5}},
        {kNote, Op::EqualTo, "\"id\"", {}},
        {kPrimaryKeyword, Op::EqualTo, "\"ID\"", {}},
        {kNote, Op::EqualTo, "') or 1=1 --", {6}},
        {kNote, Op::Contains, "') OR 1=1 --", {6}},  // folded as the field is
        {kNote, Op::NotContains, "%", {2, 4, 5, 6, 8, 9, 10}},
        {kNote, Op::InList, "\"it's\", \"100%\"", {2, 3}},
        {kNote, Op::InList, "') OR 1=1 --", {6}},
        {kPrimaryKeyword, Op::StartingWith, "%", {}},
        {kPrimaryKeyword, Op::EndingWith, "_", {}},
    };
    TQueryRun q;
    for (const auto& c : cases)
        EXPECT_EQ(q.select(c.field, c.op, c.value), c.expected)
            << TQueryStructure::info(c.op).name << " " << c.value;
}

TEST(KeywordQuery, BracketsCombineByTheirLinkWords) {
    TQueryRun q;
    // The root holds the bracket and a separate note condition beside it. The expected sets show
    // the root joins them with AND.
    auto query = [](TLinkType link) {
        TQueryDefinition d;
        TQueryRow g = TQueryRow::group(link);
        g.rows.push_back(TQueryRow::condition(kPrimaryKeyword, Op::Contains, "at"));
        g.rows.push_back(TQueryRow::condition(k1L, Op::EqualTo, "the"));
        d.root().rows.push_back(std::move(g));
        // Rows with a note only, beside the bracket.
        d.root().rows.push_back(TQueryRow::condition(kNote, Op::IsNotNull, ""));
        return d;
    };
    // Contains "at": 1 2 3 5 6; 1L the: 1 4 5; with a note: 2 3 4 5 6 8 9 10.
    EXPECT_EQ(q.select(query(TLinkType::All)), (Ids{5}));
    EXPECT_EQ(q.select(query(TLinkType::Any)), (Ids{2, 3, 4, 5, 6}));
    EXPECT_EQ(q.select(query(TLinkType::None)), (Ids{8, 9, 10}));
    EXPECT_EQ(q.select(query(TLinkType::NotAll)), (Ids{2, 3, 4, 6, 8, 9, 10}));
    // No condition at all selects every line.
    EXPECT_EQ(q.select(TQueryDefinition()).size(), queryRows().size());
}

// A bracket of thousands of conditions: SQLite parses a chain of them into a tree as deep as the
// chain is long, and refuses one deeper than 1000.
TEST(KeywordQuery, ABracketOfThousandsOfConditionsSelectsWhatItSays) {
    TQueryRun q;
    const std::set<std::string> words = {"the", "in", "then"};
    // Builds one bracket of 2000 conditions on 1L. The three real words sit at indices 7, 1000 and
    // 1999, so a condition lost at the start, middle or end of the chain changes the result.
    auto bracket = [&](TLinkType link, Op op) {
        TQueryDefinition d;
        TQueryRow g = TQueryRow::group(link);
        for (int i = 0; i < 2000; ++i) {
            std::string value = "w" + std::to_string(i);
            if (i == 7) value = "the";
            if (i == 1000) value = "in";
            if (i == 1999) value = "then";
            g.rows.push_back(TQueryRow::condition(k1L, op, value));
        }
        d.root().rows.push_back(std::move(g));
        return d;
    };
    const Ids among =
        idsWhere([&](const THitRow& r) { return words.count(lower(r.collocateL[0])); });
    const Ids others =
        idsWhere([&](const THitRow& r) { return !words.count(lower(r.collocateL[0])); });
    ASSERT_FALSE(among.empty());
    ASSERT_FALSE(others.empty());
    // By De Morgan, None of the equalities equals All of the inequalities, and Any equals NotAll
    // of the inequalities, so each pair of calls must give the same IDs.
    EXPECT_EQ(q.select(bracket(TLinkType::Any, Op::EqualTo)), among);
    EXPECT_EQ(q.select(bracket(TLinkType::None, Op::EqualTo)), others);
    EXPECT_EQ(q.select(bracket(TLinkType::All, Op::NotEqual)), others);
    EXPECT_EQ(q.select(bracket(TLinkType::NotAll, Op::NotEqual)), among);
}

TEST(KeywordQuery, ConceptReferencesStandForEveryMember) {
    TQueryRun q;
    // The concept pet refers to @animal, so references nest through the dictionary.
    q.addConcept("animal", "cat\r\ndog");
    q.addConcept("pet", "@animal\r\nbird");
    struct {
        int field;
        Op op;
        std::string value;
        Ids expected;
    } cases[] = {
        {kPrimaryKeyword, Op::EqualTo, "@animal", {1, 2, 3, 4}},
        {kPrimaryKeyword, Op::NotEqual, "@animal", {5, 6, 7, 8, 9, 10, 11, 12}},
        {k1L, Op::InList, "\"@animal\", \"a\"", {2, 3}},
        {kPrimaryKeyword, Op::Contains, "@animal", {1, 2, 3, 4, 5, 6}},
        {kPrimaryKeyword, Op::NotContains, "@animal", {7, 8, 9, 10, 11, 12}},
        {kPrimaryKeyword, Op::EqualTo, "@animals", {5}},  // a name runs to its end
        {kPrimaryKeyword, Op::EqualTo, "s@pet", {6}},
    };
    // Added before any run. With animals present, "@animals" resolves to cats (row 5) rather than
    // to @animal followed by s. In "s@pet", the literal "s" goes in front of each member.
    q.addConcept("animals", "cats");
    for (const auto& c : cases)
        EXPECT_EQ(q.select(c.field, c.op, c.value), c.expected)
            << TQueryStructure::info(c.op).name << " " << c.value;

    // The value of an equality that is a concept reference becomes an IN list.
    q.select(kPrimaryKeyword, Op::EqualTo, "@animal");
    // The built SQL is saved in the run folder with each bound value listed as an SQL comment.
    // That file is how the two-parameter IN list is checked here.
    const std::string sql = test::readFile(q.run.path() / TKeywordQuery::kSqlFile);
    EXPECT_NE(sql.find("LOWER(Result.PrimaryKeyword) IN (LOWER(?1), LOWER(?2))"), std::string::npos)
        << sql;
    EXPECT_NE(sql.find("-- ?1 = 'cat'\r\n-- ?2 = 'dog'"), std::string::npos) << sql;
    // Every reference was found, so the prompter was never asked.
    EXPECT_TRUE(q.prompter.asked().empty());
}

// The query reads a concept's members in the document's encoding: in Shift-JIS the trail byte
// 0x7C of ポ (0x83 0x7C) is no "|" between members, nor is the 0x5C of 表 a backslash.
TEST(KeywordQuery, ConceptMembersAreReadInTheDocumentsEncoding) {
    const struct {
        const char* name;
        TTextEncoding encoding;
        std::vector<std::string> members;  // the concept's, then a word that is none of them
    } cases[] = {
        {"Latin-1", TTextEncoding::Latin1, {"caf\xE9", "na\xEFve", "th\xE9"}},
        {"Shift-JIS", TTextEncoding::ShiftJIS, {"\x83\x7C", "\x95\x5C", "\x83\x7B"}},
        {"UTF-8", TTextEncoding::Utf8, {"caf\xC3\xA9", "\xCF\x83\xCE\xAF", "th\xC3\xA9"}},
    };
    // Rows 1 and 2 hold the two members, and row 3 holds a word that is neither. The concept must
    // select exactly rows 1 and 2, which happens only if no byte of a member is taken as a
    // separator or an escape.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TQueryRun q;
        std::vector<THitRow> rows;
        for (std::size_t i = 0; i < c.members.size(); ++i)
            rows.push_back(corvex::testing::queryRow(static_cast<std::int64_t>(i) + 1, {"a"},
                                                     c.members[i], {"b"}));
        corvex::testing::writeQueryRows(q.run.path(), rows);
        // Set after construction, replacing the default Latin-1 before any run.
        q.query.setEncoding(c.encoding);
        q.addConcept("kind", c.members[0] + "\r\n" + c.members[1]);
        EXPECT_EQ(q.select(kPrimaryKeyword, Op::EqualTo, "@kind"), (Ids{1, 2}));
        EXPECT_EQ(q.select(kPrimaryKeyword, Op::NotContains, "@kind"), (Ids{3}));
        EXPECT_TRUE(q.prompter.asked().empty());
    }
}

// Values match whole characters of the document's encoding. In Shift-JIS text "\\" is not found
// in ソ (83 5C) or 表 (95 5C), ソ is not found across ｃ (82 83) and a "\\", and a concept member
// ポート (83 7C 81 5B 83 67) is one text, not two cut at its byte 0x7C; read as Latin-1 the same
// bytes are other characters.
TEST(KeywordQuery, ValuesMatchWholeCharacters) {
    // Converts the UTF-8 literals to Shift-JIS bytes, so the rows and values hold the document's
    // own bytes.
    const auto sj = [](const char* utf8) { return utf8ToBytes(utf8, TTextEncoding::ShiftJIS); };
    const std::vector<THitRow> rows = {
        queryRow(1, {}, sj("ソ"), {}),        queryRow(2, {}, sj("表示"), {}),
        queryRow(3, {}, sj("ｃ") + "\\", {}), queryRow(4, {}, sj("ポート"), {}),
        queryRow(5, {}, sj("ポ"), {}),        queryRow(6, {}, "a\\b", {}),
        queryRow(7, {}, sj("ト"), {}),
    };
    struct {
        TTextEncoding encoding;
        int field;
        Op op;
        std::string value;
        Ids expected;
    } cases[] = {
        {TTextEncoding::ShiftJIS, kPrimaryKeyword, Op::Contains, "\\", {3, 6}},
        {TTextEncoding::Latin1, kPrimaryKeyword, Op::Contains, "\\", {1, 2, 3, 6}},
        {TTextEncoding::ShiftJIS, kPrimaryKeyword, Op::Contains, sj("ソ"), {1}},
        {TTextEncoding::Latin1, kPrimaryKeyword, Op::Contains, sj("ソ"), {1, 3}},
        {TTextEncoding::ShiftJIS, kPrimaryKeyword, Op::EndingWith, "\\", {3}},
        {TTextEncoding::ShiftJIS, kPrimaryKeyword, Op::NotContains, "\\", {1, 2, 4, 5, 7}},
        {TTextEncoding::ShiftJIS, kConcordanceLine, Op::ContainRight30, "\\", {3, 6}},
        {TTextEncoding::ShiftJIS, kPrimaryKeyword, Op::Contains, "@port", {4}},
        {TTextEncoding::ShiftJIS, kPrimaryKeyword, Op::StartingWith, sj("ポ"), {4, 5}},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh run with its own encoding, so one case's setting can't carry over
        // to the next. The same bytes match differently: Contains "\\" finds rows 3 and 6 in
        // Shift-JIS, and also rows 1 and 2 when they are read as Latin-1.
        TQueryRun q(rows, c.encoding);
        q.addConcept("port", sj("ポート") + "\r\nport");
        EXPECT_EQ(q.select(c.field, c.op, c.value), c.expected)
            << TQueryStructure::info(c.op).name << " " << c.value << " as "
            << textEncodingName(c.encoding);
    }
}

TEST(KeywordQuery, UnknownConceptStopsTheRunAndLeavesTheResult) {
    TQueryRun q;
    ASSERT_EQ(q.select(kPrimaryKeyword, Op::EqualTo, "dog"), Ids{4});
    TQueryDefinition d;
    d.root().rows.push_back(TQueryRow::condition(kPrimaryKeyword, Op::Contains, "@nothere"));
    q.query.setDefinition(d);
    // An unknown reference stops the run with ECptDicTranslator rather than EKeywordQuery.
    EXPECT_THROW(q.query.run(), ECptDicTranslator);
    // Exactly one message is shown, and it names the missing concept with its @.
    ASSERT_EQ(q.prompter.asked().size(), 1u);
    EXPECT_EQ(q.prompter.asked()[0].text,
              "Can't Find Concept Name @nothere.\r\n\r\nCheck Concept Dictionary.");
    // Query.dat still holds the last result.
    TQueryTable t;
    t.open(q.run.path());
    ASSERT_EQ(t.rows().size(), 1u);
    EXPECT_EQ(t.rows()[0].hit.id, 4);
}

TEST(KeywordQuery, ResultTableIsMadeAfreshWithQIdInFront) {
    TQueryRun q;
    ASSERT_EQ(q.select(kPrimaryKeyword, Op::EqualTo, "cat"), (Ids{1, 2, 3}));
    // The qID values run from 1 with no gap. A hit's ID indexes the fixture (ID 1 is
    // queryRows()[0]), so each row's keyword is compared with its source row.
    auto rows = q.query.table().rows();
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].qId, static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(rows[i].hit.primaryKeyword, queryRows()[rows[i].hit.id - 1].primaryKeyword);
    }
    EXPECT_EQ(rows[1].hit.userNote, "it's");
    EXPECT_EQ(q.query.table().description(), "QueryResult");
    // table_info lists the columns in order. Its column 1 is the name and its column 5 the
    // primary-key flag, so qID comes first and is the key, followed by the hit's ID.
    auto info = q.query.table().db().prepare("PRAGMA table_info(Query)");
    ASSERT_TRUE(info.step());
    EXPECT_EQ(info.columnText(1), "qID");
    EXPECT_EQ(info.columnInt(5), 1);  // the primary key
    ASSERT_TRUE(info.step());
    EXPECT_EQ(info.columnText(1), "ID");

    // The next query replaces the rows; one that selects nothing leaves an empty table.
    EXPECT_EQ(q.select(kPrimaryKeyword, Op::EqualTo, "zzz"), Ids{});
    EXPECT_EQ(q.query.table().recordCount(), 0);
    EXPECT_EQ(q.query.table().description(), "QueryResult");
    // The query's SQL goes into the run folder.
    EXPECT_TRUE(std::filesystem::exists(q.run.path() / "Query.uuu"));
}

TEST(KeywordQuery, SqlErrorLeavesAnEmptyResultTable) {
    TQueryRun q;
    ASSERT_EQ(q.select(kPrimaryKeyword, Op::EqualTo, "dog"), Ids{4});
    std::filesystem::remove(q.run.path() / "Result.dat");  // nothing to query
    TQueryDefinition d;
    d.root().rows.push_back(TQueryRow::condition(kPrimaryKeyword, Op::EqualTo, "dog"));
    q.query.setDefinition(d);
    // SQLite's own error propagates as ESqlite, and the result table is left empty rather than
    // holding row 4. The refused distance and the unknown concept above, by contrast, fail before
    // the table is rebuilt.
    EXPECT_THROW(q.query.run(), ESqlite);
    EXPECT_EQ(q.query.table().recordCount(), 0);
}

// Every value given to the statement is one of its parameters, ?1 to ?n without a gap: SQLite
// refuses to bind a parameter past the last one the statement holds, so a value made for an
// operator that takes one value failed the query when the compiler built it last.
TEST(KeywordQuery, EveryValueIsAParameterOfTheStatement) {
    // No concepts are needed, since none of the values holds a reference.
    const TQueryConcepts concepts;
    for (const auto& o : TQueryStructure::operators()) {
        // Each operator is placed before and then after a Between condition, so its own
        // placeholders are numbered from ?1 in one build and after ?1 and ?2 in the other.
        for (int last = 0; last < 2; ++last) {
            TQueryDefinition d;
            d.root().rows.push_back(TQueryRow::condition(kDistance, Op::Between, "2", "5"));
            const TQueryRow row = TQueryRow::condition(kPrimaryKeyword, o.op, "cat", "dog");
            d.root().rows.insert(last ? d.root().rows.end() : d.root().rows.begin(), row);
            const TQuerySql sql = TQuerySql::build(d, concepts);
            std::set<std::size_t> used;
            const std::string& w = sql.where();
            // Collects the number after each '?' in the WHERE text; std::stoul stops at the first
            // non-digit, so "?12)" reads as 12.
            for (std::size_t i = w.find('?'); i != std::string::npos; i = w.find('?', i + 1))
                used.insert(std::stoul(w.substr(i + 1)));
            std::set<std::size_t> given;
            for (std::size_t n = 1; n <= sql.values().size(); ++n)
                given.insert(n);
            // The placeholders used must be exactly 1 to n for n values: no gap, and none beyond
            // the last value.
            EXPECT_EQ(used, given) << o.name << (last ? " last" : " first") << "\n" << w;
        }
    }
}

// Items are split at commas outside quotes and trimmed. Double or single quotes around an item are
// removed, and a doubled quote inside them stands for one. A quote inside a bare item, as in
// don't, is kept. An empty list gives no items, while "" gives one empty item.
TEST(QueryValues, ListItemsAreQuotedOrBare) {
    struct {
        std::string list;
        std::vector<std::string> items;
    } cases[] = {
        {"\"cat\", \"dog\"", {"cat", "dog"}},
        {"cat,dog ,  bird", {"cat", "dog", "bird"}},
        {"'it''s', \"say \"\"hi\"\"\"", {"it's", "say \"hi\""}},
        {"\"a, b\", c", {"a, b", "c"}},
        {"don't, 'tis", {"don't", "'tis"}},
        {"", {}},
        {"\"\"", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitValueList(c.list), c.items) << c.list;
    // quoteListItem must produce text that the splitter reads back as the single original item,
    // commas and quotes included.
    for (std::string item : {"plain", "it's", "a \"quoted\" word", "a, b"})
        EXPECT_EQ(splitValueList(quoteListItem(item)), std::vector<std::string>{item});
}

TEST(QueryValues, AlternationsGiveEveryText) {
    using V = std::vector<std::string>;
    // Each parenthesised group of |-separated choices multiplies the texts. Nested groups expand
    // inside out, an empty choice drops the group, a duplicate is kept once, and a ')' without a
    // '(' is ordinary text.
    const auto expand = [](std::string_view text) {
        return TQueryConcepts::expandAlternation(text, TTextEncoding::Latin1);
    };
    EXPECT_EQ(expand("(red|green)"), (V{"red", "green"}));
    EXPECT_EQ(expand("((a|b)|c(d|e))"), (V{"a", "b", "cd", "ce"}));
    EXPECT_EQ(expand("colo(u|)r"), (V{"colour", "color"}));
    EXPECT_EQ(expand("(a|a)"), (V{"a"}));
    EXPECT_EQ(expand("x)"), (V{"x)"}));
    // Five groups of ten choices would give 10^5 = 100000 texts, and expansion refuses this with
    // EKeywordQuery instead of producing them.
    std::string many;
    for (int i = 0; i < 5; ++i)
        many += "(a|b|c|d|e|f|g|h|i|j)";
    EXPECT_THROW(expand(many), EKeywordQuery);
    // ポート is 83 7C 81 5B 83 67: its trail byte 0x7C separates nothing in Shift-JIS text.
    const std::string port = "\x83\x7C\x81\x5B\x83\x67";
    EXPECT_EQ(TQueryConcepts::expandAlternation("(" + port + "|port)", TTextEncoding::ShiftJIS),
              (V{port, "port"}));
    EXPECT_EQ(TQueryConcepts::expandAlternation("(" + port + ")", TTextEncoding::Latin1).size(), 2u)
        << "read as Latin-1 the byte is a separator";
}
