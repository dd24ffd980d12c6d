#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/AssociationMeasures.h"
#include "analysis/CollocationMeasures.h"
#include "analysis/CollocationTable.h"
#include "analysis/CorpusWordList.h"
#include "analysis/LineFixture.h"

using namespace corvex;
using namespace corvex::testing;

namespace {

struct TCase {
    const char* name;
    TAssociationCounts counts;  // O, lines, span, f, N
    double expected, mi, mi3, t, ll, logDice;
};

// Worked by hand from the 2 x 2 table (W = lines x span):
//   1. O 5, W 20, f 50, N 1000: E = 20 x 50 / 1000 = 1; MI = log2 5; MI3 = log2 125;
//      T = 4 / sqrt 5; cells 5, 15, 45, 935 against 1, 19, 49, 931:
//      LL = 2 (5 ln 5 + 15 ln 15/19 + 45 ln 45/49 + 935 ln 935/931) = 9.355674;
//      logDice = 14 + log2(10 / 60).
//   2. O 2, W 400, f 100, N 10000: E = 4, below O: MI = -1, MI3 = log2(8 / 4) = 1,
//      T = -2 / sqrt 2, LL negative; logDice = 14 + log2(4 / 140).
//   3. All ones: the windows (2) cannot exceed the corpus, W = 1, and the table is 1, 0, 0, 0:
//      E = 1, so MI, MI3, T and LL are 0 and logDice is 14 + log2(2 / 2).
//   4. f 1 below O 3 (overlapping windows): the column total becomes O, the table
//      3, 5, 0, 994 (n 1002): E = 8 x 3 / 1002; logDice = 14 + log2(6 / (4 + 3)).
const TCase kCases[] = {
    {"attracted",
     {5, 10, 2, 50, 1000},
     1.0,
     2.321928095,
     6.965784285,
     1.788854382,
     9.355674294,
     11.415037499},
    {"repelled", {2, 40, 10, 100, 10000}, 4.0, -1.0, 1.0, -1.414213562, -1.279296522, 8.870716983},
    {"all ones", {1, 1, 2, 1, 1}, 1.0, 0.0, 0.0, 0.0, 0.0, 14.0},
    {"window overlap",
     {3, 4, 2, 1, 1000},
     0.023952096,
     6.968666793,
     10.138591795,
     1.718222059,
     30.272843134,
     13.777607579},
};

}  // namespace

TEST(AssociationMeasures, MatchValuesWorkedByHand) {
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const TAssociationScores s = associationScores(c.counts);
        EXPECT_NEAR(s.expected, c.expected, 1e-8);
        ASSERT_TRUE(s[TMeasure::MI] && s[TMeasure::MI3] && s[TMeasure::TScore] &&
                    s[TMeasure::LogLikelihood] && s[TMeasure::LogDice]);
        EXPECT_NEAR(*s[TMeasure::MI], c.mi, 1e-8);
        EXPECT_NEAR(*s[TMeasure::MI3], c.mi3, 1e-8);
        EXPECT_NEAR(*s[TMeasure::TScore], c.t, 1e-8);
        EXPECT_NEAR(*s[TMeasure::LogLikelihood], c.ll, 1e-8);
        EXPECT_NEAR(*s[TMeasure::LogDice], c.logDice, 1e-8);
    }
}

TEST(AssociationMeasures, ZeroCountsGiveNoValueInsteadOfALogOfZero) {
    // O = 0: log2(0) and a division by sqrt(0) are left out; the log-likelihood of a word that
    // never stands near the keyword is defined (0 ln 0 counts as 0) and says "repelled":
    // cells 0, 20, 50, 930 against 1, 19, 49, 931.
    const TAssociationScores none = associationScores({0, 10, 2, 50, 1000});
    EXPECT_FALSE(none[TMeasure::MI] || none[TMeasure::MI3] || none[TMeasure::TScore] ||
                 none[TMeasure::LogDice]);
    ASSERT_TRUE(none[TMeasure::LogLikelihood]);
    EXPECT_NEAR(*none[TMeasure::LogLikelihood], -2.073077006, 1e-8);

    // No line or an empty corpus: nothing to compare with.
    for (const TAssociationCounts& c :
         {TAssociationCounts{1, 0, 2, 1, 10}, TAssociationCounts{1, 1, 2, 1, 0},
          TAssociationCounts{0, 0, 0, 0, 0}}) {
        const TAssociationScores s = associationScores(c);
        for (const auto& v : s.values)
            EXPECT_FALSE(v.has_value());
    }
}

