/*
 * Keeps a .cvx document's path and shown name and decides what Save As and closing do. setPath,
 * setUnnamed and clear each reset m_replaceOnSave. Only askSavePath sets that flag, when the
 * chosen path is a different file from the previous one. planClose turns the skip-save flag, the
 * changed-tables flag, whether a path exists and the user's answer into one close action.
 */
#include "shell/CvxDocument.h"

#include "common/Prompter.h"

namespace corvex {

namespace {

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    // An empty path never matches. When equivalent fails, for instance because the new file does
    // not exist yet, the lexically normalised paths are compared, so "a/./x.cvx" matches
    // "a/x.cvx".
    if (a.empty() || b.empty()) return false;
    std::error_code ec;
    const bool same = std::filesystem::equivalent(a, b, ec);
    return ec ? a.lexically_normal() == b.lexically_normal() : same;
}

}  // namespace

void TCvxDocument::setPath(const std::filesystem::path& path) {
    m_path = path;
    m_name = path.filename().string();
    m_replaceOnSave = false;
}

void TCvxDocument::setUnnamed() {
    m_path.clear();
    m_name = kNoName;
    m_replaceOnSave = false;
}

void TCvxDocument::clear() {
    m_path.clear();
    m_name.clear();
    m_replaceOnSave = false;
}

bool TCvxDocument::askSavePath(TPrompter& prompter, const std::filesystem::path& folder) {
    const std::filesystem::path initial = isUnnamed() || m_path.empty() ? folder : m_path;
    const auto chosen =
        prompter.saveFileName("Save As", initial.string(), {{"CVX File (*.cvx)", "*.cvx"}});
    if (!chosen) return false;
    const std::filesystem::path own = m_path;
    setPath(withCvxExtension(*chosen));
    // The old path is saved before setPath, which clears m_replaceOnSave, so the flag is computed
    // afterwards; choosing the current file again leaves it false.
    m_replaceOnSave = !sameFile(own, m_path);
    return true;
}

TCloseAction TCvxDocument::planClose(bool showSaveDialog, TPrompter& prompter,
                                     const std::filesystem::path& folder) {
    if (m_skipSave) return TCloseAction::Discard;
    // With no table changes only the state is saved, and only when the document has a path.
    if (!m_tablesChanged) return m_path.empty() ? TCloseAction::Discard : TCloseAction::SaveState;
    if (!showSaveDialog)
        return isUnnamed() || m_path.empty() ? TCloseAction::Discard : TCloseAction::SaveFull;
    const TAnswer a = prompter.ask("Confirmation", "Save before closing?", TMsgKind::Confirmation,
                                   {TAnswer::Yes, TAnswer::No, TAnswer::Cancel});
    if (a == TAnswer::No) return TCloseAction::Discard;
    if (a != TAnswer::Yes) return TCloseAction::Cancel;
    // After Yes, an unnamed document still needs a path; cancelling the file dialog cancels the
    // whole close.
    if ((isUnnamed() || m_path.empty()) && !askSavePath(prompter, folder))
        return TCloseAction::Cancel;
    return TCloseAction::SaveFull;
}

std::filesystem::path withCvxExtension(std::filesystem::path path) {
    // "a/doc" becomes "a/doc.cvx", while "a/doc.txt" keeps its own extension.
    if (!path.has_extension()) path += ".cvx";
    return path;
}

}  // namespace corvex
