// Pattern engine benchmarks:
//  - compiling the as-word pattern of a one-word keyword and of a 200-word alternation
//    (goals: under 1 ms and under 100 ms);
//  - the byte-mode automaton walk the keyword scanner runs (dense table, restart at the
//    start state on a dead move, count accepting states) over 256 MB of English-like text
//    with CR LF lines, beside a memchr pass counting line feeds over the same bytes
//    (goal: the walk at about a sixth of memchr's speed or better, ~600 MB/s).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/LingRegularExpression.h"

using namespace corvex;

namespace {

// The delimiter class exactly as the search request writes it.
const std::string kDelimiterClass = "[ \\[\\]\"{}()~!?'\\..,:;`*#+^<>/\\t\\\\|-]";

std::string asWord(const std::string& keyword) {
    return "(^|" + kDelimiterClass + ")" + keyword + "(" + kDelimiterClass + "|$)";
}

std::uint32_t g_seed = 2463534242u;
std::uint32_t nextRandom() {
    g_seed ^= g_seed << 13;
    g_seed ^= g_seed >> 17;
    g_seed ^= g_seed << 5;
    return g_seed;
}

const std::vector<std::string>& vocabulary() {
    static const std::vector<std::string> words = [] {
        std::vector<std::string> w = {
            "the",   "of",      "and",    "to",     "a",     "in",   "that",   "is",    "was",
            "he",    "for",     "it",     "with",   "as",    "his",  "on",     "be",    "at",
            "by",    "had",     "not",    "are",    "but",   "from", "or",     "have",  "an",
            "they",  "which",   "one",    "you",    "were",  "her",  "all",    "she",   "there",
            "would", "their",   "we",     "him",    "been",  "has",  "when",   "who",   "will",
            "more",  "no",      "if",     "out",    "so",    "said", "what",   "up",    "its",
            "about", "into",    "than",   "them",   "can",   "only", "other",  "new",   "some",
            "could", "time",    "these",  "two",    "may",   "then", "do",     "first", "any",
            "my",    "now",     "such",   "like",   "our",   "over", "man",    "me",    "even",
            "most",  "made",    "after",  "also",   "did",   "many", "before", "must",  "through",
            "years", "where",   "much",   "your",   "way",   "well", "cat",    "dog",   "house",
            "river", "morning", "letter", "garden", "window"};
        static const char* const syllables[] = {"an",  "ber", "con", "dis", "er", "for", "gen",
                                                "ing", "ka",  "lo",  "man", "ne", "or",  "pre",
                                                "qui", "ro",  "st",  "ter", "un", "ver", "wo"};
        std::set<std::string> seen(w.begin(), w.end());
        while (w.size() < 2000) {
            std::string s;
            for (int i = 1 + static_cast<int>(nextRandom() % 3); i > 0; --i)
                s += syllables[nextRandom() % 21];
            if (seen.insert(s).second) w.push_back(s);
        }
        return w;
    }();
    return words;
}

// 256 MB of English-like text: words drawn with a skew toward the common ones, commas,
// full stops with capitals after them, and CR LF line ends about every 70 bytes.
const std::string& corpus() {
    static const std::string text = [] {
        constexpr std::size_t kSize = 256u << 20;
        const auto& words = vocabulary();
        std::string t;
        t.reserve(kSize + 128);
        std::size_t lineStart = 0;
        bool capital = true;
        while (t.size() < kSize) {
            const std::uint32_t r = nextRandom();
            // Half the draws come from the first 100 words, the rest from all 2000.
            const std::string& w = words[(r & 1) ? (r >> 8) % 100 : (r >> 8) % words.size()];
            const std::size_t at = t.size();
            t += w;
            if (capital && t[at] >= 'a' && t[at] <= 'z') t[at] = static_cast<char>(t[at] - 32);
            capital = false;
            const std::uint32_t punct = (r >> 24) % 16;
            if (punct == 0) {
                t += '.';
                capital = true;
            } else if (punct == 1) {
                t += ',';
            }
            if (t.size() - lineStart > 70) {
                t += "\r\n";
                lineStart = t.size();
            } else {
                t += ' ';
            }
        }
        t.resize(kSize);
        return t;
    }();
    return text;
}

// The walk the scanner runs: a dead move restarts at the start state on the same byte;
// an accepting state is a hit (the shortest match), after which the walk starts afresh.
std::size_t walk(const TRE_DFA& dfa, const std::string& text) {
    const TRE_DFA::TByteWalk w = dfa.byteWalk();
    const std::uint32_t* const next = w.next;
    const std::uint8_t* const cls = w.byteClass;
    const std::uint32_t start = w.start;
    const std::uint32_t special = w.lastAccepting;
    std::size_t hits = 0;
    std::uint32_t row = start;
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto* const end = p + text.size();
    for (; p < end; ++p) {
        std::uint32_t to = next[row + cls[*p]];
        if (to > special) {
            row = to;
            continue;
        }
        if (to == TRE_DFA::TByteWalk::kDead) {
            to = next[start + cls[*p]];
            if (to > special) {
                row = to;
                continue;
            }
            if (to == TRE_DFA::TByteWalk::kDead) {
                row = start;
                continue;
            }
        }
        ++hits;
        row = start;
    }
    return hits;
}

std::size_t countLineFeeds(const std::string& text) {
    std::size_t n = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        if (!hit) break;
        ++n;
        p = static_cast<const char*>(hit) + 1;
    }
    return n;
}

