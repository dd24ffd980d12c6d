/*
 * Counts words or patterns over the collocation lines into a TWordNode tree, fills the base table
 * from it, then resets the view in afterCount: Show All, no ticks, sorted by count. run picks the
 * count and which dictionary filters are offered; m_encoding, set by each count, is what
 * sortByPattern later folds with.
 */
#include "analysis/AggregateTable.h"

#include <algorithm>

#include "analysis/CollocationLines.h"
#include "analysis/WordNode.h"
#include "analysis/WordPositions.h"
#include "common/CorpusText.h"

namespace corvex {

bool TAggregateTable::run(const TCountRequest& request, const TCollocationLines& lines,
                          const std::filesystem::path& programFolder) {
    if (lines.lineCount() <= 0) {
        // Counts of lines that are gone would stand for nothing.
        reset();
        return true;
    }
    if (request.kind == TCountKind::Pattern) return patternCount(lines, request.positions);
    // The sets are built before any member changes, so anything thrown while loading them leaves
    // the previous count and its filters in place.
    const TWordSets sets(request.dictionaries, programFolder);
    if (!wordCount(lines, request.positions, sets)) return false;
    // The filter items follow the use boxes of the request.
    m_useInclusion = request.dictionaries.useInclusion;
    m_useExclusion = request.dictionaries.useExclusion;
    return true;
}

bool TAggregateTable::wordCount(const TCollocationLines& lines, const std::vector<int>& positions,
                                const TWordSets& sets) {
    if (lines.lineCount() <= 0) return false;
    TWordNode tree;
    std::string folded;
    const TTextEncoding encoding = lines.encoding();
    m_encoding = encoding;
    // Positions are taken in the request's order: with positions {3, 4, 6} and "Keyword Distance"
    // at position 4, position 3 is counted for that line and 6 is not.
    lines.forEachLine([&](const TPositionValues& values) {
        for (int index : positions) {
            if (index < 0 || index >= kPositionCount) continue;
            const std::string_view v = values[static_cast<std::size_t>(index)];
            if (v.empty()) continue;
            if (containsKeywordDistance(v)) break;
            folded.assign(v);
            foldCountedWord(folded, encoding);
            tree.add(folded);
        }
    });
    fill(tree, &sets);
    afterCount(TCountKind::Word, sets.inclusion() != nullptr, sets.exclusion() != nullptr);
    return true;
}

bool TAggregateTable::patternCount(const TCollocationLines& lines,
                                   const std::vector<int>& positions) {
    if (lines.lineCount() <= 0) return false;
    TWordNode tree;
    std::string pattern;
    const TTextEncoding encoding = lines.encoding();
    m_encoding = encoding;
    // An out-of-range index, an empty value or "Keyword Distance" returns from the lambda and
    // drops the whole line; values "the", "cat", "sat" at positions 4..6 add the one pattern "the
    // cat sat", folded after joining.
    lines.forEachLine([&](const TPositionValues& values) {
        pattern.clear();
        for (int index : positions) {
            if (index < 0 || index >= kPositionCount) return;
            const std::string_view v = values[static_cast<std::size_t>(index)];
            if (v.empty() || containsKeywordDistance(v)) return;
            if (!pattern.empty()) pattern += ' ';
            pattern += v;
        }
        if (pattern.empty()) return;
        foldCountedWord(pattern, encoding);
        tree.add(pattern);
    });
    // fill gets no dictionary sets and afterCount turns both use flags off, so after a pattern
    // count only Show All is available.
    fill(tree, nullptr);
    afterCount(TCountKind::Pattern, false, false);
    return true;
}

void TAggregateTable::afterCount(TCountKind kind, bool useInclusion, bool useExclusion) {
    m_kind = kind;
    m_useInclusion = kind == TCountKind::Word && useInclusion;
    m_useExclusion = kind == TCountKind::Word && useExclusion;
    m_filter = TSheetFilter::All;
    m_marked = 0;
    sortByCount();
}

void TAggregateTable::reset() {
    close();
    m_filter = TSheetFilter::All;
    m_useInclusion = false;
    m_useExclusion = false;
    m_marked = 0;
}

bool TAggregateTable::filterAvailable(TSheetFilter filter) const {
    switch (filter) {
        case TSheetFilter::All:
            return true;
        case TSheetFilter::OnlyIncluded:
        case TSheetFilter::AllExceptIncluded:
            return m_useInclusion;
        case TSheetFilter::OnlyExcluded:
        case TSheetFilter::AllExceptExcluded:
            return m_useExclusion;
    }
    return false;
}

bool TAggregateTable::setFilter(TSheetFilter filter) {
    if (!isOpen() || !filterAvailable(filter)) return false;
    m_filter = filter;
    applyView();
    return true;
}

// Decides a row's visibility under m_filter from its included and excluded flags; under Show All
// every row passes.
bool TAggregateTable::passes(const TCountRow& row) const {
    switch (m_filter) {
        case TSheetFilter::All:
            return true;
        case TSheetFilter::OnlyIncluded:
            return row.included;
        case TSheetFilter::OnlyExcluded:
            return row.excluded;
        case TSheetFilter::AllExceptIncluded:
            return !row.included;
        case TSheetFilter::AllExceptExcluded:
            return !row.excluded;
    }
    return true;
}

void TAggregateTable::sortByPattern() {
    // Ignoring case by characters: a trail byte folded would order a character as another.
    const TTextEncoding encoding = m_encoding;
    sortByItem([encoding](std::string_view a, std::string_view b) {
        return compareFolded(a, b, encoding);
    });
}

bool TAggregateTable::setCheck(std::size_t position, bool on) {
    // position indexes the grid as displayed, after filter and sort; display() maps it to the row
    // it shows.
    if (position >= display().size()) return false;
    TCountRow& row = mutableRows()[display()[position]];
    // Setting a tick to the state it already has returns true without touching m_marked, so the
    // count cannot drift; with 100 ticked the 101st is refused, while unticking is always allowed.
    if (row.check == on) return true;
    if (on && m_marked >= kMaxMarkedItems) return false;
    row.check = on;
    m_marked += on ? 1 : -1;
    return true;
}

void TAggregateTable::clearAllMarks() {
    // Clears rows hidden by the filter too, which is why m_marked can be zeroed outright.
    for (TCountRow& row : mutableRows())
        row.check = false;
    m_marked = 0;
}

std::string TAggregateTable::copySelected(const std::vector<std::size_t>& selected) const {
    if (selected.empty()) return {};
    std::vector<std::size_t> inGridOrder = selected;
    // Sorting makes the copy follow the grid order whatever order the items were selected in.
    std::sort(inGridOrder.begin(), inGridOrder.end());
    return copyText(itemCaption(), inGridOrder, true);
}

std::string TAggregateTable::copyAll() const {
    return copyText(itemCaption(), allPositions(), true);
}

}  // namespace corvex
