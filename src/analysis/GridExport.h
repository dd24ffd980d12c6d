#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace corvex {

// What a grid shows, for its text copy and its HTML export: the visible columns after the row
// number column in display order, the rows' cell texts (bytes of the document's encoding) and
// the footers.
struct TGridSnapshot {
    struct TColumn {
        std::string caption;
        bool alignRight = false;
        // 0x00BBGGRR colours of the column's cells; -1: none given.
        std::int32_t background = -1;
        std::int32_t font = -1;
        std::string footer;  // "" for a column without one
    };
    std::string numberCaption = "No";
    std::vector<TColumn> columns;
    std::vector<std::vector<std::string>> rows;  // one text per column
};

// The text of a copy: the captions (row number column first) joined by TAB, then one line per
// row, a running number from 1 followed by a TAB and the cell of each column; every line ends
// with CR LF.
std::string gridText(const TGridSnapshot& grid);

// The look of an exported page. The title and the font names are UTF-8 (as the window has
// them); they are written in the page's charset.
struct THtmlLook {
    std::string title;
    std::string charset = "iso-8859-1";  // "shift_jis" for code page 932, "utf-8" for UTF-8
    std::string fontName = "Verdana";
    int fontSize = 8;
    std::string headerFontName = "Verdana";
    std::int32_t headerFont = 0x800000;        // navy
    std::int32_t headerBackground = 0xCDC6B4;  // RGB (180, 198, 205)
    std::int32_t gridLine = 0xC0C0C0;          // silver
};

// The grid as an HTML page: a table with the header row, the row number column drawn like the
// header, one row per grid row and the footer row when some column has a footer. Cell texts are
// escaped and kept in the document's bytes; the title and the font names are escaped too (a
// font name inside its CSS string as well) and written in the page's charset, a character it
// lacks as a numeric reference. The page declares the charset. Lines end with CR LF.
std::string gridHtml(const TGridSnapshot& grid, const THtmlLook& look);

// "#RRGGBB" of a 0x00BBGGRR colour.
std::string htmlColor(std::int32_t bgr);

// Writes bytes to a file, replacing it; std::runtime_error with the reason on failure.
void writeBytesToFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace corvex
