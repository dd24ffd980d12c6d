/*
 * Checks the tables behind the colour and font pages against corvex.ini, and how TSettingsPages
 * writes choices through a TSettingsStore. Each TColorElement has a font slot and a background
 * slot; a slot may name a TSettings member, together with an ini item, a write time and a form.
 * Font slots name three items each. setColor and setFont change the store's values, and they write
 * to the file at once only where the slot or page says so; the rest wait for the exit. The
 * copy-length range, the regex menu list and the named colours are checked as well.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "shell/IniFile.h"
#include "shell/RegManager.h"
#include "shell/Settings.h"
#include "shell/SettingsPages.h"
#include "shell/SettingsStore.h"
#include "support/TempDir.h"

using namespace corvex;
namespace fs = std::filesystem;

namespace {

// Collects the elements of the concordance, frequency, sheet and picture views, in that order.
std::vector<const TColorElement*> allElements() {
    std::vector<const TColorElement*> out;
    for (const auto* list : {&concordanceElements(), &frequencyElements(), &sheetViewElements(),
                             &pictureViewElements()})
        for (const TColorElement& e : *list)
            out.push_back(&e);
    return out;
}

// Throws when no caption matches, so a renamed element fails the test instead of going unchecked.
const TColorElement& element(const std::vector<TColorElement>& list, const std::string& caption) {
    for (const TColorElement& e : list)
        if (caption == e.caption) return e;
    throw std::runtime_error("no element " + caption);
}

}  // namespace

// Every colour and font control names an item of corvex.ini, and each names the field that
// item reads into: a typo would write a key the program never reads again.
TEST(SettingsPagesTest, EveryControlNamesAnItemThatReadsBackIntoItsField) {
    test::TTempDir dir;
    const TRegManager reg = TRegManager::corvexIni(dir / "corvex.ini");
    std::set<std::string> items;
    for (const TColorElement* e : allElements()) {
        for (const TColorSlot* s : {&e->font, &e->background}) {
            // A slot with no field edits no setting and is skipped.
            if (!s->field) continue;
            ASSERT_NE(reg.find(s->item), nullptr) << s->item;
            // insert returns false as its second value when another slot already named this item.
            ASSERT_TRUE(items.insert(s->item).second) << s->item << " used twice";
        }
    }
    for (const TFontSlot* f :
         {&font_slots::kMainResultHeader, &font_slots::kQueryResultHeader,
          &font_slots::kFrequencyWord, &font_slots::kFrequencyCount, &font_slots::kQueryPanel,
          &font_slots::kCollocationList, &font_slots::kSheetView, &font_slots::kPictureView})
        for (const char* item : {f->nameItem, f->sizeItem, f->colorItem})
            ASSERT_NE(reg.find(item), nullptr) << item;

    // Write a distinct colour through every element slot and every font slot, read the file
    // back: each value lands in the field the slot edits.
    TSettingsStore store(dir / "corvex.ini");
    const TSettings& written = store.settings();
    TSettingsPages pages(store);
    // Each slot gets its own colour starting at 1, so a slot writing to another's key shows up as
    // a mismatch.
    std::int32_t color = 1;
    for (const TColorElement* e : allElements())
        for (const TColorSlot* s : {&e->font, &e->background})
            if (s->field) pages.setColor({s->field, s->item, TWriteWhen::Now, s->form}, color++);
    // A fresh TSettings filled only from the file.
    TSettings read;
    read.readAll(reg);
    for (const TColorElement* e : allElements())
        for (const TColorSlot* s : {&e->font, &e->background})
            if (s->field) {
                // written refers to the store's own settings, so it holds the colours just set.
                EXPECT_EQ(read.*s->field, written.*s->field) << s->item;
            }
}

TEST(SettingsPagesTest, ColoursAreWrittenInTheirFormAtOnceOrLeftForTheExit) {
    test::TTempDir dir;
    TSettingsStore store(dir / "corvex.ini");
    TSettings& s = store.values();
    TSettingsPages pages(store);
    const TIniFile ini(dir / "corvex.ini");

    // 16711680 is 0xFF0000. A value that matches a named colour is written by its name; others are
    // written as a decimal number, as 0x123456 is below.
    pages.setColor(element(concordanceElements(), "Primary Keyword").font, 16711680);
    EXPECT_EQ(ini.read("Concordance View", "PrimaryKeywordColor"), "clBlue");
    // Marks go as an integer now (the exit writes a name again).
    pages.setColor(element(concordanceElements(), "Mark (Underline)").font, 255);
    EXPECT_EQ(ini.read("Concordance View", "MarkColor"), "255");
    pages.setColor(element(frequencyElements(), "Highlight").font, 65535);
    EXPECT_EQ(ini.read("Frequency View", "HighlightFontColor"), "65535");
    pages.setColor(element(pictureViewElements(), "Primary Keyword (Count)").font, 128);
    EXPECT_EQ(ini.read("Picture View", "PrimaryKeywordCountFontColor"), "clMaroon");
    EXPECT_EQ(s.pictureViewPrimaryKeywordCountFontColor, 128);
    // Only the count colour changes; the word colour beside it keeps 0.
    EXPECT_EQ(s.pictureViewPrimaryKeywordWordFontColor, 0);
    pages.setColor(element(sheetViewElements(), "Total Left").background, 0x123456);
    EXPECT_EQ(ini.read("Sheet View", "TotalLeftBackgroundColor"), std::to_string(0x123456));

    // The context view's colours are held for the exit.
    pages.setColor({&TSettings::contextViewFontColor, "ContextViewFontColor", TWriteWhen::AtExit},
                   255);
    EXPECT_EQ(s.contextViewFontColor, 255);
    // AtExit changes the value in the store, but the file gets no entry yet.
    EXPECT_FALSE(ini.read("Context View", "FontColor"));
}

TEST(SettingsPagesTest, FontsAreWrittenAtOnceOnlyWhereTheirPageSaysSo) {
    test::TTempDir dir;
    TSettingsStore store(dir / "corvex.ini");
    TSettings& s = store.values();
    TSettingsPages pages(store);
    const TIniFile ini(dir / "corvex.ini");

    // The sheet view writes name, size and colour at once, and 255 is written by its name.
    pages.setFont(font_slots::kSheetView, {"DejaVu Serif", 12, 255});
    EXPECT_EQ(ini.read("Sheet View", "FontName"), "DejaVu Serif");
    EXPECT_EQ(ini.read("Sheet View", "FontSize"), "12");
    EXPECT_EQ(ini.read("Sheet View", "FontColor"), "clRed");
    const TFontChoice back = pages.font(font_slots::kSheetView);
    EXPECT_EQ(back.name, "DejaVu Serif");
    EXPECT_EQ(back.size, 12);
    EXPECT_EQ(back.color, 255);

    // The main result header changes only in the settings and leaves the file alone.
    pages.setFont(font_slots::kMainResultHeader, {"DejaVu Sans", 10, 0x00102030});
    EXPECT_EQ(s.concordanceViewMainResultHeaderFontName, "DejaVu Sans");
    EXPECT_EQ(s.concordanceViewMainResultHeaderFontSize, 10);
    EXPECT_EQ(s.concordanceViewMainResultHeaderFontColor, 0x00102030);
    EXPECT_FALSE(ini.read("Concordance View", "MainResultHeaderFontName"));
}

TEST(SettingsPagesTest, CopyLengthFollowsThePosition) {
    // The range runs from the position + 20 to the position + 120.
    EXPECT_EQ(TSettingsPages::copyLengthRange(40).min, 60);
    EXPECT_EQ(TSettingsPages::copyLengthRange(40).max, 160);
    EXPECT_EQ(TSettingsPages::copyLengthRange(50).max, 170);

    test::TTempDir dir;
    TSettingsStore store(dir / "corvex.ini");
    TSettings& s = store.values();
    TSettingsPages pages(store);
    s.copyLength = 160;
    // 160 is above the new maximum of 150, so the length is cut to 150.
    pages.setCopyPosition(30);  // lengths 50 .. 150
    EXPECT_EQ(s.copyPrimaryKeywordPosition, 30);
    EXPECT_EQ(s.copyLength, 150);
    pages.setCopyPosition(100);  // 120 .. 220
    EXPECT_EQ(s.copyLength, 150);
    // 150 is above the new maximum of 130, so it drops to 130.
    pages.setCopyPosition(10);  // 30 .. 130
    EXPECT_EQ(s.copyLength, 130);
    // Both are written at exit.
    EXPECT_FALSE(fs::exists(dir / "corvex.ini"));
}

TEST(SettingsPagesTest, RegexMenuListHoldsTheRegFilesOfTheFolderOnly) {
    test::TTempDir dir;
    // A folder that does not exist gives only the "(Not Assigned)" entry.
    EXPECT_EQ(TSettingsPages::regexMenuNames(dir / "RegHelp"),
              std::vector<std::string>{"(Not Assigned)"});

    dir.write("RegHelp/words.reg", "x");
    dir.write("RegHelp/Affixes.REG", "x");
    dir.write("RegHelp/notes.txt", "x");
    dir.write("RegHelp/old/deep.reg", "x");
    fs::create_directories(dir / "RegHelp" / "folder.reg");
    const auto names = TSettingsPages::regexMenuNames(dir / "RegHelp");
    // Only files directly in the folder whose names end in .reg, in any case, are listed, after
    // "(Not Assigned)". The file in a subfolder and the folder named folder.reg are left out.
    EXPECT_EQ(names, (std::vector<std::string>{"(Not Assigned)", "Affixes.REG", "words.reg"}));

    EXPECT_EQ(TSettingsPages::regexMenuIndex(names, "words.reg"), 2u);
    // An unknown or empty name falls back to index 0, the "(Not Assigned)" entry.
    EXPECT_EQ(TSettingsPages::regexMenuIndex(names, "gone.reg"), 0u);
    EXPECT_EQ(TSettingsPages::regexMenuIndex(names, "(Not Assigned)"), 0u);
    EXPECT_EQ(TSettingsPages::regexMenuIndex(names, ""), 0u);
}

TEST(SettingsPagesTest, ChoosersOfferTheSixteenNamedColours) {
    const auto colors = TSettingsPages::namedColors();
    ASSERT_EQ(colors.size(), 16u);
    EXPECT_EQ(colors.front().name, "Black");
    EXPECT_EQ(colors.back().name, "White");
    // 16777215 is 0xFFFFFF.
    EXPECT_EQ(colors.back().value, 16777215);
    EXPECT_EQ(TSettingsPages::namedColorIndex(255), 9);  // clRed
    // A colour with no name gives -1.
    EXPECT_EQ(TSettingsPages::namedColorIndex(0x123456), -1);
    EXPECT_EQ(TSettingsPages::fontLabel("Verdana", 8), "Verdana 8 points");
}
