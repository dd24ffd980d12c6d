/*
 * Tests TContextReport, which writes keyword hits to a report file as plain text or HTML, and its
 * static plainEntry and htmlEntry formatters. Each test writes corpus files into a temporary
 * folder, builds hits with hitIn, runs them through report and compares the output bytes. The
 * checks cover separators and numbering, CR LF line ends, keyword marks, HTML escaping, the chain
 * of next-hit links, the declared charset, path conversion to the corpus encoding, and the
 * exception for an output path that cannot be written.
 */
#include <gtest/gtest.h>

#include <string>

#include "concordance/ContextReport.h"
#include "support/TempDir.h"

using namespace corvex;

namespace {

// Each plain-text entry opens with this line of 79 hyphens, and the report closes with it.
const std::string kSep(79, '-');

// The keyword's byte position is its first occurrence in text.
TReportHit hitIn(const std::filesystem::path& file, std::int64_t line, std::string_view text,
                 std::string_view keyword) {
    TReportHit h;
    h.path = file.string();
    h.lineNo = line;
    h.keywordBytePos = static_cast<std::int64_t>(text.find(keyword));
    h.primaryKeyword = std::string(keyword);
    return h;
}

// Adds the hits in order and reads the whole file back only after finish.
std::string report(const std::filesystem::path& out, TReportOptions options,
                   const std::vector<TReportHit>& hits) {
    TContextReport r(out, options);
    for (const TReportHit& h : hits)
        r.addHit(h);
    r.finish();
    return test::readFile(out);
}

}  // namespace

// The files are short enough that the whole file is the context. Each entry is the separator, [n],
// the path with its line number, an empty line and then the context. The unreadable file gets its
// header lines and the empty marks [[]]. The plain-text report ignores the title.
TEST(ContextReport, PlainTextReportExactBytes) {
    test::TTempDir dir;
    const std::string a = "one two\r\nthe cat sat\r\nend";
    const std::string b = "a\nmy cat\nz";  // LF line ends become CR LF
    const auto fa = dir.write("a.txt", a);
    const auto fb = dir.write("b.txt", b);
    TReportOptions o;
    o.marks = kKeywordMarks[1];
    o.title = "ignored in plain text";
    const std::string got = report(
        dir / "r.txt", o,
        {hitIn(fa, 2, a, "cat"), hitIn(fb, 2, b, "cat"), hitIn(dir / "gone.txt", 9, "", "cat")});
    const std::string want = kSep + "\r\n[1]\r\n" + fa.string() + " (2)\r\n\r\n" +
                             "one two\r\nthe [[cat]] sat\r\nend\r\n" +  // to the last byte
                             kSep + "\r\n[2]\r\n" + fb.string() + " (2)\r\n\r\n" +
                             "a\r\nmy [[cat]]\r\nz\r\n" +
                             // A file that cannot be read: the header lines, no context.
                             kSep + "\r\n[3]\r\n" + (dir / "gone.txt").string() + " (9)\r\n\r\n" +
                             "[[]]\r\n" + kSep + "\r\n";
    EXPECT_EQ(got, want);
}

// Each keyword links to the anchor of the next entry (n + 1), and the report ends with the anchor
// for the number after the last hit. Line breaks in the context become <br> plus CR LF. No
// encoding is set, and the declared charset is shift_jis.
TEST(ContextReport, HtmlReportExactBytes) {
    test::TTempDir dir;
    const std::string a = "the cat sat\r\nend.";
    const auto fa = dir.write("a.txt", a);
    TReportOptions o;
    o.type = TReportType::Html;
    o.title = "My Title";
    const std::string got =
        report(dir / "r.htm", o, {hitIn(fa, 1, a, "cat"), hitIn(fa, 1, a, "sat")});
    auto entry = [&](int n, const std::string& before, const std::string& kw,
                     const std::string& after) {
        return "<hr>\r\n<p style=\"line-height: 150%\"><font face=\"Verdana\" size=\"2\">\r\n"
               " </font><font size=\"2\" face=\"Arial\"><b>\r\n" +
               std::to_string(n) + ". \r\n" + fa.string() + " (1)\r\n<a name=\"" +
               std::to_string(n) +
               "\">\r\n</a></b></font><font face=\"Verdana\" size=\"2\"><br></font></span></p><p "
               "style=\"line-height: 150%\"><font size=\"2\" face=\"Arial\">\r\n" +
               before + "\r\n<font color=\"red\"><b><a href=\"#" + std::to_string(n + 1) + "\">" +
               kw + "</a></b></font>\r\n" + after + "\r\n";
    };
    const std::string want =
        "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=shift_jis\">\r\n<title>\r\nMy Title\r\n</title>\r\n</head>\r\n<body>\r\n"
        "<blockquote>\r\n" +
        entry(1, "the ", "cat", " sat<br>\r\nend.") + entry(2, "the cat ", "sat", "<br>\r\nend.") +
        // The last keyword's link target.
        "<a name=\"3\"></a>\r\n</blockquote>\r\n</body>\r\n</html>\r\n";
    EXPECT_EQ(got, want);
}

