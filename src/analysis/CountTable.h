#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/TextCodec.h"

namespace corvex {

class TWordNode;
class TWordSets;

// One counted item: a word (or a pattern of words), how often it was met, its dictionary flags
// and the user's tick.
struct TCountRow {
    std::string pattern;
    std::int32_t count = 0;
    bool excluded = false;  // member of the exclusion set in use
    bool included = false;  // member of the inclusion set in use
    bool check = false;
};

// What the frequency table and the aggregate table share: rows in ascending byte order of their
// items (the table's own order), and the order and filter their grid shows them in. The grid is
// sorted by count (descending; equal counts keep byte order) or by item with a comparison the
// grid gives; the filter is the derived table's.
class TCountTable {
  public:
    // -1, 0 or +1, as a text comparison answers.
    using TCompare = std::function<int(std::string_view, std::string_view)>;

    static constexpr const char* kCountCaption = "Count";

    virtual ~TCountTable() = default;

    bool isOpen() const { return m_open; }
    // No rows, closed (a closed document, or a key that counts nothing).
    void close();

    // Rows in the table's order (ascending bytes of the item).
    const std::vector<TCountRow>& rows() const { return m_rows; }
    // Rows as the grid shows them: indexes into rows(), sorted, filter applied.
    const std::vector<std::size_t>& display() const { return m_display; }
    const TCountRow& displayRow(std::size_t position) const { return m_rows[m_display[position]]; }

    // The grid's sort by count, descending (the order after every count).
    void sortByCount();
    // The grid's sort by item, ascending by `compare`; equal items keep byte order.
    void sortByItem(TCompare compare);
    bool sortedByCount() const { return !m_compare; }

    // Sum of the counts the grid shows.
    std::int64_t total() const;
    // Sum of the counts at these grid positions.
    std::int64_t sumAt(const std::vector<std::size_t>& positions) const;

    // The grid's delete command: the rows at these grid positions leave the table.
    void deleteDisplayRows(const std::vector<std::size_t>& positions);

    // The text of a copy: the item caption, TAB, "Count"; then item TAB count for each of the
    // grid positions given, in that order. Lines are joined with CR LF, or each ended with CR LF
    // when `endLastLine` is set.
    std::string copyText(std::string_view itemCaption, const std::vector<std::size_t>& positions,
                         bool endLastLine) const;
    // Every grid position in order (the copy of all items).
    std::vector<std::size_t> allPositions() const;

    // The incremental search box: the first grid position whose item begins with the typed
    // bytes folded as counted items are (by the document's encoding); nullopt when no item
    // does. An empty text finds nothing.
    std::optional<std::size_t> findPrefix(std::string_view typed, TTextEncoding encoding) const;

  protected:
    // Opens the table with one row per word of the tree in ascending byte order, flags from
    // the sets (none when `sets` is null), then shows it in the current grid order. The words
    // are moved out of the tree.
    void fill(TWordNode& tree, const TWordSets* sets);
    // The grid shows the rows again in its order and filter.
    void applyView();
    // The derived table's filter.
    virtual bool passes(const TCountRow&) const { return true; }
    std::vector<TCountRow>& mutableRows() { return m_rows; }

  private:
    bool m_open = false;
    std::vector<TCountRow> m_rows;
    std::vector<std::size_t> m_display;
    TCompare m_compare;  // empty: by count
};

}  // namespace corvex
