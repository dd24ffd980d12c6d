// The first sort of a large result: 1,000,000 hits ordered by three text keys (1R, 2R, 3R,
// case-insensitive, English collation) plus the ID level, collation keys included; and the
// load of the same rows from a real Result.dat into memory, which the first sort needs.
// Goal: the sort under 5 s and under 2 GB resident.
//
// References measured in the same run: std::sort of the same keys by plain byte comparison
// (no folding, no collation), and a plain read of the Result.dat file.
//
// Each phase runs in its own child process so that its peak resident size is its own.
// Usage: bench_sort [rows]   (default 1000000). Result.dat is made once under the temporary
// folder (corvex-bench-sort-<rows>) and reused by later runs.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "concordance/RowSorter.h"
#include "search/HitTable.h"

namespace fs = std::filesystem;
using namespace corvex;

namespace {

using TClock = std::chrono::steady_clock;

// Returns seconds elapsed on the steady clock since t0.
double secondsSince(TClock::time_point t0) {
    return std::chrono::duration<double>(TClock::now() - t0).count();
}

// ru_maxrss is the process's peak so far, not its current size. Each phase therefore runs in its
// own child process.
double peakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;  // KiB on Linux
}

// An English-like vocabulary: common words first, then made-up words from syllables, drawn
// with a Zipf distribution; sentence starts capitalised now and then, a few empty slots.
class TWords {
  public:
    // m_rng draws the words, while a separate generator seeded with seed + 1 builds the
    // vocabulary. The vocabulary depends only on the seed, not on the later draws.
    explicit TWords(unsigned seed) : m_rng(seed) {
        const char* common[] = {
            "the",   "of",      "and",   "to",    "a",     "in",   "that", "is",   "was",
            "he",    "for",     "it",    "with",  "as",    "his",  "on",   "be",   "at",
            "by",    "I",       "this",  "had",   "not",   "are",  "but",  "from", "or",
            "have",  "an",      "they",  "which", "one",   "you",  "were", "her",  "all",
            "she",   "there",   "would", "their", "we",    "him",  "been", "has",  "when",
            "who",   "will",    "more",  "no",    "if",    "out",  "so",   "said", "what",
            "up",    "its",     "about", "into",  "than",  "them", "can",  "only", "other",
            "new",   "some",    "could", "time",  "these", "two",  "may",  "then", "do",
            "first", "any",     "my",    "now",   "such",  "like", "our",  "over", "man",
            "me",    "even",    "most",  "made",  "after", "also", "did",  "many", "before",
            "must",  "through", "back",  "years", "where", "much", "your", "way",  "well"};
        // The common words take the first ranks and so receive the largest Zipf weights.
        for (const char* w : common)
            m_words.emplace_back(w);
        const char* syl[] = {"ar", "be", "con",  "de", "el", "fa", "gi",  "ho", "in", "ju",
                             "ka", "lo", "ment", "ne", "or", "pe", "qu",  "ra", "st", "tion",
                             "un", "ve", "wa",   "x",  "y",  "ze", "ing", "ed", "ly", "er"};
        std::mt19937 g(seed + 1);
        // Made-up words are added until the vocabulary reaches 30000 entries. Repeats are not
        // removed, so one spelling can hold several ranks.
        while (m_words.size() < 30000) {
            std::string w;
            // Each made-up word has 2 to 4 syllables.
            const int n = 2 + static_cast<int>(g() % 3);
            for (int i = 0; i < n; ++i)
                w += syl[g() % std::size(syl)];
            m_words.push_back(w);
        }
        // Zipf weights 1/rank.
        std::vector<double> weight(m_words.size());
        // Rank k gets weight 1/k: "the" gets 1, "of" 0.5, "and" about 0.33.
        for (std::size_t i = 0; i < weight.size(); ++i)
            weight[i] = 1.0 / static_cast<double>(i + 1);
        m_pick = std::discrete_distribution<std::size_t>(weight.begin(), weight.end());
    }

    std::string word() {
        // r lies in 0..99. Below 2 the result is empty (2 %). From 2 to 11 a word starting with a
        // lowercase ASCII letter is capitalised by subtracting 32 (10 %). Otherwise the word is
        // returned as drawn.
        const std::uint32_t r = m_rng() % 100;
        if (r < 2) return {};
        std::string w = m_words[m_pick(m_rng)];
        if (r < 12 && !w.empty() && w[0] >= 'a' && w[0] <= 'z') w[0] = static_cast<char>(w[0] - 32);
        return w;
    }

