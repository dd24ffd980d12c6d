/*
 * Builds a QMenu tree from TMenuItemDesc nodes, taken from a ".reg" file or given directly, and
 * hands a chosen item's pattern to the target box and to patternChosen. build settles one display
 * encoding for the whole tree before addItems decodes any caption. choose decodes with that same
 * encoding. Each leaf action carries the undecoded pattern bytes as a property, so the bytes the
 * menu file holds come back unchanged.
 */
#include "common/ui/RegexPopupMenu.h"

#include <QComboBox>
#include <QLineEdit>

#include "common/ui/QtText.h"
#include "shell/RegexMenuDesign.h"
#include "shell/TreeStream.h"

namespace corvex {

namespace {

// Dynamic-property key under which a leaf action keeps its raw pattern bytes.
constexpr const char* kPatternProperty = "corvexPattern";

}  // namespace

TRegexPopupMenu::TRegexPopupMenu(QWidget* parent, TTextEncoding setting)
    : QMenu(parent), m_setting(setting) {
    setObjectName("PopupMenuRegularExpression");
    setToolTipsVisible(true);
}

void TRegexPopupMenu::build(const std::vector<TMenuItemDesc>& items) {
    // clear() deletes the actions this menu owns; submenus are children of it and go too.
    clear();
    // Deletes the submenus that addMenu made as direct children of this menu, so that no old
    // submenu outlives a rebuild.
    for (QMenu* sub : findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        delete sub;
    // Must be set before addItems runs, since addItems decodes every caption and tool tip with
    // m_shown. choose decodes with it later too.
    m_shown = shownEncoding(items, m_setting);
    addItems(this, items);
}

void TRegexPopupMenu::addItems(QMenu* menu, const std::vector<TMenuItemDesc>& items) {
    for (const TMenuItemDesc& d : items) {
        const QString caption = toQString(d.caption, m_shown);
        const QString pattern = toQString(d.hint, m_shown);
        QAction* action = nullptr;
        if (d.children.empty()) {
            action = menu->addAction(caption);
            // Stored undecoded, so patternOf returns exactly d.hint and not text that went through
            // m_shown.
            action->setProperty(kPatternProperty, QByteArray::fromStdString(d.hint));
            connect(action, &QAction::triggered, this, [this, action] { choose(action); });
        } else {
            QMenu* sub = menu->addMenu(caption);
            sub->setObjectName(QString::fromStdString(d.name));
            sub->setToolTipsVisible(true);
            // A submenu's own action gets the same name, tag and tips as a leaf action below.
            action = sub->menuAction();
            addItems(sub, d.children);
        }
        action->setObjectName(QString::fromStdString(d.name));
        action->setData(d.tag);
        action->setToolTip(pattern);
        action->setStatusTip(pattern);
    }
}

bool TRegexPopupMenu::loadFile(const std::filesystem::path& path) {
    TRegexMenu menu;
    try {
        menu.load(path);
    } catch (const ETreeStream&) {
        // A damaged file empties the menu instead of leaving the previous items in place.
        build({});
        return false;
    }
    build(menu.buildMenu());
    return true;
}

bool TRegexPopupMenu::loadDefault(const std::filesystem::path& regHelpFolder,
                                  const std::string& defaultName) {
    const auto path = regexMenuFilePath(regHelpFolder, defaultName);
    // No path to load gives an empty menu and counts as success.
    if (!path) {
        build({});
        return true;
    }
    return loadFile(*path);
}

void TRegexPopupMenu::setTarget(QWidget* box) {
    m_target = box;
}

QByteArray TRegexPopupMenu::patternOf(const QAction* action) {
    return action ? action->property(kPatternProperty).toByteArray() : QByteArray();
}

void TRegexPopupMenu::choose(QAction* action) {
    const QByteArray bytes = patternOf(action);
    const QString text =
        toQString(std::string_view(bytes.constData(), std::size_t(bytes.size())), m_shown);
    // m_target is a QPointer, so a target widget that has been destroyed is skipped.
    if (m_target) insertAtCaret(m_target.data(), text);
    emit patternChosen(bytes, text);
}

void TRegexPopupMenu::insertAtCaret(QLineEdit* edit, const QString& text) {
    if (!edit || edit->isReadOnly()) return;
    // Not QLineEdit::insert alone: that would replace a selection, and the pattern goes in
    // beside the selected text, at the caret.
    const int caret = edit->cursorPosition();
    // deselect is followed by restoring the caret saved before it, so the insert lands exactly
    // where the caret stood.
    edit->deselect();
    edit->setCursorPosition(caret);
    edit->insert(text);
}

void TRegexPopupMenu::insertAtCaret(QComboBox* box, const QString& text) {
    // A combo box that is not editable is left alone.
    if (box && box->isEditable()) insertAtCaret(box->lineEdit(), text);
}

void TRegexPopupMenu::insertAtCaret(QWidget* box, const QString& text) {
    // Any widget that is neither a QLineEdit nor a QComboBox is ignored.
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        insertAtCaret(edit, text);
    else if (auto* combo = qobject_cast<QComboBox*>(box))
        insertAtCaret(combo, text);
}

}  // namespace corvex
