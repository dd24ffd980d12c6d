/*
 * Tests TCorpusTable, which writes rows of function-key corpus settings as quoted comma-separated
 * text with CRLF line ends and parses that text back. The tests pin the exact bytes of a small
 * table and round-trip full tables through format and parse. They check that too-long texts are
 * cut to their field size, that loadOrCreate makes a default file, and that damaged text still
 * yields its readable rows. They also check the tab-separated copy text.
 */
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "shell/CorpusTable.h"

using namespace corvex;
using namespace corvex::testing;

namespace {

const char* kHeader =
    "\"ID\",\"FunctionKey\",\"ButtonCaption\",\"FileFolderName\",\"ScanBlock\",\"Subfolder\","
    "\"Selected\",\"GenreColor\",\"Order\",\"CorpusINIFileName\",\r\n";

}  // namespace

TEST(CorpusTable, ExactBytesOfASmallFile) {
    auto rows = TCorpusTable::defaultRows();
    rows.resize(2);
    rows[1].buttonCaption = "say \"hi\"";
    rows[1].fileFolderName = "/data/100%/*.*";
    rows[1].subfolder = true;
    rows[1].selected = true;
    rows[1].order = 3;
    rows[1].corpusINIFileName = "a\r\nb";
    // Quotes are doubled, % becomes %%, and CR and LF become %c and %n. An unset order and INI
    // name are written with no quotes at all.
    EXPECT_EQ(TCorpusTable::format(rows),
              std::string(kHeader) +
                  "\"0\",\"F1\",\"[F1]\",\"\",\"Sentence\",\"False\",\"False\",\"\",,,\r\n"
                  "\"1\",\"F2\",\"say \"\"hi\"\"\",\"/data/100%%/*.*\",\"Sentence\",\"True\","
                  "\"True\",\"\",\"3\",\"a%c%nb\"\r\n");
    // parse undoes every escape, so each row compares equal to what was formatted.
    const auto back = TCorpusTable::parse(TCorpusTable::format(rows));
    EXPECT_EQ(back[0], rows[0]);
    EXPECT_EQ(back[1], rows[1]);
}

TEST(CorpusTable, RoundTripOfAllRows) {
    TCorpusTable t;
    auto& rows = t.rows();
    rows[5].buttonCaption = "\"q\"%%";
    // An embedded NUL byte has to survive the round trip.
    rows[6].fileFolderName = std::string("nul\0here", 8);
    // An unset value must come back unset, distinct from the empty quoted text that row 0 writes.
    rows[7].fileFolderName = std::nullopt;
    rows[7].scanBlock = "Logical";
    rows[8].subfolder = std::nullopt;
    // Written as %%0%%n, this must parse back to the literal text, not to a line feed.
    rows[9].genreColor = "%0%n";  // the escapes themselves as text
    rows[35].order = -4;
    rows[35].buttonCaption = "\x95\x5C\x8E\xA6";
    EXPECT_EQ(TCorpusTable::parse(TCorpusTable::format(rows)), rows);

    // Too long texts are cut to their field sizes, never inside a double-byte character.
    rows[0].buttonCaption = "12345678901\x95\x5C";
    rows[1].buttonCaption = std::string(40, 'c');
    const auto back = TCorpusTable::parse(TCorpusTable::format(rows));
    EXPECT_EQ(back[0].buttonCaption, "12345678901");
    EXPECT_EQ(back[1].buttonCaption, std::string(12, 'c'));
}

TEST(CorpusTable, MissingFileIsCreatedWithDefaults) {
    TTempDir dir;
    TCorpusTable t;
    // Returns false when the file was missing, after writing the default table to it.
    EXPECT_FALSE(t.loadOrCreate(dir / "corpus.inf"));
    const std::string text = readFile(dir / "corpus.inf");
    EXPECT_EQ(text.rfind(kHeader, 0), 0u);
    EXPECT_NE(text.find("\"12\",\"Shift-F1\",\"[Shift-F1]\""), std::string::npos);
    // 36 rows in groups of 12 (plain, Shift, Ctrl), so row = group × 12 + key − 1; Ctrl-F12 gives
    // 2 × 12 + 11 = 35.
    const std::string last =
        "\r\n\"35\",\"Ctrl-F12\",\"[Ctrl-F12]\",\"\",\"Sentence\",\"False\",\"False\",\"\",,\r\n";
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    EXPECT_EQ(t.rows().size(), 36u);
    EXPECT_EQ(t.rows()[35].buttonCaption, "[Ctrl-F12]");

    t.rows()[2].fileFolderName = corpusFolderMask("/corpus");
    t.save(dir / "corpus.inf");
    TCorpusTable u;
    // Returns true when an existing file was read.
    EXPECT_TRUE(u.loadOrCreate(dir / "corpus.inf"));
    EXPECT_EQ(u.rows(), t.rows());
    // The root folder gets no doubled slash.
    EXPECT_EQ(corpusFolderMask("/"), "/*.*");
    EXPECT_EQ(corpusFolderMask("/corpus"), "/corpus/*.*");
}

TEST(CorpusTable, DamagedFilesGiveTheReadableRows) {
    const auto defaults = TCorpusTable::defaultRows();
    // No header with a FunctionKey column.
    EXPECT_EQ(TCorpusTable::parse("garbage\r\n\"1\",\"F1\",\"x\""), defaults);
    EXPECT_EQ(TCorpusTable::parse(""), defaults);
    EXPECT_EQ(TCorpusTable::parse(std::string("\0\0\"\"\"", 5)), defaults);

    // Columns in another order, one good row, unknown and repeated keys, a cut last line.
    const auto rows = TCorpusTable::parse(
        "\"FunctionKey\",\"ButtonCaption\",\"Selected\",\"Junk\"\n"
        "\"F3\",\"Three\",\"True\",\"x\"\n"
        "\"F3\",\"Again\",\"False\"\n"
        "\"F99\",\"Nowhere\"\n"
        "\"Ctrl-F1\",\"unterminated");
    // Rows are found by FunctionKey, not by position: F3 is row 2. The first F3 wins over the
    // repeat, and F99 matches no row.
    EXPECT_EQ(rows[2].buttonCaption, "Three");
    EXPECT_TRUE(rows[2].selected);
    EXPECT_EQ(rows[2].fileFolderName, std::nullopt);
    // Ctrl-F1 is row 24; a quote left open still takes the text to its end.
    EXPECT_EQ(rows[24].buttonCaption, "unterminated");
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (i != 2 && i != 24) {
            EXPECT_EQ(rows[i], defaults[i]) << i;
        }
}

TEST(CorpusTable, CopyText) {
    TCorpusTable t;
    t.rows().resize(2);
    t.rows()[1].subfolder = true;
    // Headers are display names with spaces, fields are split by tabs, and lines end with CRLF
    // except the last, which has none.
    EXPECT_EQ(t.copyText(),
              "Function Key\tButton Caption\tFile/Folder Name\tScan Block\tSub Folder\r\n"
              "F1\t[F1]\t\tSentence\tFalse\t\r\n"
              "F2\t[F2]\t\tSentence\tTrue\t");
}
