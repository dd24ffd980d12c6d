#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "analysis/FrequencyField.h"
#include "analysis/FrequencyTable.h"
#include "analysis/LineFixture.h"
#include "analysis/WordDictionary.h"
#include "concordance/SortKeys.h"
#include "support/TempDir.h"

using namespace corvex;
using namespace corvex::testing;

namespace {

using TCounts = std::vector<std::pair<std::string, int>>;

// The entries as the pane shows them.
TCounts shown(const TCountTable& t) {
    TCounts out;
    for (std::size_t i = 0; i < t.display().size(); ++i)
        out.emplace_back(t.displayRow(i).pattern, t.displayRow(i).count);
    return out;
}

THitRow hit(std::string_view left, std::string_view keyword, std::string_view right,
            std::string_view delimiters = "", std::string_view secondary = "") {
    THitRow r = line(left, keyword, right);
    r.pkRightDelimiters = std::string(delimiters);
    r.secondaryKeyword = std::string(secondary);
    return r;
}

//   1L    PK    1R     2R     RD    SK
//   saw   the   cat    sat    " "   -
//   on    The   Mat    -      " "   mat
//   at    THE   -      -      ". "  -
//   by    the   cat    ran    ", "  Keyword Distance 3
//   in    the   cats   of     " "   cat
std::vector<THitRow> theLines() {
    return {hit("saw", "the", "cat sat", " "), hit("on", "The", "Mat", " ", "mat"),
            hit("at", "THE", "", ". "), hit("by", "the", "cat ran", ", ", "Keyword Distance 3"),
            hit("in", "the", "cats of", " ", "cat")};
}

const std::filesystem::path kNoFolder = "/nonexistent-program-folder";

}  // namespace

TEST(FrequencyTable, CountsTheFieldOfEachCodeFoldedWithoutEmptyOrDistanceValues) {
    const auto rows = theLines();
    const TRowLines lines(rows);
    const struct {
        const char* code;
        TCounts counts;  // by count, then bytes
    } cases[] = {
        {"1R", {{"cat", 2}, {"cats", 1}, {"mat", 1}}},
        {"2R", {{"of", 1}, {"ran", 1}, {"sat", 1}}},
        {"1L", {{"at", 1}, {"by", 1}, {"in", 1}, {"on", 1}, {"saw", 1}}},
        {"PrimaryKeyword", {{"the", 5}}},
        {"SecondaryKeyword", {{"cat", 1}, {"mat", 1}}},
        {"RD", {{" ", 3}, {", ", 1}, {". ", 1}}},
        {"5R", {}},
    };
    for (const auto& c : cases) {
        TFrequencyTable t;
        ASSERT_TRUE(t.count(c.code, lines, {}, kNoFolder)) << c.code;
        t.sortByCount();
        EXPECT_EQ(shown(t), c.counts) << c.code;
        EXPECT_TRUE(t.isOpen());
    }
    for (const char* bad : {"PK", "6L", "0R", "1r", "", "Collocate1R", "SK"}) {
        EXPECT_FALSE(frequencyField(bad).has_value()) << bad;
        TFrequencyTable t;
        EXPECT_THROW(t.count(bad, lines, {}, kNoFolder), std::invalid_argument) << bad;
    }
}

