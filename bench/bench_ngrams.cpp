// The n-grams of the many-small-files corpus (225 MB in 16,000 files of about 14 KB).
//
// 1. Speed: trigrams of the first 1,000 files (14 MB) on every core, beside a plain awk script
//    over the same files in the same run (one word a record, a table of trigrams and of the
//    files that hold them, sort by count); the rows are compared line for line before any figure
//    is printed. Goal: at least 5 times the script's speed.
// 2. Memory: trigrams of the whole corpus with the default budget (256 MB), whose distinct
//    trigrams outgrow it, so the count writes and merges sorted runs; the peak resident size of
//    this process is printed beside the goal of 1 GB.
//
// Run: scripts/bench.sh bench_ngrams (or build-release/bench/bench_ngrams [threads]).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/CorpusWordPass.h"
#include "analysis/NgramCounter.h"
#include "support/BenchCorpus.h"
#include "support/SmallFilesCorpus.h"

using namespace corvex;
using namespace corvex::bench;

namespace {

struct TRun {
    double seconds = 0;
    std::string rows;
    std::int64_t rowCount = 0;
    int runs = 0;
};

// The rows are kept as text only when asked (the whole corpus's would swell the peak).
TRun runCounter(const std::vector<std::string>& files, int threads, const fs::path& spill,
                bool keepRows) {
    TRun run;
    const auto start = std::chrono::steady_clock::now();
    TCorpusWordPass pass(TWordRule::Designed, TTextEncoding::Latin1, threads);
    TNgramOptions options;
    options.minSize = options.maxSize = 3;
    options.spillFolder = spill;
    TNgramCounter counter(options);
    counter.count(pass, files);
    run.rowCount = counter.rows([&](const TNgramRow& r) {
        if (keepRows)
            run.rows +=
                r.ngram + '\t' + std::to_string(r.count) + '\t' + std::to_string(r.range) + '\n';
    });
    run.seconds = seconds(std::chrono::steady_clock::now() - start);
    run.runs = counter.runsWritten();
    return run;
}

TRun runScript(const std::vector<std::string>& files) {
    const fs::path list = fs::temp_directory_path() / "corvex-bench-ngrams.lst";
    {
        std::ofstream out(list, std::ios::binary);
        for (const std::string& f : files)
            out << f << '\0';
    }
    const std::string command =
        "xargs -0 awk 'BEGIN { RS = \"[^A-Za-z0-9`]+\" } FNR == 1 { a = b = \"\"; "
        "split(\"\", seen) } $0 != \"\" { w = tolower($0); if (a != \"\") { g = a \" \" b \" \" w; "
        "n[g]++; if (!(g in seen)) { seen[g] = 1; r[g]++ } } a = b; b = w } END { for (g in n) "
        "if (n[g] >= 2) print g \"\\t\" n[g] \"\\t\" r[g] }' < '" +
        list.string() + "' | LC_ALL=C sort -t \"$(printf '\\t')\" -k2,2nr -k1,1";
    TRun run;
    const auto start = std::chrono::steady_clock::now();
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return run;
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
        run.rows.append(buffer, n);
    ::pclose(out);
    run.seconds = seconds(std::chrono::steady_clock::now() - start);
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    const int threads = argc > 1 ? std::atoi(argv[1]) : TWordListBuilder::coreCount();
    const std::vector<std::string> all = ensureWordListCorpus();
    const std::vector<std::string> part(all.begin(), all.begin() + 1000);
    const fs::path spill = fs::temp_directory_path();

    std::uint64_t bytes = 0;
    for (const std::string& f : part)
        bytes += fs::file_size(f);
    plainRead(part);
    const TRun ours = runCounter(part, threads, spill, true);
    const TRun script = runScript(part);
    if (ours.rows != script.rows) {
        std::printf("MISMATCH: corvex gave %zu bytes of rows, the script %zu\n", ours.rows.size(),
                    script.rows.size());
        return 1;
    }
    std::printf("trigrams of %zu files, %.1f MB: the same %zu bytes of rows from both\n",
                part.size(), static_cast<double>(bytes) / 1e6, ours.rows.size());
    std::printf("corvex n-grams, %d thread(s)  %6.1f MB/s (%.2f s)\n", threads,
                mbPerSecond(bytes, ours.seconds), ours.seconds);
    std::printf("awk script                   %6.1f MB/s (%.2f s)\n",
                mbPerSecond(bytes, script.seconds), script.seconds);
    const double ratio = script.seconds / ours.seconds;
    std::printf("ratio %.1f (goal 5.0) %s\n\n", ratio, ratio >= 5 ? "met" : "NOT MET");

    bytes = 0;
    for (const std::string& f : all)
        bytes += fs::file_size(f);
    const TRun whole = runCounter(all, threads, spill, false);
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    const double peakMb = static_cast<double>(u.ru_maxrss) / 1024;
    std::printf(
        "trigrams of %zu files, %.1f MB: %lld rows in %.2f s, %d runs written, peak "
        "resident %.0f MB (goal 1024 MB) %s\n",
        all.size(), static_cast<double>(bytes) / 1e6, static_cast<long long>(whole.rowCount),
        whole.seconds, whole.runs, peakMb, peakMb <= 1024 ? "met" : "NOT MET");
    return 0;
}
