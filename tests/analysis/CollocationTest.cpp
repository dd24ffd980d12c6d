/*
 * Tests TCollocation, which keeps a collocation sheet and a picture and decides when each must be
 * counted again from the lines. The fixture holds two hit lines in a TCountingLines, whose
 * passes() counts how often they are read, and two dictionaries in a temporary home folder.
 * makeSheet returns true only when it read the lines. A changed range alone recounts the kept
 * table, while a new dictionary choice, invalidateSheet or reset forces a full pass. makePicture
 * rebuilds only when N changes or the picture is no longer current.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/Collocation.h"
#include "analysis/LineFixture.h"
#include "analysis/WordDictionary.h"
#include "support/TempDir.h"

using namespace corvex;
using namespace corvex::testing;

namespace {

const TCollocationRow* rowOf(const TCollocationTable& t, std::string_view word) {
    for (const auto& r : t.rows())
        if (r.word == word) return &r;
    return nullptr;
}

class CollocationRun : public ::testing::Test {
  protected:
    void SetUp() override {
        m_home.write("Dictionaries/stop.cvd", "the\r\na\r\n");
        m_home.write("Dictionaries/other.cvd", "on\r\n");
    }
    test::TTempDir m_home;
    TCountingLines m_lines{
        {line("the old man saw a", "cat", "on the mat"), line("a", "cat", "sat on the mat")}};
    TCollocation m_c;
};

}  // namespace

TEST_F(CollocationRun, ASecondSheetWithAnotherRangeOnlyRecountsTheTotals) {
    TCollocationChoices choices;
    choices.useExclusion = true;
    choices.exclusionName = "stop.cvd";
    EXPECT_TRUE(m_c.makeSheet(m_lines, choices, m_home.path()));
    EXPECT_TRUE(m_c.sheetValid());
    EXPECT_EQ(m_lines.passes(), 1);
    EXPECT_EQ(rowOf(m_c.sheet(), "the")->total, 3);  // 5L, 2R and 3R

    // The dictionary file changes, but a recount reads neither lines nor dictionaries.
    m_home.write("Dictionaries/stop.cvd", "cat\r\n");
    choices.sheetRange = TPositionRange::of(1);
    // Only the range changed, so makeSheet returns false without a pass. "the" stands at 5L, 2R
    // and 3R, all outside range 1, so its total drops to 0 while counts[0] keeps 1, and the flags
    // still come from the old file.
    EXPECT_FALSE(m_c.makeSheet(m_lines, choices, m_home.path()));
    EXPECT_EQ(m_lines.passes(), 1);
    EXPECT_EQ(rowOf(m_c.sheet(), "the")->total, 0);
    EXPECT_EQ(rowOf(m_c.sheet(), "the")->counts[0], 1);
    EXPECT_TRUE(rowOf(m_c.sheet(), "the")->excluded);
    EXPECT_FALSE(rowOf(m_c.sheet(), "cat")->excluded);

    // Unsaved changes (or a dictionary list changed) make the view drop the flag: counted again.
    m_c.invalidateSheet();
    EXPECT_TRUE(m_c.makeSheet(m_lines, choices, m_home.path()));
    EXPECT_EQ(m_lines.passes(), 2);
    EXPECT_TRUE(rowOf(m_c.sheet(), "cat")->excluded);
}

TEST_F(CollocationRun, AnotherDictionaryChoiceCountsAfresh) {
    TCollocationChoices choices;
    m_c.makeSheet(m_lines, choices, m_home.path());
    // Unticking leaves the name, ticking it uses it: both are a new choice.
    choices.exclusionName = "stop.cvd";
    // Setting a name while exclusion stays off changes no choice in use, so there is no pass.
    EXPECT_FALSE(m_c.makeSheet(m_lines, choices, m_home.path()));
    choices.useExclusion = true;
    EXPECT_TRUE(m_c.makeSheet(m_lines, choices, m_home.path()));
    EXPECT_TRUE(rowOf(m_c.sheet(), "a")->excluded);
    choices.useInclusion = true;
    choices.inclusionName = "other.cvd";
    EXPECT_TRUE(m_c.makeSheet(m_lines, choices, m_home.path()));
    EXPECT_TRUE(rowOf(m_c.sheet(), "on")->included);
    // The three passes are the first call, ticking exclusion, and adding inclusion.
    EXPECT_EQ(m_lines.passes(), 3);
}

TEST_F(CollocationRun, AnUnreadableDictionaryStopsBeforeTheTableChanges) {
    TCollocationChoices choices;
    m_c.makeSheet(m_lines, choices, m_home.path());
    m_c.sheet().setFilter(TSheetFilter::AllExceptExcluded);
    const auto before = m_c.sheet().rows().size();
    m_lines.rows().push_back(line("new", "word", "here"));
    choices.useInclusion = true;
    choices.inclusionName = "gone.cvd";
    // The missing dictionary throws before any counting: the pushed line is never read, and the
    // rows and filter stay as they were.
    EXPECT_THROW(m_c.makeSheet(m_lines, choices, m_home.path()), EDictionaryFile);
    EXPECT_EQ(m_c.sheet().rows().size(), before);
    EXPECT_EQ(m_lines.passes(), 1);
    EXPECT_EQ(m_c.sheet().filter(), TSheetFilter::AllExceptExcluded);
}

TEST_F(CollocationRun, ThePictureIsBuiltOnlyWhenNotCurrentOrNChanged) {
    EXPECT_TRUE(m_c.makePicture(m_lines, 10));
    EXPECT_EQ(m_c.currentWordCount(), 10);
    EXPECT_EQ(m_lines.passes(), 1);
    // The same N again: kept, even though the lines changed meanwhile.
    m_lines.rows().pop_back();
    EXPECT_FALSE(m_c.makePicture(m_lines, 10));
    // The kept picture still holds the count from before the last line was removed: 2 here, 1
    // after the rebuild.
    EXPECT_EQ(m_c.picture().rows()[0].cells[5].count, 2);
    // Another N: built anew.
    EXPECT_TRUE(m_c.makePicture(m_lines, 12));
    // N is the number of picture rows.
    EXPECT_EQ(m_c.picture().rows().size(), 12u);
    EXPECT_EQ(m_c.picture().rows()[0].cells[5].count, 1);
    EXPECT_EQ(m_lines.passes(), 2);
}

TEST_F(CollocationRun, AResetClosesBothTablesAndMakesThemOutOfDate) {
    TCollocationChoices choices;
    m_c.makeSheet(m_lines, choices, m_home.path());
    m_c.makePicture(m_lines, 10);
    m_c.reset();
    EXPECT_FALSE(m_c.sheetValid());
    EXPECT_FALSE(m_c.pictureValid());
    EXPECT_FALSE(m_c.sheet().isOpen());
    EXPECT_FALSE(m_c.picture().isOpen());
    // reset also empties the sheet's rows, not only its open state.
    EXPECT_TRUE(m_c.sheet().rows().empty());
    EXPECT_TRUE(m_c.makePicture(m_lines, 10));  // same N, but no longer current
    EXPECT_TRUE(m_c.makeSheet(m_lines, choices, m_home.path()));
}
