#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace corvex {

// The recent-document list: full paths, most recent first, at most maximum() of them.
class TRecentList {
  public:
    static constexpr const char* kAccelerators = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ";

    std::size_t maximum() const { return m_maximum; }
    // A smaller maximum drops the oldest entries.
    void setMaximum(std::size_t maximum);

    // A present path moves to the top; a new one goes on top and the oldest beyond the maximum
    // is dropped. An empty path is ignored.
    void add(const std::string& path);

    const std::vector<std::string>& items() const { return m_items; }

    // The stored form (MRUList) is oldest first; loading adds each entry as the most recent.
    void loadStored(const std::vector<std::string>& oldestFirst);
    std::vector<std::string> stored() const;

    // "&1", "&2", ... "&0", "&A" ...: the accelerator part of item i's menu caption.
    static std::string accelerator(std::size_t i);

  private:
    std::size_t m_maximum = 5;
    std::vector<std::string> m_items;
};

}  // namespace corvex
