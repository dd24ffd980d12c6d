/*
 * A modal dialog that chooses what a collocation run makes and with which settings. A tree of
 * three captions drives a stack of three pages: the sheet's range, the sheet's dictionaries, and
 * the picture's range with its word count. Only the button that matches the shown page is enabled.
 * "&Sheet" writes the dictionary choice to the registry and to the in-memory settings and keeps
 * the sheet range. "&Picture" keeps the picture range and word count. Each button records its
 * outcome and accepts, while "&Cancel" rejects and leaves the choices and settings untouched.
 */
#include "analysis/ui/FormCollocationSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "analysis/PictureTable.h"
#include "analysis/WordDictionary.h"
#include "shell/SettingsStore.h"

namespace corvex {

namespace {

// The order must match TPage and the order of the stacked pages, because a tree item's index is
// used both as the page enum and as the stack index.
constexpr const char* kNodeCaptions[] = {"Sheet View", "Dictionary", "Picture View"};

}  // namespace

TFormCollocationSettings::TFormCollocationSettings(TSettingsStore& settings, TPrompter& prompter,
                                                   const TCollocationChoices& choices, TPage page,
                                                   QWidget* parent)
    : QDialog(parent), m_settings(settings), m_guard(prompter), m_choices(choices) {
    setObjectName("FormCollocationSettings");
    setModal(true);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName("TreeView");
    m_tree->setColumnCount(1);
    m_tree->header()->hide();
    m_tree->setRootIsDecorated(false);
    m_tree->setFixedWidth(130);
    for (const char* caption : kNodeCaptions)
        m_tree->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromLatin1(caption)}));

    m_pages = new QStackedWidget(this);
    // The pages are added in the same order as the captions.
    m_pages->addWidget(buildRangePage(m_sheetRange, "Sheet", m_choices.sheetRange));
    m_pages->addWidget(buildDictionaryPage());
    QWidget* picturePage = buildRangePage(m_pictureRange, "Picture", m_choices.pictureRange);
    auto* words = new QHBoxLayout;
    words->addWidget(new QLabel(QStringLiteral("Number of Words (10 - 1000)"), picturePage));
    m_wordCount = new QSpinBox(picturePage);
    m_wordCount->setObjectName("SpinEditNumberOfWords");
    m_wordCount->setRange(TPictureTable::kMinWords, TPictureTable::kMaxWords);
    m_wordCount->setSingleStep(1);
    // A stored count outside kMinWords..kMaxWords is shown at the nearest bound.
    m_wordCount->setValue(
        std::clamp(m_choices.wordCount, TPictureTable::kMinWords, TPictureTable::kMaxWords));
    words->addWidget(m_wordCount);
    words->addStretch();
    // The word count row goes after the Range box and before the stretch. The cast relies on
    // buildRangePage giving each page a QVBoxLayout.
    static_cast<QVBoxLayout*>(picturePage->layout())->insertLayout(1, words);
    m_pages->addWidget(picturePage);

    m_sheet = new QPushButton(QStringLiteral("&Sheet"), this);
    m_sheet->setObjectName("ButtonSheet");
    m_picture = new QPushButton(QStringLiteral("&Picture"), this);
    m_picture->setObjectName("ButtonPicture");
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName("ButtonCancel");
    connect(m_sheet, &QPushButton::clicked, this,
            m_guard.slot(this, &TFormCollocationSettings::SheetButtonClick));
    connect(m_picture, &QPushButton::clicked, this,
            m_guard.slot(this, &TFormCollocationSettings::PictureButtonClick));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* body = new QHBoxLayout;
    body->addWidget(m_tree);
    body->addWidget(m_pages, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_sheet);
    buttons->addWidget(m_picture);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    // The dictionary controls show the saved choice from the start, so that "&Sheet" keeps it
    // even when the page is never visited.
    fillDictionaryPage();
    // The signal is connected before selectPage, so that selectPage's setCurrentItem reaches
    // onTreeItem.
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { onTreeItem(item); });
    selectPage(page);
    resize(460, 280);
}

// The radios run from 5 down to 1, so buttons[0] holds range 5 and buttons[4] holds range 1. Only
// the button equal to range.k is checked; with any other k none is, and rangeOf falls back to 5.
QWidget* TFormCollocationSettings::buildRangePage(std::array<QRadioButton*, 5>& buttons,
                                                  const char* prefix, TPositionRange range) {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* box = new QGroupBox(QStringLiteral("Range"), page);
    auto* radios = new QVBoxLayout(box);
    for (int k = 5; k >= 1; --k) {
        auto* r = new QRadioButton(QStringLiteral("Collocate %1L - %1R").arg(k), box);
        r->setObjectName(QStringLiteral("RadioButton%1Range%2").arg(QLatin1String(prefix)).arg(k));
        r->setChecked(k == range.k);
        radios->addWidget(r);
        buttons[static_cast<std::size_t>(5 - k)] = r;
    }
    layout->addWidget(box);
    layout->addStretch();
    return page;
}

