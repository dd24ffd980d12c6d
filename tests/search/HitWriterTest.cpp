#include <gtest/gtest.h>

#include "common/Sqlite.h"
#include "search/HitTable.h"
#include "search/HitWriter.h"
#include "support/TempDir.h"

using namespace corvex;

// The display reads the rows stored so far through a connection of its own while the search
// goes on writing: a batch once stored must be readable at once, also after later batches, and
// never only when the search ends.
TEST(HitWriter, StoredRowsAreReadableByAnotherConnectionWhileTheSearchWrites) {
    // On the writer's own thread and on the caller's (a search on one thread).
    for (const auto kind : {THitWriter::TThread::Own, THitWriter::TThread::Caller}) {
        SCOPED_TRACE(kind == THitWriter::TThread::Own ? "own thread" : "caller's thread");
        test::TTempDir dir;
        THitTable table;
        table.create(dir.path());
        table.close();

        THitWriter writer(dir / THitTable::kFileName, {}, kind);
        std::int64_t id = 0;
        auto addRows = [&](std::size_t n) {
            for (std::size_t i = 0; i < n; ++i) {
                THitRow row;
                row.id = ++id;
                row.concordanceLine = "the cat sat";
                writer.add(std::move(row));
            }
        };
        addRows(10);
        writer.sendPending();  // the display's refresh tick
        addRows(THitWriter::kBatchRows + 5);
        writer.flush();

        TSqliteDb reader(dir / THitTable::kFileName, TSqliteDb::TOpen::ReadWrite);
        EXPECT_EQ(reader.queryInt("SELECT COUNT(*) FROM Result"), id);
        addRows(THitWriter::kBatchRows);
        writer.flush();
        EXPECT_EQ(reader.queryInt("SELECT MAX(ID) FROM Result"), id);

        // A row changed by the display's connection between two batches (the writer writes the
        // table's pages itself only while nothing else writes the file): the change stays, and
        // the rows after it are stored all the same.
        reader.exec("UPDATE Result SET UserNote = 'kept' WHERE ID = " + std::to_string(id));
        addRows(THitWriter::kBatchRows + 7);
        writer.flush();
        EXPECT_EQ(reader.queryInt("SELECT COUNT(*) FROM Result"), id);
        EXPECT_EQ(reader.queryInt("SELECT COUNT(*) FROM Result WHERE UserNote = 'kept'"), 1);
        EXPECT_EQ(
            reader.queryInt("SELECT COUNT(*) FROM Result WHERE ConcordanceLine = 'the cat sat'"),
            id);
        auto check = reader.prepare("PRAGMA integrity_check");
        ASSERT_TRUE(check.step());
        EXPECT_EQ(check.columnText(0), "ok");
    }
}

// The writer stores each row as its record in a page image copied into the table: every field
// reads back exactly as the same row inserted value by value, texts cut to their fields, a
// null note and a written one, a fractional and a whole FilePos, numbers of every size.
TEST(HitWriter, RowsReadBackAsTheSameRowsInsertedValueByValue) {
    std::vector<THitRow> rows;
    for (int i = 0; i < 3000; ++i) {
        THitRow r;
        r.id = i < 1500 ? i + 1 : 100000 + 7 * i;
        r.mark = i % 3 == 0;
        r.concordanceLine = std::string(static_cast<std::size_t>(i % 300), char('a' + i % 26));
        r.fileId = i / 10;
        r.lineNo = std::int64_t(i) * 977;
        r.filePos = i % 2 ? i * 0.25 : double(std::int64_t(1) << (i % 50));
        r.primaryKeyword = "caf\xE9" + std::string(static_cast<std::size_t>(i % 40), 'k');
        r.primaryKeywordBytePos = (std::int64_t(1) << (i % 48)) - 1;
        r.secondaryKeyword = i % 4 ? "" : "dog";
        r.secondaryKeywordPos = -(i % 300);
        r.secondaryKeywordLinePos = i % 128;
        r.wordCountBetweenKeywords = i % 2;
        r.hasUserNote = i % 5 == 0;
        r.userNote = r.hasUserNote ? std::string(static_cast<std::size_t>(i % 150), 'n') : "";
        for (int c = 0; c < 5; ++c) {
            r.collocateL[c] = std::string(static_cast<std::size_t>((i + c) % 25), 'l');
            r.collocateR[c] = c % 2 ? "" : "right";
            r.collocateLStartPos[c] = -c * 32768 - i;
            r.collocateRStartPos[c] = c * 8388608 + i;
        }
        r.corpusNo = i % 3;
        r.pkRightDelimiters = i % 2 ? ".,;:!?" : "";
        rows.push_back(r);
    }
    test::TTempDir written, inserted;
    THitTable a, b;
    a.create(written.path());
    a.close();
    {
        THitWriter writer(written / THitTable::kFileName);
        for (const THitRow& r : rows)
            writer.add(r);
        writer.flush();
    }
    b.create(inserted.path());
    b.append(rows);
    a.open(written.path());
    a.checkRows();
    auto dump = [](THitTable& t) {
        std::string all;
        for (const auto& c : THitTable::fieldNames())
            all += (all.empty() ? "typeof(" : " || typeof(") + c + ") || quote(" + c + ")";
        std::vector<std::string> out;
        auto s = t.db().prepare("SELECT " + all + " FROM Result ORDER BY ID");
        while (s.step())
            out.push_back(s.columnText(0));
        return out;
    };
    const auto got = dump(a);
    EXPECT_EQ(got.size(), rows.size());
    EXPECT_EQ(got, dump(b));
}
