/*
 * Tests how TContextBlock turns corpus bytes around a keyword hit into display text, and tests
 * TContextMarker and TMarkHistory. The fromBytes cases show line ends normalised to CR LF, NUL
 * shown as a space, the keyword and an optional secondary keyword located as spans of the display
 * text, and the counts of bytes inserted before and between them. read loads the block around a
 * byte position from a file, and small helpers give the status text and the scroll line. The
 * marker tests cover word and case settings, alternatives, concepts from a TConceptTable built in
 * a temporary folder, and corpus encodings.
 */
#include <gtest/gtest.h>

#include "common/TextCodec.h"
#include "concordance/ContextBlock.h"
#include "concordance/ContextMarker.h"
#include "search/ConceptTable.h"
#include "support/TempDir.h"

using namespace corvex;

namespace {

// A TSpan indexes b.text, the converted display text, and not the original bytes.
std::string_view spanText(const TContextBlock& b, const TSpan& s) {
    return std::string_view(b.text).substr(s.start, s.length);
}

}  // namespace

TEST(ContextBlock, LineEndsBecomeCrLfAndTheKeywordIsFound) {
    // block holds the raw bytes and k0 the keyword's raw offset. display and keywordText are the
    // expected converted text and span text, and c is the expected number of bytes inserted before
    // the keyword. In "LF only" the two LFs before KEY each gain a CR, so c is 2 and the keyword
    // offset moves from 8 to 10.
    struct {
        const char* what;
        std::string block;
        std::size_t k0;
        std::string keyword;
        std::string display;
        std::string keywordText;
        std::int64_t c;
    } cases[] = {
        {"CR LF", "one\r\ntwo\r\nKEY x", 10, "KEY", "one\r\ntwo\r\nKEY x", "KEY", 0},
        {"LF only", "one\ntwo\nKEY x", 8, "KEY", "one\r\ntwo\r\nKEY x", "KEY", 2},
        // An LF after each CR, except after a CR that ends the block or precedes a CR.
        {"CR only", "one\rtwo\rKEY\r\rx\r", 8, "KEY", "one\r\ntwo\r\nKEY\r\r\nx\r", "KEY", 2},
        {"NUL is a space", std::string("a\0b KEY", 7), 4, "KEY", "a b KEY", "KEY", 0},
        {"across CR LF", "go New\r\nYork now", 3, "New York", "go New\r\nYork now", "New\r\nYork",
         0},
        {"across LF", "go\nNew\nYork now", 3, "New\nYork", "go\r\nNew\r\nYork now", "New\r\nYork",
         1},
        {"across CR", "go New\rYork now", 3, "New York", "go New\r\nYork now", "New\r\nYork", 0},
        {"keyword ending in its line break moves left", "a end.\r\nb", 2, "end. ", "a end.\r\nb",
         " end.", 0},
    };
    for (const auto& c : cases) {
        const auto b = TContextBlock::fromBytes(c.block, c.k0, c.keyword, "", 0);
        EXPECT_EQ(b.text, c.display) << c.what;
        EXPECT_EQ(spanText(b, b.keyword), c.keywordText) << c.what;
        EXPECT_EQ(b.insertedBefore, c.c) << c.what;
        // The keyword's display offset is its raw offset shifted by the bytes inserted before it.
        EXPECT_EQ(b.keywordOffset, c.k0 + static_cast<std::size_t>(c.c)) << c.what;
        EXPECT_TRUE(b.secondary.empty()) << c.what;
    }
}

// The secondary keyword is given by its raw offset relative to the keyword, here -30. The LF after
// "Once" and the two between cat and dog each gain a CR, so 3 bytes are inserted before dog. The
// two between give insertedBetween -2, signed like the offset because cat lies before dog.
TEST(ContextBlock, SecondaryKeywordBeforeTheKeywordAcrossLineEnds) {
    // "cat" starts 30 bytes before "dog", two LF line ends between them.
    const std::string between = "cat sat\nthere on the\nmat by ";
    // Checks the fixture's arithmetic: 28 bytes plus "xx" puts dog 30 bytes after cat.
    ASSERT_EQ(between.size(), 28u);
    const std::string block = "Once\nupon a time the " + between + "xxdog barked";
    const std::size_t q = block.find("cat");
    const std::size_t k0 = block.find("dog");
    ASSERT_EQ(k0 - q, 30u);
    const auto b = TContextBlock::fromBytes(block, k0, "dog", "cat", -30);
    EXPECT_EQ(spanText(b, b.keyword), "dog");
    EXPECT_EQ(spanText(b, b.secondary), "cat");
    EXPECT_EQ(b.insertedBefore, 3);
    EXPECT_EQ(b.insertedBetween, -2);

    // After the keyword, with a CR-only line end between.
    const auto after = TContextBlock::fromBytes("dog ran\rto the cat.", 0, "dog", "cat", 15);
    EXPECT_EQ(spanText(after, after.secondary), "cat");
    // The CR-only line end between dog and cat gains an LF, which shifts cat by one.
    EXPECT_EQ(after.insertedBetween, 1);

    // A secondary keyword outside the block has no highlight.
    const auto outside = TContextBlock::fromBytes("xx dog", 3, "dog", "cat", -40);
    EXPECT_TRUE(outside.secondary.empty());
    EXPECT_EQ(spanText(outside, outside.keyword), "dog");
}

