/*
 * Decides which grid columns the collocation view shows for the chosen side button and position
 * range. Fixed columns are decided by their id. Position columns are mapped to a position index
 * and shown only when the side allows that index and the range contains it.
 */
#include "analysis/CollocationColumns.h"

#include "analysis/CollocationTable.h"
#include "analysis/PictureTable.h"

namespace corvex {

namespace {

// PK belongs to neither side, so it shows only when pk is set (the sheet's BothSides); every other
// index follows the flag of its side.
bool sideShows(bool left, bool right, bool pk, int index) {
    if (index == kPKIndex) return pk;
    return isLeftPosition(index) ? left : right;
}

}  // namespace

bool sheetColumnShown(int column, TSheetSide side, TPositionRange range) {
    using T = TCollocationTable;
    const bool left = side != TSheetSide::Right;
    const bool right = side != TSheetSide::Left;
    switch (column) {
        case T::ColNo:
        case T::ColWord:
        case T::ColTotal:
            return true;
        case T::ColTotalLeft:
            return left;
        case T::ColTotalRight:
            return right;
        default:
            break;
    }
    // Anything past the eleven position columns (the two flags and the two maxima) lands here and
    // stays hidden.
    if (column < T::ColPosition || column >= T::ColPosition + kPositionCount) return false;
    const int index = column - T::ColPosition;
    return sideShows(left, right, side == TSheetSide::BothSides, index) && range.contains(index);
}

bool pictureColumnShown(int column, TPictureSide side, TPositionRange range) {
    using T = TPictureTable;
    if (column == T::ColNo) return true;
    // Columns outside the table are rejected before positionOf is asked for their index.
    if (column < 0 || column >= T::kColumnCount) return false;
    const int index = T::positionOf(column);
    const bool count = T::isCountColumn(column);
    bool shown = false;
    switch (side) {
        case TPictureSide::BothSides:
            shown = true;
            break;
        case TPictureSide::Left:
            shown = isLeftPosition(index);
            break;
        case TPictureSide::Right:
            shown = isRightPosition(index);
            break;
        case TPictureSide::WordOnly:
            // WordOnly drops the count columns but keeps the word columns of every side, still
            // limited by the range.
            shown = !count;
            break;
    }
    return shown && range.contains(index);
}

}  // namespace corvex
