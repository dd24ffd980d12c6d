/*
 * A settings dialog whose left tree selects one of nine pages in a stacked widget. Each tree item
 * stores its page number, which is also that page's stack index, so pages must be added in TPage
 * order. Every control writes its setting the moment it changes, through the settings pages object
 * wrapped by change(), so closing has nothing left to apply. loadControls fills the controls with
 * m_loading set, and the handlers that code can trigger check it, so loading writes nothing back.
 * Element lists, font buttons and swatches are kept in member vectors so that loading and font
 * changes can refresh all of them.
 */
#include "shell/ui/FormSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "common/Prompter.h"
#include "common/ui/QtColor.h"
#include "common/ui/QtText.h"
#include "shell/IniFile.h"
#include "shell/RegexMenuDesign.h"
#include "shell/SettingsStore.h"
#include "shell/ui/ColorBox.h"
#include "shell/ui/ColorSwatch.h"

// Kept outside the namespace because Q_INIT_RESOURCE cannot be used inside one; it registers the
// resource file named settings.
static void initSettingsResources() {
    Q_INIT_RESOURCE(settings);
}

namespace corvex {

namespace fs = std::filesystem;
using S = TSettings;

namespace {

constexpr const char* kCaption = "Settings";
constexpr const char* kColorCaption = "Color";
constexpr const char* kFontCaption = "Font";
const std::vector<TFileFilter> kWavFilter = {{"WAV File (*.wav)", "*.wav"}};
// Programs here have no ".exe": every file is listed first.
const std::vector<TFileFilter> kEditorFilter = {{"All (*)", "*"}, {"EXE File (*.exe)", "*.exe"}};

// Element samples keep their colours when selected: the selection is a frame around the sample.
class TSampleDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints from the item's roles instead of through the style: the background fill inset one
    // pixel, the caption in the item's font and foreground colour and, when selected, a two-pixel
    // highlight frame inside the fill.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        const QRect r = option.rect.adjusted(1, 1, -1, -1);
        // An item with no background role yields an empty brush, and filling with it paints
        // nothing.
        painter->fillRect(r, index.data(Qt::BackgroundRole).value<QBrush>());
        QFont font = option.font;
        // Underlined captions come from the font role set in addElementList; other items use the
        // view's font.
        if (const QVariant f = index.data(Qt::FontRole); f.isValid()) font = f.value<QFont>();
        painter->setFont(font);
        painter->setPen(index.data(Qt::ForegroundRole).value<QBrush>().color());
        painter->drawText(r.adjusted(6, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          index.data(Qt::DisplayRole).toString());
        if (option.state & QStyle::State_Selected) {
            painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
            painter->drawRect(r.adjusted(1, 1, -1, -1));
        }
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // Six pixels above the default row height leave room for the inset fill and the selection
        // frame.
        s.setHeight(s.height() + 6);
        return s;
    }
};

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 1);
    label->setFont(f);
    return label;
}

template <class W>
W* named(W* widget, const QString& name) {
    // Names the widget and returns the same pointer, so a widget can be created, named and stored
    // in one expression.
    widget->setObjectName(name);
    return widget;
}

}  // namespace

TFormSettings::TFormSettings(TSettingsStore& settings, TPrompter& prompter, QWidget* parent)
    : QDialog(parent),
      m_settings(settings),
      m_prompter(prompter),
      m_guard(prompter),
      m_pages(settings) {
    // Registers the resources before any page is built.
    initSettingsResources();
    setObjectName("FormSettings");
    setWindowTitle(QString::fromLatin1(kCaption));

    m_tree = named(new QTreeWidget(this), "TreeViewPages");
    m_tree->setHeaderHidden(true);
    m_tree->setFixedWidth(170);
    m_stack = named(new QStackedWidget(this), "PageControl");
    // Pages go in TPage order: buildTree stores each page's number as its stack index, and
    // currentPage casts the stack index back, so every page has to be added at its TPage position.
    m_stack->addWidget(buildSearchPage());
    m_stack->addWidget(buildConcordancePage());
    m_stack->addWidget(buildContextPage());
    m_stack->addWidget(buildFrequencyPage());
    m_stack->addWidget(buildQueryPanelPage());
    m_stack->addWidget(buildCollocationPage());
    m_stack->addWidget(buildSheetViewPage());
    m_stack->addWidget(buildPictureViewPage());
    m_stack->addWidget(buildOthersPage());
    // Built after the stack, so every page exists before the tree's handler can switch to one.
    buildTree();

    m_close = named(new QPushButton(QStringLiteral("&Close"), this), "ButtonClose");
    // Not auto-default, so it never becomes the default button when focused; the other push
    // buttons here are set the same way.
    m_close->setAutoDefault(false);
    connect(m_close, &QPushButton::clicked, this, &TFormSettings::ButtonCloseClick);

    auto* top = new QHBoxLayout;
    top->addWidget(m_tree);
    top->addWidget(m_stack, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    // Runs only after all pages, lists, buttons and swatches exist, since it fills every one of
    // them.
    loadControls();
    // Selecting the Search node shows its page through the tree's current-item handler.
    showPage(TPage::Search);
    resize(660, 500);
}

TFormSettings::~TFormSettings() = default;

std::function<void(QWidget* parent)> TFormSettings::command(TSettingsStore& settings,
                                                            TPrompter& prompter) {
    // The store and prompter are captured by reference, so both must outlive the returned command.
    // Each call builds, runs and destroys a fresh dialog, which loads its controls from the store
    // again.
    return [&settings, &prompter](QWidget* parent) {
        TFormSettings dialog(settings, prompter, parent);
        // The main window holds its repaints while a dialog runs; this one changes what it
        // shows, so the changes must be seen at once.
        if (parent) parent->setUpdatesEnabled(true);
        // Modal; every change has already been written by the time it returns.
        dialog.exec();
    };
}

// --- Tree and pages ---

void TFormSettings::buildTree() {
    // Creates the item for one page and stores the page number as user data and the item in
    // m_nodes at that number, so pageNode finds it; m_nodes needs one slot per TPage.
    auto node = [this](TPage page, const QString& caption, QTreeWidgetItem* parent) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        item->setText(0, caption);
        item->setData(0, Qt::UserRole, static_cast<int>(page));
        m_nodes[static_cast<std::size_t>(page)] = item;
        return item;
    };
    node(TPage::Search, "Search", nullptr);
    node(TPage::ConcordanceView, "Concordance View", nullptr);
    node(TPage::ContextView, "Context View", nullptr);
    node(TPage::FrequencyView, "Frequency View", nullptr);
    node(TPage::QueryPanel, "Query Panel", nullptr);
    QTreeWidgetItem* colloc = node(TPage::CollocationView, "Collocation View", nullptr);
    // Sheet View and Picture View sit under Collocation View only in the tree; their stack indexes
    // still follow TPage.
    node(TPage::SheetView, "Sheet View", colloc);
    node(TPage::PictureView, "Picture View", colloc);
    node(TPage::Others, "Others", nullptr);
    // Expanded so the nested pages are visible from the start.
    m_tree->expandAll();
    // current is null when the tree loses its current item; the shown page then stays.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (current) m_stack->setCurrentIndex(current->data(0, Qt::UserRole).toInt());
    });
}

