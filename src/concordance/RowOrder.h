#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "concordance/SortSource.h"

namespace corvex {

// The grid's rows in display order: hits, and while grouped by keyword distance a group row
// before each group. Navigation (first, last, previous, next) walks hit rows only, crossing
// from one group into the next.
class TRowOrder {
  public:
    struct TEntry {
        bool group = false;
        std::uint32_t row = 0;      // a hit: its row index in the source
        std::int64_t distance = 0;  // a group: its keyword distance
        std::uint32_t count = 0;    // a group: its number of hits
    };

    TRowOrder() = default;
    // Hits in the given order, no groups.
    static TRowOrder flat(std::vector<std::uint32_t> order);
    // Groups by keyword distance in ascending order, each headed by a group row; the hits
    // inside keep the order given.
    static TRowOrder grouped(const TSortSource& source, const std::vector<std::uint32_t>& order);

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    const TEntry& at(std::size_t i) const { return m_entries[i]; }
    bool isGroup(std::size_t i) const { return m_entries[i].group; }
    bool isGrouped() const { return m_grouped; }

    // Display positions of hits; nullopt when there is none to go to.
    std::optional<std::size_t> firstHit() const;
    std::optional<std::size_t> lastHit() const;
    std::optional<std::size_t> nextHit(std::size_t current) const;
    std::optional<std::size_t> previousHit(std::size_t current) const;
    // Where a source row stands (a linear search: for focusing a record after a sort).
    std::optional<std::size_t> positionOfRow(std::uint32_t row) const;

  private:
    std::vector<TEntry> m_entries;
    bool m_grouped = false;
};

}  // namespace corvex
