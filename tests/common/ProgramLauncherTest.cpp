/*
 * Checks splitCommandLine, which splits an editor command line into a program and its arguments
 * with shell-like quoting but without a shell, and findOnPath, which looks a program name up on
 * PATH.
 */
#include <gtest/gtest.h>

#include "common/ProgramLauncher.h"

using namespace corvex;

// Double and single quotes group words, and a backslash escapes a space or a quote. Runs of spaces
// separate words. Empty input, blank input or an unterminated quote gives no command.
TEST(ProgramLauncher, CommandLinesSplitIntoArgumentsWithoutAShell) {
    struct {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"gedit", {"gedit"}},
        {"  vim   -n  ", {"vim", "-n"}},
        {"\"/opt/My Editor/edit\" --new-window", {"/opt/My Editor/edit", "--new-window"}},
        {"emacs '-f' 'a b'", {"emacs", "-f", "a b"}},
        {"ed a\\ b", {"ed", "a b"}},
        {"x; rm -rf ~", {"x;", "rm", "-rf", "~"}},  // separators are plain words here
        {"code \"say \\\"hi\\\"\"", {"code", "say \"hi\""}},
    };
    for (const auto& c : cases) {
        auto cmd = splitCommandLine(c.line);
        ASSERT_TRUE(cmd) << c.line;
        std::vector<std::string> words{cmd->program};
        words.insert(words.end(), cmd->arguments.begin(), cmd->arguments.end());
        EXPECT_EQ(words, c.words) << c.line;
    }
    EXPECT_FALSE(splitCommandLine(""));
    EXPECT_FALSE(splitCommandLine("   "));
    EXPECT_FALSE(splitCommandLine("edit \"unfinished"));
}

TEST(ProgramLauncher, FindsProgramsOnThePath) {
    // sh is expected on PATH of any POSIX system. An empty name finds nothing.
    EXPECT_TRUE(findOnPath("sh"));
    EXPECT_FALSE(findOnPath("no-such-program-corvex"));
    EXPECT_FALSE(findOnPath(""));
}
