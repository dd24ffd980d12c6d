// The way back from a count to its lines: the lines recorded while the sheet and the picture
// count them, against every count cell of both tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "analysis/CollocationTable.h"
#include "analysis/CountedLineIndex.h"
#include "analysis/LineFixture.h"
#include "analysis/PictureTable.h"

using namespace corvex;
using namespace corvex::testing;
using TCol = TCollocationTable::TColumn;

namespace {

// "jury" lines with "grand" at 1L and at other places, a word at two positions of one line,
// case variants that fold together, a group row and an empty position.
std::vector<THitRow> juryLines() {
    std::vector<THitRow> rows = {
        line("the case went to a grand", "jury", "of the county"),
        line("a Grand", "jury", "heard the grand case"),
        line("- - - - the", "jury", "said the jury was out"),
        line("grand", "jury", "-"),
        line("the old trial", "jury", "- verdict"),
    };
    rows[4].collocateR[0] = "Keyword Distance: 3";  // a group row's text
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].id = static_cast<std::int64_t>(10 * (i + 1));
    return rows;
}

}  // namespace

TEST(CountsToLines, EverySheetCountIsTheNumberOfItsRecordedOccurrences) {
    TCountingLines lines(juryLines());
    for (int k : {5, 2}) {
        TCollocationTable sheet;
        TCountedLineIndex index(TCountedLineIndex::TRule::Sheet);
        ASSERT_TRUE(sheet.fullCount(index.record(lines), TPositionRange::of(k), nullptr, nullptr));
        EXPECT_EQ(index.lineCount(), 5u);
        int cellsWithCounts = 0;
        for (const TCollocationRow& row : sheet.rows()) {
            for (int c = TCol::ColTotal; c < TCol::ColExcluded; ++c) {
                const std::vector<int> positions =
                    TCountedLineIndex::sheetPositions(c, sheet.range());
                const std::int64_t count = TCollocationTable::cellNumber(row, c);
                ASSERT_EQ(index.occurrences(row.word, positions), count)
                    << row.word << " column " << TCollocationTable::caption(c) << " k=" << k;
                const std::vector<std::int64_t> ids = index.linesOf(row.word, positions);
                if (c >= TCol::ColPosition) {
                    // One value per position and line: the lines are exactly the count.
                    EXPECT_EQ(static_cast<std::int64_t>(ids.size()), count) << row.word;
                } else {
                    EXPECT_LE(static_cast<std::int64_t>(ids.size()), count);
                    EXPECT_EQ(ids.empty(), count == 0);
                }
                EXPECT_EQ(std::set<std::int64_t>(ids.begin(), ids.end()).size(), ids.size());
                if (count > 0) ++cellsWithCounts;
            }
        }
        EXPECT_GT(cellsWithCounts, 20);
    }
}

TEST(CountsToLines, TheLinesOfACellAreTheRightOnes) {
    TCountingLines lines(juryLines());
    TCollocationTable sheet;
    TCountedLineIndex index(TCountedLineIndex::TRule::Sheet);
    sheet.fullCount(index.record(lines), TPositionRange::of(5), nullptr, nullptr);
    const auto oneLeft =
        TCountedLineIndex::sheetPositions(TCol::ColPosition + kPKIndex - 1, sheet.range());
    // "grand" and "Grand" fold together at 1L; in the order the lines were read.
    EXPECT_EQ(index.linesOf("grand", oneLeft), (std::vector<std::int64_t>{10, 20, 40}));
    EXPECT_TRUE(index.linesOf("Grand", oneLeft).empty()) << "the table shows folded words";
    // "grand" at 1L and 3R of line 20: one line, two counts in Total.
    const auto total = TCountedLineIndex::sheetPositions(TCol::ColTotal, sheet.range());
    EXPECT_EQ(index.linesOf("grand", total), (std::vector<std::int64_t>{10, 20, 40}));
    EXPECT_EQ(index.occurrences("grand", total), 4);
    // The keyword at PK and again at 4R in line 30.
    EXPECT_EQ(index.linesOf("jury", total).size(), 5u);
    EXPECT_EQ(index.occurrences("jury", total), 6);
    // The group text is counted at no position of the sheet.
    EXPECT_TRUE(index.linesOf("keyword distance: 3", total).empty());
    EXPECT_TRUE(TCountedLineIndex::sheetPositions(TCol::ColWord, sheet.range()).empty());
    EXPECT_TRUE(TCountedLineIndex::sheetPositions(TCol::ColLeftMax, sheet.range()).empty());

    // A narrower range takes fewer positions: "grand" at 3R of line 20 is outside 1L - 1R.
    sheet.recount(TPositionRange::of(1));
    const auto narrow = TCountedLineIndex::sheetPositions(TCol::ColTotalRight, sheet.range());
    EXPECT_EQ(narrow, (std::vector<int>{kPKIndex + 1}));
    EXPECT_TRUE(index.linesOf("grand", narrow).empty());
}

