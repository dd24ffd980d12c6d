/*
 * Writes the context report file. The constructor creates or truncates the file and, for HTML,
 * writes the header. Each addHit reads one hit's context block and writes it as a numbered entry.
 * finish writes the closing separator or the footer and closes the file. Entries are numbered from
 * 1 by m_number, and the HTML footer's anchor takes the number one past the last entry, so finish
 * must come after the last addHit. Every byte goes through write, which throws EReportWrite on the
 * first stream failure. The static builders take a block that has already been read, so they need
 * no file.
 */
#include "concordance/ContextReport.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace corvex {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// T: the display text (the whole of it: cutting its last byte would leave a lone CR); D: the
// keyword's offset in it; K + m: the keyword's stored length lengthened by the CR LF pairs its
// bytes cover.
struct TReportText {
    std::string_view text;
    std::size_t keyword = 0;
    std::size_t length = 0;
};

// The offset is clamped to the text. Only CR LF pairs inside the stored length are counted.
// Example: text "ab\r\ncd", offset 0, keywordLength 5 gives end 5 and one pair at index 2, so the
// length becomes min(6, 6) = 6.
TReportText reportText(const TContextBlock& block, std::size_t keywordLength) {
    TReportText r;
    r.text = block.text;
    r.keyword = std::min(block.keywordOffset, r.text.size());
    const std::size_t end = std::min(r.keyword + keywordLength, r.text.size());
    std::size_t pairs = 0;
    for (std::size_t i = r.keyword; i + 1 < end; ++i)
        if (r.text[i] == '\r' && r.text[i + 1] == '\n') ++pairs;
    // Together with the clamp above, this keeps keyword + length within the text, so the substr
    // calls of both entry builders stay in range.
    r.length = std::min(keywordLength + pairs, r.text.size() - r.keyword);
    return r;
}

// Corpus text for the page: & < > " escaped (none of them can be the second byte of a code
// page 932 character), every CR LF as "<br>" CR LF.
std::string htmlText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "<br>\r\n";
            ++i;
        } else {
            out += TContextReport::htmlEscaped(text.substr(i, 1));
        }
    }
    return out;
}

// Text from outside the corpus (UTF-8: a title, a file-system name) for the page.
std::string htmlOutside(std::string_view utf8, TTextEncoding encoding) {
    // Escaping comes before the conversion so that the numeric references the conversion produces
    // are not escaped a second time.
    return utf8ToBytes(TContextReport::htmlEscaped(utf8), encoding, TUnmappable::HtmlReference);
}

// Every encoding other than Utf8 and Latin1 is declared as shift_jis.
const char* charsetOf(TTextEncoding encoding) {
    if (encoding == TTextEncoding::Utf8) return "utf-8";
    return encoding == TTextEncoding::Latin1 ? "iso-8859-1" : "shift_jis";
}

// The argument may itself hold CR LF pairs, so one call can emit several lines; only the final
// break is added here.
std::string line(std::string_view text) {
    std::string s(text);
    s += kCrLf;
    return s;
}

}  // namespace

std::string TContextReport::separator() {
    return std::string(79, '-');
}

// Bytes of 0x80 and above pass unchanged, so multi-byte characters are never split.
std::string TContextReport::htmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string TContextReport::htmlHeader(std::string_view title, TTextEncoding encoding) {
    std::string s;
    s += line(
        "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=" +
        std::string(charsetOf(encoding)) + "\">\r\n<title>");
    // A title that isUtf8 rejects is only escaped and written with its bytes unchanged.
    s += line(isUtf8(title) ? htmlOutside(title, encoding) : htmlEscaped(title));
    s += line("</title>\r\n</head>\r\n<body>\r\n<blockquote>");
    return s;
}

// Each keyword links to the next number, so this anchor is what the last entry's link reaches.
std::string TContextReport::htmlFooter(int number) {
    return line("<a name=\"" + std::to_string(number) + "\"></a>") +
           line("</blockquote>\r\n</body>\r\n</html>");
}

