/*
 * Checks the sort-key row of the concordance window: how a single key steps left or right along
 * the row of collocate positions, and how TSortKeys holds the primary, secondary and tertiary keys
 * with their captions, grey marks, presets and reset. It also checks the round trip of keys
 * through the view state file and the menus and language lists the window builds from this module.
 * Each test makes its own TSortKeys, so every one starts from the reset keys OccurrenceOrder,
 * None, None.
 */
#include <gtest/gtest.h>

#include "concordance/SortKeys.h"
#include "shell/ViewState.h"
#include "support/TempDir.h"

using namespace corvex;
using K = TSortKey;
using D = TStepDirection;

// Each case gives the key a step starts from and what a Left and a Right step yield, with nullopt
// where the step runs off an end of the row. The row reads 5L…1L, OccurrenceOrder, PrimaryKeyword,
// 1R…5R. Secondary keyword, mark and note step onto PrimaryKeyword either way, and None steps onto
// the collocate next to the keyword on that side.
TEST(SortKeys, KeysOffTheRowStepOntoIt) {
    struct {
        TSortKey from;
        std::optional<TSortKey> left, right;
    } cases[] = {
        {K::SecondaryKeyword, K::PrimaryKeyword, K::PrimaryKeyword},
        {K::Mark, K::PrimaryKeyword, K::PrimaryKeyword},
        {K::Note, K::PrimaryKeyword, K::PrimaryKeyword},
        {K::PKRightDelimiters, K::PrimaryKeyword, K::Collocate1R},
        {K::None, K::Collocate1L, K::Collocate1R},
        {K::Collocate5L, std::nullopt, K::Collocate4L},
        {K::Collocate5R, K::Collocate4R, std::nullopt},
        {K::Collocate1L, K::Collocate2L, K::OccurrenceOrder},
        {K::OccurrenceOrder, K::Collocate1L, K::PrimaryKeyword},
        {K::PrimaryKeyword, K::OccurrenceOrder, K::Collocate1R},
    };
    for (const auto& c : cases) {
        // The caption streamed after each expectation names the starting key when a case fails.
        EXPECT_EQ(stepSortKey(c.from, D::Left), c.left) << sortKeyInfo(c.from).caption;
        EXPECT_EQ(stepSortKey(c.from, D::Right), c.right) << sortKeyInfo(c.from).caption;
    }
}

// Index 0 is the primary key. step moves it one place and returns whether the key changed, and
// caption gives the short form shown for it.
TEST(SortKeys, PrimaryKeyWalksFrom1LOverOccurrenceOrderToPK) {
    TSortKeys keys;
    // ASSERT stops the test here, since every later check depends on this starting key.
    ASSERT_TRUE(keys.setKey(0, K::Collocate1L));
    EXPECT_TRUE(keys.step(0, D::Right));
    EXPECT_EQ(keys.key(0), K::OccurrenceOrder);
    EXPECT_STREQ(keys.caption(0), "OO");
    EXPECT_TRUE(keys.step(0, D::Right));
    EXPECT_EQ(keys.key(0), K::PrimaryKeyword);
    EXPECT_STREQ(keys.caption(0), "PK");

    // At the ends of the row the arrow is disabled and a step changes nothing.
    keys.setKey(1, K::Collocate5R);
    // The arrows agree with stepSortKey: at 5R nothing lies to the right, and at 5L nothing lies
    // to the left.
    EXPECT_FALSE(keys.rightEnabled(1));
    EXPECT_TRUE(keys.leftEnabled(1));
    EXPECT_FALSE(keys.step(1, D::Right));
    EXPECT_EQ(keys.key(1), K::Collocate5R);
    keys.setKey(2, K::Collocate5L);
    EXPECT_FALSE(keys.leftEnabled(2));
    EXPECT_FALSE(keys.step(2, D::Left));
    EXPECT_TRUE(keys.step(2, D::Right));
    EXPECT_EQ(keys.key(2), K::Collocate4L);
}