QTreeWidgetItem* TFormSettings::pageNode(TPage page) const {
    return m_nodes[static_cast<std::size_t>(page)];
}

void TFormSettings::showPage(TPage page) {
    // Changing the current item switches the stack through the handler set in buildTree.
    m_tree->setCurrentItem(pageNode(page));
}

TFormSettings::TPage TFormSettings::currentPage() const {
    // Correct only while stack indexes equal TPage values, as the constructor keeps them.
    return static_cast<TPage>(m_stack->currentIndex());
}

QWidget* TFormSettings::buildSearchPage() {
    auto* page = named(new QWidget, "PageSearch");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(heading(QStringLiteral("Search"), page));

    auto* extLabel = new QLabel(QStringLiteral("File &Extensions to Exclude"), page);
    m_extensions = named(new QPlainTextEdit(page), "MemoExtensionsToExclude");
    m_extensions->setFixedHeight(56);
    // The dialog filters this edit's key presses; see eventFilter.
    m_extensions->installEventFilter(this);
    extLabel->setBuddy(m_extensions);
    layout->addWidget(extLabel);
    layout->addWidget(m_extensions);
    // textChanged also fires when loadControls calls setPlainText, hence the m_loading check.
    connect(m_extensions, &QPlainTextEdit::textChanged, this, [this] {
        if (m_loading) return;
        change([this] {
            // typedText converts the shown text into the settings' text encoding before it is
            // stored; loadControls shows it through shownText, the reverse way.
            m_pages.setString(&S::extentionsToExclude, "ExtentionsToExclude",
                              typedText(m_extensions->toPlainText()), TWriteWhen::Now);
        });
    });

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft);
    auto* interval = new QHBoxLayout;
    m_refreshInterval = named(new QSpinBox(page), "SpinEditDisplayRefreshInterval");
    // The bounds come from the settings pages, so the box cannot offer a value outside them.
    m_refreshInterval->setRange(TSettingsPages::kRefreshIntervalMin,
                                TSettingsPages::kRefreshIntervalMax);
    interval->addWidget(m_refreshInterval);
    interval->addWidget(new QLabel(QStringLiteral("Seconds"), page));
    interval->addStretch();
    auto* intervalLabel =
        new QLabel(QStringLiteral("Concordance Display &Interval While Searching"), page);
    intervalLabel->setBuddy(m_refreshInterval);
    form->addRow(intervalLabel, interval);
    // valueChanged fires for every step and for setValue from code; each user step is a separate
    // write.
    connect(m_refreshInterval, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_loading) return;
        // The search driver reads it when the next search starts.
        change([&] {
            m_pages.setInteger(&S::displayRefreshInterval, "DisplayRefreshInterval", v,
                               TWriteWhen::AtExit);
        });
    });

    m_searchThreads = named(new QSpinBox(page), "SpinEditSearchThreads");
    m_searchThreads->setRange(0, TSettingsPages::kSearchThreadsMax);
    // At the minimum of 0 the box shows this text instead of the number; 0 is what gets stored.
    m_searchThreads->setSpecialValueText(QStringLiteral("Every core"));
    auto* threadsLabel = new QLabel(QStringLiteral("Search &Threads"), page);
    threadsLabel->setBuddy(m_searchThreads);
    form->addRow(threadsLabel, m_searchThreads);
    connect(m_searchThreads, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_loading) return;
        // Read when the next search starts, like the interval.
        change(
            [&] { m_pages.setInteger(&S::searchThreads, "SearchThreads", v, TWriteWhen::AtExit); });
    });

    m_language = named(new QComboBox(page), "ComboBoxDefaultLanguage");
    for (const char* l : TSettingsPages::kLanguages)
        m_language->addItem(QString::fromLatin1(l));
    form->addRow(QStringLiteral("Default Language"), m_language);
    // activated is sent only for a user's choice, never for setCurrentIndex, so this handler and
    // the other activated handlers need no m_loading check.
    connect(m_language, &QComboBox::activated, this, [this](int index) {
        // The item index is the kLanguages index, since the items were added in that order.
        const std::string language = TSettingsPages::kLanguages[static_cast<std::size_t>(index)];
        change([&] {
            m_pages.setString(&S::defaultLanguage, "DefaultLanguage", language, TWriteWhen::Now);
        });
    });

    m_regexMenu = named(new QComboBox(page), "ComboBoxDefaultRegularExpressionMenu");
    form->addRow(QStringLiteral("Default Regular Expression Menu"), m_regexMenu);
    connect(m_regexMenu, &QComboBox::activated, this, [this](int index) {
        // An index outside the name list, such as -1 from an empty list, writes nothing.
        if (index < 0 || static_cast<std::size_t>(index) >= m_regexMenuNames.size()) return;
        change([&] {
            // Stores the name from m_regexMenuNames, not the item's text, which went through
            // shownPath for display.
            m_pages.setString(&S::defaultRegularExpressionMenuFileName,
                              "DefaultRegularExpressionMenuFileName",
                              m_regexMenuNames[static_cast<std::size_t>(index)], TWriteWhen::Now);
        });
    });
    layout->addLayout(form);

    m_playWav = named(new QCheckBox(QStringLiteral("Play WAV File when Search is Done"), page),
                      "CheckBoxPlayWAVFile");
    layout->addWidget(m_playWav);
    auto* wavRow = new QHBoxLayout;
    wavRow->addSpacing(20);
    m_wavFile = named(new QLineEdit(page), "EditWAVFile");
    m_wavButton = named(new QPushButton(QStringLiteral("..."), page), "ButtonWAVFile");
    m_wavButton->setFixedWidth(32);
    m_wavButton->setAutoDefault(false);
    wavRow->addWidget(m_wavFile);
    wavRow->addWidget(m_wavButton);
    layout->addLayout(wavRow);
    connect(m_playWav, &QCheckBox::toggled, this, [this](bool on) {
        // The enabled state follows the box before the m_loading check. toggled fires only on a
        // change, so loadControls also sets it directly for a box that stays unchecked.
        m_wavFile->setEnabled(on);
        m_wavButton->setEnabled(on);
        if (m_loading) return;
        change([&] { m_pages.setBoolean(&S::playWAVFile, "PlayWAVFile", on, TWriteWhen::Now); });
    });
    connect(m_wavFile, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_loading) return;
        change([&] {
            // Stored as the QString's UTF-8 bytes, with no conversion to the text encoding.
            m_pages.setString(&S::wavFile, "WAVFile", text.toStdString(), TWriteWhen::Now);
        });
    });
    connect(m_wavButton, &QPushButton::clicked, this, [this] {
        // The file dialog opens in the folder of the current name; an empty name gives an empty
        // folder.
        const std::string folder = fs::path(m_wavFile->text().toStdString()).parent_path().string();
        // A chosen name goes through setText, whose textChanged handler stores it; a cancelled
        // dialog leaves the field as it is.
        if (auto name = m_prompter.openFileName("", folder, kWavFilter))
            m_wavFile->setText(QString::fromStdString(*name));
    });

    m_saveFilePanel = named(new QCheckBox(QStringLiteral("Save File Panel Settings"), page),
                            "CheckBoxSaveFilePanelSettings");
    layout->addWidget(m_saveFilePanel);
    connect(m_saveFilePanel, &QCheckBox::toggled, this, [this](bool on) {
        if (m_loading) return;
        change([&] {
            m_pages.setBoolean(&S::saveFilePanelSettings, "SaveFilePanelSettings", on,
                               TWriteWhen::Now);
        });
    });
    layout->addStretch();
    return page;
}

