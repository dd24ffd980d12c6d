#include "analysis/AssociationMeasures.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace corvex {

const char* measureCaption(TMeasure measure) {
    switch (measure) {
        case TMeasure::MI:
            return "MI";
        case TMeasure::MI3:
            return "MI3";
        case TMeasure::TScore:
            return "T-score";
        case TMeasure::LogLikelihood:
            return "Log-likelihood";
        case TMeasure::LogDice:
            return "logDice";
    }
    return "";
}

const char* measureFieldName(TMeasure measure) {
    switch (measure) {
        case TMeasure::MI:
            return "MI";
        case TMeasure::MI3:
            return "MI3";
        case TMeasure::TScore:
            return "TScore";
        case TMeasure::LogLikelihood:
            return "LogLikelihood";
        case TMeasure::LogDice:
            return "LogDice";
    }
    return "";
}

double TContingency::expected() const {
    const double total = n();
    return total > 0 ? (o11 + o12) * (o11 + o21) / total : 0;
}

TContingency contingencyOf(const TAssociationCounts& c) {
    const double n = static_cast<double>(std::max<std::int64_t>(c.corpusSize, 0));
    const double o = static_cast<double>(std::max<std::int64_t>(c.observed, 0));
    const double f = static_cast<double>(std::max<std::int64_t>(c.collocateFrequency, 0));
    const double w =
        std::min(n, static_cast<double>(std::max<std::int64_t>(c.keywordFrequency, 0)) *
                        std::max(c.span, 0));
    TContingency t;
    t.o11 = o;
    t.o12 = std::max(0.0, w - o);
    t.o21 = std::max(0.0, f - o);
    t.o22 = std::max(0.0, n - w - f + o);
    return t;
}

TAssociationScores associationScores(const TAssociationCounts& c) {
    TAssociationScores s;
    if (c.keywordFrequency <= 0 || c.corpusSize <= 0 || c.span <= 0 || c.observed < 0) return s;
    const TContingency t = contingencyOf(c);
    const double n = t.n();
    const double e = t.expected();
    s.expected = e;

    // Every cell with a count has a row and a column total of at least that count, so its
    // expected count is above 0 and the log below is of a positive number.
    const double rows[2] = {t.o11 + t.o12, t.o21 + t.o22};
    const double cols[2] = {t.o11 + t.o21, t.o12 + t.o22};
    const double cells[2][2] = {{t.o11, t.o12}, {t.o21, t.o22}};
    double g2 = 0;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            if (cells[i][j] > 0) {
                const double eij = rows[i] * cols[j] / n;
                g2 += cells[i][j] * std::log(cells[i][j] / eij);
            }
    g2 *= 2;
    // Rounding can leave a tiny negative sum where O = E.
    g2 = std::max(g2, 0.0);
    s.values[static_cast<std::size_t>(TMeasure::LogLikelihood)] = t.o11 < e ? -g2 : g2;

    const double o = t.o11;
    if (o <= 0) return s;  // log2(0) and a division by sqrt(0) below
    // o > 0 makes e > 0: its row and column totals are at least o.
    s.values[static_cast<std::size_t>(TMeasure::MI)] = std::log2(o / e);
    s.values[static_cast<std::size_t>(TMeasure::MI3)] = std::log2(o * o * o / e);
    s.values[static_cast<std::size_t>(TMeasure::TScore)] = (o - e) / std::sqrt(o);
    const double f = t.o11 + t.o21;
    s.values[static_cast<std::size_t>(TMeasure::LogDice)] =
        14 + std::log2(2 * o / (static_cast<double>(c.keywordFrequency) + f));
    return s;
}

std::string formatMeasure(const std::optional<double>& value) {
    if (!value || !std::isfinite(*value)) return {};
    // A value that rounds to zero prints as 0.000, not -0.000.
    const double v = std::abs(*value) < 0.0005 ? 0.0 : *value;
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 3);
    return std::string(text, r.ptr);
}

}  // namespace corvex
