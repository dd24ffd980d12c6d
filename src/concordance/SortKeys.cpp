/*
 * Applies the TSortKeys rules to its three-key array, using the SortKey.cpp tables for stepping,
 * presets and collocate tests.
 */
#include "concordance/SortKeys.h"

namespace corvex {

void TSortKeys::reset() {
    m_keys = {TSortKey::OccurrenceOrder, TSortKey::None, TSortKey::None};
}

bool TSortKeys::setKey(int level, TSortKey key) {
    // setKeys ignores this refusal, so a key array with None first would leave the old primary key
    // in place.
    if (level == 0 && key == TSortKey::None) return false;
    m_keys[level] = key;
    return true;
}

void TSortKeys::setKeys(const std::array<TSortKey, 3>& keys) {
    for (int level = 0; level < kLevels; ++level)
        setKey(level, keys[level]);
}

bool TSortKeys::captionGrey(int level) const {
    // The primary caption (level 0) is never grey.
    if (level == 1) return m_keys[1] == m_keys[0];
    if (level == 2) return m_keys[2] == m_keys[0] || m_keys[2] == m_keys[1];
    return false;
}

bool TSortKeys::step(int level, TStepDirection direction) {
    auto next = stepSortKey(m_keys[level], direction);
    if (!next) return false;
    m_keys[level] = *next;
    return true;
}

bool TSortKeys::applyPreset(std::string_view caption) {
    const TSortPreset* p = findSortPreset(caption);
    if (!p) return false;
    setKeys(p->keys);
    return true;
}

bool TSortKeys::caseToggleResorts() const {
    const TSortKey k = m_keys[0];
    // collocateOffset is nonzero only for 1L..5L and 1R..5R.
    return k == TSortKey::OccurrenceOrder || k == TSortKey::PrimaryKeyword ||
           collocateOffset(k) != 0;
}

}  // namespace corvex
