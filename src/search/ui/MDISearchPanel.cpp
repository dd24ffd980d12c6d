/*
 * Builds the search panel's controls, keeps them in step with the settings store and the corpus
 * table, and turns them into a search that runs in the background. Changes to the settings reach
 * the panel through settingsChanged once connectShell has subscribed it, and the destructor
 * unsubscribes it. A press of "&Go" or "Random Sampling" goes to runSearch. runSearch reads the
 * controls into a TSearchRequest, picks one encoding for the search and converts the typed texts
 * to it, expands concepts and records the histories. It then checks that the patterns compile,
 * closes the document's tables and hands the request to the runner. While the search runs,
 * TWindowObserver shows its reports in the main result panel; at the end, searchEnded and
 * finishSearch store the result, save the corpus selection and report. The corpus buttons and the
 * F-key shortcuts share slot numbers, twelve to a row.
 */
#include "search/ui/MDISearchPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <filesystem>
#include <system_error>

#include "common/Prompter.h"
#include "common/ui/QtText.h"
#include "common/ui/RegexPopupMenu.h"
#include "concordance/ui/MDIMainResultPanel.h"
#include "engine/LingScan.h"
#include "search/ConceptExpander.h"
#include "search/CorpusListing.h"
#include "search/SearchDriver.h"
#include "search/ui/FormCorpusFileSetting.h"
#include "search/ui/FormRandomSampling.h"
#include "search/ui/FormRegularExpressionAutoFill.h"
#include "search/ui/SearchPanelHost.h"
#include "search/ui/SearchRunner.h"
#include "shell/CorpusSettings.h"
#include "shell/CorpusTable.h"
#include "shell/DocumentCommands.h"
#include "shell/DocumentState.h"
#include "shell/SearchDescription.h"
#include "shell/SearchSetup.h"
#include "shell/SettingsPages.h"
#include "shell/SettingsStore.h"

// Resources of a static library must be pulled in by name, from the global namespace.
static void initSearchResources() {
    Q_INIT_RESOURCE(search);
}

namespace corvex {

namespace fs = std::filesystem;

namespace {

// The caption of every message box this file opens through m_prompter: errors, corpus warnings and
// "nothing found".
constexpr const char* kMessageCaption = "corvex";

// HTML for the hint pane under the panel, read as UTF-8 in buildHintPane; the "Hint for Keywords"
// menu item and the settings show or hide the pane.
const char* kKeywordHints =
    "<b>Hint for Keywords</b> &nbsp; Every keyword is searched as a word: a space, a "
    "punctuation mark or the line's edge stands on both sides.<br>"
    "<tt>.</tt> any character &nbsp; <tt>[abc]</tt> one of &nbsp; <tt>[^abc]</tt> none of "
    "&nbsp; <tt>[a-z]</tt> a range &nbsp; <tt>x*</tt> <tt>x+</tt> <tt>x?</tt> none or more, one "
    "or more, none or one &nbsp; <tt>(cat|dog)</tt> either<br>"
    "<tt>walk(s|ed|ing)?</tt> walk, walks, walked, walking &nbsp; <tt>\\.</tt> a dot itself "
    "&nbsp; <tt>\\x41</tt> a byte by its code &nbsp; <tt>@Name</tt> the members of a concept "
    "&nbsp; the arrow buttons: the regular expression menu";

// The end-of-search sound: the first player found, started without waiting for it.
void playWavAsync(const QString& wavFile) {
    // paplay is tried before aplay. The loop stops at the first player that starts; if neither is
    // found or neither starts, nothing plays and no error is shown.
    for (const char* player : {"paplay", "aplay"}) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(player));
        if (program.isEmpty()) continue;
        QProcess process;
        process.setProgram(program);
        QStringList arguments;
        // Only aplay gets "-q", which keeps its progress text quiet; paplay gets just the file.
        if (QLatin1String(player) == QLatin1String("aplay")) arguments << QStringLiteral("-q");
        arguments << wavFile;
        process.setArguments(arguments);
        // Both output streams go to the null device, so the player writes nothing to the program's
        // console.
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        // startDetached does not wait for the player, so the local QProcess can go out of scope
        // while the sound is still playing.
        if (process.startDetached()) return;
    }
}

// Makes a radio button owned by `parent` and gives it an object name; check below does the same
// for check boxes.
QRadioButton* radio(const QString& caption, const char* name, QWidget* parent) {
    auto* r = new QRadioButton(caption, parent);
    r->setObjectName(name);
    return r;
}

QCheckBox* check(const QString& caption, const char* name, QWidget* parent) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

// Makes one of the editable history boxes (the keywords, the excluded texts and the file), owned
// by `parent`; fillHistories fills its list later.
QComboBox* historyBox(const char* name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    // The list is the history "&Go" keeps; typing must never complete a pattern on its own.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    // The drop-down shows up to kHistorySize entries before it scrolls.
    box->setMaxVisibleItems(int(kHistorySize));
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // With AdjustToMinimumContentsLengthWithIcon, the box is sized for 12 characters, so a long
    // history entry does not widen the panel; the Expanding policy still lets the layout stretch
    // it.
    box->setMinimumContentsLength(12);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

}  // namespace

// What the window shows while the driver scans: the main result panel's status texts and
// gauge, the rows found so far at each refresh tick, and the Random Sampling dialog. It runs on
// the window's thread; the search runner hands it the driver's reports in their order.
class TMDISearchPanel::TWindowObserver : public TSearchObserver {
  public:
    // The panel owns this observer through m_observer and passes it to the runner, so the observer
    // lives as long as the panel does.
    explicit TWindowObserver(TMDISearchPanel& panel) : m_panel(panel) {}

    // A new search shows its progress in `result`.
    void begin(TMDIMainResultPanel* result) {
        // Called once before each search starts. A null `result` (no main result panel) makes
        // every report below do nothing, because each method and status() check m_result.
        m_result = result;
        m_hits = 0;
        m_shownOnce = false;
        m_gauge = false;
    }

    // Status panel 3 shows that the files are being listed, before the first file starts.
    void listingStarted() override { status(3, " Scan Files ..."); }
    void fileStarted(std::int64_t fileNo, std::int64_t fileCount, int percent,
                     const std::string& path) override {
        if (!m_result) return;
        // The gauge is reset and shown once per search, at the first file; m_gauge keeps later
        // files from resetting it.
        if (!m_gauge) {
            m_result->setProgress(0);
            m_result->setProgressVisible(true);
            m_result->setScanning(true);
            m_gauge = true;
        }
        m_result->setProgress(percent);
        status(2, fileStatusText(fileNo, fileCount, percent));
        // Status panel 3 shows the file now being scanned, as a display path.
        m_result->setStatusText(3, QLatin1Char(' ') + m_panel.shownPath(path));
    }
    void hitsFound(std::int64_t hits) override {
        // A repeated count is skipped only after one count has been shown, so a first report of 0
        // still shows. Example: reports 0, 0, 5, 5 give the texts for 0 and 5 only.
        if (hits == m_hits && m_shownOnce) return;
        m_hits = hits;
        m_shownOnce = true;
        status(0, lineStatusText(hits));
    }
    void refreshRows() override {
        if (!m_result) return;
        // The search writes the tables through its own connections; the grid reads them through
        // the document's, opened at the first tick (a table still locked is read at the next).
        m_panel.openResultTables();
        // Asks the result grid to show the rows written so far.
        m_result->refreshWhileSearching();
    }
    void scanEnded() override {
        if (!m_result) return;
        // Hides and clears the gauge and resets the selection and file texts; finishSearch sets
        // the final line count afterwards.
        m_result->setProgressVisible(false);
        m_result->setProgress(0);
        m_result->setScanning(false);
        status(2, " Selected: 0");
        status(3, "");
    }
    std::optional<std::int64_t> randomSampleSize(std::int64_t hits) override {
        status(0, lineStatusText(hits));  // the dialog asks about every hit, the last included
        // The panel plays the end sound and then asks the sample chooser or the dialog; what comes
        // back goes to the driver unchanged.
        return m_panel.chooseSampleSize(hits);
    }

