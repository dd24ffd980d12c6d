/*
 * Declares a TPrompter that answers every question with a Qt dialog, together with the helper that
 * turns a TFileFilter list into the filter string a Qt file dialog takes. Each dialog uses the
 * widget held in m_parent as its parent. That widget is given at construction and can be replaced
 * later with setParent. The answers come back as std::optional values, or as a TAnswer for ask.
 */
#pragma once

#include <QPointer>
#include <QWidget>

#include "common/Prompter.h"

namespace corvex {

// Answers the prompter's questions with Qt's own message boxes and file dialogs.
class TQtPrompter : public TPrompter {
public:
    // With no parent widget, the dialogs are shown without an owning window.
    explicit TQtPrompter(QWidget* parent = nullptr) : m_parent(parent) {}
    // Changes only the widget that later dialogs are parented to.
    void setParent(QWidget* parent) { m_parent = parent; }

    void inform(const std::string& caption, const std::string& text, TMsgKind kind) override;
    TAnswer ask(const std::string& caption, const std::string& text, TMsgKind kind,
                const std::vector<TAnswer>& buttons) override;
    std::optional<std::string> openFileName(const std::string& caption, const std::string& folder,
                                            const std::vector<TFileFilter>& filters) override;
    std::optional<std::string> saveFileName(const std::string& caption,
                                            const std::string& initialPath,
                                            const std::vector<TFileFilter>& filters) override;
    std::optional<std::string> saveFileNameWithFilter(const std::string& caption,
                                                      const std::string& initialPath,
                                                      const std::vector<TFileFilter>& filters,
                                                      std::size_t selectedFilter) override;
    std::optional<std::string> folderName(const std::string& caption,
                                          const std::string& folder) override;
    std::optional<std::string> openOrNewFileName(const std::string& caption,
                                                 const std::string& folder,
                                                 const std::vector<TFileFilter>& filters,
                                                 const std::string& defaultSuffix) override;
    // QFontDialog with a colour list under it; QColorDialog.
    std::optional<TFontChoice> askFont(const std::string& caption, const TFontChoice& initial,
                                       const std::vector<TColorChoice>& colors) override;
    std::optional<std::int32_t> askColor(const std::string& caption,
                                         std::int32_t initial) override;

private:
    // Held as a QPointer, so if the widget is destroyed this becomes null instead of dangling, and
    // later dialogs then open without a parent.
    QPointer<QWidget> m_parent;
};

// The filter string of a Qt file dialog ("CVX File (*.cvx);;All (*.*)"): each description with
// its patterns in parentheses at its end, once.
QString fileDialogFilter(const std::vector<TFileFilter>& filters);

}  // namespace corvex
