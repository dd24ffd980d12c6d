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
    test::TTempDir dir;
    THitTable table;
    table.create(dir.path());
    table.close();

    THitWriter writer(dir / THitTable::kFileName);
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

    TSqliteDb reader(dir / THitTable::kFileName, TSqliteDb::TOpen::ReadOnly);
    EXPECT_EQ(reader.queryInt("SELECT COUNT(*) FROM Result"), id);
    addRows(THitWriter::kBatchRows);
    writer.flush();
    EXPECT_EQ(reader.queryInt("SELECT MAX(ID) FROM Result"), id);
}
