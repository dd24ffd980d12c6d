#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace corvex::test {

// The delimiter class the search request wraps every keyword in, written as the system
// writes it.
inline const std::string kDelimiterClass = "[ \\[\\]\"{}()~!?'\\..,:;`*#+^<>/\\t\\\\|-]";

inline std::string asWordPattern(const std::string& keyword) {
    return "(^|" + kDelimiterClass + ")" + keyword + "(" + kDelimiterClass + "|$)";
}

// n distinct English-looking words joined as "(w1|w2|...)", the way a concept expands.
inline std::string wordAlternation(int n) {
    static const char* const kSyllables[] = {"an",  "ber", "cat", "dis", "er", "for", "gen",
                                             "ing", "ka",  "lo",  "man", "ne", "or",  "pre",
                                             "qui", "ro",  "st",  "ter", "un", "ver", "wo"};
    std::uint32_t seed = 12345;
    std::set<std::string> words;
    std::string out = "(";
    while (static_cast<int>(words.size()) < n) {
        std::string w;
        const int parts = 1 + static_cast<int>((seed >> 16) % 3);
        for (int i = 0; i < parts; ++i) {
            seed = seed * 1103515245u + 12345u;
            w += kSyllables[(seed >> 16) % 21];
        }
        seed = seed * 1103515245u + 12345u;
        if (!words.insert(w).second) continue;
        if (words.size() > 1) out += "|";
        out += w;
    }
    return out + ")";
}

}  // namespace corvex::test
