#include <gtest/gtest.h>

#include <string>

#include "concordance/ContextReport.h"
#include "support/TempDir.h"

using namespace corvex;

namespace {

const std::string kSep(79, '-');

TReportHit hitIn(const std::filesystem::path& file, std::int64_t line, std::string_view text,
                 std::string_view keyword) {
    TReportHit h;
    h.path = file.string();
    h.lineNo = line;
    h.keywordBytePos = static_cast<std::int64_t>(text.find(keyword));
    h.primaryKeyword = std::string(keyword);
    return h;
}

std::string report(const std::filesystem::path& out, TReportOptions options,
                   const std::vector<TReportHit>& hits) {
    TContextReport r(out, options);
    for (const TReportHit& h : hits)
        r.addHit(h);
    r.finish();
    return test::readFile(out);
}

}  // namespace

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
                             "one two\r\nthe [[cat]] sat\r\nen\r\n" +  // the last byte dropped
                             kSep + "\r\n[2]\r\n" + fb.string() + " (2)\r\n\r\n" +
                             "a\r\nmy [[cat]]\r\n\r\n" +
                             // A file that cannot be read: the header lines, no context.
                             kSep + "\r\n[3]\r\n" + (dir / "gone.txt").string() + " (9)\r\n\r\n" +
                             "[[]]\r\n" + kSep + "\r\n";
    EXPECT_EQ(got, want);
}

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
        entry(1, "the ", "cat", " sat<br>\r\nend") + entry(2, "the cat ", "sat", "<br>\r\nend") +
        "</blockquote>\r\n</body>\r\n</html>\r\n";
    EXPECT_EQ(got, want);
}

TEST(ContextReport, KeywordAcrossALineBreakAndTheMarkerString) {
    test::TTempDir dir;
    // A keyword stored with its line break (LF in the file, CR LF on display).
    const std::string text = "x #%@! cat\ndog y\n";
    TContextBlock block = TContextBlock::fromBytes(text, 7, "cat\ndog", "", 0);
    TReportHit hit;
    hit.path = "f";
    hit.lineNo = 1;
    hit.primaryKeyword = "cat\ndog";
    const std::string plain = TContextReport::plainEntry(1, hit, block, kKeywordMarks[0]);
    EXPECT_NE(plain.find("x #%@! <<cat\r\ndog>> y\r\r\n"), std::string::npos) << plain;

    // HTML: the link encloses "<br>" and the break; the marker string of the text is gone and
    // the keyword still starts on its own text.
    const std::string html = TContextReport::htmlEntry(4, hit, block);
    EXPECT_NE(html.find("\r\nx  \r\n<font color=\"red\"><b><a href=\"#5\">cat<br>\r\ndog</a></b>"
                        "</font>\r\n y\r\r\n"),
              std::string::npos)
        << html;
    EXPECT_EQ(html.find("#%@!"), std::string::npos);
}

TEST(ContextReport, ThreeHitsHaveFourSeparatorsAndAnUnwritableFileThrows) {
    test::TTempDir dir;
    const std::string a = "a cat b cat c cat d";
    const auto fa = dir.write("a.txt", a);
    TReportHit h = hitIn(fa, 1, a, "cat");
    const std::string got = report(dir / "r.txt", {}, {h, h, h});
    std::size_t separators = 0;
    for (std::size_t at = got.find(kSep); at != std::string::npos; at = got.find(kSep, at + 1))
        ++separators;
    EXPECT_EQ(separators, 4u);
    EXPECT_NE(got.find("[3]\r\n"), std::string::npos);
    EXPECT_THROW(TContextReport(dir / "no" / "such" / "r.txt", {}), EReportWrite);
}
