/*
 * Runs the modal count dialog. A three-item tree switches a stack of pages (word positions,
 * dictionaries, pattern from and to), and each button press updates the TAggregateChoice member
 * and calls refresh. refresh redraws every toggle button, the Count button's enabled state and the
 * window title from that choice. The dictionary page is filled from the settings at construction
 * and refilled each time it is shown. Count saves the dictionary choice through the settings store
 * unless the pattern page is active, then records the choice's request and the matching outcome
 * and accepts the dialog.
 */
#include "analysis/ui/FormAggregate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "analysis/WordDictionary.h"
#include "analysis/WordPositions.h"
#include "common/ui/QtColor.h"
#include "shell/CountSettings.h"
#include "shell/SettingsStore.h"

namespace corvex {

namespace {

constexpr const char* kNodeCaptions[] = {"Word", "Dictionary", "Pattern"};

// On (or chosen): lowered in `color` with a white label. Off: flat, silver, black label.
void showState(QToolButton* b, bool on, std::int32_t color) {
    // The button's down property shows it pressed while on, alongside the style sheet.
    b->setProperty("down", on);
    if (!on) {
        b->setStyleSheet(
            QStringLiteral("QToolButton { background-color: silver; color: black; "
                           "border: 1px solid silver; }"));
        return;
    }
    // The inset border uses the fill colour darkened by a factor of 130, a slightly deeper shade
    // of the fill.
    const QColor c = toQColor(color);
    b->setStyleSheet(QStringLiteral("QToolButton { background-color: rgb(%1, %2, %3); "
                                    "color: white; border: 2px inset %4; }")
                         .arg(c.red())
                         .arg(c.green())
                         .arg(c.blue())
                         .arg(c.darker(130).name()));
}

QToolButton* toggleButton(const QString& caption, const QString& name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setText(caption);
    b->setObjectName(name);
    b->setMinimumSize(34, 24);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

}  // namespace

TFormAggregate::TFormAggregate(TSettingsStore& settings, TPrompter& prompter, QWidget* parent)
    : QDialog(parent),
      m_settings(settings),
      m_guard(prompter),
      m_choice(savedCountDictionaries(settings.settings())) {
    setObjectName("FormAggregate");
    setModal(true);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName("TreeView");
    m_tree->setColumnCount(1);
    m_tree->header()->hide();
    m_tree->setRootIsDecorated(false);
    m_tree->setFixedWidth(110);
    for (const char* caption : kNodeCaptions)
        m_tree->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromLatin1(caption)}));

    m_pages = new QStackedWidget(this);
    // The pages go in the same order as the tree items, because the page index is also the stack
    // index.
    m_pages->addWidget(buildWordPage());
    m_pages->addWidget(buildDictionaryPage());
    m_pages->addWidget(buildPatternPage());

    m_count = new QPushButton(QStringLiteral("Coun&t"), this);
    m_count->setObjectName("ButtonCount");
    m_count->setToolTip(tr(kCountHint));
    m_count->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName("ButtonCancel");
    m_cancel->setToolTip(tr(kCancelHint));
    connect(m_count, &QPushButton::clicked, this,
            m_guard.slot(this, &TFormAggregate::CountButtonClick));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* body = new QHBoxLayout;
    body->addWidget(m_tree);
    body->addWidget(m_pages, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_count);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    // The dictionary controls show the saved choice from the start, so a count made without a
    // visit to the page keeps it.
    fillDictionaryPage();
    // Connected only after the pages are built and filled, so the first page change finds every
    // control in place.
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { onTreeItem(item); });
    // Because selectPage always ends in onTreeItem, this also runs the first refresh.
    selectPage(TAggregatePage::Word);
    resize(560, 250);
}

QWidget* TFormAggregate::buildWordPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    grid->setHorizontalSpacing(2);
    for (int i = 0; i < kPositionCount; ++i) {
        const QString caption = QString::fromLatin1(positionCaption(i));
        QToolButton* b = toggleButton(caption, QStringLiteral("Toggle") + caption, page);
        connect(b, &QToolButton::clicked, this, [this, i] {
            // Each position button flips its own position and redraws the whole dialog.
            m_choice.toggle(i);
            refresh();
        });
        grid->addWidget(b, 0, i);
        m_positions[static_cast<std::size_t>(i)] = b;
    }
    // Left under 5L–1L, All under PK, Right under 1R–5R.
    const struct {
        TToggleGroup group;
        const char* caption;
        const char* hint;
        int column, span;
    } groups[] = {{TToggleGroup::Left, "Left", kLeftHint, 0, kPKIndex},
                  {TToggleGroup::All, "All", kAllHint, kPKIndex, 1},
                  {TToggleGroup::Right, "Right", kRightHint, kPKIndex + 1, kPKIndex}};
    for (const auto& g : groups) {
        QToolButton* b =
            toggleButton(QString::fromLatin1(g.caption),
                         QStringLiteral("Toggle") + QString::fromLatin1(g.caption), page);
        b->setToolTip(tr(g.hint));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(b, &QToolButton::clicked, this, [this, group = g.group] {
            m_choice.toggleGroup(group);
            refresh();
        });
        grid->addWidget(b, 1, g.column, 1, g.span);
        // m_groups is indexed by the group's enum value, the same index refresh uses.
        m_groups[static_cast<std::size_t>(g.group)] = b;
    }
    grid->setRowStretch(2, 1);
    return page;
}

QWidget* TFormAggregate::buildDictionaryPage() {
    m_dictionaries = new TDictionaryControls(this);
    return m_dictionaries;
}