QWidget* TFormSettings::buildConcordancePage() {
    auto* page = named(new QWidget, "PageConcordanceView");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(heading(QStringLiteral("Concordance View"), page));

    auto* fontRow = new QHBoxLayout;
    m_lineFont = named(new QComboBox(page), "ComboBoxLineFont");
    m_lineSize = named(new QComboBox(page), "ComboBoxLineSize");
    fontRow->addWidget(new QLabel(QStringLiteral("Line Font"), page));
    fontRow->addWidget(m_lineFont, 1);
    fontRow->addWidget(new QLabel(QStringLiteral("Line Size"), page));
    fontRow->addWidget(m_lineSize);
    layout->addLayout(fontRow);
    connect(m_lineFont, &QComboBox::activated, this, [this] {
        change([this] {
            m_pages.setString(&S::concordanceLineFontName, "ConcordanceLineFontName",
                              m_lineFont->currentText().toStdString(), TWriteWhen::AtExit);
        });
    });
    connect(m_lineSize, &QComboBox::activated, this, [this] {
        change([this] {
            // The list holds only the numbers fillSizeList added, so toInt reads each item as it
            // is.
            m_pages.setInteger(&S::concordanceLineFontSize, "ConcordanceLineFontSize",
                               m_lineSize->currentText().toInt(), TWriteWhen::AtExit);
        });
    });

    auto* elementBox = new QWidget(page);
    // No element background here: the concordance samples stand on the grid background set by the
    // swatch below.
    TElementPage& elements =
        addElementList(elementBox, concordanceElements(), QStringLiteral("Concordance"), false);
    // addElementList gave the box a QGridLayout, so the cast holds; with no element background,
    // rows 2 and 3 of column 1 are free for this swatch.
    auto* grid = static_cast<QGridLayout*>(elementBox->layout());
    m_concordanceBackground =
        addSwatch(QStringLiteral("SwatchConcordanceBackground"), &S::concordanceBackgroundColor,
                  "ConcordanceBackgroundColor", TWriteWhen::Now);
    // Connected after addSwatch's own click handler, so the colour is written before the samples
    // are repainted with it. elements stays valid because each element page lives on the heap,
    // owned by m_elementPages.
    connect(m_concordanceBackground, &TColorSwatch::clicked, this,
            [this, &elements] { paintSamples(elements); });
    grid->addWidget(new QLabel(QStringLiteral("Background Color"), elementBox), 2, 1);
    grid->addWidget(m_concordanceBackground, 3, 1, Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(elementBox);

    // Builds one header group: a font button with its label, then a background swatch, which is
    // stored through the swatch reference into the caller's member.
    auto headerGroup = [&](const QString& title, const QString& prefix, const TFontSlot& slot,
                           std::int32_t S::*backField, const char* backItem,
                           TColorSwatch*& swatch) {
        // Object names are built from the prefix; for example, "MainResult" gives
        // GroupBoxMainResultHeader and SwatchMainResultHeaderBackground.
        auto* group = named(new QGroupBox(title, page), "GroupBox" + prefix + "Header");
        auto* row = new QHBoxLayout(group);
        TFontButton& font = addFontButton(QStringLiteral("Font"), slot, prefix + "Header");
        row->addWidget(font.button);
        row->addWidget(font.label, 1);
        row->addWidget(new QLabel(QStringLiteral("Background Color"), group));
        swatch = addSwatch("Swatch" + prefix + "HeaderBackground", backField, backItem,
                           TWriteWhen::AtExit);
        row->addWidget(swatch);
        layout->addWidget(group);
    };
    headerGroup(QStringLiteral(" Main Result Header "), QStringLiteral("MainResult"),
                font_slots::kMainResultHeader, &S::concordanceViewMainResultHeaderColor,
                "ConcordanceViewMainResultHeaderColor", m_mainHeaderBackground);
    headerGroup(QStringLiteral(" Query Result Header "), QStringLiteral("QueryResult"),
                font_slots::kQueryResultHeader, &S::concordanceViewQueryResultHeaderColor,
                "ConcordanceViewQueryResultHeaderColor", m_queryHeaderBackground);

    auto* copy = named(new QGroupBox(QStringLiteral(" Copy/Save/Print "), page), "GroupBoxCopy");
    auto* copyRow = new QHBoxLayout(copy);
    m_copyPosition = named(new QSpinBox(copy), "SpinEditCopyPrimaryKeywordPosition");
    // Only the position has fixed bounds; the length's range depends on the position and is set in
    // setCopyBounds.
    m_copyPosition->setRange(TSettingsPages::kCopyPositionMin, TSettingsPages::kCopyPositionMax);
    m_copyLength = named(new QSpinBox(copy), "SpinEditCopyLength");
    copyRow->addWidget(new QLabel(QStringLiteral("Primary Keyword Position"), copy));
    copyRow->addWidget(m_copyPosition);
    copyRow->addSpacing(16);
    copyRow->addWidget(new QLabel(QStringLiteral("Length"), copy));
    copyRow->addWidget(m_copyLength);
    copyRow->addStretch();
    layout->addWidget(copy);
    // The panels read both when they copy, save or print.
    connect(m_copyPosition, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_loading) return;
        // Stores the position; setCopyBounds then narrows the length box to what that position
        // allows and shows the stored length without writing it.
        change([&] { m_pages.setCopyPosition(v); });
        setCopyBounds();
    });
    connect(m_copyLength, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_loading) return;
        change([&] { m_pages.setInteger(&S::copyLength, "CopyLength", v, TWriteWhen::AtExit); });
    });
    layout->addStretch();
    return page;
}

