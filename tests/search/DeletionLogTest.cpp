#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

#include "search/DeletionLog.h"
#include "search/HitTable.h"
#include "search/HitWriter.h"
#include "support/TempDir.h"

using namespace corvex;
namespace fs = std::filesystem;

namespace {

THitRow row(std::int64_t id) {
    THitRow r;
    r.id = id;
    r.concordanceLine = std::string(99, ' ') + "cat " + std::to_string(id) + std::string(100, ' ');
    r.fileId = 1 + id % 3;
    r.lineNo = id;
    r.primaryKeyword = "cat";
    r.collocateR = {std::to_string(id), "", "", "", ""};
    r.mark = id % 4 == 0;
    if (id % 5 == 0) {
        r.userNote = "note " + std::to_string(id);
        r.hasUserNote = true;
    }
    return r;
}

// A hit table of rows 1..n written as a search writes them.
void fill(const fs::path& folder, std::int64_t n) {
    THitTable table;
    table.create(folder);
    table.close();
    THitWriter writer(folder / THitTable::kFileName);
    for (std::int64_t id = 1; id <= n; ++id)
        writer.add(row(id));
    writer.flush();
}

std::vector<std::int64_t> idsOf(THitTable& table) {
    std::vector<std::int64_t> ids;
    for (const THitRow& r : table.rows())
        ids.push_back(r.id);
    return ids;
}

std::vector<std::int64_t> range(std::int64_t from, std::int64_t to) {
    std::vector<std::int64_t> v(static_cast<std::size_t>(to - from + 1));
    std::iota(v.begin(), v.end(), from);
    return v;
}

}  // namespace

// Every deletion is a step; undo takes the newest back, rows whole (IDs, marks, notes), until
// none is left. Rows that are gone already, repeats and IDs the table never had move nothing,
// and a deletion that moves nothing is no step.
TEST(DeletionLog, StepsAreUndoneNewestFirstWithTheRowsWhole) {
    test::TTempDir run;
    fill(run.path(), 12);
    THitTable table;
    table.open(run.path());
    const std::vector<THitRow> before = table.rows();
    TDeletionLog log(run.path());
    EXPECT_EQ(log.stepCount(), 0);

    EXPECT_EQ(log.deleteRows(table, {5, 2, 5, 10}), 3);
    EXPECT_EQ(log.deleteRows(table, {7, 5, 99}), 1);
    EXPECT_EQ(log.deleteRows(table, {5, 99}), 0);
    EXPECT_EQ(log.deleteRows(table, {}), 0);
    EXPECT_EQ(log.stepCount(), 2);
    EXPECT_EQ(log.newestStepRows(), 1);
    EXPECT_EQ(idsOf(table), (std::vector<std::int64_t>{1, 3, 4, 6, 8, 9, 11, 12}));

    EXPECT_EQ(log.undo(table), (std::vector<std::int64_t>{7}));
    EXPECT_EQ(log.stepCount(), 1);
    EXPECT_EQ(log.newestStepRows(), 3);
    EXPECT_EQ(log.undo(table), (std::vector<std::int64_t>{2, 5, 10}));
    EXPECT_EQ(log.stepCount(), 0);
    EXPECT_TRUE(log.undo(table).empty());

    const std::vector<THitRow> after = table.rows();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(after[i].id);
        EXPECT_EQ(after[i].id, before[i].id);
        EXPECT_EQ(after[i].mark, before[i].mark);
        EXPECT_EQ(after[i].userNote, before[i].userNote);
        EXPECT_EQ(after[i].concordanceLine, before[i].concordanceLine);
        EXPECT_EQ(after[i].collocateR, before[i].collocateR);
        EXPECT_EQ(after[i].fileId, before[i].fileId);
    }
    // The steps are in a file of their own beside the table, which clear() forgets.
    EXPECT_EQ(log.deleteRows(table, {1}), 1);
    EXPECT_TRUE(fs::exists(run / TDeletionLog::kFileName));
    log.clear();
    EXPECT_EQ(log.stepCount(), 0);
    EXPECT_FALSE(fs::exists(run / TDeletionLog::kFileName));
}

// A random sample keeps some rows and the rest goes as one step; steps larger than a batch
// move in batches and come back whole.
TEST(DeletionLog, KeepOnlyAndStepsOfManyBatches) {
    test::TTempDir run;
    const auto n = static_cast<std::int64_t>(2 * TDeletionLog::kBatchRows + 500);
    fill(run.path(), n);
    THitTable table;
    table.open(run.path());
    TDeletionLog log(run.path());

    EXPECT_EQ(log.keepOnly(table, {3, n, 17}), n - 3);
    EXPECT_EQ(idsOf(table), (std::vector<std::int64_t>{3, 17, n}));
    EXPECT_EQ(log.deleteRows(table, {3}), 1);
    EXPECT_EQ(log.undo(table), (std::vector<std::int64_t>{3}));
    const std::vector<std::int64_t> back = log.undo(table);
    EXPECT_EQ(back.size(), static_cast<std::size_t>(n - 3));
    EXPECT_EQ(idsOf(table), range(1, n));
    EXPECT_EQ(log.stepCount(), 0);
}

// An undo that fails part-way (here a row of the step's IDs stands in the table again, so its
// batch cannot go back) leaves the table and the step as they were: the batches it brought
// back go out again.
TEST(DeletionLog, AnUndoThatFailsChangesNothing) {
    test::TTempDir run;
    const auto n = static_cast<std::int64_t>(TDeletionLog::kBatchRows + 100);
    fill(run.path(), n);
    THitTable table;
    table.open(run.path());
    TDeletionLog log(run.path());
    ASSERT_EQ(log.deleteRows(table, range(1, n - 1)), n - 1);
    table.append(row(n - 1));  // in the second batch
    EXPECT_ANY_THROW(log.undo(table));
    EXPECT_EQ(idsOf(table), (std::vector<std::int64_t>{n - 1, n}));
    EXPECT_EQ(log.stepCount(), 1);
    EXPECT_EQ(log.newestStepRows(), n - 1);
    // Once the row is gone, the step comes back whole.
    table.deleteRows({n - 1});
    EXPECT_EQ(log.undo(table).size(), static_cast<std::size_t>(n - 1));
    EXPECT_EQ(idsOf(table), range(1, n));
}