TEST(CountsToLines, LinesAndOccurrencesAreSaidApartOnlyWhenTheyDiffer) {
    const struct {
        std::int64_t lines, occurrences;
        const char* text;
    } cases[] = {
        {805, 806, "805 lines (806 occurrences)"}, {805, 805, "805 lines"}, {1, 1, "1 line"},
        {1, 2, "1 line (2 occurrences)"},          {3, 0, "3 lines"},  // occurrences unknown (lines
                                                                       // gone since the count)
    };
    for (const auto& c : cases)
        EXPECT_EQ(countLinesText(c.lines, c.occurrences), c.text);
}

TEST(CountsToLines, EveryPictureCellIsTheNumberOfItsLines) {
    TCountingLines lines(juryLines());
    TPictureTable picture;
    TCountedLineIndex index(TCountedLineIndex::TRule::Picture);
    ASSERT_TRUE(picture.build(index.record(lines), 10));
    int filled = 0;
    for (const TPictureRow& row : picture.rows()) {
        for (int p = 0; p < kPositionCount; ++p) {
            const TPictureCell& cell = row.cells[static_cast<std::size_t>(p)];
            if (!cell.filled) continue;
            ++filled;
            EXPECT_EQ(static_cast<std::int64_t>(index.linesOf(cell.word, {p}).size()), cell.count)
                << cell.word << " at " << positionCaption(p);
        }
    }
    EXPECT_GT(filled, 15);
    // The picture counts the group text away from PK (the sheet does not).
    EXPECT_EQ(index.linesOf("keyword distance: 3", {kPKIndex + 1}),
              (std::vector<std::int64_t>{50}));
}

TEST(CountsToLines, ARecorderPassesTheLinesOnAndStartsAfresh) {
    TCountingLines lines(juryLines());
    TCountedLineIndex index;
    auto recorder = index.record(lines);
    EXPECT_EQ(recorder.lineCount(), 5);
    int seen = 0;
    recorder.forEachHit([&](const THitRow&) { ++seen; });
    recorder.forEachHit([&](const THitRow&) { ++seen; });
    EXPECT_EQ(seen, 10);
    EXPECT_EQ(index.lineCount(), 5u) << "a second read records the lines once, not twice";
    index.clear();
    EXPECT_TRUE(index.empty());
    EXPECT_TRUE(index.linesOf("grand", {4}).empty());
}

TEST(CollocationSheetOrder, AScoreSortsHighestFirstAndKeepsItsOrderThroughFilterAndDeletion) {
    TCountingLines lines({line("a b", "jury", "c"), line("b c", "jury", "d")});
    TCollocationTable sheet;
    sheet.fullCount(lines, TPositionRange::of(5), nullptr, nullptr);
    // Word order: a b c d jury; scores by word, "d" and "jury" without one.
    auto score = [](const TCollocationRow& r) -> std::optional<double> {
        if (r.word == "a") return 1.5;
        if (r.word == "b") return -2.0;
        if (r.word == "c") return 1.5;
        return std::nullopt;
    };
    auto words = [&] {
        std::vector<std::string> out;
        for (std::size_t i : sheet.display())
            out.push_back(sheet.rows()[i].word);
        return out;
    };
    sheet.sortByScore(TCol::kColumnCount + 4, score);
    EXPECT_EQ(sheet.sortColumn(), TCol::kColumnCount + 4);
    EXPECT_EQ(words(), (std::vector<std::string>{"a", "c", "b", "d", "jury"}));
    sheet.deleteDisplayRows({0});
    EXPECT_EQ(words(), (std::vector<std::string>{"c", "b", "d", "jury"}));
    sheet.sortBy(TCol::ColWord, TSortLanguage::English, TTextEncoding::Latin1);
    EXPECT_EQ(words(), (std::vector<std::string>{"b", "c", "d", "jury"}));
    sheet.sortByScore(TCol::kColumnCount, score);
    sheet.resetSort();
    EXPECT_EQ(sheet.sortColumn(), TCol::ColTotal);
    EXPECT_EQ(words(), (std::vector<std::string>{"b", "c", "jury", "d"}));
}
