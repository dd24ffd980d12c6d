#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/WordPositions.h"
#include "common/TextCodec.h"
#include "concordance/SortKey.h"

namespace corvex {

class TCollocationLines;
class TWordDictionary;

// One row of the collocation table: a distinct folded word, its count at each position, the
// totals over the sheet range and the dictionary flags.
struct TCollocationRow {
    std::int64_t id = 0;  // insertion order, which is word order
    std::string word;
    std::array<std::int32_t, kPositionCount> counts{};
    std::int32_t totalLeft = 0;
    std::int32_t totalRight = 0;
    std::int32_t total = 0;
    bool excluded = false;  // ifExcludedWord
    bool included = false;  // ifIncludedWord
    std::int32_t leftMax = -1;
    std::int32_t rightMax = -1;
};

// The sheet filter by dictionary flags.
enum class TSheetFilter { All, OnlyIncluded, OnlyExcluded, AllExceptIncluded, AllExceptExcluded };

// The collocation table behind the sheet view, with the sheet grid's own order and filter: the
// grid is sorted by one column (Word ascending, every other column descending) and shows the
// rows that pass the filter.
class TCollocationTable {
  public:
    // Columns of the sheet grid, in order; the last four are hidden.
    enum TColumn {
        ColNo,
        ColWord,
        ColTotal,
        ColTotalLeft,
        ColTotalRight,
        ColPosition,  // 5L; ColPosition + index for every position
        ColExcluded = ColPosition + kPositionCount,
        ColIncluded,
        ColLeftMax,
        ColRightMax,
        kColumnCount
    };
    static constexpr std::size_t kWordSize = 40;

    // "No", "Word", "Total", "Total L", "Total R", "5L" … "5R", "ifExcludedWord",
    // "ifIncludedWord", "LeftMax", "RightMax".
    static const char* caption(int column);
    static bool isCountColumn(int column);  // every column with a footer sum

    // --- The table ---
    bool isOpen() const { return m_open; }
    // Closed: no rows (a closed document).
    void close();
    // The full sheet count. Without a line nothing changes and false is returned. Otherwise the
    // table is opened and filled in ascending byte order of the folded words; the grid order
    // and filter are applied again. A dictionary is in use when it is given.
    bool fullCount(const TCollocationLines& lines, TPositionRange range,
                   const TWordDictionary* inclusion, const TWordDictionary* exclusion);
    // TotalLeft, TotalRight and Total of every row from its stored counts for a new range.
    void recount(TPositionRange range);
    // Rows in table (ID) order.
    const std::vector<TCollocationRow>& rows() const { return m_rows; }
    // The range the totals were last computed for.
    TPositionRange range() const { return m_range; }

    // --- The grid ---
    // Sorts the grid by a column: Word ascending by the collation of the language (both words
    // lowered first), any other column descending by its number. Equal rows keep word order.
    // The No column has no value to sort by and is refused (false).
    bool sortBy(int column, TSortLanguage language, TTextEncoding encoding);
    // Sorts the grid by a value kept beside the table (an association measure): highest first,
    // rows without a value last, equal rows in word order. `column` names the sort for
    // sortColumn() and lies past the table's own columns; the score is asked for again
    // whenever the grid's rows are made again (filter, deletion, recount).
    using TRowScore = std::function<std::optional<double>(const TCollocationRow&)>;
    void sortByScore(int column, TRowScore score);
    int sortColumn() const { return m_sortColumn; }
    bool sortIsNumeric() const { return m_sortColumn != ColWord; }
    // Back to the order of the start: Total, descending.
    void resetSort();
    void setFilter(TSheetFilter filter);
    TSheetFilter filter() const { return m_filter; }
    // Shows only the rows whose word stands at least this often in the keyword's windows
    // (TotalLeft + TotalRight over the range, the O of the association measures); 0 shows
    // every row, as the sheet does by itself. Rare words make the measures unreliable.
    void setMinimumFrequency(std::int64_t minimum);
    std::int64_t minimumFrequency() const { return m_minimumFrequency; }
    // The row passes the filter and the minimum frequency.
    bool shows(const TCollocationRow& row) const;
    // Table rows in grid order, filter applied.
    const std::vector<std::size_t>& display() const { return m_display; }
    // The grid's delete command: the rows at these grid positions leave the table.
    void deleteDisplayRows(std::vector<std::size_t> positions);

    // The cell of a column as the grid shows it (No gives "").
    std::string cellText(const TCollocationRow& row, int column) const;
    static std::int64_t cellNumber(const TCollocationRow& row, int column);
    // The footer sum of a count column over the rows the grid shows.
    std::int64_t columnSum(int column) const;

  private:
    void applyView();

    bool m_open = false;
    std::vector<TCollocationRow> m_rows;
    TPositionRange m_range;
    int m_sortColumn = ColTotal;
    TSortLanguage m_language = TSortLanguage::English;
    TTextEncoding m_encoding = TTextEncoding::Latin1;
    TSheetFilter m_filter = TSheetFilter::All;
    std::int64_t m_minimumFrequency = 0;
    TRowScore m_score;  // the sort of sortByScore
    std::vector<std::size_t> m_display;
};

// "###,###,##0": digits grouped by three with commas.
std::string formatCount(std::int64_t value);

}  // namespace corvex