TEST(FrequencyTable, RefreshFollowsThePrimaryKeyAndCountsOnlyWhenNeeded) {
    TCountingLines lines(theLines());
    TFrequencyTable t;

    // Keys that name no word leave the pane empty.
    for (TSortKey key : {TSortKey::Mark, TSortKey::Note, TSortKey::OccurrenceOrder}) {
        EXPECT_EQ(t.refresh(lines, key, false), TFrequencyTable::TRefresh::Emptied);
        EXPECT_EQ(t.caption(), "Pattern");
        EXPECT_FALSE(t.isOpen());
        EXPECT_EQ(t.typeFooter(), "Type: 0");
        EXPECT_EQ(t.countFooter({}), "0");
    }
    EXPECT_EQ(lines.passes(), 0);

    const struct {
        TSortKey key;
        const char* caption;
    } codes[] = {{TSortKey::PrimaryKeyword, "PrimaryKeyword"},
                 {TSortKey::SecondaryKeyword, "SecondaryKeyword"},
                 {TSortKey::PKRightDelimiters, "RD"},
                 {TSortKey::Collocate5L, "5L"},
                 {TSortKey::Collocate1R, "1R"}};
    for (const auto& c : codes) {
        EXPECT_EQ(frequencyCode(c.key), c.caption);
        EXPECT_EQ(t.refresh(lines, c.key, false), TFrequencyTable::TRefresh::Counted);
        EXPECT_EQ(t.caption(), c.caption);
    }
    EXPECT_EQ(lines.passes(), 5);

    // Shown a second time without a sort: the caption is the code already.
    EXPECT_EQ(t.refresh(lines, TSortKey::Collocate1R, false), TFrequencyTable::TRefresh::Nothing);
    EXPECT_EQ(lines.passes(), 5);
    EXPECT_EQ(t.typeFooter(), "Type: 3");
    EXPECT_EQ(t.countFooter({}), "4");

    // Lines deleted: the same key counts again when forced.
    lines.rows().erase(lines.rows().begin());
    EXPECT_EQ(t.refresh(lines, TSortKey::Collocate1R, true), TFrequencyTable::TRefresh::Counted);
    EXPECT_EQ(lines.passes(), 6);
    EXPECT_EQ(shown(t), (TCounts{{"cat", 1}, {"cats", 1}, {"mat", 1}}));

    // Every line deleted: the pane empties, whatever the key; it counts again once lines are
    // back (a new result).
    const auto kept = lines.rows();
    lines.rows().clear();
    EXPECT_EQ(t.refresh(lines, TSortKey::Collocate1R, true), TFrequencyTable::TRefresh::Emptied);
    EXPECT_FALSE(t.isOpen());
    EXPECT_EQ(t.caption(), "Pattern");
    EXPECT_EQ(t.typeFooter(), "Type: 0");
    EXPECT_EQ(t.countFooter({}), "0");
    lines.rows() = kept;
    EXPECT_EQ(t.refresh(lines, TSortKey::Collocate1R, false), TFrequencyTable::TRefresh::Counted);
    EXPECT_EQ(t.caption(), "1R");
}

// A count that fails leaves no entries of another field under the new key's caption: the pane
// is empty and says nothing it did not count.
TEST(FrequencyTable, AFailedCountLeavesThePaneEmpty) {
    struct TFailingLines : TCollocationLines {
        std::vector<THitRow> rows = theLines();
        bool fail = false;
        std::int64_t lineCount() const override { return static_cast<std::int64_t>(rows.size()); }
        void forEachHit(const THitVisitor& visit) const override {
            if (fail) throw std::runtime_error("the table cannot be read");
            for (const THitRow& r : rows)
                visit(r);
        }
    } lines;
    TFrequencyTable t;
    ASSERT_EQ(t.refresh(lines, TSortKey::Collocate1R, false), TFrequencyTable::TRefresh::Counted);
    lines.fail = true;
    EXPECT_THROW(t.refresh(lines, TSortKey::Collocate2R, false), std::runtime_error);
    EXPECT_FALSE(t.isOpen());
    EXPECT_EQ(t.caption(), "Pattern");
    EXPECT_EQ(t.typeFooter(), "Type: 0");
    // The next refresh counts 2R (the caption is not its code).
    lines.fail = false;
    EXPECT_EQ(t.refresh(lines, TSortKey::Collocate2R, false), TFrequencyTable::TRefresh::Counted);
    EXPECT_EQ(shown(t), (TCounts{{"of", 1}, {"ran", 1}, {"sat", 1}}));
}

TEST(FrequencyTable, FootersSumTheSelectedEntriesOverTheTotal) {
    const struct {
        std::vector<int> counts;            // of the words w0, w1, …
        std::vector<std::size_t> selected;  // grid positions; the grid is sorted by count
        const char* type;
        const char* count;
    } cases[] = {
        {{12, 30, 458}, {1, 2}, "Type: 3", "42/500"},
        {{12, 30, 458}, {2, 0}, "Type: 3", "470/500"},
        {{1200, 800, 10345}, {1, 2}, "Type: 3", "2000/12,345"},
        {{1200, 800, 10345}, {1}, "Type: 3", "12,345"},
        {{1200, 800, 10345}, {}, "Type: 3", "12,345"},
    };
    for (const auto& c : cases) {
        std::vector<THitRow> rows;
        for (std::size_t w = 0; w < c.counts.size(); ++w)
            for (int n = 0; n < c.counts[w]; ++n)
                rows.push_back(line("", "w" + std::to_string(w), ""));
        TFrequencyTable t;
        t.refresh(TRowLines(rows), TSortKey::PrimaryKeyword, false);
        EXPECT_EQ(t.typeFooter(), c.type);
        EXPECT_EQ(t.countFooter(c.selected), c.count);
    }
}

