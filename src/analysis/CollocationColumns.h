#pragma once

#include "analysis/WordPositions.h"

namespace corvex {

// The items of the collocation view's two button lists.
enum class TSheetSide { BothSides, Left, Right };
enum class TPictureSide { BothSides, Left, Right, WordOnly };

// Whether a column of the sheet grid (TCollocationTable::TColumn) is shown for a list item and
// the sheet range. Word and Total always are; the four flag and maximum columns never.
bool sheetColumnShown(int column, TSheetSide side, TPositionRange range);
// Whether a column of the picture grid (TPictureTable columns) is shown for a list item and the
// picture range. The No column always is.
bool pictureColumnShown(int column, TPictureSide side, TPositionRange range);

}  // namespace corvex
