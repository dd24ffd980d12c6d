// The keyword scanner over a corpus of English-like text (CR LF lines, 100 files of 2 MB), beside
// GNU grep measured in the same run on the same files with the page cache warm:
//   (1) a rare as-word literal (under 0.01 % of the words)  goal >= grep -c -w -F
//   (2) a frequent word (about 5 % of the words), every match record filled
//                                                            goal >= 50 % of grep -c -w -F
//   (3) 'walk(s|ed|ing)?' as a regular expression         goal >= 50 % of grep -c -w -E
//   (4) the scanner's memory: the largest resident size for a small and for a large file.
// The patterns are the ones a search builds: the as-word wrapper around the keyword, folded
// (case-insensitive, as the search panel starts). grep runs with LC_ALL=C, as it is given the
// same bytes; its -i forms are printed beside it for reference. Single-threaded throughout.
//
// Run: scripts/bench.sh bench_scan (or build-release/bench/bench_scan). The corpus is generated
// once into $TMPDIR/corvex-bench-scan and reused; remove that folder to regenerate it.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/LingScan.h"
#include "support/BenchCorpus.h"
#include "search/SearchRequest.h"

using namespace corvex;
using namespace corvex::bench;

namespace {

struct TRun {
    double seconds = 0;
    std::int64_t hits = 0;
};

using TConfigure = std::function<void(TLingScan&)>;

void asWordKeyword(TLingScan& scan, const std::string& keyword) {
    scan.primaryKeyword().AsWord = true;
    scan.primaryKeyword().CaseInsensitive = true;
    scan.setPrimaryPattern(primaryWordPattern(keyword));
}

// Best of three passes over the files.
TRun runScanner(const std::vector<std::string>& files, const TConfigure& configure,
                int passes = 3) {
    TRun best;
    for (int pass = 0; pass < passes; ++pass) {
        TLingScan scan;
        configure(scan);
        std::int64_t hits = 0;
        std::uint64_t touched = 0;
        scan.setMatchEvent([&](TLingScan&, TMatchInfo& m) {
            // What a driver reads of every record.
            touched += m.PrimaryKeywordBytePos + m.ConcordanceLine.size() + m.Collocate1L.size();
        });
        const auto start = std::chrono::steady_clock::now();
        for (const std::string& path : files) {
            scan.scan(path);
            hits += scan.hitCount();
        }
        const double s = seconds(std::chrono::steady_clock::now() - start);
        if (touched == 1) std::puts("");
        if (pass == 0 || s < best.seconds) best = {s, hits};
    }
    return best;
}

// grep over the files; the count is the sum of its per-file line counts.
TRun runGrep(const std::string& options, const std::string& pattern,
             const std::vector<std::string>& files) {
    std::string command = "LC_ALL=C grep " + options + " -e '" + pattern + "'";
    for (const std::string& f : files)
        command += " '" + f + "'";
    TRun best;
    for (int pass = 0; pass < 3; ++pass) {
        const auto start = std::chrono::steady_clock::now();
        FILE* out = ::popen(command.c_str(), "r");
        if (!out) return {};
        std::int64_t lines = 0;
        char row[4096];
        while (std::fgets(row, sizeof row, out)) {
            const char* colon = std::strrchr(row, ':');
            lines += std::atoll(colon ? colon + 1 : row);
        }
        ::pclose(out);
        const double s = seconds(std::chrono::steady_clock::now() - start);
        if (pass == 0 || s < best.seconds) best = {s, lines};
    }
    return best;
}

// The largest resident size of a child process that scans one file for the frequent word.
long maxResidentKiB(const std::string& self, const std::string& file) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(self.c_str(), self.c_str(), "--scan-one", file.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

void row(const char* name, const TRun& ours, std::uint64_t bytes, const TRun& grep,
         const char* grepName, const TRun& grepI, double goal) {
    const double mine = mbPerSecond(bytes, ours.seconds);
    const double theirs = mbPerSecond(bytes, grep.seconds);
    std::printf(
        "%-34s corvex %7.0f MB/s (%lld hits) | %s %7.0f MB/s (%lld lines) | ratio %.2f "
        "(goal %.2f) %s | with -i %5.0f MB/s\n",
        name, mine, static_cast<long long>(ours.hits), grepName, theirs,
        static_cast<long long>(grep.hits), mine / theirs, goal,
        mine / theirs >= goal ? "met" : "NOT MET", mbPerSecond(bytes, grepI.seconds));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--scan-one") == 0) {
        TLingScan scan;
        asWordKeyword(scan, kFrequent);
        std::int64_t hits = 0;
        scan.setMatchEvent([&](TLingScan&, TMatchInfo&) { ++hits; });
        scan.scan(argv[2]);
        return hits > 0 ? 0 : 1;
    }

    const TCorpus corpus = ensureCorpus();
    const std::uint64_t bytes = corpus.bytes;
    plainRead(corpus.files);  // warm the page cache
    const double readSeconds = plainRead(corpus.files);
    std::printf("corpus: %d files, %.1f MB, CR LF lines; plain read %.0f MB/s\n\n", kFiles,
                static_cast<double>(bytes) / 1e6, mbPerSecond(bytes, readSeconds));

    {
        const TRun ours = runScanner(corpus.files, [](TLingScan& s) { asWordKeyword(s, kRare); });
        const TRun grep = runGrep("-c -w -F", kRare, corpus.files);
        const TRun grepI = runGrep("-c -w -F -i", kRare, corpus.files);
        row("(1) rare as-word 'zephyr'", ours, bytes, grep, "grep -c -w -F", grepI, 1.0);
    }
    {
        const TRun ours =
            runScanner(corpus.files, [](TLingScan& s) { asWordKeyword(s, kFrequent); });
        const TRun grep = runGrep("-c -w -F", kFrequent, corpus.files);
        const TRun grepI = runGrep("-c -w -F -i", kFrequent, corpus.files);
        row("(2) frequent 'the', records filled", ours, bytes, grep, "grep -c -w -F", grepI, 0.5);
    }
    {
        const TRun ours = runScanner(corpus.files, [](TLingScan& s) { asWordKeyword(s, kRegex); });
        const TRun grep = runGrep("-c -w -E", kRegex, corpus.files);
        const TRun grepI = runGrep("-c -w -E -i", kRegex, corpus.files);
        row("(3) 'walk(s|ed|ing)?'", ours, bytes, grep, "grep -c -w -E", grepI, 0.5);
    }

    // Without a needle the fast loop walks every byte with the table; the plain loop reads one
    // code at a time from the buffer (a fifth of the corpus is enough to see its speed).
    {
        const std::vector<std::string> some(corpus.files.begin(), corpus.files.begin() + 20);
        const std::uint64_t someBytes = 20ull * kFileBytes;
        const TRun noNeedle = runScanner(
            some, [](TLingScan& s) { asWordKeyword(s, "cat|dog"); }, 2);
        const TRun plain = runScanner(
            some,
            [](TLingScan& s) {
                asWordKeyword(s, kRare);
                s.setForcePlainLoop(true);
            },
            1);
        std::printf("\nwindow walk, no needle ('cat|dog')  %7.0f MB/s\n",
                    mbPerSecond(someBytes, noNeedle.seconds));
        std::printf("plain loop, one code at a time        %7.0f MB/s\n",
                    mbPerSecond(someBytes, plain.seconds));
    }

    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const long small = maxResidentKiB(self, corpus.files[0]);
    const long large = maxResidentKiB(self, corpus.big);
    std::printf(
        "\n(4) max resident size scanning for 'the': %.0f MB file %ld KiB, %.0f MB file "
        "%ld KiB\n",
        static_cast<double>(kFileBytes) / 1e6, small,
        static_cast<double>(fs::file_size(corpus.big)) / 1e6, large);
    return 0;
}
