/*
 * Checks the count table behind the aggregate pane: word and pattern counts over hit lines,
 * dictionary filters, the hundred-tick limit, sorting and copying, and the count request and
 * choice that feed it. Each test builds lines with the fixture, runs a count, then reads the
 * displayed rows in display order through shown().
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "analysis/AggregateChoice.h"
#include "analysis/AggregateTable.h"
#include "analysis/LineFixture.h"
#include "support/TempDir.h"

using namespace corvex;
using namespace corvex::testing;

namespace {

using TCounts = std::vector<std::pair<std::string, int>>;

TCounts shown(const TCountTable& t) {
    TCounts out;
    for (std::size_t i = 0; i < t.display().size(); ++i)
        out.emplace_back(t.displayRow(i).pattern, t.displayRow(i).count);
    return out;
}

// Position indexes: 2L = 3, 1L = 4, PK = 5, 1R = 6, 2R = 7.
constexpr int k2L = 3, k1L = 4, kPK = 5, k1R = 6, k2R = 7;

const std::filesystem::path kNoFolder = "/nonexistent-program-folder";

}  // namespace

TEST(AggregateTable, WordCountAddsEveryListedPositionOfEveryLine) {
    // Words are folded to lower case, and a "-" or empty position adds nothing.
    std::vector<THitRow> rows = {
        line("of the", "cat", "The end"),  // "the" at 1L and 1R: counted twice
        line("on", "Cat", "sat"),
        line("", "cat", "-"),
        line("in", "cat", "lost"),
    };
    // A "Keyword Distance" value ends the line's turn: the positions after it are not read.
    rows[3].collocateL[0] = "Keyword Distance 2";
    // One table serves all three counts, and each wordCount replaces the last. At 1L and 1R the
    // first line gives the twice and the second gives on and sat. The third gives nothing, and the
    // fourth stops at its 1L before 1R, so lost is left out: 2 + 1 + 1 = 4.
    TAggregateTable t;
    ASSERT_TRUE(t.wordCount(TRowLines(rows), {k1L, k1R}, TWordSets()));
    // Rows show by count, highest first, with ties in ascending byte order.
    EXPECT_EQ(shown(t), (TCounts{{"the", 2}, {"on", 1}, {"sat", 1}}));
    EXPECT_EQ(t.total(), 4);
    EXPECT_EQ(t.itemCaption(), std::string("Word"));

    // With all five positions the first line gives 5 words, the second 3 and the third cat. The
    // fourth gives none: its 2L is empty and its 1L stops it before PK. That makes 9.
    ASSERT_TRUE(t.wordCount(TRowLines(rows), {k2L, k1L, kPK, k1R, k2R}, TWordSets()));
    EXPECT_EQ(shown(t),
              (TCounts{{"cat", 3}, {"the", 2}, {"end", 1}, {"of", 1}, {"on", 1}, {"sat", 1}}));
    EXPECT_EQ(t.total(), 9);
    // Listed in another order, the fourth line's PK and 1R are read before its 1L.
    ASSERT_TRUE(t.wordCount(TRowLines(rows), {kPK, k1R, k1L}, TWordSets()));
    // With PK first, cat comes from all four lines, and the fourth line adds lost before its 1L
    // stops it.
    EXPECT_EQ(shown(t), (TCounts{{"cat", 4}, {"the", 2}, {"lost", 1}, {"on", 1}, {"sat", 1}}));
}

TEST(AggregateTable, PatternCountJoinsTheSpanAndDropsLinesWithAnEmptyPosition) {
    const std::vector<THitRow> rows = {
        line("in", "The", "end"),  line("in", "the", "End"),
        line("-", "the", "end"),    // an empty position adds no pattern
        line("at", "the", "door"),  // … and the next line is counted as usual
        line("zz", "top", "zz"),    // last in byte order, once
    };
    TAggregateTable t;
    // "in The end" and "in the End" fold to one pattern counted 2, and the line with "-" at 1L is
    // dropped.
    ASSERT_TRUE(t.patternCount(TRowLines(rows), {k1L, kPK, k1R}));
    EXPECT_EQ(shown(t), (TCounts{{"in the end", 2}, {"at the door", 1}, {"zz top zz", 1}}));
    EXPECT_EQ(t.itemCaption(), std::string("Pattern"));
    EXPECT_EQ(t.total(), 4);

    // A pattern over eleven positions keeps every byte, far past a word field.
    const std::vector<THitRow> longRows = {
        line("alpha bravo charlie delta echo", "foxtrot", "golf hotel india juliet kilo")};
    // Indexes 0 to 10 run from 5L to 5R, and the words are joined with single spaces in position
    // order.
    ASSERT_TRUE(t.patternCount(TRowLines(longRows), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(
        shown(t),
        (TCounts{{"alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo", 1}}));

    // Without a line nothing changes.
    const std::vector<THitRow> none;
    EXPECT_FALSE(t.patternCount(TRowLines(none), {kPK}));
    EXPECT_EQ(t.display().size(), 1u);
    // No line with every position gives an empty, open table.
    ASSERT_TRUE(t.patternCount(TRowLines(rows), {0}));
    EXPECT_TRUE(t.isOpen());
    EXPECT_TRUE(t.display().empty());
}

TEST(AggregateTable, FilterItemsFollowTheDictionariesOfTheLastWordCount) {
    test::TTempDir home;
    home.write("Dictionaries/keep.cvd", "cat\r\nsat\r\n");
    home.write("Dictionaries/stop.cvd", "the\r\n");
    // Counted at 1L, PK and 1R: the 3, cat 2, and a, dog, ran and sat once each, 9 in all.
    const std::vector<THitRow> rows = {line("the", "cat", "sat"), line("the", "dog", "ran"),
                                       line("a", "cat", "the")};
    const TRowLines lines(rows);
    TAggregateTable t;
    TCountRequest words{TCountKind::Word, {k1L, kPK, k1R}, {}};

    // With no dictionary chosen only All is offered, and setFilter refuses any other filter by
    // returning false.
    ASSERT_TRUE(t.run(words, lines, home.path()));
    EXPECT_TRUE(t.filterAvailable(TSheetFilter::All));
    for (TSheetFilter f : {TSheetFilter::OnlyIncluded, TSheetFilter::AllExceptIncluded,
                           TSheetFilter::OnlyExcluded, TSheetFilter::AllExceptExcluded}) {
        EXPECT_FALSE(t.filterAvailable(f));
        EXPECT_FALSE(t.setFilter(f));
    }

    // Both dictionaries are now on: keep.cvd gives cat and sat as included words, stop.cvd gives
    // the as excluded.
    words.dictionaries = {true, "keep.cvd", true, "stop.cvd"};
    ASSERT_TRUE(t.run(words, lines, home.path()));
    EXPECT_EQ(t.total(), 9);
    const struct {
        TSheetFilter filter;
        TCounts counts;
    } cases[] = {
        {TSheetFilter::OnlyIncluded, {{"cat", 2}, {"sat", 1}}},
        {TSheetFilter::OnlyExcluded, {{"the", 3}}},
        {TSheetFilter::AllExceptIncluded, {{"the", 3}, {"a", 1}, {"dog", 1}, {"ran", 1}}},
        {TSheetFilter::AllExceptExcluded,
         {{"cat", 2}, {"a", 1}, {"dog", 1}, {"ran", 1}, {"sat", 1}}},
    };
    // A filter changes both the shown rows and total(), which sums only the shown counts:
    // OnlyIncluded gives 2 + 1 = 3.
    for (const auto& c : cases) {
        EXPECT_TRUE(t.setFilter(c.filter));
        EXPECT_EQ(shown(t), c.counts);
        int total = 0;
        for (const auto& [w, n] : c.counts)
            total += n;
        EXPECT_EQ(t.total(), total);
    }
    // A new count shows everything again; a pattern count offers no dictionary filter.
    TCountRequest patterns{TCountKind::Pattern, {k1L, kPK}, {}};
    // 1L and PK give three patterns once each, so they show in byte order, with "a cat" first.
    ASSERT_TRUE(t.run(patterns, lines, home.path()));
    EXPECT_EQ(t.filter(), TSheetFilter::All);
    EXPECT_FALSE(t.filterAvailable(TSheetFilter::OnlyIncluded));
    EXPECT_FALSE(t.filterAvailable(TSheetFilter::OnlyExcluded));
    EXPECT_EQ(shown(t), (TCounts{{"a cat", 1}, {"the cat", 1}, {"the dog", 1}}));

    // An unreadable dictionary stops the count before the table changes; a closed table takes
    // no filter.
    words.dictionaries = {true, "gone.cvd", false, ""};
    // gone.cvd is not in the home folder, so run throws EDictionaryFile and the three pattern rows
    // stay.
    EXPECT_THROW(t.run(words, lines, home.path()), EDictionaryFile);
    EXPECT_EQ(t.itemCaption(), std::string("Pattern"));
    EXPECT_EQ(t.display().size(), 3u);
    t.reset();
    EXPECT_FALSE(t.setFilter(TSheetFilter::All));
}

TEST(AggregateTable, TicksStopAtOneHundredAndEveryCountClearsThem) {
    std::vector<THitRow> rows;
    for (int i = 0; i < 120; ++i)
        rows.push_back(line("", "w" + std::to_string(i), ""));
    const TRowLines lines(rows);
    TAggregateTable t;
    ASSERT_TRUE(t.wordCount(lines, {kPK}, TWordSets()));
    // setCheck takes display indexes, and ticks are capped at 100 across the table.
    for (std::size_t i = 0; i < 100; ++i)
        ASSERT_TRUE(t.setCheck(i, true));
    EXPECT_EQ(t.markedItems(), 100);
    EXPECT_FALSE(t.setCheck(100, true));  // the 101st
    EXPECT_FALSE(t.displayRow(100).check);
    EXPECT_TRUE(t.setCheck(5, true));  // ticked already: no change
    EXPECT_EQ(t.markedItems(), 100);
    // Unticking one row frees a place, so the 101st row can then be ticked and the total stays
    // 100.
    EXPECT_TRUE(t.setCheck(5, false));
    EXPECT_TRUE(t.setCheck(100, true));
    EXPECT_EQ(t.markedItems(), 100);
    t.clearAllMarks();
    EXPECT_EQ(t.markedItems(), 0);
    for (const TCountRow& r : t.rows())
        EXPECT_FALSE(r.check);
    t.setCheck(0, true);
    ASSERT_TRUE(t.wordCount(lines, {kPK}, TWordSets()));
    EXPECT_EQ(t.markedItems(), 0);
    EXPECT_FALSE(t.rows()[0].check);
}

TEST(AggregateTable, SortsAndCopiesAsThePaneShowsIt) {
    // B and C fold to b and c, and É to é, so b counts 2 and the others 1 each.
    const std::vector<THitRow> rows = {line("", "b", ""), line("", "B", ""), line("", "a", ""),
                                       line("", "\xC9t\xE9", ""), line("", "C", "")};
    TAggregateTable t;
    ASSERT_TRUE(t.wordCount(TRowLines(rows), {kPK}, TWordSets()));
    // Copies give a Word and Count header, tab-separated columns and CRLF after every line. Ties
    // keep byte order, so été, whose first byte is E9, follows c.
    EXPECT_EQ(t.copyAll(), "Word\tCount\r\nb\t2\r\na\t1\r\nc\t1\r\n\xE9t\xE9\t1\r\n");
    // Selected rows are given as display indexes and copied in display order, not in the order
    // given. An empty selection copies nothing, not even the header.
    EXPECT_EQ(t.copySelected({3, 1}), "Word\tCount\r\na\t1\r\n\xE9t\xE9\t1\r\n");
    EXPECT_EQ(t.copySelected({}), "");
    // sortByPattern orders the rows by their case-folded patterns, and sortByCount puts the
    // highest count first again.
    t.sortByPattern();
    EXPECT_EQ(shown(t), (TCounts{{"a", 1}, {"b", 2}, {"c", 1}, {"\xE9t\xE9", 1}}));
    t.sortByCount();
    EXPECT_EQ(t.displayRow(0).pattern, "b");
}

// Sorting the items by pattern ignores case by characters: in Shift-JIS text 陰 (89 41) and
// 餌 (89 61) are not one letter in two cases, nor are ア (83 41) and ヂ (83 61).
TEST(AggregateTable, PatternSortFoldsByCharacters) {
    // In each pair the second bytes, 41 and 61, equal ASCII A and a, so a byte-wise fold would
    // treat the two characters as one.
    const std::string in = "\x89\x41", e = "\x89\x61", a = "\x83\x41", di = "\x83\x61";
    struct {
        const char* what;
        TTextEncoding encoding;
        std::vector<std::string> words;
        std::vector<std::string> sorted;
    } cases[] = {
        // Folded by bytes 陰b would read 餌b and come after 餌a, アz after ヂa.
        {"Shift-JIS",
         TTextEncoding::ShiftJIS,
         {e + "a", in + "B", di + "a", a + "z"},
         {a + "z", di + "a", in + "b", e + "a"}},
        {"Latin-1", TTextEncoding::Latin1, {"b", "\xC9t\xE9", "A"}, {"a", "b", "\xE9t\xE9"}},
        {"UTF-8", TTextEncoding::Utf8, {"b", "Été", "A"}, {"a", "b", "été"}},
    };
    // Each case counts one-word lines in its encoding, and that count also folds case: in + B
    // shows as in + b, and Été as été.
    for (const auto& c : cases) {
        std::vector<THitRow> rows;
        for (const std::string& w : c.words)
            rows.push_back(line("", w, ""));
        TAggregateTable t;
        ASSERT_TRUE(t.patternCount(TRowLines(rows, c.encoding), {kPK}));
        t.sortByPattern();
        std::vector<std::string> sorted;
        for (const auto& [pattern, count] : shown(t))
            sorted.push_back(pattern);
        EXPECT_EQ(sorted, c.sorted) << c.what;
    }
}

TEST(CountRequest, APatternCountKeepsTheDictionariesOfTheLastWordCount) {
    // update takes the kind and positions of each request. A pattern request keeps the last word
    // request's dictionaries, and a word request replaces them, here with an empty choice.
    TCountRequest kept;
    kept.update({TCountKind::Word, {k1L}, {true, "keep.cvd", false, "stop.cvd"}});
    kept.update({TCountKind::Pattern, {k1L, kPK}, {}});
    EXPECT_EQ(kept.kind, TCountKind::Pattern);
    EXPECT_EQ(kept.positions, (std::vector<int>{k1L, kPK}));
    EXPECT_EQ(kept.dictionaries, (TDictionaryChoice{true, "keep.cvd", false, "stop.cvd"}));
    kept.update({TCountKind::Word, {k1R}, {}});
    EXPECT_EQ(kept.dictionaries, TDictionaryChoice{});
}

TEST(AggregateChoice, ToggleGroupsLookOnOnlyWhenTheirGroupIsWhole) {
    TAggregateChoice c;
    EXPECT_EQ(c.caption(), std::string("Count Words"));
    EXPECT_FALSE(c.countEnabled());

    // Each step, then the looks of All, Left, Right and whether "Coun&t" is enabled.
    enum Step { T5L, T1L, T4L, T3L, T2L, TPK, AllG, LeftG, RightG };
    // A group looks on once its side is whole and keeps the look when one toggle goes off. Its
    // group toggle flips the look and fills or clears that side. Count stays enabled while any
    // toggle is on.
    const struct {
        Step step;
        bool all, left, right, count;
    } steps[] = {
        {T1L, false, false, false, true},   {T5L, false, false, false, true},
        {T4L, false, false, false, true},   {T3L, false, false, false, true},
        {T2L, false, true, false, true},                                       // all five left
        {TPK, false, true, false, true},    {RightG, true, true, true, true},  // all eleven
        {T1L, true, true, true, true},       // partly: the looks stay
        {LeftG, true, false, true, true},    // Left flips off and clears the left side
        {RightG, true, false, false, true},  // only PK left on; All keeps its look
        {TPK, false, false, false, false},   // none: every look off
        {AllG, true, true, true, true},     {AllG, false, false, false, false},
    };
    // Maps the Step names to toggle indexes: 0 to 4 are 5L to 1L, and 5 is PK, as in the k
    // constants.
    const int index[] = {0, 4, 1, 2, 3, 5};
    for (std::size_t n = 0; n < std::size(steps); ++n) {
        const auto& s = steps[n];
        if (s.step == AllG)
            c.toggleGroup(TToggleGroup::All);
        else if (s.step == LeftG)
            c.toggleGroup(TToggleGroup::Left);
        else if (s.step == RightG)
            c.toggleGroup(TToggleGroup::Right);
        else
            c.toggle(index[s.step]);
        EXPECT_EQ(c.groupLooksOn(TToggleGroup::All), s.all) << "step " << n;
        EXPECT_EQ(c.groupLooksOn(TToggleGroup::Left), s.left) << "step " << n;
        EXPECT_EQ(c.groupLooksOn(TToggleGroup::Right), s.right) << "step " << n;
        EXPECT_EQ(c.countEnabled(), s.count) << "step " << n;
    }
    // The dictionary page disables Count but keeps the word caption. The pattern page counts the
    // from-to range, which is never empty, so Count is enabled.
    c.selectPage(TAggregatePage::Dictionary);
    EXPECT_FALSE(c.countEnabled());
    EXPECT_EQ(c.caption(), std::string("Count Words"));
    c.selectPage(TAggregatePage::Pattern);
    EXPECT_TRUE(c.countEnabled());
    EXPECT_EQ(c.caption(), std::string("Count Patterns"));
}

TEST(AggregateChoice, FromNeverLiesAfterToAndCountMakesTheRequestOfThePage) {
    TAggregateChoice c({true, "keep.cvd", false, "stop.cvd"});
    EXPECT_EQ(c.from(), kPK);
    EXPECT_EQ(c.to(), kPK);
    // Moving from past to drags to along, as in (9, 9), and moving to before from drags from back,
    // as in (2L, 2L).
    const struct {
        bool from;
        int index;
        int expectFrom, expectTo;
    } steps[] = {
        {true, k1L, k1L, kPK},  {false, k2R, k1L, k2R}, {true, 9, 9, 9},
        {false, k2L, k2L, k2L}, {true, 0, 0, k2L},      {false, 10, 0, 10},
    };
    for (const auto& s : steps) {
        s.from ? c.setFrom(s.index) : c.setTo(s.index);
        EXPECT_EQ(c.from(), s.expectFrom);
        EXPECT_EQ(c.to(), s.expectTo);
    }
    c.setFrom(k1L);
    c.setTo(k1R);
    c.selectPage(TAggregatePage::Pattern);
    TCountRequest r = c.request();
    EXPECT_EQ(r.kind, TCountKind::Pattern);
    EXPECT_EQ(r.positions, (std::vector<int>{k1L, kPK, k1R}));

    // The word request lists the toggles in position order with the dictionary controls, which
    // start from the saved choice.
    c.selectPage(TAggregatePage::Word);
    // The toggles go on as 1R, 5L (index 0) and PK, but the request lists them in ascending order.
    // The dictionary controls start from the constructor's choice, with exclusion now on.
    c.toggle(k1R);
    c.toggle(0);
    c.toggle(kPK);
    c.dictionaries().useExclusion = true;
    r = c.request();
    EXPECT_EQ(r.kind, TCountKind::Word);
    EXPECT_EQ(r.positions, (std::vector<int>{0, kPK, k1R}));
    EXPECT_EQ(r.dictionaries, (TDictionaryChoice{true, "keep.cvd", true, "stop.cvd"}));
}
