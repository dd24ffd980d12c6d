#include "concordance/LineDeletion.h"

#include <algorithm>

#include "concordance/RowSorter.h"
#include "concordance/SortKeys.h"
#include "concordance/SortSource.h"

namespace corvex {

namespace {

// The rows with their concordance line standing in every text field, so that a text level of
// the sorter compares the lines by the very rule of the sort keys.
class TConcordanceLineSource final : public TSortSource {
  public:
    explicit TConcordanceLineSource(const std::vector<THitRow>& rows) : m_rows(rows) {}
    std::size_t rowCount() const override { return m_rows.size(); }
    std::int64_t id(std::size_t row) const override { return m_rows[row].id; }
    std::string_view text(std::size_t row, TSortField) const override {
        return m_rows[row].concordanceLine;
    }
    std::int64_t keywordDistance(std::size_t row) const override {
        return m_rows[row].wordCountBetweenKeywords;
    }

  private:
    const std::vector<THitRow>& m_rows;
};

}  // namespace

std::optional<std::size_t> rowToFocusAfterDeletion(const std::vector<bool>& selected) {
    if (selected.empty()) return std::nullopt;
    std::optional<std::size_t> focus;
    for (std::size_t i = 1; i < selected.size(); ++i)
        if (selected[i - 1] && !selected[i]) focus = i;
    return focus ? focus : std::optional<std::size_t>(0);
}

std::vector<std::int64_t> duplicateLineIds(const std::vector<THitRow>& rows, TSortLanguage language,
                                           bool caseSensitive, TTextEncoding encoding) {
    // The line as text by the rule of the sort keys gives each row its rank.
    TSortKeys keys;
    keys.setKeys({TSortKey::PrimaryKeyword, TSortKey::None, TSortKey::None});
    keys.setLanguage(language);
    keys.setCaseSensitive(caseSensitive);
    const TConcordanceLineSource source(rows);
    const std::vector<std::uint32_t> rank = TRowSorter(keys, encoding).levelRanks(source, 0);

    // Lines the collation calls equal (other case, bytes it ignores) are ordered by their raw
    // bytes before their IDs: every byte-identical copy then stands next to the first one,
    // however many collation-equal lines sort between them by ID.
    std::vector<std::uint32_t> order(rows.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        if (rank[a] != rank[b]) return rank[a] < rank[b];
        if (const int c = rows[a].concordanceLine.compare(rows[b].concordanceLine); c != 0)
            return c < 0;
        if (rows[a].id != rows[b].id) return rows[a].id < rows[b].id;
        return a < b;
    });

    std::vector<std::int64_t> ids;
    // The first row always stays, even with an empty line.
    std::optional<std::string_view> previous;
    for (std::uint32_t row : order) {
        const std::string_view line = rows[row].concordanceLine;
        if (previous && line == *previous) {
            ids.push_back(rows[row].id);
        } else {
            previous = line;
        }
    }
    return ids;
}

}  // namespace corvex