QWidget* TFormSettings::buildContextPage() {
    auto* page = named(new QWidget, "PageContextView");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(heading(QStringLiteral("Context View"), page));
    auto* grid = new QGridLayout;
    int row = 0;
    // Places a caption and its control in the current row; control column 0 uses grid columns 0
    // and 1, and column 1 uses 2 and 3.
    auto add = [&](const QString& caption, QWidget* w, int column) {
        grid->addWidget(new QLabel(caption, page), row, column * 2);
        grid->addWidget(w, row, column * 2 + 1);
    };

    m_contextFont = named(new QComboBox(page), "ComboBoxContextFont");
    m_contextFontSize = named(new QComboBox(page), "ComboBoxContextFontSize");
    add(QStringLiteral("Font"), m_contextFont, 0);
    add(QStringLiteral("Font Size"), m_contextFontSize, 1);
    ++row;
    m_contextFontColor = named(new TColorBox(page), "ColorBoxContextFont");
    m_contextKeywordColor = named(new TColorBox(page), "ColorBoxContextPrimaryKeyword");
    add(QStringLiteral("Font Color"), m_contextFontColor, 0);
    add(QStringLiteral("Primary Keyword Color"), m_contextKeywordColor, 1);
    ++row;
    m_contextScope = named(new QComboBox(page), "ComboBoxContextScope");
    // Items show the kScopes values as numbers, and the handler stores the chosen text as an
    // integer.
    for (int scope : TSettingsPages::kScopes)
        m_contextScope->addItem(QString::number(scope));
    m_lineSpace = named(new QSpinBox(page), "SpinEditContextLineSpace");
    m_lineSpace->setRange(TSettingsPages::kLineSpaceMin, TSettingsPages::kLineSpaceMax);
    add(QStringLiteral("Scope"), m_contextScope, 0);
    add(QStringLiteral("Line Space"), m_lineSpace, 1);
    ++row;
    m_contextBackground =
        addSwatch(QStringLiteral("SwatchContextBackground"), &S::contextViewBackgroundColor,
                  "ContextViewBackgroundColor", TWriteWhen::Now);
    grid->addWidget(new QLabel(QStringLiteral("Background Color"), page), row, 0);
    grid->addWidget(m_contextBackground, row, 1, Qt::AlignLeft);
    // The control columns 1 and 3 take the spare width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);

    connect(m_contextFont, &QComboBox::activated, this, [this] {
        change([this] {
            m_pages.setString(&S::contextViewFontName, "ContextViewFontName",
                              m_contextFont->currentText().toStdString(), TWriteWhen::AtExit);
        });
    });
    connect(m_contextFontSize, &QComboBox::activated, this, [this] {
        change([this] {
            m_pages.setInteger(&S::contextViewFontSize, "ContextViewFontSize",
                               m_contextFontSize->currentText().toInt(), TWriteWhen::Now);
        });
    });
    // colorChosen comes only from the user or from chooseColor, so the setColor calls in
    // loadControls write nothing.
    connect(m_contextFontColor, &TColorBox::colorChosen, this, [this](std::int32_t c) {
        change([&] {
            m_pages.setColor({&S::contextViewFontColor, "ContextViewFontColor", TWriteWhen::AtExit},
                             c);
        });
    });
    connect(m_contextKeywordColor, &TColorBox::colorChosen, this, [this](std::int32_t c) {
        change([&] {
            m_pages.setColor({&S::contextViewPrimaryKeywordColor, "ContextViewPrimaryKeywordColor",
                              TWriteWhen::AtExit},
                             c);
        });
    });
    connect(m_contextScope, &QComboBox::activated, this, [this] {
        change([this] {
            m_pages.setInteger(&S::contextViewScope, "ContextViewScope",
                               m_contextScope->currentText().toInt(), TWriteWhen::AtExit);
        });
    });
    connect(m_lineSpace, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_loading) return;
        change([&] {
            m_pages.setInteger(&S::contextViewLineSpace, "ContextViewLineSpace", v,
                               TWriteWhen::AtExit);
        });
    });

    auto* group = named(new QGroupBox(QStringLiteral(" Context Toolbar Position "), page),
                        "GroupBoxContextToolbarPosition");
    auto* groupRow = new QHBoxLayout(group);
    for (std::size_t i = 0; i < TSettingsPages::kToolBarPositions.size(); ++i) {
        const QString text = QString::fromLatin1(TSettingsPages::kToolBarPositions[i]);
        // Each button's text is both the value stored for it and part of its object name.
        m_toolBarPositions[i] = named(new QRadioButton(text, group), "RadioButtonToolBar" + text);
        groupRow->addWidget(m_toolBarPositions[i]);
        // toggled also fires for the button turning off; only the one turning on writes its text.
        connect(m_toolBarPositions[i], &QRadioButton::toggled, this, [this, text](bool on) {
            if (m_loading || !on) return;
            // Written now; the views take it at the next start.
            change([&] {
                m_pages.setString(&S::contextViewToolBarPosition, "ContextViewToolBarPosition",
                                  text.toStdString(), TWriteWhen::Now);
            });
        });
    }
    groupRow->addStretch();
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget* TFormSettings::buildFrequencyPage() {
    auto* page = named(new QWidget, "PageFrequencyView");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(heading(QStringLiteral("Frequency View"), page));
    auto* fonts = new QGridLayout;
    int row = 0;
    // The slots go into the tuples by pointer and are dereferenced here, so addFontButton keeps
    // the address of the constant slot rather than of a copy.
    for (auto [caption, slot, prefix] :
         {std::tuple{"Word Font", &font_slots::kFrequencyWord, "FrequencyWord"},
          std::tuple{"Count Font", &font_slots::kFrequencyCount, "FrequencyCount"}}) {
        // A reference into m_fontButtons, which owns each button entry on the heap.
        TFontButton& b =
            addFontButton(QString::fromLatin1(caption), *slot, QString::fromLatin1(prefix));
        fonts->addWidget(b.button, row, 0);
        fonts->addWidget(b.label, row, 1);
        ++row;
    }
    fonts->setColumnStretch(1, 1);
    layout->addLayout(fonts);
    auto* elementBox = new QWidget(page);
    // addElementList gives the box its layout, list and font colour box and, with true here, a
    // background swatch.
    addElementList(elementBox, frequencyElements(), QStringLiteral("Frequency"), true);
    layout->addWidget(elementBox);
    layout->addStretch();
    return page;
}

