#pragma once

// The generated concordance lines the analysis benchmarks share: English-like collocates around
// a handful of keyword forms.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "search/HitRow.h"

namespace corvex::bench {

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

inline std::vector<THitRow> generateRows(std::size_t n) {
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

}  // namespace corvex::bench
