/*
 * Splits a command line into a program and its arguments by shell-like quoting rules, looks
 * executables up by name on PATH, and names the semlist and calculator programs to launch.
 * findCalculator builds on findOnPath; nothing else is shared.
 */
#include "common/ProgramLauncher.h"

#include <unistd.h>

#include <cstdlib>

namespace corvex {

std::optional<TCommand> splitCommandLine(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        // Inside single quotes every byte is literal; inside double quotes a backslash escapes
        // only " and \, so "a\"b" reads as a"b.
        if (quote) {
            if (c == quote) {
                quote = 0;
            } else if (c == '\\' && quote == '"' && i + 1 < line.size() &&
                       (line[i + 1] == '"' || line[i + 1] == '\\')) {
                word += line[++i];
            } else {
                word += c;
            }
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else if (c == '"' || c == '\'') {
            quote = c;
            inWord = true;
        } else if (c == '\\' && i + 1 < line.size()) {
            word += line[++i];
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    // An unclosed quote or a line of only blanks gives nullopt; `edit "my file" +3` gives program
    // edit with the arguments my file and +3.
    if (quote) return std::nullopt;
    if (inWord) words.push_back(std::move(word));
    if (words.empty()) return std::nullopt;
    TCommand cmd;
    cmd.program = words.front();
    cmd.arguments.assign(words.begin() + 1, words.end());
    return cmd;
}

std::filesystem::path semlistPath(const std::filesystem::path& executableFolder) {
    return executableFolder / "semlist";
}

std::optional<std::filesystem::path> findOnPath(std::string_view name) {
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string_view::npos) {
        std::filesystem::path p(name);
        if (::access(p.c_str(), X_OK) == 0) return p;
        return std::nullopt;
    }
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        auto colon = dirs.find(':');
        auto dir = dirs.substr(0, colon);
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        // Empty PATH entries (as in "/a::/b") are skipped rather than read as the current folder;
        // the first folder holding a regular, executable file wins.
        if (dir.empty()) continue;
        std::filesystem::path p = std::filesystem::path(dir) / name;
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0) return p;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> findCalculator() {
    for (const char* name : {"gnome-calculator", "kcalc", "galculator", "mate-calc", "xcalc"})
        if (auto p = findOnPath(name)) return p;
    return std::nullopt;
}

}  // namespace corvex