  private:
    // Writes the text into status panel `panel` of the result, converted from std::string, only
    // when a result panel is set.
    void status(int panel, const std::string& text) {
        if (m_result) m_result->setStatusText(panel, QString::fromStdString(text));
    }

    TMDISearchPanel& m_panel;
    TMDIMainResultPanel* m_result = nullptr;
    std::int64_t m_hits = 0;
    bool m_shownOnce = false;
    bool m_gauge = false;
};

TMDISearchPanel::TMDISearchPanel(TSearchPanelHost& host, TSettingsStore& settings,
                                 TDocumentState& document, TCorpusSettings& corpus,
                                 TPrompter& prompter, QWidget* parent)
    : QWidget(parent),
      m_host(host),
      m_settings(settings),
      m_doc(document),
      m_corpus(corpus),
      m_prompter(prompter),
      m_guard(prompter) {
    // The resources live in a static library and are registered here, before any widget of the
    // panel uses them.
    initSearchResources();
    // The runner is given a reference to the observer, so the observer is made first.
    m_observer = std::make_unique<TWindowObserver>(*this);
    m_runner = std::make_unique<TSearchRunner>(*m_observer, this);
    // "Stop" and the close query of the main window reach the search through the shell.
    m_host.commands().setSearchControl(m_runner.get());
    setObjectName("MDISearchPanel");
    setWindowTitle(kCaption);
    // playSound calls whatever this holds; by default it is the detached player above.
    m_soundPlayer = playWavAsync;

    // The tool bar, the scrolled content and the hint pane are built first. The layout below
    // stacks them with only the scroll area stretching, so the tool bar and the hint pane keep
    // their heights.
    buildToolBar();
    auto* content = new QWidget;
    content->setObjectName("PanelSearchContent");
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(6);
    auto* keywords = new QHBoxLayout;
    keywords->addWidget(buildKeywordGroup(true), 1);
    keywords->addWidget(buildKeywordGroup(false), 1);
    column->addLayout(keywords);
    column->addWidget(buildOptionGroups());
    column->addWidget(buildWhereRow());
    column->addWidget(buildFileGroup());
    column->addWidget(buildCorpusGroup());
    column->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("ScrollBoxSearch");
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    // No frame on the scroll area, so the content looks like part of the panel.
    scroll->setFrameShape(QFrame::NoFrame);
    buildHintPane();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(scroll, 1);
    layout->addWidget(m_hintPane);

    // Tight group boxes keep the panel short; a window smaller than it scrolls.
    for (QGroupBox* g : content->findChildren<QGroupBox*>()) {
        // findChildren searches the whole content widget, so this tightens every group box built
        // above; a box without a layout is skipped.
        if (!g->layout()) continue;
        g->layout()->setContentsMargins(8, 4, 8, 6);
        g->layout()->setSpacing(4);
    }
    // The pop-up menu and the shortcuts are made after the widgets they act on.
    buildPopupMenu();
    buildShortcuts();
    setMinimumSize(200, 120);

    // The corpus settings: corpus.inf, or the 36 default rows written to it.
    try {
        // If loading fails, the error is shown and the panel goes on with whatever the table
        // holds; the buttons below are drawn from it.
        m_corpus.loadOrCreate();
    } catch (const std::exception& e) {
        showError(e.what());
    }
    refreshCorpusButtons();
    // The regular-expression menu has to exist before either ".*" button can be pressed.
    rebuildRegexMenu();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A primary screen no wider than kCompactScreenWidth gets the compact tool bar; with no
    // screen, the normal one is used.
    applyToolBarLayout(screen && screen->geometry().width() <= kCompactScreenWidth);
    // At start the primary box is empty, so "&Go" is disabled; "Both" is checked, so the From and
    // To lists are disabled too.
    updateGoEnabled();
    updateDirectionControls();
    // Subscribing last means settingsChanged is never called before every control exists.
    connectShell();
}

TMDISearchPanel::~TMDISearchPanel() {
    // Stops the store from calling settingsChanged on a panel that is being destroyed.
    m_settings.unsubscribe(this);
}

void TMDISearchPanel::settingsChanged(const TSettingKey& key) {
    // A change to everything restores every control from the settings (applySettings) and rebuilds
    // the menu, because its name or encoding may have changed too.
    if (key.isEverything()) {
        applySettings();
        rebuildRegexMenu();
    } else if (key.is("DefaultRegularExpressionMenuFileName")) {
        rebuildRegexMenu();
    } else if (key.is("TextEncoding")) {
        // Everything the panel shows by the setting is shown again by the new one.
        showSettingsEncoding();
        fillHistories();
        refreshCorpusButtons();
        rebuildRegexMenu();
        // The dialogs keep the encoding they were made with: the next opening makes them anew.
        auto renew = [](auto*& dialog) {
            if (!dialog || dialog->isVisible()) return;
            dialog->deleteLater();
            dialog = nullptr;
        };
        renew(m_corpusDialog);
        renew(m_regexDesigner);
    }
}

void TMDISearchPanel::showSettingsEncoding() {
    // Maps the settings' encoding to its row in kTextEncodings; only the caption of item 0
    // changes, and its data stays empty.
    const std::size_t setting =
        TSettingsPages::textEncodingIndex(m_settings.settings().textEncoding);
    m_encoding->setItemText(
        0, QStringLiteral("As in Settings (%1)")
               .arg(QString::fromLatin1(TSettingsPages::kTextEncodings[setting].caption)));
}

TTextEncoding TMDISearchPanel::chosenEncoding() const {
    const QString name = m_encoding->currentData().toString();
    // Item 0 has empty data and means "follow the settings"; every other item carries an encoding
    // name, which is turned into the encoding.
    return name.isEmpty() ? m_settings.textEncoding() : textEncodingFromName(name.toStdString());
}

// --- Building ---

void TMDISearchPanel::buildToolBar() {
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName("ToolBarSearchPanel");
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // "&Go" and "&Help" are tool buttons inside the tool bar. The Alt mnemonics come from the "&"
    // in their texts; applyToolBarLayout later sets their fonts and heights.
    m_go = new QToolButton(m_toolBar);
    m_go->setObjectName("ButtonGo");
    m_go->setText(QStringLiteral("&Go"));
    m_go->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_go->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_go->setMinimumWidth(70);
    connect(m_go, &QToolButton::clicked, this, &TMDISearchPanel::ButtonGoClick);
    m_help = new QToolButton(m_toolBar);
    m_help->setObjectName("ButtonHelp");
    m_help->setText(QStringLiteral("&Help"));
    m_help->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    m_help->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_help->setMinimumWidth(70);
    connect(m_help, &QToolButton::clicked, this, &TMDISearchPanel::ButtonHelpClick);
    m_toolBar->addWidget(m_go);
    m_toolBar->addWidget(m_help);
}

