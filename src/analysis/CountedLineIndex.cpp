/*
 * Records, for each hit line a count reads, the word index at every position, keyed as the count
 * keys it. It then answers which lines hold a word, or how many positions do.
 * TRecorder::forEachHit clears the index and passes every row to add() before the count's own
 * visitor sees it. add() interns each key in m_words, so lines hold small integers. linesOf() and
 * occurrences() look a word up once and then scan every line.
 */
#include "analysis/CountedLineIndex.h"

#include <algorithm>

#include "analysis/CollocationTable.h"
#include "analysis/PictureTable.h"

namespace corvex {

void TCountedLineIndex::TRecorder::forEachHit(const THitVisitor& visit) const {
    // Clearing first means each read replaces whatever an earlier read recorded.
    m_into.begin();
    const TTextEncoding encoding = m_lines.encoding();
    m_lines.forEachHit([&](const THitRow& row) {
        m_into.add(row, encoding);
        visit(row);
    });
}

void TCountedLineIndex::clear() {
    m_lines.clear();
    m_words.clear();
}

void TCountedLineIndex::begin() {
    clear();
}

// Returns an empty key for an empty value, or for a keyword-distance value at a position the rule
// leaves out; add() stores no word for an empty key. The cut respects character boundaries, and
// the picture cuts its 4R position (PK + 4) shorter.
std::string TCountedLineIndex::keyOf(std::string_view value, int position,
                                     TTextEncoding encoding) const {
    if (value.empty()) return {};
    if ((m_rule == TRule::Sheet || position == kPKIndex) && containsKeywordDistance(value))
        return {};
    std::string folded(value);
    foldCountedWord(folded, encoding);
    std::size_t size = TCollocationTable::kWordSize;
    if (m_rule == TRule::Picture)
        size = position == kPKIndex + 4 ? TPictureTable::kWord4RSize : TPictureTable::kWordSize;
    return std::string(cutAtCharBoundary(folded, size, encoding));
}

void TCountedLineIndex::add(const THitRow& row, TTextEncoding encoding) {
    TLine line;
    line.hitId = row.id;
    const TPositionValues values = positionValues(row);
    for (int i = 0; i < kPositionCount; ++i) {
        std::int32_t& slot = line.words[static_cast<std::size_t>(i)];
        slot = -1;
        std::string key = keyOf(values[static_cast<std::size_t>(i)], i, encoding);
        if (key.empty()) continue;
        // next is the map size before insertion. try_emplace keeps the index of a key already
        // known, so distinct keys get 0, 1, 2 in the order first seen.
        const auto next = static_cast<std::int32_t>(m_words.size());
        slot = m_words.try_emplace(std::move(key), next).first->second;
    }
    m_lines.push_back(line);
}

// A word no line was keyed under gives -1, and its callers then return nothing.
std::int32_t TCountedLineIndex::wordIndex(std::string_view word) const {
    const auto it = m_words.find(std::string(word));
    return it == m_words.end() ? -1 : it->second;
}

std::vector<std::int64_t> TCountedLineIndex::linesOf(std::string_view word,
                                                     const std::vector<int>& positions) const {
    std::vector<std::int64_t> ids;
    const std::int32_t w = wordIndex(word);
    if (w < 0) return ids;
    for (const TLine& line : m_lines) {
        // any_of stops at the first matching position, so a line holding the word at two requested
        // positions is listed once. Positions outside 0..kPositionCount-1 are ignored.
        const bool hit = std::any_of(positions.begin(), positions.end(), [&](int p) {
            return p >= 0 && p < kPositionCount && line.words[static_cast<std::size_t>(p)] == w;
        });
        if (hit) ids.push_back(line.hitId);
    }
    return ids;
}

// Counts every matching position. Example: a word at both 1L and 1R of one line, asked for at {1L,
// 1R}, gives one line from linesOf() but 2 here. A position listed twice also counts twice.
std::int64_t TCountedLineIndex::occurrences(std::string_view word,
                                            const std::vector<int>& positions) const {
    std::int64_t n = 0;
    const std::int32_t w = wordIndex(word);
    if (w < 0) return 0;
    for (const TLine& line : m_lines)
        for (int p : positions)
            if (p >= 0 && p < kPositionCount && line.words[static_cast<std::size_t>(p)] == w) ++n;
    return n;
}

// A position column maps to its offset from ColPosition. The total columns walk the range, keeping
// only left or only right positions for Total L and Total R. Any other column gives no positions.
std::vector<int> TCountedLineIndex::sheetPositions(int column, TPositionRange range) {
    using TCol = TCollocationTable::TColumn;
    std::vector<int> positions;
    if (column >= TCol::ColPosition && column < TCol::ColPosition + kPositionCount) {
        positions.push_back(column - TCol::ColPosition);
    } else if (column == TCol::ColTotal || column == TCol::ColTotalLeft ||
               column == TCol::ColTotalRight) {
        for (int i = range.lowest(); i <= range.highest(); ++i) {
            const bool take = column == TCol::ColTotal ||
                              (column == TCol::ColTotalLeft && isLeftPosition(i)) ||
                              (column == TCol::ColTotalRight && isRightPosition(i));
            if (take) positions.push_back(i);
        }
    }
    return positions;
}

std::string countLinesText(std::int64_t lines, std::int64_t occurrences) {
    std::string text = std::to_string(lines) + (lines == 1 ? " line" : " lines");
    // Occurrences are shown only when they exceed the lines. Example: 2 and 3 give "2 lines (3
    // occurrences)".
    if (occurrences > lines)
        text += " (" + std::to_string(occurrences) +
                (occurrences == 1 ? " occurrence)" : " occurrences)");
    return text;
}

}  // namespace corvex
