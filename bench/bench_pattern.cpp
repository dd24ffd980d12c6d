// Pattern engine benchmarks:
//  - compiling the as-word pattern of a one-word keyword and of a 200-word alternation
//    (goals: under 1 ms and under 100 ms);
//  - the byte-mode walk the keyword scanner runs over 256 MB of English-like text with
//    CR LF lines, beside a memchr pass counting line feeds over the same bytes in the same
//    run (goal: about a sixth of memchr's speed or better, ~600 MB/s), three ways:
//      BM_ByteWalk  the automaton's own table, restart at the start state on a dead move;
//      BM_ScanWalk  the scan table with the restart built in, attempt starts tracked;
//      BM_PairWalk  the scan table's pair form, two bytes per lookup;
//    each counting the hits (accepting states) of the as-word pattern of "the" (/0) or of
//    a 200-word alternation (/1).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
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

// The scan table: restart and fall-back built in; one dependent load per byte and no
// branch that depends on the text, except at hits. The attempt start is tracked as the
// scanner must (it reports where a hit begins).
std::size_t scanWalk(const TRE_DFA& dfa, const std::string& text, std::size_t& lastBegin) {
    const TRE_DFA::TScanWalk w = dfa.scanWalk();
    const std::uint32_t* const next = w.next;
    const std::uint8_t* const begins = w.begins;
    const std::uint8_t* const cls = w.byteClass;
    const std::uint32_t accepting = w.lastAccepting;
    const auto* const base = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t n = text.size();
    std::size_t hits = 0, begin = 0;
    std::uint32_t row = TRE_DFA::TScanWalk::kIdle;
    for (std::size_t p = 0; p < n; ++p) {
        const std::uint32_t i = row + cls[base[p]];
        begin = begins[i] ? p : begin;
        row = next[i];
        hits += row - 1 < accepting;
    }
    lastBegin = begin;
    return hits;
}

// The pair table: two bytes per dependent load. The flags give, through two 16-entry
// tables, how many hits the pair held and where an attempt began in it, without a branch.
std::size_t pairWalk(const TRE_DFA& dfa, const std::string& text, std::size_t& lastBegin) {
    using W = TRE_DFA::TScanWalk;
    std::uint8_t beginAt[16], hitsIn[16];  // beginAt: 0 none, 1 first byte, 2 second byte
    for (int f = 0; f < 16; ++f) {
        beginAt[f] = f & W::kBeginSecond ? 2 : f & W::kBeginFirst ? 1 : 0;
        hitsIn[f] = ((f & W::kHitFirst) ? 1 : 0) + ((f & W::kHitSecond) ? 1 : 0);
    }
    const W w = dfa.scanWalk();
    const std::uint32_t* const next = w.pairNext;
    const std::uint8_t* const flags = w.pairFlags;
    const std::uint8_t* const cls = w.byteClass;
    const std::uint32_t c = w.classCount;
    const auto* const base = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t n = text.size() & ~std::size_t{1};
    std::size_t hits = 0, begin = 0;
    std::uint32_t row = 0;
    for (std::size_t p = 0; p < n; p += 2) {
        const std::uint32_t i = row + cls[base[p]] * c + cls[base[p + 1]];
        const std::uint8_t f = flags[i];
        const std::size_t at = beginAt[f];
        begin = at ? p + at - 1 : begin;
        hits += hitsIn[f];
        row = next[i];
    }
    lastBegin = begin;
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

std::map<std::string, double> g_rates;  // MB/s by benchmark name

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

std::shared_ptr<const TRE_DFA> walkAutomaton(bool twoHundred) {
    const std::string keyword = twoHundred ? alternation(200) : std::string("the");
    return TLingRegularExpression::compile(asWord(keyword), TCharMode::cmByte, 10, 10);
}

// range(0): 0 = one word ("the"), 1 = 200 words.
void BM_ByteWalk(benchmark::State& state) {
    const auto dfa = walkAutomaton(state.range(0) == 1);
    const std::string& text = corpus();
    std::size_t hits = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(hits = walk(*dfa, text));
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["classes"] = dfa->byteWalk().classCount;
    recordRate(state);
}
BENCHMARK(BM_ByteWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ScanWalk(benchmark::State& state) {
    const auto dfa = walkAutomaton(state.range(0) == 1);
    const std::string& text = corpus();
    std::size_t hits = 0, begin = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(hits = scanWalk(*dfa, text, begin));
    benchmark::DoNotOptimize(begin);
    state.counters["hits"] = static_cast<double>(hits);
    recordRate(state);
}
BENCHMARK(BM_ScanWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_PairWalk(benchmark::State& state) {
    const auto dfa = walkAutomaton(state.range(0) == 1);
    if (!dfa->scanWalk().pairNext) {
        state.SkipWithError("no pair table for this pattern");
        return;
    }
    const std::string& text = corpus();
    std::size_t hits = 0, begin = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(hits = pairWalk(*dfa, text, begin));
    benchmark::DoNotOptimize(begin);
    state.counters["hits"] = static_cast<double>(hits);
    recordRate(state);
}
BENCHMARK(BM_PairWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_MemchrLineFeeds(benchmark::State& state) {
    const std::string& text = corpus();
    std::size_t n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(n = countLineFeeds(text));
    state.counters["lines"] = static_cast<double>(n);
    recordRate(state);
}
BENCHMARK(BM_MemchrLineFeeds)->Unit(benchmark::kMillisecond)->MinTime(2);

// Collects the throughput of each run so the ratios can be printed at the end.
class TRateReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const auto it = r.counters.find("bytes_per_second");
            if (it != r.counters.end())
                g_rates[r.benchmark_name()] = it->second.value / (1024.0 * 1024.0);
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
    double memchrRate = 0;
    for (const auto& [name, rate] : g_rates)
        if (name.rfind("BM_MemchrLineFeeds", 0) == 0) memchrRate = rate;
    if (memchrRate > 0) {
        std::printf("\n%-40s %8.0f MB/s\n", "memchr line feeds (reference)", memchrRate);
        for (const auto& [name, rate] : g_rates)
            if (name.rfind("BM_MemchrLineFeeds", 0) != 0)
                std::printf("%-40s %8.0f MB/s  1/%.1f of memchr\n", name.c_str(), rate,
                            memchrRate / rate);
    }
    benchmark::Shutdown();
    return 0;
}
