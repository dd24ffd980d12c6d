/*
 * Builds the grid's display list from sorted row indexes: either plain hit entries or, when
 * grouped, a header entry before each run of equal keyword distance. The navigation methods walk
 * the list and skip header entries.
 */
#include "concordance/RowOrder.h"

#include <algorithm>

#include "concordance/RowSorter.h"

namespace corvex {

TRowOrder TRowOrder::flat(std::vector<std::uint32_t> order) {
    TRowOrder o;
    o.m_entries.reserve(order.size());
    for (std::uint32_t row : order)
        o.m_entries.push_back({false, row, 0, 0});
    return o;
}

TRowOrder TRowOrder::grouped(const TSortSource& source, const std::vector<std::uint32_t>& order) {
    TRowOrder o;
    o.m_grouped = true;
    const std::vector<std::uint32_t> byDistance = groupByKeywordDistance(source, order);
    o.m_entries.reserve(byDistance.size() + 16);
    std::size_t header = 0;
    for (std::size_t i = 0; i < byDistance.size(); ++i) {
        const std::int64_t d = source.keywordDistance(byDistance[i]);
        // A header opens whenever the distance changes from the previous row. Because
        // groupByKeywordDistance sorts by distance, each distance gets one header, and its count
        // grows as the following hits are added.
        if (i == 0 || d != o.m_entries[header].distance) {
            header = o.m_entries.size();
            o.m_entries.push_back({true, 0, d, 0});
        }
        ++o.m_entries[header].count;
        o.m_entries.push_back({false, byDistance[i], 0, 0});
    }
    return o;
}

std::optional<std::size_t> TRowOrder::firstHit() const {
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (!m_entries[i].group) return i;
    return std::nullopt;
}

std::optional<std::size_t> TRowOrder::lastHit() const {
    // Counting down with i-- > 0 reaches index 0 and stops without unsigned wrap-around.
    for (std::size_t i = m_entries.size(); i-- > 0;)
        if (!m_entries[i].group) return i;
    return std::nullopt;
}

std::optional<std::size_t> TRowOrder::nextHit(std::size_t current) const {
    for (std::size_t i = current + 1; i < m_entries.size(); ++i)
        if (!m_entries[i].group) return i;
    return std::nullopt;
}

std::optional<std::size_t> TRowOrder::previousHit(std::size_t current) const {
    // Clamping to the size lets a position past the end still find the last hit.
    for (std::size_t i = std::min(current, m_entries.size()); i-- > 0;)
        if (!m_entries[i].group) return i;
    return std::nullopt;
}

std::optional<std::size_t> TRowOrder::positionOfRow(std::uint32_t row) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (!m_entries[i].group && m_entries[i].row == row) return i;
    return std::nullopt;
}

}  // namespace corvex
