#pragma once

#include <array>
#include <cstdint>

#include "analysis/AggregateTable.h"
#include "analysis/WordDictionary.h"
#include "analysis/WordPositions.h"

namespace corvex {

// The pages of the Count Words dialog, in the order of its tree.
enum class TAggregatePage { Word, Dictionary, Pattern };
// The group toggles of the "Word" page.
enum class TToggleGroup { All, Left, Right };

// What the Count Words dialog decides, without its window: the eleven position toggles and the
// three group toggles of the "Word" page, the four dictionary controls, the From and To
// positions of the "Pattern" page, the page shown, and the request "Coun&t" makes.
//
// The dictionary controls start from the saved choice, so a count made without a visit to the
// "Dictionary" page keeps the dictionaries saved before (the page shows the same values when
// visited).
class TAggregateChoice {
  public:
    // 0x00BBGGRR colours of the toggles: an "on" toggle and the From button RGB (128, 128, 192)
    // with a white label, the To button RGB (66, 136, 120), the others silver with a black label.
    static constexpr std::int32_t kOnColor = 0xC08080;
    static constexpr std::int32_t kToColor = 0x788842;
    static constexpr std::int32_t kOffColor = 0xC0C0C0;
    static constexpr std::int32_t kOnLabelColor = 0xFFFFFF;
    static constexpr std::int32_t kOffLabelColor = 0x000000;

    static constexpr const char* kWordCaption = "Count Words";
    static constexpr const char* kPatternCaption = "Count Patterns";

    explicit TAggregateChoice(TDictionaryChoice saved = {}) : m_dictionaries(std::move(saved)) {}

    TAggregatePage page() const { return m_page; }
    void selectPage(TAggregatePage page) { m_page = page; }
    // "Count Words" on the "Word" and "Dictionary" pages, "Count Patterns" on "Pattern".
    const char* caption() const;
    // "Coun&t": on the "Pattern" page always; elsewhere while some position is on.
    bool countEnabled() const;

    // --- "Word" page ---
    bool isOn(int index) const;
    // Flips a position toggle.
    void toggle(int index);
    // Flips the group toggle and sets every toggle of its group to its new state.
    void toggleGroup(TToggleGroup group);
    // Whether a group toggle is drawn on: on when its whole group is on, off when none is; a
    // partly selected group keeps its previous look.
    bool groupLooksOn(TToggleGroup group) const;
    bool anyOn() const;

    // --- "Dictionary" page ---
    TDictionaryChoice& dictionaries() { return m_dictionaries; }
    const TDictionaryChoice& dictionaries() const { return m_dictionaries; }

    // --- "Pattern" page: From never lies after To ---
    int from() const { return m_from; }
    int to() const { return m_to; }
    // A From after To moves To along.
    void setFrom(int index);
    // A To before From moves From along.
    void setTo(int index);

    // "Coun&t": on the "Word" or "Dictionary" page a word count over the toggles that are on,
    // in position order, with the dictionary controls; on the "Pattern" page a pattern count
    // over From..To (the dictionary choice is not part of it and stays as it was).
    TCountRequest request() const;

  private:
    void updateGroupLooks();

    TAggregatePage m_page = TAggregatePage::Word;
    std::array<bool, kPositionCount> m_on{};
    std::array<bool, 3> m_groupOn{};
    TDictionaryChoice m_dictionaries;
    int m_from = kPKIndex;
    int m_to = kPKIndex;
};

}  // namespace corvex
