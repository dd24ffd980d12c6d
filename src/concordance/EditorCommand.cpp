/*
 * Builds the command that opens a file at a line in the configured editor. The setting is split
 * into a program and its arguments. The whole lower-cased setting is then tested by substring for
 * the Windows editors, in a fixed order. After that each word, program first, is tested by base
 * name for the Linux editors. The first rule that fits appends the file and line after the
 * setting's own arguments.
 */
#include "concordance/EditorCommand.h"

#include <string>
#include <vector>

namespace corvex {

namespace {

// Only ASCII A-Z are lowered; every other byte stays.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
    return out;
}

// "/usr/bin/vim.basic" -> "vim"
std::string editorBaseName(std::string_view word) {
    const auto slash = word.find_last_of('/');
    if (slash != std::string_view::npos) word.remove_prefix(slash + 1);
    return std::string(word.substr(0, word.find('.')));
}

enum class TForm { PlusLine, LineOption, Goto };

std::optional<TForm> linuxEditorForm(const std::string& base) {
    // Names are compared exactly and case-sensitively, because the base name is not lowered.
    for (const char* name :
         {"vi", "vim", "nvim", "gvim", "emacs", "emacsclient", "gedit", "pluma", "xed", "nano"})
        if (base == name) return TForm::PlusLine;
    if (base == "kate" || base == "mousepad") return TForm::LineOption;
    if (base == "code" || base == "codium") return TForm::Goto;
    return std::nullopt;
}

}  // namespace

std::optional<TCommand> editorTagJumpCommand(std::string_view editorName, std::string_view file,
                                             std::int64_t lineNo) {
    auto cmd = splitCommandLine(editorName);
    if (!cmd) return std::nullopt;
    // Matching is by substring over the whole setting, its arguments included. Example:
    // "C:\Tools\EmEditor.exe" lowered contains "emeditor.exe".
    const std::string e = lower(editorName);
    const std::string n = std::to_string(lineNo);
    // A path from a document could start like an option ("+cmd" runs a command in vi): such
    // a path is made to start with "./" so it stays a file name.
    std::string f(file);
    if (!f.empty() && (f.front() == '-' || f.front() == '+')) f.insert(0, "./");
    // Appends after any arguments the setting already carries, and returns the command itself.
    auto add = [&](std::initializer_list<std::string> args) {
        cmd->arguments.insert(cmd->arguments.end(), args);
        return cmd;
    };
    if (e.find("hidemaru.exe") != std::string::npos) return add({"/j" + n, f});
    if (e.find("miw.exe") != std::string::npos) return add({f + "+" + n});
    if (e.find("wz.exe") != std::string::npos) return add({f, "--J" + n, "--R"});
    if (e.find("wzeditor.exe") != std::string::npos) return add({f, "/J" + n});
    if (e.find("dana.exe") != std::string::npos) return add({f, "+" + n + ":0"});
    if (e.find("emeditor.exe") != std::string::npos) return add({"/l", n, f});

    // Example: "xterm -e vim" gives no form for "xterm" or "-e"; "vim" gives PlusLine, so "+N F"
    // follows "-e vim".
    std::vector<std::string> words{cmd->program};
    words.insert(words.end(), cmd->arguments.begin(), cmd->arguments.end());
    for (const std::string& word : words) {
        auto form = linuxEditorForm(editorBaseName(word));
        if (!form) continue;
        switch (*form) {
            case TForm::PlusLine:
                return add({"+" + n, f});
            case TForm::LineOption:
                return add({"--line", n, f});
            case TForm::Goto:
                return add({"--goto", f + ":" + n});
        }
    }
    return std::nullopt;
}

}  // namespace corvex
