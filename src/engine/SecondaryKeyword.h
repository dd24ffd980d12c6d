#pragma once

#include <string>

#include "engine/ScanBlock.h"

namespace corvex {

enum class TScanRange { srSameBlock, srAdjacentBlocks };
enum class TScanDirection { scLeft, scRight, scBoth, scProximity };

// Options of the secondary keyword of a scan; an empty Keyword means there is none.
// The scanner reads only AdjacentBlocks for the range; ScanRange records the user's choice.
struct TSecondaryKeyword {
    std::string Keyword;
    std::string ExcludedString;
    bool AsWord = false;
    bool CaseInsensitive = false;
    bool NotInclude = false;
    TScanBlock ScanBlock = TScanBlock::sbLine;
    TScanRange ScanRange = TScanRange::srSameBlock;
    TScanDirection ScanDirection = TScanDirection::scLeft;
    int AdjacentBlocks = 0;
    int ScanStartPos = 0;  // proximity word positions: negative left, positive right
    int ScanEndPos = 0;
    bool NoCommas = false;
    bool NoSemicolons = false;
};

}  // namespace corvex
