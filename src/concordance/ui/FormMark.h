#pragma once

#include <QDialog>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "common/TextCodec.h"
#include "common/ui/CommandGuard.h"
#include "concordance/MarkToggles.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace corvex {

class TPrompter;
class TRegexPopupMenu;

// The Mark Words dialog: the word to mark, the word positions it is looked for at (eleven
// toggles and the group toggles Left, Right and All), "As Word" and "Case Insensitive". "&Mark"
// hands the caller the chosen positions as its grid columns and the word expanded through the
// concept dictionary.
class TFormMark : public QDialog {
    Q_OBJECT
  public:
    struct TResult {
        bool marked = false;
        std::array<TMarkSlot, TMarkToggles::kPositions> columns{};
        bool asWord = true;
        bool caseInsensitive = true;
        std::string word;  // bytes, concept references expanded
    };

    // `conceptFolder` holds cptdic.dat; expansion messages go through the prompter.
    TFormMark(std::filesystem::path conceptFolder, TPrompter& prompter, QWidget* parent = nullptr);

    // The caller's grid column of a hit field ("Collocate5L", "Collocate5LStartPos",
    // "PrimaryKeyword", ...).
    void setColumnMapping(std::function<int(std::string_view field)> columnOf) {
        m_columnOf = std::move(columnOf);
    }
    // How the typed word becomes bytes (the TextEncoding setting).
    void setTypedEncoding(TTextEncoding encoding) { m_encoding = encoding; }
    // The search panel's regular-expression menu: the word box's pop-up menu, inserting there
    // while the box has been entered last. The menu is asked for each time it is needed, as the
    // search panel makes it anew when the menu file or the encoding changes.
    void setRegexMenu(std::function<TRegexPopupMenu*()> menu) { m_regexMenu = std::move(menu); }

    const TResult& result() const { return m_result; }
    const TMarkToggles& toggles() const { return m_toggles; }

    QLineEdit* wordBox() const { return m_word; }
    QToolButton* positionToggle(std::size_t i) const { return m_positions[i]; }
    QToolButton* groupToggle(TMarkToggles::TGroup group) const {
        return m_groups[static_cast<std::size_t>(group)];
    }
    QCheckBox* asWordBox() const { return m_asWord; }
    QCheckBox* caseInsensitiveBox() const { return m_case; }
    QPushButton* markButton() const { return m_mark; }
    QPushButton* cancelButton() const { return m_cancel; }

    // The colours of a toggle that is on: lowered, RGB(128, 128, 192), white label.
    static QColor onColor() { return QColor(128, 128, 192); }

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void refreshToggles();
    void markClicked();

    std::filesystem::path m_conceptFolder;
    TPrompter& m_prompter;
    TCommandGuard m_guard;
    std::function<int(std::string_view)> m_columnOf;
    TTextEncoding m_encoding = TTextEncoding::Auto;
    std::function<TRegexPopupMenu*()> m_regexMenu;
    TMarkToggles m_toggles;
    TResult m_result;

    QLineEdit* m_word = nullptr;
    std::array<QToolButton*, TMarkToggles::kPositions> m_positions{};
    std::array<QToolButton*, 3> m_groups{};
    QCheckBox* m_asWord = nullptr;
    QCheckBox* m_case = nullptr;
    QPushButton* m_mark = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace corvex
