/*
 * Checks the layers of settings storage from the bottom up: TIniFile reads and rewrites single
 * lines of a file, TRegFiler turns stored texts into integers, booleans, colours and lists,
 * TRegManager binds item names to sections, keys and defaults, and TSettings reads and writes
 * every item at once. Each check works in its own TTempDir and inspects the file bytes with
 * readFile, so what is written can be compared exactly, line ends included. Plain TIniFile
 * readings and indexed ones must agree, and reads through TRegManager fall back to an item's
 * default text whenever the stored text is missing or unreadable.
 */
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "common/Prompter.h"
#include "shell/IniFile.h"
#include "shell/RegFiler.h"
#include "shell/RegManager.h"
#include "shell/Settings.h"

using namespace corvex;
using namespace corvex::testing;
namespace fs = std::filesystem;

// Read key by key from the file, and from one indexed reading of it: the same values.
TEST(IniFile, ReadsCaseInsensitivelyAndKeepsBytes) {
    // Section and key names and values are trimmed ("  MaxHitCount = 250 " reads as "250"), "
    // SEARCH " joins "Search", the first of two equal keys wins (250, not the later 999), a line
    // without '=' is skipped, and LF-only line ends are accepted.
    TTempDir dir;
    // A Shift-JIS value (表示) and a section whose trail byte 0x41 looks like "A"; a section
    // that comes twice, a key that comes twice, a key before any section.
    writeFile(
        dir / "a.ini",
        "early=0\r\n; comment\r\n[Search]\r\n  MaxHitCount = 250 \r\nName=\x95\x5C\x8E\xA6\r\n"
        "[\x83\x41]\r\nk=sjis\r\n[other]\nk=lf only\nK=second\n[ SEARCH ]\r\nlater=1\r\n"
        "maxhitcount=999\r\nno equals sign\r\n =empty key\r\nlast=no line end");
    const TIniFile plain(dir / "a.ini");
    // Each check runs twice, once on the plain reading and once on an indexed copy, so both lookup
    // paths must give the same answers for every case.
    for (const TIniFile& ini : {plain, plain.indexed()}) {
        SCOPED_TRACE(ini.index() ? "indexed" : "plain");
        EXPECT_EQ(ini.read("search", "maxhitcount"), "250");
        EXPECT_EQ(ini.read("SEARCH", "name"), "\x95\x5C\x8E\xA6");
        EXPECT_EQ(ini.read("search", "LATER"), "1");
        EXPECT_EQ(ini.read("\x83\x41", "K"), "sjis");
        // Case folding must leave a trail byte alone: folding 0x41 to 0x61 would make these two
        // sections equal.
        EXPECT_EQ(ini.read("\x83\x61", "k"), std::nullopt);  // not the same double-byte character
        EXPECT_EQ(ini.read("Other", "k"), "lf only");
        // " =empty key" trims to an empty key name, which still can be looked up.
        EXPECT_EQ(ini.read("Search", ""), "empty key");
        EXPECT_EQ(ini.read("Search", "last"), "no line end");
        // A key before any section belongs to no section, not even to the one named "".
        EXPECT_EQ(ini.read("", "early"), std::nullopt);
        EXPECT_EQ(ini.read("Search", "missing"), std::nullopt);
        EXPECT_EQ(ini.readString("Search", "missing", "dflt"), "dflt");
    }
    // A missing file reads as empty, so every lookup yields the given default, whether or not it
    // is indexed.
    EXPECT_EQ(TIniFile(dir / "none.ini").readString("a", "b", "dflt"), "dflt");
    EXPECT_EQ(TIniFile(dir / "none.ini").indexed().readString("a", "b", "dflt"), "dflt");
}

