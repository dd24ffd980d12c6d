/*
 * Holds the eleven word-position toggles and three group toggles of the Mark Words dialog, and
 * maps chosen positions to grid columns. Every toggle, of a position or a group, ends in
 * updateGroups. That step only lowers a group whose positions are all on, or raises one whose
 * positions are all off, so a partly filled group keeps its last state. markSlots needs no toggle
 * object: it reads a positions array and asks the caller for each field's column.
 */
#include "concordance/MarkToggles.h"

#include <algorithm>
#include <string>

namespace corvex {

namespace {

// Indexed like the positions, so index 5 (kPK) is the primary keyword.
constexpr const char* kCaptions[TMarkToggles::kPositions] = {"5L", "4L", "3L", "2L", "1L", "PK",
                                                             "1R", "2R", "3R", "4R", "5R"};

// The positions of a group: [first, last).
std::pair<std::size_t, std::size_t> groupRange(TMarkToggles::TGroup group) {
    // Left covers 0..4 and Right covers 6..10; PK belongs only to All, so toggling Left or Right
    // never changes it.
    switch (group) {
        case TMarkToggles::TGroup::Left:
            return {0, TMarkToggles::kPK};
        case TMarkToggles::TGroup::Right:
            return {TMarkToggles::kPK + 1, TMarkToggles::kPositions};
        case TMarkToggles::TGroup::All:
            break;
    }
    return {0, TMarkToggles::kPositions};
}

}  // namespace

const char* TMarkToggles::positionCaption(std::size_t position) {
    return position < kPositions ? kCaptions[position] : "";
}

const char* TMarkToggles::groupCaption(TGroup group) {
    switch (group) {
        case TGroup::Left:
            return "Left";
        case TGroup::Right:
            return "Right";
        case TGroup::All:
            break;
    }
    return "All";
}

bool TMarkToggles::markEnabled() const {
    return std::any_of(m_positions.begin(), m_positions.end(), [](bool on) { return on; });
}

void TMarkToggles::togglePosition(std::size_t i) {
    if (i >= kPositions) return;
    m_positions[i] = !m_positions[i];
    updateGroups();
}

void TMarkToggles::toggleGroup(TGroup group) {
    // The new state inverts the group's shown state, not its positions: if Left is lowered and the
    // user then switches 1L off, Left stays lowered, so the next click raises it and clears all
    // five.
    const bool on = !groupDown(group);
    m_groups[static_cast<std::size_t>(group)] = on;
    const auto [first, last] = groupRange(group);
    for (std::size_t i = first; i < last; ++i)
        m_positions[i] = on;
    updateGroups();
}

void TMarkToggles::updateGroups() {
    for (TGroup g : {TGroup::Left, TGroup::Right, TGroup::All}) {
        const auto [first, last] = groupRange(g);
        const auto on = static_cast<std::size_t>(
            std::count(m_positions.begin() + static_cast<std::ptrdiff_t>(first),
                       m_positions.begin() + static_cast<std::ptrdiff_t>(last), true));
        // A partial count leaves the flag alone; with PK alone on, All sees 1 of 11 and keeps its
        // state.
        if (on == last - first) m_groups[static_cast<std::size_t>(g)] = true;
        if (on == 0) m_groups[static_cast<std::size_t>(g)] = false;
    }
}

std::array<TMarkSlot, TMarkToggles::kPositions> markSlots(
    const std::array<bool, TMarkToggles::kPositions>& positions,
    const std::function<int(std::string_view field)>& columnOf) {
    std::array<TMarkSlot, TMarkToggles::kPositions> slots{};
    std::size_t next = 0;
    for (std::size_t i = 0; i < TMarkToggles::kPositions; ++i) {
        if (!positions[i]) continue;
        // Slots are packed: with 3L and 2R chosen, slot 0 gets 3L's columns, slot 1 gets 2R's, and
        // slots 2..10 stay -1.
        TMarkSlot& slot = slots[next++];
        if (i == TMarkToggles::kPK) {
            slot.wordColumn = columnOf("PrimaryKeyword");
            slot.startPosColumn = 100;
            continue;
        }
        // The index becomes a distance from PK: i = 2 gives Collocate3L and i = 8 gives
        // Collocate3R; the start column's field is that name plus StartPos.
        const std::string field =
            std::string("Collocate") + (i < TMarkToggles::kPK
                                            ? std::to_string(TMarkToggles::kPK - i) + "L"
                                            : std::to_string(i - TMarkToggles::kPK) + "R");
        slot.wordColumn = columnOf(field);
        slot.startPosColumn = columnOf(field + "StartPos");
    }
    return slots;
}

}  // namespace corvex
