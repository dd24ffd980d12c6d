// The collocation computation over a result of 1,000,000 hits held in memory: the full sheet
// count (eleven positions, folding, one row per distinct word in byte order), the total recount
// for another range, the picture of the 100 most frequent words per position, and the sheet
// sorted by Word with the English collation. Goal: each step well under 2 s, so the user waits
// no longer than for the first sort of such a result.
//
// References measured in the same run: a plain pass over the same lines that folds every value
// and sums its bytes (what reading the lines costs at least), and the same count in a std::map
// (an ordered tree with byte comparison, as a classic implementation counts).
//
// Usage: bench_collocation [rows]   (default 1000000).
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "analysis/CollocationLines.h"
#include "analysis/CollocationTable.h"
#include "analysis/PictureTable.h"
#include "engine/CharTable.h"

using namespace corvex;

namespace {

using TClock = std::chrono::steady_clock;

double secondsSince(TClock::time_point t0) {
    return std::chrono::duration<double>(TClock::now() - t0).count();
}

// English-like words: a few function words, then made-up words from syllables with a Zipf
// distribution; capitals now and then and a few empty slots (lines shorter than five words).
class TWords {
  public:
    explicit TWords(unsigned seed) : m_rng(seed) {
        for (const char* w : {"the", "of", "and",  "to", "a",   "in", "that", "is", "was", "he",
                              "for", "it", "with", "as", "his", "on", "be",   "at", "by",  "I"})
            m_words.emplace_back(w);
        const char* syl[] = {"ar", "be", "con",  "de", "el", "fa", "gi", "ho", "in", "ju",
                             "ka", "lo", "ment", "ne", "or", "pe", "qu", "ra", "st", "tion"};
        std::mt19937 g(seed + 1);
        while (m_words.size() < 40000) {
            std::string w;
            const int n = 2 + static_cast<int>(g() % 3);
            for (int i = 0; i < n; ++i)
                w += syl[g() % std::size(syl)];
            m_words.push_back(w);
        }
        std::vector<double> weight(m_words.size());
        for (std::size_t i = 0; i < weight.size(); ++i)
            weight[i] = 1.0 / static_cast<double>(i + 1);
        m_pick = std::discrete_distribution<std::size_t>(weight.begin(), weight.end());
    }

    std::string word() {
        const std::uint32_t r = m_rng() % 100;
        if (r < 2) return {};
        std::string w = m_words[m_pick(m_rng)];
        if (r < 12 && w[0] >= 'a' && w[0] <= 'z') w[0] = static_cast<char>(w[0] - 32);
        return w;
    }

  private:
    std::mt19937 m_rng;
    std::vector<std::string> m_words;
    std::discrete_distribution<std::size_t> m_pick;
};

std::vector<THitRow> generateRows(std::size_t n) {
    TWords words(2024);
    const char* keywords[] = {"love", "Love", "loved", "loves", "loving"};
    std::vector<THitRow> rows(n);
    for (std::size_t i = 0; i < n; ++i) {
        THitRow& r = rows[i];
        r.id = static_cast<std::int64_t>(i + 1);
        r.primaryKeyword = keywords[i % std::size(keywords)];
        for (int k = 0; k < 5; ++k) {
            r.collocateL[static_cast<std::size_t>(k)] = words.word();
            r.collocateR[static_cast<std::size_t>(k)] = words.word();
        }
    }
    return rows;
}

std::size_t plainPass(const TCollocationLines& lines) {
    std::size_t sum = 0;
    std::string folded;
    lines.forEachLine([&](const TPositionValues& v) {
        for (const auto& value : v) {
            folded.assign(value);
            foldInPlace(folded);
            sum += folded.size() + static_cast<unsigned char>(folded.empty() ? 0 : folded[0]);
        }
    });
    return sum;
}

std::size_t mapCount(const TCollocationLines& lines) {
    std::map<std::string, std::array<std::int32_t, kPositionCount>> tree;
    std::string folded;
    lines.forEachLine([&](const TPositionValues& v) {
        for (int i = 0; i < kPositionCount; ++i) {
            if (v[static_cast<std::size_t>(i)].empty()) continue;
            folded.assign(v[static_cast<std::size_t>(i)]);
            foldInPlace(folded);
            ++tree[folded][static_cast<std::size_t>(i)];
        }
    });
    return tree.size();
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t n = argc > 1 ? static_cast<std::size_t>(std::atoll(argv[1])) : 1000000;
    auto t0 = TClock::now();
    const auto rows = generateRows(n);
    std::printf("generate %zu lines                     %7.3f s\n", n, secondsSince(t0));
    const TRowLines lines(rows);

    t0 = TClock::now();
    const std::size_t sum = plainPass(lines);
    const double plain = secondsSince(t0);

    t0 = TClock::now();
    const std::size_t mapWords = mapCount(lines);
    const double map = secondsSince(t0);

    TCollocationTable sheet;
    t0 = TClock::now();
    sheet.fullCount(lines, TPositionRange::of(5), nullptr, nullptr);
    const double full = secondsSince(t0);

    t0 = TClock::now();
    sheet.recount(TPositionRange::of(2));
    const double recount = secondsSince(t0);

    t0 = TClock::now();
    sheet.sortBy(TCollocationTable::ColWord, TSortLanguage::English, TTextEncoding::Latin1);
    const double sortWord = secondsSince(t0);

    TPictureTable picture;
    t0 = TClock::now();
    picture.build(lines, 100);
    const double pictureSeconds = secondsSince(t0);

    std::printf("full sheet count (%zu words)          %7.3f s\n", sheet.rows().size(), full);
    std::printf("total recount for 2L - 2R              %7.3f s\n", recount);
    std::printf("sheet sorted by Word (collation)       %7.3f s\n", sortWord);
    std::printf("picture build, N = 100                 %7.3f s\n", pictureSeconds);
    std::printf("reference: plain pass, fold every value %6.3f s  (checksum %zu)\n", plain, sum);
    std::printf("reference: std::map count (%zu words) %7.3f s\n", mapWords, map);
    std::printf("  top 1L: %s %d, top PK: %s %d\n", picture.rows()[0].cells[4].word.c_str(),
                picture.rows()[0].cells[4].count, picture.rows()[0].cells[5].word.c_str(),
                picture.rows()[0].cells[5].count);
    return sheet.rows().size() == mapWords ? 0 : 1;
}
