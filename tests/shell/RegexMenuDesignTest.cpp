/*
 * Tests for the regular expression menu designer: how a default menu name becomes a file inside
 * the RegHelp folder, what opening gives for unassigned, missing or damaged files, and when
 * closing would save the menu or make it the default. Each test builds a TRegexMenuDesign over a
 * RegHelp folder, then calls open or loadOrNew, then edits or saves, and finally asks
 * closeSavesMenu and closeMakesDefault what a close would do. The helper below writes one-node
 * menus for the tests to load.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TestFiles.h"
#include "shell/RegexMenuDesign.h"

using namespace corvex;
using namespace corvex::testing;

namespace fs = std::filesystem;

namespace {

// A one-node menu with the caption and pattern given, saved to the path.
void writeMenu(const fs::path& path, const std::string& caption, const std::string& pattern) {
    TRegexMenu m;
    const auto p = m.addRoot();
    // Column 0 holds the caption and column 1 the pattern; LoadOrNewAndSaveAs reads value(1) back
    // to check that the pattern survived.
    m.node(p)->setValue(0, caption);
    m.node(p)->setValue(1, pattern);
    m.save(path);
}

}  // namespace

// Only the file name part of a setting counts, so "../../etc/words.reg" and "/tmp/other.reg" both
// land inside dir. Empty, unassigned, ".." and "sub/" have no plain file name and give no path at
// all.
TEST(RegexMenuDesign, DefaultNameNamesAFileInsideRegHelp) {
    const fs::path dir = "/prog/RegHelp";
    struct {
        const char* name;
        std::optional<fs::path> path;
    } cases[] = {
        {"", std::nullopt},
        {"(Not Assigned)", std::nullopt},
        {"words.reg", dir / "words.reg"},
        {"../../etc/words.reg", dir / "words.reg"},
        {"/tmp/other.reg", dir / "other.reg"},
        {"..", std::nullopt},
        {"sub/", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(regexMenuFilePath(dir, c.name), c.path) << c.name;
}

TEST(RegexMenuDesign, FirstOpenIsAnEmptyNonameMenuThatOnlyEditsBringIntoRegHelp) {
    TTempDir home;
    // The designer must cope with a RegHelp folder that is absent until the first save creates it.
    TRegexMenuDesign d(home / "RegHelp");  // the folder does not exist yet
    for (const char* name : {"(Not Assigned)", "missing.reg"}) {
        d.open(name);
        EXPECT_TRUE(d.menu().tree().empty());
        EXPECT_EQ(d.name(), "noname.reg");
        EXPECT_EQ(d.caption(), "Regular Expression Menu Designer - noname.reg");
        // Left alone, it is nothing to keep.
        EXPECT_FALSE(d.closeSavesMenu());
        EXPECT_FALSE(d.closeMakesDefault());
    }
    // Adding a node and marking the menu modified is what turns the empty noname menu into
    // something a close must keep.
    d.menu().addRoot();
    d.setModified();
    EXPECT_TRUE(d.closeSavesMenu());
    d.saveIntoRegHelp();
    EXPECT_TRUE(fs::exists(home / "RegHelp" / "noname.reg"));
    // A save into RegHelp clears the pending save, so the next close would store nothing.
    EXPECT_FALSE(d.closeSavesMenu());

    TRegexMenuDesign again(home / "RegHelp");
    again.open("noname.reg");
    EXPECT_EQ(again.menu().tree().size(), 1u);
    EXPECT_EQ(again.name(), "noname.reg");
    // Reopening an unchanged menu does not make it the default, even though it now has content.
    EXPECT_FALSE(again.closeMakesDefault());
}

// Every row starts from nouns.reg in RegHelp. The close saves when there are unsaved edits or the
// menu now belongs to a file outside RegHelp. It makes the menu the default whenever a different
// or edited non-empty menu is current.
TEST(RegexMenuDesign, WhatCloseStores) {
    TTempDir home;
    fs::create_directory(home / "RegHelp");
    fs::create_directory(home / "elsewhere");
    writeMenu(home / "RegHelp" / "nouns.reg", "Nouns", "[A-Z][a-z]+");
    writeMenu(home / "RegHelp" / "verbs.reg", "Verbs", "[a-z]+ed");
    writeMenu(home / "elsewhere" / "adj.reg", "Adj", "[a-z]+ous");
    struct {
        const char* what;
        std::function<void(TRegexMenuDesign&)> steps;
        bool saves, makesDefault;
    } cases[] = {
        {"opened and left alone", [](TRegexMenuDesign&) {}, false, false},
        {"edited", [](TRegexMenuDesign& d) { d.setModified(); }, true, true},
        {"another menu of RegHelp loaded",
         [&](TRegexMenuDesign& d) { d.loadOrNew(home / "RegHelp" / "verbs.reg"); }, false, true},
        {"a menu loaded from elsewhere",
         [&](TRegexMenuDesign& d) { d.loadOrNew(home / "elsewhere" / "adj.reg"); }, true, true},
        {"a new menu started and left empty",
         [&](TRegexMenuDesign& d) { d.loadOrNew(home / "RegHelp" / "fresh.reg"); }, false, false},
        {"saved elsewhere", [&](TRegexMenuDesign& d) { d.saveAs(home / "elsewhere" / "copy.reg"); },
         true, true},
        {"saved into RegHelp under another name",
         [&](TRegexMenuDesign& d) { d.saveAs(home / "RegHelp" / "copy2.reg"); }, false, true},
    };
    for (const auto& c : cases) {
        // A fresh designer for each row, so no row's state leaks into the next.
        TRegexMenuDesign d(home / "RegHelp");
        d.open("nouns.reg");
        c.steps(d);
        EXPECT_EQ(d.closeSavesMenu(), c.saves) << c.what;
        EXPECT_EQ(d.closeMakesDefault(), c.makesDefault) << c.what;
    }
}

TEST(RegexMenuDesign, DamagedDefaultMenuOpensEmptyUnderAnotherName) {
    TTempDir home;
    fs::create_directory(home / "RegHelp");
    writeFile(home / "RegHelp" / "bad.reg", "\x05");
    TRegexMenuDesign d(home / "RegHelp");
    // The throw still leaves a usable empty noname menu behind rather than a half-read one.
    EXPECT_THROW(d.open("bad.reg"), ETreeStream);
    EXPECT_TRUE(d.menu().tree().empty());
    EXPECT_EQ(d.name(), "noname.reg");
    d.saveIntoRegHelp();
    EXPECT_EQ(readFile(home / "RegHelp" / "bad.reg"), "\x05");  // left for the user
}

TEST(RegexMenuDesign, LoadOrNewAndSaveAs) {
    TTempDir home;
    fs::create_directory(home / "RegHelp");
    fs::create_directory(home / "elsewhere");
    writeMenu(home / "RegHelp" / "nouns.reg", "Nouns", "[A-Z][a-z]+");
    writeFile(home / "RegHelp" / "bad.reg", "junk");

    TRegexMenuDesign d(home / "RegHelp");
    d.open("(Not Assigned)");
    d.loadOrNew(home / "RegHelp" / "nouns.reg");
    EXPECT_EQ(d.name(), "nouns.reg");
    ASSERT_EQ(d.menu().tree().size(), 1u);
    EXPECT_EQ(d.menu().tree()[0].value(1), "[A-Z][a-z]+");

    // A damaged file changes nothing.
    d.setModified();
    // A failed load leaves the name, the tree and the modified flag exactly as they were.
    EXPECT_THROW(d.loadOrNew(home / "RegHelp" / "bad.reg"), ETreeStream);
    EXPECT_EQ(d.name(), "nouns.reg");
    EXPECT_EQ(d.menu().tree().size(), 1u);
    EXPECT_TRUE(d.modified());

    // A file that does not exist starts a new menu of that name.
    d.loadOrNew(home / "elsewhere" / "fresh.reg");
    EXPECT_EQ(d.name(), "fresh.reg");
    EXPECT_TRUE(d.menu().tree().empty());
    EXPECT_FALSE(d.modified());
    EXPECT_FALSE(fs::exists(home / "elsewhere" / "fresh.reg"));

    // Save As elsewhere renames; closing still saves into RegHelp under that name.
    d.loadOrNew(home / "RegHelp" / "nouns.reg");
    d.saveAs(home / "elsewhere" / "copy.reg");
    EXPECT_EQ(d.name(), "copy.reg");
    // regHelpPath follows the new name, which is why the later saveIntoRegHelp writes copy.reg
    // next to the old nouns.reg.
    EXPECT_EQ(d.regHelpPath(), home / "RegHelp" / "copy.reg");
    d.saveIntoRegHelp();
    EXPECT_EQ(readFile(home / "RegHelp" / "copy.reg"), readFile(home / "elsewhere" / "copy.reg"));

    // A folder that cannot take the file: nothing is renamed.
    EXPECT_THROW(d.saveAs(home / "no" / "such" / "x.reg"), std::system_error);
    EXPECT_EQ(d.name(), "copy.reg");
}
