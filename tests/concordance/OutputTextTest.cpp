#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "concordance/OutputText.h"

using namespace corvex;

namespace {

// A stored line with `left` ending at byte 99 and `right` (the keyword first) from byte 100.
std::string storedLine(const std::string& left, const std::string& right) {
    return std::string(99 - left.size(), ' ') + left + right;
}

std::string build(int format, const std::vector<TOutputHit>& hits, int column = 40, int length = 80,
                  TFileNameFormat names = TFileNameFormat::NameOnly) {
    TOutputText out(*outputStyleOfFormat(format), column, length, names);
    for (const TOutputHit& h : hits)
        out.add(h);
    return out.text();
}

}  // namespace

TEST(OutputText, KwicPutsTheKeywordAtTheOutputColumn) {
    // 60 bytes of left context, then the keyword and a long right context.
    const std::string line =
        storedLine(std::string(39, 'l') + " the ", "cat" + std::string(118, 'r'));
    ASSERT_EQ(line.size(), 220u);
    const std::string k = TOutputText::kwic(line, 40, 80);
    ASSERT_EQ(k.size(), 80u);
    EXPECT_EQ(k.substr(39, 3), "cat");  // column 40, 1-based
    EXPECT_EQ(k.substr(34, 5), " the ");
    // Column 100: the line from its first byte; column 10: 9 bytes of left context.
    EXPECT_EQ(TOutputText::kwic(line, 100, 120).substr(99, 3), "cat");
    EXPECT_EQ(TOutputText::kwic(line, 10, 80).substr(9, 3), "cat");
    // A line shorter than 101 - C + W gives a shorter kwic; one ending before it gives none.
    EXPECT_EQ(TOutputText::kwic(storedLine("a ", "cat"), 40, 80), std::string(37, ' ') + "a cat");
    EXPECT_EQ(TOutputText::kwic(std::string(50, ' '), 40, 80), "");
}

TEST(OutputText, KwicNeverCutsAShiftJisCharacter) {
    const std::string a = "\x82\xa0";  // あ
    std::string twenty;
    for (int i = 0; i < 20; ++i)
        twenty += a;
    // あ x 20 from byte 59 (0-based): the cut at 60 falls on the second byte of the first; on
    // the right, あ x 20 from byte 103 puts the cut at 140 after the first byte of the last.
    const std::string line = storedLine(twenty, "cat " + twenty);
    const std::string k = TOutputText::kwic(line, 40, 80, TTextEncoding::ShiftJIS);
    EXPECT_EQ(k.substr(0, 3), " " + a);  // half a character becomes a space
    EXPECT_EQ(k.substr(39, 3), "cat");   // the keyword keeps its column
    EXPECT_EQ(k.size(), 79u);            // the last half character is left out
    EXPECT_EQ(k.substr(77), a);
    // Latin-1 bytes are characters of their own.
    EXPECT_EQ(TOutputText::kwic(line, 40, 80, TTextEncoding::Latin1), line.substr(60, 80));
    // A cut between whole characters stays as it is.
    const std::string even = storedLine(twenty + "x", "cat");
    EXPECT_EQ(TOutputText::kwic(even, 40, 80, TTextEncoding::ShiftJIS), even.substr(60));
}

TEST(OutputText, Utf8KwicCountsTheColumnsOfCharacters) {
    // 9 columns of left context in 13 bytes (珈 and 琲 take two columns each), then 14 columns
    // from the keyword, with the stand-in of an invalid byte before "done".
    const std::string right =
        "café “x”—\x1A"
        "done";
    const std::string line = storedLine("ab 珈琲 ", right);
    struct {
        int column, length;
        std::string kwic;
    } cases[] = {
        {10, 60, " ab 珈琲 " + right},  // one column of padding; the line ends short of 60
        {6, 60, "珈琲 " + right},
        {5, 60, " 琲 " + right},  // 珈 would be cut by the edge: a space
        {10, 12, " ab 珈琲 caf"},
        {10, 5, " ab "},  // the edge falls inside 珈: it is left out
    };
    for (const auto& c : cases)
        EXPECT_EQ(TOutputText::kwic(line, c.column, c.length, TTextEncoding::Utf8), c.kwic)
            << c.column << " " << c.length;

    // The file column is padded by columns; the clipboard shows the stand-in as U+FFFD.
    TOutputText out(*outputStyleOfFormat(2), 10, 60, TFileNameFormat::NameOnly, TTextEncoding::Utf8,
                    TOutputDestination::Unicode);
    out.add({line, "/c/café.txt", 4});
    EXPECT_EQ(out.text(),
              " ab 珈琲 café “x”—\xEF\xBF\xBD"
              "done" +
                  std::string(60 - 23, ' ') + "\tcafé (4)\r\n");
}

TEST(OutputText, PathsAreFileSystemNamesInEveryTarget) {
    const std::string line = storedLine("le ", "caf\xe9");
    const TOutputHit hit{line, "/c/Café/日本.txt", 7};
    const std::string k = std::string(36, ' ') + "le caf\xe9";  // 43 bytes
    struct {
        TOutputVariant variant;
        TTextEncoding encoding;
        TOutputDestination target;
        std::string text;
    } cases[] = {
        // A saved file: the path in the corpus encoding, with "?" where it has no character.
        {TOutputVariant::FileTag, TTextEncoding::Latin1, TOutputDestination::File,
         "/c/Caf\xe9/??.txt(7): \r\n" + k + "\r\n"},
        {TOutputVariant::FileTag, TTextEncoding::ShiftJIS, TOutputDestination::File,
         "/c/Caf?/\x93\xfa\x96\x7b.txt(7): \r\n" + std::string(36, ' ') + "le caf\r\n"},
        // The clipboard and the printer: UTF-8, corpus text decoded, the path as it is.
        {TOutputVariant::FileTag, TTextEncoding::Latin1, TOutputDestination::Unicode,
         "/c/Café/日本.txt(7): \r\n" + std::string(36, ' ') + "le café\r\n"},
        // The file column pads by bytes of the line (grid columns), not by UTF-8 bytes.
        {TOutputVariant::FileInfo, TTextEncoding::Latin1, TOutputDestination::Unicode,
         std::string(36, ' ') + "le café" + std::string(37, ' ') + "\t日本.txt (7)\r\n"},
    };
    for (const auto& c : cases) {
        TOutputText out({c.variant, false}, 40, 80, TFileNameFormat::FileName, c.encoding,
                        c.target);
        out.add(hit);
        EXPECT_EQ(out.text(), c.text);
    }
}

