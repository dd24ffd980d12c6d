/*
 * Checks the pure rules behind the concordance grid: file-name and status-panel texts, font-size
 * and keyword-position steps, layout modes and how a splitter position snaps to one, where a row's
 * keyword, collocates and underlines are drawn, and RTF export. Each test feeds fixed inputs to a
 * free function or a small class and compares the result with hand-traced values. Most tests do
 * this through a table of cases whose failure message names the input.
 */
#include <gtest/gtest.h>

#include <climits>

#include "concordance/GridRules.h"
#include "concordance/LineDrawing.h"
#include "concordance/PanelLayout.h"
#include "concordance/RtfWriter.h"

using namespace corvex;

// Every expected text starts with a space. NameOnly drops only the last extension of the file
// name, so a.tar.gz keeps .tar, and a dot in a folder name leaves README whole.
TEST(GridRules, FileNameFormats) {
    using F = TFileNameFormat;
    struct {
        const char* path;
        F format;
        const char* expected;
    } cases[] = {
        {"/corpus/en/alice.txt", F::FullPath, " /corpus/en/alice.txt"},
        {"/corpus/en/alice.txt", F::FileName, " alice.txt"},
        {"/corpus/en/alice.txt", F::NameOnly, " alice"},
        {"/corpus/en/a.tar.gz", F::NameOnly, " a.tar"},
        {"/corpus/v1.2/README", F::NameOnly, " README"},  // a dot in the folder is no extension
        {"README", F::NameOnly, " README"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileNameText(c.path, c.format), c.expected) << c.path;
}

// The opened-line text has no leading space. With two arguments the first is shown one higher, so
// 0 of 1234 reads 1/1234.
TEST(GridRules, PanelTexts) {
    EXPECT_EQ(linePanelText(1234), " Line: 1234");
    EXPECT_EQ(linePanelText(0, 1234), " Line: 1/1234");
    EXPECT_EQ(openedLinePanelText(5), "Line: 5");
    EXPECT_EQ(selectedPanelText(3), " Selected: 3");
    EXPECT_EQ(markedPanelText(0), " Marked: 0");
}

TEST(GridRules, FontSizeSteps) {
    struct {
        int (*step)(int);
        int from, to;
    } cases[] = {
        {shrinkGridFont, 9, 7},     {shrinkGridFont, 8, 7},       {shrinkGridFont, 7, 7},
        {shrinkGridFont, 10, 9},    {shrinkGridFont, 36, 28},     {enlargeGridFont, 48, 48},
        {enlargeGridFont, 7, 8},    {enlargeGridFont, 28, 36},    {enlargeGridFont, 13, 11},
        {shrinkGridFont, 13, 11},   {shrinkContextFont, 10, 8},   {shrinkContextFont, 11, 10},
        {shrinkContextFont, 7, 11}, {enlargeContextFont, 48, 48}, {enlargeContextFont, 8, 9},
    };
    // Traced from the cases: the grid steps stay at 7 and 48, turn 13 into 11 in either direction,
    // and step 36 and 28 into each other, while shrinking the context font from 7 gives 11.
    for (const auto& c : cases)
        EXPECT_EQ(c.step(c.from), c.to) << c.from;
}

// A step is taken only when its result stays in range; otherwise the position comes back
// unchanged. So 100 + 10 and 15 − 10 are refused, while 15 − 5 = 10 is allowed.
TEST(GridRules, KeywordPositionStaysInRange) {
    EXPECT_EQ(stepKeywordPosition(40, 10, true), 50);
    EXPECT_EQ(stepKeywordPosition(40, 5, false), 35);
    EXPECT_EQ(stepKeywordPosition(100, 10, true), 100);
    EXPECT_EQ(stepKeywordPosition(15, 10, false), 15);
    EXPECT_EQ(stepKeywordPosition(15, 5, false), 10);
}

// Up and down walk GridOnly, Split, OneRowGrid, ContextOnly and stop at their ends, which is
// exactly where the matching Enabled check is false.
TEST(PanelLayout, StepsAndSnapping) {
    using L = TLayoutMode;
    EXPECT_EQ(layoutUp(L::GridOnly), L::Split);
    EXPECT_EQ(layoutUp(L::Split), L::OneRowGrid);
    EXPECT_EQ(layoutUp(L::OneRowGrid), L::ContextOnly);
    EXPECT_EQ(layoutUp(L::ContextOnly), L::ContextOnly);
    EXPECT_EQ(layoutDown(L::ContextOnly), L::OneRowGrid);
    EXPECT_EQ(layoutDown(L::GridOnly), L::GridOnly);
    EXPECT_FALSE(layoutUpEnabled(L::ContextOnly));
    EXPECT_FALSE(layoutDownEnabled(L::GridOnly));
    EXPECT_TRUE(layoutUpEnabled(L::OneRowGrid) && layoutDownEnabled(L::OneRowGrid));

    // R = 20; M = 600 - 30 - 20 - 1 - 25 = 524.
    const TPanelMetrics m{.panel = 600,
                          .toolBar = 30,
                          .statusBar = 20,
                          .splitter = 4,
                          .contextToolBar = 25,
                          .rowHeight = 20};
    // With R = 20 and M = 524: anything below R, negatives included, snaps to ContextOnly; R to 39
    // gives OneRowGrid; exactly 2R gives GridOnly; 41 to M gives Split; and past M gives GridOnly
    // again.
    struct {
        int t;
        TLayoutMode mode;
    } cases[] = {{-3, L::ContextOnly}, {0, L::ContextOnly}, {19, L::ContextOnly},
                 {20, L::OneRowGrid},  {39, L::OneRowGrid}, {40, L::GridOnly},
                 {41, L::Split},       {524, L::Split},     {525, L::GridOnly}};
    for (const auto& c : cases)
        EXPECT_EQ(snapLayout(c.t, m), c.mode) << c.t;

    // Split takes the panel less toolbar, splitter and context toolbar (541), divides by 3 before
    // doubling, and so gets 180 * 2. OneRowGrid is 22 here, with a row height of 20.
    EXPECT_EQ(layoutGridHeight(L::GridOnly, m), 600 - 30 - 20 - 4 - 1);
    EXPECT_EQ(layoutGridHeight(L::Split, m), (600 - 30 - 4 - 25) / 3 * 2);  // 180 * 2
    EXPECT_EQ(layoutGridHeight(L::OneRowGrid, m), 22);
    EXPECT_EQ(layoutGridHeight(L::ContextOnly, m), 0);
}

TEST(LineDrawing, ColumnsOfKeywordCollocatesAndUnderline) {
    using K = TSortKey;
    THitRow row;
    row.collocateR[0] = "sat";
    row.collocateRStartPos[0] = 4;
    row.collocateL[1] = "the";
    row.collocateLStartPos[1] = -10;
    row.collocateL[4] = "far";
    row.collocateLStartPos[4] = -45;
    row.secondaryKeyword = "on\r\nit";
    row.secondaryKeywordLinePos = -20;

    // At position 40 the first byte is 60 and the keyword cell is 39. A collocate sits at the
    // keyword cell plus its start: 39 + 4 = 43 for 1R and 39 − 10 = 29 for 2L. Its level is the
    // index of the key that asked for it. The underline starts at 39 − 20 = 19, with the CR LF
    // counting as one cell.
    auto d = concordanceLineDrawing(row, 40, {K::Collocate1R, K::Collocate1R, K::Collocate2L});
    EXPECT_EQ(d.firstByte, 60u);
    EXPECT_EQ(d.keywordCell, 39);
    ASSERT_EQ(d.collocateCount, 2);  // the secondary key repeats the primary: drawn once
    EXPECT_EQ(d.collocates[0].level, 0);
    EXPECT_EQ(d.collocates[0].cell, 43);
    EXPECT_EQ(d.collocates[0].text, "sat");
    EXPECT_EQ(d.collocates[1].level, 2);
    EXPECT_EQ(d.collocates[1].cell, 29);
    ASSERT_TRUE(d.hasUnderline);
    EXPECT_EQ(d.underline.cell, 19);
    EXPECT_EQ(d.underline.length, 5);  // "on it"

    // 5L lies left of the visible part at P = 40 (40 - 45 < 2), and is shown at P = 100.
    d = concordanceLineDrawing(row, 40, {K::Collocate5L, K::PrimaryKeyword, K::Collocate5L});
    EXPECT_EQ(d.collocateCount, 0);
    // At position 100 the keyword cell is 99, so 5L at −45 lands in cell 54.
    d = concordanceLineDrawing(row, 100, {K::Collocate5L, K::None, K::None});
    EXPECT_EQ(d.firstByte, 0u);
    ASSERT_EQ(d.collocateCount, 1);
    EXPECT_EQ(d.collocates[0].cell, 54);

    // No underline for V = 0, for a position left of the view, or without the field.
    row.secondaryKeywordLinePos = 0;
    EXPECT_FALSE(concordanceLineDrawing(row, 40, {K::None, K::None, K::None}).hasUnderline);
    row.secondaryKeywordLinePos = -39;
    EXPECT_FALSE(concordanceLineDrawing(row, 40, {K::None, K::None, K::None}).hasUnderline);
    row.secondaryKeywordLinePos = 7;
    EXPECT_FALSE(concordanceLineDrawing(row, 40, {K::None, K::None, K::None}, false).hasUnderline);
}

TEST(LineDrawing, WordMarkUnderlineStandsUnderTheMarkedWord) {
    THitRow row;
    row.primaryKeyword = "at";
    row.collocateR[0] = "home";
    row.collocateRStartPos[0] = 3;
    row.collocateL[1] = "we";
    row.collocateLStartPos[1] = -7;
    // The keyword's mark starts under the keyword, a collocate's at its start position.
    struct TCase {
        TWordMarkSpot spot;
        // The spot's first number counts 5L to 1L, PK, 1R to 5R from 0, so 5 is the keyword, 6 is
        // 1R, 3 is 2L and 7 is 2R.
        int position, cell, length;
    } cases[] = {
        {{5, TWordMarkSpot::kPrimaryKeywordStart}, 40, 39, 2},
        {{6, 3}, 40, 42, 4},
        {{6, 3}, 10, 12, 4},
        {{3, -7}, 40, 32, 2},
        {{3, -7}, 10, 2, 2},
        {{3, -7}, 7, 0, 0},          // left of the cell: nothing
        {{7, 9}, 40, 0, 0},          // 2R holds no word: nothing
        {{6, INT64_MAX}, 40, 0, 0},  // starts no search writes: nothing
        {{6, INT64_MIN}, 40, 0, 0},
        {{6, 251}, 40, 0, 0},
    };
    for (const TCase& c : cases) {
        const auto u = wordMarkUnderline(row, c.position, c.spot);
        EXPECT_EQ(u.length, c.length) << c.spot.position << " at " << c.position;
        // The cell is position − 1 plus the spot's offset (9 + 3 = 12, 9 − 7 = 2). At position 7,
        // 6 − 7 falls below 0 and nothing is drawn. The cell is compared only when a length is
        // expected.
        if (c.length) {
            EXPECT_EQ(u.cell, c.cell) << c.spot.position << " at " << c.position;
        }
    }
}

// Positions that no search writes (a made-up document) draw nothing instead of overflowing a
// cell number; the sanitizer build catches an overflow here.
TEST(LineDrawing, ExtremePositionsDrawNothing) {
    using K = TSortKey;
    THitRow row;
    row.collocateR[0] = "far";
    row.secondaryKeyword = "x";
    for (const std::int64_t v :
         {INT64_MAX, INT64_MIN, std::int64_t{INT32_MAX}, std::int64_t{251}, std::int64_t{-251}}) {
        SCOPED_TRACE(v);
        row.collocateRStartPos[0] = v;
        row.secondaryKeywordLinePos = v;
        const auto d = concordanceLineDrawing(row, 100, {K::Collocate1R, K::None, K::None});
        EXPECT_EQ(d.collocateCount, 0);
        EXPECT_FALSE(d.hasUnderline);
    }
    // 250 still draws, in cell 99 + 250 = 349 for both the collocate and the underline. So among
    // the tried values, 250 is the largest drawn and 251 the first refused.
    row.collocateRStartPos[0] = 250;
    row.secondaryKeywordLinePos = 250;
    const auto d = concordanceLineDrawing(row, 100, {K::Collocate1R, K::None, K::None});
    ASSERT_EQ(d.collocateCount, 1);
    EXPECT_EQ(d.collocates[0].cell, 349);
    EXPECT_EQ(d.underline.cell, 349);
}

TEST(RtfWriter, EscapesTextAndWritesStyledRuns) {
    TRtfWriter latin(TTextEncoding::Latin1, {"Arial", 9, {}});
    const std::string text = "a{b}\\c\r\n\xE9t\xE9\tx\ny";
    const std::string rtf =
        latin.write(text, {{0, 1, true, TRtfColor{255, 0, 0}}, {8, 3, true, std::nullopt}});
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1252", 0), 0u);
    // RTF gives font sizes in half-points, so size 9 is written as fs18.
    EXPECT_NE(rtf.find("\\fs18"), std::string::npos);
    EXPECT_NE(rtf.find("{\\colortbl ;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}"),
              std::string::npos);
    // Traced: the first span is bold in colour 2, the red after the black of entry 1. Braces and
    // the backslash are escaped, and CR LF and a lone LF each become par. Bytes above 0x7F become
    // hex escapes, and the second span bolds the three bytes from byte 8.
    EXPECT_NE(rtf.find("\\b\\cf2 a\\b0\\cf1 \\{b\\}\\\\c\\par\r\n\\b \\'e9t\\'e9\\b0 \\tab x"
                       "\\par\r\ny}"),
              std::string::npos)
        << rtf;

    // Both bytes of a Shift-JIS character are escaped, whatever the trail byte is.
    TRtfWriter sjis(TTextEncoding::ShiftJIS, {"MS Gothic", 10, {}});
    const std::string jp = sjis.write("\x95\x5C{", {});
    EXPECT_NE(jp.find("\\ansicpg932"), std::string::npos);
    EXPECT_NE(jp.find("\\fcharset128"), std::string::npos);
    // The trail byte 0x5C, a backslash in ASCII, still comes out as a hex escape, and the brace
    // after the character is escaped as a brace.
    EXPECT_NE(jp.find("\\'95\\'5c\\{}"), std::string::npos) << jp;

    // UTF-8 text: a character as one \uN? however many bytes it takes; beyond U+FFFF as two
    // surrogates; the stand-in of an invalid byte as U+FFFD.
    TRtfWriter utf8(TTextEncoding::Utf8, {"Arial", 9, {}});
    const std::string u = utf8.write("caf\xC3\xA9 \xE2\x80\x9Cx\xE2\x80\x9D \xF0\x9F\x98\x80\x1A{",
                                     {{3, 2, true, std::nullopt}});
    EXPECT_NE(u.find("\\ansicpg1252"), std::string::npos);
    // Span bytes 3 and 4 are both bytes of é. Values above 32767 are written as signed 16-bit
    // numbers, so U+1F600 becomes the surrogates −10179 and −8704, and U+FFFD, written for the
    // 0x1A byte, becomes −3.
    EXPECT_NE(u.find("caf\\b \\u233?\\b0  \\u8220?x\\u8221? \\u-10179?\\u-8704?\\u-3?\\{}"),
              std::string::npos)
        << u;

    // A span over bytes 2 to 6 meets the window from byte 4 in bytes 4 to 6, giving start 0 and
    // length 3 within the window.
    const auto clipped = TRtfWriter::clipSpans({{2, 5, true, std::nullopt}}, 4, 10);
    ASSERT_EQ(clipped.size(), 1u);
    EXPECT_EQ(clipped[0].start, 0u);
    EXPECT_EQ(clipped[0].length, 3u);
}
