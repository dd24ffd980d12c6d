#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace corvex {

// A byte string of at most N bytes stored in place: the match record is filled for every hit
// and copied by its consumers, so its texts must neither allocate nor grow. Text beyond N bytes
// is cut.
template <std::size_t N>
class TShortString {
  public:
    static constexpr std::size_t kCapacity = N;

    constexpr TShortString() = default;
    TShortString(std::string_view text) { assign(text); }  // NOLINT: implicit on purpose

    void assign(std::string_view text) {
        m_size = static_cast<TSize>(std::min(text.size(), N));
        copy(m_data, text.data(), m_size);
    }
    void clear() { m_size = 0; }
    // Returns false (and keeps the text) when the string is full.
    bool push_back(char c) {
        if (m_size == N) return false;
        m_data[m_size++] = c;
        return true;
    }

    std::string_view view() const { return {m_data, m_size}; }
    operator std::string_view() const { return view(); }  // NOLINT: implicit on purpose
    std::string str() const { return std::string(view()); }
    const char* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    bool full() const { return m_size == N; }

    friend bool operator==(const TShortString& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const TShortString& a, const TShortString& b) {
        return a.view() == b.view();
    }

  private:
    // The scanner assigns a dozen short texts per hit: fixed-size overlapping copies instead of a
    // copy whose length is only known at run time.
    static void copy(char* to, const char* from, std::size_t n) {
        if (n >= 16) {
            if (n > 48) {
                std::memcpy(to, from, n);
                return;
            }
            std::memcpy(to, from, 16);
            if (n > 32) std::memcpy(to + 16, from + 16, 16);
            std::memcpy(to + n - 16, from + n - 16, 16);
        } else if (n >= 8) {
            std::memcpy(to, from, 8);
            std::memcpy(to + n - 8, from + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(to, from, 4);
            std::memcpy(to + n - 4, from + n - 4, 4);
        } else if (n > 0) {
            to[0] = from[0];
            to[n / 2] = from[n / 2];
            to[n - 1] = from[n - 1];
        }
    }

    using TSize = std::conditional_t<(N < 256), std::uint8_t, std::uint16_t>;
    char m_data[N]{};
    TSize m_size = 0;
};

}  // namespace corvex