// Builds the primary or the secondary keyword group from the same widgets. `primary` picks the
// object names and which members get the widgets. Only the primary's text enables "&Go", and only
// the secondary gets "&Not Include".
QGroupBox* TMDISearchPanel::buildKeywordGroup(bool primary) {
    auto* group = new QGroupBox(
        primary ? QStringLiteral(" &Primary Keyword ") : QStringLiteral(" &Secondary Keyword "),
        this);
    group->setObjectName(primary ? "GroupBoxPrimaryKeyword" : "GroupBoxSecondaryKeyword");
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    QComboBox* box =
        historyBox(primary ? "ComboBoxPrimaryKeyword" : "ComboBoxSecondaryKeyword", group);
    auto* menuButton = new QToolButton(group);
    menuButton->setObjectName(primary ? "ButtonPrimaryMenu" : "ButtonSecondaryMenu");
    // ".*" for patterns: the box beside it has an arrow of its own for the history.
    menuButton->setText(QStringLiteral(".*"));
    menuButton->setToolTip(QStringLiteral("Regular Expression Menu"));
    menuButton->setFocusPolicy(Qt::TabFocus);
    QCheckBox* caseBox = check(
        primary ? QStringLiteral("&Case Insensitive") : QStringLiteral("Case &Insensitive"),
        primary ? "CheckBoxPrimaryCaseInsensitive" : "CheckBoxSecondaryCaseInsensitive", group);
    // Both keywords start case-insensitive; searchPhrase also sets this for the primary.
    caseBox->setChecked(true);
    QCheckBox* accent =
        check(QStringLiteral("Ignore Accent"),
              primary ? "CheckBoxPrimaryIgnoreAccent" : "CheckBoxSecondaryIgnoreAccent", group);
    QCheckBox* exclude =
        check(QStringLiteral("But Exclude"),
              primary ? "CheckBoxPrimaryExclude" : "CheckBoxSecondaryExclude", group);
    QComboBox* excluded =
        historyBox(primary ? "ComboBoxPrimaryExcluded" : "ComboBoxSecondaryExcluded", group);
    // Every keyword is searched as a word; the box stays as the option's record.
    QCheckBox* asWord = check(QStringLiteral("Search As Word"),
                              primary ? "CheckBoxPrimaryAsWord" : "CheckBoxSecondaryAsWord", group);
    asWord->setChecked(true);
    asWord->setEnabled(false);
    asWord->hide();

    // Row 0: the history box spans columns 0-2 and the ".*" button sits in column 3. Row 1: the
    // case and accent boxes, plus "Not Include" in column 2 for the secondary. Row 2: "But
    // Exclude" and its box spanning columns 1-3. Column 2 takes the extra width.
    grid->addWidget(box, 0, 0, 1, 3);
    grid->addWidget(menuButton, 0, 3);
    grid->addWidget(caseBox, 1, 0);
    grid->addWidget(accent, 1, 1);
    grid->addWidget(exclude, 2, 0);
    grid->addWidget(excluded, 2, 1, 1, 3);
    grid->setColumnStretch(2, 1);
    // Typing an excluded text ticks "But Exclude" and clearing it unticks it, so any edit of the
    // text overrides a tick set by hand.
    connect(excluded, &QComboBox::editTextChanged, exclude,
            [exclude](const QString& text) { exclude->setChecked(!text.isEmpty()); });

    if (primary) {
        m_primary = box;
        m_primaryMenu = menuButton;
        m_primaryCase = caseBox;
        m_primaryAccent = accent;
        m_primaryExclude = exclude;
        m_primaryExcluded = excluded;
        m_primaryAsWord = asWord;
        // Every edit of the primary text, typed or set by code, enables or disables "&Go".
        connect(box, &QComboBox::editTextChanged, this, [this] { updateGoEnabled(); });
        connect(menuButton, &QToolButton::clicked, this, &TMDISearchPanel::ButtonPrimaryMenuClick);
    } else {
        m_secondary = box;
        m_secondaryMenu = menuButton;
        m_secondaryCase = caseBox;
        m_secondaryAccent = accent;
        m_secondaryExclude = exclude;
        m_secondaryExcluded = excluded;
        m_secondaryAsWord = asWord;
        m_notInclude = check(QStringLiteral("&Not Include"), "CheckBoxNotIncluded", group);
        grid->addWidget(m_notInclude, 1, 2);
        connect(menuButton, &QToolButton::clicked, this,
                &TMDISearchPanel::ButtonSecondaryMenuClick);
    }
    return group;
}

// Builds a row of four group boxes: the scan block, the scan range, the scan direction and the
// between-keywords limits. The trailing stretch keeps them packed to the left.
QWidget* TMDISearchPanel::buildOptionGroups() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto group = [&](const QString& title, const char* name) {
        auto* g = new QGroupBox(title, row);
        g->setObjectName(name);
        layout->addWidget(g);
        return g;
    };

    QGroupBox* block = group(QStringLiteral(" Scan &Block "), "GroupBoxScanBlock");
    auto* blockLayout = new QVBoxLayout(block);
    m_logicalLine = radio(QStringLiteral("Logical Line"), "RadioButtonLogicalLine", block);
    m_sentence = radio(QStringLiteral("Sentence"), "RadioButtonSentence", block);
    // "Sentence" is the default; request() turns any other choice into sbLine.
    m_sentence->setChecked(true);
    blockLayout->addWidget(m_logicalLine);
    blockLayout->addWidget(m_sentence);
    blockLayout->addStretch(1);

    QGroupBox* range = group(QStringLiteral(" Scan &Range "), "GroupBoxScanRange");
    auto* rangeLayout = new QGridLayout(range);
    m_sameBlock = radio(QStringLiteral("Same Block"), "RadioButtonSameBlock", range);
    m_sameBlock->setChecked(true);
    m_adjacentBlocks = radio(QStringLiteral("Adjacent Blocks"), "RadioButtonAdjacentBlocks", range);
    m_adjacentCount = new QSpinBox(range);
    m_adjacentCount->setObjectName("SpinEditAdjacentBlocks");
    // One to five adjacent blocks; the spin box is enabled only while "Adjacent Blocks" is
    // checked, through the toggled connection below.
    m_adjacentCount->setRange(1, 5);
    m_adjacentCount->setValue(1);
    m_adjacentCount->setEnabled(false);
    rangeLayout->addWidget(m_sameBlock, 0, 0, 1, 2);
    rangeLayout->addWidget(m_adjacentBlocks, 1, 0);
    rangeLayout->addWidget(m_adjacentCount, 1, 1);
    rangeLayout->setRowStretch(2, 1);
    connect(m_adjacentBlocks, &QRadioButton::toggled, m_adjacentCount, &QSpinBox::setEnabled);

    QGroupBox* direction = group(QStringLiteral(" Scan &Direction "), "GroupBoxScanDirection");
    auto* dirLayout = new QGridLayout(direction);
    m_left = radio(QStringLiteral("Left"), "RadioButtonLeft", direction);
    m_right = radio(QStringLiteral("Right"), "RadioButtonRight", direction);
    m_both = radio(QStringLiteral("Both"), "RadioButtonBoth", direction);
    // "Both" is the default direction; request() uses scBoth whenever Left, Right and Proximity
    // are all unchecked.
    m_both->setChecked(true);
    m_proximity = radio(QStringLiteral("Pro&ximity"), "RadioButtonProximity", direction);
    m_from = new QComboBox(direction);
    m_from->setObjectName("ComboBoxFrom");
    m_to = new QComboBox(direction);
    m_to->setObjectName("ComboBoxTo");
    // Both lists hold the same positions in the same order, so an index means the same position in
    // either, which followProximity relies on.
    for (const std::string& p : proximityPositions()) {
        m_from->addItem(QString::fromStdString(p));
        m_to->addItem(QString::fromStdString(p));
    }
    m_from->setCurrentIndex(kProximityFromStart);
    m_to->setCurrentIndex(kProximityToStart);
    m_from->setMaxVisibleItems(15);
    m_to->setMaxVisibleItems(15);
    auto* fromLabel = new QLabel(QStringLiteral("From"), direction);
    auto* toLabel = new QLabel(QStringLiteral("To"), direction);
    dirLayout->addWidget(m_left, 0, 0);
    dirLayout->addWidget(m_right, 0, 1);
    dirLayout->addWidget(m_both, 0, 2);
    dirLayout->addWidget(m_proximity, 1, 0);
    auto* lists = new QHBoxLayout;
    lists->addWidget(fromLabel);
    lists->addWidget(m_from);
    lists->addWidget(toLabel);
    lists->addWidget(m_to);
    dirLayout->addLayout(lists, 1, 1, 1, 2);
    dirLayout->setRowStretch(2, 1);
    for (QRadioButton* r : {m_left, m_right, m_both, m_proximity})
        connect(r, &QRadioButton::toggled, this, [this] { updateDirectionControls(); });
    connect(m_proximity, &QRadioButton::clicked, this, [this] {
        // Choosing Proximity with the mouse moves the focus to "From" at once.
        if (m_proximity->isChecked()) m_from->setFocus(Qt::OtherFocusReason);
    });
    // followProximity gets both indexes and which list changed, and may change either index.
    // Setting the lists back emits currentIndexChanged again, so m_following makes those nested
    // calls return at once instead of recursing.
    auto follow = [this](bool fromChosen) {
        if (m_following) return;
        int from = m_from->currentIndex(), to = m_to->currentIndex();
        followProximity(from, to, fromChosen);
        m_following = true;
        m_from->setCurrentIndex(from);
        m_to->setCurrentIndex(to);
        m_following = false;
    };
    // Each connection holds its own copy of `follow`; true means the user chose in "From", false
    // means "To".
    connect(m_from, &QComboBox::currentIndexChanged, this, [follow] { follow(true); });
    connect(m_to, &QComboBox::currentIndexChanged, this, [follow] { follow(false); });

    QGroupBox* between = group(QStringLiteral(" Between &Keywords "), "GroupBoxBetweenKeywords");
    auto* betweenLayout = new QVBoxLayout(between);
    m_noCommas = check(QStringLiteral("No Commas"), "CheckBoxNoCommas", between);
    m_noSemicolons = check(QStringLiteral("No Semicolons"), "CheckBoxNoSemicolons", between);
    betweenLayout->addWidget(m_noCommas);
    betweenLayout->addWidget(m_noSemicolons);
    betweenLayout->addStretch(1);

    layout->addStretch(1);
    return row;
}