QWidget* TFormCollocationSettings::buildDictionaryPage() {
    m_dictionaries = new TDictionaryControls(this);
    for (QComboBox* list : {m_dictionaries->inclusionList(), m_dictionaries->exclusionList()})
        connect(list, &QComboBox::currentIndexChanged, this,
                [this] { emit dictionaryListChanged(); });
    return m_dictionaries;
}

void TFormCollocationSettings::fillDictionaryPage() {
    const TSettings& s = m_settings.values();
    TDictionaryChoice stored;
    stored.useInclusion = s.useSheetViewInclusionDictionary;
    stored.inclusionName = s.sheetViewInclusionDictionaryName;
    stored.useExclusion = s.useSheetViewExclusionDictionary;
    stored.exclusionName = s.sheetViewExclusionDictionaryName;
    m_dictionaries->fill(m_settings.programFolder(), stored);
}

void TFormCollocationSettings::selectPage(TPage page) {
    QTreeWidgetItem* item = m_tree->topLevelItem(static_cast<int>(page));
    // Setting the item that is already current sends no change signal, so that case calls
    // onTreeItem directly.
    if (m_tree->currentItem() != item) {
        m_tree->setCurrentItem(item);  // onTreeItem follows
    } else {
        onTreeItem(item);
    }
}

void TFormCollocationSettings::onTreeItem(QTreeWidgetItem* item) {
    if (!item) return;
    m_page = static_cast<TPage>(m_tree->indexOfTopLevelItem(item));
    m_pages->setCurrentIndex(static_cast<int>(m_page));
    const bool picture = m_page == TPage::PictureView;
    // Each visit refills the dictionary controls from the stored settings.
    if (m_page == TPage::Dictionary) fillDictionaryPage();
    // The dictionary page belongs to the sheet, so it gets the sheet caption and the sheet button.
    setWindowTitle(QString::fromLatin1(picture ? kPictureCaption : kSheetCaption));
    m_sheet->setEnabled(!picture);
    m_picture->setEnabled(picture);
    m_sheet->setDefault(!picture);
    m_picture->setDefault(picture);
}

// The first checked button wins, and index i gives range 5 - i; for example, i = 2 gives 3L - 3R.
// With none checked, the range is 5.
TPositionRange TFormCollocationSettings::rangeOf(const std::array<QRadioButton*, 5>& buttons) {
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked()) return TPositionRange::of(5 - static_cast<int>(i));
    return TPositionRange::of(5);
}

void TFormCollocationSettings::SheetButtonClick() {
    const TDictionaryChoice chosen = m_dictionaries->choice();
    const TRegManager& reg = m_settings.registry();
    reg.item("SheetViewInclusionDictionaryName").writeString(chosen.inclusionName);
    reg.item("UseSheetViewInclusionDictionary").writeBoolean(chosen.useInclusion);
    reg.item("SheetViewExclusionDictionaryName").writeString(chosen.exclusionName);
    reg.item("UseSheetViewExclusionDictionary").writeBoolean(chosen.useExclusion);
    TSettings& s = m_settings.values();
    s.sheetViewInclusionDictionaryName = chosen.inclusionName;
    s.useSheetViewInclusionDictionary = chosen.useInclusion;
    s.sheetViewExclusionDictionaryName = chosen.exclusionName;
    s.useSheetViewExclusionDictionary = chosen.useExclusion;

    // The cast assigns only the dictionary fields that m_choices shares with TDictionaryChoice,
    // leaving the ranges and the word count as they were.
    static_cast<TDictionaryChoice&>(m_choices) = chosen;
    m_choices.sheetRange = rangeOf(m_sheetRange);
    m_outcome = TOutcome::SheetChosen;
    accept();
}

void TFormCollocationSettings::PictureButtonClick() {
    // Only the picture fields change; the dictionary choice is neither read nor saved.
    m_choices.pictureRange = rangeOf(m_pictureRange);
    m_choices.wordCount = m_wordCount->value();
    m_outcome = TOutcome::PictureChosen;
    accept();
}

}  // namespace corvex
