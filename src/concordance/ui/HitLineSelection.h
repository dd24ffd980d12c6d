#pragma once

#include <cstdint>
#include <vector>

namespace corvex {

class TMDIMainResultPanel;

// Selects in the main result panel's grid exactly the lines of these hits (by hit ID; hits no
// longer in the result are passed over), focuses the first of them in grid order and scrolls it
// into view, so its context shows. Returns the number of lines selected; with none the selection
// and the focus stay as they were.
int selectHitLines(TMDIMainResultPanel& panel, const std::vector<std::int64_t>& hitIds);

// The same for one hit: selected alone and focused.
bool showHitLine(TMDIMainResultPanel& panel, std::int64_t hitId);

}  // namespace corvex