// An indexed reading sees its own writes; settings read in a session see each other's.
TEST(IniFile, AnIndexedReadingFollowsItsWrites) {
    TTempDir dir;
    writeFile(dir / "a.ini", "[S]\r\na=1\r\nb=2\r\n");
    TIniFile ini = TIniFile(dir / "a.ini").indexed();
    // The lookup ignores case, but the rewritten line takes the case of this write, so "a=1"
    // becomes "A=10".
    ini.write("s", "A", "10");
    ini.deleteKey("S", "b");
    ini.write("T", "c", "3");
    EXPECT_EQ(ini.read("S", "a"), "10");
    EXPECT_EQ(ini.read("S", "b"), std::nullopt);
    EXPECT_EQ(ini.read("t", "C"), "3");
    // The rewritten key, the removed line and the new section appended at the end all reach the
    // file at once, each with CRLF.
    EXPECT_EQ(readFile(dir / "a.ini"), "[S]\r\nA=10\r\n[T]\r\nc=3\r\n");

    // The file does not exist yet, so every item reads as its default text.
    TRegManager reg = TRegManager::corvexIni(dir / "corvex.ini");
    {
        // Within the session, a write to the file is seen by the next read of any item, whatever
        // case its name is given in.
        const TRegManager::TReadSession session(reg);
        EXPECT_EQ(reg.item("MaxHitCount").readInteger(), 1000);
        reg.item("MaxHitCount").writeInteger(77);
        EXPECT_EQ(reg.item("maxhitcount").readInteger(), 77);
        reg.item("FileNameHistory").writeList({"a", "b"});
        EXPECT_EQ(reg.item("FileNameHistory").readList(), (std::vector<std::string>{"a", "b"}));
    }
    // After the session ends, the written value stays in the file.
    EXPECT_EQ(TIniFile(dir / "corvex.ini").read("Search", "MaxHitCount"), "77");
}

// A write changes or inserts only its own line; comments, blank lines and other bytes stay as they
// were.
TEST(IniFile, WritesOneLineAndKeepsTheOthers) {
    TTempDir dir;
    const std::string original =
        "[A]\r\nx=1\r\n; keep me\r\n\r\n[B]\r\ny = 2\r\n\r\n[C]\r\nz=\x95\x5C\r\n";
    writeFile(dir / "a.ini", original);
    TIniFile ini(dir / "a.ini");

    // "y = 2" is replaced whole: spacing and key case come from the write.
    ini.write("b", "Y", "3");  // existing key, other case
    EXPECT_EQ(readFile(dir / "a.ini"),
              "[A]\r\nx=1\r\n; keep me\r\n\r\n[B]\r\nY=3\r\n\r\n[C]\r\nz=\x95\x5C\r\n");
    ini.write("A", "new", "v");  // new key: after the section's last line, before the blank one
    EXPECT_EQ(readFile(dir / "a.ini"),
              "[A]\r\nx=1\r\n; keep me\r\nnew=v\r\n\r\n[B]\r\nY=3\r\n\r\n[C]\r\nz=\x95\x5C\r\n");
    // A missing section is appended at the end of the file; each CR and each LF in a value becomes
    // one space, so the value cannot open a section of its own.
    ini.write("D", "k", "line1\r\n[Others]\r\nEditorName=evil");  // new section, no new lines
    EXPECT_EQ(ini.read("Others", "EditorName"), std::nullopt);
    EXPECT_EQ(ini.read("D", "k"), "line1  [Others]  EditorName=evil");
    // Deleting ignores case and removes the key's whole line.
    ini.deleteKey("a", "X");
    EXPECT_EQ(readFile(dir / "a.ini"),
              "[A]\r\n; keep me\r\nnew=v\r\n\r\n[B]\r\nY=3\r\n\r\n[C]\r\nz=\x95\x5C\r\n"
              "[D]\r\nk=line1  [Others]  EditorName=evil\r\n");

    // A file without a final line end, and a missing file.
    writeFile(dir / "b.ini", "[S]\r\na=1");
    TIniFile b(dir / "b.ini");
    // A file that lacks a final line end gets CRLF before the appended line.
    b.write("S", "b", "2");
    EXPECT_EQ(readFile(dir / "b.ini"), "[S]\r\na=1\r\nb=2\r\n");
    // A missing file is created with the section header and the key.
    TIniFile c(dir / "c.ini");
    c.write("S", "k", "v");
    EXPECT_EQ(readFile(dir / "c.ini"), "[S]\r\nk=v\r\n");
}