TEST(OutputText, EveryFormatOnTwoLines) {
    const std::string a = storedLine("the ", "cat sat");
    const std::string b = storedLine("my ", "cat ate");
    const std::vector<TOutputHit> hits = {{a, "/c/corpus01.txt", 15}, {b, "/c/more/b", 3}};
    const std::string ka = std::string(35, ' ') + "the cat sat";  // 46 bytes
    const std::string kb = std::string(36, ' ') + "my cat ate";   // 46 bytes
    const std::string pad(80 - 46, ' ');
    const std::string pad2(80 - 48, ' ');  // with the serial prefix "n\t"
    struct {
        int format;
        std::string text;
    } cases[] = {
        {0, ka + "\r\n" + kb + "\r\n"},
        {1, "/c/corpus01.txt(15): \r\n" + ka + "\r\n/c/more/b(3): \r\n" + kb + "\r\n"},
        {2, ka + pad + "\tcorpus01 (15)\r\n" + kb + pad + "\tb (3)\r\n"},
        {3, "1\t" + ka + "\r\n2\t" + kb + "\r\n"},
        {4, "/c/corpus01.txt(15): \r\n1\t" + ka + "\r\n/c/more/b(3): \r\n2\t" + kb + "\r\n"},
        {5, "1\t" + ka + pad2 + "\tcorpus01 (15)\r\n2\t" + kb + pad2 + "\tb (3)\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(build(c.format, hits), c.text) << "format " << c.format;
}

TEST(OutputText, FileColumnFollowsTheFileNameFormat) {
    const std::string line = storedLine("the ", "cat");
    const std::vector<TOutputHit> hit = {{line, "/c/corpus01.txt", 15}};
    const std::string s = std::string(35, ' ') + "the cat" + std::string(80 - 42, ' ');
    EXPECT_EQ(build(2, hit, 40, 80, TFileNameFormat::FullPath), s + "\t/c/corpus01.txt (15)\r\n");
    EXPECT_EQ(build(2, hit, 40, 80, TFileNameFormat::FileName), s + "\tcorpus01.txt (15)\r\n");
    // A line already longer than W gets no padding; the file tag keeps the full path.
    EXPECT_EQ(build(2, hit, 40, 60, TFileNameFormat::NameOnly).size(),
              std::string(s.substr(0, 42) + std::string(18, ' ') + "\tcorpus01 (15)\r\n").size());
    EXPECT_EQ(build(1, hit, 40, 80, TFileNameFormat::NameOnly).substr(0, 21),
              "/c/corpus01.txt(15): ");
}

TEST(OutputText, OutOfRangeColumnAndLengthTakeTheirDefaults) {
    const std::string line = storedLine(std::string(99, 'x'), std::string(121, 'y'));
    EXPECT_EQ(build(0, {{line, "", 1}}, 5, 80), build(0, {{line, "", 1}}, 40, 80));
    EXPECT_EQ(build(0, {{line, "", 1}}, 40, 250), build(0, {{line, "", 1}}, 40, 80));
    EXPECT_EQ(build(0, {{line, "", 1}}, 100, 220).size(), 220u + 2u);
}

TEST(OutputText, FormatNumbersAndCaptions) {
    EXPECT_FALSE(outputStyleOfFormat(7));
    EXPECT_FALSE(outputStyleOfFormat(-1));
    for (int f = 0; f < kOutputFormatCount; ++f)
        EXPECT_EQ(outputFormatOf(*outputStyleOfFormat(f)), f);
    EXPECT_EQ((*outputStyleOfFormat(4)), (TOutputStyle{TOutputVariant::FileTag, true}));
    EXPECT_STREQ(outputFormatCaption(4), "Concordance Line + File Tag ");
    EXPECT_STREQ(outputFormatCaption(0), "Concordance Line Only");

    TOutputText text(TOutputStyle{}, 40, 80, TFileNameFormat::NameOnly);
    text.add({storedLine("a ", "b"), "", 1});
    text.add({storedLine("c ", "d"), "", 2});
    EXPECT_EQ(text.lines(), (std::vector<std::string>{std::string(37, ' ') + "a b",
                                                      std::string(37, ' ') + "c d"}));
}

TEST(OutputText, DialogChoiceTicksTheBoxWhileSelectedIsDefault) {
    TOutputFormatChoice c(2, 2);
    EXPECT_TRUE(c.useAsDefault());
    c.select(4);
    EXPECT_FALSE(c.useAsDefault());
    c.setUseAsDefault(false);  // unticking changes nothing
    EXPECT_EQ(c.defaultFormat(), 2);
    c.setUseAsDefault(true);
    EXPECT_EQ(c.defaultFormat(), 4);
    EXPECT_TRUE(c.useAsDefault());
    c.select(0);
    EXPECT_FALSE(c.useAsDefault());
    // A stored selection out of range starts at the first format.
    EXPECT_EQ(TOutputFormatChoice(9, 1).selected(), 0);
}
