/*
 * Checks TConceptTable against a table file in a temporary folder: open creates the file when none
 * exists and finds it again under a name that differs only in letter case, while names inside are
 * matched case-sensitively. A second concept of an existing name is refused with a key violation,
 * all lists concepts ordered by name, and groupNames gives each non-empty group once.
 */
#include <gtest/gtest.h>

#include "search/ConceptTable.h"
#include "support/TempDir.h"

using namespace corvex;

TEST(ConceptTable, CreatedWhenMissingAndFoundWithoutRegardToCase) {
    test::TTempDir dir;
    {
        TConceptTable t;
        t.open(dir.path());
        EXPECT_EQ(t.count(), 0);
        t.insert({"color", "adj", "red\r\ngreen"});
    }
    // Only the letter case of the file name changes, so fileIn and open must find the file
    // whatever case it has.
    std::filesystem::rename(dir / "cptdic.dat", dir / "CptDic.DAT");
    EXPECT_EQ(TConceptTable::fileIn(dir.path()), dir / "CptDic.DAT");
    TConceptTable t;
    t.open(dir.path());
    auto c = t.find("color");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->members, "red\r\ngreen");
    EXPECT_FALSE(t.find("Color")) << "names are looked up case-sensitively";
}

TEST(ConceptTable, UniqueNamesOrderAndGroups) {
    test::TTempDir dir;
    TConceptTable t;
    t.open(dir.path());
    t.insert({"zeta", "g2", "z"});
    t.insert({"alpha", "g1", "a"});
    t.insert({"mid", "", "m"});
    try {
        t.insert({"alpha", "other", "b"});
        FAIL() << "a second concept of the same name must be refused";
    } catch (const ESqlite& e) {
        EXPECT_TRUE(e.isKeyViolation());
    }
    auto all = t.all();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].conceptName, "alpha");
    EXPECT_EQ(all[2].conceptName, "zeta");
    EXPECT_EQ(t.groupNames(), (std::vector<std::string>{"g1", "g2"}));
    // update takes the old name as its key, so the concept moves to the new name.
    t.update("mid", {"middle", "g1", "m2"});
    EXPECT_FALSE(t.find("mid"));
    EXPECT_EQ(t.find("middle")->members, "m2");
    t.remove("zeta");
    EXPECT_EQ(t.count(), 2);
    t.removeAll();
    EXPECT_EQ(t.count(), 0);
}
