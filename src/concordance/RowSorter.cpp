/*
 * Sorts every row of a source in TRowComparer's order by turning each of the three key levels into
 * a per-row integer rank, then sorting small records of ranks, ID and row index. Text, mark and
 * note levels collapse rows to distinct values, rank those values once, and give each row its
 * value's rank. The numeric level ranks IDs directly. groupByKeywordDistance then regroups an
 * already sorted order for the grouped display.
 */
#include "concordance/RowSorter.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/CorpusText.h"
#include "concordance/Collator.h"
#include "concordance/RowComparer.h"
#include "search/HitTable.h"

namespace corvex {

namespace {

// The distinct values of one field (folded when asked), and for every row the index of its
// value among them.
struct TDistinct {
    std::deque<std::string> values;  // a deque keeps the map's views valid as it grows
    std::vector<std::uint32_t> ofRow;
};

TDistinct collectDistinct(const TSortSource& source, TSortField field, bool foldText,
                          TTextEncoding encoding) {
    TDistinct d;
    const std::size_t n = source.rowCount();
    d.ofRow.resize(n);
    // The keys are views into the deque's strings, never into `folded`. `folded` is overwritten on
    // every row, so a view into it would go stale.
    std::unordered_map<std::string_view, std::uint32_t> index;
    std::string folded;
    for (std::size_t row = 0; row < n; ++row) {
        std::string_view text = source.text(row, field);
        if (foldText) {
            // By characters: a trail byte folded would make another character (餌 of 陰).
            folded.assign(text);
            corvex::foldText(folded, encoding);
            text = folded;
        }
        auto it = index.find(text);
        if (it == index.end()) {
            d.values.emplace_back(text);
            // A new value's index is its position in values. For example, rows "b", "a", "b" give
            // values {b, a} and ofRow {0, 1, 0}.
            it = index.emplace(d.values.back(), static_cast<std::uint32_t>(d.values.size() - 1))
                     .first;
        }
        d.ofRow[row] = it->second;
    }
    return d;
}

// Ranks the distinct values by `compare` (-1/0/+1 over value indexes), equal values sharing a
// rank, and writes each row's rank over its value index.
std::vector<std::uint32_t> rankRows(
    TDistinct& d, const std::function<int(std::uint32_t, std::uint32_t)>& compare) {
    std::vector<std::uint32_t> order(d.values.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorting distinct value indexes rather than rows means each distinct text is compared, not
    // each row.
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b) { return compare(a, b) < 0; });
    std::vector<std::uint32_t> rank(order.size());
    std::uint32_t r = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        // The rank rises only where neighbours compare unequal. Distinct strings that compare
        // equal, such as two texts the collation treats alike, share a rank.
        if (i > 0 && compare(order[i - 1], order[i]) != 0) ++r;
        rank[order[i]] = r;
    }
    for (auto& v : d.ofRow)
        v = rank[v];
    // The row list is moved out of d, so d's ofRow is left without its contents.
    return std::move(d.ofRow);
}

}  // namespace

std::vector<std::uint32_t> TRowSorter::levelRanks(const TSortSource& source, int level) const {
    const TSortKeyInfo& info = sortKeyInfo(m_keys.key(level));
    const std::size_t n = source.rowCount();
    switch (info.kind) {
        case TSortKind::Numeric: {
            std::vector<std::uint32_t> order(n);
            for (std::uint32_t i = 0; i < n; ++i)
                order[i] = i;
            std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
                return source.id(a) < source.id(b);
            });
            std::vector<std::uint32_t> rank(n);
            std::uint32_t r = 0;
            for (std::size_t i = 0; i < n; ++i) {
                // IDs are ranked densely: IDs 7, 3, 7 give ranks 1, 0, 1.
                if (i > 0 && source.id(order[i - 1]) != source.id(order[i])) ++r;
                rank[order[i]] = r;
            }
            return rank;
        }
        case TSortKind::Mark: {
            TDistinct d = collectDistinct(source, info.field, false, m_encoding);
            const auto& v = d.values;
            return rankRows(
                d, [&](std::uint32_t a, std::uint32_t b) { return compareMarkText(v[a], v[b]); });
        }
        case TSortKind::Note: {
            TDistinct d = collectDistinct(source, info.field, false, m_encoding);
            const auto& v = d.values;
            return rankRows(
                d, [&](std::uint32_t a, std::uint32_t b) { return compareNoteText(v[a], v[b]); });
        }
        case TSortKind::Text:
            break;
    }
    TDistinct d = collectDistinct(source, info.field, !m_keys.caseSensitive(), m_encoding);
    // One collation key per distinct text, packed into one buffer.
    TCollator collator(m_keys.language(), m_encoding);
    std::string keys;
    // start[i] and start[i + 1] bound value i's key inside the single buffer, so n values need n +
    // 1 offsets.
    std::vector<std::size_t> start(d.values.size() + 1, 0);
    for (std::size_t i = 0; i < d.values.size(); ++i) {
        keys += collator.sortKey(d.values[i]);
        start[i + 1] = keys.size();
    }
    auto keyOf = [&](std::uint32_t i) {
        return std::string_view(keys).substr(start[i], start[i + 1] - start[i]);
    };
    return rankRows(
        d, [&](std::uint32_t a, std::uint32_t b) { return compareBytes(keyOf(a), keyOf(b)); });
}

std::vector<std::uint32_t> TRowSorter::sort(const TSortSource& source) const {
    const std::size_t n = source.rowCount();
    struct TItem {
        std::uint32_t rank[3];
        std::uint32_t row;
        std::int64_t id;
    };
    std::vector<TItem> items(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        items[i].row = i;
        items[i].id = source.id(i);
    }
    // Every level is ranked over the whole source before sorting, so the comparator below touches
    // only integers.
    for (int level = 0; level < TSortKeys::kLevels; ++level) {
        const std::vector<std::uint32_t> ranks = levelRanks(source, level);
        for (std::size_t i = 0; i < n; ++i)
            items[i].rank[level] = ranks[i];
    }
    // The row index as the last tie-break keeps rows with equal IDs in table order, the
    // order a stable sort would give.
    std::sort(items.begin(), items.end(), [](const TItem& a, const TItem& b) {
        if (a.rank[0] != b.rank[0]) return a.rank[0] < b.rank[0];
        if (a.rank[1] != b.rank[1]) return a.rank[1] < b.rank[1];
        if (a.rank[2] != b.rank[2]) return a.rank[2] < b.rank[2];
        // After the three ranks come the ID and then the row index, mirroring the comparer's final
        // ID tie-break.
        if (a.id != b.id) return a.id < b.id;
        return a.row < b.row;
    });
    std::vector<std::uint32_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = items[i].row;
    return order;
}

std::vector<std::uint32_t> groupByKeywordDistance(const TSortSource& source,
                                                  std::vector<std::uint32_t> sorted) {
    // The stable sort keeps the incoming order within each distance. For example, rows 4, 1, 9
    // with distances 2, 0, 2 become 1, 4, 9.
    std::stable_sort(sorted.begin(), sorted.end(), [&](std::uint32_t a, std::uint32_t b) {
        return source.keywordDistance(a) < source.keywordDistance(b);
    });
    return sorted;
}

}  // namespace corvex
