#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "concordance/LineDeletion.h"

using namespace corvex;

TEST(LineDeletion, RowToFocusIsTheFirstUnselectedAfterTheLastRun) {
    struct {
        std::vector<bool> selected;
        std::optional<std::size_t> focus;
    } cases[] = {
        {{false, true, true, false, false}, 3},
        {{true, false, true, false}, 3},        // a later run overrides an earlier one
        {{false, false, true, true}, 0},        // the last rows: the first row
        {{true, true, true}, 0},                // all of them: the first row (gone too)
        {{true, false, false, true, true}, 1},  // the last rows after an earlier run
        {{false, false}, 0},                    // nothing selected
        {{}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rowToFocusAfterDeletion(c.selected), c.focus);
}

namespace {

THitRow hit(std::int64_t id, const std::string& line) {
    THitRow r;
    r.id = id;
    r.concordanceLine = line;
    return r;
}

std::vector<std::int64_t> duplicates(const std::vector<THitRow>& rows, bool caseSensitive = false) {
    return duplicateLineIds(rows, TSortLanguage::English, caseSensitive, TTextEncoding::Latin1);
}

}  // namespace

TEST(LineDeletion, DuplicatesAreByteIdenticalNeighboursInLineOrder) {
    // Identical lines (from different files): the later hits go, wherever they stand.
    EXPECT_EQ(duplicates({hit(1, "a cat"), hit(2, "b cat"), hit(3, "a cat"), hit(4, "a cat")}),
              (std::vector<std::int64_t>{3, 4}));
    // Out of ID order in the table: the lowest ID stays.
    EXPECT_EQ(duplicates({hit(7, "x y"), hit(2, "x y")}), (std::vector<std::int64_t>{7}));
    // Lines the collation ties but whose bytes differ stay apart: within the tie the raw bytes
    // order them before the ID, so every byte-identical copy but the first goes and a line of
    // other bytes stays. "X", "x", "X" with the case folded; 0x81 and 0x9D are bytes the
    // collator ignores.
    struct {
        std::vector<THitRow> rows;
        bool caseSensitive;
        std::vector<std::int64_t> deleted;
    } ties[] = {
        {{hit(1, "X"), hit(2, "x"), hit(3, "X")}, false, {3}},
        {{hit(1, "X"), hit(2, "x"), hit(3, "X")}, true, {3}},
        {{hit(1, "x"), hit(2, "X"), hit(3, "x"), hit(4, "X")}, false, {4, 3}},
        {{hit(1, "ab\x81"), hit(2, "ab\x9D"), hit(3, "ab\x81"), hit(4, "ab")}, false, {3}},
    };
    for (const auto& c : ties)
        EXPECT_EQ(duplicates(c.rows, c.caseSensitive), c.deleted);
    // The first line stays even when it is empty; nothing for no rows.
    EXPECT_EQ(duplicates({hit(1, ""), hit(2, "")}), (std::vector<std::int64_t>{2}));
    EXPECT_TRUE(duplicates({}).empty());
}
