#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "search/HitTable.h"
#include "shell/Archiver.h"
#include "shell/DocumentInfo.h"
#include "shell/TextRecord.h"
#include "shell/TreeStream.h"
#include "support/CliRun.h"
#include "support/TempDir.h"

using namespace corvex;
namespace fs = std::filesystem;

namespace {

using test::cli;
using test::TRun;

// One small corpus per encoding, written byte by byte (not through the program's own codec), and
// what every command must show of it as UTF-8. Each corpus holds "GNU" in two lines: a keyword
// of ASCII alone says nothing of the text around it.
struct TEncodingCase {
    const char* name;
    TTextEncoding encoding;
    const char* recorded;    // the record's value
    std::string corpus;      // the bytes of c.txt
    std::string line1;       // the first hit's text, UTF-8
    std::string right;       // 1R of both hits, folded, UTF-8
    std::string rightTyped;  // 1R as a user types it (another case where there is one)
    std::string left2;       // 1L of the second hit as typed, UTF-8
};

const std::vector<TEncodingCase>& encodingCases() {
    static const std::vector<TEncodingCase> cases = {
        {"Latin-1", TTextEncoding::Latin1, "Latin-1",
         // Über das GNU Élan hinaus café / Ärger: GNU élan café / nur café
         "\xDC"
         "ber das GNU \xC9lan hinaus caf\xE9\r\n"
         "\xC4rger: GNU \xE9lan caf\xE9\r\n"
         "nur caf\xE9\r\n",
         "Über das GNU Élan hinaus café", "élan", "ÉLAN", "Ärger"},
        {"Shift-JIS", TTextEncoding::ShiftJIS, "Shift_JIS",
         // 表示ソ GNU ﾀﾁﾂ ポート ァミ / ﾃﾄ GNU ﾀﾁﾂ 表 / ソフト: trail bytes 0x5C, 0x7C, 0x40,
         // 0x7E and half-width katakana
         "\x95\x5C\x8E\xA6\x83\x5C GNU \xC0\xC1\xC2 \x83\x7C\x81\x5B\x83\x67 \x83\x40\x83\x7E\r\n"
         "\xC3\xC4 GNU \xC0\xC1\xC2 \x95\x5C\r\n"
         "\x83\x5C\x83\x74\x83\x67\r\n",
         "表示ソ GNU ﾀﾁﾂ ポート ァミ", "ﾀﾁﾂ", "ﾀﾁﾂ", "ﾃﾄ"},
        {"UTF-8", TTextEncoding::Utf8, "UTF-8",
         // Ωμέγα GNU über σίσυφος / Σίσυφος GNU Über / ωμέγα
         "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 GNU \xC3\xBC"
         "ber "
         "\xCF\x83\xCE\xAF\xCF\x83\xCF\x85\xCF\x86\xCE\xBF\xCF\x82\r\n"
         "\xCE\xA3\xCE\xAF\xCF\x83\xCF\x85\xCF\x86\xCE\xBF\xCF\x82 GNU \xC3\x9C"
         "ber\r\n"
         "\xCF\x89\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1\r\n",
         "Ωμέγα GNU über σίσυφος", "über", "ÜBER", "σίσυφος"},
    };
    return cases;
}

// A query definition of one condition on a field (the text of a saved Query.ttt).
std::string definition(const std::string& field, const std::string& value) {
    return "[Main]\nVersion=1.7\n[Row]\nRowType=1\nLinkType=0\nRowCount=1\n"
           "[Row1]\nRowType=0\nFldName=Result." +
           field + "\nOperator=EqualTo\nValue1=" + value + "\n";
}

// Bytes of a value typed into a definition file of the encoding.
std::string definitionBytes(const TEncodingCase& c, const std::string& utf8) {
    return c.encoding == TTextEncoding::Utf8 ? utf8 : utf8ToBytes(utf8, c.encoding);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The document's file.inf replaced (a later member of the same name wins) by one without the
// record, or with a record of the given value: a document made before the record, or one made
// elsewhere.
void rewriteRecord(const fs::path& doc, const test::TTempDir& scratch,
                   const std::string* value = nullptr) {
    TArchiver archive;
    archive.open(doc, TArchiver::TOpenMode::OpenExisting);
    archive.extractAll(scratch.path());
    archive.close();
    TTree tree = TTreeStream::load(scratch / "file.inf");
    std::erase_if(tree, [](const TTreeNode& n) { return n.value(0) == TTextRecord::kSection; });
    if (value) {
        TTreeNode section;
        section.imageIndex = 5;
        section.values = {TTextRecord::kSection, ""};
        TTreeNode entry;
        entry.imageIndex = 4;
        entry.values = {TTextRecord::kEncodingEntry, *value};
        section.children.push_back(entry);
        tree.push_back(section);
    }
    TTreeStream::save(scratch / "file.inf", tree);
    archive.open(doc, TArchiver::TOpenMode::OpenExisting);
    archive.addFile(scratch / "file.inf");
    archive.close();
}

}  // namespace

// Every command reads a document by its one encoding: the one its search decided (under Auto,
// from the corpus) and recorded, or for a document without the record (or with a record of no
// encoding) the one its lines decide, never its keyword.
TEST(DocumentEncoding, EveryCommandReadsTheDocumentByItsRecord) {
    for (const TEncodingCase& c : encodingCases()) {
        SCOPED_TRACE(c.name);
        test::TTempDir home, dir, scratch;
        dir.write("corpus/c.txt", c.corpus);
        const std::string mask = (dir / "corpus").string() + "/*.txt";
        const std::string doc = (dir / "doc.cvx").string();
        TRun r = cli(home, {"search", "--utf8", "--save", doc, "GNU", mask});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(lines(r.out).size(), 2u);
        EXPECT_TRUE(contains(r.out, c.line1)) << r.out;

        // The record, printed as UTF-8 with the corpus's absolute folder.
        r = cli(home, {"info", doc});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(contains(r.out, "[Text]\r\nEncoding=" + std::string(c.recorded))) << r.out;
        EXPECT_TRUE(contains(r.out, "File=" + mask)) << r.out;

        test::writeFile(dir / "pk.ttt", definition("PrimaryKeyword", "GNU"));
        test::writeFile(dir / "left.ttt", definition("Collocate1L", definitionBytes(c, c.left2)));
        const std::string noValue = "EBCDIC";
        for (int variant = 0; variant < 3; ++variant) {
            SCOPED_TRACE(variant == 0 ? "recorded" : variant == 1 ? "no record" : "bad record");
            if (variant == 1) rewriteRecord(doc, scratch);
            if (variant == 2) rewriteRecord(doc, scratch, &noValue);
            r = cli(home, {"count", "--field", "1R", "--utf8", doc});
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(lines(r.out).at(1), c.right + "\t2") << r.out;
            r = cli(home, {"collocation", "--utf8", doc});
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(contains(r.out, "\n" + c.right + "\t")) << r.out;
            // Typed words become the document's bytes and are folded as its fields are.
            r = cli(home, {"query", "--words", c.rightTyped, "--positions", "1R", "--utf8", doc});
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(lines(r.out).size(), 2u);
            EXPECT_TRUE(contains(r.out, c.line1.substr(c.line1.find("GNU")))) << r.out;
            r = cli(home,
                    {"query", "--pattern", "GNU " + c.rightTyped, "--positions", "PK..1R", doc});
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(lines(r.out).size(), 2u);
            for (const char* file : {"pk.ttt", "left.ttt"}) {
                r = cli(home, {"query", "--definition", (dir / file).string(), doc});
                EXPECT_EQ(r.status, 0) << file << ": " << r.err;
                EXPECT_EQ(lines(r.out).size(), std::string(file) == "pk.ttt" ? 2u : 1u) << file;
            }
            r = cli(home, {"wordlist", "--utf8", doc});
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(contains(r.out, "\n" + c.right + "\t2\n")) << r.out;
        }
    }
}

// An explicit encoding is the search's decision and is recorded; a query result saved as a
// document keeps its document's record.
TEST(DocumentEncoding, GivenEncodingIsRecordedAndQueryDocumentsInheritIt) {
    const TEncodingCase& c = encodingCases()[1];
    test::TTempDir home, dir;
    dir.write("corpus/c.txt", c.corpus);
    const std::string mask = (dir / "corpus").string() + "/*.txt";
    const std::string doc = (dir / "doc.cvx").string();
    TRun r = cli(home, {"search", "--encoding", "latin-1", "--save", doc, "GNU", mask});
    ASSERT_EQ(r.status, 0) << r.err;
    r = cli(home, {"info", doc});
    EXPECT_TRUE(contains(r.out, "[Text]\r\nEncoding=Latin-1")) << r.out;

    r = cli(home, {"search", "--save", doc, "GNU", mask});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string saved = (dir / "query.cvx").string();
    r = cli(home, {"query", "--words", "GNU", "--positions", "PK", "--save", saved, doc});
    ASSERT_EQ(r.status, 0) << r.err;
    r = cli(home, {"info", saved});
    EXPECT_TRUE(contains(r.out, "[Text]\r\nEncoding=Shift_JIS")) << r.out;
    // Decided once for a document without the record, and kept by the query result it gives.
    test::TTempDir scratch;
    rewriteRecord(doc, scratch);
    r = cli(home, {"info", doc});
    EXPECT_FALSE(contains(r.out, "[Text]")) << "info prints what the document holds";
    r = cli(home, {"query", "--words", "GNU", "--positions", "PK", "--save", saved, doc});
    ASSERT_EQ(r.status, 0) << r.err;
    r = cli(home, {"info", saved});
    EXPECT_TRUE(contains(r.out, "[Text]\r\nEncoding=Shift_JIS")) << r.out;
}

// Under Auto a corpus whose sampled files hold ASCII alone reads as the keyword typed: the
// Japanese text past the sample is found and read as Shift-JIS.
TEST(DocumentEncoding, AsciiSampleReadsAsTheKeyword) {
    test::TTempDir home, dir;
    for (int i = 0; i < 70; ++i)
        dir.write("corpus/a" + std::to_string(100 + i) + ".txt", "plain text\r\n");
    dir.write("corpus/z.txt", "\x8C\xA2 \x94\x4C \x83\x5C\r\n");  // 犬 猫 ソ
    const std::string doc = (dir / "doc.cvx").string();
    TRun r = cli(home, {"search", "--utf8", "--save", doc, "猫", (dir / "corpus").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "犬 猫 ソ")) << r.out;
    r = cli(home, {"info", doc});
    EXPECT_TRUE(contains(r.out, "[Text]\r\nEncoding=Shift_JIS")) << r.out;
}

// Parts of one encoding merge into a document of it; parts of two are refused with nothing
// written, unless one of them holds ASCII text alone, which reads the same in every encoding.
TEST(DocumentEncoding, MergeKeepsOneEncoding) {
    test::TTempDir home, dir;
    const auto& cases = encodingCases();
    std::vector<std::string> docs;
    for (const TEncodingCase& c : cases) {
        dir.write(std::string("c-") + c.recorded + "/c.txt", c.corpus);
        docs.push_back((dir / (std::string(c.recorded) + ".cvx")).string());
        TRun r = cli(home, {"search", "--save", docs.back(), "GNU",
                            (dir / (std::string("c-") + c.recorded)).string()});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    dir.write("ascii/a.txt", "plain GNU text\r\n");
    const std::string ascii = (dir / "ascii.cvx").string();
    ASSERT_EQ(cli(home, {"search", "--save", ascii, "GNU", (dir / "ascii").string()}).status, 0);

    const std::string out = (dir / "all.cvx").string();
    TRun r = cli(home, {"merge", out, docs[1], docs[0]});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, "Shift_JIS")) << r.err;
    EXPECT_FALSE(fs::exists(out));