TEST(AssociationMeasures, SmallCountsNeverGiveNaNOrInfinity) {
    // Every combination of small counts, where a careless formula divides by zero or takes the
    // log of zero: each value is either absent or a finite number.
    for (int o = 0; o <= 3; ++o)
        for (int lines = 0; lines <= 3; ++lines)
            for (int span : {0, 1, 2, 10})
                for (int f = 0; f <= 3; ++f)
                    for (int n = 0; n <= 4; ++n) {
                        const TAssociationScores s = associationScores({o, lines, span, f, n});
                        for (const auto& v : s.values)
                            if (v) {
                                ASSERT_TRUE(std::isfinite(*v))
                                    << "O " << o << " lines " << lines << " span " << span << " f "
                                    << f << " N " << n;
                            }
                        if (o > 0 && lines > 0 && span > 0 && n > 0) {
                            EXPECT_TRUE(s[TMeasure::MI].has_value());
                            EXPECT_TRUE(s[TMeasure::LogDice].has_value());
                        }
                    }
}

TEST(AssociationMeasures, FormatsThreeDecimalsAndNoValueAsEmpty) {
    EXPECT_EQ(formatMeasure(2.3219280948), "2.322");
    EXPECT_EQ(formatMeasure(-1.2792965), "-1.279");
    EXPECT_EQ(formatMeasure(-0.0001), "0.000");
    EXPECT_EQ(formatMeasure(std::nullopt), "");
}

namespace {

// Four lines of "jury" (folded as counted); a 25-byte word is cut to the collocate field's 20.
//   5L .. 1L            | PK   | 1R ..
//   the     grand       | jury | was
//   a       grand       | JURY | the
//   the                 | jury | sat
//   extraordinarilylongw| jury |        ("extraordinarilylongw" is the cut word)
std::vector<THitRow> juryLines() {
    return {line("the grand", "jury", "was"), line("a grand", "JURY", "the"),
            line("the", "jury", "sat in the court"), line("extraordinarilylongw", "jury", "")};
}

TCorpusWordList juryCorpus() {
    return TCorpusWordList(std::vector<TCorpusWordList::TEntry>{{"the", 60},
                                                                {"grand", 3},
                                                                {"jury", 4},
                                                                {"was", 10},
                                                                {"a", 20},
                                                                {"sat", 2},
                                                                {"in", 15},
                                                                {"court", 2},
                                                                {"extraordinarilylongwords", 1},
                                                                {"extraordinarilylongworded", 2},
                                                                {"other", 881}});
}

const TCollocationRow& rowOf(const TCollocationTable& t, std::string_view word) {
    for (const auto& r : t.rows())
        if (r.word == word) return r;
    throw std::runtime_error("no row " + std::string(word));
}

}  // namespace

// A collocate field cut at a character boundary short of its size (狠 is two bytes: a + nine 狠
// is 19 bytes) stands for the words it begins; a word that long the list holds whole is itself.
TEST(CollocationMeasures, AFieldCutAtACharacterBoundaryStandsForTheWordsItBegins) {
    const std::string k = "\xE0\xC1", nine = k + k + k + k + k + k + k + k + k;
    const TCorpusWordList list({{"a" + nine + k + k, 2}, {"a" + nine + k, 1},
                                {"b" + nine, 5},     {"b" + nine + k, 1},
                                {"c", 4}});
    EXPECT_EQ(TCollocationMeasures::frequencyOf(list, "a" + nine), 3);
    EXPECT_EQ(TCollocationMeasures::frequencyOf(list, "b" + nine), 5);
    EXPECT_EQ(TCollocationMeasures::frequencyOf(list, "c"), 4);
    EXPECT_EQ(TCollocationMeasures::frequencyOf(list, "d"), 0);
}

TEST(CollocationMeasures, TakeTheSheetRangeLinesAndCorpusFrequencies) {
    const auto rows = juryLines();
    TCollocationTable sheet;
    ASSERT_TRUE(sheet.fullCount(TRowLines(rows), TPositionRange::of(5), nullptr, nullptr));
    const TCorpusWordList corpus = juryCorpus();
    ASSERT_EQ(corpus.total(), 1000);

    TCollocationMeasures measures;
    measures.compute(sheet, 4, corpus);
    EXPECT_EQ(measures.corpusSize(), 1000);

    // "the": 2 left + 2 right in 5L-5R; E = 4 lines x 10 positions x 60 / 1000 = 2.4.
    const auto* the = measures.find(rowOf(sheet, "the").id);
    ASSERT_NE(the, nullptr);
    EXPECT_EQ(the->observed, 4);
    EXPECT_EQ(the->corpusFrequency, 60);
    EXPECT_NEAR(the->scores.expected, 2.4, 1e-12);
    EXPECT_NEAR(*the->scores[TMeasure::MI], std::log2(4 / 2.4), 1e-12);

    // The keyword stands at PK only: it is no collocate of itself (O = 0).
    const auto* jury = measures.find(rowOf(sheet, "jury").id);
    ASSERT_NE(jury, nullptr);
    EXPECT_EQ(jury->observed, 0);
    EXPECT_FALSE(jury->scores[TMeasure::MI].has_value());

    // A word of the field's full size stands for every corpus word it begins.
    const auto* cut = measures.find(rowOf(sheet, "extraordinarilylongw").id);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->corpusFrequency, 3);

    // Range 1L-1R: only "grand" (1L twice) and "was", "the", "sat" (1R) keep a count there; the
    // windows shrink to 4 x 2 positions.
    sheet.recount(TPositionRange::of(1));
    measures.compute(sheet, 4, corpus);
    const auto* grand = measures.find(rowOf(sheet, "grand").id);
    ASSERT_NE(grand, nullptr);
    EXPECT_EQ(grand->observed, 2);
    EXPECT_NEAR(grand->scores.expected, 4 * 2 * 3 / 1000.0, 1e-12);
    EXPECT_NEAR(*grand->scores[TMeasure::LogDice], 14 + std::log2(4.0 / (4 + 3)), 1e-12);
    EXPECT_EQ(measures.find(rowOf(sheet, "court").id)->observed, 0);
}

