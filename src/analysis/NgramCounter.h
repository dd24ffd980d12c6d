#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/CorpusWordPass.h"

namespace corvex {

struct TNgramOptions {
    // N-grams of every size from minSize to maxSize words (1 <= minSize <= maxSize <= kMaxSize).
    int minSize = 2;
    int maxSize = 2;
    static constexpr int kMaxSize = 9;
    // The rows kept: at least minFreq occurrences in at least minRange files.
    std::int64_t minFreq = 2;
    std::int64_t minRange = 1;
    // About how many bytes the count's tables may hold; beyond it they go to sorted runs in
    // `spillFolder` (which must exist), merged at the end.
    std::size_t memoryBudget = std::size_t{256} << 20;
    std::filesystem::path spillFolder;
};

struct TNgramRow {
    std::string ngram;  // the words joined by one space
    std::int64_t count = 0;
    std::int64_t range = 0;  // the files that hold it
};

// The n-grams of a corpus: every sequence of N consecutive words of one file (the words of a
// corpus pass, folded; what lies between them is skipped, lines and sentences included), with
// how often it occurs and in how many files.
//
// Example: the files "a b a b" and "a b" give for N = 2: "a b" 3 in 2 files, "b a" 1 in 1 file.
//
// Memory stays near the budget on any corpus. Each worker counts the n-grams of its file in a
// table of its own and adds them to the shared table when the file ends; a shared table that
// outgrows half the budget is written to the spill folder as a run sorted by n-gram and emptied.
// A file whose own table outgrows its share of the budget writes it as a run tagged with the
// file, so that its n-grams are counted in one file's range however many runs hold them. rows()
// merges the runs, keeps the rows that pass, and sorts those (by runs again when they are many)
// by count, highest first, then by the bytes of the n-gram.
class TNgramCounter {
  public:
    explicit TNgramCounter(TNgramOptions options);
    ~TNgramCounter();
    TNgramCounter(const TNgramCounter&) = delete;
    TNgramCounter& operator=(const TNgramCounter&) = delete;

    // Counts the files (call once). Writing a run that fails throws std::runtime_error.
    TCorpusPassOutcome count(TCorpusWordPass& pass, const std::vector<std::string>& paths);
    // Gives every row that passes, in order; returns how many there were.
    std::int64_t rows(const std::function<void(const TNgramRow&)>& onRow);

    // Runs written so far (by the count and by rows()).
    int runsWritten() const { return m_runsWritten; }

    struct TRecord {
        std::string key;
        std::int64_t count = 0;
        std::int64_t range = 0;
        std::uint32_t tag = 0;  // 0, or the file + 1 of a file's own run
    };
    struct TTally {
        std::int64_t count = 0;
        std::int64_t range = 0;
    };
    using TTable = std::unordered_map<std::string, TTally>;

    // What a table entry is reckoned to take.
    static std::size_t entryBytes(std::size_t keyBytes) {
        return 96 + (keyBytes > 15 ? keyBytes + 17 : 0);
    }

  private:
    class TSink;
    friend class TSink;

    // Adds a file's own table to the shared one (under the lock).
    void addFileTable(const std::unordered_map<std::string, std::int64_t>& table);
    // Runs are merged at most this many at a time (each reader holds a buffer): more are first
    // merged in groups into fewer, longer runs.
    static constexpr std::size_t kMaxFanIn = 64;

    std::filesystem::path newRunPath();
    // Writes records sorted (by key, or by count then key) as a run; gives its path.
    std::filesystem::path writeRun(std::vector<TRecord>& records, bool byCount);
    void narrowRuns(std::vector<std::filesystem::path>& runs, bool byCount);
    void spillSharedTable();
    void spillFileTable(std::unordered_map<std::string, std::int64_t>& table, std::size_t file);

    TNgramOptions m_options;
    std::filesystem::path m_folder;  // private, under the spill folder; made on the first run
    std::mutex m_mutex;
    TTable m_table;
    std::size_t m_tableBytes = 0;
    std::vector<std::filesystem::path> m_runs;
    int m_runsWritten = 0;
};

}  // namespace corvex
