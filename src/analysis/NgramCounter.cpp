/*
 * Counts word n-grams over a corpus, giving each n-gram's total count and its range (the number of
 * files it occurs in), within a memory budget that it keeps by spilling sorted runs to disk and
 * merging them. A worker's TSink counts one file into its own table. At the file's end that table
 * joins the shared table, with range 1 per key, or, if the file overflowed, goes to runs tagged
 * with the file. The shared table spills untagged runs when it passes half the budget. rows merges
 * the runs by key, adds one range per distinct tag, drops rows below the thresholds and hands out
 * the rest by count; it consumes the counts.
 */
#include "analysis/NgramCounter.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <queue>
#include <stdexcept>
#include <system_error>

namespace corvex {

namespace fs = std::filesystem;

namespace {

struct TFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using TFilePtr = std::unique_ptr<std::FILE, TFileCloser>;

// A run on disk: records of key length (UInt32), key bytes, count and range (Int64), tag
// (UInt32), in the machine's byte order (a run lives only as long as its count).
class TRunWriter {
  public:
    // A 1 MiB full buffer batches the many small fwrite calls of put; setvbuf is called before any
    // output, as it has to be.
    explicit TRunWriter(const fs::path& path)
        : m_path(path), m_file(std::fopen(path.c_str(), "wb")), m_buffer(1 << 20) {
        if (!m_file) fail();
        std::setvbuf(m_file.get(), m_buffer.data(), _IOFBF, m_buffer.size());
    }
    void put(const TNgramCounter::TRecord& r) {
        const auto length = static_cast<std::uint32_t>(r.key.size());
        if (std::fwrite(&length, sizeof length, 1, m_file.get()) != 1 ||
            std::fwrite(r.key.data(), 1, r.key.size(), m_file.get()) != r.key.size() ||
            std::fwrite(&r.count, sizeof r.count, 1, m_file.get()) != 1 ||
            std::fwrite(&r.range, sizeof r.range, 1, m_file.get()) != 1 ||
            std::fwrite(&r.tag, sizeof r.tag, 1, m_file.get()) != 1)
            fail();
    }
    void close() {
        // The pointer is released first, so the owner never closes the FILE a second time,
        // whatever fclose returns. A failed close, which includes a failed final flush, throws.
        std::FILE* f = m_file.release();
        if (std::fclose(f) != 0) fail();
    }

  private:
    [[noreturn]] void fail() const {
        throw std::runtime_error("cannot write the n-gram run " + m_path.string() + ": " +
                                 std::generic_category().message(errno));
    }
    fs::path m_path;
    TFilePtr m_file;
    std::vector<char> m_buffer;
};

class TRunReader {
  public:
    explicit TRunReader(const fs::path& path)
        : m_path(path), m_file(std::fopen(path.c_str(), "rb")), m_buffer(1 << 16) {
        if (!m_file) fail();
        std::setvbuf(m_file.get(), m_buffer.data(), _IOFBF, m_buffer.size());
    }
    // Returns false only when the stream ends cleanly before a record's length. A read error at
    // that point, or a record cut short after its length, throws.
    bool next(TNgramCounter::TRecord& r) {
        std::uint32_t length = 0;
        if (std::fread(&length, sizeof length, 1, m_file.get()) != 1) {
            if (std::ferror(m_file.get())) fail();
            return false;
        }
        r.key.resize(length);
        if (std::fread(r.key.data(), 1, length, m_file.get()) != length ||
            std::fread(&r.count, sizeof r.count, 1, m_file.get()) != 1 ||
            std::fread(&r.range, sizeof r.range, 1, m_file.get()) != 1 ||
            std::fread(&r.tag, sizeof r.tag, 1, m_file.get()) != 1)
            fail();
        return true;
    }