TEST(FrequencyTable, SortsByCountOrByWordWithTheResultPanelsComparison) {
    // Byte order puts "zoo" before "\xE9t\xE9" (été); the English collation puts été first.
    std::vector<THitRow> rows;
    for (const char* w : {"zoo", "zoo", "\xE9t\xE9", "apple", "Apple", "apple", "bee"})
        rows.push_back(line(w, "kw", ""));
    TFrequencyTable t;
    t.refresh(TRowLines(rows), TSortKey::Collocate1L, false);
    EXPECT_EQ(shown(t), (TCounts{{"apple", 3}, {"zoo", 2}, {"bee", 1}, {"\xE9t\xE9", 1}}));

    TSortKeys keys;
    t.sortByWord(keys, TTextEncoding::Latin1);
    EXPECT_EQ(shown(t), (TCounts{{"apple", 3}, {"bee", 1}, {"\xE9t\xE9", 1}, {"zoo", 2}}));
    // The word order stays through a recount.
    t.refresh(TRowLines(rows), TSortKey::Collocate1L, true);
    EXPECT_FALSE(t.sortedByCount());
    EXPECT_EQ(t.displayRow(2).pattern, "\xE9t\xE9");
    t.sortByCount();
    EXPECT_EQ(t.displayRow(0).pattern, "apple");
}

TEST(FrequencyTable, CopiesTheCaptionLineAndTheEntriesInGridOrder) {
    const auto rows = theLines();
    TFrequencyTable t;
    t.refresh(TRowLines(rows), TSortKey::Collocate1R, false);
    EXPECT_EQ(t.copyAll(), "1R\tCount\r\ncat\t2\r\ncats\t1\r\nmat\t1");
    EXPECT_EQ(t.copySelected({2, 0}), "1R\tCount\r\ncat\t2\r\nmat\t1");
    EXPECT_EQ(t.copySelected({}), "");
    // The grid's delete command takes entries out of the table only.
    t.deleteDisplayRows({0});
    EXPECT_EQ(t.copyAll(), "1R\tCount\r\ncats\t1\r\nmat\t1");
    EXPECT_EQ(t.countFooter({}), "2");
}

TEST(FrequencyTable, FlagsComeFromTheDictionariesAndAnUnreadableOneChangesNothing) {
    test::TTempDir home;
    home.write("Dictionaries/keep.cvd", "cat\r\nMat\r\n");
    home.write("Dictionaries/stop.cvd", "cats\r\ncat\r\n");
    const auto rows = theLines();
    const TRowLines lines(rows);
    TDictionaryChoice choice{true, "keep.cvd", true, "stop.cvd"};
    TFrequencyTable t;
    t.count("1R", lines, choice, home.path());
    t.sortByCount();
    std::vector<std::tuple<std::string, bool, bool>> flags;
    for (const TCountRow& r : t.rows())
        flags.emplace_back(r.pattern, r.included, r.excluded);
    // "Mat" in the dictionary never matches the folded "mat".
    EXPECT_EQ(flags, (std::vector<std::tuple<std::string, bool, bool>>{
                         {"cat", true, true}, {"cats", false, true}, {"mat", false, false}}));

    // A ticked box without a name, or a name without a tick, loads nothing.
    t.count("1R", lines, {true, "", false, "stop.cvd"}, home.path());
    for (const TCountRow& r : t.rows())
        EXPECT_FALSE(r.included || r.excluded) << r.pattern;

    t.count("1R", lines, choice, home.path());
    EXPECT_THROW(t.count("2R", lines, {true, "gone.cvd", false, ""}, home.path()), EDictionaryFile);
    EXPECT_EQ(shown(t), (TCounts{{"cat", 2}, {"cats", 1}, {"mat", 1}}));
    EXPECT_TRUE(t.rows()[0].included);
}

