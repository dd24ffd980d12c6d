// Showing a result of 100,000 hits: what the main result panel reads from Result.dat before its
// first screen, timed beside a bare SELECT of the first 50 rows in the same run.
//
//   StreamingFirstScreen  after a search: the row cache attaches (COUNT, MIN, MAX) and reads the
//                         window of the first 50 rows
//   OpenedDocument        after opening a document: every row read into memory and put in
//                         occurrence order by the sorter (the panel sorts by the restored key)
//   BareSelect50          reference: SELECT * ... ORDER BY ID LIMIT 50, rows decoded
//   CheckedOpen           what opening a document adds before that: the table opened as a file
//                         from outside, its schema checked, its integrity and every value looked
//                         at (set beside OpenedDocument, the work it precedes)
//
// Goal: an opened document of 100,000 hits shows its first screen in under 1 s (the table work
// here plus the first paint; the paint is measured separately with the window, see the report).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "concordance/RowCache.h"
#include "concordance/RowOrder.h"
#include "concordance/RowSorter.h"
#include "search/HitTable.h"

namespace fs = std::filesystem;
using namespace corvex;

namespace {

constexpr int kHits = 100000;

fs::path gFolder;

// A hit table of kHits rows with 220-byte lines and ten collocates from a small vocabulary.
void makeTable() {
    gFolder = fs::temp_directory_path() / ("corvex-bench-open-" + std::to_string(::getpid()));
    fs::create_directories(gFolder);
    const char* words[] = {"the",     "of",     "and",     "to",      "a",    "in",   "that",
                           "is",      "was",    "he",      "for",     "it",   "with", "as",
                           "his",     "on",     "be",      "at",      "by",   "I",    "harbour",
                           "letters", "window", "morning", "village", "quiet"};
    std::mt19937 gen(7);
    auto word = [&] { return std::string(words[gen() % std::size(words)]); };
    std::vector<THitRow> rows;
    rows.reserve(kHits);
    for (int i = 1; i <= kHits; ++i) {
        THitRow r;
        r.id = i;
        r.fileId = 1 + i % 300;
        r.lineNo = i % 5000 + 1;
        r.primaryKeyword = "love";
        r.primaryKeywordBytePos = static_cast<std::int64_t>(i) * 97;
        std::string left;
        for (int k = 0; k < 5; ++k) {
            r.collocateL[static_cast<std::size_t>(k)] = word();
            left = r.collocateL[static_cast<std::size_t>(k)] + " " + left;
            r.collocateR[static_cast<std::size_t>(k)] = word();
            r.collocateLStartPos[static_cast<std::size_t>(k)] = -6 * (k + 1);
            r.collocateRStartPos[static_cast<std::size_t>(k)] = 5 + 6 * k;
        }
        std::string line = left.size() >= 99 ? left.substr(left.size() - 99)
                                             : std::string(99 - left.size(), ' ') + left;
        line += "love";
        for (const auto& w : r.collocateR)
            line += " " + w;
        line.resize(220, ' ');
        r.concordanceLine = std::move(line);
        r.pkRightDelimiters = " ";
        rows.push_back(std::move(r));
    }
    THitTable table;
    table.create(gFolder);
    table.append(rows);
}

// The shell has the table open when the panel is asked to show it: both measures below use one
// open connection.
THitTable& openTable() {
    static THitTable table;
    if (!table.isOpen()) table.open(gFolder);
    return table;
}

void BareSelect50(benchmark::State& state) {
    for (auto _ : state) {
        auto stmt = openTable().db().prepare("SELECT * FROM Result ORDER BY ID LIMIT 50");
        std::vector<THitRow> rows;
        while (stmt.step())
            rows.push_back(THitTable::readRow(stmt));
        benchmark::DoNotOptimize(rows.data());
    }
}

void StreamingFirstScreen(benchmark::State& state) {
    for (auto _ : state) {
        TRowCache cache;
        cache.attach(openTable().db());
        std::int64_t bytes = 0;
        for (int i = 0; i < 50; ++i)
            bytes += static_cast<std::int64_t>(cache.row(i)->concordanceLine.size());
        benchmark::DoNotOptimize(bytes);
        if (cache.count() != kHits) state.SkipWithError("row count");
    }
}

void OpenedDocument(benchmark::State& state) {
    for (auto _ : state) {
        const std::vector<THitRow> rows = openTable().rows();
        THitRowSource source(rows);
        TSortKeys keys;  // Occurrence Order, as a document without state.ini restores
        auto order = TRowOrder::flat(TRowSorter(keys, TTextEncoding::Latin1).sort(source));
        benchmark::DoNotOptimize(order.size());
        if (order.size() != static_cast<std::size_t>(kHits)) state.SkipWithError("rows");
    }
}

void CheckedOpen(benchmark::State& state) {
    for (auto _ : state) {
        THitTable table;
        table.open(gFolder);
        table.checkRows(std::chrono::milliseconds(60000));
        benchmark::DoNotOptimize(table.isOpen());
    }
}

}  // namespace

BENCHMARK(CheckedOpen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BareSelect50)->Unit(benchmark::kMillisecond);
BENCHMARK(StreamingFirstScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenedDocument)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    makeTable();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    openTable().close();
    std::error_code ec;
    fs::remove_all(gFolder, ec);
    return 0;
}
