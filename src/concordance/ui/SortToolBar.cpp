/*
 * Builds the concordance grid's sort tool bar and turns its clicks and menu choices into signals,
 * applying nothing itself. The constructor lays out three key levels, each with a left arrow, a
 * key button and a right arrow that share one menu from buildKeyMenu. Then come the Sort button
 * with its preset menu, Edit, the hidden Mark button, a spacer and, at the right, View, the
 * keyword-position spin box and the up and down buttons. Callers push the current state back with
 * showKeys, hand in the Edit and View menus, and may drop a key menu down or show Mark.
 */
#include "concordance/ui/SortToolBar.h"

#include <QAction>
#include <QActionGroup>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QToolButton>

#include "concordance/GridRules.h"
#include "concordance/SortKeys.h"

namespace corvex {

namespace {

// Indexed by level 0 to 2 and used in object names such as ButtonPrimaryKey and MenuSecondaryKey.
const char* const kLevelNames[] = {"Primary", "Secondary", "Tertiary"};

struct THints {
    const char* left;
    const char* key;
    const char* right;
};
// One row per level. QT_TRANSLATE_NOOP only marks the strings for extraction in the
// corvex::TSortToolBar context, and tr translates them at run time in that same context.
const THints kHints[] = {
    {QT_TRANSLATE_NOOP("corvex::TSortToolBar", "第１ソートキーを１つ左に (Ctrl-←)"),
     QT_TRANSLATE_NOOP("corvex::TSortToolBar", "第１ソートキー (Ctrl-1)"),
     QT_TRANSLATE_NOOP("corvex::TSortToolBar", "第１ソートキーを１つ右に (Ctrl-→)")},
    {QT_TRANSLATE_NOOP("corvex::TSortToolBar", "第２ソートキーを一つ左に (Alt-←)"),
     QT_TRANSLATE_NOOP("corvex::TSortToolBar", "第２ソートキー (Ctrl-2)"),
     QT_TRANSLATE_NOOP("corvex::TSortToolBar", "第２ソートキーを一つ右に (Alt-→)")},
    {QT_TRANSLATE_NOOP("corvex::TSortToolBar", "第３ソートキーを一つ左に (Ctrl+Alt-←)"),
     QT_TRANSLATE_NOOP("corvex::TSortToolBar", "第３ソートキー (Ctrl-3)"),
     QT_TRANSLATE_NOOP("corvex::TSortToolBar", "第３ソートキーを一つ右に (Ctrl+Alt-→)")},
};

}  // namespace

TSortToolBar::TSortToolBar(QWidget* parent) : QToolBar(parent) {
    setObjectName("ToolBarSort");
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextOnly);

    for (int level = 0; level < 3; ++level) {
        const auto i = static_cast<std::size_t>(level);
        const QString name = QString::fromLatin1(kLevelNames[i]);
        m_menu[i] = buildKeyMenu(level);
        // The pointer from qPrintable lives only until the end of this statement, which is enough
        // because addButton copies it into the object name at once.
        m_left[i] = addButton(QStringLiteral("◀"), tr(kHints[i].left),
                              qPrintable("Button" + name + "Left"));
        m_key[i] = addButton(QString(), tr(kHints[i].key), qPrintable("Button" + name + "Key"));
        m_right[i] = addButton(QStringLiteral("▶"), tr(kHints[i].right),
                               qPrintable("Button" + name + "Right"));
        m_key[i]->setMenu(m_menu[i]);
        // The key button has no click action of its own; InstantPopup opens the menu at once.
        m_key[i]->setPopupMode(QToolButton::InstantPopup);
        m_key[i]->setMinimumWidth(44);
        // The arrows drop the same menu down when held.
        for (QToolButton* arrow : {m_left[i], m_right[i]}) {
            arrow->setMenu(m_menu[i]);
            arrow->setPopupMode(QToolButton::DelayedPopup);
        }
        connect(m_left[i], &QToolButton::clicked, this,
                [this, level] { emit stepRequested(level, TStepDirection::Left); });
        connect(m_right[i], &QToolButton::clicked, this,
                [this, level] { emit stepRequested(level, TStepDirection::Right); });
        // Separators go only between levels; the one after the loop closes off the last level.
        if (level < 2) addSeparator();
    }
    addSeparator();