std::string TContextReport::plainEntry(int number, const TReportHit& hit,
                                       const TContextBlock& block, const TKeywordMarks& marks,
                                       TTextEncoding encoding) {
    const TReportText t = reportText(block, hit.primaryKeyword.size());
    std::string s;
    s += line(separator());
    s += line("[" + std::to_string(number) + "]");
    s += line(pathToBytes(hit.path, encoding) + " (" + std::to_string(hit.lineNo) + ")");
    s += line("");
    // The keyword is wrapped in the chosen marks; the text's own CR LF pairs stay, and line adds
    // only the final one.
    std::string body(t.text.substr(0, t.keyword));
    body += marks.open;
    body += t.text.substr(t.keyword, t.length);
    body += marks.close;
    body += t.text.substr(t.keyword + t.length);
    s += line(body);
    return s;
}

std::string TContextReport::htmlEntry(int number, const TReportHit& hit, const TContextBlock& block,
                                      TTextEncoding encoding) {
    const TReportText t = reportText(block, hit.primaryKeyword.size());
    // The keyword is placed by its offset: the text before it, the keyword and the rest are
    // converted each on its own. (A CR LF split by the keyword's edge is no pair.)
    const std::string before = htmlText(t.text.substr(0, t.keyword));
    const std::string keyword = htmlText(t.text.substr(t.keyword, t.length));
    const std::string rest = htmlText(t.text.substr(t.keyword + t.length));
    const std::string n = std::to_string(number);
    const std::string path =
        isUtf8(hit.path) ? htmlOutside(hit.path, encoding) : htmlEscaped(hit.path);
    std::string s;
    s += line("<hr>\r\n<p style=\"line-height: 150%\"><font face=\"Verdana\" size=\"2\">");
    s += line(" </font><font size=\"2\" face=\"Arial\"><b>");
    s += line(n + ". ");
    s += line(path + " (" + std::to_string(hit.lineNo) + ")");
    s += line("<a name=\"" + n + "\">");
    s += line(
        "</a></b></font><font face=\"Verdana\" size=\"2\"><br></font></span></p><p "
        "style=\"line-height: 150%\"><font size=\"2\" face=\"Arial\">");
    s += line(before);
    // The link targets the next entry's anchor, which is written in that entry's header.
    s += line("<font color=\"red\"><b><a href=\"#" + std::to_string(number + 1) + "\">" + keyword +
              "</a></b></font>");
    s += line(rest);
    return s;
}

TContextReport::TContextReport(const std::filesystem::path& file, TReportOptions options)
    : m_file(file), m_options(std::move(options)) {
    // Binary mode writes CR LF exactly as built, without newline translation.
    m_out.open(file, std::ios::binary | std::ios::trunc);
    if (!m_out.is_open())
        throw EReportWrite("Cannot create file \"" + file.string() + "\". " + std::strerror(errno));
    if (m_options.type == TReportType::Html) write(htmlHeader(m_options.title, m_options.encoding));
}

// The entry is written under m_number before the increment. If write throws, the number is not
// used up.
void TContextReport::addHit(const TReportHit& hit) {
    TContextRequest request;
    request.file = hit.path;
    request.scope = m_options.scope;
    request.keywordBytePos = hit.keywordBytePos;
    request.primaryKeyword = hit.primaryKeyword;
    const TContextBlock block = TContextBlock::read(request);
    write(m_options.type == TReportType::Html
              ? htmlEntry(m_number, hit, block, m_options.encoding)
              : plainEntry(m_number, hit, block, m_options.marks, m_options.encoding));
    ++m_number;
}

void TContextReport::finish() {
    // A report that is already closed gets no second footer.
    if (!m_out.is_open()) return;
    write(m_options.type == TReportType::Html ? htmlFooter(m_number) : line(separator()));
    m_out.close();
    // close flushes the buffer, so a failure that only shows at close is caught here.
    if (m_out.fail()) throw EReportWrite("I/O error writing \"" + m_file.string() + "\".");
}

void TContextReport::write(std::string_view bytes) {
    m_out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!m_out) throw EReportWrite("I/O error writing \"" + m_file.string() + "\".");
}

}  // namespace corvex