QWidget* TMDISearchPanel::buildWhereRow() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* where = new QGroupBox(QStringLiteral(" Where &1R Starts "), row);
    where->setObjectName("GroupBoxWhere1RStarts");
    auto* whereLayout = new QHBoxLayout(where);
    m_afterFirstWord =
        radio(QStringLiteral("After First Word of PK"), "RadioButtonAfterFirstWord", where);
    m_afterLastWord =
        radio(QStringLiteral("After Last Word of PK"), "RadioButtonAfterLastWord", where);
    // "After Last Word of PK" is the default; request() records only whether "After First Word" is
    // checked.
    m_afterLastWord->setChecked(true);
    whereLayout->addWidget(m_afterFirstWord);
    whereLayout->addWidget(m_afterLastWord);
    layout->addWidget(where);

    // The encoding of this search's corpus, remembered for the next; the first entry follows
    // the settings.
    auto* encodingGroup = new QGroupBox(QStringLiteral(" Text &Encoding "), row);
    encodingGroup->setObjectName("GroupBoxTextEncoding");
    auto* encodingLayout = new QHBoxLayout(encodingGroup);
    m_encoding = new QComboBox(encodingGroup);
    m_encoding->setObjectName("ComboBoxTextEncoding");
    // Item 0 carries empty data, which chosenEncoding reads as "follow the settings";
    // showSettingsEncoding writes its text.
    m_encoding->addItem(QString(), QString());
    for (const auto& choice : TSettingsPages::kTextEncodings)
        m_encoding->addItem(QString::fromLatin1(choice.caption), QString::fromLatin1(choice.name));
    const QString hint = QStringLiteral(
                             "The encoding of the corpus files of the search (kept for the next "
                             "search). \"As in Settings\" takes the Text Encoding of the "
                             "settings (Tools | Settings, Others). ") +
                         QString::fromLatin1(TSettingsPages::kAutoEncodingHint);
    m_encoding->setToolTip(hint);
    m_encoding->setStatusTip(hint);
    m_encoding->setWhatsThis(hint);
    encodingGroup->setToolTip(hint);
    encodingLayout->addWidget(m_encoding);
    layout->addWidget(encodingGroup);
    // Item 0 has to exist before showSettingsEncoding names the settings' encoding in it.
    showSettingsEncoding();
    layout->addStretch(1);

    m_limit = check(QStringLiteral("&Limit Hit Count"), "CheckBoxLimitHitCount", row);
    m_maxHits = new QSpinBox(row);
    m_maxHits->setObjectName("SpinEditMaxHitCount");
    // 1 to 99999 hits, enabled only while "Limit Hit Count" is checked; applySettings replaces the
    // 1000 with the stored maxHitCount.
    m_maxHits->setRange(1, 99999);
    m_maxHits->setValue(1000);
    m_maxHits->setAlignment(Qt::AlignRight);
    m_maxHits->setMinimumWidth(80);
    m_maxHits->setEnabled(false);
    connect(m_limit, &QCheckBox::toggled, m_maxHits, &QSpinBox::setEnabled);
    layout->addWidget(m_limit, 0, Qt::AlignBottom);
    layout->addWidget(m_maxHits, 0, Qt::AlignBottom);
    return row;
}

QGroupBox* TMDISearchPanel::buildFileGroup() {
    auto* group = new QGroupBox(QStringLiteral(" File Selection "), this);
    group->setObjectName("GroupBoxFileSelection");
    auto* layout = new QHBoxLayout(group);
    m_fileToSearch = check(QStringLiteral("File to Search"), "CheckBoxFileToSearch", group);
    m_fileBox = historyBox("ComboBoxFileName", group);
    // Room for 30 characters, because paths are longer than keywords.
    m_fileBox->setMinimumContentsLength(30);
    m_fileButton = new QToolButton(group);
    m_fileButton->setObjectName("ButtonFile");
    m_fileButton->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    m_fileButton->setToolTip(QStringLiteral("Select File to Search"));
    m_folderButton = new QToolButton(group);
    m_folderButton->setObjectName("ButtonFolder");
    m_folderButton->setIcon(style()->standardIcon(QStyle::SP_DirIcon));
    m_folderButton->setToolTip(QStringLiteral("Select Folder to Search"));
    m_includeSubfolders =
        check(QStringLiteral("Include Subfolders"), "CheckBoxIncludeSubfolders", group);
    layout->addWidget(m_fileToSearch);
    layout->addWidget(m_fileBox, 1);
    layout->addWidget(m_fileButton);
    layout->addWidget(m_folderButton);
    layout->addWidget(m_includeSubfolders);
    // Any text in the path box ticks "File to Search" and an empty box unticks it; the file and
    // folder buttons still tick it themselves.
    connect(m_fileBox, &QComboBox::editTextChanged, m_fileToSearch,
            [this](const QString& text) { m_fileToSearch->setChecked(!text.isEmpty()); });
    connect(m_fileButton, &QToolButton::clicked, this, &TMDISearchPanel::ButtonFileClick);
    connect(m_folderButton, &QToolButton::clicked, this, &TMDISearchPanel::ButtonFolderClick);
    return group;
}

QGroupBox* TMDISearchPanel::buildCorpusGroup() {
    auto* group = new QGroupBox(QStringLiteral(" Corpus Selection "), this);
    group->setObjectName("GroupBoxCorpusSelection");
    // A pressed corpus button is drawn darker than a released one.
    group->setStyleSheet(QStringLiteral(
        "QToolButton[corpusButton=\"true\"] { border: 1px solid #9c9c9c; border-radius: 2px;"
        " background: #f2f2f2; padding: 2px 1px; }"
        "QToolButton[corpusButton=\"true\"]:hover { background: #e4e8ee; }"
        "QToolButton[corpusButton=\"true\"]:checked { background: #6f7785; color: white;"
        " border: 1px solid #3c424c; }"
        "QToolButton[corpusButton=\"true\"]:disabled { background: #e6e6e6; color: #9a9a9a;"
        " border: 1px solid #c8c8c8; }"));
    auto* layout = new QVBoxLayout(group);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(3);
    // Twelve buttons to a row: slot 13 goes to row 1, column 1. The object name comes from the
    // slot's name in the corpus table.
    for (int slot = 0; slot < kCorpusSlots; ++slot) {
        auto* b = new QToolButton(group);
        b->setObjectName(QString::fromStdString(corpusButtonName(TCorpusTable::slotName(slot))));
        b->setProperty("corpusButton", true);
        b->setCheckable(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setMinimumWidth(40);
        b->setFocusPolicy(Qt::TabFocus);
        // Each button is checkable; whether it is enabled and pressed is set by
        // refreshCorpusButtons, and read back by storeCorpusSelection and pressedCorpusButtons.
        m_corpusButtons[std::size_t(slot)] = b;
        grid->addWidget(b, slot / 12, slot % 12);
    }
    layout->addLayout(grid);
    layout->addWidget(buildRandomizeRow());
    return group;
}

QWidget* TMDISearchPanel::buildRandomizeRow() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 0);
    m_randomize = check(QStringLiteral("Randomize Corpus Scan &Order"), "CheckBoxRandomize", row);
    layout->addWidget(m_randomize);
    layout->addStretch(1);
    return row;
}