    m_sort = addButton(QStringLiteral("Sort"), tr("コンコーダンスビュー並べ替え (Ctrl-0)"),
                       "ButtonSort");
    m_presets = new QMenu(this);
    m_presets->setObjectName("MenuSortPresets");
    // A null caption in the preset list becomes a separator; every other caption is sent back as
    // its text through presetChosen.
    for (const char* caption : sortPresetMenu()) {
        if (!caption) {
            m_presets->addSeparator();
            continue;
        }
        QAction* a = m_presets->addAction(QString::fromLatin1(caption));
        const QString text = QString::fromLatin1(caption);
        connect(a, &QAction::triggered, this, [this, text] { emit presetChosen(text); });
    }
    m_sort->setMenu(m_presets);
    // MenuButtonPopup splits the button so that its main part emits sortDialogRequested and its
    // arrow opens the presets.
    m_sort->setPopupMode(QToolButton::MenuButtonPopup);
    connect(m_sort, &QToolButton::clicked, this, &TSortToolBar::sortDialogRequested);

    m_edit = addButton(QStringLiteral("Edit"), tr("コンコーダンスビュー編集メニュー (Ctrl-E)"),
                       "ButtonEdit");
    m_edit->setPopupMode(QToolButton::InstantPopup);
    // Only the query result panel marks words; the main result panel hides the button.
    m_mark = addButton(QStringLiteral("&Mark"),
                       tr("コンコーダンスビューマーク (Ctrl-M)"), "ButtonMark");
    // addButton drops the QAction that addWidget returns, so the newest action is read back here;
    // a tool bar widget is hidden through its action, not the widget.
    m_markAction = actions().constLast();
    m_markAction->setVisible(false);
    connect(m_mark, &QToolButton::clicked, this, &TSortToolBar::markWordsRequested);

    // The expanding spacer pushes View, the position box and the up and down buttons to the right
    // end.
    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(spacer);

    m_view =
        addButton(QStringLiteral("View"), tr("コンコーダンスビュー表示メニュー"), "ButtonView");
    m_view->setPopupMode(QToolButton::InstantPopup);

    m_position = new QSpinBox(this);
    m_position->setObjectName("SpinEditConcordancePosition");
    m_position->setToolTip(tr("第１キーワード表示位置"));
    m_position->setRange(kMinKeywordPosition, kMaxKeywordPosition);
    m_position->setSingleStep(10);
    m_position->setValue(kDefaultKeywordPosition);
    // With a read-only text field and no focus, the value moves only by the arrows, in steps of
    // 10, within the keyword-position range.
    if (auto* edit = m_position->findChild<QLineEdit*>()) edit->setReadOnly(true);  // arrows only
    m_position->setFocusPolicy(Qt::NoFocus);
    addWidget(m_position);
    connect(m_position, &QSpinBox::valueChanged, this, &TSortToolBar::positionChanged);

    m_up = addButton(QString(), QString(), "ButtonUp");
    m_up->setArrowType(Qt::UpArrow);
    m_down = addButton(QString(), QString(), "ButtonDown");
    m_down->setArrowType(Qt::DownArrow);
    connect(m_up, &QToolButton::clicked, this, &TSortToolBar::layoutUpRequested);
    connect(m_down, &QToolButton::clicked, this, &TSortToolBar::layoutDownRequested);
}

QToolButton* TSortToolBar::addButton(const QString& text, const QString& hint, const char* name) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(true);
    addWidget(b);
    return b;
}

