#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace corvex {

class THitTable;

// The deletions of an open result's lines that can be taken back, one step per deletion (the
// selected lines, the marked ones, the duplicates, a random sample's rest, lines deleted from
// the query panel), newest last. A step keeps its rows whole on the disk, not in memory: a
// deletion moves them from the hit table into the table "Deleted" of the file Undo.dat beside
// it, under the step's number; an undo moves the newest step's rows back with their IDs, marks
// and notes. The file lies in the run folder and is no member of a document: a save leaves the
// steps as they are, and closing the document (which empties the run folder) ends them.
//
//   TDeletionLog log(runFolder);
//   log.deleteRows(hits, {2, 5});   // step 1: rows 2 and 5 leave Result.dat
//   log.deleteRows(hits, {7});      // step 2
//   log.undo(hits);                 // {7}: row 7 is back, step 1 is next
//
// The rows move in batches of kBatchRows, each in a transaction of its own, so a step of
// millions of rows takes no more memory than a batch; when a batch fails (a full disk), the
// batches of the step moved before it go back, and the tables are as they were.
class TDeletionLog {
  public:
    static constexpr const char* kFileName = "Undo.dat";
    static constexpr std::size_t kBatchRows = 20000;

    TDeletionLog() = default;
    explicit TDeletionLog(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    // The folder of the hit table (the run folder); a log without one keeps no step.
    void setFolder(std::filesystem::path folder) { m_folder = std::move(folder); }
    const std::filesystem::path& folder() const { return m_folder; }

    // Moves the rows of these IDs (those the table holds; order and repeats do not matter) into
    // a new step. Returns the number of rows moved; with none no step is made.
    std::int64_t deleteRows(THitTable& table, const std::vector<std::int64_t>& ids);
    // Moves every row whose ID is not among `keep` into a new step (a random sample is kept).
    std::int64_t keepOnly(THitTable& table, const std::vector<std::int64_t>& keep);

    // The steps that can be undone, and the rows of the newest one.
    std::int64_t stepCount() const;
    std::int64_t newestStepRows() const;
    // Moves the rows of the newest step back into the table and ends the step. Returns their
    // IDs in ascending order (none without a step).
    std::vector<std::int64_t> undo(THitTable& table);

    // Forgets every step (a new result in the table).
    void clear();

  private:
    std::filesystem::path file() const { return m_folder / kFileName; }

    std::filesystem::path m_folder;
};

}  // namespace corvex
