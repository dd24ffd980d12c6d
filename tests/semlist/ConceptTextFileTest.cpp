/*
 * Tests the plain-text export and import of concepts. format() builds the whole file text from a
 * concept list and a time, and exportTo() writes that text for a table. parse() turns text back
 * into concepts, and importFrom() reads a file and inserts the parsed concepts whose names are
 * new. The fixture tests open a table in a temporary folder; the others work on strings alone.
 */
#include <gtest/gtest.h>

#include "semlist/ConceptTextFile.h"
#include "support/TempDir.h"

using namespace corvex;

namespace {

class ConceptTextFileTest : public ::testing::Test {
  protected:
    void SetUp() override { m_table.open(m_dir.path()); }

    test::TTempDir m_dir;
    TConceptTable m_table;
};

}  // namespace

TEST(ConceptTextFile, ExportBytesOfTwoConcepts) {
    std::vector<TConcept> concepts = {
        {"colour", "adj", "red\r\ngreen\r\nblue"},
        {"\x90\x46", "", "\xe0\x40\r\nxyz"},  // a Shift-JIS name without a group
    };
    // The second concept has no group, so its "$" line is left out. Every member block ends with
    // CRLF, and a dashed line opens and closes each record.
    std::string expected =
        "********** corvex Concept Dictionary Text File **********\r\n"
        "** Record Count:  2\r\n"
        "** Time Exported: 2024/03/5 7:4\r\n"
        "{START OF RECORD}\r\n"
        "--------------------\r\n"
        "@colour\r\n"
        "$adj\r\n"
        "red\r\ngreen\r\nblue\r\n"
        "--------------------\r\n"
        "@\x90\x46\r\n"
        "\xe0\x40\r\nxyz\r\n"
        "--------------------\r\n"
        "{END OF RECORD}\r\n";
    // TExportTime takes year, month, day, hour and minute in that order.
    EXPECT_EQ(TConceptTextFile::format(concepts, {2024, 3, 5, 7, 4}), expected);
}

TEST(ConceptTextFile, TimeLine) {
    struct {
        TExportTime time;
        const char* text;
    } cases[] = {
        {{2024, 3, 5, 7, 4}, "2024/03/5 7:4"},
        {{1999, 12, 31, 23, 59}, "1999/12/31 23:59"},
        {{2001, 1, 1, 0, 0}, "2001/01/1 0:0"},
        {{2010, 10, 10, 10, 10}, "2010/10/10 10:10"},
    };
    // Only the month is zero-padded: month 3 gives "03", while day 5, hour 7 and minute 4 give "5
    // 7:4".
    for (const auto& c : cases)
        EXPECT_EQ(c.time.text(), c.text);
}

TEST_F(ConceptTextFileTest, ExportThenImportIntoAnEmptyTableGivesTheSameConcepts) {
    std::vector<TConcept> concepts = {
        {"animal", "nouns", "cat\r\ndog\r\n\xe0\x40\x82\xa0"},  // lead byte 0xE0 is a word byte
        {"colour", "", "red\r\ngreen"},
        {"z", "nouns", "zz"},
        {"\xc0pre", "adj", "\xe9t\xe9"},  // after "z" in byte order
    };
    for (const auto& c : concepts)
        m_table.insert(c);
    auto file = m_dir / "out.txt";
    ASSERT_TRUE(TConceptTextFile::exportTo(m_table, file, TExportTime::now()));

    TConceptTable other;
    test::TTempDir otherDir;
    other.open(otherDir.path());
    // Importing into an empty table returns the number added, here all 4.
    EXPECT_EQ(TConceptTextFile::importFrom(other, file), 4);
    // all() returns rows in name order, and the list was written in that order, so the comparison
    // can go index by index.
    auto back = other.all();
    ASSERT_EQ(back.size(), concepts.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].conceptName, concepts[i].conceptName);
        EXPECT_EQ(back[i].groupName, concepts[i].groupName);
        EXPECT_EQ(back[i].members, concepts[i].members);
    }
}