void TMDISearchPanel::buildHintPane() {
    m_hintPane = new QTextBrowser(this);
    m_hintPane->setObjectName("PanelKeywordHint");
    m_hintPane->setHtml(QString::fromUtf8(kKeywordHints));
    m_hintPane->setFrameShape(QFrame::StyledPanel);
    // Tab skips the pane, because it only shows text.
    m_hintPane->setFocusPolicy(Qt::NoFocus);
    QFont small = m_hintPane->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    m_hintPane->setFont(small);
    m_hintPane->document()->setDocumentMargin(2);
    // Three lines of the smaller font plus 10 pixels; longer hints scroll instead of growing the
    // pane.
    m_hintPane->setFixedHeight(3 * QFontMetrics(small).lineSpacing() + 10);
    m_hintPane->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_hintPane->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QPalette pal = m_hintPane->palette();
    // A pale background sets the hints apart from the input widgets.
    pal.setColor(QPalette::Base, QColor(0xFF, 0xFB, 0xE6));
    m_hintPane->setPalette(pal);
}

void TMDISearchPanel::buildPopupMenu() {
    m_popup = new QMenu(this);
    m_popup->setObjectName("PopupMenuSearchPanel");
    m_menuRandomSampling = m_popup->addAction(QStringLiteral("&Random Sampling"));
    m_menuRandomSampling->setObjectName("MenuRandomSampling");
    connect(m_menuRandomSampling, &QAction::triggered, this,
            &TMDISearchPanel::MenuRandomSamplingClick);
    m_menuSetCorpusFiles = m_popup->addAction(QStringLiteral("Set Corpus Files"));
    m_menuSetCorpusFiles->setObjectName("MenuSetCorpusFiles");
    connect(m_menuSetCorpusFiles, &QAction::triggered, this,
            &TMDISearchPanel::MenuSetCorpusFilesClick);
    m_popup->addSeparator();
    // The help items in menu order. Each action stores its topic in its data, and its lambda holds
    // its own copy of the topic for showHelp.
    const struct {
        const char* caption;
        const char* name;
        int topic;
    } help[] = {
        {"Primary Keyword Panel", "MenuHelpPrimaryKeyword", kHelpPrimaryKeyword},
        {"Secondary Keyword Panel", "MenuHelpSecondaryKeyword", kHelpSecondaryKeyword},
        {"File Selection Panel", "MenuHelpFileSelection", kHelpFileSelection},
        {"Corpus Selection Panel", "MenuHelpCorpusSelection", kHelpCorpusSelection},
        {"Hint for Search", "MenuHelpHintForSearch", kHelpHintForSearch},
        {"Regular Expression Menu", "MenuHelpRegularExpressionMenu", kHelpRegularExpressionMenu},
    };
    for (const auto& h : help) {
        QAction* a = m_popup->addAction(QString::fromLatin1(h.caption));
        a->setObjectName(h.name);
        a->setData(h.topic);
        const int topic = h.topic;
        connect(a, &QAction::triggered, this, [this, topic] { showHelp(topic); });
    }
    m_popup->addSeparator();
    m_menuHintForKeywords = m_popup->addAction(QStringLiteral("Hint for Keywords"));
    m_menuHintForKeywords->setObjectName("MenuHintForKeywords");
    m_menuHintForKeywords->setCheckable(true);
    // Checked by default; applySettings sets it from keywordHintPanelVisible, and storeSettings
    // reads it back through keywordHintVisible.
    m_menuHintForKeywords->setChecked(true);
    connect(m_menuHintForKeywords, &QAction::triggered, this,
            &TMDISearchPanel::MenuHintForKeywordsClick);
}

void TMDISearchPanel::buildShortcuts() {
    // F1-F12 alone, with Shift and with Ctrl press the corpus buttons; the key goes no further.
    // They work wherever the focus is in the window while the panel is shown (also on its
    // frame or the main tool bar), and not at all while it is hidden: the main window holds
    // them, as a shortcut of an MDI child would only answer while the focus is inside it.
    const Qt::KeyboardModifier rows[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier};
    for (int slot = 0; slot < kCorpusSlots; ++slot) {
        // Slot / 12 picks the modifier and slot % 12 the key: slot 14 is Shift+F3. The modifier
        // table covers 36 slots.
        const QKeySequence key(QKeyCombination(rows[slot / 12], Qt::Key(Qt::Key_F1 + slot % 12)));
        // The host window owns these shortcuts; m_corpusKeys holds them as QPointers, which read
        // null if the window deletes them first.
        auto* s = new QShortcut(key, &m_host.hostWindow());
        s->setContext(Qt::WindowShortcut);
        // They start disabled; showEvent enables them and hideEvent disables them again.
        s->setEnabled(false);
        connect(s, &QShortcut::activated, this, [this, slot] { pressCorpusButton(slot); });
        m_corpusKeys[static_cast<std::size_t>(slot)] = s;
    }
    // Enter is "&Go" (and nothing while "&Go" is disabled).
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* s = new QShortcut(QKeySequence(k), this);
        // Only while the focus is on the panel or one of its children, so Enter in other windows
        // is left alone.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, [this] {
            if (m_go->isEnabled()) ButtonGoClick();
        });
    }
}

void TMDISearchPanel::connectShell() {
    m_settings.subscribe(this);
    // The pressed buttons are written to the table and saved before the dialog opens, so the
    // dialog starts from the current selection.
    m_host.setCorpusFileSettingsDialog([this](QWidget* parent) {
        storeCorpusSelection();
        corpusDialog(parent).exec();
    });
    // The designer runs modally; on closing, it emits regexMenuClosed, which rebuilds the panel's
    // menu.
    m_host.setRegexMenuDesigner([this](QWidget* parent) { regexDesigner(parent).exec(); });
}

TFormCorpusFileSetting& TMDISearchPanel::corpusDialog(QWidget* parent) {
    // Made once, on first use, with the encoding of that moment and the first caller's parent;
    // later calls ignore `parent`, until settingsChanged deletes a hidden dialog.
    if (!m_corpusDialog) {
        m_corpusDialog = new TFormCorpusFileSetting(m_corpus.table(), m_corpus.path(), m_prompter,
                                                    m_settings.textEncoding(), parent);
        // Closing the corpus dialog redraws the buttons from the table it may have changed.
        connect(m_corpusDialog, &TFormCorpusFileSetting::corpusSettingsClosed, this,
                &TMDISearchPanel::refreshCorpusButtons);
    }
    return *m_corpusDialog;
}

TFormRegularExpressionAutoFill& TMDISearchPanel::regexDesigner(QWidget* parent) {
    if (!m_regexDesigner) {
        m_regexDesigner = new TFormRegularExpressionAutoFill(
            m_settings.values(), m_settings.registry(), m_settings.programFolder() / "RegHelp",
            m_prompter, m_settings.textEncoding(), parent);
        // The path the signal carries is ignored: rebuildRegexMenu reads the default name from the
        // settings again.
        connect(m_regexDesigner, &TFormRegularExpressionAutoFill::regexMenuClosed, this,
                [this] { rebuildRegexMenu(); });
    }
    return *m_regexDesigner;
}