// The corpus is 1000 bytes of space-separated words without line ends, so the block's text is as
// long as the bytes read. In the cases, pos is the hit and scope the block size. Half the scope,
// rounded down, is taken before the hit. Hit 700 with scope 500 starts at 450, and with scope 1000
// starts at 200 but only 800 bytes remain. Hit 100 with scope 500 is clamped to 0, and scope 201
// gives a half of 100, which also starts at 0.
TEST(ContextBlock, ReadsTheBlockAroundTheHit) {
    test::TTempDir dir;
    std::string content;
    for (int i = 0; content.size() < 1000; ++i)
        content += "w" + std::to_string(i) + " ";
    content.resize(1000);
    content.replace(100, 3, "KEY");
    content.replace(700, 3, "HIT");
    const auto file = dir.write("corpus.txt", content);

    struct {
        std::int64_t pos, scope, start;
        std::size_t k0, size;
        const char* keyword;
    } cases[] = {
        {100, 500, 0, 100, 500, "KEY"},  // near the start: the block begins at 0
        {700, 500, 450, 250, 500, "HIT"},
        {700, 1000, 200, 500, 800, "HIT"},  // fewer bytes at the end of the file
        {100, 201, 0, 100, 201, "KEY"},     // H = 100: P >= H
    };
    for (const auto& c : cases) {
        TContextRequest req;
        req.file = file;
        req.scope = c.scope;
        req.keywordBytePos = c.pos;
        req.primaryKeyword = c.keyword;
        const auto b = TContextBlock::read(req);
        EXPECT_TRUE(b.fileRead);
        EXPECT_EQ(b.blockStart, c.start) << c.pos << "/" << c.scope;
        EXPECT_EQ(b.keywordInBlock, c.k0) << c.pos << "/" << c.scope;
        EXPECT_EQ(b.text.size(), c.size) << c.pos << "/" << c.scope;
        EXPECT_EQ(spanText(b, b.keyword), c.keyword) << c.pos << "/" << c.scope;
    }

    // A missing file is reported through fileRead, with an empty text and keyword span and no
    // exception.
    TContextRequest missing;
    missing.file = dir / "gone.txt";
    missing.keywordBytePos = 5;
    missing.primaryKeyword = "x";
    const auto b = TContextBlock::read(missing);
    EXPECT_FALSE(b.fileRead);
    EXPECT_TRUE(b.text.empty());
    EXPECT_TRUE(b.keyword.empty());
}

TEST(ContextBlock, StatusTextAndScrollTarget) {
    // The path and the line number in parentheses are padded by single spaces.
    EXPECT_EQ(contextStatusText("/c/a.txt", 12), " /c/a.txt (12) ");
    EXPECT_EQ(lineOfOffset("a\r\nb\rc\nd", 7), 3u);
    // The cases fit a step back of (lines - 1) / 2, clamped at 0: 10 lines step back 4, 1 line
    // steps back none.
    EXPECT_EQ(contextScrollTopLine(20, 10), 16u);  // 10 lines: back by 4
    EXPECT_EQ(contextScrollTopLine(2, 10), 0u);
    EXPECT_EQ(contextScrollTopLine(5, 1), 5u);
}

namespace {

// Turns the marked spans into substrings so failures print readable text.
std::vector<std::string> markedTexts(const TContextMarker& m, std::string_view mark,
                                     std::string_view text) {
    std::vector<std::string> out;
    for (const TSpan& s : m.markSpans(mark, text))
        out.emplace_back(text.substr(s.start, s.length));
    return out;
}

}  // namespace

TEST(ContextMarker, MarksWordsCaseInsensitively) {
    test::TTempDir dir;
    TContextMarker marker(dir.path());
    const std::string text = "The cat. there the other\r\nthe,the\r\nTHE";
    using V = std::vector<std::string>;

    // As word, case-insensitive (the start settings): "there" and "other" are not marked, and
    // one comma serves the two words beside it.
    EXPECT_EQ(markedTexts(marker, "the", text), (V{"The", "the", "the", "the", "THE"}));
    // The matches are The at 0, the at 15, the at 26 after the CR LF, the at 30 after the comma,
    // and THE at 35.
    const auto spans = marker.markSpans("the", text);
    ASSERT_EQ(spans.size(), 5u);
    EXPECT_EQ(spans[0], (TSpan{0, 3}));
    EXPECT_EQ(spans[1], (TSpan{15, 3}));
    EXPECT_EQ(spans[2], (TSpan{26, 3}));
    EXPECT_EQ(spans[3], (TSpan{30, 3}));

    // Case-sensitive matching keeps only the three lower-case words.
    marker.setCaseInsensitive(false);
    EXPECT_EQ(markedTexts(marker, "the", text), (V{"the", "the", "the"}));

    marker.setAsWord(false);
    marker.setCaseInsensitive(true);
    // Without word mode the substrings in "there" and "other" are marked too, giving 7 matches.
    EXPECT_EQ(markedTexts(marker, "the", text).size(), 7u);  // "there" and "other" too

    // Alternatives stay inside the word boundaries.
    marker.setAsWord(true);
    EXPECT_EQ(markedTexts(marker, "cat|other", text), (V{"cat", "other"}));
}