QWidget* TFormAggregate::buildPatternPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    grid->setHorizontalSpacing(2);
    m_fromLabel = new QLabel(QStringLiteral("&From"), page);
    m_toLabel = new QLabel(QStringLiteral("&To"), page);
    // Both labels span every position column, above their rows.
    grid->addWidget(m_fromLabel, 0, 0, 1, kPositionCount);
    grid->addWidget(m_toLabel, 2, 0, 1, kPositionCount);
    for (int i = 0; i < kPositionCount; ++i) {
        const QString caption = QString::fromLatin1(positionCaption(i));
        QToolButton* from = toggleButton(caption, QStringLiteral("From") + caption, page);
        QToolButton* to = toggleButton(caption, QStringLiteral("To") + caption, page);
        // From buttons set the start and To buttons the end; each press redraws so that only one
        // button in each row shows as chosen.
        connect(from, &QToolButton::clicked, this, [this, i] {
            m_choice.setFrom(i);
            refresh();
        });
        connect(to, &QToolButton::clicked, this, [this, i] {
            m_choice.setTo(i);
            refresh();
        });
        grid->addWidget(from, 1, i);
        grid->addWidget(to, 3, i);
        m_from[static_cast<std::size_t>(i)] = from;
        m_to[static_cast<std::size_t>(i)] = to;
    }
    grid->setRowStretch(4, 1);
    return page;
}

void TFormAggregate::fillDictionaryPage() {
    // The saved choice when the dialog opens; afterwards what the user made of it, with the
    // lists read again (a dictionary may have come or gone meanwhile).
    TDictionaryChoice shown = m_dictionaries->choice();
    if (!m_dictionariesShown) {
        const TSettings& s = m_settings.settings();
        shown.useInclusion = s.useQueryFrequencyInclusionDictionary;
        shown.inclusionName = s.queryFrequencyInclusionDictionaryName;
        shown.useExclusion = s.useQueryFrequencyExclusionDictionary;
        shown.exclusionName = s.queryFrequencyExclusionDictionaryName;
        m_dictionariesShown = true;
    }
    m_dictionaries->fill(m_settings.programFolder(), shown);
    // The controls' state is copied into the choice at once, so countEnabled and the caption see
    // it.
    takeDictionaryControls();
}

void TFormAggregate::takeDictionaryControls() {
    m_choice.dictionaries() = m_dictionaries->choice();
}

void TFormAggregate::selectPage(TAggregatePage page) {
    QTreeWidgetItem* item = m_tree->topLevelItem(static_cast<int>(page));
    if (m_tree->currentItem() != item) {
        m_tree->setCurrentItem(item);  // onTreeItem follows
    } else {
        // setCurrentItem on the item that is already current emits no signal, so the handler is
        // called directly.
        onTreeItem(item);
    }
}

void TFormAggregate::onTreeItem(QTreeWidgetItem* item) {
    if (!item) return;
    const auto page = static_cast<TAggregatePage>(m_tree->indexOfTopLevelItem(item));
    m_choice.selectPage(page);
    m_pages->setCurrentIndex(static_cast<int>(page));
    // Refilling on each visit picks up dictionaries that were added or removed, while
    // fillDictionaryPage keeps the user's edits.
    if (page == TAggregatePage::Dictionary) fillDictionaryPage();
    refresh();
}

void TFormAggregate::refresh() {
    for (int i = 0; i < kPositionCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        showState(m_positions[at], m_choice.isOn(i), TAggregateChoice::kOnColor);
        showState(m_from[at], i == m_choice.from(), TAggregateChoice::kOnColor);
        // The To row uses its own colour so the end stands apart from the start.
        showState(m_to[at], i == m_choice.to(), TAggregateChoice::kToColor);
    }
    for (TToggleGroup g : {TToggleGroup::All, TToggleGroup::Left, TToggleGroup::Right})
        showState(m_groups[static_cast<std::size_t>(g)], m_choice.groupLooksOn(g),
                  TAggregateChoice::kOnColor);
    // Alt+F and Alt+T go to the chosen button of their row.
    m_fromLabel->setBuddy(m_from[static_cast<std::size_t>(m_choice.from())]);
    m_toLabel->setBuddy(m_to[static_cast<std::size_t>(m_choice.to())]);
    // Count is enabled only while the choice can make a request.
    m_count->setEnabled(m_choice.countEnabled());
    setWindowTitle(QString::fromLatin1(m_choice.caption()));
}

void TFormAggregate::CountButtonClick() {
    // Does nothing while the choice cannot count, even when the call does not come from the
    // disabled button.
    if (!m_choice.countEnabled()) return;
    // Pattern counts leave the dictionary settings untouched.
    if (m_choice.page() != TAggregatePage::Pattern) {
        // The controls are read again, so edits made since the last page switch are saved.
        takeDictionaryControls();
        // Through the store, so that the panels counting with the dictionaries hear of them.
        const TDictionaryChoice choice = m_choice.dictionaries();
        m_settings.change(
            {"QueryFrequencyInclusionDictionaryName", "UseQueryFrequencyInclusionDictionary",
             "QueryFrequencyExclusionDictionaryName", "UseQueryFrequencyExclusionDictionary"},
            [&](TSettings& s, const TRegManager& registry) {
                storeCountDictionaries(registry, s, choice);
            });
    }
    m_request = m_choice.request();
    // A word request leads to WordCount, and any other kind to PatternCount.
    m_outcome = m_request.kind == TCountKind::Word ? TOutcome::WordCount : TOutcome::PatternCount;
    accept();
}

}  // namespace corvex