std::string alternation(int n) {
    const auto& words = vocabulary();
    std::string k = "(";
    for (int i = 0; i < n; ++i)
        k += (i ? "|" : "") + words[100 + static_cast<std::size_t>(i) * 7];
    return k + ")";
}

double g_walkOneWord = 0, g_walk200 = 0, g_memchr = 0;

void recordRate(benchmark::State& state) {
    const double bytes =
        static_cast<double>(corpus().size()) * static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_CompileAsWordOneWord(benchmark::State& state) {
    const std::string pattern = asWord("cat");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            TLingRegularExpression::compile(pattern, TCharMode::cmByte, 10, 10));
}
BENCHMARK(BM_CompileAsWordOneWord)->Unit(benchmark::kMicrosecond);

void BM_CompileAsWord200Words(benchmark::State& state) {
    const std::string pattern = asWord(alternation(200));
    std::uint32_t states = 0;
    for (auto _ : state) {
        auto dfa = TLingRegularExpression::compile(pattern, TCharMode::cmByte, 10, 10);
        states = dfa->stateCount();
        benchmark::DoNotOptimize(dfa);
    }
    state.counters["states"] = states;
}
BENCHMARK(BM_CompileAsWord200Words)->Unit(benchmark::kMillisecond);

void BM_WalkOneWord(benchmark::State& state) {
    const auto dfa = TLingRegularExpression::compile(asWord("the"), TCharMode::cmByte, 10, 10);
    const std::string& text = corpus();
    std::size_t hits = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(hits = walk(*dfa, text));
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["classes"] = dfa->byteWalk().classCount;
    recordRate(state);
}
BENCHMARK(BM_WalkOneWord)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_Walk200Words(benchmark::State& state) {
    const auto dfa =
        TLingRegularExpression::compile(asWord(alternation(200)), TCharMode::cmByte, 10, 10);
    const std::string& text = corpus();
    std::size_t hits = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(hits = walk(*dfa, text));
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["classes"] = dfa->byteWalk().classCount;
    recordRate(state);
}
BENCHMARK(BM_Walk200Words)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_MemchrLineFeeds(benchmark::State& state) {
    const std::string& text = corpus();
    std::size_t n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(n = countLineFeeds(text));
    state.counters["lines"] = static_cast<double>(n);
    recordRate(state);
}
BENCHMARK(BM_MemchrLineFeeds)->Unit(benchmark::kMillisecond)->MinTime(2);

// Collects the throughput of each run so the ratio can be printed at the end.
class TRateReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const auto it = r.counters.find("bytes_per_second");
            if (it == r.counters.end()) continue;
            const double mbs = it->second.value / (1024.0 * 1024.0);
            const std::string name = r.benchmark_name();
            if (name.rfind("BM_WalkOneWord", 0) == 0) g_walkOneWord = mbs;
            if (name.rfind("BM_Walk200Words", 0) == 0) g_walk200 = mbs;
            if (name.rfind("BM_MemchrLineFeeds", 0) == 0) g_memchr = mbs;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    corpus();  // built once, outside every timing
    TRateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (g_memchr > 0) {
        std::printf("\nmemchr line feeds: %8.0f MB/s\n", g_memchr);
        if (g_walkOneWord > 0)
            std::printf("walk, one word:    %8.0f MB/s  (1/%.1f of memchr)\n", g_walkOneWord,
                        g_memchr / g_walkOneWord);
        if (g_walk200 > 0)
            std::printf("walk, 200 words:   %8.0f MB/s  (1/%.1f of memchr)\n", g_walk200,
                        g_memchr / g_walk200);
    }
    benchmark::Shutdown();
    return 0;
}