    r = cli(home, {"merge", out, ascii, docs[1], docs[1]});
    ASSERT_EQ(r.status, 0) << r.err;
    r = cli(home, {"info", out});
    EXPECT_TRUE(contains(r.out, "[Text]\r\nEncoding=Shift_JIS")) << r.out;
    r = cli(home, {"count", "--field", "1R", "--utf8", out});
    EXPECT_TRUE(contains(r.out, "\nﾀﾁﾂ\t4\n")) << r.out;
}

TEST(TextRecord, ReadWrittenAndDecidedFromLines) {
    // Written after the sections every document has; other entries of the section stay.
    TDocumentInfo info;
    TTextRecord{TTextEncoding::Utf8, 3}.writeTo(info);
    info.addEntry(TTextRecord::kSection, "Other", "kept");
    TTextRecord{TTextEncoding::ShiftJIS, 0}.writeTo(info);
    EXPECT_EQ(info.tree().back().value(0), "Text");
    EXPECT_EQ(info.tree().size(), TDocumentInfo::templateTree().size() + 1);
    EXPECT_EQ(info.entryValue("Text", "Encoding"), "Shift_JIS");
    EXPECT_FALSE(info.hasEntry("Text", "Files Not Valid UTF-8"));
    EXPECT_EQ(info.entryValue("Text", "Other"), "kept");

    // A document of a UTF-8 search made before the record said so under "Search Result".
    TDocumentInfo old;
    old.addEntry("Search Result", "Text Encoding", "UTF-8");
    old.addEntry("Search Result", "Files Not Valid UTF-8", "2");
    EXPECT_EQ(TTextRecord::of(old).encoding, TTextEncoding::Utf8);
    EXPECT_EQ(TTextRecord::of(old).filesNotUtf8, 2);
    EXPECT_FALSE(TTextRecord::of(TDocumentInfo()).recorded());

    // The lines decide from a character on; a line may end inside a character, and start
    // inside one when the text before its keyword is longer than the line holds.
    const auto repeat = [](std::string_view s, int n) {
        std::string out;
        while (n-- > 0)
            out += s;
        return out;
    };
    struct {
        const char* name;
        std::vector<std::string> texts;  // from the keyword on
        std::optional<TTextEncoding> decided;
        std::string left{};  // before the keyword in every line, which holds its last 99 bytes
    } cases[] = {
        {"ASCII only", {"plain text", "more"}, std::nullopt},
        {"Shift-JIS, the last lead byte cut off",
         {"\x95\x5C\x8E\xA6 \x83", "\x83\x7C\x81\x5B", "caf\xE9 au lait"},
         TTextEncoding::ShiftJIS},
        {"Latin-1", {"caf\xE9 au lait", "d\xE9j\xE0 vu"}, TTextEncoding::Latin1},
        {"UTF-8, the last character cut",
         {"\xC3\xBC"
          "ber \xCF\x89\xCE",
          "\xCE\xA3"},
         TTextEncoding::Utf8},
        // ムム ムム ... and ωω ...: the line starts at a trail byte (0x80) or inside ω.
        {"Shift-JIS before the keyword alone",
         {"GNU General", "GNU manual"},
         TTextEncoding::ShiftJIS,
         repeat("\x83\x80\x83\x80 ", 20)},
        {"UTF-8 before the keyword alone",
         {"GNU General", "GNU manual"},
         TTextEncoding::Utf8,
         repeat("\xCF\x89 ", 33) + "x"},
    };
    for (const auto& c : cases) {
        test::TTempDir dir;
        THitTable table;
        table.create(dir.path());
        std::int64_t id = 0;
        for (const std::string& text : c.texts) {
            THitRow row;
            row.id = ++id;
            row.fileId = 1;
            const std::string before = std::string(99, ' ') + c.left;
            row.concordanceLine = before.substr(before.size() - 99) + text;
            row.primaryKeyword = "GNU";  // says nothing
            table.append(row);
        }
        EXPECT_EQ(linesEncoding(table.db(), table.tableName()), c.decided) << c.name;
        // Decided once and recorded; a setting other than Auto decides instead.
        TDocumentInfo none;
        const TTextEncoding first = documentEncoding(none, table, TTextEncoding::Auto);
        EXPECT_EQ(first, c.decided.value_or(TTextEncoding::Latin1)) << c.name;
        EXPECT_EQ(TTextRecord::of(none).encoding, first) << c.name;
        EXPECT_EQ(documentEncoding(none, table, TTextEncoding::Latin1), first) << c.name;
        TDocumentInfo fresh;
        EXPECT_EQ(documentEncoding(fresh, table, TTextEncoding::Latin1), TTextEncoding::Latin1);
    }
}

