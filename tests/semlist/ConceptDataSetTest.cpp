/*
 * Tests the record cursor over a concept table: moving through records, the Browse, Edit and
 * Insert states, posting, cancelling, removing, and finding the nearest name. Each test starts
 * from a table in a new temporary folder holding bird, cat and dog, all in group "animal", and the
 * cursor shows them in name order. A setter used while browsing switches the cursor to Edit, and
 * moving away posts the change. A failed post throws EConceptPost and leaves the cursor where it
 * was.
 */
#include <gtest/gtest.h>

#include "semlist/ConceptDataSet.h"
#include "support/TempDir.h"

using namespace corvex;

namespace {

class ConceptDataSetTest : public ::testing::Test {
  protected:
    // The table is opened on the temporary folder before any row is inserted.
    void SetUp() override {
        m_table.open(m_dir.path());
        for (const char* n : {"bird", "cat", "dog"})
            m_table.insert({n, "animal", "m"});
    }

    // Declared before the table, so the folder is built first and destroyed last and outlives the
    // table that uses it.
    test::TTempDir m_dir;
    TConceptTable m_table;
};

}  // namespace

TEST_F(ConceptDataSetTest, NavigationAndRecordLabel) {
    TConceptDataSet ds(m_table);
    // The label is "position/count", counting from 1.
    EXPECT_EQ(ds.recordLabel(), "1/3");
    EXPECT_TRUE(ds.atFirst());
    // prior() on the first record and next() on the last both stay where they are.
    ds.prior();
    EXPECT_EQ(ds.recNo(), 1);
    ds.next();
    EXPECT_EQ(ds.buffer().conceptName, "cat");
    ds.last();
    EXPECT_EQ(ds.recordLabel(), "3/3");
    EXPECT_TRUE(ds.atLast());
    ds.next();
    EXPECT_EQ(ds.recNo(), 3);
    ds.first();
    EXPECT_EQ(ds.buffer().conceptName, "bird");
    ds.insert();
    // A record being inserted shows "New" and is not yet counted.
    EXPECT_EQ(ds.recordLabel(), "New/3");
    ds.cancel();
    EXPECT_EQ(ds.recordLabel(), "1/3") << "cancelling an insert returns to the record before";
    ds.removeAll();
    EXPECT_EQ(ds.recordLabel(), "0/0");
}

TEST_F(ConceptDataSetTest, InsertPostsInNameOrderAndTrimsMembers) {
    TConceptDataSet ds(m_table);
    ds.insert();
    ds.setConceptName("cow");
    ds.setGroupName("animal");
    // Trailing empty lines are trimmed on post. The cursor then shows cow as 3/4, between cat and
    // dog.
    ds.setMembers("cow\r\ncows\r\n\r\n");
    ds.post();
    EXPECT_EQ(ds.state(), TDataSetState::Browse);
    EXPECT_EQ(ds.recordLabel(), "3/4");
    EXPECT_EQ(m_table.find("cow")->members, "cow\r\ncows");
    EXPECT_EQ(ds.buffer().members, "cow\r\ncows");
}

TEST_F(ConceptDataSetTest, TypingStartsEditAndMovingAwayPostsIt) {
    TConceptDataSet ds(m_table);
    // Setting a field while browsing starts Edit without a call to edit().
    ds.setMembers("a\r\nb\r\n");
    EXPECT_EQ(ds.state(), TDataSetState::Edit);
    ds.next();
    EXPECT_EQ(ds.state(), TDataSetState::Browse);
    EXPECT_EQ(ds.buffer().conceptName, "cat");
    EXPECT_EQ(m_table.find("bird")->members, "a\r\nb");

    ds.setConceptName("kitten");  // a rename keeps the record current at its new place
    ds.post();
    EXPECT_EQ(ds.buffer().conceptName, "kitten");
    // kitten sorts after dog, so after the rename the cursor follows the record from 2/3 to 3/3.
    EXPECT_EQ(ds.recordLabel(), "3/3");
    EXPECT_FALSE(m_table.find("cat"));

    ds.edit();  // an unchanged edit is dropped, not saved, when moving on
    ds.first();
    EXPECT_EQ(ds.state(), TDataSetState::Browse);
}

TEST_F(ConceptDataSetTest, FailedPostKeepsTheRecordInEdit) {
    TConceptDataSet ds(m_table);
    ds.setConceptName("dog");  // "bird" renamed to a taken name
    try {
        ds.next();
        FAIL() << "moving away must post and fail";
    } catch (const EConceptPost& e) {
        EXPECT_STREQ(e.what(), "同一のコンセプト名が使われています");
    }
    EXPECT_EQ(ds.state(), TDataSetState::Edit);
    EXPECT_EQ(ds.buffer().conceptName, "dog");
    // The failed move leaves the cursor on record 1, and the table still holds bird.
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_TRUE(m_table.find("bird"));

    // cancel() puts back the stored values.
    ds.cancel();
    EXPECT_EQ(ds.buffer().conceptName, "bird");

    ds.insert();
    ds.setMembers("x");
    // An insert with no name is refused and stays in Insert; a name that is already taken is
    // refused as well, and nothing is added.
    EXPECT_THROW(ds.post(), EConceptPost) << "a record needs a name";
    EXPECT_EQ(ds.state(), TDataSetState::Insert);
    ds.setConceptName("cat");
    EXPECT_THROW(ds.post(), EConceptPost);
    EXPECT_EQ(ds.recordLabel(), "New/3");
    EXPECT_EQ(m_table.count(), 3);
}

TEST_F(ConceptDataSetTest, LocateNearest) {
    TConceptDataSet ds(m_table);
    struct {
        const char* key;
        const char* name;
    } cases[] = {{"c", "cat"},   {"cat", "cat"}, {"cb", "dog"}, {"a", "bird"},
                 {"zzz", "dog"}, {"Dog", "bird"}};  // upper case sorts before lower case
    // The cursor lands on the first name not less than the key in byte order. "cb" lands on dog,
    // and "zzz", past every name, lands on the last record.
    for (const auto& c : cases) {
        ds.locateNearest(c.key);
        EXPECT_EQ(ds.buffer().conceptName, c.name) << c.key;
    }
}

TEST_F(ConceptDataSetTest, RemoveAndEmptyTable) {
    TConceptDataSet ds(m_table);
    // Removing the last record moves to the new last, and removing the first moves to the next.
    ds.last();
    ds.remove();
    EXPECT_EQ(ds.recordLabel(), "2/2");
    EXPECT_EQ(ds.buffer().conceptName, "cat");
    ds.first();
    ds.remove();
    EXPECT_EQ(ds.buffer().conceptName, "cat");
    ds.insert();
    ds.remove();  // drops the new record, deletes nothing
    EXPECT_EQ(m_table.count(), 1);
    ds.remove();
    EXPECT_EQ(ds.recordLabel(), "0/0");
    ds.remove();                 // nothing left: nothing happens
    ds.setConceptName("first");  // typing into an empty table starts a new record
    EXPECT_EQ(ds.state(), TDataSetState::Insert);
    ds.setMembers("one");
    ds.post();
    EXPECT_EQ(ds.recordLabel(), "1/1");
}
