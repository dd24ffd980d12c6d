#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

namespace corvex {

// The toggles of the Mark Words dialog: eleven word positions 5L … 1L, PK, 1R … 5R (indexes 0
// to 10) and the group toggles Left (5L–1L), Right (1R–5R) and All (all eleven).
//
// A group toggle sets every position of its group to its own new state. After every toggle each
// group is brought up to date: lowered when all of its positions are on, flat when none is on,
// and left as it was in between. "&Mark" is enabled while at least one position is on.
class TMarkToggles {
  public:
    static constexpr std::size_t kPositions = 11;
    static constexpr std::size_t kPK = 5;
    enum class TGroup { Left, Right, All };

    static const char* positionCaption(std::size_t position);  // "5L" … "PK" … "5R"
    static const char* groupCaption(TGroup group);             // "Left", "Right", "All"

    bool position(std::size_t i) const { return m_positions[i]; }
    const std::array<bool, kPositions>& positions() const { return m_positions; }
    bool groupDown(TGroup group) const { return m_groups[static_cast<std::size_t>(group)]; }
    bool markEnabled() const;

    void togglePosition(std::size_t i);
    void toggleGroup(TGroup group);

  private:
    void updateGroups();

    std::array<bool, kPositions> m_positions{};
    std::array<bool, 3> m_groups{};
};

// One chosen position as the caller's grid sees it: the column of its word field and the column
// of its start-position field (100 for PK, which has none). Unused slots hold -1.
struct TMarkSlot {
    int wordColumn = -1;
    int startPosColumn = -1;
    friend bool operator==(const TMarkSlot&, const TMarkSlot&) = default;
};

// The chosen positions in order 5L … 5R, filled from the first slot; `columnOf` gives the
// caller's column of a field ("Collocate5L", "Collocate5LStartPos", "PrimaryKeyword", …).
std::array<TMarkSlot, TMarkToggles::kPositions> markSlots(
    const std::array<bool, TMarkToggles::kPositions>& positions,
    const std::function<int(std::string_view field)>& columnOf);

}  // namespace corvex