TEST(TextRecord, FileNamesAreShownAsTheFileSystemSpellsThem) {
    const std::string name = "/data/M\xC3\xBCller-\xE6\x97\xA5\xE6\x9C\xAC/*.txt";  // Müller-日本
    struct {
        TTextEncoding encoding;
        std::string path;  // as the information stores it
    } cases[] = {
        {TTextEncoding::ShiftJIS, name},  // ü has no code page 932 bytes: kept as UTF-8
        {TTextEncoding::Latin1, name},    // 日本 has no Latin-1 bytes
        {TTextEncoding::Utf8, name},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(infoPathBytes(name, c.encoding), c.path);
        TDocumentInfo info;
        info.addEntry("Corpora", "File", infoPathBytes(name, c.encoding));
        EXPECT_EQ(documentInfoShown(info, c.encoding).entryValue("Corpora", "File"),
                  "/data/Müller-日本/*.txt");
    }
    // A name the encoding holds is written in it, as every other value, and reads back.
    EXPECT_EQ(infoPathBytes("/d/caf\xC3\xA9", TTextEncoding::Latin1), "/d/caf\xE9");
    EXPECT_EQ(infoPathBytes("/d/\xE6\x97\xA5", TTextEncoding::ShiftJIS), "/d/\x93\xFA");
    TDocumentInfo info;
    info.addEntry("Corpora", "File", "/d/\x93\xFA");
    info.setEntry("Primary Keyword", "Search String", "\x83\x5C");
    const TDocumentInfo shown = documentInfoShown(info, TTextEncoding::ShiftJIS);
    EXPECT_EQ(shown.entryValue("Corpora", "File"), "/d/日");
    EXPECT_EQ(shown.entryValue("Primary Keyword", "Search String"), "ソ");
}