  private:
    [[noreturn]] void fail() const {
        throw std::runtime_error("cannot read the n-gram run " + m_path.string());
    }
    fs::path m_path;
    TFilePtr m_file;
    std::vector<char> m_buffer;
};

bool byCountThenKey(const TNgramCounter::TRecord& a, const TNgramCounter::TRecord& b) {
    // Higher counts come first, and equal counts go by ascending key bytes: (5,"b") precedes
    // (5,"c"), which precedes (3,"a").
    if (a.count != b.count) return a.count > b.count;
    return a.key < b.key;  // std::string orders unsigned bytes
}

// Records from several sorted sources, smallest first by `less`.
class TMerge {
  public:
    using TLess = bool (*)(const TNgramCounter::TRecord&, const TNgramCounter::TRecord&);
    TMerge(std::vector<std::unique_ptr<TRunReader>> readers, TLess less)
        : m_readers(std::move(readers)),
          m_less(less),
          m_heads(m_readers.size()),
          m_heap([this](std::size_t a, std::size_t b) {
              // std::priority_queue keeps on top the greatest element by its comparator, so
              // calling less with the arguments swapped keeps the smallest head on top. The lambda
              // captures this.
              return m_less(m_heads[b], m_heads[a]);  // the smallest on top
          }) {
        for (std::size_t i = 0; i < m_readers.size(); ++i)
            if (m_readers[i]->next(m_heads[i])) m_heap.push(i);
    }
    bool empty() const { return m_heap.empty(); }
    const TNgramCounter::TRecord& top() const { return m_heads[m_heap.top()]; }
    // Moves the top record out and reads the next of its source.
    void pop(TNgramCounter::TRecord& out) {
        const std::size_t i = m_heap.top();
        m_heap.pop();
        out = std::move(m_heads[i]);
        // The head slot is refilled from the same source, and the index goes back into the heap
        // only while that source still has records.
        if (m_readers[i]->next(m_heads[i])) m_heap.push(i);
    }

  private:
    std::vector<std::unique_ptr<TRunReader>> m_readers;
    TLess m_less;
    std::vector<TNgramCounter::TRecord> m_heads;
    std::priority_queue<std::size_t, std::vector<std::size_t>,
                        std::function<bool(std::size_t, std::size_t)>>
        m_heap;
};

bool byKey(const TNgramCounter::TRecord& a, const TNgramCounter::TRecord& b) {
    return a.key < b.key;
}

bool byKeyThenTag(const TNgramCounter::TRecord& a, const TNgramCounter::TRecord& b) {
    // Orders the inputs of narrowRuns, which folds records only when both key and tag are equal,
    // so such records have to arrive next to each other.
    if (a.key != b.key) return a.key < b.key;
    return a.tag < b.tag;
}

std::vector<std::unique_ptr<TRunReader>> readersOf(std::vector<fs::path>::const_iterator from,
                                                   std::vector<fs::path>::const_iterator to) {
    std::vector<std::unique_ptr<TRunReader>> readers;
    for (auto it = from; it != to; ++it)
        readers.push_back(std::make_unique<TRunReader>(*it));
    return readers;
}

void removeRuns(std::vector<fs::path>::const_iterator from,
                std::vector<fs::path>::const_iterator to) {
    for (auto it = from; it != to; ++it) {
        std::error_code ec;
        fs::remove(*it, ec);
    }
}

}  // namespace

// Counts the n-grams of the files one worker reads.
class TNgramCounter::TSink : public TFileWordSink {
  public:
    TSink(TNgramCounter& counter, std::size_t budget) : m_counter(counter), m_budget(budget) {}

    void beginFile(std::size_t index) override {
        m_file = index;
        m_words.clear();
        m_local.clear();
        m_bytes = 0;
        m_spilled = false;
    }
    // Example with sizes 1 to 3: after the words a b c, the keys c, b c and a b c each gain one. A
    // fourth word d pushes a out of the window and adds d, c d and b c d.
    void word(std::string_view folded) override {
        const auto& o = m_counter.m_options;
        m_words.emplace_back(folded);
        if (m_words.size() > static_cast<std::size_t>(o.maxSize)) m_words.pop_front();
        const std::size_t have = m_words.size();
        for (int n = o.minSize; n <= o.maxSize && static_cast<std::size_t>(n) <= have; ++n) {
            m_key.clear();
            for (std::size_t i = have - static_cast<std::size_t>(n); i < have; ++i) {
                if (!m_key.empty()) m_key += ' ';
                m_key += m_words[i];
            }
            auto [it, added] = m_local.try_emplace(m_key, 0);
            ++it->second;
            if (added) m_bytes += entryBytes(m_key.size());
        }
        // Past the worker's budget, the file's table so far goes to a tagged run and counting
        // starts afresh. One n-gram may then sit in several runs of the same file, and rows counts
        // their shared tag as one file.
        if (m_bytes > m_budget) {
            m_counter.spillFileTable(m_local, m_file);
            m_local.clear();
            m_bytes = 0;
            m_spilled = true;
        }
    }
    // A file that spilled sends its remainder to a tagged run as well. In the shared table the
    // remainder would get a range of 1 on top of the one its tag already adds.
    void endFile(std::size_t index, bool) override {
        if (m_spilled)
            m_counter.spillFileTable(m_local, index);
        else
            m_counter.addFileTable(m_local);
        m_local.clear();
    }

