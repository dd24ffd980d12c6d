/*
 * Checks the helpers behind the search setup: the keyword and file histories, corpus button names
 * and hints, the drawn scan order of corpus rows, the proximity lists and the texts shown while a
 * search runs. addToHistory keeps a single history list, and updateSearchHistories decides which
 * boxes of a TSearchRequest feed which TSettings history. drawCorpusScanOrder writes the selection
 * and order into the rows it is given and returns the scan list as a separate vector.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "search/SearchRequest.h"
#include "shell/CorpusTable.h"
#include "shell/SearchSetup.h"
#include "shell/Settings.h"

using namespace corvex;

// A history holds at most ten texts, the newest at the front.
TEST(SearchSetup, HistoryKeepsTenMostRecentFirst) {
    std::vector<std::string> h;
    for (int i = 1; i <= 10; ++i)
        addToHistory(h, "k" + std::to_string(i));
    ASSERT_EQ(h.size(), 10u);
    EXPECT_EQ(h.front(), "k10");
    EXPECT_EQ(h.back(), "k1");

    addToHistory(h, "k11");  // the eleventh pushes the oldest out
    ASSERT_EQ(h.size(), 10u);
    EXPECT_EQ(h.front(), "k11");
    EXPECT_EQ(h.back(), "k2");

    addToHistory(h, "k5");  // a known text moves to the top without a copy
    EXPECT_EQ(h.size(), 10u);
    EXPECT_EQ(h.front(), "k5");
    EXPECT_EQ(std::count(h.begin(), h.end(), "k5"), 1);
    EXPECT_EQ(h[1], "k11");

    // An empty text is ignored: nothing is added and the order stays.
    addToHistory(h, "");
    EXPECT_EQ(h.front(), "k5");
    EXPECT_EQ(h.size(), 10u);
}

// The file name history is fed only in direct mode. The primary excluded text is kept whenever it
// is filled, but the secondary excluded text only when there is a secondary keyword.
TEST(SearchSetup, GoUpdatesOnlyTheHistoriesOfBoxesInUse) {
    struct TCase {
        bool direct;
        std::string secondary, primaryExcluded, secondaryExcluded;
        std::size_t files, primaryExcludedCount, secondaryCount, secondaryExcludedCount;
    };
    const TCase cases[] = {
        {true, "", "", "", 1, 0, 0, 0},
        {false, "", "cats", "dogs", 0, 1, 0, 0},  // no secondary: its excluded box is not kept
        {true, "dog", "", "dogs", 1, 0, 1, 1},
        {false, "dog", "cats", "", 0, 1, 1, 0},
    };
    for (const TCase& c : cases) {
        TSettings s;
        TSearchRequest r;
        r.directMode = c.direct;
        r.directPath = "/corpus/*.txt";
        r.primaryText = "cat";
        r.primaryExcludedText = c.primaryExcluded;
        r.secondaryText = c.secondary;
        r.secondaryExcludedText = c.secondaryExcluded;
        updateSearchHistories(s, r);
        EXPECT_EQ(s.fileNameHistory.size(), c.files);
        EXPECT_EQ(s.primaryKeywordHistory, std::vector<std::string>{"cat"});
        EXPECT_EQ(s.primaryKeywordExcludedStringHistory.size(), c.primaryExcludedCount);
        EXPECT_EQ(s.secondaryKeywordHistory.size(), c.secondaryCount);
        EXPECT_EQ(s.secondaryKeywordExcludedStringHistory.size(), c.secondaryExcludedCount);
    }
}

TEST(SearchSetup, CorpusButtonNamesAndHints) {
    // The button name is the key with its dash dropped.
    EXPECT_EQ(corpusButtonName("F1"), "F1");
    EXPECT_EQ(corpusButtonName("Shift-F7"), "ShiftF7");
    EXPECT_EQ(corpusButtonName("Ctrl-F12"), "CtrlF12");

    TCorpusRow row = TCorpusTable::defaultRows()[0];
    // Default row 0 has no folder, so its hint shows the key in brackets and "Not Assigned", with
    // the default Sentence block.
    EXPECT_FALSE(corpusSlotAssigned(row));
    EXPECT_EQ(corpusButtonHint(row), "[F1] Not Assigned  Sentence (Not Include Subfolders)");

    row.buttonCaption = "BNC";
    row.fileFolderName = "/data/bnc/*.txt";
    row.scanBlock = "Logical";
    row.subfolder = true;
    EXPECT_TRUE(corpusSlotAssigned(row));
    EXPECT_EQ(corpusButtonHint(row), "BNC /data/bnc/*.txt  Logical (Include Subfolders)");

    row.scanBlock.reset();  // anything but "Sentence" is a logical line
    row.subfolder.reset();
    EXPECT_EQ(corpusButtonHint(row), "BNC /data/bnc/*.txt  Logical (Not Include Subfolders)");
    row.fileFolderName = "";
    // With its folder cleared the row is unassigned again, even though it still has a caption.
    EXPECT_FALSE(corpusSlotAssigned(row));
}

TEST(SearchSetup, CorpusScanOrderDrawsAPermutationAndLeavesTheTableInIdOrder) {
    std::vector<TCorpusRow> rows = TCorpusTable::defaultRows();
    std::array<bool, 36> pressed{};
    for (std::size_t i : {0u, 3u, 12u, 20u, 35u})
        pressed[i] = true;

    // Five of the 36 buttons are pressed; the fixed seed makes every draw the same on each run.
    std::mt19937 random(7);
    // Pressed buttons become the rows' selected flags, and every row gets an order; together the
    // orders are 0 to 35, each once. The rows stay in ID order, and without randomizing the
    // returned scan is in ID order too.
    const auto plain = drawCorpusScanOrder(rows, pressed, false, random);
    std::set<std::int32_t> orders;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].id, std::int32_t(i));
        EXPECT_EQ(rows[i].selected, pressed[i]) << rows[i].functionKey;
        ASSERT_TRUE(rows[i].order.has_value());
        orders.insert(*rows[i].order);
        EXPECT_EQ(plain[i].id, std::int32_t(i)) << "without randomizing the scan is in ID order";
    }
    EXPECT_EQ(orders.size(), 36u);
    EXPECT_EQ(*orders.begin(), 0);
    EXPECT_EQ(*orders.rbegin(), 35);

    auto selectedKeys = [](const std::vector<TCorpusRow>& scan) {
        std::vector<std::string> keys;
        for (const auto& r : scan)
            if (r.selected) keys.push_back(r.functionKey);
        return keys;
    };
    std::set<std::vector<std::string>> seen;
    // Each randomized draw returns the scan sorted by order and leaves the rows in ID order; over
    // four draws the selected keys must come out in more than one order.
    for (int n = 0; n < 4; ++n) {
        const auto scan = drawCorpusScanOrder(rows, pressed, true, random);
        for (std::size_t i = 1; i < scan.size(); ++i)
            EXPECT_LT(*scan[i - 1].order, *scan[i].order);
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].id, std::int32_t(i));
        seen.insert(selectedKeys(scan));
    }
    EXPECT_GT(seen.size(), 1u) << "the selected sets come in different orders";
}

TEST(SearchSetup, ProximityListsFollowEachOther) {
    const auto& p = proximityPositions();
    // There are 50 positions: nL sits at index 25 − n and nR at 24 + n, so the From list starts at
    // 5L (index 20) and the To list at 5R (index 29).
    ASSERT_EQ(p.size(), 50u);
    EXPECT_EQ(p.front(), "25L");
    EXPECT_EQ(p[24], "1L");
    EXPECT_EQ(p[25], "1R");
    EXPECT_EQ(p.back(), "25R");
    EXPECT_EQ(p[kProximityFromStart], "5L");
    EXPECT_EQ(p[kProximityToStart], "5R");

    struct TCase {
        int from, to;
        bool fromChosen;
        int wantFrom, wantTo;
    };
    // The list just chosen keeps its value, and the other list is moved onto it only when From
    // would lie right of To; equal values stay as they are.
    const TCase cases[] = {
        {10, 30, true, 10, 30},   // in order: nothing moves
        {35, 30, true, 35, 35},   // From right of To takes To along
        {20, 12, false, 12, 12},  // To left of From takes From along
        {30, 30, false, 30, 30},
    };
    for (const TCase& c : cases) {
        int from = c.from, to = c.to;
        followProximity(from, to, c.fromChosen);
        EXPECT_EQ(from, c.wantFrom);
        EXPECT_EQ(to, c.wantTo);
    }
}

TEST(SearchSetup, TextsOfTheRunningSearch) {
    EXPECT_EQ(lineStatusText(0), " Line: 0");
    EXPECT_EQ(lineStatusText(1234567), " Line: 1234567");
    // Both texts begin with a space. The percentage is passed in by the caller, not worked out
    // from 3 and 17.
    EXPECT_EQ(fileStatusText(3, 17, 42), " File: 3/17  (42%)");
    EXPECT_EQ(folderSearchMask("/data/corpus"), "/data/corpus/*.txt");
    EXPECT_EQ(folderSearchMask("/"), "/*.txt");
}
