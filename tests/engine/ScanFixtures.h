#pragma once

// Temporary folders and generated corpus files for the scanning tests.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "support/TempDir.h"

namespace corvex::testing {

using TTempFolder = corvex::test::TTempDir;

// Random bytes with line ends, NULs and TABs well represented.
inline std::string binaryText(std::size_t size, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(size, '\0');
    const char specials[] = {'\n', '\r', '\0', '\t', ' ', '.', '!', '?'};
    for (auto& c : s) {
        const auto r = rng();
        c = (r % 4 == 0) ? specials[(r >> 8) % sizeof specials] : static_cast<char>(r >> 16);
    }
    return s;
}

// Words, spaces and sentence ends with LF, CR LF and bare CR line ends.
inline std::string wordText(std::size_t size, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s;
    s.reserve(size);
    const char* ends[] = {" ", " ", " ", ". ", ", ", "\n", "\r\n", "\r", "!\r\n", ".Next "};
    while (s.size() < size) {
        const int len = 1 + static_cast<int>(rng() % 9);
        for (int i = 0; i < len; ++i)
            s += static_cast<char>('a' + rng() % 26);
        s += ends[rng() % (sizeof ends / sizeof *ends)];
    }
    s.resize(size);
    return s;
}

}  // namespace corvex::testing
