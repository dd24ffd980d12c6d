#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvex {

// A program and its arguments, started without a shell so that no text can change what runs.
struct TCommand {
    std::string program;
    std::vector<std::string> arguments;
};

// Splits a command line the way a shell would split words (double and single quotes group,
// a backslash escapes the next character outside single quotes) without ever running a shell.
// nullopt for an empty line or an unfinished quote.
std::optional<TCommand> splitCommandLine(std::string_view line);

// The concept dictionary editor beside the running program.
std::filesystem::path semlistPath(const std::filesystem::path& executableFolder);

// The first calculator found on PATH of gnome-calculator, kcalc, galculator, mate-calc, xcalc.
std::optional<std::filesystem::path> findCalculator();

// Looks a program name up on PATH (a name with a "/" is taken as it is when executable).
std::optional<std::filesystem::path> findOnPath(std::string_view name);

}  // namespace corvex
