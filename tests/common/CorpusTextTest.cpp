/*
 * Checks the encoding-aware text helpers of CorpusText on Latin-1, Shift-JIS and UTF-8 input:
 * cutting at a character boundary, folding case by copy and in place, folded comparison, finding
 * text and splitting on an ASCII byte, and reading Shift-JIS codes. Several tests give the same
 * bytes under Shift-JIS and under Latin-1. Shift-JIS reads a lead byte and its trail as one
 * character, so a trail byte equal to an ASCII letter, '\\' or '|' is never folded, matched or
 * split on. Latin-1 reads every byte alone. The sj helper builds Shift-JIS input from UTF-8
 * literals through TextCodec.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/CorpusText.h"
#include "common/TextCodec.h"

using namespace corvex;

namespace {

// Short names keep the rows of the case tables on one line. Every helper takes the encoding
// because the same bytes group into different characters under each one.
constexpr auto L1 = TTextEncoding::Latin1;
constexpr auto SJ = TTextEncoding::ShiftJIS;
constexpr auto U8 = TTextEncoding::Utf8;

// Shift-JIS characters whose trail byte is ASCII: ソ 83 5C, ポ 83 7C, 表 95 5C, 漓 E0 41,
// 濛 E0 61, 陰 89 41, 餌 89 61, ア 83 41, ヂ 83 61, （ 81 69, ， 81 43; Ａ 82 60, ａ 82 81.
const std::string kSo = "\x83\x5C", kPo = "\x83\x7C", kHyo = "\x95\x5C";
const std::string kRi = "\xE0\x41", kMou = "\xE0\x61", kIn = "\x89\x41", kE = "\x89\x61";
const std::string kA = "\x83\x41", kFullA = "\x82\x60", kFulla = "\x82\x81";

// Converts a UTF-8 literal to Shift-JIS bytes, so tests can name characters by their glyph rather
// than by their codes.
std::string sj(const char* utf8) {
    return utf8ToBytes(utf8, SJ);
}

}  // namespace

// Cutting, folding, comparing and finding an ASCII byte, by encoding: one row per text.
TEST(CorpusText, ByCharactersInEveryEncoding) {
    // One row checks five helpers on one text. cut, folded and pieces are the expected results, so
    // each row states how its encoding groups bytes into characters.
    struct TCase {
        const char* what;
        TTextEncoding e;
        std::string text;
        std::size_t cutAt;
        std::string cut;     // cutAtCharBoundary(text, cutAt)
        std::string folded;  // foldedText(text)
        char ascii;          // findAscii / splitOnAscii
        std::vector<std::string> pieces;
    };
    // Traced for the second row: kPo is 83 7C, so the text is 83 7C 7C 83 7C followed by ト. Only
    // the lone 7C at offset 2 separates pieces, which gives {kPo, kPo + ト}. A cut at 3 lands on a
    // character start. In the full-width and UTF-8 rows a cut at 1 falls inside a two-byte
    // character and yields "". A lead byte at the end counts as a character of its own.
    const TCase cases[] = {
        {"Latin-1: every byte a character, the fold table",
         L1,
         "\xC0\xC9\xCE Stra\xDF"
         "e|x",
         3,
         "\xC0\xC9\xCE",
         "\xE0\xE9\xEE stra\xDF"
         "e|x",
         '|',
         {"\xC0\xC9\xCE Stra\xDF"
          "e",
          "x"}},
        {"Shift-JIS: a trail | is no separator",
         SJ,
         kPo + "|" + kPo + "ト",
         3,
         kPo + "|",
         kPo + "|" + kPo + "ト",
         '|',
         {kPo, kPo + "ト"}},
        {"Shift-JIS: a trail \\ is none either",
         SJ,
         kSo + kHyo + "\\" + "A",
         3,
         kSo,
         kSo + kHyo + "\\a",
         '\\',
         {kSo + kHyo, "A"}},
        {"Shift-JIS: trail letters stay, letters fold",
         SJ,
         kRi + kIn + "AB" + kA,
         3,
         kRi,
         kRi + kIn + "ab" + kA,
         'A',
         {kRi + kIn, "B" + kA}},
        {"Shift-JIS: full-width letters fold, half-width katakana stay",
         SJ,
         kFullA + "\xB1\xC0\xDE(x)",
         1,
         "",
         kFulla + "\xB1\xC0\xDE(x)",
         '(',
         {kFullA + "\xB1\xC0\xDE", "x)"}},
        {"Shift-JIS: a lead byte at the end stands alone",
         SJ,
         "A\x82",
         2,
         "A\x82",
         "a\x82",
         ',',
         {"A\x82"}},
        {"UTF-8: simple case folding, sequences whole",
         U8,
         "ÉCOLE,Σς,ß",
         1,
         "",
         "école,σσ,ß",
         ',',
         {"ÉCOLE", "Σς", "ß"}},
    };
    // foldText in place must give the same bytes as foldedText, and equalFolded must find each
    // text equal to its own fold.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cutAtCharBoundary(c.text, c.cutAt, c.e), c.cut);
        EXPECT_EQ(foldedText(c.text, c.e), c.folded);
        std::string inPlace = c.text;
        foldText(inPlace, c.e);
        EXPECT_EQ(inPlace, c.folded);
        EXPECT_TRUE(equalFolded(c.text, c.folded, c.e));
        std::vector<std::string> pieces;
        // splitOnAscii yields string_view pieces. They are copied into strings to compare with the
        // expected vector.
        for (std::string_view p : splitOnAscii(c.text, c.ascii, c.e))
            pieces.emplace_back(p);
        EXPECT_EQ(pieces, c.pieces);
    }
}

TEST(CorpusText, ShiftJisFoldNeverMakesAnotherCharacter) {
    // Folding a trail byte would make 陰 into 餌 and 漓 into 濛; the byte fold table does.
    EXPECT_FALSE(equalFolded(kIn, kE, SJ));
    EXPECT_FALSE(equalFolded(kRi, kMou, SJ));
    EXPECT_TRUE(equalFolded(kIn, kE, L1));
    // Neither code folds, and kIn's code 0x8941 is below kE's 0x8961, so the result is negative.
    EXPECT_LT(compareFolded(kIn, kE, SJ), 0);
    // ASCII letters ahead of a two-byte character still fold, so the two texts compare equal.
    EXPECT_EQ(compareFolded("ABC" + kIn, "abc" + kIn, SJ), 0);
    EXPECT_EQ(compareFolded(sj("ＵＮＩＸ"), sj("ｕｎｉｘ"), SJ), 0);
    // Greek and Cyrillic letters have their lower case in code page 932 too.
    EXPECT_EQ(foldedText(sj("ΣЖ"), SJ), sj("σж"));
    // The orbit lists every code that folds together with the given one, upper case first. Ａ
    // 0x8260 pairs with ａ 0x8281, and q pairs with Q. 0xE041 stands alone even though its trail
    // byte has the value of 'A'.
    EXPECT_EQ(shiftJisCaseOrbit(0x8260), (std::vector<std::uint16_t>{0x8260, 0x8281}));
    EXPECT_EQ(shiftJisCaseOrbit('q'), (std::vector<std::uint16_t>{'Q', 'q'}));
    EXPECT_EQ(shiftJisCaseOrbit(0xE041), (std::vector<std::uint16_t>{0xE041}));
}

TEST(CorpusText, ShiftJisBoundariesAndContains) {
    // ｃ is 82 83: "ｃ\\" holds the bytes of ソ (83 5C) across its two characters.
    EXPECT_EQ(findText(sj("ｃ") + "\\", kSo, 0, SJ), std::string::npos);
    // Latin-1 reads each byte alone, so the bytes 83 5C match at offset 1.
    EXPECT_EQ(findText(sj("ｃ") + "\\", kSo, 0, L1), 1u);
    const std::string text = sj("ｃ") + kSo + "\\";  // 82 83 83 5C 5C
    // Here the lone '\\' is found at 4, not at the trail byte at 3.
    EXPECT_EQ(findText(text, "\\", 0, SJ), 4u);
    EXPECT_EQ(findText(text, kSo, 0, SJ), 2u);
    EXPECT_EQ(findText(text, "\x83\x83", 0, SJ), std::string::npos) << "across two characters";
    EXPECT_FALSE(containsText(kHyo, "\\", SJ));
    EXPECT_TRUE(containsText(kHyo, "\\", L1));
    EXPECT_TRUE(endsWithText("a\\", "\\", SJ));
    EXPECT_FALSE(endsWithText(kSo, "\\", SJ));
    // Offset 0 starts a two-byte character, offset 1 is its trail, and offset 4 starts the lone
    // '\\'. The single byte 0xB1 is one character.
    EXPECT_EQ(charLength(text, 0, SJ), 2u);
    EXPECT_EQ(charLength("\xB1", 0, SJ), 1u);
    EXPECT_FALSE(isCharStart(text, 1, SJ));
    EXPECT_TRUE(isCharStart(text, 4, SJ));
}

TEST(CorpusText, JapaneseWordCharacters) {
    // Kana, kanji, the long-vowel and iteration marks, and letters and digits of either width
    // count as word characters. Punctuation, brackets, the middle dot, the ideographic space, the
    // reference mark and the ASCII hyphen do not.
    struct {
        const char* utf8;
        bool word;
    } cases[] = {{"ア", true},  {"の", true},  {"漢", true},  {"ー", true},  {"々", true},
                 {"Ａ", true},  {"５", true},  {"ｱ", true},   {"a", true},   {"7", true},
                 {"、", false}, {"。", false}, {"「", false}, {"・", false}, {"　", false},
                 {"※", false},  {"-", false}};
    for (const auto& c : cases) {
        const std::string bytes = sj(c.utf8);
        // shiftJisCodeAt reads the code at offset 0. Converting back to UTF-8 checks that sj
        // produced exactly the one character named.
        EXPECT_EQ(isJapaneseWordChar(shiftJisCodeAt(bytes, 0)), c.word) << c.utf8;
        EXPECT_EQ(bytesToUtf8(bytes, SJ), c.utf8);
    }
    // shiftJisCodePoint maps a two-byte code to Unicode. 0x817F names no character and gives
    // kReplacementChar.
    EXPECT_EQ(shiftJisCodePoint(0x835C), U'ソ');
    EXPECT_EQ(shiftJisCodePoint(0x8140), U'\u3000');
    EXPECT_EQ(shiftJisCodePoint(0x817F), kReplacementChar) << "no character";
}
