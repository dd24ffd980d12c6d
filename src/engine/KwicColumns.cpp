/*
 * Cuts a UTF-8 concordance line to fixed display columns around its hit. Each side of the keyword
 * column is split into cells, which are a character plus the zero-width marks after it. Cells are
 * then taken by their columns, backwards from the hit for the left context and forwards for the
 * right, and spaces fill whatever a cell too wide for the rest leaves.
 */
#include "engine/KwicColumns.h"

#include <algorithm>
#include <vector>

#include "common/UnicodeTables.h"
#include "common/Utf8.h"
#include "engine/MatchInfo.h"

namespace corvex {

namespace {

// A character with the marks that follow it: one cell of the grid, `columns` wide.
struct TCell {
    std::string_view text;
    int columns = 0;
};

// Splits text into cells; a byte of no character is a cell of its own shown as U+FFFD.
std::vector<TCell> cellsOf(std::string_view text) {
    std::vector<TCell> cells;
    for (std::size_t i = 0; i < text.size();) {
        const TUtf8Char c = decodeUtf8(text, i);
        // Only a lone byte decoding to U+FFFD is a byte of no character, because a real U+FFFD is
        // three bytes long.
        const bool invalid = c.length == 1 && c.cp == kReplacementChar;
        const int columns = invalid ? 1 : unicode::columns(c.cp);
        const std::string_view bytes = text.substr(i, static_cast<std::size_t>(c.length));
        // A zero-width mark joins the cell before it. At the start of the text it is a cell of its
        // own taking zero columns.
        if (columns == 0 && !cells.empty() &&
            cells.back().text.data() + cells.back().text.size() == bytes.data()) {
            cells.back().text =
                std::string_view(cells.back().text.data(), cells.back().text.size() + bytes.size());
        } else {
            cells.push_back({bytes, columns});
        }
        i += static_cast<std::size_t>(c.length);
    }
    return cells;
}

std::string_view leftPart(std::string_view line) {
    return line.substr(0, std::min<std::size_t>(line.size(), kKeywordColumn - 1));
}

std::string_view rightPart(std::string_view line) {
    return line.size() > kKeywordColumn - 1 ? line.substr(kKeywordColumn - 1) : std::string_view();
}

}  // namespace

std::string utf8KwicColumns(std::string_view line, int before, int after) {
    std::string out;
    if (before > 0) {
        const std::vector<TCell> cells = cellsOf(leftPart(line));
        // Walk back from the hit until `before` columns are filled.
        int taken = 0;
        std::size_t first = cells.size();
        // This stops at the first cell that does not fit. With before = 2 and cells "x", a wide
        // "漢", "y" before the hit, "y" takes 1, "漢" would make 3, and one space pads the left.
        while (first > 0 && taken + cells[first - 1].columns <= before) {
            taken += cells[first - 1].columns;
            --first;
        }
        out.append(static_cast<std::size_t>(before - taken), ' ');
        for (std::size_t k = first; k < cells.size(); ++k)
            out += cells[k].text;
    }
    if (after > 0) {
        int taken = 0;
        for (const TCell& cell : cellsOf(rightPart(line))) {
            // A wide character that would cross the edge ends the copy, and its columns become
            // padding.
            if (taken + cell.columns > after) break;
            out += cell.text;
            taken += cell.columns;
        }
        out.append(static_cast<std::size_t>(after - taken), ' ');
    }
    return out;
}

int utf8LeftColumns(std::string_view line) {
    return utf8Columns(leftPart(line));
}

}  // namespace corvex
