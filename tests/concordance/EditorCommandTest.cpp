/*
 * Tests editorTagJumpCommand, which turns an editor setting, a file and a line into a program and
 * an argument list that open the file at that line. The setting is split into words with double
 * quotes grouping a word, and the editor is recognised by its program name, even after a full path
 * or behind a terminal's -e. Options already in the setting are kept ahead of the line arguments.
 * An empty, unknown or badly quoted setting gives no command, and a path that starts like an
 * option is prefixed with ./.
 */
#include <gtest/gtest.h>

#include "concordance/EditorCommand.h"

using namespace corvex;

namespace {

// Puts the program first and the arguments after it, to compare with the expected lists.
std::vector<std::string> words(const TCommand& c) {
    std::vector<std::string> w{c.program};
    w.insert(w.end(), c.arguments.begin(), c.arguments.end());
    return w;
}

}  // namespace

TEST(EditorCommand, ArgumentListsPerEditor) {
    const std::string f = "/corpus/My Texts/a.txt";
    struct {
        const char* editor;
        std::vector<std::string> expected;
    } cases[] = {
        {"C:/Tools/Hidemaru.exe", {"C:/Tools/Hidemaru.exe", "/j42", f}},
        {"miw.exe", {"miw.exe", f + "+42"}},
        {"wz.exe", {"wz.exe", f, "--J42", "--R"}},
        {"WZEditor.exe", {"WZEditor.exe", f, "/J42"}},
        {"dana.exe", {"dana.exe", f, "+42:0"}},
        {"emeditor.exe /r", {"emeditor.exe", "/r", "/l", "42", f}},
        {"vim", {"vim", "+42", f}},
        {"/usr/bin/vim.basic", {"/usr/bin/vim.basic", "+42", f}},
        {"nvim", {"nvim", "+42", f}},
        {"gvim -p", {"gvim", "-p", "+42", f}},
        {"emacsclient -n", {"emacsclient", "-n", "+42", f}},
        {"emacs", {"emacs", "+42", f}},
        {"gedit", {"gedit", "+42", f}},
        {"pluma", {"pluma", "+42", f}},
        {"nano", {"nano", "+42", f}},
        {"kate", {"kate", "--line", "42", f}},
        {"mousepad", {"mousepad", "--line", "42", f}},
        {"code --reuse-window", {"code", "--reuse-window", "--goto", f + ":42"}},
        {"\"/opt/VS Codium/codium\"", {"/opt/VS Codium/codium", "--goto", f + ":42"}},
        {"xterm -e vim", {"xterm", "-e", "vim", "+42", f}},
    };
    for (const auto& c : cases) {
        auto cmd = editorTagJumpCommand(c.editor, f, 42);
        ASSERT_TRUE(cmd) << c.editor;
        EXPECT_EQ(words(*cmd), c.expected) << c.editor;
    }
}

TEST(EditorCommand, UnknownOrEmptyEditorGivesNoCommand) {
    // The editor names here are not recognised, and "\"unclosed" has an unbalanced quote, so none
    // of them gives a command.
    for (const char* editor : {"", "   ", "notepad", "/usr/bin/vimdiff-like", "\"unclosed"})
        EXPECT_FALSE(editorTagJumpCommand(editor, "/a.txt", 1)) << editor;
}

TEST(EditorCommand, PathsNeverReadAsOptions) {
    // Both paths start with a character the editor would read as an option or command, so they
    // gain a ./ prefix. Code's :3 line suffix is appended after that prefix.
    auto cmd = editorTagJumpCommand("vim", "+!touch x", 3);
    ASSERT_TRUE(cmd);
    EXPECT_EQ(cmd->arguments, (std::vector<std::string>{"+3", "./+!touch x"}));
    cmd = editorTagJumpCommand("code", "--help", 3);
    ASSERT_TRUE(cmd);
    EXPECT_EQ(cmd->arguments.back(), "./--help:3");
}