TEST(ContextMarker, ExpandsConceptsAndFailsSilently) {
    test::TTempDir dir;
    {
        // The table is destroyed at the closing brace, before the marker is built on the same
        // folder.
        TConceptTable table;
        table.open(dir.path());
        table.insert({"Art", "", "the\r\na"});
    }
    TContextMarker marker(dir.path());
    using V = std::vector<std::string>;
    // The concept's lines the and a become alternatives matched as whole words regardless of case,
    // so the a inside cat is skipped.
    EXPECT_EQ(markedTexts(marker, "@Art", "A cat and the dog"), (V{"A", "the"}));
    // An unknown concept, an unbalanced parenthesis and an empty mark all give no spans and throw
    // nothing.
    EXPECT_TRUE(marker.markSpans("@Missing", "A cat").empty());
    EXPECT_TRUE(marker.markSpans("(unclosed", "(unclosed").empty());
    EXPECT_TRUE(marker.markSpans("", "text").empty());

    // A dictionary that cannot be opened is a failed expansion too.
    test::TTempDir empty;
    EXPECT_TRUE(TContextMarker(empty / "nowhere").markSpans("@Art", "the").empty());
}

TEST(ContextMarker, ReadsTheTextByItsEncoding) {
    test::TTempDir dir;
    {
        TConceptTable table;
        table.open(dir.path());
        table.insert({"caf\xe9", "", "caf\xe9\r\ntea"});
    }
    TContextMarker marker(dir.path());
    using V = std::vector<std::string>;
    const auto L = TTextEncoding::Latin1;
    const auto S = TTextEncoding::ShiftJIS;
    const auto sj = [](const char* utf8) { return utf8ToBytes(utf8, TTextEncoding::ShiftJIS); };
    // mark and text are bytes in the corpus encoding, and sj converts UTF-8 literals to Shift-JIS.
    // In the Latin-1 cases the upper-case byte \xC9 matches \xE9 under the case fold, and
    // \xe9t\xe9s is not marked because the word continues.
    struct {
        TTextEncoding encoding;
        std::string mark, text;
        V marked;
        bool japaneseWords = false;
    } cases[] = {
        // Latin-1: 0xE9 is a letter of its own, and a word after it is found.
        {L, "caf\xe9", "Un caf\xe9, un CAF\xc9.", {"caf\xe9", "CAF\xc9"}},
        {L, "\xe9t\xe9", "l'\xe9t\xe9 \xe9t\xe9s", {"\xe9t\xe9"}},
        {L, "@caf\xe9|black", "black tea, caf\xe9", {"black", "tea", "caf\xe9"}},
        // Shift-JIS: the fold leaves characters whole, so ア (83 41) marks no ヂ (83 61).
        {S, "\x83\x41", "\x83\x61 \x83\x41", {"\x83\x41"}},
        {S, "cat", "a CAT\x82\xcd", {"CAT"}},
        // Every double-byte character is a boundary of the byte rule; by character a kana is a
        // word character and 、 is none, so ファイル glued to この is no word.
        {S, sj("ファイル"), sj("このファイル、ファイル。"), {sj("ファイル"), sj("ファイル")}},
        {S, sj("ファイル"), sj("このファイル、ファイル。"), {sj("ファイル")}, true},
        {S, sj("ソ"), sj("ソ　表ソ ソー"), {sj("ソ")}, true},
    };
    for (const auto& c : cases) {
        // The settings stay on the marker from case to case, so each case sets both.
        marker.setTextEncoding(c.encoding);
        marker.setJapaneseWords(c.japaneseWords);
        EXPECT_EQ(markedTexts(marker, c.mark, c.text), c.marked) << c.mark;
    }
}

// The history holds at most ten entries, most recent first. After s0 to s11 are added, s0 and s1
// have fallen off and s2 is last. Re-adding s5 moves it to the front without duplicating it, and
// an empty mark is ignored.
TEST(ContextMarker, HistoryKeepsTenMostRecentFirst) {
    TMarkHistory h;
    for (int i = 0; i < 12; ++i)
        h.add("s" + std::to_string(i));
    ASSERT_EQ(h.entries().size(), 10u);
    EXPECT_EQ(h.entries().front(), "s11");
    EXPECT_EQ(h.entries().back(), "s2");
    h.add("s5");
    EXPECT_EQ(h.entries().front(), "s5");
    EXPECT_EQ(h.entries().size(), 10u);
    EXPECT_EQ(std::count(h.entries().begin(), h.entries().end(), "s5"), 1);
    h.add("");
    EXPECT_EQ(h.entries().front(), "s5");
}
