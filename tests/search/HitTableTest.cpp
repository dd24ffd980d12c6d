/*
 * Tests for the hit table (Result), the file table (FileInfo) and THitWriter, each on files in a
 * temporary folder. THitTable and TFileInfoTable rows are written, changed and read back to check
 * field order, cutting to field sizes, whole long paths and persistence across close and open.
 * THitWriter is filled in batches on its own thread or the caller's, and each test reopens the
 * file to check that what was stored is complete, in order and sound, even when a write fails
 * part-way.
 */
#include <gtest/gtest.h>

#include "search/HitTable.h"
#include "search/HitWriter.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

using namespace corvex;
namespace fs = std::filesystem;

namespace {

// Every text here fits its field, so later cuts come only from the values each test sets.
THitRow sampleRow(std::int64_t id) {
    THitRow r;
    r.id = id;
    r.concordanceLine = std::string(99, ' ') + "cat sat" + std::string(114, ' ');
    r.fileId = 2;
    r.lineNo = 7;
    r.primaryKeyword = "cat";
    r.primaryKeywordBytePos = 1234;
    r.collocateL = {"the", "", "", "", ""};
    r.collocateLStartPos = {-4, 0, 0, 0, 0};
    r.collocateR = {"sat", "", "", "", ""};
    r.collocateRStartPos = {4, 0, 0, 0, 0};
    r.pkRightDelimiters = " ";
    return r;
}

}  // namespace

TEST(HitTable, SchemaHasTheFieldsInOrder) {
    const auto& f = THitTable::fieldNames();
    // 35 = 13 leading fields, four blocks of five collocate fields (left words, left positions,
    // right words, right positions), then CorpusNo and PKRightDelimiters.
    ASSERT_EQ(f.size(), 35u);
    EXPECT_EQ(f[0], "ID");
    EXPECT_EQ(f[12], "UserNote");
    EXPECT_EQ(f[13], "Collocate1L");
    EXPECT_EQ(f[18], "Collocate1LStartPos");
    EXPECT_EQ(f[23], "Collocate1R");
    EXPECT_EQ(f[28], "Collocate1RStartPos");
    EXPECT_EQ(f[33], "CorpusNo");
    EXPECT_EQ(f[34], "PKRightDelimiters");
}

TEST(HitTable, RowsRoundTripWithTextsCutToFieldSize) {
    test::TTempDir dir;
    THitTable table;
    table.create(dir.path());
    THitRow r = sampleRow(1);
    r.secondaryKeyword = std::string(35, 'x');         // longer than 30
    r.collocateR[1] = std::string(25, 'y');            // longer than 20
    r.pkRightDelimiters = ",;:!?.";                    // longer than 5
    r.primaryKeyword = std::string("\x82\xa0\0b", 4);  // bytes as they are, NUL included
    table.append(r);
    table.append(sampleRow(2));
    EXPECT_EQ(table.recordCount(), 2);

    auto rows = table.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].secondaryKeyword, std::string(30, 'x'));
    EXPECT_EQ(rows[0].collocateR[1], std::string(20, 'y'));
    EXPECT_EQ(rows[0].pkRightDelimiters, ",;:!?");
    EXPECT_EQ(rows[0].primaryKeyword, std::string("\x82\xa0\0b", 4));
    EXPECT_EQ(rows[0].concordanceLine, r.concordanceLine);
    // No note was set, so the row reads back with hasUserNote false rather than an empty note.
    EXPECT_FALSE(rows[0].hasUserNote);
    EXPECT_EQ(rows[1].collocateLStartPos[0], -4);
    EXPECT_EQ(rows[1].primaryKeywordBytePos, 1234);

    // Created anew, the old rows are gone; reopened, they stay.
    table.close();
    table.open(dir.path());
    EXPECT_EQ(table.recordCount(), 2);
    table.create(dir.path());
    EXPECT_EQ(table.recordCount(), 0);
}

TEST(HitTable, OpeningSomethingElseFails) {
    test::TTempDir dir;
    // A plain text file stands where open looks for the table; open must throw EDamagedTable and
    // leave the object closed.
    dir.write("Result.dat", "this is not a table file at all, just some text bytes");
    THitTable table;
    EXPECT_THROW(table.open(dir.path()), EDamagedTable);
    EXPECT_FALSE(table.isOpen());
}