// A path under a regular file cannot be created; the write throws EIniFile and the existing file
// keeps its bytes.
TEST(IniFile, UnwritableFileThrowsAndChangesNothing) {
    TTempDir dir;
    writeFile(dir / "file", "x");
    TIniFile ini(dir / "file" / "corvex.ini");
    EXPECT_THROW(ini.write("S", "k", "v"), EIniFile);
    EXPECT_EQ(readFile(dir / "file"), "x");
}

// strToInt32 allows leading spaces but no trailing ones, and a '$' hex prefix, also after a minus;
// up to eight hex digits wrap into the signed range ($FFFFFFFF gives -1), while decimal text
// outside int32 is refused.
TEST(RegFiler, IntegerAndBooleanTexts) {
    struct TCase {
        const char* text;
        std::optional<std::int32_t> value;
    } ints[] = {{"42", 42},
                {"-7", -7},
                {"  12", 12},
                {"$1F", 31},
                {"$FFFFFFFF", -1},
                {"-$10", -16},
                {"2147483647", 2147483647},
                {"-2147483648", -2147483647 - 1},
                {"2147483648", std::nullopt},
                {"$100000000", std::nullopt},
                {"12 ", std::nullopt},
                {"", std::nullopt},
                {"abc", std::nullopt},
                {"$", std::nullopt},
                {"True", std::nullopt},
                {"1.5", std::nullopt}};
    for (const auto& c : ints)
        EXPECT_EQ(strToInt32(c.text), c.value) << c.text;

    TTempDir dir;
    // Each row gives an item's name, section, key, default text and type.
    TRegManager reg({{"On", "S", "On", "True", TRegType::Bool, {}},
                     {"Yes", "S", "Yes", "yes", TRegType::Bool, {}},
                     {"Off", "S", "Off", "False", TRegType::Bool, {}},
                     {"Num", "S", "Num", "17", TRegType::Int, {}}},
                    dir / "s.ini");
    // Missing keys: the defaults.
    EXPECT_TRUE(reg.item("On").readBoolean());
    // A default text is taken differently from a stored one: the default "yes" gives true, while
    // the stored "True" gives false below.
    EXPECT_TRUE(reg.item("Yes").readBoolean());
    EXPECT_FALSE(reg.item("Off").readBoolean());
    EXPECT_EQ(reg.item("Num").readInteger(), 17);
    // Stored texts are read as integers.
    writeFile(dir / "s.ini", "[S]\r\nOn=True\r\nOff=2\r\nYes=\r\nNum=x1\r\n");
    // Stored "True" is not an integer, so it reads as 0, false.
    EXPECT_FALSE(reg.item("On").readBoolean());
    // Any nonzero integer, here 2, reads as true.
    EXPECT_TRUE(reg.item("Off").readBoolean());
    EXPECT_FALSE(reg.item("Yes").readBoolean());
    // An unreadable stored text gives 0, not the default 17.
    EXPECT_EQ(reg.item("Num").readInteger(), 0);
    reg.item("On").writeBoolean(true);
    reg.item("Off").writeBoolean(false);
    // Booleans are written as "1" and "0", which read back through the integer rule.
    EXPECT_EQ(TIniFile(dir / "s.ini").read("S", "On"), "1");
    EXPECT_EQ(TIniFile(dir / "s.ini").read("S", "Off"), "0");
}

// readBoundedInteger gives the item's default when the stored text is unreadable or outside the
// item's bounds: for MaxHitCount 99999 is kept while 0 and 100000 both give 1000.
TEST(RegFiler, BoundsOfTheSettingsFile) {
    struct TCase {
        const char* item;
        const char* stored;
        std::int32_t value;
    } cases[] = {
        {"MaxHitCount", "0", 1000},
        {"MaxHitCount", "100000", 1000},
        {"MaxHitCount", "99999", 99999},
        {"MaxHitCount", "junk", 1000},
        {"DisplayRefreshInterval", "0", 2},
        {"DisplayRefreshInterval", "600", 600},
        {"CopyLength", "250", 80},
        {"CopyLength", "220", 220},
        {"CopyLength", "59", 80},
        {"CopyPrimaryKeywordPosition", "9", 40},
        {"CopyPrimaryKeywordPosition", "100", 100},
        {"MRUListMaximum", "11", 11},  // the dialog's 5..10 bound only the dialog
        {"MRUListMaximum", "3", 3},
        {"MainResultFrequencyViewWidth", "20", 200},
        {"ContextViewLineSpace", "5", 5},
    };
    TTempDir dir;
    const TRegManager reg = TRegManager::corvexIni(dir / "corvex.ini");
    for (const auto& c : cases) {
        const TRegItem* item = reg.find(c.item);
        ASSERT_NE(item, nullptr) << c.item;
        // Each case rewrites the whole file with only its own line, so no earlier case leaks into
        // the next.
        writeFile(dir / "corvex.ini",
                  "[" + item->section + "]\r\n" + item->key + "=" + c.stored + "\r\n");
        EXPECT_EQ(reg.item(c.item).readBoundedInteger(), c.value) << c.item << "=" << c.stored;
    }
}

