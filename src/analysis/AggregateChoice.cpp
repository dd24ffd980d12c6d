/*
 * Holds the Count Words dialog's choices as plain state and turns them into a count request.
 * Position toggles live in m_on, and every change to them runs updateGroupLooks so the three group
 * looks in m_groupOn follow. From and To move only through setFrom and setTo, which keep From at
 * or before To; request() reads whichever state the current page uses.
 */
#include "analysis/AggregateChoice.h"

#include <algorithm>

namespace corvex {

namespace {

// The indexes of a group: All 0..10, Left 0..4, Right 6..10.
struct TSpan {
    int first;
    int last;
};

// All falls out of the switch to the last return, which spans every position, 0..10; an enum value
// outside the three takes that span too.
TSpan spanOf(TToggleGroup group) {
    switch (group) {
        case TToggleGroup::Left:
            return {0, kPKIndex - 1};
        case TToggleGroup::Right:
            return {kPKIndex + 1, kPositionCount - 1};
        case TToggleGroup::All:
            break;
    }
    return {0, kPositionCount - 1};
}

bool validIndex(int index) {
    return index >= 0 && index < kPositionCount;
}

}  // namespace

const char* TAggregateChoice::caption() const {
    return m_page == TAggregatePage::Pattern ? kPatternCaption : kWordCaption;
}

bool TAggregateChoice::countEnabled() const {
    return m_page == TAggregatePage::Pattern || anyOn();
}

bool TAggregateChoice::isOn(int index) const {
    return validIndex(index) && m_on[static_cast<std::size_t>(index)];
}

bool TAggregateChoice::anyOn() const {
    return std::any_of(m_on.begin(), m_on.end(), [](bool on) { return on; });
}

void TAggregateChoice::toggle(int index) {
    if (!validIndex(index)) return;
    m_on[static_cast<std::size_t>(index)] = !m_on[static_cast<std::size_t>(index)];
    updateGroupLooks();
}

// The look flips before the toggles are set, so a group follows its drawn state: Left drawn on but
// only partly set turns off and clears 0..4. updateGroupLooks then settles the other groups; Left
// set on while Right is already all on makes All look on.
void TAggregateChoice::toggleGroup(TToggleGroup group) {
    bool& look = m_groupOn[static_cast<std::size_t>(group)];
    look = !look;
    const TSpan span = spanOf(group);
    for (int i = span.first; i <= span.last; ++i)
        m_on[static_cast<std::size_t>(i)] = look;
    updateGroupLooks();
}

bool TAggregateChoice::groupLooksOn(TToggleGroup group) const {
    return m_groupOn[static_cast<std::size_t>(group)];
}

void TAggregateChoice::updateGroupLooks() {
    for (TToggleGroup group : {TToggleGroup::All, TToggleGroup::Left, TToggleGroup::Right}) {
        const TSpan span = spanOf(group);
        int on = 0;
        for (int i = span.first; i <= span.last; ++i)
            on += m_on[static_cast<std::size_t>(i)] ? 1 : 0;
        bool& look = m_groupOn[static_cast<std::size_t>(group)];
        if (on == span.last - span.first + 1) look = true;
        if (on == 0) look = false;
    }
}

void TAggregateChoice::setFrom(int index) {
    if (!validIndex(index)) return;
    // From 8 with To 5 moves To to 8, keeping From..To a span of at least one position.
    m_from = index;
    if (m_to < m_from) m_to = m_from;
}

void TAggregateChoice::setTo(int index) {
    if (!validIndex(index)) return;
    m_to = index;
    if (m_from > m_to) m_from = m_to;
}

TCountRequest TAggregateChoice::request() const {
    TCountRequest r;
    if (m_page == TAggregatePage::Pattern) {
        r.kind = TCountKind::Pattern;
        for (int i = m_from; i <= m_to; ++i)
            r.positions.push_back(i);
        return r;
    }
    r.kind = TCountKind::Word;
    for (int i = 0; i < kPositionCount; ++i)
        if (m_on[static_cast<std::size_t>(i)]) r.positions.push_back(i);
    r.dictionaries = m_dictionaries;
    return r;
}

}  // namespace corvex