QWidget* TFormSettings::buildQueryPanelPage() {
    auto* page = named(new QWidget, "PageQueryPanel");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(heading(QStringLiteral("Query Panel"), page));
    auto* grid = new QGridLayout;
    // The font button and label are parented to the dialog; adding them to this grid places them
    // on the page.
    TFontButton& b = addFontButton(QStringLiteral("Font"), font_slots::kQueryPanel,
                                   QStringLiteral("QueryPanel"));
    grid->addWidget(b.button, 0, 0);
    grid->addWidget(b.label, 0, 1);
    m_queryPanelBackground =
        addSwatch(QStringLiteral("SwatchQueryPanelBackground"), &S::queryPanelBackgroundColor,
                  "QueryPanelBackgroundColor", TWriteWhen::AtExit);
    grid->addWidget(new QLabel(QStringLiteral("Background Color"), page), 1, 0);
    grid->addWidget(m_queryPanelBackground, 1, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch();
    return page;
}

QWidget* TFormSettings::buildCollocationPage() {
    auto* page = named(new QWidget, "PageCollocationView");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(heading(QStringLiteral("Collocation View"), page));
    auto* group = named(new QGroupBox(QStringLiteral("View-Selection Bar"), page),
                        "GroupBoxViewSelectionBar");
    auto* grid = new QGridLayout(group);
    TFontButton& b = addFontButton(QStringLiteral("Font"), font_slots::kCollocationList,
                                   QStringLiteral("Collocation"));
    grid->addWidget(b.button, 0, 0);
    grid->addWidget(b.label, 0, 1);
    m_collocationBackground = addSwatch(
        QStringLiteral("SwatchCollocationBackground"), &S::collocationViewListViewBackgroundColor,
        "CollocationViewListViewBackgroundColor", TWriteWhen::AtExit);
    grid->addWidget(new QLabel(QStringLiteral("Background Color"), group), 1, 0);
    grid->addWidget(m_collocationBackground, 1, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget* TFormSettings::buildSheetViewPage() {
    auto* page = named(new QWidget, "PageSheetView");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(heading(QStringLiteral("Sheet View"), page));
    auto* fontRow = new QHBoxLayout;
    TFontButton& b =
        addFontButton(QStringLiteral("Font"), font_slots::kSheetView, QStringLiteral("SheetView"));
    fontRow->addWidget(b.button);
    fontRow->addWidget(b.label, 1);
    layout->addLayout(fontRow);
    auto* elementBox = new QWidget(page);
    addElementList(elementBox, sheetViewElements(), QStringLiteral("SheetView"), true);
    layout->addWidget(elementBox);
    layout->addStretch();
    return page;
}

QWidget* TFormSettings::buildPictureViewPage() {
    auto* page = named(new QWidget, "PagePictureView");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(heading(QStringLiteral("Picture View"), page));
    auto* fontRow = new QHBoxLayout;
    TFontButton& b = addFontButton(QStringLiteral("Font"), font_slots::kPictureView,
                                   QStringLiteral("PictureView"));
    fontRow->addWidget(b.button);
    fontRow->addWidget(b.label, 1);
    layout->addLayout(fontRow);
    auto* elementBox = new QWidget(page);
    addElementList(elementBox, pictureViewElements(), QStringLiteral("PictureView"), true);
    layout->addWidget(elementBox);
    layout->addStretch();
    return page;
}

QWidget* TFormSettings::buildOthersPage() {
    auto* page = named(new QWidget, "PageOthers");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(heading(QStringLiteral("Others"), page));

    layout->addWidget(new QLabel(QStringLiteral("Editor Name with Full Path"), page));
    auto* editorRow = new QHBoxLayout;
    m_editorName = named(new QLineEdit(page), "EditEditorName");
    auto* editorButton = named(new QPushButton(QStringLiteral("..."), page), "ButtonEditorName");
    editorButton->setFixedWidth(32);
    editorButton->setAutoDefault(false);
    editorRow->addWidget(m_editorName);
    editorRow->addWidget(editorButton);
    layout->addLayout(editorRow);
    connect(m_editorName, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_loading) return;
        // The editor commands read it when they run.
        change([&] {
            m_pages.setString(&S::editorName, "EditorName", text.toStdString(), TWriteWhen::Now);
        });
    });
    connect(editorButton, &QPushButton::clicked, this, [this] {
        if (auto name = m_prompter.openFileName("", "", kEditorFilter))
            m_editorName->setText(QString::fromStdString(*name));
    });

    auto* mruRow = new QHBoxLayout;
    m_mruMaximum = named(new QSpinBox(page), "SpinEditMRUListMaximum");
    m_mruMaximum->setRange(TSettingsPages::kMruMin, TSettingsPages::kMruMax);
    mruRow->addWidget(new QLabel(QStringLiteral("CVX File Name History Maximum"), page));
    mruRow->addWidget(m_mruMaximum);
    mruRow->addStretch();
    layout->addLayout(mruRow);
    connect(m_mruMaximum, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_loading) return;
        change(
            [&] { m_pages.setInteger(&S::mruListMaximum, "MRUListMaximum", v, TWriteWhen::Now); });
    });

    layout->addWidget(new QLabel(QStringLiteral("Work Folder"), page));
    auto* workRow = new QHBoxLayout;
    m_workFolder = named(new QLineEdit(page), "EditWorkFolder");
    auto* workButton = named(new QPushButton(QStringLiteral("..."), page), "ButtonWorkFolder");
    workButton->setFixedWidth(32);
    workButton->setAutoDefault(false);
    workRow->addWidget(m_workFolder);
    workRow->addWidget(workButton);
    layout->addLayout(workRow);
    connect(m_workFolder, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_loading) return;
        // Used from the next start.
        change([&] {
            m_pages.setString(&S::workFolder, "WorkFolder", text.toStdString(), TWriteWhen::Now);
        });
    });
    connect(workButton, &QPushButton::clicked, this, [this] {
        if (auto name = m_prompter.folderName("", m_workFolder->text().toStdString()))
            m_workFolder->setText(QString::fromStdString(*name));
    });

    m_showSaveDialog =
        named(new QCheckBox(QStringLiteral("Show Save Dialog on Starting New Search"), page),
              "CheckBoxShowSaveDialog");
    layout->addWidget(m_showSaveDialog);
    connect(m_showSaveDialog, &QCheckBox::toggled, this, [this](bool on) {
        if (m_loading) return;
        change(
            [&] { m_pages.setBoolean(&S::showSaveDialog, "ShowSaveDialog", on, TWriteWhen::Now); });
    });

    // How corpus text and the settings' own texts are read and shown; the search panel may
    // choose another encoding for its searches. An open result keeps the encoding its search
    // decided.
    auto* encodingRow = new QHBoxLayout;
    m_textEncoding = named(new QComboBox(page), "ComboBoxTextEncoding");
    // The caption is shown, and the encoding name is kept as item data, which is what the handler
    // stores.
    for (const auto& choice : TSettingsPages::kTextEncodings)
        m_textEncoding->addItem(QString::fromLatin1(choice.caption),
                                QString::fromLatin1(choice.name));
    const QString encodingHint =
        QStringLiteral(
            "How corpus files are read and how text is shown: the hits of a search, "
            "the corpus settings, the regular expression menus and the concept "
            "dictionary. ") +
        QString::fromLatin1(TSettingsPages::kAutoEncodingHint) +
        QStringLiteral(" The search panel can choose another encoding for its searches.");
    m_textEncoding->setToolTip(encodingHint);
    m_textEncoding->setWhatsThis(encodingHint);
    auto* encodingLabel = new QLabel(QStringLiteral("Te&xt Encoding"), page);
    encodingLabel->setBuddy(m_textEncoding);
    encodingLabel->setToolTip(encodingHint);
    encodingRow->addWidget(encodingLabel);
    encodingRow->addWidget(m_textEncoding);
    encodingRow->addStretch();
    layout->addLayout(encodingRow);
    // Shown as well as hinted: the hints may be off.
    auto* encodingNote =
        named(new QLabel(QString::fromLatin1(TSettingsPages::kAutoEncodingHint), page),
              "LabelTextEncodingHint");
    encodingNote->setWordWrap(true);
    encodingNote->setIndent(12);
    QFont small = encodingNote->font();
    // The note is drawn at nine tenths of the label's point size.
    small.setPointSizeF(small.pointSizeF() * 0.9);
    encodingNote->setFont(small);
    layout->addWidget(encodingNote);
    // currentIndexChanged also fires from setCurrentIndex in loadControls, and with -1 when the
    // box is cleared, so both cases are checked.
    connect(m_textEncoding, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_loading || index < 0) return;
        const std::string name = m_textEncoding->itemData(index).toString().toStdString();
        change([&] { m_pages.setString(&S::textEncoding, "TextEncoding", name, TWriteWhen::Now); });
    });

    // Read by the next search; a result keeps the rule its search was made with.
    m_japaneseWords = named(new QCheckBox(QStringLiteral("Japanese Words by Character"), page),
                            "CheckBoxJapaneseWordsByCharacter");
    const QString japaneseHint = QStringLiteral(
        "Shift-JIS text: a double-byte character is taken whole, and is part of a word when it "
        "is a kana, a kanji, a full-width letter or digit or the prolonged sound mark (not "
        "Japanese punctuation, brackets, symbols or the ideographic space). Searches as a word, "
        "the collocates and the counts then find Japanese words, best in text segmented into "
        "words. "
        "Off: the byte rule of space-delimited text.");
    m_japaneseWords->setToolTip(japaneseHint);
    m_japaneseWords->setWhatsThis(japaneseHint);
    layout->addWidget(m_japaneseWords);
    // setChecked in loadControls fires toggled when the state changes; m_loading keeps that from
    // writing.
    connect(m_japaneseWords, &QCheckBox::toggled, this, [this](bool on) {
        if (m_loading) return;
        change([&] {
            m_pages.setBoolean(&S::japaneseWordsByCharacter, "JapaneseWordsByCharacter", on,
                               TWriteWhen::Now);
        });
    });

    // The windows take their texts when they are built: the language counts from the next
    // start (corvex and semlist), unless --lang chooses another for a run.
    auto* languageRow = new QHBoxLayout;
    m_interfaceLanguage = named(new QComboBox(page), "ComboBoxInterfaceLanguage");
    // The item data is the stored code; loadControls selects the English item only for "en".
    m_interfaceLanguage->addItem(QStringLiteral("Japanese texts as designed"),
                                 QStringLiteral("ja"));
    m_interfaceLanguage->addItem(QStringLiteral("English"), QStringLiteral("en"));
    languageRow->addWidget(new QLabel(QStringLiteral("Interface Language"), page));
    languageRow->addWidget(m_interfaceLanguage);
    languageRow->addWidget(new QLabel(QStringLiteral("(from the next start)"), page));
    languageRow->addStretch();
    layout->addLayout(languageRow);
    connect(m_interfaceLanguage, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_loading || index < 0) return;
        const std::string name = m_interfaceLanguage->itemData(index).toString().toStdString();
        change([&] {
            m_pages.setString(&S::interfaceLanguage, "InterfaceLanguage", name, TWriteWhen::Now);
        });
    });
    layout->addStretch();
    return page;
}

