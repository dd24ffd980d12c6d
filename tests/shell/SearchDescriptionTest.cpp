/*
 * Checks how a search request becomes the sections of a document's information, and how the corpus
 * listing turns corpus sets into heading and file rows. describeSearch fills a TDocumentInfo from
 * a TSearchRequest, a language, the chosen corpus rows and a line count. The tests read it back by
 * section and entry, or as the whole CRLF text. listCorpusFiles writes only the heading rows into
 * a TFileInfoTable and returns totals whose files carry row IDs already set aside for them;
 * writeAsListed then writes those rows the way a search would. Extension exclusion, the 255-byte
 * cut of keywords and the gauge percentage are checked too.
 */
#include <gtest/gtest.h>

#include "search/CorpusListing.h"
#include "search/HitTable.h"
#include "search/SearchRequest.h"
#include "shell/CorpusTable.h"
#include "shell/DocumentInfo.h"
#include "shell/SearchDescription.h"
#include "support/TempDir.h"

using namespace corvex;

// The Corpora entry put in beforehand is gone from the text, so describing a search replaces a
// section's old entries. In direct mode Corpora holds only File with the direct path. The keyword
// is lowered because case-insensitive search is on unless turned off. An unused secondary keyword
// keeps its entries, but they are empty.
TEST(SearchDescription, DirectSearchWithoutSecondaryKeyword) {
    TDocumentInfo info;
    info.addEntry("Corpora", "Corpus 1", "left over [F1]");
    TSearchRequest r;
    r.primaryText = "The Cat";
    r.directPath = "/data/*.txt";
    describeSearch(info, r, "English", {}, 12, {});
    // Sections are parted by a blank line and the text has no final line break; Number of Lines
    // comes from the 12 passed in, and with no file name the CVX entry reads "(no name)".
    EXPECT_EQ(info.copyText(),
              "[Search Result]\r\nNumber of Lines=12\r\nCVX File Name=(no name)\r\n"
              "\r\n[Language]\r\n"
              "\r\n[Primary Keyword]\r\nSearch String=the cat\r\nAs Word=Yes\r\n"
              "Case Insensitive=Yes\r\n"
              "\r\n[Secondary Keyword]\r\nSearch String=\r\nAs Word=\r\nCase Insensitive=\r\n"
              "Scan Block=\r\nScan Range=\r\nScan Direction=\r\nNOT Search=\r\n"
              "\r\n[Corpora]\r\nFile=/data/*.txt");
    // The language is the Language section's own value rather than an entry, which is why its
    // section shows no lines; an unused secondary keyword is marked the same way, with "(Not
    // Assigned)".
    EXPECT_EQ(info.sectionValue("Language"), "English");
    EXPECT_EQ(info.sectionValue("Secondary Keyword"), "(Not Assigned)");
}

TEST(SearchDescription, SecondaryKeywordAndCorpusSettings) {
    TDocumentInfo info;
    TSearchRequest r;
    r.primaryText = "Dog";
    r.primaryCaseInsensitive = false;
    r.secondaryText = "Cat";
    r.notSearch = true;
    r.scanBlock = TScanBlock::sbLine;
    r.scanRange = TScanRange::srAdjacentBlocks;
    r.adjacentBlocks = 3;
    r.direction = TScanDirection::scProximity;
    r.proximityFrom = "3L";
    r.proximityTo = "2R";
    r.directMode = false;
    auto rows = TCorpusTable::defaultRows();
    rows[0].buttonCaption = "BNC";
    rows[13].buttonCaption = "Brown";
    // Corpus entries are numbered by their place in the list passed, not by row index: rows[13]
    // becomes Corpus 2, labelled with its key Shift-F2.
    describeSearch(info, r, "French", {rows[0], rows[13]}, 0, {});
    EXPECT_EQ(info.entryValue("Primary Keyword", "Search String"), "Dog");
    EXPECT_EQ(info.entryValue("Primary Keyword", "Case Insensitive"), "No");
    // Once a secondary keyword is given, its section value is empty instead of "(Not Assigned)".
    EXPECT_EQ(info.sectionValue("Secondary Keyword"), "");
    EXPECT_EQ(info.entryValue("Secondary Keyword", "Search String"), "Cat");
    EXPECT_EQ(info.entryValue("Secondary Keyword", "NOT Search"), "Yes");
    EXPECT_EQ(info.entryValue("Secondary Keyword", "Scan Block"), "Logical Line");
    EXPECT_EQ(info.entryValue("Secondary Keyword", "Scan Range"), "3 Blocks");
    EXPECT_EQ(info.entryValue("Secondary Keyword", "Scan Direction"), "Proximity 3L-2R");
    EXPECT_EQ(info.entryValue("Corpora", "Corpus 1"), "BNC [F1]");
    EXPECT_EQ(info.entryValue("Corpora", "Corpus 2"), "Brown [Shift-F2]");
    EXPECT_FALSE(info.hasEntry("Corpora", "File"));
}

