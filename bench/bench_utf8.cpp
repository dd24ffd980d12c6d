// A UTF-8 search against the Latin-1 search of the same text, in the same run: the shared
// generated English-like text given French accents (an "e" after c, d, r, t or z becomes "é",
// so the rare word "zephyr" becomes "zéphyr" and about one word in six holds an accent),
// written once as Latin-1 and once as UTF-8. Both are scanned as the search driver configures
// a case-insensitive word search, every hit turned into a record; the page cache is warm.
//   rare word "zéphyr": UTF-8 speed against Latin-1 speed (goal: at least 0.8 times, in
//     characters of text per second: both runs scan the same characters);
//   the same with "Ignore Accent", and a frequent word, for information.
// Run: scripts/bench.sh bench_utf8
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
    double seconds = 1e30;
    std::int64_t hits = 0;
};

// `keyword` is UTF-8; the Latin-1 search takes its Latin-1 bytes.
TRun scanAll(const std::vector<std::string>& files, TTextEncoding encoding,
             const std::string& keyword, bool ignoreAccent) {
    TSearchRequest r;
    r.textEncoding = encoding;
    r.primaryText = encoding == TTextEncoding::Utf8 ? keyword : utf8ToBytes(keyword, encoding);
    r.primaryCaseInsensitive = true;
    r.primaryIgnoreAccent = ignoreAccent;
    prepareTexts(r, [](const std::string& t) { return t; });
    TRun best;
    for (int round = 0; round < 3; ++round) {
        TLingScan scan;
        TSearchDriver::configure(scan, r);
        std::int64_t hits = 0;
        std::string keep;
        scan.setMatchEvent([&](TLingScan&, TMatchInfo& m) {
            ++hits;
            keep.assign(m.ConcordanceLine.view());
        });
        const auto start = std::chrono::steady_clock::now();
        for (const auto& f : files)
            scan.scan(f);
        best.seconds = std::min(best.seconds, seconds(std::chrono::steady_clock::now() - start));
        best.hits = hits;
    }
    return best;
}

void compare(const TTextSet& set, const char* label, const std::string& keyword, bool ignoreAccent,
             bool goal) {
    const TRun latin1 = scanAll(set.latin1, TTextEncoding::Latin1, keyword, ignoreAccent);
    const TRun utf8 = scanAll(set.utf8, TTextEncoding::Utf8, keyword, ignoreAccent);
    std::printf(
        "%s: Latin-1 %.3f s (%.0f MB/s, %lld hits), UTF-8 %.3f s (%.0f MB/s, %lld hits): "
        "speed ratio %.2f%s%s\n",
        label, latin1.seconds, mbPerSecond(set.latin1Bytes, latin1.seconds),
        static_cast<long long>(latin1.hits), utf8.seconds, mbPerSecond(set.utf8Bytes, utf8.seconds),
        static_cast<long long>(utf8.hits), latin1.seconds / utf8.seconds,
        goal ? " (goal >= 0.8)" : "", latin1.hits == utf8.hits ? "" : "  HIT COUNTS DIFFER");
}

}  // namespace

int main() {
    const TCorpus corpus = ensureCorpus();
    const TTextSet set = ensureTexts(corpus);
    plainRead(set.latin1);
    plainRead(set.utf8);
    std::printf("%d files: %.1f MB as Latin-1, %.1f MB as UTF-8\n", kTextFiles,
                static_cast<double>(set.latin1Bytes) / 1e6,
                static_cast<double>(set.utf8Bytes) / 1e6);
    compare(set, "rare word \"zéphyr\"", "zéphyr", false, true);
    compare(set, "rare word \"zéphyr\", Ignore Accent", "zéphyr", true, false);
    compare(set, "frequent word \"the\"", "the", false, false);
    return 0;
}