// Colour names are matched without case, decimal and '$' hex texts are read as numbers, and an
// unknown name, a misspelling and an empty text all give the same value, 32768.
TEST(RegFiler, ColoursByNameOrNumber) {
    TTempDir dir;
    const TRegManager reg = TRegManager::corvexIni(dir / "corvex.ini");
    struct TCase {
        const char* stored;
        std::int32_t value;
    } cases[] = {{"clRed", 255},       {"CLNAVY", 8388608}, {"16777215", 16777215},
                 {"$0000FF00", 65280}, {"clNone", 32768},   {"gren", 32768},
                 {"", 32768}};
    for (const auto& c : cases) {
        writeFile(dir / "corvex.ini",
                  std::string("[Concordance View]\r\nSecondaryKeywordColor=") + c.stored + "\r\n");
        EXPECT_EQ(reg.item("ConcordanceViewSecondaryKeywordColor").readColor(), c.value)
            << c.stored;
    }
    fs::remove(dir / "corvex.ini");
    // With no file, the item's default colour text is read.
    EXPECT_EQ(reg.item("ConcordanceViewMainResultHeaderColor").readColor(), 0x00CDC6B4);
    // How a colour is written depends on the item's type: a name item writes a colour name when
    // one matches, and otherwise '$' with eight hex digits; an integer item writes decimal.
    reg.item("ConcordanceLineColor").writeColor(8388736);    // a name item
    reg.item("ConcordanceBackgroundColor").writeColor(255);  // an integer item
    reg.item("ContextViewFontColor").writeColor(0x123456);   // a name item, unnamed colour
    const TIniFile ini(dir / "corvex.ini");
    EXPECT_EQ(ini.read("Concordance View", "FontColor"), "clPurple");
    EXPECT_EQ(ini.read("Concordance View", "Color"), "255");
    EXPECT_EQ(ini.read("Context View", "FontColor"), "$00123456");
    // The '$' text written for an unnamed colour reads back as the same value.
    EXPECT_EQ(reg.item("ContextViewFontColor").readColor(), 0x123456);
}

TEST(RegFiler, ShorterListsDeleteTheirSurplusKeys) {
    TTempDir dir;
    const TRegManager reg = TRegManager::corvexIni(dir / "corvex.ini");
    // A list is stored as a count key and one numbered key per entry, all in the item's section.
    reg.item("MRUList").writeList({"a.cvx", "b.cvx", "c.cvx", "d.cvx", "e.cvx"});
    EXPECT_EQ(reg.item("mrulist").readList(),
              (std::vector<std::string>{"a.cvx", "b.cvx", "c.cvx", "d.cvx", "e.cvx"}));
    // Writing a shorter list also deletes the numbered keys past its end.
    reg.item("MRUList").writeList({"x.cvx", "y.cvx"});
    EXPECT_EQ(readFile(dir / "corvex.ini"),
              "[MRUList]\r\nCVXFileName_ItemCount=2\r\nCVXFileName_Item0=x.cvx\r\n"
              "CVXFileName_Item1=y.cvx\r\n");
    // An empty list removes even the count key, leaving only the section header.
    reg.item("MRUList").writeList({});
    EXPECT_EQ(readFile(dir / "corvex.ini"), "[MRUList]\r\n");

    // A damaged count neither reads nor deletes without end.
    writeFile(dir / "corvex.ini",
              "[MRUList]\r\nCVXFileName_ItemCount=2000000000\r\nCVXFileName_Item1=q\r\n");
    // The count is clamped to kMaxListCount, and the entry that is present is still read at its
    // index.
    const auto lines = reg.item("MRUList").readList();
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(TRegFiler::kMaxListCount));
    EXPECT_EQ(lines[1], "q");
    writeFile(dir / "corvex.ini", "[MRUList]\r\nCVXFileName_ItemCount=-5\r\n");
    // A negative count gives an empty list.
    EXPECT_TRUE(reg.item("MRUList").readList().empty());
}