TEST(AssociatedLines, FindTheLinesWhoseFoldedFieldIsACountedWord) {
    const auto rows = theLines();
    const TRowLines lines(rows);
    // A double click on "mat" with key 1R: the line of "Mat".
    EXPECT_EQ(firstAssociatedLine(lines, TSortField::Collocate1R, "mat"), 1);
    EXPECT_EQ(firstAssociatedLine(lines, TSortField::Collocate1R, "cat"), 0);
    EXPECT_EQ(firstAssociatedLine(lines, TSortField::Collocate1R, "Mat"), std::nullopt);
    EXPECT_EQ(firstAssociatedLine(lines, TSortField::Collocate1R, "dog"), std::nullopt);
    // PK compares every spelling of "the".
    EXPECT_EQ(associatedLines(lines, TSortField::PrimaryKeyword, {"the"}),
              (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(associatedLines(lines, TSortField::Collocate1R, {"cat", "mat"}),
              (std::vector<std::int64_t>{0, 1, 3}));
    // RD compares the delimiters after the keyword, not a word.
    EXPECT_EQ(associatedLines(lines, TSortField::PKRightDelimiters, {". ", ", "}),
              (std::vector<std::int64_t>{2, 3}));
    EXPECT_EQ(associatedLines(lines, TSortField::SecondaryKeyword, {"cat"}),
              (std::vector<std::int64_t>{4}));
    EXPECT_TRUE(associatedLines(lines, TSortField::Collocate1R, {}).empty());
}

TEST(AssociatedLines, AShiftJisWordIsFoundAsItWasCounted) {
    // "ア" is 0x83 0x41: its trail byte is an ASCII capital, which a Shift-JIS document does not
    // fold, so the entry counted for it must lead back to its line.
    std::vector<THitRow> rows = {line("", "x", "\x83\x41"), line("", "x", "\x83\x61")};
    const TRowLines lines(rows, TTextEncoding::ShiftJIS);
    TFrequencyTable t;
    t.refresh(lines, TSortKey::Collocate1R, false);
    ASSERT_EQ(t.rows().size(), 2u);
    for (const TCountRow& r : t.rows())
        EXPECT_EQ(associatedLines(lines, TSortField::Collocate1R, {r.pattern}).size(), 1u)
            << r.pattern;
    EXPECT_EQ(firstAssociatedLine(lines, TSortField::Collocate1R, "\x83\x41"), 0);
}

// The incremental search box: the typed text folded as counted words are, matched against the
// start of the items in the grid's order.
TEST(CountTable, FindsTheFirstItemBeginningWithTheTypedText) {
    std::vector<THitRow> rows;
    for (const char* w : {"cats", "cats", "Cat", "dog"})
        rows.push_back(line("", "kw", w));
    TFrequencyTable t;
    t.refresh(TRowLines(rows), TSortKey::Collocate1R, false);
    // By count: cats 2, then byte order: cat, dog.
    const struct {
        const char* typed;
        std::optional<std::size_t> found;
    } cases[] = {{"cat", 0}, {"CAT", 0},         {"cats", 0},        {"catsx", std::nullopt},
                 {"d", 2},   {"", std::nullopt}, {"z", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(t.findPrefix(c.typed, TTextEncoding::Latin1), c.found) << c.typed;
    TSortKeys keys;
    t.sortByWord(keys, TTextEncoding::Latin1);
    EXPECT_EQ(t.findPrefix("cat", TTextEncoding::Latin1), 0u);  // "cat" now comes first
    EXPECT_EQ(t.findPrefix("cats", TTextEncoding::Latin1), 1u);

    // A Shift-JIS document folds no trail byte: "ア" (0x83 0x41) is found as typed, and typing
    // its byte pair with the trail byte folded finds nothing.
    const std::vector<THitRow> katakana = {line("", "kw", "\x83\x41x")};
    TFrequencyTable sjis;
    sjis.refresh(TRowLines(katakana, TTextEncoding::ShiftJIS), TSortKey::Collocate1R, false);
    EXPECT_TRUE(sjis.findPrefix("\x83\x41", TTextEncoding::ShiftJIS).has_value());
    EXPECT_FALSE(sjis.findPrefix("\x83\x61", TTextEncoding::ShiftJIS).has_value());
}
