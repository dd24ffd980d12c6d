#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace corvex {

// The association measures of a collocate with the keyword.
enum class TMeasure { MI, MI3, TScore, LogLikelihood, LogDice };
inline constexpr int kMeasureCount = 5;

// "MI", "MI3", "T-score", "Log-likelihood", "logDice".
const char* measureCaption(TMeasure measure);
// As a TSV field name: "MI", "MI3", "TScore", "LogLikelihood", "LogDice".
const char* measureFieldName(TMeasure measure);

// What the measures of one word are computed from.
struct TAssociationCounts {
    std::int64_t observed = 0;            // O: the word's occurrences in the keyword's windows
    std::int64_t keywordFrequency = 0;    // the number of lines (hits of the keyword)
    int span = 0;                         // window positions per line (2k for kL - kR)
    std::int64_t collocateFrequency = 0;  // the word's corpus frequency
    std::int64_t corpusSize = 0;          // word tokens of the corpus
};

// The 2 x 2 table of a word against the keyword's windows, made consistent so that no cell is
// negative (see associationScores).
struct TContingency {
    double o11 = 0, o12 = 0, o21 = 0, o22 = 0;
    double n() const { return o11 + o12 + o21 + o22; }
    // The expected count of o11: row total x column total / n.
    double expected() const;
};

// The five values of one word; a measure without a value (the log of 0 or a division by 0 it
// would need) is empty.
struct TAssociationScores {
    std::array<std::optional<double>, kMeasureCount> values;
    double expected = 0;  // E, 0 when nothing could be computed

    const std::optional<double>& operator[](TMeasure m) const {
        return values[static_cast<std::size_t>(m)];
    }
};

// The table of a word: window tokens W = lines x span (at most the corpus size), o11 = O,
// o12 = W - O, o21 = f - O, o22 = N - W - f + O, each at least 0. A word occurs more often in the
// windows than in the corpus when windows overlap (two hits close together see the same word);
// the clamping then takes its corpus frequency as O, its least possible value.
TContingency contingencyOf(const TAssociationCounts& counts);

// MI = log2(O / E), MI3 = log2(O^3 / E), T-score = (O - E) / sqrt(O), log-likelihood =
// 2 sum(Oij ln(Oij / Eij)) with the sign of O - E, logDice = 14 + log2(2 O / (lines + f)).
// With no line or an empty corpus nothing has a value; with O = 0 only the log-likelihood has.
TAssociationScores associationScores(const TAssociationCounts& counts);

// A measure's text: three decimals ("2.322", "-0.415"), "" for no value.
std::string formatMeasure(const std::optional<double>& value);

}  // namespace corvex
