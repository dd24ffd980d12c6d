#include <gtest/gtest.h>

#include <map>
#include <string>

#include "concordance/MarkToggles.h"

using namespace corvex;
using G = TMarkToggles::TGroup;

namespace {

std::string onPositions(const TMarkToggles& t) {
    std::string s;
    for (std::size_t i = 0; i < TMarkToggles::kPositions; ++i)
        if (t.position(i))
            s += std::string(s.empty() ? "" : " ") + TMarkToggles::positionCaption(i);
    return s;
}

}  // namespace

TEST(MarkToggles, GroupsFollowTheirPositions) {
    TMarkToggles t;
    EXPECT_FALSE(t.markEnabled());
    t.toggleGroup(G::All);
    EXPECT_EQ(onPositions(t), "5L 4L 3L 2L 1L PK 1R 2R 3R 4R 5R");
    EXPECT_TRUE(t.groupDown(G::Left) && t.groupDown(G::Right) && t.groupDown(G::All));

    // "Left" turns its positions off: only PK and the right ones stay, "Left" flat, "Right"
    // and "All" still lowered (All is partly on, so it keeps its state).
    t.toggleGroup(G::Left);
    EXPECT_EQ(onPositions(t), "PK 1R 2R 3R 4R 5R");
    EXPECT_FALSE(t.groupDown(G::Left));
    EXPECT_TRUE(t.groupDown(G::Right));
    EXPECT_TRUE(t.groupDown(G::All));
    EXPECT_TRUE(t.markEnabled());

    t.toggleGroup(G::Right);
    EXPECT_EQ(onPositions(t), "PK");
    EXPECT_TRUE(t.groupDown(G::All));
    // The last position off: "All" flat, "&Mark" disabled.
    t.togglePosition(TMarkToggles::kPK);
    EXPECT_FALSE(t.groupDown(G::All));
    EXPECT_FALSE(t.markEnabled());

    // Turning on every left position one by one lowers "Left"; "All" stays flat until all are.
    for (std::size_t i = 0; i < TMarkToggles::kPK; ++i)
        t.togglePosition(i);
    EXPECT_TRUE(t.groupDown(G::Left));
    EXPECT_FALSE(t.groupDown(G::All));
    // A lowered group toggle clicked again turns its group off.
    t.toggleGroup(G::Left);
    EXPECT_EQ(onPositions(t), "");
    // A flat "All" with some positions on turns them all on.
    t.togglePosition(7);
    t.toggleGroup(G::All);
    EXPECT_EQ(onPositions(t), "5L 4L 3L 2L 1L PK 1R 2R 3R 4R 5R");
}

TEST(MarkToggles, SlotsHoldTheCallersColumnsInPositionOrder) {
    std::map<std::string, int> columns = {{"PrimaryKeyword", 4},       {"Collocate5L", 9},
                                          {"Collocate5LStartPos", 18}, {"Collocate1R", 19},
                                          {"Collocate1RStartPos", 24}, {"Collocate2R", 20},
                                          {"Collocate2RStartPos", 25}};
    std::array<bool, TMarkToggles::kPositions> on{};
    on[0] = on[5] = on[6] = on[7] = true;  // 5L, PK, 1R, 2R
    const auto slots =
        markSlots(on, [&](std::string_view f) { return columns.at(std::string(f)); });
    EXPECT_EQ(slots[0], (TMarkSlot{9, 18}));
    EXPECT_EQ(slots[1], (TMarkSlot{4, 100}));
    EXPECT_EQ(slots[2], (TMarkSlot{19, 24}));
    EXPECT_EQ(slots[3], (TMarkSlot{20, 25}));
    for (std::size_t i = 4; i < slots.size(); ++i)
        EXPECT_EQ(slots[i], (TMarkSlot{-1, -1}));
}
