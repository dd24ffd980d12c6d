#pragma once

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/TempDir.h"

namespace corvex::test {

inline const std::string kWakachi = std::string(CORVEX_FIXTURES) + "/wakachi";

// True when `copy` is `original` with nothing but spaces put in: every original byte is
// there, in order, and nothing else was added.
inline bool onlySpacesAdded(std::string_view original, std::string_view copy) {
    std::size_t i = 0;
    for (char c : copy) {
        if (i < original.size() && c == original[i])
            ++i;
        else if (c != ' ')
            return false;
    }
    return i == original.size();
}

// The standard output of a shell command.
inline std::string shellOutput(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string out;
    if (!pipe) return out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe.get())) > 0;)
        out.append(buf, n);
    return out;
}

inline std::string quoted(const std::filesystem::path& p) {
    std::string q = "'";
    for (char c : p.string()) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

// The lines of a text, each CR and each LF ending one (so CR LF leaves an empty line between).
inline std::vector<std::string> breakLines(std::string_view text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\r' || c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

// The words of a line: runs between ASCII spaces and TABs.
inline std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> w;
    std::string cur;
    for (char c : line) {
        if (c == ' ' || c == '\t') {
            if (!cur.empty()) w.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) w.push_back(cur);
    return w;
}

// Every file below a folder: relative path -> bytes.
inline std::map<std::string, std::string> readTree(const std::filesystem::path& root) {
    std::map<std::string, std::string> tree;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file())
            tree[e.path().lexically_relative(root).string()] = readFile(e.path());
    return tree;
}

}  // namespace corvex::test