TEST(SortKeys, GreyCaptionsMarkKeysThatRepeatAnEarlierOne) {
    TSortKeys keys;
    // After a reset: "OO", "NO", "NO", the third grey because it repeats the second.
    EXPECT_FALSE(keys.captionGrey(1));
    EXPECT_TRUE(keys.captionGrey(2));
    EXPECT_STREQ(keys.caption(2), "NO");

    // With 1R, 1R, 2R, the second key repeats the first and turns grey, while the third is new.
    keys.setKeys({K::Collocate1R, K::Collocate1R, K::Collocate2R});
    EXPECT_TRUE(keys.captionGrey(1));
    EXPECT_FALSE(keys.captionGrey(2));
    // PK, 1R, PK: the third key repeats the first, not the one just before it, and still turns
    // grey. The primary has no earlier key and stays black here.
    keys.setKeys({K::PrimaryKeyword, K::Collocate1R, K::PrimaryKeyword});
    EXPECT_FALSE(keys.captionGrey(1));
    EXPECT_TRUE(keys.captionGrey(2));
    EXPECT_FALSE(keys.captionGrey(0));

    // The primary key has no None.
    EXPECT_FALSE(keys.setKey(0, K::None));
    // The refused setKey leaves the key it had.
    EXPECT_EQ(keys.key(0), K::PrimaryKeyword);
}

TEST(SortKeys, PresetsSetAllThreeKeys) {
    struct {
        const char* caption;
        std::array<TSortKey, 3> keys;
    } cases[] = {
        {"PK-1R-2R", {K::PrimaryKeyword, K::Collocate1R, K::Collocate2R}},
        {"PK-RD-1R", {K::PrimaryKeyword, K::PKRightDelimiters, K::Collocate1R}},
        {"1R-2R-3R", {K::Collocate1R, K::Collocate2R, K::Collocate3R}},
        {"RD-1R-2R", {K::PKRightDelimiters, K::Collocate1R, K::Collocate2R}},
        {"1L-PK-1R", {K::Collocate1L, K::PrimaryKeyword, K::Collocate1R}},
        {"1L-PK-RD", {K::Collocate1L, K::PrimaryKeyword, K::PKRightDelimiters}},
    };
    for (const auto& c : cases) {
        TSortKeys keys;
        // applyPreset takes the preset's caption as its name and sets all three keys at once.
        ASSERT_TRUE(keys.applyPreset(c.caption)) << c.caption;
        EXPECT_EQ(keys.keys(), c.keys) << c.caption;
        // The captions spell the preset.
        std::string spelled =
            std::string(keys.caption(0)) + "-" + keys.caption(1) + "-" + keys.caption(2);
        EXPECT_EQ(spelled, c.caption);
    }
    TSortKeys keys;
    // A caption that names no preset is refused, and the keys keep their reset values.
    EXPECT_FALSE(keys.applyPreset("PK-PK-PK"));
    EXPECT_EQ(keys.key(0), K::OccurrenceOrder);

    keys.applyPreset("1R-2R-3R");
    // reset returns to OccurrenceOrder, None, None, whatever preset was applied before.
    keys.reset();
    EXPECT_EQ(keys.keys(), (std::array{K::OccurrenceOrder, K::None, K::None}));
}

TEST(SortKeys, StateFileTokensRoundTrip) {
    test::TTempDir dir;
    const auto file = dir / "state.ini";

    TSortKeys keys;
    keys.setKeys({K::Mark, K::Note, K::PKRightDelimiters});
    TViewState state;
    state.focusedLine = 7;
    // storeSortKeys writes each key's token into the state. applySortKeys reads the tokens back
    // after the state has been written to the file and read again.
    storeSortKeys(keys, state);
    state.write(file);

    TSortKeys restored;
    applySortKeys(TViewState::read(file), restored);
    EXPECT_EQ(restored.keys(), keys.keys());

    // Every key's token names it again.
    for (std::size_t i = 0; i < kSortKeyCount; ++i) {
        const auto k = static_cast<TSortKey>(i);
        EXPECT_EQ(sortKeyFromToken(sortKeyInfo(k).token), k);
        // isSortKeyName confirms that the state file accepts each token as a sort-key name.
        EXPECT_TRUE(TViewState::isSortKeyName(sortKeyInfo(k).token)) << sortKeyInfo(k).token;
    }
}

