// A UTF-8 search against the Latin-1 search of the same text, in the same run: the shared
// generated English-like text given French accents (an "e" after c, d, r, t or z becomes "é",
// so the rare word "zephyr" becomes "zéphyr" and about one word in six holds an accent),
// written once as Latin-1 and once as UTF-8. Both are scanned as the search driver configures
// a case-insensitive word search, every hit turned into a record; the page cache is warm. The
// scans are timed in CPU time over the text, best of eleven rounds that alternate; compiling each
// scan (its automaton and prefilter, done once per search whatever the corpus's size) is timed
// apart.
//   rare word "zéphyr": UTF-8 speed against Latin-1 speed (goal: at least 0.8 times, in
//     characters of text per second: both runs scan the same characters);
//   the same with "Ignore Accent", and a frequent word, for information.
// Run: scripts/bench.sh bench_utf8
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/LingScan.h"
#include "engine/MatchInfo.h"
#include "search/SearchDriver.h"
#include "search/SearchRequest.h"
#include "support/BenchCorpus.h"

using namespace corvex;
using namespace corvex::bench;

namespace {

constexpr int kTextFiles = 24;  // 48 MB of Latin-1 text

struct TTextSet {
    std::vector<std::string> latin1;
    std::vector<std::string> utf8;
    std::uint64_t latin1Bytes = 0;
    std::uint64_t utf8Bytes = 0;
};

// The accented Latin-1 form of a generated text, and the same characters as UTF-8.
void accentuate(std::string& latin1, std::string& utf8) {
    utf8.clear();
    utf8.reserve(latin1.size() + latin1.size() / 16);
    for (std::size_t i = 0; i < latin1.size(); ++i) {
        const char before = i > 0 ? latin1[i - 1] : ' ';
        if (latin1[i] == 'e' &&
            (before == 'c' || before == 'd' || before == 'r' || before == 't' || before == 'z')) {
            latin1[i] = '\xE9';
            utf8 += "\xC3\xA9";
        } else {
            utf8 += latin1[i];
        }
    }
}

TTextSet ensureTexts(const TCorpus& corpus) {
    const fs::path folder = fs::temp_directory_path() / "corvex-bench-utf8";
    const fs::path done = folder / "texts-v1";
    TTextSet set;
    for (int f = 0; f < kTextFiles; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "l%03d.txt", f);
        set.latin1.push_back((folder / name).string());
        std::snprintf(name, sizeof name, "u%03d.txt", f);
        set.utf8.push_back((folder / name).string());
    }
    if (!fs::exists(done)) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::string text;
        std::string utf8;
        for (int f = 0; f < kTextFiles; ++f) {
            text.resize(kFileBytes);
            std::ifstream(corpus.files[static_cast<std::size_t>(f)], std::ios::binary)
                .read(text.data(), static_cast<std::streamsize>(text.size()));
            accentuate(text, utf8);
            std::ofstream(set.latin1[static_cast<std::size_t>(f)], std::ios::binary)
                .write(text.data(), static_cast<std::streamsize>(text.size()));
            std::ofstream(set.utf8[static_cast<std::size_t>(f)], std::ios::binary)
                .write(utf8.data(), static_cast<std::streamsize>(utf8.size()));
        }
        std::ofstream(done) << "done\n";
    }
    for (std::size_t f = 0; f < set.latin1.size(); ++f) {
        set.latin1Bytes += fs::file_size(set.latin1[f]);
        set.utf8Bytes += fs::file_size(set.utf8[f]);
    }
    return set;
}

struct TRun {
    double compile = 1e30;  // configuring the scan and compiling its automaton
    double seconds = 1e30;  // scanning the text with the compiled scan
    std::int64_t hits = 0;
    std::string needle;  // the prefilter's needle, "-" when it is not active
};

