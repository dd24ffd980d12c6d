#include "analysis/CollocationMeasures.h"

#include <algorithm>

#include "analysis/CollocationTable.h"
#include "analysis/CorpusWordList.h"
#include "search/HitTable.h"

namespace corvex {

std::int64_t TCollocationMeasures::frequencyOf(const TCorpusWordList& foldedList,
                                               std::string_view word) {
    if (word.size() == THitTable::kCollocateSize) return foldedList.prefixFrequency(word);
    // A collocate is cut to its field at a character boundary, so one cut from a longer word may
    // be a few bytes short of the size (one byte in Shift-JIS, up to three in UTF-8). A word that
    // long that the list does not hold whole stands for the words it begins.
    const std::int64_t whole = foldedList.frequency(word);
    if (whole == 0 && word.size() + 3 >= THitTable::kCollocateSize)
        return foldedList.prefixFrequency(word);
    return whole;
}

void TCollocationMeasures::compute(const TCollocationTable& sheet, std::int64_t lineCount,
                                   const TCorpusWordList& foldedList) {
    m_rows.clear();
    m_corpusSize = foldedList.total();
    const int span = 2 * sheet.range().k;
    m_rows.reserve(sheet.rows().size());
    for (const TCollocationRow& row : sheet.rows()) {
        TRowMeasures m;
        m.id = row.id;
        m.observed = static_cast<std::int64_t>(row.totalLeft) + row.totalRight;
        m.corpusFrequency = frequencyOf(foldedList, row.word);
        // The keyword is no collocate of itself: its own row (a count at PK) gets no measures.
        if (row.counts[kPKIndex] == 0)
            m.scores =
                associationScores({m.observed, lineCount, span, m.corpusFrequency, m_corpusSize});
        m_rows.push_back(m);
    }
    std::sort(m_rows.begin(), m_rows.end(),
              [](const TRowMeasures& a, const TRowMeasures& b) { return a.id < b.id; });
}

void TCollocationMeasures::clear() {
    m_rows.clear();
    m_corpusSize = 0;
}

const TCollocationMeasures::TRowMeasures* TCollocationMeasures::find(std::int64_t rowId) const {
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), rowId,
                               [](const TRowMeasures& m, std::int64_t id) { return m.id < id; });
    return it != m_rows.end() && it->id == rowId ? &*it : nullptr;
}

std::vector<std::size_t> TCollocationMeasures::orderBy(const TCollocationTable& sheet,
                                                       TMeasure measure) const {
    const std::vector<std::size_t>& display = sheet.display();
    std::vector<std::size_t> positions(display.size());
    std::vector<const std::optional<double>*> values(display.size());
    static const std::optional<double> kNone;
    for (std::size_t p = 0; p < display.size(); ++p) {
        positions[p] = p;
        const TRowMeasures* m = find(sheet.rows()[display[p]].id);
        values[p] = m != nullptr ? &m->scores[measure] : &kNone;
    }
    std::stable_sort(positions.begin(), positions.end(), [&](std::size_t a, std::size_t b) {
        const std::optional<double>& va = *values[a];
        const std::optional<double>& vb = *values[b];
        if (!va || !vb) return va.has_value() && !vb.has_value();
        return *va > *vb;
    });
    return positions;
}

}  // namespace corvex
