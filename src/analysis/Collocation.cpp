/*
 * Keeps the sheet and picture tables current: makeSheet picks a full count or a range-only
 * recount, makePicture rebuilds only when the picture is stale or N changed, and reset closes
 * both. The validity flags, the last N and the dictionary names the sheet was counted with carry
 * over between calls.
 */
#include "analysis/Collocation.h"

#include "analysis/CollocationLines.h"
#include "analysis/WordDictionary.h"

namespace corvex {

void TCollocation::reset() {
    m_sheetValid = false;
    m_pictureValid = false;
    m_sheet.close();
    m_picture.close();
}

bool TCollocation::makeSheet(const TCollocationLines& lines, const TCollocationChoices& choices,
                             const std::filesystem::path& programFolder) {
    const std::string inclusionName = choices.inclusionInUse();
    const std::string exclusionName = choices.exclusionInUse();
    // A sheet counted with other dictionaries holds stale included/excluded flags, so it must be
    // counted again.
    if (inclusionName != m_countedInclusion || exclusionName != m_countedExclusion)
        m_sheetValid = false;
    if (m_sheetValid && m_sheet.isOpen()) {
        m_sheet.resetSort();
        m_sheet.recount(choices.sheetRange);
        return false;
    }
    // Both sets are read before the table is touched, so an unreadable file changes nothing.
    const TWordSets sets(choices, programFolder);
    m_sheet.resetSort();
    const bool counted =
        m_sheet.fullCount(lines, choices.sheetRange, sets.inclusion(), sets.exclusion());
    if (counted) {
        m_countedInclusion = inclusionName;
        m_countedExclusion = exclusionName;
    }
    // Marked current even when no line was counted; the table then stays closed, and the isOpen
    // test above still sends the next call to a full count.
    m_sheetValid = true;
    return counted;
}

bool TCollocation::makePicture(const TCollocationLines& lines, int wordCount) {
    if (wordCount != m_currentN) {
        m_pictureValid = false;
        m_currentN = wordCount;
    }
    bool built = false;
    if (!m_pictureValid) built = m_picture.build(lines, m_currentN);
    m_pictureValid = true;
    return built;
}

}  // namespace corvex
