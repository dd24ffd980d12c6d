/*
 * Checks how concordance rows are ordered. TRowComparer compares two rows of a THitRowSource level
 * by level over three sort keys and ends on the row ID. TRowSorter must yield exactly the order
 * that sorting with that comparer gives, including how each encoding folds letters. TRowOrder
 * groups a sorted order by the word count between keywords and steps only between hit rows. Rows
 * come from small specs or from a generator with a fixed seed, so every run checks the same
 * inputs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "concordance/RowComparer.h"
#include "concordance/RowOrder.h"
#include "concordance/RowSorter.h"
#include "search/HitTable.h"
#include "support/TempDir.h"

using namespace corvex;
using K = TSortKey;

namespace {

// A row with the few fields a case sets.
struct TRowSpec {
    std::int64_t id = 0;
    std::string r1, r2, pk;
    bool mark = false;
    std::string note;

    // Each with-method returns a changed copy, so specs chain as row(2).marked().withNote(v) and a
    // base spec is never altered.
    TRowSpec withR1(std::string v) const {
        auto c = *this;
        c.r1 = std::move(v);
        return c;
    }
    TRowSpec withR2(std::string v) const {
        auto c = *this;
        c.r2 = std::move(v);
        return c;
    }
    TRowSpec marked() const {
        auto c = *this;
        c.mark = true;
        return c;
    }
    TRowSpec withNote(std::string v) const {
        auto c = *this;
        c.note = std::move(v);
        return c;
    }
};

TRowSpec row(std::int64_t id) {
    TRowSpec s;
    s.id = id;
    return s;
}

// hasUserNote is set from a non-empty note, so a spec cannot give a row an empty note that counts
// as present.
THitRow makeRow(const TRowSpec& s) {
    THitRow r;
    r.id = s.id;
    r.collocateR[0] = s.r1;
    r.collocateR[1] = s.r2;
    r.primaryKeyword = s.pk;
    r.mark = s.mark;
    r.userNote = s.note;
    r.hasUserNote = !s.note.empty();
    return r;
}

// Puts a at index 0 and b at index 1 of a two-row source and returns the comparer's result, which
// is negative when a sorts first. The encoding is Latin-1 unless a case passes another.
int compareRows(const std::array<TSortKey, 3>& k, bool caseSensitive, const TRowSpec& a,
                const TRowSpec& b, TTextEncoding enc = TTextEncoding::Latin1) {
    TSortKeys keys;
    keys.setKeys(k);
    keys.setCaseSensitive(caseSensitive);
    std::vector<THitRow> rows{makeRow(a), makeRow(b)};
    THitRowSource source(rows);
    return TRowComparer(keys, enc).compare(source, 0, 1);
}

}  // namespace

// Traced from the cases: with case off, The and the tie, so the lower ID wins or the next key
// decides; with case on, the lowercase form comes first. Order follows the collation rather than
// bytes (apple before Banana). An accented letter follows its plain one, an empty collocate
// precedes any word, and folded Latin-1 capitals tie with their small letters.
TEST(RowComparer, LevelsByKindThenID) {
    const std::array R1{K::Collocate1R, K::None, K::None};
    const std::array R1R2{K::Collocate1R, K::Collocate2R, K::None};
    // With Mark then Note, marked rows come first whatever their notes. Within equal marks, a row
    // with a note precedes one without and notes ascend by bytes (B before a); two empty notes
    // leave the ID to decide.
    const std::array MkNt{K::Mark, K::Note, K::None};
    const std::array Nt{K::Note, K::None, K::None};
    // With OccurrenceOrder as the only key, ID 5 sorts after ID 3.
    const std::array OO{K::OccurrenceOrder, K::None, K::None};
    struct {
        const char* what;
        std::array<TSortKey, 3> keys;
        bool caseSensitive;
        TRowSpec a, b;
        int expected;
    } cases[] = {
        {"empty collocate first", R1, false, row(2).withR1(""), row(1).withR1("a"), -1},
        {"empty collocate first, case on", R1, true, row(2).withR1("a"), row(1), 1},
        {"The = the, ID decides", R1, false, row(2).withR1("the"), row(1).withR1("The"), 1},
        {"case on: the before The", R1, true, row(2).withR1("the"), row(1).withR1("The"), -1},
        {"The = the, next level decides", R1R2, false, row(1).withR1("The").withR2("cat"),
         row(2).withR1("the").withR2("apple"), 1},
        {"case on: first level decides", R1R2, true, row(1).withR1("The").withR2("cat"),
         row(2).withR1("the").withR2("apple"), 1},
        {"collation, not bytes", R1, true, row(1).withR1("apple"), row(2).withR1("Banana"), -1},
        {"accent after plain letter", R1, false, row(2).withR1("cote"), row(1).withR1("c\xF4te"),
         -1},
        {"Latin-1 letters fold", R1, false, row(2).withR1("\xC9t\xC9"), row(1).withR1("\xE9t\xE9"),
         1},
        {"ID level", OO, false, row(5), row(3), 1},
        {"all equal: ID", R1R2, false, row(3).withR1("x"), row(4).withR1("x"), -1},
        {"marked first", MkNt, false, row(2).marked(), row(1), -1},
        {"marked first, whatever the note", MkNt, false, row(1).withNote("a"), row(2).marked(), 1},
        {"within marked: note before no note", MkNt, false, row(1).marked(),
         row(2).marked().withNote("zzz"), 1},
        {"within marked: notes ascend", MkNt, false, row(1).marked().withNote("b"),
         row(2).marked().withNote("a"), 1},
        {"two empty notes: ID", Nt, false, row(1), row(2), -1},
        {"notes by bytes, not folded", Nt, false, row(1).withNote("a"), row(2).withNote("B"), 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compareRows(c.keys, c.caseSensitive, c.a, c.b), c.expected) << c.what;
}

TEST(RowComparer, ShiftJisFoldsSingleByteCharactersOnly) {
    const std::array R1{K::Collocate1R, K::None, K::None};
    struct {
        const char* what;
        bool caseSensitive;
        const char *a, *b;  // the 1R words of rows 2 and 1
        int expected;
    } cases[] = {
        // 餌 (89 61) and 陰 (89 41) differ only in a second byte that folds like "a" and "A";
        // folded they would be equal and the hit number would put 陰 (row 2) last.
        {"陰 before 餌", false, "\x89\x41", "\x89\x61", -1},
        {"ア before ヂ", false, "\x83\x41", "\x83\x61", -1},
        // ASCII letters still fold: equal, so the hit number decides.
        {"the = The", false, "the\x82\xA0", "The\x82\xA0", 1},
    };
    // a is row 2 and b is row 1, so a tie would yield 1. The Shift-JIS cases yield −1 only because
    // a trail byte of 0x41 or 0x61 is not folded, while ASCII letters before a double-byte
    // character still are.
    for (const auto& c : cases)
        EXPECT_EQ(compareRows(R1, c.caseSensitive, row(2).withR1(c.a), row(1).withR1(c.b),
                              TTextEncoding::ShiftJIS),
                  c.expected)
            << c.what;
}

// Mark texts order True, then False, then empty, and an empty note sorts after a non-empty one.
// Number texts compare as numbers, so 10 follows 9, and a text that is not a number compares
// equal.
TEST(RowComparer, NonTextKinds) {
    EXPECT_EQ(compareMarkText("True", "False"), -1);
    EXPECT_EQ(compareMarkText("False", ""), -1);
    EXPECT_EQ(compareMarkText("", "True"), 1);
    EXPECT_EQ(compareNoteText("", "a"), 1);
    EXPECT_EQ(compareNoteText("", ""), 0);
    EXPECT_EQ(compareNumberText("10", "9"), 1);
    EXPECT_EQ(compareNumberText("x", "9"), 0);
}

namespace {

std::vector<THitRow> generatedRows(std::size_t n, unsigned seed) {
    // The words make ties under folding and collation common: case variants, Latin-1 accented and
    // uppercase forms, a soft hyphen (0xAD) inside coop, digits and ß. Every draw uses the one
    // seeded generator, so a seed always yields the same rows.
    const char* words[] = {"",      "the",       "The",       "THE",  "apple",
                           "Apple", "\xE9t\xE9", "\xC9t\xC9", "cote", "c\xF4te",
                           "co-op", "coop",      "co\xADop",  "a",    "b",
                           "zebra", "10",        "9",         "\xDF"};
    const char* notes[] = {"", "", "", "a", "B", "b", "note"};
    std::mt19937 rng(seed);
    std::vector<THitRow> rows(n);
    for (std::size_t i = 0; i < n; ++i) {
        THitRow& r = rows[i];
        r.id = static_cast<std::int64_t>(i + 1);
        auto pick = [&] { return std::string(words[rng() % std::size(words)]); };
        r.primaryKeyword = pick();
        r.secondaryKeyword = pick();
        for (auto& c : r.collocateL)
            c = pick();
        for (auto& c : r.collocateR)
            c = pick();
        r.pkRightDelimiters = rng() % 2 ? " " : ", ";
        r.mark = rng() % 3 == 0;
        r.userNote = notes[rng() % std::size(notes)];
        r.wordCountBetweenKeywords = static_cast<std::int64_t>(rng() % 4);
    }
    // IDs out of table order, as after deletions and a query.
    std::shuffle(rows.begin(), rows.end(), rng);
    return rows;
}

}  // namespace

// Each of the 6 key sets, including a repeated key, Mark and Note, and OccurrenceOrder, runs with
// case off and on and in English and German: 24 runs over 400 rows.
TEST(RowSorter, GivesTheComparersOrder) {
    const auto rows = generatedRows(400, 7);
    THitRowSource source(rows);
    const std::array<std::array<TSortKey, 3>, 6> keySets = {{
        {K::PrimaryKeyword, K::Collocate1R, K::Collocate2R},
        {K::Collocate1L, K::Collocate1L, K::None},
        {K::Mark, K::Note, K::Collocate3R},
        {K::Note, K::SecondaryKeyword, K::PKRightDelimiters},
        {K::OccurrenceOrder, K::Collocate1R, K::None},
        {K::Collocate5R, K::Collocate4L, K::Mark},
    }};
    for (const auto& k : keySets) {
        for (bool caseSensitive : {false, true}) {
            for (auto lang : {TSortLanguage::English, TSortLanguage::German}) {
                TSortKeys keys;
                keys.setKeys(k);
                keys.setCaseSensitive(caseSensitive);
                keys.setLanguage(lang);
                const auto sorted = TRowSorter(keys, TTextEncoding::Latin1).sort(source);

                TRowComparer comparer(keys, TTextEncoding::Latin1);
                std::vector<std::uint32_t> expected(rows.size());
                for (std::uint32_t i = 0; i < expected.size(); ++i)
                    expected[i] = i;
                // Every row has a distinct ID and the comparer ends on the ID, so the order is
                // total. std::sort, though not stable, therefore has only one possible result to
                // match.
                std::sort(expected.begin(), expected.end(),
                          [&](auto a, auto b) { return comparer.compare(source, a, b) < 0; });
                EXPECT_EQ(sorted, expected)
                    << sortKeyInfo(k[0]).caption << " case " << caseSensitive;
            }
        }
    }
}

// The sorter's pass over the distinct values folds them by the characters of the encoding, as
// the comparer does: in Shift-JIS 陰 (89 41) and 餌 (89 61) are two words, not one.
TEST(RowSorter, DistinctValuesFoldByCharacters) {
    const std::string in = "\x89\x41", e = "\x89\x61";
    struct {
        const char* what;
        TTextEncoding encoding;
        std::vector<std::string> words;  // 1R of the rows, in hit order
        // These are indices into words, in the expected sorted order.
        std::vector<std::uint32_t> order;
    } cases[] = {
        {"Shift-JIS trail bytes stay", TTextEncoding::ShiftJIS, {e, in, e, in}, {1, 3, 0, 2}},
        {"Shift-JIS ASCII letters fold",
         TTextEncoding::ShiftJIS,
         {"The" + in, "b", "the" + in},
         {1, 0, 2}},
        {"Latin-1 letters fold",
         TTextEncoding::Latin1,
         {"\xC9t\xE9", "b", "\xE9t\xE9", "a"},
         {3, 1, 0, 2}},
        {"UTF-8 letters fold", TTextEncoding::Utf8, {"École", "b", "école", "a"}, {3, 1, 0, 2}},
    };
    // Row i gets ID i + 1, so folded ties keep the earlier row first. Each neighbouring pair of
    // the expected order must also compare strictly below zero, so the comparer agrees with the
    // sorter.
    for (const auto& c : cases) {
        std::vector<THitRow> rows;
        for (std::size_t i = 0; i < c.words.size(); ++i)
            rows.push_back(makeRow(row(static_cast<std::int64_t>(i + 1)).withR1(c.words[i])));
        THitRowSource source(rows);
        TSortKeys keys;
        keys.setKeys({K::Collocate1R, K::None, K::None});
        EXPECT_EQ(TRowSorter(keys, c.encoding).sort(source), c.order) << c.what;
        TRowComparer comparer(keys, c.encoding);
        for (std::size_t i = 1; i < c.order.size(); ++i)
            EXPECT_LT(comparer.compare(source, c.order[i - 1], c.order[i]), 0) << c.what;
    }
}

TEST(RowOrder, GroupsByKeywordDistanceAndNavigatesHitsOnly) {
    std::vector<THitRow> rows(5);
    const std::int64_t distance[] = {2, 0, 2, 1, 0};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].id = static_cast<std::int64_t>(i + 1);
        rows[i].wordCountBetweenKeywords = distance[i];
    }
    THitRowSource source(rows);
    // Sorted order 4, 2, 0, 1, 3 (by some key); grouping keeps it inside each group.
    const TRowOrder order = TRowOrder::grouped(source, {4, 2, 0, 1, 3});
    // G0: 4 1 | G1: 3 | G2: 2 0
    ASSERT_EQ(order.size(), 8u);
    // Each entry is (is group, value): a group row's value is its distance and a hit row's is its
    // source index. Groups ascend by distance, and each keeps the sorted order within it.
    const std::vector<std::pair<bool, std::uint32_t>> shape = {{true, 0},  {false, 4}, {false, 1},
                                                               {true, 1},  {false, 3}, {true, 2},
                                                               {false, 2}, {false, 0}};
    for (std::size_t i = 0; i < shape.size(); ++i) {
        EXPECT_EQ(order.isGroup(i), shape[i].first) << i;
        if (shape[i].first)
            EXPECT_EQ(order.at(i).distance, shape[i].second) << i;
        else
            EXPECT_EQ(order.at(i).row, shape[i].second) << i;
    }
    // count is the number of hits under the group row.
    EXPECT_EQ(order.at(0).count, 2u);
    EXPECT_EQ(order.at(3).count, 1u);

    // Navigation skips group rows: it starts at position 1 and ends at 7, and from group row 3 the
    // next hit is that group's first, at 4.
    EXPECT_EQ(order.firstHit(), 1u);
    EXPECT_EQ(order.lastHit(), 7u);
    EXPECT_EQ(order.nextHit(2), 4u);      // crosses into the next group's first hit
    EXPECT_EQ(order.previousHit(4), 2u);  // and back into the last hit of the one before
    EXPECT_EQ(order.previousHit(1), std::nullopt);
    EXPECT_EQ(order.nextHit(7), std::nullopt);
    EXPECT_EQ(order.nextHit(3), 4u);  // from a group row to its first hit
    // Source row 0 is the last hit of the last group, at position 7.
    EXPECT_EQ(order.positionOfRow(0), 7u);

    // A flat order has no group rows, so its first hit is position 0; an empty order has no first
    // hit.
    const TRowOrder flat = TRowOrder::flat({2, 0, 1});
    EXPECT_EQ(flat.firstHit(), 0u);
    EXPECT_EQ(flat.nextHit(0), 1u);
    EXPECT_FALSE(TRowOrder().firstHit());
}
