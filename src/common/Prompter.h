#pragma once

#include <cstdint>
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

// Colours are 0x00BBGGRR integers, as the settings store them.
struct TColorChoice {
    std::string name;  // as the chooser shows it ("Black")
    std::int32_t value = 0;
};

// What a font chooser offers and answers: family, point size and text colour.
struct TFontChoice {
    std::string name;
    std::int32_t size = 0;
    std::int32_t color = 0;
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

    // The font dialog, starting at `initial`; its text colour is one of `colors` (no colour
    // choice when empty: the answer keeps the initial colour). Without a dialog of its own the
    // prompter chooses nothing.
    virtual std::optional<TFontChoice> askFont(const std::string& /*caption*/,
                                               const TFontChoice& /*initial*/,
                                               const std::vector<TColorChoice>& /*colors*/) {
        return std::nullopt;
    }
    // The colour dialog (any colour), starting at `initial`.
    virtual std::optional<std::int32_t> askColor(const std::string& /*caption*/,
                                                 std::int32_t /*initial*/) {
        return std::nullopt;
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
    // Answers of the font and colour choosers (nullopt: cancelled). A chooser asked with no
    // answer left is cancelled.
    void pushFont(std::optional<TFontChoice> font) { m_fonts.push_back(std::move(font)); }
    void pushColor(std::optional<std::int32_t> color) { m_colors.push_back(color); }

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

    std::optional<TFontChoice> askFont(const std::string& caption, const TFontChoice& initial,
                                       const std::vector<TColorChoice>& colors) override {
        m_asked.push_back({caption, {}});
        m_fontsAsked.push_back(initial);
        m_colorsOffered = colors;
        return next(m_fonts);
    }
    std::optional<std::int32_t> askColor(const std::string& caption,
                                         std::int32_t initial) override {
        m_asked.push_back({caption, {}});
        m_colorsAsked.push_back(initial);
        return next(m_colors);
    }

    const std::vector<TAsked>& asked() const { return m_asked; }
    // The filters and the filter chosen at start of the last save dialog that named one.
    const std::vector<TFileFilter>& lastFilters() const { return m_lastFilters; }
    std::size_t lastSelectedFilter() const { return m_lastSelectedFilter; }
    void clearAsked() { m_asked.clear(); }
    // The starting values the font and colour choosers were shown, in order, and the colours
    // the last font chooser offered.
    const std::vector<TFontChoice>& fontsAsked() const { return m_fontsAsked; }
    const std::vector<std::int32_t>& colorsAsked() const { return m_colorsAsked; }
    const std::vector<TColorChoice>& colorsOffered() const { return m_colorsOffered; }

private:
    template <class T>
    static std::optional<T> next(std::deque<std::optional<T>>& answers) {
        if (answers.empty()) return std::nullopt;
        auto a = std::move(answers.front());
        answers.pop_front();
        return a;
    }
    std::optional<std::string> nextName(const std::string& caption) {
        m_asked.push_back({caption, {}});
        if (m_names.empty()) return std::nullopt;
        auto n = std::move(m_names.front());
        m_names.pop_front();
        return n;
    }

    std::deque<TAnswer> m_answers;
    std::deque<std::optional<std::string>> m_names;
    std::deque<std::optional<TFontChoice>> m_fonts;
    std::deque<std::optional<std::int32_t>> m_colors;
    std::vector<TAsked> m_asked;
    std::vector<TFontChoice> m_fontsAsked;
    std::vector<std::int32_t> m_colorsAsked;
    std::vector<TColorChoice> m_colorsOffered;
    std::vector<TFileFilter> m_lastFilters;
    std::size_t m_lastSelectedFilter = 0;
};

}  // namespace corvex