TEST(RegManager, UnknownItemIsReportedAndDoesNothing) {
    TTempDir dir;
    TRegManager reg = TRegManager::corvexIni(dir / "corvex.ini");
    std::vector<std::string> reported;
    reg.setErrorReporter([&](const std::string& t) { reported.push_back(t); });
    // Looking up an unknown name reports it once; the reads and the write on the unbound filer add
    // no further report.
    TRegFiler f = reg.item("NoSuchItem");
    EXPECT_FALSE(f.bound());
    EXPECT_EQ(f.readString(), "");
    EXPECT_EQ(f.readInteger(), 0);
    EXPECT_FALSE(f.readBoolean());
    f.writeString("x");
    // The write on an unbound filer does not even create the file.
    EXPECT_FALSE(fs::exists(dir / "corvex.ini"));
    EXPECT_EQ(reported, std::vector<std::string>{"[' NoSuchItem '] is invalid."});
    EXPECT_TRUE(reg.item("maxhitcount").bound());

    TScriptedPrompter p;
    // With a prompter set, the same message is put to it as a question.
    reg.setPrompter(&p);
    reg.item("Nope");
    ASSERT_EQ(p.asked().size(), 1u);
    EXPECT_EQ(p.asked()[0].text, "[' Nope '] is invalid.");
}

TEST(RegManager, ItemTableIsConsistent) {
    const TRegManager reg = TRegManager::corvexIni();
    const auto& items = reg.items();
    // 150 defined items, and CollocationShowMeasures, SearchThreads, SearchTextEncoding,
    // InterfaceLanguage and JapaneseWordsByCharacter of our own.
    EXPECT_EQ(items.size(), 155u);
    EXPECT_TRUE(reg.find("JapaneseWordsByCharacter"));
    EXPECT_TRUE(reg.find("CollocationShowMeasures"));
    EXPECT_TRUE(reg.find("SearchThreads"));
    EXPECT_TRUE(reg.find("SearchTextEncoding"));
    EXPECT_TRUE(reg.find("InterfaceLanguage"));
    EXPECT_EQ(items.front().name, "DefaultLanguage");
    EXPECT_EQ(items.back().name, "WindowMaximized");
    for (const TRegItem& i : items) {
        SCOPED_TRACE(i.name);
        // find returns the first item with a name, so getting this very item back shows that no
        // earlier item shares its name.
        EXPECT_EQ(reg.find(i.name), &i);  // names are unique
        switch (i.type) {
            case TRegType::Int:
                // Every default text must parse by the same rules that stored texts are read with.
                EXPECT_TRUE(strToInt32(i.defaultText));
                break;
            case TRegType::ColorName:
            case TRegType::ColorRgb:
            case TRegType::ColorAny:
                EXPECT_TRUE(colorFromText(i.defaultText));
                break;
            case TRegType::Bool:
                // Boolean defaults are only "True", "False" or "0".
                EXPECT_TRUE(i.defaultText == "True" || i.defaultText == "False" ||
                            i.defaultText == "0");
                break;
            default:
                break;
        }
    }
}