void TMDISearchPanel::applyToolBarLayout(bool compact) {
    m_compact = compact;
    // Compact mode fixes the tool bar at 22 pixels and the buttons at 16. The normal branch resets
    // the minimum and maximum heights, because setFixedHeight set both.
    if (compact) {
        m_toolBar->setFont(QFont(QStringLiteral("Arial")));
        m_toolBar->setFixedHeight(22);
    } else {
        m_toolBar->setFont(QFont());
        m_toolBar->setMinimumHeight(0);
        m_toolBar->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    for (QToolButton* b : {m_go, m_help}) {
        // The buttons take the tool bar's font, so that switching modes also changes their text.
        b->setFont(m_toolBar->font());
        if (compact) {
            b->setFixedHeight(16);
        } else {
            b->setMinimumHeight(0);
            b->setMaximumHeight(QWIDGETSIZE_MAX);
        }
    }
}

// --- Settings ---

void TMDISearchPanel::applySettings() {
    const TSettings& s = m_settings.values();
    // Called when the whole settings change. The histories are refilled first, and the encoding
    // caption is written before the stored encoding is looked up.
    fillHistories();
    m_maxHits->setValue(s.maxHitCount);
    showSettingsEncoding();
    const int chosen = m_encoding->findData(QString::fromStdString(s.searchTextEncoding));
    // A stored name with no matching item chooses item 0, "As in Settings".
    m_encoding->setCurrentIndex(chosen < 0 ? 0 : chosen);
    // The file-panel fields are restored only when the settings say to keep them; otherwise they
    // keep what they show.
    if (s.saveFilePanelSettings) {
        m_fileBox->setEditText(shownPath(s.filetoSearch));
        m_fileToSearch->setChecked(s.ifCheckFiletoSearch);
        m_includeSubfolders->setChecked(s.includeSubfolders);
        m_limit->setChecked(s.ifLimitHitCount);
        m_randomize->setChecked(s.randomizeCorpusScanOrder);
    }
    m_hintPane->setVisible(s.keywordHintPanelVisible);
    m_menuHintForKeywords->setChecked(s.keywordHintPanelVisible);
    // Corpus buttons show their captions in the encoding the settings chose.
    refreshCorpusButtons();
}

void TMDISearchPanel::storeSettings() {
    // Writes the panel's state back into the settings values; the file-panel fields are written
    // under the same condition that applySettings uses to restore them.
    TSettings& s = m_settings.values();
    s.maxHitCount = m_maxHits->value();
    s.searchTextEncoding = m_encoding->currentData().toString().toStdString();
    if (s.saveFilePanelSettings) {
        s.ifCheckFiletoSearch = m_fileToSearch->isChecked();
        s.filetoSearch = pathFromQString(m_fileBox->currentText());
        s.includeSubfolders = m_includeSubfolders->isChecked();
        s.ifLimitHitCount = m_limit->isChecked();
        s.randomizeCorpusScanOrder = m_randomize->isChecked();
    }
    s.keywordHintPanelVisible = keywordHintVisible();
}

void TMDISearchPanel::fillHistories() {
    const TSettings& s = m_settings.values();
    // The keyword histories are one body of text: one encoding shows them all.
    TEncodingVote vote;
    // All four keyword histories vote together. The settings' encoding is given to decide(), and
    // the result is used for every keyword box.
    for (const auto* history :
         {&s.primaryKeywordHistory, &s.primaryKeywordExcludedStringHistory,
          &s.secondaryKeywordHistory, &s.secondaryKeywordExcludedStringHistory})
        for (const std::string& item : *history)
            vote.add(item);
    const TTextEncoding enc = vote.decide(m_settings.textEncoding());
    // Each box keeps its edit text across the refill. The QSignalBlocker stops clear(), addItem()
    // and setEditText() from emitting editTextChanged, so neither "&Go" nor "But Exclude" reacts;
    // both already match the text that is put back.
    auto fill = [](QComboBox* box, const std::vector<std::string>& items, auto&& shown) {
        const QString text = box->currentText();
        const QSignalBlocker block(box);
        box->clear();
        for (const std::string& item : items)
            box->addItem(shown(item));
        box->setEditText(text);
    };
    auto keyword = [enc](const std::string& b) { return toQString(b, enc); };
    fill(m_primary, s.primaryKeywordHistory, keyword);
    fill(m_primaryExcluded, s.primaryKeywordExcludedStringHistory, keyword);
    fill(m_secondary, s.secondaryKeywordHistory, keyword);
    fill(m_secondaryExcluded, s.secondaryKeywordExcludedStringHistory, keyword);
    // File names are shown as display paths, not through the keyword encoding.
    fill(m_fileBox, s.fileNameHistory, [this](const std::string& p) { return shownPath(p); });
}

// --- Corpus buttons ---

void TMDISearchPanel::refreshCorpusButtons() {
    const auto& rows = m_corpus.table().rows();
    // One encoding for every caption, decided from the whole table.
    const TTextEncoding shownEncoding = m_corpus.table().shownEncoding(m_settings.textEncoding());
    for (int slot = 0; slot < kCorpusSlots; ++slot) {
        QToolButton* b = m_corpusButtons[std::size_t(slot)];
        const std::string key = TCorpusTable::slotName(std::size_t(slot));
        const TCorpusRow* row = nullptr;
        // Looks for the row whose functionKey is the slot's name; if several match, the last one
        // wins.
        for (const TCorpusRow& r : rows)
            if (r.functionKey == key) row = &r;
        if (!row) {
            // A slot with no row shows its key in brackets, unpressed and disabled.
            b->setText(QString::fromStdString("[" + key + "]"));
            b->setChecked(false);
            b->setEnabled(false);
            continue;
        }
        // Captions and folders as the screen shows them; "&" is no accelerator here.
        TCorpusRow shown = *row;
        // The copy holds the converted caption and folder only for display and for
        // corpusButtonHint; the table's row keeps its own bytes.
        shown.buttonCaption = bytesToUtf8(row->buttonCaption, shownEncoding);
        if (row->fileFolderName)
            shown.fileFolderName = pathToUtf8(*row->fileFolderName, shownEncoding);
        QString caption = QString::fromStdString(shown.buttonCaption);
        // "&" is doubled so that a caption such as "R&D" shows the ampersand instead of
        // underlining "D".
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        b->setText(caption);
        const QString hint = QString::fromStdString(corpusButtonHint(shown));
        b->setToolTip(hint);
        b->setStatusTip(hint);
        const bool assigned = corpusSlotAssigned(*row);
        b->setEnabled(assigned);
        // A button is pressed only if its row is assigned and marked selected.
        b->setChecked(assigned && row->selected);
    }
}

void TMDISearchPanel::pressCorpusButton(int slot) {
    QToolButton* b = m_corpusButtons[std::size_t(slot)];
    // Shortcuts reach the button only while it is enabled and the panel is visible; click()
    // toggles it just as a mouse press does.
    if (b->isEnabled() && isVisible()) b->click();
}

void TMDISearchPanel::storeCorpusSelection() {
    auto& rows = m_corpus.table().rows();
    for (int slot = 0; slot < kCorpusSlots; ++slot) {
        const QToolButton* b = m_corpusButtons[std::size_t(slot)];
        const std::string key = TCorpusTable::slotName(std::size_t(slot));
        for (TCorpusRow& r : rows)
            if (r.functionKey == key) r.selected = b->isEnabled() && b->isChecked();
    }
    try {
        // If saving fails, the error is shown and the table in memory keeps the new selection.
        m_corpus.save();
    } catch (const std::exception& e) {
        showError(e.what());
    }
}

// --- Regular-expression menu ---

void TMDISearchPanel::rebuildRegexMenu() {
    const TTextEncoding enc = m_settings.textEncoding();
    // The menu's encoding is kept in a dynamic property. A new menu is made only when it is
    // missing or its encoding differs; the old one is deleted later, not at once.
    if (!m_regexMenu || m_regexMenu->property("corvexEncoding").toInt() != int(enc)) {
        if (m_regexMenu) m_regexMenu->deleteLater();
        m_regexMenu = new TRegexPopupMenu(this, enc);
        m_regexMenu->setProperty("corvexEncoding", int(enc));
    }
    const std::string& name = m_settings.values().defaultRegularExpressionMenuFileName;
    // A menu that cannot be read is reported, but the signal below still goes out with the menu as
    // it is.
    if (!m_regexMenu->loadDefault(m_settings.programFolder() / "RegHelp", name))
        showError("The regular expression menu \"" + name + "\" cannot be read.");
    emit regexMenuRebuilt(m_regexMenu);
}

void TMDISearchPanel::ButtonPrimaryMenuClick() {
    // One menu serves both keyword boxes: setTarget chooses the box it fills, then it opens under
    // the button's lower-left corner.
    m_regexMenu->setTarget(m_primary);
    m_regexMenu->popup(m_primaryMenu->mapToGlobal(QPoint(0, m_primaryMenu->height())));
}

void TMDISearchPanel::ButtonSecondaryMenuClick() {
    m_regexMenu->setTarget(m_secondary);
    m_regexMenu->popup(m_secondaryMenu->mapToGlobal(QPoint(0, m_secondaryMenu->height())));
}

// --- Controls ---

void TMDISearchPanel::updateGoEnabled() {
    // Only the primary text counts; the secondary may be empty.
    const bool on = !m_primary->currentText().isEmpty();
    m_go->setEnabled(on);
}

void TMDISearchPanel::updateDirectionControls() {
    const bool proximity = m_proximity->isChecked();
    m_from->setEnabled(proximity);
    m_to->setEnabled(proximity);
}

bool TMDISearchPanel::keywordHintVisible() const {
    return m_menuHintForKeywords->isChecked();
}

void TMDISearchPanel::MenuHintForKeywordsClick() {
    // The pane follows the menu's check state; storeSettings saves it through keywordHintVisible.
    m_hintPane->setVisible(m_menuHintForKeywords->isChecked());
}

void TMDISearchPanel::ButtonFileClick() {
    std::string folder;
    const std::string current = pathFromQString(m_fileBox->currentText());
    // The dialog starts in the folder of the path now typed; with an empty box, the folder string
    // stays empty.
    if (!current.empty()) folder = fs::path(current).parent_path().string();
    const auto chosen = m_prompter.openFileName(
        "Select File to Search", folder, {{"Text File (*.txt)", "*.txt"}, {"All Files (*)", "*"}});
    if (!chosen) return;
    m_fileBox->setEditText(shownPath(*chosen));
    m_fileToSearch->setChecked(true);
}

void TMDISearchPanel::ButtonFolderClick() {
    std::string folder;
    const std::string current = pathFromQString(m_fileBox->currentText());
    if (!current.empty()) folder = fs::path(current).parent_path().string();
    const auto chosen = m_prompter.folderName("Select Folder to Search", folder);
    if (!chosen) return;
    // A chosen folder becomes a search mask by folderSearchMask before it is shown in the box.
    m_fileBox->setEditText(shownPath(folderSearchMask(*chosen)));
    m_fileToSearch->setChecked(true);
}

// Lets other windows set the file or mask to search; it also ticks "File to Search".
void TMDISearchPanel::setFileToSearch(const std::string& pathWithMask) {
    m_fileBox->setEditText(shownPath(pathWithMask));
    m_fileToSearch->setChecked(true);
}

void TMDISearchPanel::searchPhrase(const QString& phrase) {
    // setEditText emits editTextChanged, which updates "&Go" first, so an empty phrase starts no
    // search.
    m_primary->setEditText(phrase);
    m_primaryCase->setChecked(true);
    if (m_go->isEnabled()) ButtonGoClick();
}

void TMDISearchPanel::ButtonHelpClick() {
    showHelp(kHelpSearchPanel);
}

void TMDISearchPanel::showHelp(int topic) {
    m_host.showHelp(topic);
}

void TMDISearchPanel::MenuSetCorpusFilesClick() {
    m_host.openCorpusFileSettings();
}

void TMDISearchPanel::contextMenuEvent(QContextMenuEvent* event) {
    // Right-clicks that no child widget handles open the panel's menu at the cursor.
    m_popup->popup(event->globalPos());
    event->accept();
}

void TMDISearchPanel::focusPrimaryKeyword() {
    m_primary->setFocus(Qt::OtherFocusReason);
}

void TMDISearchPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Hiding the panel turns off the F-key shortcuts held by the main window; showEvent turns them
    // back on.
    for (const QPointer<QShortcut>& s : m_corpusKeys)
        if (s) s->setEnabled(false);
}

void TMDISearchPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    for (const QPointer<QShortcut>& s : m_corpusKeys)
        if (s) s->setEnabled(true);
}

QString TMDISearchPanel::shownPath(const std::string& nativePath) const {
    // Paths are shown as the settings' displayPath gives them.
    return QString::fromStdString(m_settings.displayPath(nativePath));
}

std::string TMDISearchPanel::typed(const QString& text) const {
    // Converts a box's text to bytes in the encoding the panel's list chooses.
    return fromQString(text, chosenEncoding());
}

void TMDISearchPanel::showError(const std::string& text) {
    m_prompter.inform(kMessageCaption, text, TMsgKind::Error);
}

// --- The search ---

TSearchRequest TMDISearchPanel::request() const {
    TSearchRequest r;
    // The texts here are in the panel's chosen encoding; runSearch replaces them with bytes in the
    // search's own encoding.
    r.primaryText = typed(m_primary->currentText());
    // typedEncoding gets the primary text as UTF-8 and the chosen encoding.
    r.textEncoding = typedEncoding(m_primary->currentText().toStdString(), chosenEncoding());
    r.japaneseWords = m_settings.settings().japaneseWordsByCharacter;
    r.primaryCaseInsensitive = m_primaryCase->isChecked();
    r.primaryIgnoreAccent = m_primaryAccent->isChecked();
    r.primaryExcludedOn = m_primaryExclude->isChecked();
    r.primaryExcludedText = typed(m_primaryExcluded->currentText());

    r.secondaryText = typed(m_secondary->currentText());
    r.secondaryCaseInsensitive = m_secondaryCase->isChecked();
    r.secondaryIgnoreAccent = m_secondaryAccent->isChecked();
    r.secondaryExcludedOn = m_secondaryExclude->isChecked();
    r.secondaryExcludedText = typed(m_secondaryExcluded->currentText());
    r.notSearch = m_notInclude->isChecked();

    r.scanBlock = m_sentence->isChecked() ? TScanBlock::sbSentence : TScanBlock::sbLine;
    r.scanRange =
        m_adjacentBlocks->isChecked() ? TScanRange::srAdjacentBlocks : TScanRange::srSameBlock;
    r.adjacentBlocks = m_adjacentCount->value();
    // Left, then Right, then Proximity are checked in turn; if none is checked, the direction is
    // Both.
    r.direction = m_left->isChecked()        ? TScanDirection::scLeft
                  : m_right->isChecked()     ? TScanDirection::scRight
                  : m_proximity->isChecked() ? TScanDirection::scProximity
                                             : TScanDirection::scBoth;
    // The From and To positions are sent whatever the direction is.
    r.proximityFrom = m_from->currentText().toStdString();
    r.proximityTo = m_to->currentText().toStdString();
    r.noCommas = m_noCommas->isChecked();
    r.noSemicolons = m_noSemicolons->isChecked();
    r.afterFirstWordOfPK = m_afterFirstWord->isChecked();

    r.limitOn = m_limit->isChecked();
    r.maxHitCount = m_maxHits->value();
    // "File to Search" switches the search from the corpus buttons to the typed path.
    r.directMode = m_fileToSearch->isChecked();
    r.directPath = pathFromQString(m_fileBox->currentText());
    r.includeSubfolders = m_includeSubfolders->isChecked();
    r.randomizeCorpusOrder = m_randomize->isChecked();
    return r;
}

bool TMDISearchPanel::searching() const {
    return m_runner->isRunning();
}

void TMDISearchPanel::openResultTables() {
    // Each table is opened only if it is closed. A failure is ignored, so the table stays closed
    // and the check runs again on the next call.
    if (!m_doc.fileInfoTable().isOpen()) try {
            m_doc.openFileInfoTable();
        } catch (const std::exception&) {
        }
    if (!m_doc.hitTable().isOpen()) try {
            m_doc.openHitTable();
        } catch (const std::exception&) {
        }
}

void TMDISearchPanel::ButtonGoClick() {
    runSearch(false);
}

void TMDISearchPanel::MenuRandomSamplingClick() {
    runSearch(true);
}

std::array<bool, 36> TMDISearchPanel::pressedCorpusButtons() const {
    // One entry per slot, zero-initialised; a slot counts as pressed only if its button is both
    // enabled and checked.
    std::array<bool, 36> pressed{};
    for (int slot = 0; slot < kCorpusSlots; ++slot) {
        const QToolButton* b = m_corpusButtons[std::size_t(slot)];
        pressed[std::size_t(slot)] = b->isEnabled() && b->isChecked();
    }
    return pressed;
}

TTextEncoding TMDISearchPanel::searchEncoding(const TSearchRequest& r) const {
    std::vector<TCorpusSet> sets;
    // A direct search is one set built from the typed path.
    if (r.directMode) {
        sets.push_back({"Direct", r.directPath, r.includeSubfolders, false});
    } else {
        // The rows as the search will select them, without touching the table's own.
        std::vector<TCorpusRow> rows = m_corpus.rows();
        // A fixed seed with randomising off gives the same sets every time; order does not matter
        // for choosing the encoding.
        std::mt19937 random(0);
        sets = corpusSetsOf(drawCorpusScanOrder(rows, pressedCorpusButtons(), false, random));
    }
    // A corpus whose sample holds no byte above 0x7F reads as the typed keyword does.
    return decideSearchEncoding(
        chosenEncoding(), sets, m_settings.settings().extentionsToExclude,
        typedEncoding(m_primary->currentText().toStdString(), chosenEncoding()));
}