// The expected bytes show three rules: the first double-byte text comes back unchanged, so its
// pairs are not folded byte by byte; in the second only the ASCII letters are lowered; in Latin-1
// bytes above 0x7F are folded too, each \xc9 becoming \xe9.
TEST(SearchDescription, CaseInsensitiveKeywordIsFoldedByItsEncoding) {
    struct {
        TTextEncoding encoding;
        const char *typed, *described;
    } cases[] = {
        {TTextEncoding::ShiftJIS, "\x83\x41\x83\x8a", "\x83\x41\x83\x8a"},  // アリ, not ヂリ
        {TTextEncoding::ShiftJIS, "Big\x8c\xa2", "big\x8c\xa2"},            // Big犬
        {TTextEncoding::Latin1, "\xc9T\xc9", "\xe9t\xe9"},                  // ÉTÉ
    };
    for (const auto& c : cases) {
        TSearchRequest r;
        r.primaryText = c.typed;
        r.textEncoding = c.encoding;
        EXPECT_EQ(describedPrimaryText(r), c.described) << c.typed;
    }
}

// The information keeps a value of at most 255 bytes: a longer keyword is kept up to its last
// whole character, never with half a character at its end.
TEST(SearchDescription, LongKeywordsAreKeptToAWholeCharacter) {
    const auto times = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    // Worked cuts: 300 one-byte Latin-1 characters keep 255. In UTF-8, "x" plus 84 three-byte
    // characters is 253 bytes; an 85th would make 256, so it is dropped whole. The leading "x" in
    // the 0x5C case puts every pair at an odd offset; 1 + 127 × 2 = 255 bytes.
    struct {
        const char* what;
        TTextEncoding encoding;
        std::string keyword, kept;
    } cases[] = {
        {"Latin-1", TTextEncoding::Latin1, times("\xE9", 300), times("\xE9", 255)},
        // ア is 83 41: 127 of them and the lead byte of the 128th make 255 bytes.
        {"Shift-JIS", TTextEncoding::ShiftJIS, times("\x83\x41", 130), times("\x83\x41", 127)},
        {"Shift-JIS, trail byte 0x5C", TTextEncoding::ShiftJIS, "x" + times("\x83\x5C", 130),
         "x" + times("\x83\x5C", 127)},
        {"UTF-8", TTextEncoding::Utf8, "x" + times("あ", 90), "x" + times("あ", 84)},
    };
    for (const auto& c : cases) {
        TSearchRequest r;
        r.primaryText = c.keyword;
        // Case-sensitive, so the keyword is kept as typed and only the cut shows; the same keyword
        // goes in as the secondary one to check that both sections cut it.
        r.primaryCaseInsensitive = false;
        r.secondaryText = c.keyword;
        r.textEncoding = c.encoding;
        TDocumentInfo info;
        describeSearch(info, r, "", {}, 1, {});
        EXPECT_EQ(info.entryValue("Primary Keyword", "Search String"), c.kept) << c.what;
        EXPECT_EQ(info.entryValue("Secondary Keyword", "Search String"), c.kept) << c.what;
    }
}