TEST_F(ConceptTextFileTest, EmptyTableWritesNothing) {
    auto file = m_dir / "none.txt";
    // An empty table makes exportTo return false without creating the file.
    EXPECT_FALSE(TConceptTextFile::exportTo(m_table, file, TExportTime::now()));
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(ConceptTextFile, OnlyLinesStartingWithAWordByteBecomeMembers) {
    std::string text =
        "@c\r\n"
        "ok\r\n"
        "\x82\xa0hiragana\r\n"  // Shift-JIS lead byte 0x82: not a word byte
        "\x81\x40space\r\n"
        "\x9f\x40kanji\r\n"
        "`grave\r\n"
        "'quote\r\n"
        "-hyphen\r\n"
        "_under\r\n"
        "(a|b)\r\n"
        "\xd7times\r\n"
        "\xf7"
        "divide\r\n"
        " lead space\r\n"
        "\xe0\x40kanji\r\n"
        "9nine\r\n"
        "\xff\r\n";
    // Only lines whose first byte is an ASCII letter or digit, or one of the high bytes kept here
    // (0xE0, 0xFF), become members. Punctuation, a leading space and the other listed bytes drop
    // the line, and each kept member gets CRLF.
    auto got = TConceptTextFile::parse(text);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].members, "ok\r\n\xe0\x40kanji\r\n9nine\r\n\xff\r\n");
}

TEST(ConceptTextFile, ParseRules) {
    std::string text =
        "********** corvex Concept Dictionary Text File **********\r\n"
        "** Record Count:  99\r\n"
        "member before any name\r\n"
        "$groupless\r\n"
        "@empty\r\n"  // no member: not imported
        "$g0\r\n"
        "--------------------\r\n"
        "@\r\n"  // a bare "@" ends the pending concept without starting one
        "orphan\r\n"
        "@a\r\n"
        "$\r\n"  // a bare "$" is no group
        "$g1\r\n"
        "\r\n"
        "x\r\n"
        "\r\n"
        "y\n"  // LF alone ends a line too
        "@b\r"
        "$g2\r"
        "z";  // last line without a line end
    // Header lines and lines before the first name are ignored, and a concept with no member is
    // dropped. The last "$" line sets the group, and blank lines are skipped. CR, LF and CRLF all
    // end a line, and a final line without an end still counts.
    auto got = TConceptTextFile::parse(text);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].conceptName, "a");
    EXPECT_EQ(got[0].groupName, "g1");
    EXPECT_EQ(got[0].members, "x\r\ny\r\n");
    EXPECT_EQ(got[1].conceptName, "b");
    EXPECT_EQ(got[1].groupName, "g2");
    EXPECT_EQ(got[1].members, "z\r\n");
}

TEST_F(ConceptTextFileTest, ImportSkipsExistingNamesAndCountsTheAdded) {
    m_table.insert({"keep", "old", "one"});
    auto file = m_dir.write("in.txt",
                            "@keep\r\n$new\r\ntwo\r\n"
                            "@fresh\r\nf1\r\nf2\r\n"
                            "@nomembers\r\n$g\r\n"
                            "@fresh\r\nagain\r\n"  // second of the same name in one file
                            "@Keep\r\nk\r\n");     // names compare exactly
    // Only "fresh" and "Keep" are added. The existing "keep" stays untouched, the second "fresh"
    // is skipped, and "nomembers" has no member, so the table ends with 3 rows.
    EXPECT_EQ(TConceptTextFile::importFrom(m_table, file), 2);
    EXPECT_EQ(m_table.count(), 3);
    auto keep = m_table.find("keep");
    EXPECT_EQ(keep->groupName, "old");
    EXPECT_EQ(keep->members, "one");
    EXPECT_EQ(m_table.find("fresh")->members, "f1\r\nf2") << "no line break at the end";
    EXPECT_TRUE(m_table.find("Keep"));
    EXPECT_FALSE(m_table.find("nomembers"));
}

TEST_F(ConceptTextFileTest, UnreadableAndUnwritableFiles) {
    // A missing file and a folder both throw EInOutError. A row is inserted before the export case
    // because an empty table returns false without writing.
    EXPECT_THROW(TConceptTextFile::importFrom(m_table, m_dir / "missing.txt"), EInOutError);
    EXPECT_THROW(TConceptTextFile::importFrom(m_table, m_dir.path()), EInOutError);
    m_table.insert({"a", "", "b"});
    EXPECT_THROW(
        TConceptTextFile::exportTo(m_table, m_dir / "no" / "such" / "x.txt", TExportTime::now()),
        EInOutError);
}