  private:
    std::mt19937 m_rng;
    std::vector<std::string> m_words;
    std::discrete_distribution<std::size_t> m_pick;
};

std::vector<THitRow> generateRows(std::size_t n) {
    // The fixed seed makes separate child processes generate identical rows.
    TWords words(2024);
    // The keywords cycle with i % 5, so each takes a fifth of the rows.
    const char* keywords[] = {"love", "Love", "loved", "loves", "loving"};
    std::vector<THitRow> rows(n);
    for (std::size_t i = 0; i < n; ++i) {
        THitRow& r = rows[i];
        r.id = static_cast<std::int64_t>(i + 1);
        // fileId cycles through 1..500 and lineNo through 1..9000.
        r.fileId = static_cast<std::int64_t>(i % 500 + 1);
        r.lineNo = static_cast<std::int64_t>(i % 9000 + 1);
        r.primaryKeyword = keywords[i % std::size(keywords)];
        // The byte position is i * 37 modulo 5,000,000.
        r.primaryKeywordBytePos = static_cast<std::int64_t>(i * 37 % 5000000);
        std::string left, right;
        std::int64_t pos = 0;
        // Left start positions are negative offsets from the keyword, each word plus one space.
        // With L1 "of", pos is -3, and with L2 "the" it is -7. Prepending puts L5 leftmost in the
        // line, and an empty word still takes one byte.
        for (int k = 0; k < 5; ++k) {
            r.collocateL[k] = words.word();
            pos -= static_cast<std::int64_t>(r.collocateL[k].size()) + 1;
            r.collocateLStartPos[k] = pos;
            left = r.collocateL[k] + " " + left;
        }
        // Right positions start after the keyword and one space. With "love", R1 starts at 5, and
        // if R1 is "the", R2 starts at 9.
        pos = static_cast<std::int64_t>(r.primaryKeyword.size()) + 1;
        for (int k = 0; k < 5; ++k) {
            r.collocateR[k] = words.word();
            r.collocateRStartPos[k] = pos;
            pos += static_cast<std::int64_t>(r.collocateR[k].size()) + 1;
            right += " " + r.collocateR[k];
        }
        // The left context is cut or space-padded to exactly 99 bytes so the keyword starts at
        // byte 99. The whole line is then forced to 220 bytes.
        std::string line = left.size() >= 99 ? left.substr(left.size() - 99)
                                             : std::string(99 - left.size(), ' ') + left;
        line += r.primaryKeyword + right;
        line.resize(220, ' ');
        r.concordanceLine = std::move(line);
        r.pkRightDelimiters = " ";
        r.wordCountBetweenKeywords = static_cast<std::int64_t>(i % 7);
    }
    return rows;
}

TSortKeys threeTextKeys() {
    TSortKeys keys;
    keys.applyPreset("1R-2R-3R");
    return keys;
}

// Sorting by the same three fields with plain byte comparison and the ID tie-break.
std::vector<std::uint32_t> byteSort(const std::vector<THitRow>& rows) {
    // Indices are 32-bit, which limits rows to below 2^32.
    std::vector<std::uint32_t> order(rows.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const THitRow& x = rows[a];
        const THitRow& y = rows[b];
        for (int k = 0; k < 3; ++k)
            if (int c = x.collocateR[k].compare(y.collocateR[k])) return c < 0;
        return x.id < y.id;
    });
    return order;
}

void sortPhase(std::size_t n) {
    auto t0 = TClock::now();
    const auto rows = generateRows(n);
    const double generated = secondsSince(t0);
    // This peak already includes the generated rows; the later peak includes them too.
    const double rssRows = peakRssMb();

    THitRowSource source(rows);
    t0 = TClock::now();
    // The sorter takes the three-key preset and Latin1, and returns the row order that is printed
    // below.
    const auto order = TRowSorter(threeTextKeys(), TTextEncoding::Latin1).sort(source);
    const double sortSeconds = secondsSince(t0);
    const double rssSort = peakRssMb();

    t0 = TClock::now();
    const auto reference = byteSort(rows);
    const double refSeconds = secondsSince(t0);

    std::printf("generate %zu rows in memory          %7.2f s   peak RSS %7.1f MB\n", n, generated,
                rssRows);
    std::printf(
        "sort 1R-2R-3R + ID, collation keys    %7.2f s   peak RSS %7.1f MB  (goal < 5 s, "
        "< 2048 MB)\n",
        sortSeconds, rssSort);
    std::printf("reference: std::sort, byte compare    %7.2f s\n", refSeconds);
    // The R1 values of the first, middle and last rows in sorted order are printed. main rejects n
    // < 2, so these indices exist.
    std::printf("  first rows: %s | %s | %s\n", rows[order[0]].collocateR[0].c_str(),
                rows[order[n / 2]].collocateR[0].c_str(), rows[order[n - 1]].collocateR[0].c_str());
    std::printf("  (byte order last row: %s)\n", rows[reference[n - 1]].collocateR[0].c_str());
}