void TMDISearchPanel::runSearch(bool sampling) {
    // The main window disables "&Go" and the panel while a search runs.
    if (m_primary->currentText().isEmpty()) return;
    TSearchRequest r = request();
    // The histories keep the texts as the settings store them. The search decides its one
    // encoding and the typed texts become its bytes (a UTF-8 search takes them as typed).
    const TSearchRequest typedRequest = r;
    r.textEncoding = searchEncoding(r);
    const auto asTyped = [&](const QComboBox* box) {
        // Each box's UTF-8 text is turned into bytes of the search's encoding, with the chosen
        // encoding given as the typed one.
        return typedToBytes(box->currentText().toStdString(), chosenEncoding(), r.textEncoding);
    };
    r.primaryText = asTyped(m_primary);
    r.primaryExcludedText = asTyped(m_primaryExcluded);
    r.secondaryText = asTyped(m_secondary);
    r.secondaryExcludedText = asTyped(m_secondaryExcluded);
    try {
        // The concept expander is made for each search with the search's encoding; prepareTexts
        // passes each text through expand.
        TConceptExpander expander(m_settings.programFolder(), m_prompter, r.textEncoding);
        prepareTexts(r, [&](const std::string& text) { return expander.expand(text); });
    } catch (const ECptDicTranslator&) {
        return;  // its message has been shown; the panel keeps its contents
    } catch (const std::exception& e) {
        showError(e.what());
        return;
    }
    // The histories change only after expansion succeeded, and before the compile check below.
    updateSearchHistories(m_settings.values(), typedRequest);
    fillHistories();
    // A keyword that does not compile is reported over the panel, before the window changes.
    try {
        // A scanner configured and then thrown away: configure throws for a pattern that does not
        // compile, before the window shows a search.
        TLingScan probe;
        TSearchDriver::configure(probe, r);
    } catch (const std::exception& e) {
        showError(e.what());
        return;
    }

    // From here on, the main window is busy and the command state says a search is running.
    m_host.setBusy(true);
    m_host.commands().searchStarted();
    TMDIMainResultPanel* result = m_host.mainResultPanel();
    if (result) {
        result->resetOnClose();  // nothing of an earlier result stays in the grid
        // Status panels 0 to 3: lines, marked, selected, file.
        const char* texts[] = {" Line: 0", " Marked: 0", " Selected: 0", " Scan Files ..."};
        for (int i = 0; i < 4; ++i)
            result->setStatusText(i, QString::fromLatin1(texts[i]));
    }
    // The search makes the tables anew through connections of its own. Its rows are read by
    // its encoding from the first refresh on.
    m_doc.hitTable().close();
    m_doc.fileInfoTable().close();
    // The document records the search's encoding after its tables are closed, so the first refresh
    // reads the new rows with it.
    recordSearchEncoding(m_doc.documentInfo(), r);

    std::vector<TCorpusRow> scanOrder;
    if (!r.directMode) {
        // The real scan order uses a clock seed, so "Randomize" varies between searches; in direct
        // mode scanOrder stays empty.
        std::mt19937 random = clockSeededRandom();
        scanOrder = drawCorpusScanOrder(m_corpus.table().rows(), pressedCorpusButtons(),
                                        r.randomizeCorpusOrder, random);
    }

    // The observer is reset before the runner starts, so the first report finds fresh counters.
    m_observer->begin(result);
    m_runner->start(r, scanOrder, searchContext(m_doc, m_settings, sampling),
                    [this, r, scanOrder](const TSearchOutcome& outcome) {
                        m_guard.run([&] { searchEnded(r, scanOrder, outcome); });
                    });
}

void TMDISearchPanel::searchEnded(const TSearchRequest& request,
                                  const std::vector<TCorpusRow>& scanOrder,
                                  TSearchOutcome outcome) {
    // The document takes the result first; the hit count and the corpus rows are read afterwards.
    takeSearchResult(m_doc, m_settings, request, scanOrder, outcome);
    // A failed search that reported no hits takes the document's count, so the rows it kept are
    // counted.
    if (outcome.end == TSearchOutcome::TEnd::Failed && outcome.hits == 0)
        outcome.hits = m_doc.hitCount();
    // Only a corpus search saves the corpus table; a direct search leaves it alone.
    if (!request.directMode) {
        try {
            m_corpus.save();
        } catch (const std::exception& e) {
            showError(e.what());
        }
    }
    // The window is released before finishSearch shows its messages.
    m_host.setBusy(false);
    finishSearch(outcome);
}

void TMDISearchPanel::finishSearch(const TSearchOutcome& outcome) {
    TDocumentCommands& commands = m_host.commands();
    TMDIMainResultPanel* result = m_host.mainResultPanel();
    // A pattern error ends here: the failure is recorded and shown, with no sound and no change to
    // the result's status texts.
    if (outcome.end == TSearchOutcome::TEnd::PatternError) {
        commands.searchFailed();
        showError(outcome.message);
        return;
    }
    // A search that stopped or failed says so and where; its rows are what it kept.
    const std::string incomplete =
        incompleteSearchText(outcome, m_settings.displayPath(outcome.lastFile));
    const bool failed = outcome.end == TSearchOutcome::TEnd::Failed;
    // The error box comes before searchFinished, so it appears over the search screen.
    if (failed) showError(incomplete);

    // The result is shown (the search tool bar goes) before the sound and any message.
    commands.searchFinished();
    if (result) {
        result->prepareAfterSearch();
        result->setStatusText(0, QString::fromStdString(lineStatusText(outcome.hits)));
        if (!incomplete.empty())
            result->setStatusText(3, QLatin1Char(' ') + QString::fromStdString(incomplete));
    }
    playSound();
    // Up to 20 corpus problems are listed. Example: 25 problems give 20 lines followed by "... and
    // 5 more". The count of files that are not UTF-8 is added on a line of its own.
    if (!outcome.problems.empty() || outcome.filesNotUtf8 > 0) {
        constexpr std::size_t kShown = 20;
        std::string text;
        for (std::size_t i = 0; i < outcome.problems.size() && i < kShown; ++i) {
            const TCorpusProblem& p = outcome.problems[i];
            text += (i ? "\n" : "") + corpusProblemText(p, m_settings.displayPath(p.path));
        }
        if (outcome.problems.size() > kShown)
            text += "\n... and " + std::to_string(outcome.problems.size() - kShown) + " more";
        if (outcome.filesNotUtf8 > 0)
            text += (text.empty() ? "" : "\n") + notUtf8Text(outcome.filesNotUtf8);
        m_prompter.inform(kMessageCaption, text, TMsgKind::Warning);
    }
    // Zero hits also reach searchFoundNothing, whether or not the search failed.
    if (outcome.hits == 0) {
        // A failed search has not found "nothing": its error box has said what happened.
        if (!failed) m_prompter.inform(kMessageCaption, kNothingFound, TMsgKind::Information);
        commands.searchFoundNothing();
    }
}

void TMDISearchPanel::playSound() {
    const TSettings& s = m_settings.values();
    // No sound unless it is switched on, a file is named, and that file exists as a regular file.
    // The error_code form of the check returns false instead of throwing.
    if (!s.playWAVFile || s.wavFile.empty()) return;
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(s.wavFile), ec)) return;
    if (m_soundPlayer) m_soundPlayer(pathToQString(s.wavFile));
}

std::optional<std::int64_t> TMDISearchPanel::chooseSampleSize(std::int64_t hits) {
    // The sound plays when a sampling search reaches its count, before the question. A chooser set
    // on the panel replaces the dialog, which is parented to the host window.
    playSound();
    if (m_sampleChooser) return m_sampleChooser(hits);
    return TFormRandomSampling::ask(hits, &m_host.hostWindow());
}

}  // namespace corvex
