#pragma once

#include <string>
#include <string_view>

namespace corvex {

// Columns of a UTF-8 concordance line. The stored line keeps its bytes (the hit at byte 100, up
// to 99 bytes of left context padded on the left, up to 121 from the hit on padded on the
// right), so its columns are not its bytes: a wide character takes two, a combining mark none
// (UnicodeTables.h). Everything that shows a UTF-8 line at a fixed column (the grid, the
// command line, the fixed-width output formats) cuts it here.

// The text of the `before` columns left of the hit and the `after` columns from it on, as
// UTF-8, exactly before + after columns wide: missing columns are spaces, and a wide character
// that an edge would cut becomes a space. A combining mark stays with the character it follows.
std::string utf8KwicColumns(std::string_view line, int before, int after);

// The columns the left context of the line takes (the hit's column less one, when the line is
// drawn from its first byte).
int utf8LeftColumns(std::string_view line);

}  // namespace corvex