// The keyword counted at PK is no collocate of itself, even where it also stands in another
// line's window: its row has no measure at all. The sheet with measures can leave out the rows
// seen fewer times in the windows; without a minimum it shows every row.
TEST(CollocationMeasures, TheKeywordsOwnRowsHaveNoMeasuresAndRareRowsCanBeLeftOut) {
    const std::vector<THitRow> rows = {line("the grand", "jury", "was"),
                                       line("the", "jury", "jury the"), line("a", "JURY", "the")};
    TCollocationTable sheet;
    ASSERT_TRUE(sheet.fullCount(TRowLines(rows), TPositionRange::of(5), nullptr, nullptr));
    TCollocationMeasures measures;
    measures.compute(sheet, 3, juryCorpus());
    const auto* jury = measures.find(rowOf(sheet, "jury").id);
    ASSERT_NE(jury, nullptr);
    EXPECT_EQ(jury->observed, 1);  // at 1R of the second line
    for (int m = 0; m < kMeasureCount; ++m)
        EXPECT_FALSE(jury->scores[static_cast<TMeasure>(m)].has_value()) << m;
    EXPECT_EQ(jury->corpusFrequency, 4);
    const auto* the = measures.find(rowOf(sheet, "the").id);
    ASSERT_NE(the, nullptr);
    EXPECT_TRUE(the->scores[TMeasure::MI].has_value());
    EXPECT_TRUE(the->scores[TMeasure::LogLikelihood].has_value());

    auto shown = [&] {
        std::vector<std::string> words;
        for (std::size_t i : sheet.display())
            words.push_back(sheet.rows()[i].word);
        std::sort(words.begin(), words.end());
        return words;
    };
    // O: the 4, a 1, grand 1, jury 1, was 1.
    const struct {
        std::int64_t minimum;
        std::vector<std::string> words;
    } cases[] = {
        {0, {"a", "grand", "jury", "the", "was"}},
        {2, {"the"}},
        {5, {}},
        {1, {"a", "grand", "jury", "the", "was"}},
    };
    for (const auto& c : cases) {
        sheet.setMinimumFrequency(c.minimum);
        EXPECT_EQ(shown(), c.words) << c.minimum;
    }
    // The minimum follows the totals of a new range: in 1L-1R "the" stands there twice.
    sheet.setMinimumFrequency(3);
    EXPECT_EQ(shown(), std::vector<std::string>{"the"});
    sheet.recount(TPositionRange::of(1));
    EXPECT_EQ(shown(), std::vector<std::string>{});
}

TEST(CollocationMeasures, OrderByAMeasurePutsRowsWithoutValueLast) {
    const auto rows = juryLines();
    TCollocationTable sheet;
    ASSERT_TRUE(sheet.fullCount(TRowLines(rows), TPositionRange::of(5), nullptr, nullptr));
    TCollocationMeasures measures;
    measures.compute(sheet, 4, juryCorpus());

    const std::vector<std::size_t> order = measures.orderBy(sheet, TMeasure::LogDice);
    ASSERT_EQ(order.size(), sheet.display().size());
    std::vector<std::string> words;
    for (std::size_t p : order)
        words.push_back(sheet.rows()[sheet.display()[p]].word);
    // grand: 14 + log2(4 / 7); the: 14 + log2(8 / 64); jury has no value and comes last.
    EXPECT_EQ(words.front(), "grand");
    EXPECT_EQ(words.back(), "jury");
    double previous = 100;
    for (std::size_t p : order) {
        const auto* m = measures.find(sheet.rows()[sheet.display()[p]].id);
        if (!m->scores[TMeasure::LogDice]) break;
        EXPECT_LE(*m->scores[TMeasure::LogDice], previous);
        previous = *m->scores[TMeasure::LogDice];
    }
}
