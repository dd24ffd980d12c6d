/*
 * Checks which collocation-sheet and picture columns are shown for a side choice and a position
 * range of k. Each helper walks every column index in order, asks the shown-test with
 * TPositionRange::of(k), and joins the captions of the columns it keeps. One string comparison
 * then checks both the set of columns and their order.
 */
#include <gtest/gtest.h>

#include <string>

#include "analysis/CollocationColumns.h"
#include "analysis/CollocationTable.h"
#include "analysis/PictureTable.h"

using namespace corvex;
using TCol = TCollocationTable::TColumn;

namespace {

// The shown columns as captions joined by spaces.
std::string sheetShown(TSheetSide side, int k) {
    std::string out;
    // Captions are joined by single spaces, so a caption with a space such as "Total L" reads like
    // two columns; the expected strings are compared whole, never split.
    for (int c = 0; c < TCol::kColumnCount; ++c)
        if (sheetColumnShown(c, side, TPositionRange::of(k)))
            out += std::string(out.empty() ? "" : " ") + TCollocationTable::caption(c);
    return out;
}

std::string pictureShown(TPictureSide side, int k) {
    std::string out;
    for (int c = 0; c < TPictureTable::kColumnCount; ++c)
        if (pictureColumnShown(c, side, TPositionRange::of(k)))
            out += (out.empty() ? "" : "|") + TPictureTable::caption(c);
    return out;
}

}  // namespace

TEST(CollocationColumns, SheetColumnsFollowTheListItemAndTheRange) {
    struct Case {
        TSheetSide side;
        int k;
        const char* shown;
    };
    const Case cases[] = {
        {TSheetSide::BothSides, 5,
         "No Word Total Total L Total R 5L 4L 3L 2L 1L PK 1R 2R 3R 4R 5R"},
        {TSheetSide::BothSides, 2, "No Word Total Total L Total R 2L 1L PK 1R 2R"},
        {TSheetSide::Left, 5, "No Word Total Total L 5L 4L 3L 2L 1L"},
        {TSheetSide::Left, 1, "No Word Total Total L 1L"},
        {TSheetSide::Right, 3, "No Word Total Total R 1R 2R 3R"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(sheetShown(c.side, c.k), c.shown);
    }
}

TEST(CollocationColumns, PictureColumnsFollowTheListItemAndTheRange) {
    struct Case {
        TPictureSide side;
        int k;
        const char* shown;
    };
    const Case cases[] = {
        {TPictureSide::BothSides, 1, "No|1L|1L Count|PK|PK Count|1R|1R Count"},
        {TPictureSide::Left, 2, "No|2L|2L Count|1L|1L Count"},
        {TPictureSide::Right, 2, "No|1R|1R Count|2R|2R Count"},
        {TPictureSide::WordOnly, 3, "No|3L|2L|1L|PK|1R|2R|3R"},
        {TPictureSide::WordOnly, 5, "No|5L|4L|3L|2L|1L|PK|1R|2R|3R|4R|5R"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(pictureShown(c.side, c.k), c.shown);
    }
}