// Japanese words by character is the search's choice, recorded in the document: its counts,
// queries and merges read the words it took whole, and a search without it keeps the byte rule
// (by which ファイル gives no Japanese collocate: を is the lead byte 0x82, then 0xF0).
TEST(DocumentEncoding, JapaneseWordsByCharacterIsRecorded) {
    test::TTempDir home, dir;
    // この ファイル を 開く。 / ファイル、を 読む / ソフトの ファイル を: trail bytes 0x5C, 0x74
    dir.write("corpus/j.txt", utf8ToBytes("この ファイル を 開く。\r\n"
                                          "ファイル、を 読む\r\n"
                                          "ソフトの ファイル を\r\n",
                                          TTextEncoding::ShiftJIS));
    const std::string corpus = (dir / "corpus").string();
    const std::string doc = (dir / "doc.cvx").string(), plain = (dir / "plain.cvx").string();
    TRun r = cli(home, {"search", "--ja-words", "--utf8", "--save", doc, "ファイル", corpus});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines(r.out).size(), 3u) << r.out;
    r = cli(home, {"info", doc});
    EXPECT_TRUE(contains(r.out, "Encoding=Shift_JIS\r\nJapanese Words=By Character")) << r.out;
    r = cli(home, {"count", "--field", "1R", "--utf8", doc});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines(r.out).at(1), "を\t3") << r.out;
    r = cli(home, {"count", "--field", "1L", "--utf8", doc});
    EXPECT_TRUE(contains(r.out, "\nこの\t1\n") && contains(r.out, "\nソフトの\t1\n")) << r.out;
    r = cli(home, {"query", "--words", "を", "--positions", "1R", doc});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines(r.out).size(), 3u) << r.out;

    ASSERT_EQ(cli(home, {"search", "--save", plain, "ファイル", corpus}).status, 0);
    r = cli(home, {"info", plain});
    EXPECT_FALSE(contains(r.out, "Japanese Words")) << r.out;
    r = cli(home, {"count", "--field", "1R", "--utf8", plain});
    EXPECT_FALSE(contains(r.out, "\nを\t")) << r.out;

    const std::string merged = (dir / "merged.cvx").string();
    ASSERT_EQ(cli(home, {"merge", merged, doc, doc}).status, 0);
    r = cli(home, {"count", "--field", "1R", "--utf8", merged});
    EXPECT_EQ(lines(r.out).at(1), "を\t6") << r.out;
    r = cli(home, {"info", merged});
    EXPECT_TRUE(contains(r.out, "Japanese Words=By Character")) << r.out;
}