// --- Element lists, font buttons, swatches ---

TFormSettings::TElementPage& TFormSettings::addElementList(
    QWidget* box, const std::vector<TColorElement>& elements, const QString& prefix,
    bool withBackground) {
    // Each page lives in its own heap object owned by m_elementPages, so its address survives the
    // vector growing; the handlers below capture it by reference.
    auto owned = std::make_unique<TElementPage>();
    TElementPage& page = *owned;
    m_elementPages.push_back(std::move(owned));
    // Only the address is kept, so the list passed in must outlive the dialog; its order gives the
    // row numbers every handler uses.
    page.elements = &elements;
    page.list = named(new QListWidget(box), "ListBox" + prefix + "Elements");
    page.list->setItemDelegate(new TSampleDelegate(page.list));
    for (const TColorElement& e : elements) {
        // Items are added in element order, so list row i is element i.
        auto* item = new QListWidgetItem(QString::fromLatin1(e.caption), page.list);
        if (e.underline) {
            QFont f = page.list->font();
            f.setUnderline(true);
            item->setFont(f);
        }
    }
    page.list->setFixedWidth(230);
    // Shows up to eight rows, each the font height plus 8 pixels, plus 6 for the frame. For
    // example, 12 elements with a 15-pixel font give 8 * 23 + 6 = 190; fewer elements give fewer
    // rows.
    page.list->setFixedHeight(std::min<int>(static_cast<int>(elements.size()), 8) *
                                  (page.list->fontMetrics().height() + 8) +
                              6);
    // The font colour box is always made; the background swatch is made only when withBackground
    // is set.
    page.fontColor = named(new TColorBox(box), "ColorBox" + prefix);

    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    // The list spans rows 0 to 4 of column 0; row 4 stretches, which keeps the colour controls at
    // the top of column 1.
    grid->addWidget(page.list, 0, 0, 5, 1, Qt::AlignTop);
    grid->addWidget(
        new QLabel(withBackground ? QStringLiteral("Font Color") : QStringLiteral("Color"), box), 0,
        1);
    grid->addWidget(page.fontColor, 1, 1, Qt::AlignLeft);
    if (withBackground) {
        page.background = named(new TColorSwatch(box), "Swatch" + prefix + "Background");
        grid->addWidget(new QLabel(QStringLiteral("Background Color"), box), 2, 1);
        grid->addWidget(page.background, 3, 1, Qt::AlignLeft | Qt::AlignTop);
    }
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(1, 1);

    // Changing the row shows that element's colours in the box and the swatch.
    connect(page.list, &QListWidget::currentRowChanged, this, [this, &page] { showElement(page); });
    connect(page.fontColor, &TColorBox::colorChosen, this, [this, &page](std::int32_t c) {
        const int row = page.list->currentRow();
        // With no row selected, nothing is written.
        if (row < 0) return;
        // Writes the colour into the selected element's font slot, then repaints every sample in
        // the list.
        change([&] { m_pages.setColor((*page.elements)[static_cast<std::size_t>(row)].font, c); });
        paintSamples(page);
    });
    if (page.background) {
        connect(page.background, &TColorSwatch::clicked, this, [this, &page] {
            const int row = page.list->currentRow();
            if (row < 0) return;
            // A reference into the element list, so the slot read for the dialog is the same slot
            // that is written.
            const TColorSlot& slot = (*page.elements)[static_cast<std::size_t>(row)].background;
            // The colour dialog starts from the slot's stored colour; a cancelled dialog writes
            // nothing.
            const auto chosen = m_prompter.askColor(kColorCaption, m_pages.color(slot));
            if (!chosen) return;
            change([&] { m_pages.setColor(slot, *chosen); });
            // The swatch shows only what setColor gives it, so it is updated here by hand.
            page.background->setColor(*chosen);
            paintSamples(page);
        });
    }
    return page;
}