// applySortKeys changes a key only when its token maps to a key that position may hold. Otherwise
// the key keeps its current value.
TEST(SortKeys, TokensThatNameNoKeyLeaveTheKeyAlone) {
    TViewState state;
    state.primarySortKey = "ssBogus";  // not a token at all
    state.secondarySortKey = "ssCollocate3R";
    state.tertiarySortKey = "ssConcordanceLine";  // a state-file name, but no key of the set
    TSortKeys keys;
    applySortKeys(state, keys);
    // The primary keeps OccurrenceOrder from construction, the secondary takes 3R, and the
    // tertiary stays None.
    EXPECT_EQ(keys.keys(), (std::array{K::OccurrenceOrder, K::Collocate3R, K::None}));

    // None is no primary key: the primary stays.
    state.primarySortKey = "ssNone";
    keys.setKey(0, K::Collocate2L);
    applySortKeys(state, keys);
    EXPECT_EQ(keys.key(0), K::Collocate2L);
}

// caseToggleResorts depends on the primary key. Occurrence order, the keyword and the collocate
// positions answer true; secondary keyword, mark, note and right delimiters answer false.
TEST(SortKeys, CaseToggleResortsOnlyForWordPositionKeys) {
    struct {
        TSortKey primary;
        bool resorts;
    } cases[] = {{K::OccurrenceOrder, true}, {K::PrimaryKeyword, true},    {K::Collocate4L, true},
                 {K::Collocate2R, true},     {K::SecondaryKeyword, false}, {K::Mark, false},
                 {K::Note, false},           {K::PKRightDelimiters, false}};
    for (const auto& c : cases) {
        TSortKeys keys;
        keys.setKey(0, c.primary);
        EXPECT_EQ(keys.caseToggleResorts(), c.resorts) << sortKeyInfo(c.primary).caption;
    }
}

TEST(SortKeys, MenusListTheKeysInTheirOrder) {
    // The window builds its menus from these lists; the order is what the user sees.
    std::vector<std::string> primary;
    // Separators become "-", so the expected list shows where they fall.
    for (const auto& item : primaryKeyMenu())
        primary.push_back(item.type == TSortMenuItem::TType::Separator ? "-" : item.text);
    EXPECT_EQ(primary, (std::vector<std::string>{"Occurrence Order",
                                                 "5L",
                                                 "4L",
                                                 "3L",
                                                 "2L",
                                                 "1L",
                                                 "Primary Keyword",
                                                 "1R",
                                                 "2R",
                                                 "3R",
                                                 "4R",
                                                 "5R",
                                                 "-",
                                                 "PK Right Delimiters",
                                                 "Secondary Keyword",
                                                 "&Mark",
                                                 "&Note",
                                                 "-",
                                                 "Sort Language",
                                                 "English",
                                                 "French",
                                                 "German",
                                                 "Spanish",
                                                 "Italian",
                                                 "Old English",
                                                 "Case Sensitive"}));
    auto secondary = secondaryKeyMenu();
    // The secondary menu holds 18 items, None first and Note last.
    ASSERT_EQ(secondary.size(), 18u);
    EXPECT_EQ(secondary.front().key, K::None);
    EXPECT_STREQ(secondary.back().text, "Note");
    // The dialog lists 16 keys for the primary and 17 for the secondary. The extra one is None, at
    // the front.
    EXPECT_EQ(sortDialogKeys(0).size(), 16u);
    EXPECT_EQ(sortDialogKeys(1).size(), 17u);
    EXPECT_EQ(sortDialogKeys(1).front(), K::None);
    // Old English sorts with the English locale.
    EXPECT_STREQ(sortLanguageLocale(TSortLanguage::OldEnglish), "en");
    EXPECT_STREQ(sortLanguageLocale(TSortLanguage::Spanish), "es");
    // The stored DefaultLanguage names a language only as the list spells it.
    EXPECT_EQ(sortLanguageOf("Old English"), TSortLanguage::OldEnglish);
    EXPECT_EQ(sortLanguageOf("Italian"), TSortLanguage::Italian);
    // Lower case, a partial name, an empty string or an unknown language all give nullopt, because
    // the match is exact.
    for (const char* other : {"", "english", "Old", "Klingon"})
        EXPECT_EQ(sortLanguageOf(other), std::nullopt) << other;
}