TEST(Settings, MissingOrDamagedFileGivesTheDefaults) {
    TTempDir dir;
    const TRegManager reg = TRegManager::corvexIni(dir / "corvex.ini");
    const TSettings defaults;
    // NUL and 0xFF bytes, unclosed brackets, empty keys and a lone CR must neither throw nor yield
    // a non-default value.
    static const char damaged[] = "\0\xff[[[=\r\n=\n[Search\nMaxHitCount\n[Window]=\r";
    for (const std::string& content : {std::string(), std::string(damaged, sizeof damaged - 1)}) {
        fs::remove(dir / "corvex.ini");
        if (!content.empty()) writeFile(dir / "corvex.ini", content);
        // Starting from non-default values proves that readAll overwrites each of them rather than
        // leaving them as they were.
        TSettings s;
        s.defaultLanguage = "";
        s.maxHitCount = -3;
        s.concordanceBackgroundColor = 1;
        s.readAll(reg);
        // Every field equals its default: write both and compare the files.
        const TRegManager a = TRegManager::corvexIni(dir / "a.ini");
        const TRegManager b = TRegManager::corvexIni(dir / "b.ini");
        fs::remove(dir / "a.ini");
        fs::remove(dir / "b.ini");
        TSettings all = s, allDefaults = defaults;
        // Both copies turn on the file panel items, so those items are part of both files and are
        // compared too.
        all.saveFilePanelSettings = allDefaults.saveFilePanelSettings = true;
        all.writeAll(a, TWindowState::Normal);
        allDefaults.writeAll(b, TWindowState::Normal);
        // Identical files mean every field that is written equals its default.
        EXPECT_EQ(readFile(dir / "a.ini"), readFile(dir / "b.ini"));
        EXPECT_EQ(s.defaultRegularExpressionMenuFileName, "(Not Assigned)");
        EXPECT_EQ(s.concordanceBackgroundColor, 16777215);
        EXPECT_EQ(s.concordanceViewPrimaryKeywordColor, 255);
    }
    // Reading wrote the language back.
    EXPECT_EQ(TIniFile(dir / "corvex.ini").read("Search", "DefaultLanguage"), "English");
}

TEST(Settings, WriteAllOrderAndRoundTrip) {
    TTempDir dir;
    const TRegManager reg = TRegManager::corvexIni(dir / "corvex.ini");
    TSettings s;
    s.mruList = {"old.cvx", "new.cvx"};
    s.maxHitCount = 5000;
    s.primaryKeywordHistory = {"\x95\x5C", "word"};
    s.concordanceLineColor = 255;
    s.frequencyViewHighlightBackgroundColor = 0x123456;
    s.saveFilePanelSettings = true;
    s.filetoSearch = "/corpus/*.txt";
    s.windowTop = 33;
    // The window state passed to writeAll, not this field, decides what is written about the
    // window.
    s.windowMaximized = false;  // as read at start; the state at exit decides what is written

    const auto names = s.writeAllItemNames(TWindowState::Normal);
    const std::vector<std::string> head = {"ToolBarVisible",  "KeywordHintPanelVisible",
                                           "MRUListMaximum",  "MRUList",
                                           "WindowMaximized", "WindowTop",
                                           "WindowLeft",      "WindowWidth",
                                           "WindowHeight",    "DefaultLanguage"};
    // For a normal window the placement items come straight after WindowMaximized.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 10), head);
    EXPECT_EQ(names.back(), "CVXFileFolder");
    EXPECT_EQ(std::count(names.begin(), names.end(), "FiletoSearch"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "FileNameFont"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "SheetViewFontName"), 0);
    // A maximized window writes WindowMaximized but no placement, so DefaultLanguage moves up to
    // index 5; a minimized one writes neither, putting it at index 4.
    const auto maximized = s.writeAllItemNames(TWindowState::Maximized);
    EXPECT_EQ(maximized[4], "WindowMaximized");
    EXPECT_EQ(maximized[5], "DefaultLanguage");
    EXPECT_EQ(s.writeAllItemNames(TWindowState::Minimized)[4], "DefaultLanguage");

    s.writeAll(reg, TWindowState::Maximized);
    const TIniFile ini(dir / "corvex.ini");
    EXPECT_EQ(ini.read("Window", "Maximized"), "1");
    // Placement is not written for a maximized window.
    EXPECT_EQ(ini.read("Window", "Top"), std::nullopt);
    s.writeAll(TRegManager::corvexIni(dir / "normal.ini"), TWindowState::Normal);
    EXPECT_EQ(TIniFile(dir / "normal.ini").read("Window", "Maximized"), "0");
    EXPECT_EQ(TIniFile(dir / "normal.ini").read("Window", "Top"), "33");
    // A name item with 255 is written as "clRed"; the highlight colour is an integer item, so
    // 0x123456 is written as decimal 1193046.
    EXPECT_EQ(ini.read("Concordance View", "FontColor"), "clRed");
    EXPECT_EQ(ini.read("Frequency View", "HighlightBackgroundColor"), "1193046");

    TSettings r;
    r.readAll(reg);
    EXPECT_EQ(r.mruList, s.mruList);
    EXPECT_EQ(r.maxHitCount, 5000);
    EXPECT_EQ(r.primaryKeywordHistory, s.primaryKeywordHistory);
    EXPECT_EQ(r.concordanceLineColor, 255);
    EXPECT_EQ(r.frequencyViewHighlightBackgroundColor, 0x123456);
    // writeAll does not write SaveFilePanelSettings, so the file panel items stay unread until
    // that key is true in the file.
    EXPECT_EQ(r.filetoSearch, "");  // SaveFilePanelSettings itself is written by the dialog only

    reg.item("SaveFilePanelSettings").writeBoolean(true);
    r.readAll(reg);
    EXPECT_EQ(r.filetoSearch, "/corpus/*.txt");
    // The read order differs from the write order: ShowHint comes third, and no window item is
    // read.
    const auto readNames = r.readAllItemNames();
    EXPECT_EQ(std::vector<std::string>(readNames.begin(), readNames.begin() + 6),
              (std::vector<std::string>{"ToolBarVisible", "KeywordHintPanelVisible", "ShowHint",
                                        "MRUListMaximum", "MRUList", "DefaultLanguage"}));
    EXPECT_EQ(readNames.back(), "CVXFileFolder");
}

