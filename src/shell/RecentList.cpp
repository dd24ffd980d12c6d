/*
 * Keeps recent-document paths most recent first within a maximum: add moves a repeated path to the
 * front and trims the tail, and the stored form is this list reversed, so loading it replays the
 * oldest entry first.
 */
#include "shell/RecentList.h"

#include <algorithm>
#include <cstring>

namespace corvex {

void TRecentList::setMaximum(std::size_t maximum) {
    m_maximum = maximum;
    if (m_items.size() > m_maximum) m_items.resize(m_maximum);
}

void TRecentList::add(const std::string& path) {
    if (path.empty()) return;
    const auto it = std::find(m_items.begin(), m_items.end(), path);
    if (it != m_items.end()) m_items.erase(it);
    m_items.insert(m_items.begin(), path);
    if (m_items.size() > m_maximum) m_items.resize(m_maximum);
}

void TRecentList::loadStored(const std::vector<std::string>& oldestFirst) {
    m_items.clear();
    for (const std::string& p : oldestFirst)
        add(p);
}

std::vector<std::string> TRecentList::stored() const {
    // Oldest first, so loadStored(stored()) under the same maximum rebuilds items().
    return std::vector<std::string>(m_items.rbegin(), m_items.rend());
}

std::string TRecentList::accelerator(std::size_t i) {
    if (i >= std::strlen(kAccelerators)) return {};
    return std::string("&") + kAccelerators[i];
}

}  // namespace corvex
