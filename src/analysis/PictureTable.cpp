/*
 * Builds the picture table: one pass over the collocation lines counts every folded word at every
 * position in a single tree, then each position's words are ranked by count and the first n fill
 * that position's cells, rank by rank. The rows keep their own copies of the words, cut to the
 * field size, so nothing refers back to the lines or the tree once build returns. Grid columns map
 * to positions: column 0 is No, then column 2i+1 is the word and 2i+2 the count of position i.
 */
#include "analysis/PictureTable.h"

#include <algorithm>

#include "analysis/CollocationLines.h"
#include "analysis/CollocationNode.h"
#include "engine/CharTable.h"

namespace corvex {

std::string TPictureTable::caption(int column) {
    // Negative columns, columns past the last, and No itself are handled here. For example, column
    // 3 is position 1's word and column 4 its count.
    if (column <= ColNo || column >= kColumnCount) return column == ColNo ? "No" : "";
    const std::string pos = positionCaption(positionOf(column));
    return isCountColumn(column) ? pos + " Count" : pos;
}

std::string TPictureTable::fieldName(int column) {
    if (column <= ColNo || column >= kColumnCount) return {};
    return std::string(positionCaption(positionOf(column))) +
           (isCountColumn(column) ? "Count" : "Word");
}

void TPictureTable::close() {
    m_open = false;
    m_rows.clear();
}

bool TPictureTable::build(const TCollocationLines& lines, int n) {
    if (lines.lineCount() <= 0) return false;
    // n below 1 becomes 1 and above kMaxWords becomes kMaxWords.
    n = std::clamp(n, 1, kMaxWords);
    // One pass over the lines fills the counts of every position at once: one table of words
    // with eleven counters costs about half of eleven tables of words.
    TCollocationNode tree(TPositionRange::of(5));
    // Reused for every value, so no new string is made per word.
    std::string folded;
    const TTextEncoding encoding = lines.encoding();
    lines.forEachLine([&](const TPositionValues& values) {
        for (int i = 0; i < kPositionCount; ++i) {
            const std::string_view v = values[static_cast<std::size_t>(i)];
            if (v.empty()) continue;
            if (i == kPKIndex && containsKeywordDistance(v)) continue;
            folded.assign(v);
            foldCountedWord(folded, encoding);
            tree.add(folded, i);
        }
    });
    // The entries hold views of the tree's words; scratch keeps those views, so the tree must
    // outlive the filling loop, where they are copied.
    const std::vector<TCollocationNode::TEntry> words = tree.inOrder();

    // All n rows exist and are numbered from 1 even when no position has that many words.
    std::vector<TPictureRow> rows(static_cast<std::size_t>(n));
    for (std::size_t r = 0; r < rows.size(); ++r)
        rows[r].id = static_cast<std::int64_t>(r) + 1;
    struct TScratch {
        std::string_view word;
        std::int32_t count;
    };
    std::vector<TScratch> scratch;
    for (int i = 0; i < kPositionCount; ++i) {
        // Byte order first, then a stable sort by count: equal counts stay in byte order.
        scratch.clear();
        for (const auto& e : words)
            if (const std::int32_t c = e.counts->positions[static_cast<std::size_t>(i)]; c > 0)
                scratch.push_back({e.word, c});
        std::stable_sort(scratch.begin(), scratch.end(),
                         [](const TScratch& a, const TScratch& b) { return a.count > b.count; });
        // This is the 4R position, whose word field holds 20 bytes; every other position holds 40.
        const std::size_t size = i == kPKIndex + 4 ? kWord4RSize : kWordSize;
        // A position with fewer distinct words leaves the lower rows empty: 3 words and n = 10
        // fill ranks 1 to 3 and leave 4 to 10 unfilled.
        const std::size_t filled = std::min(scratch.size(), rows.size());
        for (std::size_t r = 0; r < filled; ++r) {
            TPictureCell& cell = rows[r].cells[static_cast<std::size_t>(i)];
            cell.filled = true;
            // The cut stops at a character boundary, so a multi-byte character is never split.
            cell.word = std::string(cutAtCharBoundary(scratch[r].word, size, encoding));
            cell.count = scratch[r].count;
        }
    }
    m_rows = std::move(rows);
    m_open = true;
    return true;
}

// Positions are sorted and deduplicated, then erased from the highest down so an erasure never
// shifts a position still to come: {2, 0, 2} becomes {0, 2}, erasing row 2 and then row 0.
// Out-of-range positions are skipped, and the remaining ids are not renumbered.
void TPictureTable::deleteRows(std::vector<std::size_t> positions) {
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    for (auto it = positions.rbegin(); it != positions.rend(); ++it)
        if (*it < m_rows.size()) m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(*it));
}

std::string TPictureTable::cellText(const TPictureRow& row, int column) {
    if (column <= ColNo || column >= kColumnCount) return {};
    const TPictureCell& cell = row.cells[static_cast<std::size_t>(positionOf(column))];
    if (!cell.filled) return {};
    return isCountColumn(column) ? std::to_string(cell.count) : cell.word;
}

std::int64_t TPictureTable::columnSum(int column) const {
    // No and word columns give 0.
    if (!isCountColumn(column) || column >= kColumnCount) return 0;
    std::int64_t sum = 0;
    // Counts are 32-bit but summed in 64 bits.
    for (const TPictureRow& row : m_rows) {
        const TPictureCell& cell = row.cells[static_cast<std::size_t>(positionOf(column))];
        if (cell.filled) sum += cell.count;
    }
    return sum;
}

}  // namespace corvex
