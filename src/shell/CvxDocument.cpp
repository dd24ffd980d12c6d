#include "shell/CvxDocument.h"

#include "common/Prompter.h"

namespace corvex {

void TCvxDocument::setPath(const std::filesystem::path& path) {
    m_path = path;
    m_name = path.filename().string();
}

void TCvxDocument::setUnnamed() {
    m_path.clear();
    m_name = kNoName;
}

void TCvxDocument::clear() {
    m_path.clear();
    m_name.clear();
}

bool TCvxDocument::askSavePath(TPrompter& prompter, const std::filesystem::path& folder) {
    const std::filesystem::path initial = isUnnamed() || m_path.empty() ? folder : m_path;
    const auto chosen =
        prompter.saveFileName("Save As", initial.string(), {{"CVX File (*.cvx)", "*.cvx"}});
    if (!chosen) return false;
    setPath(withCvxExtension(*chosen));
    return true;
}

TCloseAction TCvxDocument::planClose(bool showSaveDialog, TPrompter& prompter,
                                     const std::filesystem::path& folder) {
    if (m_skipSave) return TCloseAction::Discard;
    if (!m_tablesChanged) return m_path.empty() ? TCloseAction::Discard : TCloseAction::SaveState;
    if (!showSaveDialog)
        return isUnnamed() || m_path.empty() ? TCloseAction::Discard : TCloseAction::SaveFull;
    const TAnswer a = prompter.ask("Confirmation", "Save before closing?", TMsgKind::Confirmation,
                                   {TAnswer::Yes, TAnswer::No, TAnswer::Cancel});
    if (a == TAnswer::No) return TCloseAction::Discard;
    if (a != TAnswer::Yes) return TCloseAction::Cancel;
    if ((isUnnamed() || m_path.empty()) && !askSavePath(prompter, folder))
        return TCloseAction::Cancel;
    return TCloseAction::SaveFull;
}

std::filesystem::path withCvxExtension(std::filesystem::path path) {
    if (!path.has_extension()) path += ".cvx";
    return path;
}

}  // namespace corvex
