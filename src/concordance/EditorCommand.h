#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/MessageCatalog.h"
#include "common/ProgramLauncher.h"

namespace corvex {

// Shown when the EditorName setting names no editor the tag jump knows.
inline constexpr const char* kEditorNotFoundMessage = designedText(TMsgId::EditorNotFound);

// The editor tag jump: the command that opens `file` at line `lineNo` in the editor the
// EditorName setting names. The setting may carry arguments of its own (split like a shell
// would, never run through one); the file and line are added as separate arguments.
//
// The editor is recognised by the first rule that fits:
//   the lower-cased setting contains    arguments added
//     "hidemaru.exe"                    /jN  F
//     "miw.exe"                         F+N
//     "wz.exe"                          F  --JN  --R
//     "wzeditor.exe"                    F  /JN
//     "dana.exe"                        F  +N:0
//     "emeditor.exe"                    /l  N  F
//   a word of the setting whose base name (up to its first ".") is
//     vi, vim, nvim, gvim               +N  F
//     emacs, emacsclient                +N  F
//     gedit, pluma, xed, nano           +N  F
//     kate, mousepad                    --line  N  F
//     code, codium                      --goto  F:N
// For the Linux editors the words after the editor's own word stay before the added
// arguments, so a terminal wrapper such as "xterm -e vim" works. The program keeps the case
// the setting gives it; a file path starting with "-" or "+" is given as "./" + path so that
// no editor reads it as an option. nullopt when nothing fits (also for an empty setting): the
// caller shows kEditorNotFoundMessage and starts nothing.
std::optional<TCommand> editorTagJumpCommand(std::string_view editorName, std::string_view file,
                                             std::int64_t lineNo);

}  // namespace corvex
