#pragma once

#include <array>
#include <string_view>

#include "concordance/SortKey.h"

namespace corvex {

// The sort state of a result panel: three keys (primary, secondary, third), the sort language
// and the case flag, with the rules the key buttons and menus follow. The panel binds a key
// by calling setKey/step/applyPreset and then sorts; captions, grey captions, ticks and arrow
// states are read back from here.
//
// Until the user chooses a language the comparison uses English (the item the menu shows
// ticked), so that an order never depends on the machine's locale.
class TSortKeys {
  public:
    static constexpr int kLevels = 3;

    TSortKeys() { reset(); }

    // Occurrence Order / None / None; language and case flag are left as they are (they are
    // not part of a document).
    void reset();

    TSortKey key(int level) const { return m_keys[level]; }
    const std::array<TSortKey, 3>& keys() const { return m_keys; }
    // None is refused for the primary key (it has no such item); false when refused.
    bool setKey(int level, TSortKey key);
    void setKeys(const std::array<TSortKey, 3>& keys);

    // Button caption ("OO", "PK", "1L", ...).
    const char* caption(int level) const { return sortKeyInfo(m_keys[level]).caption; }
    // The secondary caption is grey while it equals the primary key; the third while it
    // equals the primary or the secondary key.
    bool captionGrey(int level) const;
    // The left arrow is disabled while the key is 5L, the right arrow while it is 5R.
    bool leftEnabled(int level) const { return m_keys[level] != TSortKey::Collocate5L; }
    bool rightEnabled(int level) const { return m_keys[level] != TSortKey::Collocate5R; }

    // Moves the key one step along the word-position row; false (nothing changed) where the
    // arrow is disabled.
    bool step(int level, TStepDirection direction);

    // false for a caption that names no preset.
    bool applyPreset(std::string_view caption);

    TSortLanguage language() const { return m_language; }
    void setLanguage(TSortLanguage language) { m_language = language; }
    bool caseSensitive() const { return m_caseSensitive; }
    void setCaseSensitive(bool on) { m_caseSensitive = on; }
    // Toggling "Case Sensitive" sorts again only when the primary key is Occurrence Order,
    // Primary Keyword or a collocate position.
    bool caseToggleResorts() const;

  private:
    std::array<TSortKey, 3> m_keys{};
    TSortLanguage m_language = TSortLanguage::English;
    bool m_caseSensitive = false;
};

}  // namespace corvex
