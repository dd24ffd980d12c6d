#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace corvex {

// Every message box and file dialog that logic reaches goes through this interface, so that a
// window answers it with real dialogs and a test answers it from a script without blocking.
// Texts are UTF-8.
enum class TMsgKind { Information, Warning, Error, Confirmation };

enum class TAnswer { Ok, Cancel, Yes, No, YesToAll };

struct TFileFilter {
    std::string description;  // "CVX File (*.cvx)"
    std::string pattern;      // "*.cvx"
};

class TPrompter {
public:
    virtual ~TPrompter() = default;

    // A box with one OK button.
    virtual void inform(const std::string& caption, const std::string& text, TMsgKind kind) = 0;

    // A question; `buttons` lists the answers offered, in order (for example Yes, No, Cancel
    // or Yes, YesToAll, No). Returns the chosen one.
    virtual TAnswer ask(const std::string& caption, const std::string& text, TMsgKind kind,
                        const std::vector<TAnswer>& buttons) = 0;

    // File and folder choosers; nullopt when cancelled.
    virtual std::optional<std::string> openFileName(const std::string& caption,
                                                    const std::string& folder,
                                                    const std::vector<TFileFilter>& filters) = 0;
    virtual std::optional<std::string> saveFileName(const std::string& caption,
                                                    const std::string& initialPath,
                                                    const std::vector<TFileFilter>& filters) = 0;
    virtual std::optional<std::string> folderName(const std::string& caption,
                                                  const std::string& folder) = 0;

    // The save dialog started on one of its filters (whose pattern also gives the extension a
    // name typed without one receives). Without its own form it is the plain save dialog.
    virtual std::optional<std::string> saveFileNameWithFilter(
        const std::string& caption, const std::string& initialPath,
        const std::vector<TFileFilter>& filters, std::size_t selectedFilter) {
        (void)selectedFilter;
        return saveFileName(caption, initialPath, filters);
    }

    // An open dialog that also takes the name of a file that does not exist yet (after asking
    // whether to create it), for commands that load a file or start a new one. `defaultSuffix`
    // ("reg") is added to a name typed without one. Without its own form it is the open dialog.
    virtual std::optional<std::string> openOrNewFileName(const std::string& caption,
                                                         const std::string& folder,
                                                         const std::vector<TFileFilter>& filters,
                                                         const std::string& defaultSuffix) {
        (void)defaultSuffix;
        return openFileName(caption, folder, filters);
    }
};

// Shows nothing and chooses nothing: questions get their last (most cautious) button, choosers
// are cancelled. For work that must stay silent, and a base for prompters that only report.
class TNullPrompter : public TPrompter {
public:
    void inform(const std::string&, const std::string&, TMsgKind) override {}
    TAnswer ask(const std::string&, const std::string&, TMsgKind,
                const std::vector<TAnswer>& buttons) override {
        return buttons.empty() ? TAnswer::Cancel : buttons.back();
    }
    std::optional<std::string> openFileName(const std::string&, const std::string&,
                                            const std::vector<TFileFilter>&) override {
        return std::nullopt;
    }
    std::optional<std::string> saveFileName(const std::string&, const std::string&,
                                            const std::vector<TFileFilter>&) override {
        return std::nullopt;
    }
    std::optional<std::string> folderName(const std::string&, const std::string&) override {
        return std::nullopt;
    }
};

// Answers from a script, in order, and records every question it was asked. When the script
// runs dry it answers with the first button offered (or cancels a chooser), so a test that
// forgets an answer fails on its assertions instead of hanging.
class TScriptedPrompter : public TPrompter {
public:
    struct TAsked {
        std::string caption;
        std::string text;
    };

    void pushAnswer(TAnswer a) { m_answers.push_back(a); }
    void pushFileName(std::optional<std::string> name) { m_names.push_back(std::move(name)); }

    void inform(const std::string& caption, const std::string& text, TMsgKind) override {
        m_asked.push_back({caption, text});
    }
    TAnswer ask(const std::string& caption, const std::string& text, TMsgKind,
                const std::vector<TAnswer>& buttons) override {
        m_asked.push_back({caption, text});
        if (!m_answers.empty()) {
            TAnswer a = m_answers.front();
            m_answers.pop_front();
            return a;
        }
        return buttons.empty() ? TAnswer::Ok : buttons.front();
    }
    std::optional<std::string> openFileName(const std::string& caption, const std::string&,
                                            const std::vector<TFileFilter>&) override {
        return nextName(caption);
    }
    std::optional<std::string> saveFileName(const std::string& caption, const std::string&,
                                            const std::vector<TFileFilter>&) override {
        return nextName(caption);
    }
    std::optional<std::string> folderName(const std::string& caption,
                                          const std::string&) override {
        return nextName(caption);
    }
    std::optional<std::string> saveFileNameWithFilter(const std::string& caption,
                                                      const std::string&,
                                                      const std::vector<TFileFilter>& filters,
                                                      std::size_t selectedFilter) override {
        m_lastFilters = filters;
        m_lastSelectedFilter = selectedFilter;
        return nextName(caption);
    }

    const std::vector<TAsked>& asked() const { return m_asked; }
    // The filters and the filter chosen at start of the last save dialog that named one.
    const std::vector<TFileFilter>& lastFilters() const { return m_lastFilters; }
    std::size_t lastSelectedFilter() const { return m_lastSelectedFilter; }
    void clearAsked() { m_asked.clear(); }

private:
    std::optional<std::string> nextName(const std::string& caption) {
        m_asked.push_back({caption, {}});
        if (m_names.empty()) return std::nullopt;
        auto n = std::move(m_names.front());
        m_names.pop_front();
        return n;
    }

    std::deque<TAnswer> m_answers;
    std::deque<std::optional<std::string>> m_names;
    std::vector<TAsked> m_asked;
    std::vector<TFileFilter> m_lastFilters;
    std::size_t m_lastSelectedFilter = 0;
};

}  // namespace corvex