TEST(ContextReport, KeywordAcrossALineBreakAndTheMarkerString) {
    test::TTempDir dir;
    // A keyword stored with its line break (LF in the file, CR LF on display).
    const std::string text = "x #%@! cat\ndog y\n";
    // The keyword starts at raw offset 7 and includes the file's LF, which becomes CR LF in the
    // block.
    TContextBlock block = TContextBlock::fromBytes(text, 7, "cat\ndog", "", 0);
    TReportHit hit;
    hit.path = "f";
    hit.lineNo = 1;
    hit.primaryKeyword = "cat\ndog";
    const std::string plain = TContextReport::plainEntry(1, hit, block, kKeywordMarks[0]);
    EXPECT_NE(plain.find("x #%@! <<cat\r\ndog>> y\r\n\r\n"), std::string::npos) << plain;

    // HTML: the link encloses "<br>" and the break; the corpus text keeps the marker string,
    // since the keyword is placed by its offset.
    const std::string html = TContextReport::htmlEntry(4, hit, block);
    EXPECT_NE(html.find("\r\nx #%@! \r\n<font color=\"red\"><b><a href=\"#5\">cat<br>\r\ndog"
                        "</a></b></font>\r\n y<br>\r\n\r\n"),
              std::string::npos)
        << html;
}

// &, quotes and angle brackets are escaped in the title, the path and the corpus text. In the
// Latin-1 report a title character with no Latin-1 byte becomes a decimal reference, while é stays
// the byte \xe9. The loop then checks that no raw markup survives anywhere in the output.
TEST(ContextReport, HtmlEscapesWhatComesFromOutside) {
    test::TTempDir dir;
    // A corpus holding markup, a script and a comment opener; a path and a title with markup
    // characters and letters that have no Latin-1 byte.
    const std::string text = "<b>a & \"b\"</b> <!-- cat <script>x()</script> caf\xe9";
    const auto file = dir.write("T&J <1>.txt", text);
    TReportOptions o;
    o.type = TReportType::Html;
    o.title = "Cats & \"Dogs\" <i>漢</i> été";
    o.encoding = TTextEncoding::Latin1;
    const std::string got = report(dir / "r.htm", o, {hitIn(file, 3, text, "cat")});
    EXPECT_NE(got.find("charset=iso-8859-1"), std::string::npos);
    EXPECT_NE(got.find("<title>\r\nCats &amp; &quot;Dogs&quot; &lt;i&gt;&#28450;&lt;/i&gt; "
                       "\xe9t\xe9\r\n</title>"),
              std::string::npos);
    EXPECT_NE(got.find("T&amp;J &lt;1&gt;.txt (3)"), std::string::npos);
    EXPECT_NE(got.find("&lt;b&gt;a &amp; &quot;b&quot;&lt;/b&gt; &lt;!-- \r\n<font color=\"red\">"
                       "<b><a href=\"#2\">cat</a></b></font>\r\n &lt;script&gt;x()&lt;/script&gt;"
                       " caf\xe9\r\n"),
              std::string::npos)
        << got;
    for (const char* raw : {"<!--", "<script>", "<b>a", "<1>"})
        EXPECT_EQ(got.find(raw), std::string::npos) << raw;
    // Shift-JIS corpora declare their charset.
    o.encoding = TTextEncoding::ShiftJIS;
    EXPECT_NE(report(dir / "s.htm", o, {}).find("charset=shift_jis"), std::string::npos);
    // UTF-8 corpora declare theirs and keep every character of the title.
    o.encoding = TTextEncoding::Utf8;
    const std::string utf8 = report(dir / "u.htm", o, {});
    EXPECT_NE(utf8.find("charset=utf-8"), std::string::npos);
    EXPECT_NE(utf8.find("&lt;i&gt;漢&lt;/i&gt; été"), std::string::npos) << utf8;
}

TEST(ContextReport, PathsAreWrittenInTheCorpusEncoding) {
    test::TTempDir dir;
    const std::string text = "the cat";
    // The name is written as UTF-8 in the source and is converted per case: to a Latin-1 byte, to
    // ? where Shift-JIS has no such character, and to &#233; in HTML.
    const auto file = dir.write("Café.txt", text);  // a UTF-8 file-system name
    const std::string folder = dir.path().string() + "/";
    struct {
        TReportType type;
        TTextEncoding encoding;
        std::string path;
    } cases[] = {
        {TReportType::PlainText, TTextEncoding::Latin1, folder + "Caf\xe9.txt (1)"},
        {TReportType::PlainText, TTextEncoding::ShiftJIS, folder + "Caf?.txt (1)"},
        {TReportType::Html, TTextEncoding::ShiftJIS, folder + "Caf&#233;.txt (1)"},
    };
    for (const auto& c : cases) {
        TReportOptions o;
        o.type = c.type;
        o.encoding = c.encoding;
        const std::string got = report(dir / "r.out", o, {hitIn(file, 1, text, "cat")});
        EXPECT_NE(got.find(c.path + "\r\n"), std::string::npos) << got;
    }
}

TEST(ContextReport, ThreeHitsHaveFourSeparatorsAndAnUnwritableFileThrows) {
    test::TTempDir dir;
    const std::string a = "a cat b cat c cat d";
    const auto fa = dir.write("a.txt", a);
    TReportHit h = hitIn(fa, 1, a, "cat");
    // Default options give a plain-text report. One separator before each of the three entries and
    // one closing line make four.
    const std::string got = report(dir / "r.txt", {}, {h, h, h});
    std::size_t separators = 0;
    for (std::size_t at = got.find(kSep); at != std::string::npos; at = got.find(kSep, at + 1))
        ++separators;
    EXPECT_EQ(separators, 4u);
    EXPECT_NE(got.find("[3]\r\n"), std::string::npos);
    // The constructor itself throws when the output folder does not exist.
    EXPECT_THROW(TContextReport(dir / "no" / "such" / "r.txt", {}), EReportWrite);
}
