/*
 * Tests TPictureTable, which ranks, for each of the eleven positions 5L to 5R, the words found
 * there by count and lays them out as numbered rows of word and count cells. Lines come from
 * LineFixture's line() wrapped in TRowLines, whose encoding decides where long words are cut, and
 * build takes the number of rank rows to keep. The tests check ranking and tie order, padding and
 * deleting of rows, cuts that keep Shift-JIS characters whole, captions and field names, and that
 * building from no lines leaves the table as it was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/CollocationTable.h"
#include "analysis/LineFixture.h"
#include "analysis/PictureTable.h"

using namespace corvex;
using namespace corvex::testing;

namespace {

// The last line carries a keyword distance heading and no collocates.
std::vector<THitRow> pictureLines() {
    return {line("x a", "cat", "b c"), line("y a", "cat", "c b"), line("y b", "Dog", "c"),
            line("a", "Cat", "d"), line("", "Keyword Distance: 3 (COUNT=1)", "")};
}

// "word count" of a position's cells, rank by rank ("" for an empty cell).
std::vector<std::string> column(const TPictureTable& t, int index) {
    std::vector<std::string> out;
    for (const auto& row : t.rows()) {
        // Cells past a position's last ranked word hold no text and give an empty entry.
        const std::string w = TPictureTable::cellText(row, TPictureTable::wordColumn(index));
        const std::string c = TPictureTable::cellText(row, TPictureTable::countColumn(index));
        out.push_back(w.empty() && c.empty() ? "" : w + " " + c);
    }
    return out;
}

}  // namespace

TEST(PictureTable, RanksEachPositionByCountWithTiesInByteOrder) {
    const auto rows = pictureLines();
    TPictureTable t;
    // Asking for 3 keeps 3 ranks for every position, numbered from 1.
    ASSERT_TRUE(t.build(TRowLines(rows), 3));
    ASSERT_EQ(t.rows().size(), 3u);
    EXPECT_EQ(t.rows()[2].id, 3);
    struct Case {
        int index;
        std::vector<std::string> cells;
    };
    // 1L holds a, a, b, a over the lines, so a 3 and b 1; 1R holds b, c, c, d, so c leads and b
    // and d tie at 1 in byte order.
    const Case cases[] = {
        {0, {"", "", ""}},            // 5L: nothing
        {3, {"y 2", "x 1", ""}},      // 2L
        {4, {"a 3", "b 1", ""}},      // 1L
        {5, {"cat 3", "dog 1", ""}},  // PK folded; the group text is not counted
        {6, {"c 2", "b 1", "d 1"}},   // 1R: b and d tie
        {7, {"b 1", "c 1", ""}},      // 2R
        {10, {"", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(column(t, c.index), c.cells);
    }
    // The 1R counts sum to the four lines with a 1R word.
    EXPECT_EQ(t.columnSum(TPictureTable::countColumn(6)), 4);
    EXPECT_EQ(t.columnSum(TPictureTable::countColumn(0)), 0);
}

TEST(PictureTable, KeepsNRowsAndCutsOnlyThe4RWord) {
    // 25 bytes, longer than the 20 bytes that 4R keeps.
    const std::string longWord(25, 'w');
    const std::vector<THitRow> rows = {line("", "k", "a b c " + longWord + " " + longWord)};
    TPictureTable t;
    // One line yet 10 rows: ranks without a word stay as unfilled cells.
    t.build(TRowLines(rows), 10);
    EXPECT_EQ(t.rows().size(), 10u);
    EXPECT_EQ(t.rows()[0].cells[9].word, std::string(20, 'w'));  // 4R
    EXPECT_EQ(t.rows()[0].cells[10].word, longWord);             // 5R
    EXPECT_FALSE(t.rows()[1].cells[5].filled);
    // Deleting rows changes only the table.
    t.deleteRows({0, 3, 3});
    // Indexes are 0-based and the repeated 3 removes one row, so 10 become 8 and the rows keep
    // their ids: 2, 3, 5 and on.
    EXPECT_EQ(t.rows().size(), 8u);
    EXPECT_EQ(t.rows()[0].id, 2);
    EXPECT_EQ(t.rows()[2].id, 5);
}

TEST(PictureTable, CutsNeverSplitAShiftJisCharacter) {
    std::string a20, a21;  // "a" + あ x 10 (21 bytes), "a" + あ x 20 (41 bytes)
    for (int i = 0; i < 10; ++i)
        a20 += "\x82\xa0";
    a21 = "a" + a20 + a20;
    a20 = "a" + a20;
    const std::vector<THitRow> rows = {line("", a21, "b c d " + a20 + " e")};
    struct {
        TTextEncoding encoding;
        std::size_t pk, r4;  // byte lengths of the PK word (40) and the 4R word (20)
    } cases[] = {{TTextEncoding::ShiftJIS, 39, 19}, {TTextEncoding::Latin1, 40, 20}};
    for (const auto& c : cases) {
        TPictureTable t;
        t.build(TRowLines(rows, c.encoding), 10);
        EXPECT_EQ(t.rows()[0].cells[5].word, a21.substr(0, c.pk));
        EXPECT_EQ(t.rows()[0].cells[9].word, a20.substr(0, c.r4));
        TCollocationTable sheet;
        // The full count over PK must list the keyword cut in the same way.
        sheet.fullCount(TRowLines(rows, c.encoding), TPositionRange::of(5), nullptr, nullptr);
        bool found = false;
        for (const auto& r : sheet.rows())
            found |= r.word == a21.substr(0, c.pk);
        EXPECT_TRUE(found);
    }
}

TEST(PictureTable, WithoutLinesNothingChanges) {
    const auto rows = pictureLines();
    TPictureTable t;
    t.build(TRowLines(rows), 2);
    const std::vector<THitRow> none;
    // An empty line set returns false and keeps the earlier 2 rows.
    EXPECT_FALSE(t.build(TRowLines(none), 5));
    EXPECT_EQ(t.rows().size(), 2u);
    EXPECT_TRUE(t.isOpen());
}

TEST(PictureTable, CaptionsAndFields) {
    // Column 0 is the row number; position p's word is column 1 + 2p and its count the column
    // after it.
    EXPECT_EQ(TPictureTable::caption(0), "No");
    EXPECT_EQ(TPictureTable::caption(1), "5L");
    EXPECT_EQ(TPictureTable::caption(2), "5L Count");
    EXPECT_EQ(TPictureTable::caption(11), "PK");
    EXPECT_EQ(TPictureTable::caption(22), "5R Count");
    EXPECT_EQ(TPictureTable::fieldName(12), "PKCount");
    EXPECT_EQ(TPictureTable::fieldName(19), "4RWord");
}

TEST(PictureTable, KeepsTheCharactersOfAShiftJisDocument) {
    // A two-byte character seen twice: its trail byte must not be folded on its own, and both
    // lines count as one word.
    const std::vector<THitRow> rows = {line("", "\x94\x4C", ""), line("", "\x94\x4C", "")};
    TPictureTable t;
    t.build(TRowLines(rows, TTextEncoding::ShiftJIS), 10);
    EXPECT_EQ(t.rows()[0].cells[5].word, "\x94\x4C");
    EXPECT_EQ(t.rows()[0].cells[5].count, 2);
}