// The heading row takes ID 1, so the first file gets ID 2; a heading's FileName joins its two
// texts with a space.
TEST(FileInfoTable, HeadingAndFileRows) {
    test::TTempDir dir;
    TFileInfoTable t;
    t.create(dir.path());
    auto h = t.appendHeading("Direct", "/data/*.txt", true);
    auto a = t.appendFile("/data/a.txt", 5000000000LL, true);
    auto b = t.appendFile("/data/b.txt", 10, true);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(a, 2);
    t.setHitCount(a, 3);
    t.deleteRow(b);
    auto c = t.appendFile("/data/c.txt", 1, false);
    EXPECT_EQ(c, 4) << "IDs are never reused";
    auto rows = t.rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_FALSE(rows[0].ifFile);
    EXPECT_EQ(rows[0].fileName, "Direct /data/*.txt");
    EXPECT_EQ(rows[1].hitCount, 3);
    // 5000000000 is above 2^32, so a 32-bit field would lose it.
    EXPECT_EQ(rows[1].fileSize, 5000000000LL) << "sizes over 4 GiB are kept whole";
    EXPECT_FALSE(rows[2].scanBlockSentence);
}

// A path longer than FileName is kept whole beside the cut one and read back, copied and
// deleted with its row; a whole path that does not go on from a cut name (a document made
// elsewhere) is passed over, as is a table made before the whole paths were kept.
TEST(FileInfoTable, WholePathsBesideTheCutOnes) {
    test::TTempDir dir;
    // Over 300 bytes, more than FileName holds (250 bytes, as checked below).
    const std::string deep = "/data/" + std::string(300, 'd') + "/a.txt";
    TFileInfoTable t;
    t.create(dir.path());
    const auto id = t.appendFile(deep, 1, false);
    // insertRow sets the ID itself (9), so after row 1 goes the rows go on from a row not made by
    // appendFile.
    t.insertRow(9, true, deep + "x", 1, 2, false);
    auto rows = t.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].fileName, deep);
    EXPECT_EQ(rows[1].fileName, deep + "x");
    EXPECT_EQ(t.db().queryInt("SELECT length(FileName) FROM FileInfo WHERE ID = 1"), 250);

    test::TTempDir other;
    TFileInfoTable copy;
    copy.create(other.path());
    copy.appendCopy(rows[1]);
    EXPECT_EQ(copy.rows().at(0).fileName, deep + "x");

    // Deleting row 1 also removes its whole path, leaving only the one for ID 9.
    t.deleteRow(id);
    EXPECT_EQ(t.db().queryInt("SELECT COUNT(*) FROM FilePath"), 1);
    const std::string cut = "(SELECT FileName FROM FileInfo WHERE ID = 9)";
    // Each change stays in the database and the next one builds on it; after each, the path read
    // for row 9 must fall back to the cut FileName.
    struct {
        const char* name;
        std::string sql;
    } hostile[] = {
        {"another path", "UPDATE FilePath SET Path = '/etc/passwd'"},
        {"no text", "UPDATE FilePath SET Path = CAST(" + cut + " || 'z' AS BLOB)"},
        {"too long", "UPDATE FilePath SET Path = " + cut + " || printf('%.5000c', 'x')"},
        {"a name the field did not cut",
         "UPDATE FileInfo SET FileName = '/data/a.txt'; "
         "UPDATE FilePath SET Path = '/data/a.txt/more'"},
        {"no table", "DROP TABLE FilePath"},
    };
    for (const auto& h : hostile) {
        t.db().exec(h.sql);
        auto field = t.db().prepare("SELECT FileName FROM FileInfo WHERE ID = 9");
        ASSERT_TRUE(field.step());
        EXPECT_EQ(t.rows().at(0).fileName, field.columnText(0)) << h.name;
    }
}