QMenu* TSortToolBar::buildKeyMenu(int level) {
    const auto i = static_cast<std::size_t>(level);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("Menu%1Key").arg(QString::fromLatin1(kLevelNames[i])));
    auto* keys = new QActionGroup(menu);
    // In an exclusive group, checking one key unchecks the others, so showKeys only needs to check
    // the current key.
    keys->setExclusive(true);
    QMenu* languages = nullptr;
    QActionGroup* languageGroup = nullptr;
    // Level 0 gets the primary key menu, and levels 1 and 2 get the secondary one.
    for (const TSortMenuItem& item : level == 0 ? primaryKeyMenu() : secondaryKeyMenu()) {
        switch (item.type) {
            case TSortMenuItem::TType::Separator:
                menu->addSeparator();
                break;
            case TSortMenuItem::TType::Key: {
                QAction* a = menu->addAction(QString::fromUtf8(item.text));
                a->setCheckable(true);
                a->setActionGroup(keys);
                a->setObjectName(QStringLiteral("Menu%1Key_%2")
                                     .arg(QString::fromLatin1(kLevelNames[i]),
                                          QString::fromLatin1(sortKeyInfo(item.key).caption)));
                // The table is filled only for keys that appear in this level's menu.
                m_keyActions[i][static_cast<std::size_t>(item.key)] = a;
                const TSortKey key = item.key;
                connect(a, &QAction::triggered, this,
                        [this, level, key] { emit keyChosen(level, key); });
                break;
            }
            case TSortMenuItem::TType::LanguageSubmenu:
                // Language items attach to the most recent language submenu; any that come before
                // one are skipped by the null check.
                languages = menu->addMenu(QString::fromUtf8(item.text));
                languages->setObjectName("MenuSortLanguage");
                languageGroup = new QActionGroup(languages);
                languageGroup->setExclusive(true);
                break;
            case TSortMenuItem::TType::Language: {
                if (!languages) break;
                QAction* a = languages->addAction(QString::fromUtf8(item.text));
                a->setCheckable(true);
                a->setActionGroup(languageGroup);
                const auto language = static_cast<TSortLanguage>(item.language);
                m_languages[static_cast<std::size_t>(item.language)] = a;
                connect(a, &QAction::triggered, this,
                        [this, language] { emit languageChosen(language); });
                break;
            }
            case TSortMenuItem::TType::CaseSensitive:
                // m_case and the entries of m_languages are reassigned by every menu that has such
                // items, so after the constructor they refer to those in the last menu built.
                m_case = menu->addAction(QString::fromUtf8(item.text));
                m_case->setObjectName("MenuCaseSensitive");
                m_case->setCheckable(true);
                connect(m_case, &QAction::triggered, this, &TSortToolBar::caseSensitiveToggled);
                break;
        }
    }
    return menu;
}

QAction* TSortToolBar::keyAction(int level, TSortKey key) const {
    // Levels outside 0 to 2 give nullptr, which callers treat as nothing to check.
    if (level < 0 || level > 2) return nullptr;
    return m_keyActions[static_cast<std::size_t>(level)][static_cast<std::size_t>(key)];
}

QAction* TSortToolBar::languageAction(TSortLanguage language) const {
    return m_languages[static_cast<std::size_t>(language)];
}

void TSortToolBar::showKeys(const TSortKeys& keys) {
    for (int level = 0; level < 3; ++level) {
        const auto i = static_cast<std::size_t>(level);
        QToolButton* b = m_key[i];
        b->setText(QString::fromLatin1(keys.caption(level)));
        const bool grey = keys.captionGrey(level);
        // The grey state is set both as a dynamic property and through the palette's ButtonText
        // colour.
        b->setProperty("grey", grey);
        QPalette pal = b->palette();
        pal.setColor(QPalette::ButtonText, grey ? QColor(Qt::gray) : QColor(Qt::black));
        b->setPalette(pal);
        m_left[i]->setEnabled(keys.leftEnabled(level));
        m_right[i]->setEnabled(keys.rightEnabled(level));
        // Checking the current key through its exclusive group clears that level's previous
        // choice.
        if (QAction* a = keyAction(level, keys.key(level))) a->setChecked(true);
    }
    if (QAction* a = languageAction(keys.language())) a->setChecked(true);
    m_case->setChecked(keys.caseSensitive());
}

void TSortToolBar::setEditMenu(QMenu* menu) {
    // Edit and View are InstantPopup buttons, so the menu handed in here is what a click opens.
    m_edit->setMenu(menu);
}

void TSortToolBar::setViewMenu(QMenu* menu) {
    m_view->setMenu(menu);
}

// level picks one of the three key buttons, 0 to 2; a hidden button opens no menu.
void TSortToolBar::dropDownKeyMenu(int level) {
    QToolButton* b = m_key[static_cast<std::size_t>(level)];
    if (b->isVisible()) b->showMenu();
}

void TSortToolBar::setMarkButtonVisible(bool on) {
    m_markAction->setVisible(on);
}

}  // namespace corvex
