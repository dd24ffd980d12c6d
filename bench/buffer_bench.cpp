// The corpus buffer's per-byte read against a plain block read of the same file that touches
// every byte (the floor any scan pays), the cost of one concordance fill, and the file listing
// against a bare recursive directory walk.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/FindFile.h"
#include "engine/LingBufferTxtFile.h"
#include "engine/MatchInfo.h"

using namespace corvex;
namespace fs = std::filesystem;

namespace {

// 32 MiB (33,554,432 bytes); the throughput figures count this many bytes for each iteration.
constexpr std::size_t kCorpusBytes = 32u << 20;

// Made on first call and reused; the process id in the name keeps runs in parallel apart.
const fs::path& benchFolder() {
    static const fs::path folder = [] {
        fs::path p = fs::temp_directory_path() / ("corvex-bench-" + std::to_string(::getpid()));
        fs::create_directories(p);
        return p;
    }();
    return folder;
}

// Its destructor runs at program exit and deletes the folder with the corpus and the tree; the
// error_code overload keeps a failed removal from throwing.
struct TCleanup {
    ~TCleanup() {
        std::error_code ec;
        fs::remove_all(benchFolder(), ec);
    }
} cleanup;

// English-like text: words, punctuation, CR LF line ends.
const std::string& corpusFile() {
    // Generated and written on first call only; later calls return the same path.
    static const std::string path = [] {
        // Fixed seed 7: every run writes the same text.
        std::mt19937 rng(7);
        std::string text;
        text.reserve(kCorpusBytes);
        // Picked uniformly, so a plain space follows a word 4 times in 7, and a comma, a period or
        // CR LF once in 7 each.
        const char* ends[] = {" ", " ", " ", " ", ", ", ". ", "\r\n"};
        // The last word can carry the text a few bytes past kCorpusBytes.
        while (text.size() < kCorpusBytes) {
            // Words of 1 to 9 lowercase letters.
            const int len = 1 + static_cast<int>(rng() % 9);
            for (int i = 0; i < len; ++i)
                text += static_cast<char>('a' + rng() % 26);
            text += ends[rng() % 7];
        }
        const std::string p = (benchFolder() / "corpus.txt").string();
        std::ofstream(p, std::ios::binary)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
        return p;
    }();
    return path;
}

void BM_PlainBlockRead(benchmark::State& state) {
    const std::string& path = corpusFile();
    // 96 KiB blocks.
    std::vector<unsigned char> block(98304);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        unsigned sum = 0;
        ssize_t n;
        // Adding up every byte makes the loop touch each one, and DoNotOptimize on the sum keeps
        // that work from being dropped.
        while ((n = ::read(fd, block.data(), block.size())) > 0)
            for (ssize_t i = 0; i < n; ++i)
                sum += block[static_cast<std::size_t>(i)];
        ::close(fd);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kCorpusBytes));
}
BENCHMARK(BM_PlainBlockRead)->Unit(benchmark::kMillisecond);

void BM_BufferReadNext(benchmark::State& state) {
    const std::string& path = corpusFile();
    TBufferOptions options;
    // Argument 0 scans by line and 1 by sentence; SetLabel names the mode in the report.
    options.scanBlock = state.range(0) ? TScanBlock::sbSentence : TScanBlock::sbLine;
    options.caseFolding = true;
    // The flag is never set here.
    std::atomic<bool> cancel{false};
    options.cancel = &cancel;
    TLingBufferTxtFile buffer;
    for (auto _ : state) {
        // Opened anew for each iteration, which the bytes-processed figure counts as one full pass
        // over the corpus.
        buffer.open(path, options);
        unsigned sum = 0;
        try {
            // The loop ends only through EEndOfFile.
            for (;;)
                sum += buffer.readNext();
        } catch (const EEndOfFile&) {
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kCorpusBytes));
    state.SetLabel(state.range(0) ? "sentence" : "line");
}
BENCHMARK(BM_BufferReadNext)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FillMatchInfo(benchmark::State& state) {
    TLingBufferTxtFile buffer(corpusFile(), {});
    // Runs once, outside the timed loop, so every fill works at the same spot with text before it.
    while (buffer.position() < 50000)
        buffer.readNext();
    TMatchInfo info;
    for (auto _ : state) {
        fillMatchInfo(info, buffer, 4, 1);
        benchmark::DoNotOptimize(info);
    }
}
BENCHMARK(BM_FillMatchInfo);

const fs::path& tree() {
    static const fs::path root = [] {
        const fs::path r = benchFolder() / "tree";
        // 20 folders d0..d19 with 100 one-byte files each, 2,000 files, built on first call.
        for (int d = 0; d < 20; ++d)
            for (int f = 0; f < 100; ++f) {
                const fs::path p =
                    r / ("d" + std::to_string(d)) / ("f" + std::to_string(f) + ".txt");
                fs::create_directories(p.parent_path());
                std::ofstream(p) << "x";
            }
        return r;
    }();
    return root;
}

void BM_RecursiveDirectoryWalk(benchmark::State& state) {
    for (auto _ : state) {
        std::size_t n = 0;
        // Counts non-empty regular files, the same test the FindFile callback applies to entry
        // sizes.
        for (const auto& e : fs::recursive_directory_iterator(tree()))
            n += e.is_regular_file() && e.file_size() > 0;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_RecursiveDirectoryWalk)->Unit(benchmark::kMillisecond);

void BM_FindFileRun(benchmark::State& state) {
    TFindFile find;
    find.setBaseDir(tree().string());
    find.setFileMask("*.txt");
    find.setSearchSubDir(true);
    std::size_t n = 0;
    // Set once before timing; n keeps adding up over all iterations, and DoNotOptimize keeps it
    // alive.
    find.setOnFind(
        [&](TFindFile&, const TFindFileEntry& e, bool&, const std::string&) { n += e.size > 0; });
    for (auto _ : state) {
        find.run();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_FindFileRun)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main, which runs the benchmarks registered above.
BENCHMARK_MAIN();
