/*
 * Wraps another TPrompter: each dialog call is forwarded to it after the user-visible texts pass
 * through localizeMessage in the chosen language, and its answer is returned unchanged. Captions,
 * message texts and filter descriptions are translated; folders, paths, suffixes, buttons, fonts
 * and colours pass as given. With Designed every text comes through unchanged, so the wrapper can
 * stay in place whichever language is chosen.
 */
#pragma once

#include "common/MessageCatalog.h"
#include "common/Prompter.h"

namespace corvex {

// Passes every question on to another prompter with the catalogue's texts in the chosen
// language: the one place where the core's Japanese messages (a pattern error raised deep in a
// search, a duplicate concept name) become English in the windows, whichever way they came.
//
//     TQtPrompter boxes;
//     TLocalizedPrompter prompter(boxes, TInterfaceLanguage::English);
//     prompter.inform("corvex", remsg::kNeedRightParen, TMsgKind::Error);
//     // the box says "A right (closing) parenthesis is required"
class TLocalizedPrompter : public TPrompter {
  public:
    // Holds a reference to inner, not a copy, so the wrapped prompter must outlive this object.
    TLocalizedPrompter(TPrompter& inner, TInterfaceLanguage language)
        : m_inner(inner), m_language(language) {}

    TInterfaceLanguage language() const { return m_language; }

    void inform(const std::string& caption, const std::string& text, TMsgKind kind) override {
        m_inner.inform(local(caption), local(text), kind);
    }
    // Only caption and text are translated; the button list goes through as given, and the inner
    // prompter's answer is returned directly.
    TAnswer ask(const std::string& caption, const std::string& text, TMsgKind kind,
                const std::vector<TAnswer>& buttons) override {
        return m_inner.ask(local(caption), local(text), kind, buttons);
    }
    std::optional<std::string> openFileName(const std::string& caption, const std::string& folder,
                                            const std::vector<TFileFilter>& filters) override {
        // The folder is a path rather than a message, so it stays untranslated; only the caption
        // and the filters' descriptions change.
        return m_inner.openFileName(local(caption), folder, local(filters));
    }
    std::optional<std::string> saveFileName(const std::string& caption,
                                            const std::string& initialPath,
                                            const std::vector<TFileFilter>& filters) override {
        return m_inner.saveFileName(local(caption), initialPath, local(filters));
    }
    std::optional<std::string> folderName(const std::string& caption,
                                          const std::string& folder) override {
        return m_inner.folderName(local(caption), folder);
    }
    std::optional<std::string> saveFileNameWithFilter(const std::string& caption,
                                                      const std::string& initialPath,
                                                      const std::vector<TFileFilter>& filters,
                                                      std::size_t selectedFilter) override {
        return m_inner.saveFileNameWithFilter(local(caption), initialPath, local(filters),
                                              selectedFilter);
    }
    std::optional<std::string> openOrNewFileName(const std::string& caption,
                                                 const std::string& folder,
                                                 const std::vector<TFileFilter>& filters,
                                                 const std::string& defaultSuffix) override {
        return m_inner.openOrNewFileName(local(caption), folder, local(filters), defaultSuffix);
    }
    std::optional<TFontChoice> askFont(const std::string& caption, const TFontChoice& initial,
                                       const std::vector<TColorChoice>& colors) override {
        // The initial font and the colour list pass unchanged; only the caption is localized.
        return m_inner.askFont(local(caption), initial, colors);
    }
    std::optional<std::int32_t> askColor(const std::string& caption,
                                         std::int32_t initial) override {
        return m_inner.askColor(local(caption), initial);
    }

  private:
    std::string local(const std::string& text) const { return localizeMessage(text, m_language); }
    // Takes the filters by value and rewrites the copy's descriptions, leaving the caller's list
    // as it was; in English the catalogue's "CVX File （*.cvx)" description becomes "CVX File
    // (*.cvx)".
    std::vector<TFileFilter> local(std::vector<TFileFilter> filters) const {
        for (TFileFilter& f : filters)
            f.description = local(f.description);
        return filters;
    }

    TPrompter& m_inner;
    TInterfaceLanguage m_language;
};

}  // namespace corvex
