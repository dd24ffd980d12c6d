/*
 * Tests TCollocationTable against four fixed hit lines. fullCount splits each line's left and
 * right context into words, folds them for the encoding, and counts each distinct word at its
 * distance from the keyword; recount re-sums the totals for another range from those kept counts.
 * Dictionaries set the excluded and included flags. Filter and sort choose which rows display()
 * lists and in what order, and deleteDisplayRows and columnSum work on that displayed order. Cell
 * texts, captions, count formatting and the per-encoding fold are checked last.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "analysis/CollocationTable.h"
#include "analysis/LineFixture.h"
#include "analysis/WordDictionary.h"
#include "support/TempDir.h"

using namespace corvex;
using namespace corvex::testing;
using TCol = TCollocationTable::TColumn;
using TCounts = std::array<std::int32_t, 11>;

namespace {

// Four lines of "cat" (one "dog"); the words by position:
//   5L  4L  3L  2L  1L  | PK  | 1R  2R  3R  4R
//   the old man saw a   | cat | on  the mat
//                   The | Cat | The end
//                   big | dog |
//                   a   | CAT | sat on  a   MAT
std::vector<THitRow> catLines() {
    // Each line() takes left context, keyword and right context; the third line's empty right
    // context adds no word at any right position.
    return {line("the old man saw a", "cat", "on the mat"), line("The", "Cat", "The end"),
            line("big", "dog", ""), line("a", "CAT", "sat on a MAT")};
}

// Linear search by folded word; the deletion test checks for the null result of a missing word.
const TCollocationRow* rowOf(const TCollocationTable& t, std::string_view word) {
    for (const auto& r : t.rows())
        if (r.word == word) return &r;
    return nullptr;
}

std::vector<std::string> shownWords(const TCollocationTable& t) {
    std::vector<std::string> out;
    // display() holds indices into rows(), so this gives the words in the current filter and sort
    // order rather than in row order.
    for (std::size_t i : t.display())
        out.push_back(t.rows()[i].word);
    return out;
}

}  // namespace

TEST(CollocationTable, CountsFoldedWordsAtEveryPosition) {
    const auto rows = catLines();
    TCollocationTable t;
    // A new table is closed until a count succeeds.
    EXPECT_FALSE(t.isOpen());
    ASSERT_TRUE(t.fullCount(TRowLines(rows), TPositionRange::of(5), nullptr, nullptr));
    EXPECT_TRUE(t.isOpen());

    struct Case {
        const char* word;
        TCounts counts;
        int leftMax, rightMax;
    };
    // counts runs from 5L at index 0 through 1L at 4, PK at 5 and 1R at 6 to 5R at 10. leftMax and
    // rightMax are the largest count on that side, or -1 when the word never stands there: "a"
    // stands twice at 1L and once at 3R, so 2 and 1.
    const Case cases[] = {
        {"a", {0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0}, 2, 1},
        {"big", {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}, 1, -1},
        {"cat", {0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0}, -1, -1},  // cat, Cat and CAT as keyword
        {"dog", {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, -1, -1},
        {"end", {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, -1, 1},
        {"man", {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, 1, -1},
        {"mat", {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0}, -1, 1},
        {"old", {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, -1},
        {"on", {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0}, -1, 1},
        {"sat", {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, -1, 1},
        {"saw", {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 1, -1},
        {"the", {1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0}, 1, 1},  // The at 1L and 1R of one line
    };
    // One row per distinct word, no row for the empty positions, IDs in byte order.
    ASSERT_EQ(t.rows().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.word);
        const TCollocationRow& r = t.rows()[i];
        EXPECT_EQ(r.word, c.word);
        // IDs start at 1 and follow the byte order of the rows.
        EXPECT_EQ(r.id, static_cast<std::int64_t>(i) + 1);
        EXPECT_EQ(r.counts, c.counts);
        EXPECT_EQ(r.leftMax, c.leftMax);
        EXPECT_EQ(r.rightMax, c.rightMax);
        EXPECT_FALSE(r.excluded);
        EXPECT_FALSE(r.included);
    }
}

TEST(CollocationTable, TotalsFollowTheRangeOnCountAndOnRecount) {
    struct Case {
        int k;
        const char* word;
        int left, right, total;
    };
    // Totals leave out positions beyond k, and total adds the keyword count: with k=4 "the" loses
    // its 5L hit (left 1, right 1R+2R=2, total 3), and "cat", found only as keyword, totals 3 even
    // at k=1.
    const Case cases[] = {
        {5, "the", 2, 2, 4}, {4, "the", 1, 2, 3}, {2, "the", 1, 2, 3}, {1, "the", 1, 1, 2},
        {5, "mat", 0, 2, 2}, {3, "mat", 0, 1, 1}, {2, "mat", 0, 0, 0}, {1, "cat", 0, 0, 3},
        {5, "a", 2, 1, 3},   {2, "a", 2, 0, 2},   {1, "on", 0, 1, 1},
    };
    const auto rows = catLines();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.k) + " " + c.word);
        TCollocationTable counted;
        counted.fullCount(TRowLines(rows), TPositionRange::of(c.k), nullptr, nullptr);
        TCollocationTable recounted;
        // The table is counted first with the mirrored range (1 when k is 5, 5 when k is 1) and
        // then recounted. This shows the counts array keeps every position whatever the range, and
        // that recount only re-sums the totals.
        recounted.fullCount(TRowLines(rows), TPositionRange::of(5 - c.k + 1), nullptr, nullptr);
        recounted.recount(TPositionRange::of(c.k));
        for (const TCollocationTable* t : {&counted, &recounted}) {
            const TCollocationRow* r = rowOf(*t, c.word);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->totalLeft, c.left);
            EXPECT_EQ(r->totalRight, c.right);
            EXPECT_EQ(r->total, c.total);
        }
    }
}

TEST(CollocationTable, FoldsLatin1LettersAndSkipsKeywordDistanceValues) {
    const std::vector<THitRow> rows = {
        line("", "\xC9T\xC9",
             "Stra\xDF"
             "e"),  // ÉTÉ, Straße
        line("", "\xE9t\xE9",
             "STRA\xDF"
             "E"),
        line("", "the Keyword Distance: 2 (COUNT=5)", "x"),
        line("", "x", "-"),
    };
    TCollocationTable t;
    t.fullCount(TRowLines(rows), TPositionRange::of(5), nullptr, nullptr);
    // The third line's keyword yields no row and the lone "-" yields none, so only three words
    // remain; byte order puts the 0xE9 word after "x".
    std::vector<std::string> words;
    for (const auto& r : t.rows())
        words.push_back(r.word);
    // ß (0xDF) is not folded; "x" stands once at PK and once at 1R.
    EXPECT_EQ(words, (std::vector<std::string>{"stra\xDF"
                                               "e",
                                               "x", "\xE9t\xE9"}));
    // ÉTÉ and été fold to one row, counted twice as keyword.
    EXPECT_EQ(rowOf(t, "\xE9t\xE9")->counts[5], 2);
    EXPECT_EQ(rowOf(t,
                    "stra\xDF"
                    "e")
                  ->counts[6],
              2);
    EXPECT_EQ(rowOf(t, "x")->total, 2);
}

TEST(CollocationTable, WithoutLinesNothingChanges) {
    const auto rows = catLines();
    TCollocationTable t;
    t.fullCount(TRowLines(rows), TPositionRange::of(5), nullptr, nullptr);
    const std::vector<THitRow> none;
    // An empty line set makes fullCount return false and leaves the earlier rows and totals as
    // they were.
    EXPECT_FALSE(t.fullCount(TRowLines(none), TPositionRange::of(1), nullptr, nullptr));
    EXPECT_EQ(t.rows().size(), 12u);
    EXPECT_EQ(rowOf(t, "the")->total, 4);
}

TEST(CollocationTable, DictionaryFlagsMatchFoldedWordsExactly) {
    test::TTempDir home;
    home.write("Dictionaries/stop.cvd", "The\r\nof\r\na\r\non\r\n");
    home.write("Dictionaries/keep.cvd", "cat\r\nmat\r\non\r\n");
    TWordDictionary stop, keep;
    stop.load(home.path(), "stop.cvd");
    keep.load(home.path(), "keep.cvd");
    const auto rows = catLines();
    TCollocationTable t;
    // A word listed in both files, "on", carries both flags.
    t.fullCount(TRowLines(rows), TPositionRange::of(5), &keep, &stop);
    EXPECT_FALSE(rowOf(t, "the")->excluded);  // the line "The" never matches
    EXPECT_TRUE(rowOf(t, "a")->excluded);
    EXPECT_TRUE(rowOf(t, "on")->excluded);
    EXPECT_TRUE(rowOf(t, "on")->included);
    EXPECT_TRUE(rowOf(t, "cat")->included);
    EXPECT_FALSE(rowOf(t, "dog")->included);

    struct Case {
        TSheetFilter filter;
        std::vector<std::string> words;
    };
    // Sorting by word first makes each filtered list come out alphabetically.
    t.sortBy(TCol::ColWord, TSortLanguage::English, TTextEncoding::Latin1);
    const Case cases[] = {
        {TSheetFilter::OnlyIncluded, {"cat", "mat", "on"}},
        {TSheetFilter::OnlyExcluded, {"a", "on"}},
        {TSheetFilter::AllExceptIncluded,
         {"a", "big", "dog", "end", "man", "old", "sat", "saw", "the"}},
        {TSheetFilter::AllExceptExcluded,
         {"big", "cat", "dog", "end", "man", "mat", "old", "sat", "saw", "the"}},
    };
    for (const Case& c : cases) {
        t.setFilter(c.filter);
        EXPECT_EQ(shownWords(t), c.words);
    }
    // Footers sum the rows shown.
    t.setFilter(TSheetFilter::OnlyIncluded);
    EXPECT_EQ(t.columnSum(TCol::ColTotal), 3 + 2 + 2);
    t.setFilter(TSheetFilter::All);
    EXPECT_EQ(t.rows().size(), t.display().size());
    // With every row shown, the PK footer is cat's 3 plus dog's 1.
    EXPECT_EQ(t.columnSum(TCol::ColPosition + 5), 4);  // PK
    // A recount keeps the flags.
    t.recount(TPositionRange::of(1));
    EXPECT_TRUE(rowOf(t, "a")->excluded);
    EXPECT_TRUE(rowOf(t, "cat")->included);
}

TEST(CollocationTable, SortsNumbersDescendingAndWordsByCollation) {
    const std::vector<THitRow> rows = {
        line("etz", "k", "Ab"),
        line("eta", "k", "ab"),
        line("\xC9T\xC9", "k", "etz"),
        line("zz", "k", "ab"),
    };
    TCollocationTable t;
    // Folded, "ab" stands three times at 1R, "etz" once at 1L and once at 1R, and "k" four times
    // as keyword. eta, zz and été stand once each, a tie that byte order breaks in the start
    // order.
    t.fullCount(TRowLines(rows), TPositionRange::of(5), nullptr, nullptr);
    // The start: Total descending, equal totals in word order.
    EXPECT_EQ(shownWords(t),
              (std::vector<std::string>{"k", "ab", "etz", "eta", "zz", "\xE9t\xE9"}));
    EXPECT_EQ(t.sortColumn(), TCol::ColTotal);
    EXPECT_TRUE(t.sortIsNumeric());
    // Word: ascending, é beside e rather than after z.
    ASSERT_TRUE(t.sortBy(TCol::ColWord, TSortLanguage::French, TTextEncoding::Latin1));
    EXPECT_FALSE(t.sortIsNumeric());
    EXPECT_EQ(shownWords(t),
              (std::vector<std::string>{"ab", "eta", "\xE9t\xE9", "etz", "k", "zz"}));
    // 1L descending.
    t.sortBy(TCol::ColPosition + 4, TSortLanguage::English, TTextEncoding::Latin1);
    // In the 1L column etz, eta, été and zz have 1 each and ab and k have 0. Ties fall back to
    // byte order, not to the French word order just used, so été comes after zz.
    EXPECT_EQ(shownWords(t).front(), "eta");
    EXPECT_EQ(shownWords(t),
              (std::vector<std::string>{"eta", "etz", "zz", "\xE9t\xE9", "ab", "k"}));
    // The No column cannot be sorted on: sortBy returns false.
    EXPECT_FALSE(t.sortBy(TCol::ColNo, TSortLanguage::English, TTextEncoding::Latin1));
    t.resetSort();
    // resetSort brings back the Total-descending start, where "k" leads.
    EXPECT_EQ(shownWords(t).front(), "k");
}

TEST(CollocationTable, DeletesRowsAtGridPositions) {
    const auto rows = catLines();
    TCollocationTable t;
    t.fullCount(TRowLines(rows), TPositionRange::of(5), nullptr, nullptr);
    // Grid order: the (4), a (3), cat (3), mat, on ...
    ASSERT_EQ(shownWords(t)[0], "the");
    ASSERT_EQ(shownWords(t)[2], "cat");
    // deleteDisplayRows takes positions in the displayed grid, not indices into rows(). Both
    // positions refer to the grid before either row goes, so removing "the" does not shift
    // position 2 off "cat".
    t.deleteDisplayRows({0, 2});
    EXPECT_EQ(t.rows().size(), 10u);
    EXPECT_EQ(rowOf(t, "the"), nullptr);
    EXPECT_EQ(rowOf(t, "cat"), nullptr);
    EXPECT_EQ(shownWords(t)[0], "a");
    EXPECT_EQ(t.columnSum(TCol::ColPosition + 5), 1);  // only dog is left at PK
}

TEST(CollocationTable, CellTextsAndCountFormat) {
    const auto rows = catLines();
    TCollocationTable t;
    t.fullCount(TRowLines(rows), TPositionRange::of(5), nullptr, nullptr);
    const TCollocationRow& the = *rowOf(t, "the");
    EXPECT_EQ(t.cellText(the, TCol::ColWord), "the");
    EXPECT_EQ(t.cellText(the, TCol::ColTotal), "4");
    EXPECT_EQ(t.cellText(the, TCol::ColPosition), "1");
    EXPECT_EQ(t.cellText(the, TCol::ColExcluded), "False");
    // The No column takes no text from the row.
    EXPECT_EQ(t.cellText(the, TCol::ColNo), "");
    EXPECT_EQ(std::string(TCollocationTable::caption(TCol::ColTotalLeft)), "Total L");
    EXPECT_EQ(std::string(TCollocationTable::caption(TCol::ColPosition + 5)), "PK");
    EXPECT_EQ(std::string(TCollocationTable::caption(TCol::ColRightMax)), "RightMax");

    struct Case {
        std::int64_t value;
        const char* text;
    };
    for (const Case c : {Case{0, "0"}, Case{7, "7"}, Case{999, "999"}, Case{1000, "1,000"},
                         Case{123456, "123,456"}, Case{1234567, "1,234,567"}})
        EXPECT_EQ(formatCount(c.value), c.text);
}

TEST(CollocationTable, FoldsOnlyAsciiLettersOfAShiftJisDocument) {
    struct Case {
        std::string value;
        TTextEncoding encoding;
        std::string folded;
    };
    // Under ShiftJIS only ASCII letter bytes fold, and the byte after a lead byte stays as it is.
    // Under Latin1 every byte goes through the fold, so the same bytes change.
    const Case cases[] = {
        {"\x94\x4C", TTextEncoding::ShiftJIS, "\x94\x4C"},  // 猫 keeps its trail byte
        {"\x83\x41"
         "ABC",
         TTextEncoding::ShiftJIS,
         "\x83\x41"
         "abc"},
        {"\xC0\xDE", TTextEncoding::ShiftJIS, "\xC0\xDE"},  // half-width katakana
        {"\x94\x4C", TTextEncoding::Latin1, "\x94\x6C"},    // the table, byte by byte
        {"\xC0\xDE"
         "A",
         TTextEncoding::Latin1,
         "\xE0\xFE"
         "a"},
    };
    for (const Case& c : cases) {
        std::string w = c.value;
        foldCountedWord(w, c.encoding);
        EXPECT_EQ(w, c.folded);
    }
    const std::vector<THitRow> rows = {line("", "\x94\x4C", "ABC"), line("", "\x94\x4C", "abc")};
    TCollocationTable t;
    // Counted as ShiftJIS, "ABC" and "abc" merge, and the keyword row counts both lines at PK;
    // "abc" sorts first by its lower first byte.
    t.fullCount(TRowLines(rows, TTextEncoding::ShiftJIS), TPositionRange::of(5), nullptr, nullptr);
    ASSERT_EQ(t.rows().size(), 2u);
    EXPECT_EQ(t.rows()[0].word, "abc");
    EXPECT_EQ(t.rows()[1].word, "\x94\x4C");
    EXPECT_EQ(t.rows()[1].counts[5], 2);
}
