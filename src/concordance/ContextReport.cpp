#include "concordance/ContextReport.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace corvex {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// T: the display text without its last byte; D: the keyword's offset in it; K + m: the
// keyword's stored length lengthened by the CR LF pairs its bytes cover.
struct TReportText {
    std::string_view text;
    std::size_t keyword = 0;
    std::size_t pairs = 0;
};

TReportText reportText(const TContextBlock& block, std::size_t keywordLength) {
    TReportText r;
    r.text = block.text;
    if (!r.text.empty()) r.text.remove_suffix(1);
    r.keyword = std::min(block.keywordOffset, r.text.size());
    const std::size_t end = std::min(r.keyword + keywordLength, r.text.size());
    for (std::size_t i = r.keyword; i + 1 < end; ++i)
        if (r.text[i] == '\r' && r.text[i + 1] == '\n') ++r.pairs;
    return r;
}

// Every CR LF becomes "<br>" CR LF, every marker string of the corpus text is dropped.
std::string htmlText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "<br>\r\n";
            ++i;
        } else {
            out += text[i];
        }
    }
    // One pass: bytes that close up around a dropped marker are not searched again.
    const std::string_view marker = TContextReport::kHtmlMarker;
    std::string kept;
    kept.reserve(out.size());
    std::size_t from = 0;
    for (std::size_t at = out.find(marker); at != std::string::npos; at = out.find(marker, from)) {
        kept.append(out, from, at - from);
        from = at + marker.size();
    }
    kept.append(out, from, std::string::npos);
    return kept;
}

std::string line(std::string_view text) {
    std::string s(text);
    s += kCrLf;
    return s;
}

}  // namespace

std::string TContextReport::separator() {
    return std::string(79, '-');
}

std::string TContextReport::htmlHeader(std::string_view title) {
    std::string s;
    s += line(
        "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=shift_jis\">\r\n<title>");
    s += line(title);
    s += line("</title>\r\n</head>\r\n<body>\r\n<blockquote>");
    return s;
}

std::string TContextReport::htmlFooter() {
    return line("</blockquote>\r\n</body>\r\n</html>");
}

std::string TContextReport::plainEntry(int number, const TReportHit& hit,
                                       const TContextBlock& block, const TKeywordMarks& marks) {
    const TReportText t = reportText(block, hit.primaryKeyword.size());
    const std::size_t length =
        std::min(hit.primaryKeyword.size() + t.pairs, t.text.size() - t.keyword);
    std::string s;
    s += line(separator());
    s += line("[" + std::to_string(number) + "]");
    s += line(hit.path + " (" + std::to_string(hit.lineNo) + ")");
    s += line("");
    std::string body(t.text.substr(0, t.keyword));
    body += marks.open;
    body += t.text.substr(t.keyword, length);
    body += marks.close;
    body += t.text.substr(t.keyword + length);
    s += line(body);
    return s;
}

std::string TContextReport::htmlEntry(int number, const TReportHit& hit,
                                      const TContextBlock& block) {
    const TReportText t = reportText(block, hit.primaryKeyword.size());
    // The keyword starts where the marker put before it stands once the line breaks are
    // converted and the markers dropped: the converted text before it, converted on its own.
    // (A CR LF split by the marker is not a pair, as with the marker in place.)
    const std::string before = htmlText(t.text.substr(0, t.keyword));
    const std::string rest = htmlText(t.text.substr(t.keyword));
    const std::size_t length = std::min(hit.primaryKeyword.size() + 5 * t.pairs, rest.size());
    const std::string n = std::to_string(number);
    std::string s;
    s += line("<hr>\r\n<p style=\"line-height: 150%\"><font face=\"Verdana\" size=\"2\">");
    s += line(" </font><font size=\"2\" face=\"Arial\"><b>");
    s += line(n + ". ");
    s += line(hit.path + " (" + std::to_string(hit.lineNo) + ")");
    s += line("<a name=\"" + n + "\">");
    s += line(
        "</a></b></font><font face=\"Verdana\" size=\"2\"><br></font></span></p><p "
        "style=\"line-height: 150%\"><font size=\"2\" face=\"Arial\">");
    s += line(before);
    s += line("<font color=\"red\"><b><a href=\"#" + std::to_string(number + 1) + "\">" +
              rest.substr(0, length) + "</a></b></font>");
    s += line(std::string_view(rest).substr(length));
    return s;
}

TContextReport::TContextReport(const std::filesystem::path& file, TReportOptions options)
    : m_file(file), m_options(std::move(options)) {
    m_out.open(file, std::ios::binary | std::ios::trunc);
    if (!m_out.is_open())
        throw EReportWrite("Cannot create file \"" + file.string() + "\". " + std::strerror(errno));
    if (m_options.type == TReportType::Html) write(htmlHeader(m_options.title));
}

void TContextReport::addHit(const TReportHit& hit) {
    TContextRequest request;
    request.file = hit.path;
    request.scope = m_options.scope;
    request.keywordBytePos = hit.keywordBytePos;
    request.primaryKeyword = hit.primaryKeyword;
    const TContextBlock block = TContextBlock::read(request);
    write(m_options.type == TReportType::Html ? htmlEntry(m_number, hit, block)
                                              : plainEntry(m_number, hit, block, m_options.marks));
    ++m_number;
}

void TContextReport::finish() {
    if (!m_out.is_open()) return;
    write(m_options.type == TReportType::Html ? htmlFooter() : line(separator()));
    m_out.close();
    if (m_out.fail()) throw EReportWrite("I/O error writing \"" + m_file.string() + "\".");
}

void TContextReport::write(std::string_view bytes) {
    m_out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!m_out) throw EReportWrite("I/O error writing \"" + m_file.string() + "\".");
}

}  // namespace corvex
