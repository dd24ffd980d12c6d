/*
 * Checks the grid export functions against one small snapshot with two columns. It covers the
 * tab-separated text form, the HTML table with its header, body and footer rows, how a font name
 * is escaped for the page's charset, the colour conversion and the file writer. Each expected
 * output is written out in full. A change to spacing, attribute order or CR LF line ends in the
 * exporters therefore fails these tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "analysis/GridExport.h"
#include "support/TempDir.h"

using namespace corvex;

namespace {

// The second column is flagged true and has the footer value "7". The HTML test shows that
// column's cells right-aligned and "7" in its footer cell. The second row's word holds a Latin-1
// byte and all three HTML-special characters.
TGridSnapshot smallGrid() {
    TGridSnapshot g;
    g.columns = {{"Word", false, 0xFFFFFF, 0x000000, ""}, {"Total", true, 0xC0C0C0, 0xFF, "7"}};
    g.rows = {{"the", "4"}, {"caf\xE9 <&>", "3"}};
    return g;
}

}  // namespace

// The text form puts a "No" caption column first, numbers the rows from 1, separates cells with
// tabs and passes bytes through unescaped. With no columns and no rows, only the caption line is
// left.
TEST(GridExport, TextHasTheCaptionsThenNumberedRowsWithCrLf) {
    EXPECT_EQ(gridText(smallGrid()), "No\tWord\tTotal\r\n1\tthe\t4\r\n2\tcaf\xE9 <&>\t3\r\n");
    TGridSnapshot empty;
    EXPECT_EQ(gridText(empty), "No\r\n");
}

TEST(GridExport, HtmlIsATableWithHeaderRowsAndFooter) {
    THtmlLook look;
    look.title = "Collocation View";
    look.charset = "iso-8859-1";
    // One header style serves the captions, the row-number cells (which add centring) and every
    // footer cell, so it is built once and spliced into the expected page.
    const std::string header =
        "background-color: #B4C6CD; color: #000080; font-family: 'Verdana'; font-weight: bold";
    // Cell text is HTML-escaped, so <&> becomes &lt;&amp;&gt;, while the Latin-1 byte is written
    // as is under iso-8859-1. The footer row writes &nbsp; in cells that have no footer value.
    const std::string expected =
        "<html>\r\n<head>\r\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\r\n"
        "<title>Collocation View</title>\r\n</head>\r\n<body>\r\n"
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" style=\"border-collapse: "
        "collapse; border-color: #C0C0C0; font-family: 'Verdana'; font-size: 8pt\">\r\n"
        "<tr><th style=\"" +
        header + "\">No</th><th style=\"" + header + "\">Word</th><th style=\"" + header +
        "\">Total</th></tr>\r\n"
        "<tr><td style=\"" +
        header +
        "; text-align: center\">1</td>"
        "<td style=\"background-color: #FFFFFF; color: #000000\">the</td>"
        "<td style=\"background-color: #C0C0C0; color: #FF0000; text-align: right\">4</td></tr>\r\n"
        "<tr><td style=\"" +
        header +
        "; text-align: center\">2</td>"
        "<td style=\"background-color: #FFFFFF; color: #000000\">caf\xE9 &lt;&amp;&gt;</td>"
        "<td style=\"background-color: #C0C0C0; color: #FF0000; text-align: right\">3</td></tr>\r\n"
        "<tr><td style=\"" +
        header +
        "\">&nbsp;</td>"
        "<td style=\"" +
        header +
        "; text-align: right\">&nbsp;</td>"
        "<td style=\"" +
        header +
        "; text-align: right\">7</td></tr>\r\n"
        "</table>\r\n</body>\r\n</html>\r\n";
    EXPECT_EQ(gridHtml(smallGrid(), look), expected);
}

// Each case gives a font name, the page charset and the quoted CSS string expected after
// "font-family:". A character the charset lacks becomes a numeric reference under iso-8859-1 and
// the charset's own bytes under shift_jis. A UTF-8 pair given for a Latin-1 letter is written as
// its single Latin-1 byte.
TEST(GridExport, FontNamesAreEscapedAndInThePagesCharset) {
    struct {
        std::string font, charset, written;
    } cases[] = {
        // A name that would end the attribute and open a tag.
        {"X\"><script>alert(1)</script>", "iso-8859-1",
         "'X&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;'"},
        // A quote and a backslash of the name stay inside the CSS string.
        {"Bob's \\ Font", "iso-8859-1", "'Bob\\'s \\\\ Font'"},
        {"MS ゴシック", "iso-8859-1", "'MS &#12468;&#12471;&#12483;&#12463;'"},
        {"MS ゴシック", "shift_jis", "'MS \x83\x53\x83\x56\x83\x62\x83\x4e'"},
        {"MS ゴシック", "utf-8", "'MS ゴシック'"},
        {"Fran\xc3\xa7"
         "ais",
         "iso-8859-1",
         "'Fran\xe7"
         "ais'"},
    };
    // Both font names are set, so the table style (followed by font-size) and the header style
    // (followed by font-weight) are each checked, and no raw "<script>" may appear anywhere in the
    // page.
    for (const auto& c : cases) {
        THtmlLook look;
        look.charset = c.charset;
        look.fontName = c.font;
        look.headerFontName = c.font;
        const std::string html = gridHtml(smallGrid(), look);
        EXPECT_NE(html.find("font-family: " + c.written + "; font-size"), std::string::npos)
            << html;
        EXPECT_NE(html.find("font-family: " + c.written + "; font-weight"), std::string::npos);
        EXPECT_EQ(html.find("<script>"), std::string::npos);
    }
}

TEST(GridExport, ColoursAreWrittenAsRgb) {
    // Red is held in the low byte: 0x00CDC6B4 gives red B4, green C6 and blue CD, so 255 is pure
    // red and 0x800000 is blue 80.
    EXPECT_EQ(htmlColor(0x00CDC6B4), "#B4C6CD");
    EXPECT_EQ(htmlColor(255), "#FF0000");
    EXPECT_EQ(htmlColor(0x800000), "#000080");
}

// The file is written byte for byte, with no line-end translation. Writing into a folder that
// doesn't exist throws std::runtime_error.
TEST(GridExport, WritesFilesAndReportsFailures) {
    test::TTempDir dir;
    writeBytesToFile(dir / "out.txt", "a\r\n");
    EXPECT_EQ(test::readFile(dir / "out.txt"), "a\r\n");
    EXPECT_THROW(writeBytesToFile(dir / "missing" / "out.txt", "a"), std::runtime_error);
}