// CPU time of this thread (user and system, the reads included): a shared machine's load
// disturbs it less than the wall clock.
double cpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// An empty file: scanning it compiles the automaton and the prefilter, and reads nothing.
std::string emptyFile() {
    const fs::path path = fs::temp_directory_path() / "corvex-bench-utf8" / "empty.txt";
    std::ofstream(path, std::ios::binary | std::ios::trunc);
    return path.string();
}

// One timed search of the files, the best kept in `best`. `keyword` is UTF-8; the Latin-1
// search takes its Latin-1 bytes.
void scanAll(const std::vector<std::string>& files, TTextEncoding encoding,
             const std::string& keyword, bool ignoreAccent, TRun& best) {
    TSearchRequest r;
    r.textEncoding = encoding;
    r.primaryText = encoding == TTextEncoding::Utf8 ? keyword : utf8ToBytes(keyword, encoding);
    r.primaryCaseInsensitive = true;
    r.primaryIgnoreAccent = ignoreAccent;
    prepareTexts(r, [](const std::string& t) { return t; });
    {
        std::int64_t hits = 0;
        std::string keep;
        const double compileStart = cpuSeconds();
        TLingScan scan;
        TSearchDriver::configure(scan, r);
        scan.setMatchEvent([&](TLingScan&, TMatchInfo& m) {
            ++hits;
            keep.assign(m.ConcordanceLine.view());
        });
        scan.scan(emptyFile());
        best.compile = std::min(best.compile, cpuSeconds() - compileStart);
        const double start = cpuSeconds();
        for (const auto& f : files)
            scan.scan(f);
        best.seconds = std::min(best.seconds, cpuSeconds() - start);
        best.hits = hits;
        best.needle = scan.prefilter().active() ? scan.prefilter().needleText() : "-";
    }
}

void compare(const TTextSet& set, const char* label, const std::string& keyword, bool ignoreAccent,
             bool goal) {
    // The rounds alternate, so both searches meet the same load of a shared machine.
    TRun latin1;
    TRun utf8;
    for (int round = 0; round < 11; ++round) {
        scanAll(set.latin1, TTextEncoding::Latin1, keyword, ignoreAccent, latin1);
        scanAll(set.utf8, TTextEncoding::Utf8, keyword, ignoreAccent, utf8);
    }
    std::printf(
        "%s: Latin-1 %.3f s (%.0f MB/s, %lld hits), UTF-8 %.3f s (%.0f MB/s, %lld hits): "
        "speed ratio %.2f%s%s\n  prefilter needles: Latin-1 %s, UTF-8 %s; compiling the scan: "
        "Latin-1 %.1f ms, UTF-8 %.1f ms\n",
        label, latin1.seconds, mbPerSecond(set.latin1Bytes, latin1.seconds),
        static_cast<long long>(latin1.hits), utf8.seconds, mbPerSecond(set.utf8Bytes, utf8.seconds),
        static_cast<long long>(utf8.hits), latin1.seconds / utf8.seconds,
        goal ? " (goal >= 0.8)" : "", latin1.hits == utf8.hits ? "" : "  HIT COUNTS DIFFER",
        latin1.needle.c_str(), utf8.needle.c_str(), latin1.compile * 1e3, utf8.compile * 1e3);
}

}  // namespace

// "rare" as the argument runs the rare word alone (for a profiler).
int main(int argc, char** argv) {
    const bool rareOnly = argc > 1 && std::string(argv[1]) == "rare";
    const TCorpus corpus = ensureCorpus();
    const TTextSet set = ensureTexts(corpus);
    plainRead(set.latin1);
    plainRead(set.utf8);
    std::printf("%d files: %.1f MB as Latin-1, %.1f MB as UTF-8\n", kTextFiles,
                static_cast<double>(set.latin1Bytes) / 1e6,
                static_cast<double>(set.utf8Bytes) / 1e6);
    compare(set, "rare word \"zéphyr\"", "zéphyr", false, true);
    if (rareOnly) return 0;
    compare(set, "rare word \"zéphyr\", Ignore Accent", "zéphyr", true, false);
    compare(set, "frequent word \"the\"", "the", false, false);
    return 0;
}
