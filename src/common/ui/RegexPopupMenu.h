#pragma once

#include <QMenu>
#include <QPointer>

#include <filesystem>
#include <vector>

#include "common/TextCodec.h"
#include "shell/RegexMenu.h"

class QComboBox;
class QLineEdit;

namespace corvex {

// The pop-up menu of a regular-expression menu file: one item per node (caption = menu
// caption, tool tip and status tip = the pattern, object name "Mnu" + tag), a node's children
// as a submenu under its item. Choosing an item hands its pattern on: to the signal, and into
// the target box when one is set (the keyword box whose menu button was pressed). Captions and
// patterns are shown by one encoding decided for the whole menu under the TextEncoding setting.
class TRegexPopupMenu : public QMenu {
    Q_OBJECT
  public:
    // `setting` is the TextEncoding setting.
    explicit TRegexPopupMenu(QWidget* parent = nullptr,
                             TTextEncoding setting = TTextEncoding::Auto);

    // Replaces the items.
    void build(const std::vector<TMenuItemDesc>& items);
    // The menu of a ".reg" file; a missing file gives an empty menu. A damaged file gives an
    // empty menu too and returns false.
    bool loadFile(const std::filesystem::path& path);
    // The default menu of the settings: RegHelp + "/" + name, or an empty menu for
    // "(Not Assigned)". Returns false for a damaged file.
    bool loadDefault(const std::filesystem::path& regHelpFolder, const std::string& defaultName);

    // The box a chosen pattern goes into (a QLineEdit or an editable QComboBox); nullptr for
    // none. The pattern goes in at the caret.
    void setTarget(QWidget* box);
    QWidget* target() const { return m_target; }

    // Puts `text` into the box at the caret: the text before the caret, `text`, then the text
    // from the caret on; the caret ends after the inserted text. A non-editable combo box is
    // left alone.
    static void insertAtCaret(QLineEdit* edit, const QString& text);
    static void insertAtCaret(QComboBox* box, const QString& text);
    // Either of the above, by the widget's type.
    static void insertAtCaret(QWidget* box, const QString& text);

    // The pattern of a menu item as bytes (what the menu file holds).
    static QByteArray patternOf(const QAction* action);

  signals:
    // An item was chosen: its pattern as bytes and as the screen shows it.
    void patternChosen(const QByteArray& pattern, const QString& text);

  private:
    void addItems(QMenu* menu, const std::vector<TMenuItemDesc>& items);
    void choose(QAction* action);

    TTextEncoding m_setting;
    TTextEncoding m_shown = TTextEncoding::Latin1;  // of the items built last
    QPointer<QWidget> m_target;
};

}  // namespace corvex
