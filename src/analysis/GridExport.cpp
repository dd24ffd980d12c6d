/*
 * Turns a grid snapshot into a tab-separated copy text or an HTML table page, and writes bytes to
 * a file. gridText and gridHtml walk the snapshot the same way: the number caption, then the
 * column captions, then each row with a running number from 1 and one cell per column. A short row
 * is padded with empty cells and extra cells are dropped. In the page every text is escaped, but
 * only the title and the font names also pass through outsideText into the page's charset; cell
 * texts keep the snapshot's bytes. htmlColor and cellStyle turn the 0x00BBGGRR colours into CSS.
 */
#include "analysis/GridExport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "common/TextCodec.h"

namespace corvex {

std::string gridText(const TGridSnapshot& grid) {
    std::string out = grid.numberCaption;
    for (const auto& c : grid.columns) {
        out += '\t';
        out += c.caption;
    }
    out += "\r\n";
    std::int64_t number = 0;
    for (const auto& row : grid.rows) {
        out += std::to_string(++number);
        for (std::size_t i = 0; i < grid.columns.size(); ++i) {
            out += '\t';
            if (i < row.size()) out += row[i];
        }
        out += "\r\n";
    }
    return out;
}

std::string htmlColor(std::int32_t bgr) {
    // The cast to unsigned keeps the shifts defined for any bit pattern, and the low byte is red:
    // 0x800000 gives "#000080" and 0xCDC6B4 gives "#B4C6CD".
    const auto v = static_cast<std::uint32_t>(bgr);
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
    return buf;
}

namespace {

// Escapes byte by byte the four characters that matter in element text and in double-quoted
// attributes. The single quote is left as it is, because fontFamily escapes it for CSS. Every
// other byte, including the bytes of multibyte characters, is copied unchanged.
void appendEscaped(std::string& out, const std::string& text) {
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
}

// UTF-8 from outside the document for the page: escaped, in the page's charset.
std::string outsideText(const std::string& utf8, const std::string& charset) {
    // Escaping comes before the conversion, so the numeric references that the conversion writes
    // for unmappable characters are not escaped a second time. Any charset other than the two
    // named ones is converted as Latin-1.
    std::string escaped;
    appendEscaped(escaped, utf8);
    const TTextEncoding e = charset == "shift_jis" ? TTextEncoding::ShiftJIS
                            : charset == "utf-8"   ? TTextEncoding::Utf8
                                                   : TTextEncoding::Latin1;
    return utf8ToBytes(escaped, e, TUnmappable::HtmlReference);
}

// A font name as a CSS string in single quotes inside a style attribute: a quote or backslash
// of the name is escaped for CSS, and the whole for the attribute.
std::string fontFamily(const std::string& name, const std::string& charset) {
    // The CSS escape runs first and the HTML escape after it, inside outsideText. For example, the
    // name A'B becomes 'A\'B', and an & in a name becomes &amp; inside the quotes.
    std::string css;
    for (char c : name) {
        if (c == '\'' || c == '\\') css += '\\';
        css += c;
    }
    return "'" + outsideText(css, charset) + "'";
}

std::string cellStyle(const TGridSnapshot::TColumn& c) {
    std::string style;
    auto add = [&](const std::string& item) {
        if (!style.empty()) style += "; ";
        style += item;
    };
    if (c.background >= 0) add("background-color: " + htmlColor(c.background));
    if (c.font >= 0) add("color: " + htmlColor(c.font));
    if (c.alignRight) add("text-align: right");
    return style;
}

void appendCell(std::string& out, const char* tag, const std::string& style,
                const std::string& text) {
    out += '<';
    out += tag;
    if (!style.empty()) out += " style=\"" + style + "\"";
    out += '>';
    // An empty text is written as a non-breaking space rather than as nothing, so the cell still
    // has content.
    if (text.empty()) {
        out += "&nbsp;";
    } else {
        appendEscaped(out, text);
    }
    out += "</";
    out += tag;
    out += '>';
}

}  // namespace

std::string gridHtml(const TGridSnapshot& grid, const THtmlLook& look) {
    const std::string headerStyle =
        "background-color: " + htmlColor(look.headerBackground) +
        "; color: " + htmlColor(look.headerFont) +
        "; font-family: " + fontFamily(look.headerFontName, look.charset) + "; font-weight: bold";
    const std::string numberStyle = headerStyle + "; text-align: center";
    std::string out;
    out += "<html>\r\n<head>\r\n";
    // The declared charset has to be the one passed to outsideText, because the title and the font
    // names are converted to it while cell texts stay in the document's bytes.
    out += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + look.charset +
           "\">\r\n";
    out += "<title>";
    out += outsideText(look.title, look.charset);
    out += "</title>\r\n</head>\r\n<body>\r\n";
    out +=
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" style=\"border-collapse: "
        "collapse; border-color: " +
        htmlColor(look.gridLine) + "; font-family: " + fontFamily(look.fontName, look.charset) +
        "; font-size: " + std::to_string(look.fontSize) + "pt\">\r\n";

    out += "<tr>";
    appendCell(out, "th", headerStyle, grid.numberCaption);
    for (const auto& c : grid.columns)
        appendCell(out, "th", headerStyle, c.caption);
    out += "</tr>\r\n";

    std::vector<std::string> styles;
    for (const auto& c : grid.columns)
        styles.push_back(cellStyle(c));
    std::int64_t number = 0;
    for (const auto& row : grid.rows) {
        out += "<tr>";
        appendCell(out, "td", numberStyle, std::to_string(++number));
        for (std::size_t i = 0; i < grid.columns.size(); ++i)
            appendCell(out, "td", styles[i], i < row.size() ? row[i] : std::string());
        out += "</tr>\r\n";
    }

    // The footer row appears only when at least one column has a non-empty footer. Its first cell,
    // under the number column, is empty, and every footer cell is right-aligned whatever the
    // column's alignRight.
    bool footers = false;
    for (const auto& c : grid.columns)
        footers = footers || !c.footer.empty();
    if (footers) {
        out += "<tr>";
        appendCell(out, "td", headerStyle, {});
        for (const auto& c : grid.columns)
            appendCell(out, "td", headerStyle + "; text-align: right", c.footer);
        out += "</tr>\r\n";
    }
    out += "</table>\r\n</body>\r\n</html>\r\n";
    return out;
}

void writeBytesToFile(const std::filesystem::path& path, const std::string& bytes) {
    // errno is cleared first so that a failed open reports only what the open set; when the open
    // set nothing, EACCES supplies the message.
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("Cannot create file \"" + path.string() + "\". " +
                                 std::strerror(errno != 0 ? errno : EACCES));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the written bytes, so the stream state is checked only after it. A failed
    // write or flush is reported as EIO, since no errno from it is kept.
    out.close();
    if (!out)
        throw std::runtime_error("Cannot write file \"" + path.string() + "\". " +
                                 std::strerror(EIO));
}

}  // namespace corvex
