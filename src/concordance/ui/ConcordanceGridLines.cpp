/*
 * Presents the concordance grid's hits to collocation and word counts through the model: no lines
 * while the model is closed, otherwise each row's hit in display order, rows without a hit
 * skipped.
 */
#include "concordance/ui/ConcordanceGridLines.h"

#include "concordance/ui/ConcordanceModel.h"

namespace corvex {

std::int64_t TConcordanceGridLines::lineCount() const {
    return m_model.isOpen() ? m_model.hitCount() : 0;
}

void TConcordanceGridLines::forEachHit(const THitVisitor& visit) const {
    if (!m_model.isOpen()) return;
    const int rows = m_model.rowCount();
    for (int r = 0; r < rows; ++r)
        if (const THitRow* hit = m_model.hit(r)) visit(*hit);
}

TTextEncoding TConcordanceGridLines::encoding() const {
    return m_model.encoding();
}

}  // namespace corvex
