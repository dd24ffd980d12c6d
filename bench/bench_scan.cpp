// The keyword scanner over a corpus of English-like text (CR LF lines, 100 files of 2 MB), beside
// GNU grep measured in the same run on the same files with the page cache warm:
//   (1) a rare as-word literal (under 0.01 % of the words)  goal >= grep -c -w -F
//   (2) a frequent word (about 5 % of the words), every match record filled
//                                                            goal >= 50 % of grep -c -w -F
//   (3) 'walk(s|ed|ing)?' as a regular expression         goal >= 50 % of grep -c -w -E
//   (4) the scanner's memory: the largest resident size for a small and for a large file.
//   (5) Japanese text: Debian's manual pages (manpages-ja) in Shift-JIS, 10 files of 2 MB, for a
//       Japanese and for an ASCII keyword set up as a Shift-JIS search sets them up
//       (case-insensitive), beside grep -c -F over the same bytes.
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

#include <zlib.h>

#include "common/TextCodec.h"
#include "engine/LingScan.h"
#include "search/SearchDriver.h"
#include "search/SearchRequest.h"
#include "support/BenchCorpus.h"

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

// --- Japanese text ---

constexpr int kJapaneseFiles = 10;
const fs::path kManPages = "/usr/share/man/ja";

std::string gunzip(const fs::path& file) {
    gzFile in = gzopen(file.c_str(), "rb");
    std::string text;
    if (!in) return text;
    char buf[65536];
    for (int n; (n = gzread(in, buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    gzclose(in);
    return text;
}

// The manual pages as Shift-JIS, CR LF lines, each file the whole text from another page on,
// cut to kFileBytes. Empty when manpages-ja is not installed.
std::vector<std::string> ensureJapaneseCorpus() {
    const fs::path folder = corpusFolder() / "sjis-v1";
    std::vector<std::string> files;
    for (int f = 0; f < kJapaneseFiles; ++f)
        files.push_back((folder / ("j" + std::to_string(f) + ".txt")).string());
    if (fs::exists(folder / "done")) return files;
    std::error_code ec;
    std::vector<fs::path> pages;
    for (const auto& e : fs::recursive_directory_iterator(kManPages, ec))
        if (e.is_regular_file() && e.path().extension() == ".gz") pages.push_back(e.path());
    std::sort(pages.begin(), pages.end());
    std::vector<std::string> texts;
    for (const fs::path& page : pages) {
        std::string utf8 = gunzip(page);
        std::string crlf;
        for (char c : utf8) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        if (!crlf.empty()) texts.push_back(utf8ToBytes(crlf, TTextEncoding::ShiftJIS));
    }
    if (texts.empty()) return {};
    fs::create_directories(folder);
    for (int f = 0; f < kJapaneseFiles; ++f) {
        std::string text;
        for (std::size_t k = 0; text.size() < kFileBytes; ++k)
            text += texts[(static_cast<std::size_t>(f) * 7 + k) % texts.size()];
        text.resize(kFileBytes);
        std::ofstream(files[static_cast<std::size_t>(f)], std::ios::binary)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    std::ofstream(folder / "done") << "done\n";
    return files;
}

// The scanner set up as a case-insensitive Shift-JIS search sets it up for the keyword.
void shiftJisKeyword(TLingScan& scan, const std::string& keyword) {
    TSearchRequest request;
    request.primaryExpanded = keyword;
    request.primaryCaseInsensitive = true;
    request.textEncoding = TTextEncoding::ShiftJIS;
    TSearchDriver::configure(scan, request);
}

void japaneseRows() {
    const std::vector<std::string> files = ensureJapaneseCorpus();
    if (files.empty()) {
        std::printf("\n(5) no Japanese manual pages under %s: install manpages-ja\n",
                    kManPages.c_str());
        return;
    }
    const std::uint64_t bytes = static_cast<std::uint64_t>(files.size()) * kFileBytes;
    plainRead(files);
    std::printf("\nJapanese corpus: %zu files, %.1f MB of Shift-JIS, CR LF lines\n", files.size(),
                static_cast<double>(bytes) / 1e6);
    const struct {
        const char* name;
        const char* keyword;  // UTF-8
    } rows[] = {{"(5a) Japanese 'ファイル'", "ファイル"}, {"(5b) ASCII 'GNU'", "GNU"}};
    for (const auto& r : rows) {
        const std::string keyword = utf8ToBytes(r.keyword, TTextEncoding::ShiftJIS);
        const TRun ours =
            runScanner(files, [&keyword](TLingScan& s) { shiftJisKeyword(s, keyword); });
        const TRun grep = runGrep("-c -F", keyword, files);
        const TRun grepI = runGrep("-c -F -i", keyword, files);
        const double mine = mbPerSecond(bytes, ours.seconds);
        std::printf(
            "%-34s corvex %7.0f MB/s (%lld hits) | grep -c -F %7.0f MB/s (%lld lines) | with -i "
            "%5.0f MB/s\n",
            r.name, mine, static_cast<long long>(ours.hits), mbPerSecond(bytes, grep.seconds),
            static_cast<long long>(grep.hits), mbPerSecond(bytes, grepI.seconds));
    }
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

    japaneseRows();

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
