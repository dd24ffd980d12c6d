#pragma once

// Concordance lines written as text for the collocation tests: the words of the five left
// positions as they read (5L first), the keyword, and the five right positions (1R first); "-"
// leaves a position empty.

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/CollocationLines.h"
#include "search/HitRow.h"

namespace corvex::testing {

inline std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    std::istringstream in{std::string(text)};
    for (std::string w; in >> w;)
        out.push_back(w == "-" ? std::string() : w);
    return out;
}

// "a b c d e | KEY | f g h i j": missing words at the outer ends are empty.
inline THitRow line(std::string_view left, std::string_view keyword, std::string_view right) {
    THitRow r;
    const auto l = words(left);
    const auto rr = words(right);
    // The last left word is 1L.
    for (std::size_t i = 0; i < l.size() && i < 5; ++i)
        r.collocateL[i] = l[l.size() - 1 - i];
    for (std::size_t i = 0; i < rr.size() && i < 5; ++i)
        r.collocateR[i] = rr[i];
    r.primaryKeyword = std::string(keyword);
    return r;
}

// Lines that count how often they were read.
class TCountingLines final : public TCollocationLines {
  public:
    explicit TCountingLines(std::vector<THitRow> rows) : m_rows(std::move(rows)) {}
    std::int64_t lineCount() const override { return static_cast<std::int64_t>(m_rows.size()); }
    void forEachHit(const THitVisitor& visit) const override {
        ++m_passes;
        for (const THitRow& row : m_rows)
            visit(row);
    }
    int passes() const { return m_passes; }
    std::vector<THitRow>& rows() { return m_rows; }

  private:
    std::vector<THitRow> m_rows;
    mutable int m_passes = 0;
};

}  // namespace corvex::testing