void TFormSettings::showElement(TElementPage& page) {
    const int row = page.list->currentRow();
    if (row < 0) return;
    const TColorElement& e = (*page.elements)[static_cast<std::size_t>(row)];
    page.fontColor->setColor(m_pages.color(e.font));
    // An element whose background slot has no field has no background of its own; the swatch then
    // keeps the colour it last showed.
    if (page.background && e.background.field)
        page.background->setColor(m_pages.color(e.background));
}

void TFormSettings::paintSamples(TElementPage& page) {
    for (int i = 0; i < page.list->count(); ++i) {
        // Items and elements share indexes, since addElementList added one item per element in
        // order.
        const TColorElement& e = (*page.elements)[static_cast<std::size_t>(i)];
        QListWidgetItem* item = page.list->item(i);
        item->setForeground(toQColor(m_pages.color(e.font)));
        // Samples without a background of their own stand on the grid's background.
        item->setBackground(toQColor(e.background.field
                                         ? m_pages.color(e.background)
                                         : m_settings.settings().concordanceBackgroundColor));
    }
}

TFormSettings::TFontButton& TFormSettings::addFontButton(const QString& caption,
                                                         const TFontSlot& slot,
                                                         const QString& prefix) {
    // Owned on the heap by m_fontButtons, so the returned reference and the one captured by the
    // click handler stay valid.
    auto owned = std::make_unique<TFontButton>();
    TFontButton& b = *owned;
    m_fontButtons.push_back(std::move(owned));
    // Keeps the slot's address, so callers must pass slots that outlive the dialog, such as the
    // font_slots values used on the pages.
    b.slot = &slot;
    // Parented to the dialog; the caller's layout places it on its page.
    b.button = named(new QPushButton(caption, this), "Button" + prefix + "Font");
    b.button->setAutoDefault(false);
    b.button->setMinimumWidth(90);
    b.label = named(new QLabel(this), "Label" + prefix + "Font");
    connect(b.button, &QPushButton::clicked, this, [this, &b] { chooseFont(b); });
    return b;
}

void TFormSettings::chooseFont(TFontButton& b) {
    // The font dialog starts from the slot's current font and offers the named colours.
    const auto chosen =
        m_prompter.askFont(kFontCaption, m_pages.font(*b.slot), TSettingsPages::namedColors());
    // A cancelled dialog, an empty name or a size of zero or less writes nothing.
    if (!chosen || chosen->name.empty() || chosen->size <= 0) return;
    change([&] { m_pages.setFont(*b.slot, *chosen); });
    showFontLabel(b);
    // A font's colour may be an element's colour too (the frequency word and count).
    for (auto& page : m_elementPages) {
        // Every element page is refreshed, not only the one on the current page.
        showElement(*page);
        paintSamples(*page);
    }
}

void TFormSettings::showFontLabel(TFontButton& b) {
    const TFontChoice f = m_pages.font(*b.slot);
    // The label shows fontLabel's text in the font's own colour.
    b.label->setText(QString::fromStdString(TSettingsPages::fontLabel(f.name, f.size)));
    QPalette pal = b.label->palette();
    pal.setColor(QPalette::WindowText, toQColor(f.color));
    b.label->setPalette(pal);
}

TColorSwatch* TFormSettings::addSwatch(const QString& name, std::int32_t S::*field,
                                       const char* item, TWriteWhen when) {
    auto* swatch = named(new TColorSwatch(this), name);
    // Each swatch is kept with its field so that loadControls can show every stored colour.
    m_swatches.emplace_back(swatch, field);
    // The handler copies the field pointer, item name and write time, so each swatch writes only
    // its own setting.
    connect(swatch, &TColorSwatch::clicked, this, [this, swatch, field, item, when] {
        // The dialog starts from the colour held in the store, not from the colour the swatch
        // shows.
        const auto chosen = m_prompter.askColor(kColorCaption, m_settings.settings().*field);
        if (!chosen) return;
        change([&] { m_pages.setColor({field, item, when, TColorForm::Integer}, *chosen); });
        // Shown after the write whatever its outcome, since change reports a failed write itself.
        swatch->setColor(*chosen);
    });
    return swatch;
}

// --- Loading ---

void TFormSettings::fillRegexMenuList() {
    // The names are read afresh from the RegHelp folder under the program folder each time the
    // controls load.
    m_regexMenuNames = TSettingsPages::regexMenuNames(m_settings.programFolder() / "RegHelp");
    m_regexMenu->clear();
    for (const std::string& n : m_regexMenuNames)
        m_regexMenu->addItem(shownPath(n));
    // A stored name that is no longer there shows "(Not Assigned)"; the setting stays.
    m_regexMenu->setCurrentIndex(static_cast<int>(TSettingsPages::regexMenuIndex(
        m_regexMenuNames, m_settings.settings().defaultRegularExpressionMenuFileName)));
}

void TFormSettings::fillFontList(QComboBox* box, const std::string& current, bool fixedPitch) {
    box->clear();
    // With fixedPitch set, only families the font database reports as fixed pitch are listed.
    for (const QString& family : QFontDatabase::families())
        if (!fixedPitch || QFontDatabase::isFixedPitch(family)) box->addItem(family);
    const QString name = QString::fromStdString(current);
    // MatchFixedString compares without case, so a stored name that differs from an installed
    // family only in case selects that family.
    int index = box->findText(name, Qt::MatchFixedString);
    if (index < 0 && !name.isEmpty()) {
        // Not installed here: kept as it is (Qt draws it with a stand-in).
        box->insertItem(0, name);
        // The inserted name becomes the selected item.
        index = 0;
    }
    // An empty stored name leaves the index at -1, so no family is selected.
    box->setCurrentIndex(index);
}

void TFormSettings::fillSizeList(QComboBox* box, int current) {
    box->clear();
    // Starts from the standard sizes in kFontSizes.
    std::vector<int> sizes(TSettingsPages::kFontSizes.begin(), TSettingsPages::kFontSizes.end());
    // A size set elsewhere (the panels' own larger/smaller commands) is offered too.
    if (current > 0 && std::find(sizes.begin(), sizes.end(), current) == sizes.end()) {
        // For example, standard sizes 8, 9, 10 and 12 with a current size of 11 give 8, 9, 10, 11
        // and 12, with 11 selected. A current size of 0 or less adds nothing and is selected only
        // if it is already listed.
        sizes.push_back(current);
        std::sort(sizes.begin(), sizes.end());
    }
    for (int s : sizes)
        box->addItem(QString::number(s));
    box->setCurrentIndex(box->findText(QString::number(current)));
}

void TFormSettings::setCopyBounds() {
    // The range comes from the stored position, which the position handler writes just before this
    // call.
    const auto r =
        TSettingsPages::copyLengthRange(m_settings.settings().copyPrimaryKeywordPosition);
    // Saves and restores the flag, so it stays set during loadControls and is cleared again after
    // a user's change.
    const bool was = m_loading;
    m_loading = true;
    // setRange can clamp the box's value and setValue changes it, and both emit valueChanged; the
    // flag keeps the length handler from writing in either case.
    m_copyLength->setRange(r.min, r.max);
    m_copyLength->setValue(m_settings.settings().copyLength);
    m_loading = was;
}