  private:
    TNgramCounter& m_counter;
    std::size_t m_budget;
    std::size_t m_file = 0;
    std::deque<std::string> m_words;
    std::string m_key;
    std::unordered_map<std::string, std::int64_t> m_local;
    std::size_t m_bytes = 0;
    bool m_spilled = false;
};

TNgramCounter::TNgramCounter(TNgramOptions options) : m_options(std::move(options)) {
    // Sizes must satisfy 1 <= minSize <= maxSize <= kMaxSize; any other combination throws before
    // counting starts.
    if (m_options.minSize < 1 || m_options.maxSize < m_options.minSize ||
        m_options.maxSize > TNgramOptions::kMaxSize)
        throw std::invalid_argument("the n-gram size is 1 to " +
                                    std::to_string(TNgramOptions::kMaxSize));
}

TNgramCounter::~TNgramCounter() {
    if (m_folder.empty()) return;
    std::error_code ec;
    fs::remove_all(m_folder, ec);
}

TCorpusPassOutcome TNgramCounter::count(TCorpusWordPass& pass,
                                        const std::vector<std::string>& paths) {
    // A quarter of the budget for the workers' own tables together, half for the shared one.
    const std::size_t perWorker = std::max<std::size_t>(
        1, m_options.memoryBudget / 4 / static_cast<std::size_t>(pass.threads()));
    // Each worker gets its own TSink sharing this counter. For example, a 64 MiB budget with 4
    // threads gives each sink 4 MiB.
    return pass.run(paths, [&] { return std::make_unique<TSink>(*this, perWorker); });
}

void TNgramCounter::addFileTable(const std::unordered_map<std::string, std::int64_t>& table) {
    // The lock serialises the workers merging their file tables, and it also covers the shared
    // spill, which changes the run list and the folder.
    std::lock_guard lock(m_mutex);
    for (const auto& [key, n] : table) {
        auto [it, added] = m_table.try_emplace(key);
        it->second.count += n;
        // A file's table holds each key once, so adding 1 per key counts the files the n-gram
        // occurs in.
        it->second.range += 1;
        if (added) m_tableBytes += entryBytes(key.size());
    }
    if (m_tableBytes > m_options.memoryBudget / 2) spillSharedTable();
}

void TNgramCounter::spillSharedTable() {
    std::vector<TRecord> records;
    records.reserve(m_table.size());
    for (auto it = m_table.begin(); it != m_table.end();) {
        auto node = m_table.extract(it++);
        records.push_back({std::move(node.key()), node.mapped().count, node.mapped().range, 0});
    }
    m_table = TTable();
    m_tableBytes = 0;
    m_runs.push_back(writeRun(records, false));
}

void TNgramCounter::spillFileTable(std::unordered_map<std::string, std::int64_t>& table,
                                   std::size_t file) {
    std::vector<TRecord> records;
    records.reserve(table.size());
    // The tag is the file index plus 1, because 0 marks records from the shared table; the range
    // stays 0 until rows counts the tags.
    const auto tag = static_cast<std::uint32_t>(file + 1);
    for (auto it = table.begin(); it != table.end();) {
        auto node = table.extract(it++);
        records.push_back({std::move(node.key()), node.mapped(), 0, tag});
    }
    std::lock_guard lock(m_mutex);
    m_runs.push_back(writeRun(records, false));
}

fs::path TNgramCounter::newRunPath() {
    if (m_folder.empty()) {
        // The folder is made at the first run only, so counts that fit in memory need no spill
        // folder.
        if (m_options.spillFolder.empty())
            throw std::runtime_error(
                "the n-grams outgrow their memory and no folder is set for "
                "their runs");
        std::string pattern = (m_options.spillFolder / "ngrams-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a folder for the n-gram runs in " +
                                     m_options.spillFolder.string());
        m_folder = pattern;
    }
    return m_folder / ("run" + std::to_string(m_runsWritten++));
}

fs::path TNgramCounter::writeRun(std::vector<TRecord>& records, bool byCount) {
    // Each run holds a key only once, so the sort needs no tag. Key order serves the merge in
    // rows; count order serves the output.
    std::sort(records.begin(), records.end(), byCount ? byCountThenKey : byKey);
    const fs::path path = newRunPath();
    TRunWriter writer(path);
    for (const TRecord& r : records)
        writer.put(r);
    writer.close();
    records.clear();
    records.shrink_to_fit();
    return path;
}

void TNgramCounter::narrowRuns(std::vector<fs::path>& runs, bool byCount) {
    // Merges the first kMaxFanIn runs into one new run at the end, again and again, until no more
    // than kMaxFanIn remain, so a merge never opens more files than that.
    while (runs.size() > kMaxFanIn) {
        const auto from = runs.begin();
        const auto to = runs.begin() + static_cast<std::ptrdiff_t>(kMaxFanIn);
        TMerge merge(readersOf(from, to), byCount ? byCountThenKey : byKeyThenTag);
        const fs::path path = newRunPath();
        TRunWriter writer(path);
        TRecord r, current;
        bool have = false;
        while (!merge.empty()) {
            merge.pop(r);
            // Records of one n-gram and one file's runs (or of none) become one.
            if (!byCount && have && r.key == current.key && r.tag == current.tag) {
                current.count += r.count;
                current.range += r.range;
                continue;
            }
            if (have) writer.put(current);
            current = std::move(r);
            r = TRecord();
            have = true;
        }
        if (have) writer.put(current);
        writer.close();
        // The merged runs are deleted and their paths dropped only after the new run is closed.
        removeRuns(from, to);
        runs.erase(from, to);
        runs.push_back(path);
    }
}

std::int64_t TNgramCounter::rows(const std::function<void(const TNgramRow&)>& onRow) {
    const auto& o = m_options;
    const std::size_t budget = o.memoryBudget / 2;
    std::vector<TRecord> kept;
    std::size_t keptBytes = 0;
    std::vector<fs::path> countRuns;
    // Applies the thresholds once a key's totals are final, charges 40 bytes plus the key for each
    // kept record, and spills the kept records to count-ordered runs past half the budget.
    auto keep = [&](TRecord&& r) {
        if (r.count < o.minFreq || r.range < o.minRange) return;
        keptBytes += 40 + r.key.size();
        kept.push_back(std::move(r));
        if (keptBytes > budget) {
            countRuns.push_back(writeRun(kept, true));
            keptBytes = 0;
        }
    };

    if (m_runs.empty()) {
        for (auto it = m_table.begin(); it != m_table.end();) {
            auto node = m_table.extract(it++);
            keep({std::move(node.key()), node.mapped().count, node.mapped().range, 0});
        }
    } else {
        // The shared table's remainder is spilled too, so the merge sees every count in runs.
        if (!m_table.empty()) spillSharedTable();
        narrowRuns(m_runs, false);
        TMerge merge(readersOf(m_runs.begin(), m_runs.end()), byKey);
        TRecord r, next;
        std::vector<std::uint32_t> tags;
        while (!merge.empty()) {
            merge.pop(r);
            tags.clear();
            if (r.tag != 0) tags.push_back(r.tag);
            // Equal keys come out of the merge one after another, so each n-gram is gathered into
            // one record here.
            while (!merge.empty() && merge.top().key == r.key) {
                merge.pop(next);
                r.count += next.count;
                r.range += next.range;
                if (next.tag != 0) tags.push_back(next.tag);
            }
            // A file's own runs count it once in the range.
            std::sort(tags.begin(), tags.end());
            // Example: the shared table gives count 5 and range 1, and runs of one file give
            // counts 2 and 1 with tag 4 twice. The result is count 8 and range 1 + 1 = 2.
            r.range += std::unique(tags.begin(), tags.end()) - tags.begin();
            r.tag = 0;
            keep(std::move(r));
            r = TRecord();
        }
        removeRuns(m_runs.begin(), m_runs.end());
        m_runs.clear();
    }
    // The shared table is emptied on both paths, so a second call finds no counts.
    m_table = TTable();

    std::int64_t n = 0;
    TNgramRow row;
    // When nothing was spilled, the survivors are sorted in memory by count descending, then key.
    // Otherwise the remaining kept records become a last run, and all count runs are merged in the
    // same order.
    if (countRuns.empty()) {
        std::sort(kept.begin(), kept.end(), byCountThenKey);
        for (TRecord& r : kept) {
            row.ngram = std::move(r.key);
            row.count = r.count;
            row.range = r.range;
            onRow(row);
            ++n;
        }
        return n;
    }
    if (!kept.empty()) countRuns.push_back(writeRun(kept, true));
    narrowRuns(countRuns, true);
    TMerge merge(readersOf(countRuns.begin(), countRuns.end()), byCountThenKey);
    TRecord r;
    while (!merge.empty()) {
        merge.pop(r);
        row.ngram = std::move(r.key);
        row.count = r.count;
        row.range = r.range;
        onRow(row);
        ++n;
    }
    removeRuns(countRuns.begin(), countRuns.end());
    return n;
}

}  // namespace corvex