// The extension is compared ignoring case and taken after the last dot, so "a.b.ZIP" gives ZIP and
// ".hidden" gives hidden. An empty item, from ";;" or a ";" at either end, matches a name with no
// extension.
TEST(CorpusListing, ExcludedExtensionsInLowerCase) {
    const std::string list = "exe;TXT;zip";
    struct {
        const char* name;
        const char* list;
        bool excluded;
    } cases[] = {
        {"a.txt", "exe;TXT;zip", true}, {"A.TXT", "exe;txt", true},  {"a.text", "exe;txt", false},
        {"noext", "exe;txt", false},    {"noext", "exe;;txt", true}, {"noext", ";exe", true},
        {"noext", "exe;", true},        {"a.b.ZIP", "zip", true},    {".hidden", "hidden", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isExcludedExtension(c.name, c.list), c.excluded) << c.name << " / " << c.list;
}

namespace {

// The listed files' rows, as a search that ends before any file writes them.
void writeAsListed(TFileInfoTable& table, const TListingTotals& totals) {
    // Each file row takes the ID that listing set aside for it and is marked as a file, with its
    // size and sentence flag.
    for (const auto& f : totals.files)
        table.insertRow(f.rowId, true, f.path, f.size, 0, f.sentence);
}

}  // namespace

// The first set's rows include the subfolder file sub/d.txt and are marked scanBlockSentence; the
// second set's file row is not.
TEST(CorpusListing, HeadingAndFileRowsForEachSet) {
    test::TTempDir dir;
    dir.write("c/a.txt", std::string(3000, 'x'));
    dir.write("c/b.TXT", "small");
    dir.write("c/skip.exe", "x");
    dir.write("c/sub/d.txt", std::string(2048, 'y'));
    dir.write("d/e.txt", "e");
    TFileInfoTable table;
    test::TTempDir run;
    table.create(run.path());
    std::vector<TCorpusSet> sets = {
        {"Direct", (dir / "c").string() + "/*.txt", true, true},
        {"F2", (dir / "d").string(), false, false},  // a folder alone: every file in it
    };
    // skip.exe is left out, so four files are counted: three under c and one under d.
    auto totals = listCorpusFiles(sets, "exe;com", table, {});
    EXPECT_EQ(totals.fileCount, 4);
    // Each file counts in whole KiB, rounded down: 3000 bytes give 2, 5 give 0, 2048 give 2 and 1
    // gives 0.
    EXPECT_EQ(totals.totalKiB, 2 + 0 + 2 + 0);
    // The headings are written, each file given the ID of its row after them (the search
    // writes the file rows as it scans).
    auto rows = table.rows();
    ASSERT_EQ(rows.size(), 2u);
    // Heading IDs leave room for the file rows. Direct is 1 and its three files take 2 to 4, so
    // the F2 heading is 5 and its file becomes 6.
    EXPECT_EQ(rows[0].id, 1);
    EXPECT_EQ(rows[1].id, 5);
    EXPECT_EQ(rows[1].fileName, "F2 " + (dir / "d").string());
    writeAsListed(table, totals);
    rows = table.rows();
    ASSERT_EQ(rows.size(), 6u);
    // A heading row's name is the set's name, a space and its path, and it is not marked as a
    // file.
    EXPECT_EQ(rows[0].fileName, "Direct " + (dir / "c").string() + "/*.txt");
    EXPECT_FALSE(rows[0].ifFile);
    EXPECT_EQ(rows[1].fileName, (dir / "c/a.txt").string());
    EXPECT_EQ(rows[1].fileSize, 3000);
    EXPECT_TRUE(rows[1].scanBlockSentence);
    EXPECT_EQ(rows[2].fileName, (dir / "c/b.TXT").string()) << "masks ignore case";
    EXPECT_EQ(rows[3].fileName, (dir / "c/sub/d.txt").string());
    EXPECT_EQ(rows[4].fileName, "F2 " + (dir / "d").string());
    EXPECT_FALSE(rows[5].scanBlockSentence);
}

// Relative corpus paths name the files absolutely in every row, so a document opened from
// another folder still finds them; a folder that cannot be listed is reported, not passed over.
TEST(CorpusListing, RelativePathsBecomeAbsoluteAndUnreadableFoldersAreNamed) {
    test::TTempDir dir;
    dir.write("c/a.txt", "a");
    dir.write("d/e.txt", "e");
    dir.write("notes.txt", "n");
    // Restores the working folder when the test ends, even after a failed ASSERT returns early, so
    // later tests do not run inside a removed temporary folder.
    struct TBackHome {
        std::filesystem::path cwd = std::filesystem::current_path();
        ~TBackHome() { std::filesystem::current_path(cwd); }
    } backHome;
    std::filesystem::current_path(dir.path());
    std::vector<TCorpusSet> sets = {
        {"Direct", "c/*.txt", false, false},
        {"F1", "./d/", false, false},
        {"F2", "missing/*.txt", true, false},
        {"F3", "notes.txt/*.txt", false, false},
    };
    TFileInfoTable table;
    test::TTempDir run;
    table.create(run.path());
    // An empty exclusion list excludes nothing.
    auto totals = listCorpusFiles(sets, "", table, {});
    writeAsListed(table, totals);

    const std::string abs = dir.path().string();
    std::vector<std::string> names;
    for (const auto& row : table.rows())
        names.push_back(row.fileName);
    // Each relative path is resolved against the working folder. "./d/" loses its "./" but keeps
    // its trailing slash, and F2 and F3 still get heading rows though no file is listed under
    // them.
    EXPECT_EQ(names, (std::vector<std::string>{"Direct " + abs + "/c/*.txt", abs + "/c/a.txt",
                                               "F1 " + abs + "/d/", abs + "/d/e.txt",
                                               "F2 " + abs + "/missing/*.txt",
                                               "F3 " + abs + "/notes.txt/*.txt"}));
    ASSERT_EQ(totals.files.size(), 2u);
    EXPECT_EQ(totals.files[1].path, abs + "/d/e.txt");
    // e.txt's ID is that of row 3, because the Direct heading, a.txt and the F1 heading come
    // before it.
    EXPECT_EQ(totals.files[1].rowId, table.rows()[3].id);
    // There is one problem per folder that cannot be listed, named by the folder part of the mask
    // and given the system's error text; notes.txt is a file, hence "Not a directory".
    ASSERT_EQ(totals.problems.size(), 2u);
    EXPECT_EQ(corpusProblemText(totals.problems[0], totals.problems[0].path),
              "Can't read the folder " + abs + "/missing: No such file or directory");
    EXPECT_EQ(corpusProblemText(totals.problems[1], totals.problems[1].path),
              "Can't read the folder " + abs + "/notes.txt: Not a directory");
}

TEST(CorpusListing, Gauge) {
    // Nothing out of nothing gives 0 instead of a division by zero; other results round to the
    // nearest percent, so 2 of 3 (66.7) gives 67.
    EXPECT_EQ(gaugePercent(0, 0), 0);
    EXPECT_EQ(gaugePercent(1, 3), 33);
    EXPECT_EQ(gaugePercent(2, 3), 67);
    EXPECT_EQ(gaugePercent(3, 3), 100);
}