TEST(HitWriter, WritesEveryRowInOrderAcrossBatches) {
    test::TTempDir dir;
    THitTable table;
    table.create(dir.path());
    // Three full batches plus 17 rows, so the last batch is a partial one that only flush writes.
    const std::int64_t n = THitWriter::kBatchRows * 3 + 17;
    {
        THitWriter writer(dir / THitTable::kFileName);
        for (std::int64_t i = 1; i <= n; ++i) {
            // next gives a row slot to fill in place, and add without arguments takes it.
            THitRow& r = writer.next();
            r = sampleRow(i);
            r.lineNo = i * 2;
            writer.add();
        }
        writer.flush();
        EXPECT_EQ(writer.rowsAdded(), static_cast<std::size_t>(n));
    }
    EXPECT_EQ(table.recordCount(), n);
    // Counting LineNo = ID * 2 checks that every row kept its own values and none was lost or
    // shifted.
    auto stmt = table.db().prepare("SELECT COUNT(*) FROM Result WHERE LineNo = ID * 2");
    ASSERT_TRUE(stmt.step());
    EXPECT_EQ(stmt.columnInt(0), n);
}

TEST(HitWriter, ReportsAWriteErrorToTheSearch) {
    test::TTempDir dir;
    // The folder does not exist, so the write fails, and the error reaches the caller at flush as
    // ESqlite.
    THitWriter writer(dir / "missing" / THitTable::kFileName);
    writer.add(sampleRow(1));
    EXPECT_THROW(writer.flush(), ESqlite);
}

// A disk that fills up in the middle of a search: the rows of the batches stored before stay
// readable, and the table sound.
TEST(HitWriter, AWriteErrorKeepsTheBatchesStoredBefore) {
    // On the writer's own thread and on the caller's (a search on one thread).
    for (const auto kind : {THitWriter::TThread::Own, THitWriter::TThread::Caller}) {
        SCOPED_TRACE(kind == THitWriter::TThread::Own ? "own thread" : "caller's thread");
        test::TTempDir dir;
        THitTable table;
        table.create(dir.path());
        std::int64_t id = 0;
        {
            THitWriter writer(dir / THitTable::kFileName, {}, kind);
            auto addBatch = [&] {
                for (std::size_t i = 0; i < THitWriter::kBatchRows; ++i)
                    writer.add(sampleRow(++id));
            };
            addBatch();
            writer.flush();
            const auto stored =
                static_cast<std::uintmax_t>(fs::file_size(dir / THitTable::kFileName));
            addBatch();
            writer.flush();
            // The file size is capped at one and a half times its one-batch size, so the next
            // batch cannot be written.
            test::TFileSizeLimit limit(static_cast<rlim_t>(stored + stored / 2));
            // The error comes back at the next hand-over or at the end, and again after.
            EXPECT_THROW(
                {
                    addBatch();
                    addBatch();
                    writer.flush();
                },
                ESqlite);
            EXPECT_THROW(writer.flush(), ESqlite);
        }
        // Only the two batches flushed before the cap stay; the rows added after it are lost as a
        // whole.
        EXPECT_EQ(table.recordCount(), std::int64_t(2 * THitWriter::kBatchRows));
        TSqliteDb db(dir / THitTable::kFileName, TSqliteDb::TOpen::ReadOnly);
        EXPECT_EQ(db.queryInt("SELECT COUNT(*) FROM Result"),
                  std::int64_t(2 * THitWriter::kBatchRows));
        auto check = db.prepare("PRAGMA integrity_check");
        ASSERT_TRUE(check.step());
        EXPECT_EQ(check.columnText(0), "ok");
    }
}

TEST(HitTable, MarksNotesAndDeletionsReachTheFile) {
    test::TTempDir dir;
    THitTable table;
    table.create(dir.path());
    table.append({sampleRow(1), sampleRow(2), sampleRow(3), sampleRow(4)});
    table.setMark(2, true);
    table.setUserNote(3, std::string(120, 'n'));  // cut to the field's 100 bytes
    table.deleteRows({1, 4});
    // An empty ID list deletes nothing.
    table.deleteRows({});

    // A second THitTable opened after close shows that the changes reached the file, not just the
    // first object.
    THitTable again;
    table.close();
    again.open(dir.path());
    const auto rows = again.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, 2);
    EXPECT_TRUE(rows[0].mark);
    // Row 2 was marked but got no note, so hasUserNote stays false.
    EXPECT_FALSE(rows[0].hasUserNote);
    EXPECT_EQ(rows[1].userNote, std::string(100, 'n'));
    EXPECT_FALSE(rows[1].mark);
}