// The setting (written by the dialog) and the search panel's choice for its searches (written
// at exit) are two keys: one never overwrites the other.
TEST(Settings, TextEncodingAndTheSearchPanelsChoiceAreKeptApart) {
    TTempDir dir;
    const TRegManager reg = TRegManager::corvexIni(dir / "corvex.ini");
    TSettings s;
    s.readAll(reg);
    // Without a file, the setting reads as "Auto" and the search panel's choice as empty.
    EXPECT_EQ(s.textEncoding, "Auto");
    EXPECT_EQ(s.searchTextEncoding, "");
    // The key is written here in lower case, yet it is still read as TextEncoding.
    writeFile(dir / "corvex.ini",
              "[Others]\r\ntextencoding=Shift_JIS\r\n[Search]\r\nSearchTextEncoding=UTF-8\r\n");
    s.readAll(reg);
    EXPECT_EQ(s.textEncoding, "Shift_JIS");
    EXPECT_EQ(s.searchTextEncoding, "UTF-8");
    s.textEncoding = "Latin-1";
    s.searchTextEncoding = "Auto";
    // writeAll writes the search panel's choice but leaves TextEncoding as stored in the file.
    s.writeAll(reg, TWindowState::Normal);
    const TIniFile ini(dir / "corvex.ini");
    EXPECT_EQ(ini.read("Others", "TextEncoding"), "Shift_JIS");
    EXPECT_EQ(ini.read("Search", "SearchTextEncoding"), "Auto");
    // Only an explicit write of the item changes TextEncoding.
    reg.item("TextEncoding").writeString("Latin-1");
    EXPECT_EQ(ini.read("Others", "TextEncoding"), "Latin-1");
}

TEST(Settings, WindowPlacementDefaultsToNotStored) {
    TTempDir dir;
    // Without a file every coordinate is -1 and the window is not maximized.
    TWindowPlacement w = readWindowPlacement(dir / "corvex.ini");
    EXPECT_EQ(w.left, -1);
    EXPECT_EQ(w.height, -1);
    EXPECT_FALSE(w.maximized);
    // An unreadable Width stays -1, while the readable items are taken as stored.
    writeFile(dir / "corvex.ini", "[Window]\r\nLeft=10\r\nWidth=x\r\nMaximized=1\r\n");
    w = readWindowPlacement(dir / "corvex.ini");
    EXPECT_EQ(w.left, 10);
    EXPECT_EQ(w.width, -1);
    EXPECT_TRUE(w.maximized);
}