void TFormSettings::loadControls() {
    // What the panels changed themselves since the start (their font size, scope, context font)
    // is what the dialog shows.
    m_settings.storeListeners();
    const TSettings& s = m_settings.settings();
    // Set for the whole fill; every handler that code can trigger returns early while it is set.
    m_loading = true;

    fillRegexMenuList();
    // findText gives -1 for a language not in the list, which leaves nothing selected.
    m_language->setCurrentIndex(m_language->findText(QString::fromStdString(s.defaultLanguage)));
    // Shown through the display conversion, the reverse of typedText, which is used when the text
    // is written.
    m_extensions->setPlainText(shownText(s.extentionsToExclude));
    m_refreshInterval->setValue(s.displayRefreshInterval);
    m_searchThreads->setValue(s.searchThreads);
    m_playWav->setChecked(s.playWAVFile);
    // Set here as well as in the toggled handler, which does not run when the box keeps its state.
    m_wavFile->setEnabled(s.playWAVFile);
    m_wavButton->setEnabled(s.playWAVFile);
    m_wavFile->setText(shownPath(s.wavFile));
    m_editorName->setText(shownPath(s.editorName));
    m_workFolder->setText(shownPath(s.workFolder));
    m_showSaveDialog->setChecked(s.showSaveDialog);
    m_japaneseWords->setChecked(s.japaneseWordsByCharacter);
    // Any stored value other than "en" selects the first item.
    m_interfaceLanguage->setCurrentIndex(s.interfaceLanguage == "en" ? 1 : 0);
    m_textEncoding->setCurrentIndex(
        static_cast<int>(TSettingsPages::textEncodingIndex(s.textEncoding)));
    m_saveFilePanel->setChecked(s.saveFilePanelSettings);
    m_mruMaximum->setValue(s.mruListMaximum);

    // The grid sets its text in fixed columns: only fixed-pitch fonts fit it.
    fillFontList(m_lineFont, s.concordanceLineFontName, true);
    fillSizeList(m_lineSize, s.concordanceLineFontSize);
    // The position goes first, because the length's bounds depend on it.
    m_copyPosition->setValue(s.copyPrimaryKeywordPosition);
    // A stored length outside what the position allows opens brought into that range.
    m_pages.setCopyPosition(m_copyPosition->value());
    // Reads the position just stored and shows the length within its bounds.
    setCopyBounds();

    // The stored scope's index in kScopes, or kScopes' size when the scope is absent.
    const int scope = std::find(TSettingsPages::kScopes.begin(), TSettingsPages::kScopes.end(),
                                s.contextViewScope) -
                      TSettingsPages::kScopes.begin();
    // A scope not in kScopes selects nothing (-1).
    m_contextScope->setCurrentIndex(scope < static_cast<int>(TSettingsPages::kScopes.size()) ? scope
                                                                                             : -1);
    fillFontList(m_contextFont, s.contextViewFontName, false);
    fillSizeList(m_contextFontSize, s.contextViewFontSize);
    m_contextFontColor->setColor(s.contextViewFontColor);
    m_contextKeywordColor->setColor(s.contextViewPrimaryKeywordColor);
    // Clamped to the spin box's range before it is shown; nothing is written, so the stored value
    // stays as it was.
    m_lineSpace->setValue(std::clamp(s.contextViewLineSpace, TSettingsPages::kLineSpaceMin,
                                     TSettingsPages::kLineSpaceMax));
    // A stored position equal to none of the texts leaves every button unchecked.
    for (std::size_t i = 0; i < m_toolBarPositions.size(); ++i)
        m_toolBarPositions[i]->setChecked(s.contextViewToolBarPosition ==
                                          TSettingsPages::kToolBarPositions[i]);

    // Each swatch shows the stored value of its own field.
    for (auto& [swatch, field] : m_swatches)
        swatch->setColor(s.*field);
    for (auto& page : m_elementPages) {
        // Each list starts on its first row. showElement is still called because currentRowChanged
        // does not fire when row 0 was already current.
        page->list->setCurrentRow(0);
        showElement(*page);
        paintSamples(*page);
    }
    for (auto& b : m_fontButtons)
        showFontLabel(*b);
    // Cleared last; from here on every control change is written.
    m_loading = false;
}

// --- Changes ---

void TFormSettings::change(const std::function<void()>& edit) {
    // A write that fails is reported; the value stays held and the listeners have applied it.
    m_guard.run(edit);
}

std::string TFormSettings::typedText(const QString& text) const {
    // Converts the edit's text into the settings' text encoding; shownText and shownPath go the
    // other way through the store.
    return fromQString(text, m_settings.textEncoding());
}

QString TFormSettings::shownText(const std::string& bytes) const {
    return QString::fromStdString(m_settings.displayText(bytes));
}

QString TFormSettings::shownPath(const std::string& path) const {
    return QString::fromStdString(m_settings.displayPath(path));
}

// --- Closing, keys, help ---

void TFormSettings::ButtonCloseClick() {
    // Accepts; every setting was written as it changed, so there is nothing to apply or undo.
    QDialog::accept();
}

void TFormSettings::reject() {
    // Escape and the window's close button reach reject, which closes the same way as the Close
    // button, so the dialog always ends accepted.
    ButtonCloseClick();
}

void TFormSettings::keyPressEvent(QKeyEvent* event) {
    // F1 opens help for the current page and does not reach the dialog's own key handling.
    if (event->key() == Qt::Key_F1) {
        showHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFormSettings::eventFilter(QObject* watched, QEvent* event) {
    // The extensions are one line of text: Enter adds no line break.
    if (watched == m_extensions && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and Enter are swallowed before the edit sees them, so no line break is inserted;
        // other keys pass on.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
    return QDialog::eventFilter(watched, event);
}

QTextBrowser* TFormSettings::helpWindow() const {
    return m_help;
}

void TFormSettings::showHelp() {
    if (!m_help) {
        // A window of the dialog's own, so that it takes input while the dialog is modal.
        m_help = named(new QTextBrowser(this), "HelpWindow");
        // The window flag makes the browser a top-level window while the dialog still owns it, so
        // it is deleted with the dialog.
        m_help->setWindowFlag(Qt::Window);
        m_help->setWindowTitle(QStringLiteral("corvex Help"));
        m_help->resize(520, 420);
    }
    // kHelpContexts is indexed by page, and its number names the help file; for example, a context
    // of 12 loads qrc:/corvex/help/12.html.
    const int context = kHelpContexts[static_cast<std::size_t>(currentPage())];
    m_help->setSource(QUrl(QStringLiteral("qrc:/corvex/help/%1.html").arg(context)));
    // show and raise bring an already open help window to the front with the new page.
    m_help->show();
    m_help->raise();
}

}  // namespace corvex