void ensureTable(const fs::path& folder, std::size_t n) {
    std::error_code ec;
    // The existing file is reused only when it opens and holds exactly n records. An exception on
    // open falls through and rebuilds it.
    if (fs::exists(folder / THitTable::kFileName, ec)) {
        try {
            THitTable t;
            t.open(folder);
            if (static_cast<std::size_t>(t.recordCount()) == n) return;
        } catch (const std::exception&) {
        }
    }
    fs::create_directories(folder);
    auto t0 = TClock::now();
    const auto rows = generateRows(n);
    THitTable table;
    table.create(folder);
    // Rows are appended in batches of 50,000, with the last batch shorter: n = 120,000 gives
    // 50,000, 50,000 and 20,000.
    const std::size_t batch = 50000;
    for (std::size_t i = 0; i < n; i += batch) {
        std::vector<THitRow> part(
            rows.begin() + static_cast<std::ptrdiff_t>(i),
            rows.begin() + static_cast<std::ptrdiff_t>(std::min(n, i + batch)));
        table.append(part);
    }
    std::printf("(made %s in %.1f s, once)\n", (folder / THitTable::kFileName).c_str(),
                secondsSince(t0));
}

void loadPhase(const fs::path& folder, std::size_t n) {
    const fs::path file = folder / THitTable::kFileName;
    auto t0 = TClock::now();
    std::size_t bytes = 0;
    {
        std::ifstream in(file, std::ios::binary);
        std::vector<char> buf(1 << 20);
        while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0)
            bytes += static_cast<std::size_t>(in.gcount());
    }
    const double readSeconds = secondsSince(t0);

    t0 = TClock::now();
    THitTable table;
    table.open(folder);
    // All rows are loaded into memory, which the sort below needs.
    const auto rows = table.rows();
    const double loadSeconds = secondsSince(t0);
    const double rssLoad = peakRssMb();

    THitRowSource source(rows);
    t0 = TClock::now();
    const auto order = TRowSorter(threeTextKeys(), TTextEncoding::Latin1).sort(source);
    const double sortSeconds = secondsSince(t0);
    const double rssSort = peakRssMb();

    std::printf("load %zu rows from Result.dat         %7.2f s   peak RSS %7.1f MB\n", rows.size(),
                loadSeconds, rssLoad);
    std::printf("then sort them (the first sort)       %7.2f s   peak RSS %7.1f MB\n", sortSeconds,
                rssSort);
    std::printf("load + sort                           %7.2f s\n", loadSeconds + sortSeconds);
    std::printf("reference: plain read of the file     %7.2f s   (%.0f MB)\n", readSeconds,
                static_cast<double>(bytes) / (1024.0 * 1024.0));
    // Rows counted at load and the sort's order must both equal n.
    if (rows.size() != n || order.size() != n) std::printf("  row count mismatch!\n");
}

template <typename F>
void inChild(F f) {
    // stdout is flushed before fork, otherwise the child inherits unflushed output and prints it a
    // second time.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        f();
        std::fflush(stdout);
        // _exit skips stdio flushing and static destructors, so the flush above it is needed to
        // keep the child's lines.
        _exit(0);
    }
    int status = 0;
    // Waiting here runs the phases one after another, and the child's exit status is ignored.
    waitpid(pid, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
    // A non-numeric argument parses as 0 and is rejected by the check below.
    const std::size_t n = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    if (n < 2) return 1;
    // The folder name includes n, so each row count keeps its own reusable table.
    const fs::path folder = fs::temp_directory_path() / ("corvex-bench-sort-" + std::to_string(n));
    // Building the table also runs in a child, so its generated rows do not raise loadPhase's peak
    // resident size.
    inChild([&] { sortPhase(n); });
    inChild([&] { ensureTable(folder, n); });
    inChild([&] { loadPhase(folder, n); });
    return 0;
}
