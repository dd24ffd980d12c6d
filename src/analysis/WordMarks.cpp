/*
 * Builds the word-mark table: for each hit row, the first chosen position whose word matches a
 * pattern, with that word's start offset. markPositions turns position numbers into TMarkPosition
 * records, and expression joins items into one anchored pattern. mark fills the table from either
 * a row vector or a row callback. find looks rows up by result id, by bisection while the rows
 * arrived in ascending id order.
 */
#include "analysis/WordMarks.h"

#include <algorithm>

#include "analysis/WordPositions.h"
#include "engine/StringMatcher.h"

namespace corvex {

namespace {

std::int64_t startOffset(const THitRow& row, int position) {
    // Left positions count outward from the keyword: position kPKIndex - 1 reads
    // collocateLStartPos[0] and kPKIndex - 2 reads index 1; right positions mirror this in
    // collocateRStartPos.
    if (position == kPKIndex) return TWordMarks::kPrimaryKeywordStart;
    if (position < kPKIndex)
        return row.collocateLStartPos[static_cast<std::size_t>(kPKIndex - position - 1)];
    return row.collocateRStartPos[static_cast<std::size_t>(position - kPKIndex - 1)];
}

}  // namespace

std::vector<TMarkPosition> TWordMarks::markPositions(const std::vector<int>& positions) {
    std::vector<TMarkPosition> out;
    for (int p : positions) {
        // Out-of-range numbers are dropped silently; order and repeats are kept as given.
        if (p < 0 || p >= kPositionCount) continue;
        out.push_back({p, p == kPKIndex
                              ? std::string()
                              : std::string("Collocate") + positionCaption(p) + "StartPos"});
    }
    return out;
}

std::string TWordMarks::expression(const std::vector<std::string>& items) {
    // {"a"} gives "^a$", {"a", "b"} gives "^(a|b)$", and an empty list gives "^()$".
    if (items.size() == 1) return "^" + items.front() + "$";
    std::string joined;
    for (const auto& item : items)
        joined += (joined.empty() ? "" : "|") + item;
    return "^(" + joined + ")$";
}

void TWordMarks::mark(const std::vector<THitRow>& rows, const std::vector<TMarkPosition>& positions,
                      std::string_view pattern, bool fold, TTextEncoding encoding) {
    mark(
        [&](const TRowVisitor& visit) {
            for (const THitRow& row : rows)
                visit(row);
        },
        positions, pattern, fold, encoding);
}

void TWordMarks::mark(const std::function<void(const TRowVisitor&)>& forEachRow,
                      const std::vector<TMarkPosition>& positions, std::string_view pattern,
                      bool fold, TTextEncoding encoding) {
    // The table is cleared before the pattern is set, so a pattern that fails to parse leaves it
    // empty.
    clear();
    // Read by the characters of the encoding: a Latin-1 "caf\xE9|x" is café or x (read by the
    // double-byte rule 0xE9 0x7C would be one character).
    TStringMatcher matcher(TStringMatcher::readingOf(encoding));
    matcher.setRegExp(pattern);
    std::string value;
    forEachRow([&](const THitRow& row) {
        const TPositionValues values = positionValues(row);
        for (const TMarkPosition& p : positions) {
            // The buffer is reused across positions and rows; folding applies the same rule as the
            // counted words.
            value.assign(values[static_cast<std::size_t>(p.position)]);
            if (fold) foldCountedWord(value, encoding);
            if (!matcher.match(value)) continue;
            // Any id not above the previous one, a repeat included, switches find to a linear
            // scan.
            if (!m_rows.empty() && m_rows.back().resultId >= row.id) m_sorted = false;
            m_rows.push_back({row.id, p.position, startOffset(row, p.position)});
            // Only the first matching position of a row is recorded.
            break;
        }
    });
}

const TMarkWord* TWordMarks::find(std::int64_t resultId) const {
    if (m_sorted) {
        const auto it =
            std::lower_bound(m_rows.begin(), m_rows.end(), resultId,
                             [](const TMarkWord& m, std::int64_t id) { return m.resultId < id; });
        return it != m_rows.end() && it->resultId == resultId ? &*it : nullptr;
    }
    // When the rows are unsorted, the first row with the id wins.
    for (const auto& m : m_rows)
        if (m.resultId == resultId) return &m;
    return nullptr;
}

}  // namespace corvex
