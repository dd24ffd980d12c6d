/*
 * Builds the modal Mark Words dialog, which has a word box, one row of position toggles with
 * Left/All/Right group toggles spanning the row beneath, two check boxes, and Mark and Cancel
 * buttons. Each toggle click changes m_toggles, and refreshToggles then repaints every button from
 * that state and enables Mark only when m_toggles allows it. Mark maps the chosen positions to the
 * caller's grid columns, expands the typed word through the concept dictionary, stores the result
 * and accepts. Each showing clears the previous result and centres the dialog on its screen. The
 * word box's focus and context-menu events are routed to the caller's regular-expression menu.
 */
#include "concordance/ui/FormMark.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/Prompter.h"
#include "common/ui/QtText.h"
#include "common/ui/RegexPopupMenu.h"
#include "search/ConceptExpander.h"

namespace corvex {

namespace {

using TGroup = TMarkToggles::TGroup;

// On: lowered, RGB(128, 128, 192), white label. Off: flat, silver, black label.
void showState(QToolButton* b, bool on) {
    // The buttons are not made checkable, so the "down" property and a style sheet carry the
    // state; the style sheet sets colours and border that the style would otherwise choose.
    b->setProperty("down", on);
    b->setStyleSheet(on ? QStringLiteral("QToolButton { background-color: rgb(128, 128, 192); "
                                         "color: white; border: 2px inset rgb(96, 96, 160); }")
                        : QStringLiteral("QToolButton { background-color: silver; color: black; "
                                         "border: 1px solid silver; }"));
}

// The object name is "Toggle" plus the caption, so the caption "5L" gives "Toggle5L".
QToolButton* toggleButton(const char* caption, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setText(QString::fromLatin1(caption));
    b->setObjectName(QStringLiteral("Toggle") + QString::fromLatin1(caption));
    b->setMinimumSize(34, 24);
    b->setAutoRaise(false);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

}  // namespace

TFormMark::TFormMark(std::filesystem::path conceptFolder, TPrompter& prompter, QWidget* parent)
    : QDialog(parent),
      m_conceptFolder(std::move(conceptFolder)),
      m_prompter(prompter),
      m_guard(prompter) {
    setObjectName("FormMark");
    setWindowTitle(QStringLiteral("Mark Words"));
    setModal(true);

    m_word = new QLineEdit(this);
    m_word->setObjectName("EditWordToMark");
    // The filter lets eventFilter send this box's focus and context-menu events to the
    // regular-expression menu.
    m_word->installEventFilter(this);
    auto* wordLabel = new QLabel(QStringLiteral("&Word to Mark"), this);
    wordLabel->setBuddy(m_word);

    auto* positions = new QGridLayout;
    positions->setHorizontalSpacing(2);
    // Each position toggle sits in row 0, column i, and its lambda captures i, so a click flips
    // exactly that position; refreshToggles then repaints every toggle and Mark from m_toggles.
    for (std::size_t i = 0; i < TMarkToggles::kPositions; ++i) {
        QToolButton* b = toggleButton(TMarkToggles::positionCaption(i), this);
        connect(b, &QToolButton::clicked, this, [this, i] {
            m_toggles.togglePosition(i);
            refreshToggles();
        });
        positions->addWidget(b, 0, static_cast<int>(i));
        m_positions[i] = b;
    }
    // Left under 5L–1L, All under PK, Right under 1R–5R.
    const std::array<std::pair<TGroup, std::pair<int, int>>, 3> groups = {
        {{TGroup::Left, {0, 5}}, {TGroup::All, {5, 1}}, {TGroup::Right, {6, 5}}}};
    // Each place is (first column, column span) in row 1, so Left spans columns 0–4, All takes
    // column 5 and Right spans columns 6–10.
    for (const auto& [group, place] : groups) {
        QToolButton* b = toggleButton(TMarkToggles::groupCaption(group), this);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The structured binding is copied into its own capture, because a lambda cannot capture a
        // structured binding directly before C++20.
        connect(b, &QToolButton::clicked, this, [this, group = group] {
            m_toggles.toggleGroup(group);
            refreshToggles();
        });
        positions->addWidget(b, 1, place.first, 1, place.second);
        // m_groups is indexed by the group's enumerator value, as refreshToggles and groupToggle
        // also index it.
        m_groups[static_cast<std::size_t>(group)] = b;
    }

    m_asWord = new QCheckBox(QStringLiteral("As Word"), this);
    m_asWord->setObjectName("CheckBoxAsWord");
    // Both boxes are set on only here, so their state carries over from one showing of the dialog
    // to the next.
    m_asWord->setChecked(true);
    m_case = new QCheckBox(QStringLiteral("Case Insensitive"), this);
    m_case->setObjectName("CheckBoxCaseInsensitive");
    m_case->setChecked(true);

    m_mark = new QPushButton(QStringLiteral("&Mark"), this);
    m_mark->setObjectName("ButtonMark");
    m_mark->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName("ButtonCancel");
    // A table that cannot be read (a damaged concept dictionary) says why; the dialog stays open.
    connect(m_mark, &QPushButton::clicked, this, m_guard.slot(this, &TFormMark::markClicked));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* word = new QHBoxLayout;
    word->addWidget(wordLabel);
    word->addWidget(m_word, 1);
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_asWord);
    checks->addWidget(m_case);
    checks->addStretch();
    checks->addWidget(m_mark);
    checks->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(word);
    layout->addLayout(positions);
    layout->addLayout(checks);
    // This first refresh gives every toggle its initial look and sets Mark's initial enabled state
    // before the dialog is ever shown.
    refreshToggles();
}

// Every state is read from m_toggles and never from the buttons, so the buttons are only a view of
// it.
void TFormMark::refreshToggles() {
    for (std::size_t i = 0; i < TMarkToggles::kPositions; ++i)
        showState(m_positions[i], m_toggles.position(i));
    for (TGroup g : {TGroup::Left, TGroup::Right, TGroup::All})
        showState(m_groups[static_cast<std::size_t>(g)], m_toggles.groupDown(g));
    m_mark->setEnabled(m_toggles.markEnabled());
}

void TFormMark::markClicked() {
    // The enabled check is repeated here, so a mark that the toggles do not allow produces no
    // result.
    if (!m_toggles.markEnabled()) return;
    TResult r;
    // markSlots turns the chosen positions into columns through the caller's mapping; with no
    // mapping set, every field maps to -1.
    r.columns = markSlots(m_toggles.positions(), [this](std::string_view field) {
        return m_columnOf ? m_columnOf(field) : -1;
    });
    r.asWord = m_asWord->isChecked();
    r.caseInsensitive = m_case->isChecked();
    try {
        // QString::toStdString gives UTF-8. typedEncoding picks the expander's encoding from that
        // text and m_encoding, and utf8ToBytes gives the bytes that are expanded.
        const std::string typed = m_word->text().toStdString();
        r.word = TConceptExpander(m_conceptFolder, m_prompter, typedEncoding(typed, m_encoding))
                     .expand(utf8ToBytes(typed, m_encoding));
    } catch (const ECptDicTranslator&) {
        return;  // the expansion has said why; the dialog stays open
    }
    // marked is set only after the expansion has succeeded, so after Cancel or a failed Mark the
    // result still reads unmarked.
    r.marked = true;
    m_result = std::move(r);
    accept();
}

bool TFormMark::eventFilter(QObject* watched, QEvent* event) {
    // The menu is asked for on every event, and only for the word box; with no provider set,
    // nothing is intercepted.
    TRegexPopupMenu* menu = watched == m_word && m_regexMenu ? m_regexMenu() : nullptr;
    if (menu) {
        // Focus-in also retargets the menu, so its insertions go to this box even when the pop-up
        // was opened elsewhere.
        if (event->type() == QEvent::FocusIn) menu->setTarget(m_word);
        if (event->type() == QEvent::ContextMenu) {
            menu->setTarget(m_word);
            menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            // Consuming the event keeps the line edit from opening its own standard context menu
            // as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormMark::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Clearing the result on each showing means result() reports only what this showing produced.
    m_result = TResult();
    // The frame, not just the client area, is centred on the available area of the dialog's
    // screen; with no screen the dialog is not moved.
    if (QScreen* s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}

}  // namespace corvex
