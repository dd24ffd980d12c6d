/*
 * Builds the collocation sheet and its grid view. fullCount walks every line into a
 * TCollocationNode, turns its sorted entries into rows with 1-based IDs and dictionary flags, and
 * recount later only redoes the range totals from the stored per-position counts. Every change of
 * sort, filter, minimum or rows ends in applyView, which rebuilds m_display (indexes into m_rows)
 * from scratch and orders it. m_rows always stays in ID order; only m_display is sorted.
 */
#include "analysis/CollocationTable.h"

#include <algorithm>
#include <memory>

#include "analysis/CollocationLines.h"
#include "analysis/CollocationNode.h"
#include "analysis/WordDictionary.h"
#include "concordance/Collator.h"
#include "engine/CharTable.h"

namespace corvex {

namespace {

// Largest count over indexes from..to inclusive, with -1 marking a side where the word never
// occurs: counts {0,3,1} give 3, all zeros give -1.
std::int32_t maxOrNone(const std::array<std::int32_t, kPositionCount>& c, int from, int to) {
    std::int32_t best = 0;
    for (int i = from; i <= to; ++i)
        best = std::max(best, c[static_cast<std::size_t>(i)]);
    return best == 0 ? -1 : best;
}

// Sums the k positions on each side of PK. With k = 2 the left total adds PK-1 and PK-2, and the
// right total adds PK+1 and PK+2; Total adds PK itself. Counts outside the range stay stored but
// are left out.
void computeTotals(TCollocationRow& row, TPositionRange range) {
    row.totalLeft = 0;
    row.totalRight = 0;
    for (int n = 1; n <= range.k; ++n) {
        row.totalLeft += row.counts[static_cast<std::size_t>(kPKIndex - n)];
        row.totalRight += row.counts[static_cast<std::size_t>(kPKIndex + n)];
    }
    row.total = row.totalLeft + row.counts[kPKIndex] + row.totalRight;
}

}  // namespace

const char* TCollocationTable::caption(int column) {
    switch (column) {
        case ColNo:
            return "No";
        case ColWord:
            return "Word";
        case ColTotal:
            return "Total";
        case ColTotalLeft:
            return "Total L";
        case ColTotalRight:
            return "Total R";
        case ColExcluded:
            return "ifExcludedWord";
        case ColIncluded:
            return "ifIncludedWord";
        case ColLeftMax:
            return "LeftMax";
        case ColRightMax:
            return "RightMax";
        default:
            // Any other column is taken as a position index, so callers must keep it within the
            // position columns.
            return positionCaption(column - ColPosition);
    }
}

bool TCollocationTable::isCountColumn(int column) {
    // Total, Total L, Total R and the eleven position columns; the flags and maxima have no footer
    // sum.
    return column >= ColTotal && column < ColExcluded;
}

void TCollocationTable::close() {
    // Only the data goes; sort column, filter, minimum frequency and range stay for the next
    // count.
    m_open = false;
    m_rows.clear();
    m_display.clear();
}

bool TCollocationTable::fullCount(const TCollocationLines& lines, TPositionRange range,
                                  const TWordDictionary* inclusion,
                                  const TWordDictionary* exclusion) {
    // With no line the old rows, range and open state are left untouched.
    if (lines.lineCount() <= 0) return false;
    TCollocationNode tree(range);
    std::string folded;
    const TTextEncoding encoding = lines.encoding();
    lines.forEachLine([&](const TPositionValues& values) {
        for (int i = 0; i < kPositionCount; ++i) {
            const std::string_view v = values[static_cast<std::size_t>(i)];
            // An empty word never becomes a row, so it need not be counted at all.
            if (v.empty() || containsKeywordDistance(v)) continue;
            // folded is reused for every word to avoid a fresh allocation each time; words that
            // fold to the same text share one tree entry.
            folded.assign(v);
            foldCountedWord(folded, encoding);
            tree.add(folded, i);
        }
    });

    std::vector<TCollocationRow> rows;
    rows.reserve(tree.size());
    for (const TCollocationNode::TEntry& e : tree.inOrder()) {
        TCollocationRow r;
        // IDs follow the tree's byte order starting at 1, so m_rows is sorted by ID, which the
        // measures' binary search by ID relies on.
        r.id = static_cast<std::int64_t>(rows.size()) + 1;
        // The stored word is cut to kWordSize bytes at a character boundary, while the dictionary
        // checks below use the full folded word.
        r.word = std::string(cutAtCharBoundary(e.word, kWordSize, encoding));
        r.counts = e.counts->positions;
        r.totalLeft = e.counts->totalLeft;
        r.totalRight = e.counts->totalRight;
        r.total = e.counts->total;
        // A null dictionary means none is in use and leaves the flag false.
        r.excluded = exclusion != nullptr && exclusion->contains(e.word);
        r.included = inclusion != nullptr && inclusion->contains(e.word);
        r.leftMax = maxOrNone(r.counts, 0, kPKIndex - 1);
        r.rightMax = maxOrNone(r.counts, kPKIndex + 1, kPositionCount - 1);
        rows.push_back(std::move(r));
    }
    // The rows are replaced only after the whole count is built; the existing sort and filter
    // settings are then applied to the new rows.
    m_rows = std::move(rows);
    m_range = range;
    m_open = true;
    applyView();
    return true;
}

void TCollocationTable::recount(TPositionRange range) {
    // leftMax and rightMax are not recomputed: they cover every side position whatever the range.
    for (TCollocationRow& row : m_rows)
        computeTotals(row, range);
    m_range = range;
    applyView();
}

bool TCollocationTable::sortBy(int column, TSortLanguage language, TTextEncoding encoding) {
    // The No column and out-of-range indexes are refused and leave the current sort unchanged.
    if (column <= ColNo || column >= kColumnCount) return false;
    m_sortColumn = column;
    // Dropping the score makes this column sort replace an earlier sortByScore.
    m_score = nullptr;
    m_language = language;
    m_encoding = encoding;
    applyView();
    return true;
}

void TCollocationTable::sortByScore(int column, TRowScore score) {
    m_sortColumn = column;
    m_score = std::move(score);
    applyView();
}

void TCollocationTable::resetSort() {
    // Total descending, with any score sort dropped; language and encoding stay as they were.
    m_sortColumn = ColTotal;
    m_score = nullptr;
    applyView();
}

void TCollocationTable::setFilter(TSheetFilter filter) {
    m_filter = filter;
    applyView();
}

void TCollocationTable::setMinimumFrequency(std::int64_t minimum) {
    // A negative minimum becomes 0, which shows every row.
    m_minimumFrequency = std::max<std::int64_t>(minimum, 0);
    applyView();
}

bool TCollocationTable::shows(const TCollocationRow& row) const {
    // O is TotalLeft + TotalRight summed in 64 bits; PK counts are left out, so a row seen only at
    // PK is hidden by any minimum of 1 or more.
    if (static_cast<std::int64_t>(row.totalLeft) + row.totalRight < m_minimumFrequency)
        return false;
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

void TCollocationTable::applyView() {
    // Filtering starts from table order, which is word order, so the stable sorts below keep equal
    // rows in word order.
    m_display.clear();
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (shows(m_rows[i])) m_display.push_back(i);
    // Rows stand in word order before the sort, which keeps equal rows in that order.
    if (m_score) {
        // Scores are indexed by table row and computed once per shown row, not on every
        // comparison.
        std::vector<std::optional<double>> scores(m_rows.size());
        for (std::size_t i : m_display)
            scores[i] = m_score(m_rows[i]);
        std::stable_sort(m_display.begin(), m_display.end(), [&](std::size_t a, std::size_t b) {
            const std::optional<double>& va = scores[a];
            const std::optional<double>& vb = scores[b];
            // A value ranks before no value; two rows without a value compare equal. Scores 2.1,
            // none, 3.5 end up as 3.5, 2.1, none.
            if (!va || !vb) return va.has_value() && !vb.has_value();
            return *va > *vb;
        });
    } else if (m_sortColumn == ColWord) {
        // Each shown word is folded as at count time and turned into a collation sort key for the
        // language and encoding.
        TCollator collator(m_language, m_encoding);
        std::vector<std::string> keys(m_rows.size());
        std::string lowered;
        for (std::size_t i : m_display) {
            lowered = m_rows[i].word;
            foldCountedWord(lowered, m_encoding);
            keys[i] = std::string(collator.sortKey(lowered));
        }
        std::stable_sort(m_display.begin(), m_display.end(),
                         [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    } else if (m_sortColumn != ColExcluded && m_sortColumn != ColIncluded) {
        // The flags read as "True"/"False", which are no numbers: every row compares equal.
        const int col = m_sortColumn;
        std::stable_sort(m_display.begin(), m_display.end(), [&](std::size_t a, std::size_t b) {
            // Descending by number; a leftMax or rightMax of -1 sorts below any real count.
            return cellNumber(m_rows[a], col) > cellNumber(m_rows[b], col);
        });
    }
}

void TCollocationTable::deleteDisplayRows(std::vector<std::size_t> positions) {
    // Positions index the grid (m_display), not the table; positions past the grid are ignored and
    // repeats are harmless.
    std::vector<bool> gone(m_rows.size(), false);
    for (std::size_t p : positions)
        if (p < m_display.size()) gone[m_display[p]] = true;
    std::vector<TCollocationRow> kept;
    kept.reserve(m_rows.size());
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (!gone[i]) kept.push_back(std::move(m_rows[i]));
    m_rows = std::move(kept);
    applyView();
}

// Flags read as 1 or 0; No, Word and unknown columns give 0.
std::int64_t TCollocationTable::cellNumber(const TCollocationRow& row, int column) {
    switch (column) {
        case ColTotal:
            return row.total;
        case ColTotalLeft:
            return row.totalLeft;
        case ColTotalRight:
            return row.totalRight;
        case ColExcluded:
            return row.excluded ? 1 : 0;
        case ColIncluded:
            return row.included ? 1 : 0;
        case ColLeftMax:
            return row.leftMax;
        case ColRightMax:
            return row.rightMax;
        default:
            if (column >= ColPosition && column < ColPosition + kPositionCount)
                return row.counts[static_cast<std::size_t>(column - ColPosition)];
            return 0;
    }
}

std::string TCollocationTable::cellText(const TCollocationRow& row, int column) const {
    switch (column) {
        case ColNo:
            return {};
        case ColWord:
            return row.word;
        case ColExcluded:
            return row.excluded ? "True" : "False";
        case ColIncluded:
            return row.included ? "True" : "False";
        default:
            // Every numeric column, the maxima included, is shown as a plain integer, so a maximum
            // of -1 shows as "-1".
            return std::to_string(cellNumber(row, column));
    }
}

std::int64_t TCollocationTable::columnSum(int column) const {
    // Only the rows the grid shows are summed, so the filter and the minimum frequency change the
    // footers.
    std::int64_t sum = 0;
    for (std::size_t i : m_display)
        sum += cellNumber(m_rows[i], column);
    return sum;
}

// Groups digits in threes from the right. For 1234567, lead = 7 % 3 = 1 gives "1", then ",234" and
// ",567", so the result is "1,234,567". For 123456, lead is 3, giving "123,456".
std::string formatCount(std::int64_t value) {
    const bool negative = value < 0;
    std::string digits = std::to_string(negative ? -value : value);
    std::string out;
    const std::size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    out.append(digits, 0, lead);
    for (std::size_t i = lead; i < digits.size(); i += 3) {
        out += ',';
        out.append(digits, i, 3);
    }
    return negative ? "-" + out : out;
}

}  // namespace corvex
