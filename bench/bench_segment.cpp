// Word segmentation of a Japanese Shift-JIS corpus beside the mecab command over the same text
// in the same run:
//   (1) corvex segment on one worker               goal >= 0.8 x mecab -Owakati
//   (2) corvex segment on one worker per core      goal > (1)
// The corpus is the start of Debian's Japanese manual pages (manpages-ja; scripts/bench.sh
// installs it) in file-name order, about 2 MB once converted to Shift-JIS, written once into
// $TMPDIR/corvex-bench-segment and reused (remove that folder to rebuild it). mecab reads the
// same text as UTF-8 (its dictionary's encoding) from one file and writes to /dev/null; corvex
// reads the Shift-JIS files and writes every copy. Rates are Shift-JIS MB per second for both,
// by wall-clock time and by processor time (user + system, over all threads; mecab's through
// its shell): on a loaded machine the processor time is the steadier figure for one worker.
// Best of five passes each, the page cache warm.
//
// Run: scripts/bench.sh bench_segment (or build-release/bench/bench_segment).
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/TextCodec.h"
#include "segment/CorpusSegmenter.h"

using namespace corvex;
namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kCorpusBytes = 2'000'000;
const fs::path kManPages = "/usr/share/man/ja";

fs::path benchFolder() {
    return fs::temp_directory_path() / "corvex-bench-segment";
}

struct TGzClose {
    void operator()(gzFile_s* f) const { gzclose(f); }
};

std::string gunzip(const fs::path& file) {
    std::unique_ptr<gzFile_s, TGzClose> in(gzopen(file.c_str(), "rb"));
    std::string text;
    if (!in) return text;
    char buf[65536];
    for (int n; (n = gzread(in.get(), buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    return text;
}

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct TCorpus {
    fs::path sjisFolder;
    fs::path utf8File;
    int files = 0;
    std::uint64_t bytes = 0;
    std::uint64_t utf8Bytes = 0;
};

// The Shift-JIS folder and the same text as one UTF-8 file.
bool ensureCorpus(TCorpus& corpus) {
    corpus.sjisFolder = benchFolder() / "sjis";
    corpus.utf8File = benchFolder() / "all-utf8.txt";
    if (!fs::exists(benchFolder() / "done")) {
        std::error_code ec;
        fs::remove_all(benchFolder(), ec);
        fs::create_directories(corpus.sjisFolder);
        std::vector<fs::path> pages;
        for (const auto& e : fs::recursive_directory_iterator(kManPages, ec))
            if (e.is_regular_file() && e.path().extension() == ".gz") pages.push_back(e.path());
        std::sort(pages.begin(), pages.end());
        std::string utf8All;
        std::uint64_t total = 0;
        for (const fs::path& page : pages) {
            if (total >= kCorpusBytes) break;
            std::string text = gunzip(page);
            if (text.empty()) continue;
            if (text.back() != '\n') text += '\n';
            const std::string sjis = utf8ToBytes(text, TTextEncoding::ShiftJIS);
            writeFile(corpus.sjisFolder / (page.stem().string() + ".txt"), sjis);
            utf8All += bytesToUtf8(sjis, TTextEncoding::ShiftJIS);
            total += sjis.size();
        }
        if (total == 0) return false;
        writeFile(corpus.utf8File, utf8All);
        writeFile(benchFolder() / "done", "");
    }
    for (const auto& e : fs::directory_iterator(corpus.sjisFolder)) {
        ++corpus.files;
        corpus.bytes += e.file_size();
    }
    corpus.utf8Bytes = fs::file_size(corpus.utf8File);
    return corpus.files > 0;
}

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double cpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct TTime {
    double wall = -1;
    double cpu = -1;
};

// The best wall-clock and the best processor time of five passes; `who` is RUSAGE_SELF or
// RUSAGE_CHILDREN.
TTime bestOf5(int who, const std::function<bool()>& pass) {
    TTime best;
    for (int i = 0; i < 5; ++i) {
        const double cpu0 = cpuSeconds(who);
        const auto start = std::chrono::steady_clock::now();
        if (!pass()) return {};
        const double wall = seconds(std::chrono::steady_clock::now() - start);
        const double cpu = cpuSeconds(who) - cpu0;
        if (best.wall < 0 || wall < best.wall) best.wall = wall;
        if (best.cpu < 0 || cpu < best.cpu) best.cpu = cpu;
    }
    return best;
}

TTime segmentTime(const TCorpus& corpus, int threads) {
    const fs::path out = benchFolder() / "out";
    return bestOf5(RUSAGE_SELF, [&] {
        std::error_code ec;
        fs::remove_all(out, ec);
        TSegmentRequest r;
        r.sourceFolder = corpus.sjisFolder.string();
        r.destinationFolder = out.string();
        r.threads = threads;
        TSegmentObserver quiet;
        const std::atomic<bool> cancel{false};
        const TSegmentSummary s = TCorpusSegmenter(r).run(quiet, cancel);
        return s.segmented == corpus.files;
    });
}

}  // namespace

int main() {
    TCorpus corpus;
    if (!ensureCorpus(corpus)) {
        std::fprintf(stderr,
                     "No Japanese manual pages under %s: install manpages-ja "
                     "(scripts/bench.sh does)\n",
                     kManPages.c_str());
        return 1;
    }
    const double mb = static_cast<double>(corpus.bytes) / 1e6;
    std::printf("corpus: %d manual pages, %.2f MB Shift-JIS (%.2f MB as UTF-8 for mecab)\n\n",
                corpus.files, mb, static_cast<double>(corpus.utf8Bytes) / 1e6);

    const std::string command = "mecab -Owakati -o /dev/null '" + corpus.utf8File.string() + "'";
    const TTime mecab = bestOf5(RUSAGE_CHILDREN, [&] { return std::system(command.c_str()) == 0; });
    if (mecab.wall < 0) {
        std::fprintf(stderr, "mecab failed: %s\n", command.c_str());
        return 1;
    }
    const TTime one = segmentTime(corpus, 1);
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const TTime all = segmentTime(corpus, 0);

    auto row = [&](const char* name, const TTime& t) {
        std::printf("%-34s wall %6.2f MB/s (%.2f s)  processor %6.2f MB/s (%.2f s)\n", name,
                    mb / t.wall, t.wall, mb / t.cpu, t.cpu);
    };
    row("mecab -Owakati (one process)", mecab);
    row("(1) corvex segment, 1 worker", one);
    const std::string many = "(2) corvex segment, " + std::to_string(cores) + " worker(s)";
    row(many.c_str(), all);
    const double ratioWall = mecab.wall / one.wall, ratioCpu = mecab.cpu / one.cpu;
    std::printf("\n(1) / mecab: wall %.2f, processor %.2f (goal 0.80) %s\n", ratioWall, ratioCpu,
                ratioCpu >= 0.8 ? "met (processor)" : "NOT MET");
    std::printf("(2) / mecab: wall %.2f (goal above (1)) %s\n", mecab.wall / all.wall,
                all.wall < one.wall ? "met" : "NOT MET");
    fs::remove_all(benchFolder() / "out");
    return 0;
}
