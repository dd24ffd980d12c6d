/*
 * Brings the shared temporary-folder and file helpers into corvex::testing and adds two seeded
 * byte generators; each generator uses its own std::mt19937, so a given seed always yields the
 * same bytes.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "support/TempDir.h"

namespace corvex::testing {

using TTempDir = corvex::test::TTempDir;
using corvex::test::readFile;
using corvex::test::writeFile;

// Each byte is the low eight bits of one draw, so every value from 0 to 255 can occur.
inline std::string randomBytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(gen() & 0xFF);
    return s;
}

// Text that compresses well but is not one repeated byte.
inline std::string textBytes(std::size_t n, std::uint32_t seed) {
    static const char* words[] = {"the ",  "corpus ", "line ", "of ",
                                  "text ", "and ",    "a ",    "word\r\n"};
    std::mt19937 gen(seed);
    std::string s;
    while (s.size() < n)
        s += words[gen() % 8];
    s.resize(n);
    return s;
}

}  // namespace corvex::testing
