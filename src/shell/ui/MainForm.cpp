/*
 * Builds and runs the program's main window. It has a gradient banner above the menu bar, a main
 * and a search tool bar, and a status bar whose first panel shows hints and archive progress. Its
 * MDI area holds four panels that live for the whole run. Menu items and tool buttons run their
 * handlers through the command guard, whose after-failure handler clears the busy cursor and
 * unlocks updates. Document commands go to TDocumentCommands, which is given this window. The
 * constructor lays the window out and createPanels adds the panels. The first show prepares
 * folders and reads settings, and closeEvent asks the commands before shutting down.
 */
#include "shell/ui/MainForm.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <exception>
#include <system_error>

#include "analysis/ui/AggregatePane.h"
#include "analysis/ui/FormCollocation.h"
#include "analysis/ui/MDIQueryResultPanel.h"
#include "common/ProgramFolder.h"
#include "common/ProgramLauncher.h"
#include "common/Prompter.h"
#include "common/ui/QtText.h"
#include "common/ui/RegexPopupMenu.h"
#include "concordance/ui/ConcordanceGridLines.h"
#include "concordance/ui/FormMark.h"
#include "concordance/ui/FrequencyPane.h"
#include "concordance/ui/MDIMainResultPanel.h"
#include "search/ui/MDISearchPanel.h"
#include "segment/ui/FormSegment.h"
#include "shell/Archiver.h"
#include "shell/DataModule1.h"
#include "shell/IniFile.h"
#include "shell/ui/AboutBox.h"
#include "shell/ui/AnalysisWindows.h"
#include "shell/ui/Artwork.h"
#include "shell/ui/FormCVXFileInfo.h"
#include "shell/ui/GradientCaption.h"

// Resources of a static library must be pulled in by name, from the global namespace.
static void initCorvexResources() {
    Q_INIT_RESOURCE(corvex);
}

namespace corvex {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCaption = "corvex";
constexpr const char* kCantExecuteSemlist = "Can't Execute Concept Dictionary Editor";
constexpr const char* kCantExecuteCalc = "Can't Execute calc.exe";
constexpr const char* kNoWorkFolder = "The work folder cannot be made in the program folder ";
constexpr const char* kProgramEnds = "corvex ends.";
// These two are marked for translation under the class's context, so tr() in MenuEditorClick finds
// them; the English messages above go out untranslated.
constexpr const char* kRegisterEditor = QT_TRANSLATE_NOOP(
    "corvex::TMainForm", "メニュー[Tools|Settings]でエディタを登録してください。");
constexpr const char* kCantExecuteEditor =
    QT_TRANSLATE_NOOP("corvex::TMainForm", "エディタが起動できません。");

// Converts each argument on its own, so an argument containing spaces stays a single argument for
// QProcess.
QStringList toArguments(const std::vector<std::string>& args) {
    QStringList out;
    for (const std::string& a : args)
        out << QString::fromStdString(a);
    return out;
}

}  // namespace

// Shows the archive's progress in the status bar's progress bar.
class TMainForm::TProgressSink : public TArchiveProgress {
  public:
    // Holds a reference to the window's m_progress pointer, not its value. The sink is made in the
    // constructor before buildStatusBar creates the bar, and through the reference it still
    // reaches that bar.
    explicit TProgressSink(QProgressBar*& bar) : m_bar(bar) {}
    // Each archive starts from an empty bar that is made visible over the hint panel.
    void archiveStart() override {
        m_bar->setValue(0);
        m_bar->show();
    }
    void archiveProgress(int percent) override {
        m_bar->setValue(percent);
        // The bar is drawn at once; no event runs inside the archive, so no command can.
        m_bar->repaint();
    }
    // The bar disappears and is left at zero, so the next archive never flashes the last
    // percentage.
    void archiveEnd() override {
        m_bar->hide();
        m_bar->setValue(0);
    }

  private:
    QProgressBar*& m_bar;
};

// Swallows tool tips everywhere in the program while "Show &Hint" is off.
class TMainForm::TToolTipFilter : public QObject {
  public:
    // Keeps a reference to m_showHints, so setShowHints takes effect on the next tool tip without
    // reinstalling the filter.
    explicit TToolTipFilter(const bool& show) : m_show(show) {}
    // Returning true drops the event. Every other event, and every tool tip while hints are on,
    // goes on to its receiver.
    bool eventFilter(QObject*, QEvent* event) override {
        return event->type() == QEvent::ToolTip && !m_show;
    }

  private:
    const bool& m_show;
};

TMainForm::TMainForm(TDataModule1& dm, TPrompter& prompter, QWidget* parent)
    : QMainWindow(parent), m_dm(dm), m_prompter(prompter), m_guard(prompter) {
    initCorvexResources();
    // MenuConceptDictionaryEditorClick starts its program through this member. It returns whether
    // the detached process started, and the third argument is its working folder.
    m_startProgram = [](const QString& program, const QStringList& args, const QString& folder) {
        return QProcess::startDetached(program, args, folder);
    };
    setObjectName("MainForm");
    // The crow of the program's picture; the panels show it in their title bars too.
    setWindowIcon(QIcon(corvexPicture().copy(300, 80, 120, 120)));
    // A command that failed half-way leaves no hourglass and no frozen window behind.
    m_guard.setAfterFailure([this] {
        // Both calls are harmless when nothing is busy or locked: setBusy ignores a repeat, and
        // enabling updates twice changes nothing.
        setBusy(false);
        lockUpdates(false);
    });
    m_commands = std::make_unique<TDocumentCommands>(dm.document(), dm.settings(), *this, prompter);
    m_progressSink = std::make_unique<TProgressSink>(m_progress);
    m_toolTipFilter = std::make_unique<TToolTipFilter>(m_showHints);
    // Installed on the application, so it sees the tool tips of every widget, dialogs included.
    // The destructor removes it before the filter object is freed.
    qApp->installEventFilter(m_toolTipFilter.get());

    // The order matters. buildMenus finds the menu bar that buildCaption made, and
    // applyToolBarLayout below needs both tool bars and PanelSeparator from buildToolBars.
    buildCaption();
    buildMenus();
    buildToolBars();
    buildStatusBar();
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName("MDIArea");
    setCentralWidget(m_mdi);

    // Position and size as stored; -1 (or nothing stored) keeps the design value.
    const TWindowPlacement w = readWindowPlacement(dm.settings().path());
    move(w.left != -1 ? w.left : kDesignLeft, w.top != -1 ? w.top : kDesignTop);
    resize(w.width != -1 ? w.width : kDesignWidth, w.height != -1 ? w.height : kDesignHeight);
    // The stored normal geometry is set first, so leaving the maximised state returns the window
    // to it.
    if (w.maximized) setWindowState(windowState() | Qt::WindowMaximized);

    const QScreen* screen = QGuiApplication::primaryScreen();
    // A primary screen no wider than kCompactScreenWidth gets the low, compact tool bars. With no
    // primary screen the full layout is used.
    applyToolBarLayout(screen && screen->geometry().width() <= kCompactScreenWidth);
    // The document reports archive progress to the sink. The destructor unhooks it only if it is
    // still this sink.
    dm.document().setArchiveProgress(m_progressSink.get());
    // Made once, hidden, and reused by MenuCVXFileInfoClick through exec.
    m_fileInfo = new TFormCVXFileInfo(dm.document(), dm.settings(), this);
    m_fileInfo->hide();
    // Starts with the Idle command states, which also decide whether the window buttons are shown.
    applyCommandStates(TShellState::Idle);
    updateTitle();
    // Subscribed last, once the menus that settingsChanged rebuilds exist. The destructor
    // unsubscribes first.
    dm.settings().subscribe(this);
}

TMainForm::~TMainForm() {
    m_dm.settings().unsubscribe(this);
    qApp->removeEventFilter(m_toolTipFilter.get());
    if (m_dm.document().archiveProgress() == m_progressSink.get())
        m_dm.document().setArchiveProgress(nullptr);
    // A wait cursor still pushed by setBusy is popped, so the application's override-cursor stack
    // is left balanced.
    if (m_busy) QApplication::restoreOverrideCursor();
}

// --- Building ---

void TMainForm::buildCaption() {
    // The banner stands where a title bar would, above the menu.
    auto* top = new QWidget(this);
    auto* layout = new QVBoxLayout(top);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_caption = new TGradientCaption(top);
    m_caption->setObjectName("GradientCaption");
    layout->addWidget(m_caption);
    auto* bar = new QMenuBar(top);
    bar->setObjectName("MainMenu");
    layout->addWidget(bar);
    // The banner and the menu bar go together into the menu's place. buildMenus later finds this
    // bar by its object name "MainMenu".
    setMenuWidget(top);
}

// Each item's handler is wrapped by m_guard.slot, so the guard's after-failure handler from the
// constructor runs when a command fails. An empty shortcut leaves the action without one.
QAction* TMainForm::addMenuItem(QMenu* menu, const QString& caption, const QString& hint,
                                void (TMainForm::*slot)(), const QKeySequence& shortcut) {
    QAction* a = menu->addAction(caption);
    a->setStatusTip(hint);
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    connect(a, &QAction::triggered, this, m_guard.slot(this, slot));
    return a;
}

void TMainForm::buildMenus() {
    // Depends on buildCaption having run: findChild gives null when no bar of that name exists.
    auto* bar = menuWidget()->findChild<QMenuBar*>("MainMenu");
    auto named = [](QAction* a, const char* name) {
        a->setObjectName(name);
        return a;
    };
    auto menu = [&](const QString& caption, const QString& hint, const char* name) {
        QMenu* m = bar->addMenu(caption);
        m->setObjectName(name);
        m->menuAction()->setStatusTip(hint);
        return m;
    };

    MenuFile = menu("&File", tr("ファイル操作"), "MenuFile");
    MenuNewSearch =
        named(addMenuItem(MenuFile, "&New Search ...", tr("新規検索"),
                          &TMainForm::MenuNewSearchClick, QKeySequence(Qt::CTRL | Qt::Key_N)),
              "MenuNewSearch");
    MenuOpen = named(addMenuItem(MenuFile, "&Open ...", tr("CVXファイルを開く"),
                                 &TMainForm::MenuOpenClick, QKeySequence(Qt::CTRL | Qt::Key_O)),
                     "MenuOpen");
    MenuClose = named(
        addMenuItem(MenuFile, "&Close", tr("CVXファイルを閉じる"), &TMainForm::MenuCloseClick),
        "MenuClose");
    MenuSave =
        named(addMenuItem(MenuFile, "&Save", tr("CVXファイルの保存"), &TMainForm::MenuSaveClick),
              "MenuSave");
    MenuSaveAs = named(addMenuItem(MenuFile, "Save &As ...", tr("CVXファイルの別名保存"),
                                   &TMainForm::MenuSaveAsClick),
                       "MenuSaveAs");
    MenuFile->addSeparator();
    MenuCVXFileInfo =
        named(addMenuItem(MenuFile, "&CVX File Info ...", tr("CVXファイル情報の表示"),
                          &TMainForm::MenuCVXFileInfoClick, QKeySequence(Qt::CTRL | Qt::Key_I)),
              "MenuCVXFileInfo");
    // refreshRecentMenu inserts the recent documents between this separator and MenuExitSeparator.
    // The separator is shown only while the list has entries.
    MenuRecentSeparator = named(MenuFile->addSeparator(), "MenuSeparatorRecent");
    MenuRecentSeparator->setVisible(false);
    MenuExitSeparator = MenuFile->addSeparator();
    MenuExit = named(addMenuItem(MenuFile, "E&xit", tr("corvexの終了"), &TMainForm::MenuExitClick),
                     "MenuExit");

    MenuTools = menu("&Tools", tr("設定およびツール"), "MenuTools");
    MenuSettings =
        named(addMenuItem(MenuTools, "&Settings", tr("設定ダイアログ"),
                          &TMainForm::MenuSettingsClick, QKeySequence(Qt::CTRL | Qt::Key_T)),
              "MenuSettings");
    MenuCorpusFileSettings =
        named(addMenuItem(MenuTools, "Corpus &File Settings", tr("コーパスファイル設定ダイアログ"),
                          &TMainForm::MenuCorpusFileSettingsClick),
              "MenuCorpusFileSettings");
    MenuRegularExpressionMenuDesigner =
        named(addMenuItem(MenuTools, "&Regular Expression Menu Designer",
                          tr("正規表現メニューデザイナー"),
                          &TMainForm::MenuRegularExpressionMenuDesignerClick),
              "MenuRegularExpressionMenuDesigner");
    MenuTools->addSeparator();
    MenuConceptDictionaryEditor =
        named(addMenuItem(MenuTools, "Concept &Dictionary Editor", tr("コンセプト辞書エディタ"),
                          &TMainForm::MenuConceptDictionaryEditorClick,
                          QKeySequence(Qt::CTRL | Qt::Key_D)),
              "MenuConceptDictionaryEditor");
    MenuTools->addSeparator();
    MenuEditor =
        named(addMenuItem(MenuTools, "&Editor", tr("エディタの起動"), &TMainForm::MenuEditorClick),
              "MenuEditor");
    MenuCalculator = named(
        addMenuItem(MenuTools, "&Calculator", tr("電卓の起動"), &TMainForm::MenuCalculatorClick),
        "MenuCalculator");
    MenuTools->addSeparator();
    MenuSegmentJapaneseText =
        named(addMenuItem(MenuTools, "Segment Japanese Text ...", tr("日本語テキストの分かち書き"),
                          &TMainForm::MenuSegmentJapaneseTextClick),
              "MenuSegmentJapaneseText");
    // The dialogs of these commands are installed by their owners.
    MenuSettings->setEnabled(false);
    MenuCorpusFileSettings->setEnabled(false);
    MenuRegularExpressionMenuDesigner->setEnabled(false);

    MenuWindows = menu("&Windows", tr("ウィンドウの切替"), "MenuWindows");
    MenuMainResult =
        named(addMenuItem(MenuWindows, "&Main Result", tr("メインリザルトウィンドウへ切替"),
                          &TMainForm::MenuMainResultClick, QKeySequence(Qt::CTRL | Qt::Key_M)),
              "MenuMainResult");
    MenuQuery = named(addMenuItem(MenuWindows, "&Query", tr("クエリーウィンドウへ切替"),
                                  &TMainForm::MenuQueryClick, QKeySequence(Qt::CTRL | Qt::Key_Q)),
                      "MenuQuery");
    MenuCollocation =
        named(addMenuItem(MenuWindows, "&Collocation", tr("コロケーションウィンドウへ切替"),
                          &TMainForm::MenuCollocationClick, QKeySequence(Qt::CTRL | Qt::Key_L)),
              "MenuCollocation");
    // Radio items; outside a result none is checked.
    m_windowsGroup = new QActionGroup(this);
    // ExclusiveOptional lets applyCommandStates uncheck all three items, which a plain exclusive
    // group would not allow once one is checked.
    m_windowsGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (QAction* a : {MenuMainResult, MenuQuery, MenuCollocation}) {
        a->setCheckable(true);
        m_windowsGroup->addAction(a);
    }

    MenuHelp = menu("&Help", tr("ヘルプ"), "MenuHelp");
    MenuContents = named(
        addMenuItem(MenuHelp, "&Contents ...", tr("ヘルプの目次"), &TMainForm::MenuContentsClick),
        "MenuContents");
    MenuHelp->addSeparator();
    // No status tip. Its check state mirrors m_showHints through setShowHints.
    MenuShowHint =
        named(addMenuItem(MenuHelp, "Show &Hint", QString(), &TMainForm::MenuShowHintClick),
              "MenuShowHint");
    MenuShowHint->setCheckable(true);
    // Stays checked until firstShow applies the stored ShowHint setting.
    MenuShowHint->setChecked(true);
    MenuHelp->addSeparator();
    MenuAbout =
        named(addMenuItem(MenuHelp, "&About ...", tr("バージョン情報"), &TMainForm::MenuAboutClick),
              "MenuAbout");
}

// Tool tip and status tip are the same hint: the first shows on hover, the second reaches panel 0
// through the StatusTip case in event(). The fixed width keeps the buttons steady whatever their
// caption.
QToolButton* TMainForm::addToolButton(QToolBar* bar, const QString& caption, const QString& hint,
                                      int width, void (TMainForm::*slot)()) {
    auto* b = new QToolButton(bar);
    b->setText(caption);
    b->setToolTip(hint);
    b->setStatusTip(hint);
    b->setFixedWidth(width);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    connect(b, &QToolButton::clicked, this, m_guard.slot(this, slot));
    return b;
}

void TMainForm::buildToolBars() {
    m_mainToolBar = addToolBar("Main Tool Bar");
    m_mainToolBar->setObjectName("ToolBarMain");
    m_mainToolBar->setMovable(false);
    const QStyle* st = style();
    ButtonNew =
        addToolButton(m_mainToolBar, "New", tr("新規検索"), 70, &TMainForm::MenuNewSearchClick);
    ButtonNew->setObjectName("ButtonNew");
    ButtonNew->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    ButtonOpen = addToolButton(m_mainToolBar, "Open", tr("CVXファイルを開く"), 70,
                               &TMainForm::MenuOpenClick);
    ButtonOpen->setObjectName("ButtonOpen");
    ButtonOpen->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
    ButtonClose = addToolButton(m_mainToolBar, "Close", tr("CVXファイルを閉じる"), 70,
                                &TMainForm::MenuCloseClick);
    ButtonClose->setObjectName("ButtonClose");
    ButtonClose->setIcon(st->standardIcon(QStyle::SP_DialogCloseButton));
    for (QToolButton* b : {ButtonNew, ButtonOpen, ButtonClose})
        m_mainToolBar->addWidget(b);

    auto* separator = new QFrame(m_mainToolBar);
    separator->setObjectName("PanelSeparator");
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setFixedWidth(2);
    PanelSeparator = separator;
    // The separator's action goes into the same list as the window buttons' actions, so it is
    // shown and hidden together with them.
    m_windowButtonActions.push_back(m_mainToolBar->addWidget(separator));

    ButtonMain = addToolButton(m_mainToolBar, "Main", tr("メインリザルトウィンドウに切替"), 70,
                               &TMainForm::MenuMainResultClick);
    ButtonMain->setObjectName("ButtonMain");
    ButtonQuery = addToolButton(m_mainToolBar, "Query", tr("クエリーウィンドウに切替"), 70,
                                &TMainForm::MenuQueryClick);
    ButtonQuery->setObjectName("ButtonQuery");
    ButtonCollocation =
        addToolButton(m_mainToolBar, "Collocation", tr("コロケーションウィンドウに切替"), 112,
                      &TMainForm::MenuCollocationClick);
    ButtonCollocation->setObjectName("ButtonCollocation");
    m_windowButtons = new QButtonGroup(this);
    // Exactly one of Main, Query and Collocation stays down. switchTo moves it along with the
    // Windows menu's check.
    m_windowButtons->setExclusive(true);
    for (QToolButton* b : {ButtonMain, ButtonQuery, ButtonCollocation}) {
        b->setCheckable(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        m_windowButtons->addButton(b);
        m_windowButtonActions.push_back(m_mainToolBar->addWidget(b));
    }
    ButtonMain->setChecked(true);
    // Hidden until applyCommandStates shows them for a state whose windowButtons flag is set.
    for (QAction* a : m_windowButtonActions)
        a->setVisible(false);
    // The user may fold the main bar away through the bar's menu; ToolBarVisible keeps it.
    connect(m_mainToolBar->toggleViewAction(), &QAction::triggered, this,
            [this](bool on) { m_toolBarVisible = on; });

    m_searchToolBar = addToolBar("Search Tool Bar");
    m_searchToolBar->setObjectName("ToolBarSearch");
    m_searchToolBar->setMovable(false);
    // The search bar's entry is removed from the bars' context menu, so the user cannot show it by
    // hand; setSearchToolBarShown alone does.
    m_searchToolBar->toggleViewAction()->setVisible(false);
    ButtonStop =
        addToolButton(m_searchToolBar, "Stop", tr("検索の中断"), 70, &TMainForm::ButtonStopClick);
    ButtonStop->setObjectName("ButtonStop");
    ButtonStop->setIcon(st->standardIcon(QStyle::SP_BrowserStop));
    m_searchToolBar->addWidget(ButtonStop);
    // setSearchToolBarShown swaps the two bars while a search runs.
    m_searchToolBar->hide();
}

void TMainForm::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar");
    bar->setSizeGripEnabled(true);
    m_hintPanel = new QLabel(bar);
    m_hintPanel->setObjectName("StatusPanel0");
    m_hintPanel->setFixedWidth(kHintPanelWidth);
    // Several Japanese gothic families in order of preference for the Japanese hints. The
    // sans-serif style hint covers a system where none of them is installed.
    QFont gothic;
    gothic.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                        QStringLiteral("Noto Sans CJK JP")});
    gothic.setStyleHint(QFont::SansSerif);
    gothic.setPixelSize(10);
    m_hintPanel->setFont(gothic);
    bar->addWidget(m_hintPanel);

    // The progress bar lies over panel 0, 5 pixels in from either side.
    auto* layout = new QHBoxLayout(m_hintPanel);
    layout->setContentsMargins(5, 1, 5, 1);
    m_progress = new QProgressBar(m_hintPanel);
    m_progress->setObjectName("ProgressBar");
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setFormat(QStringLiteral("%p%"));
    m_progress->setTextVisible(true);
    // The panel's width less the two 5-pixel margins. For example, a 300-pixel panel would give a
    // 290-pixel bar.
    m_progress->setFixedWidth(kHintPanelWidth - 10);
    layout->addWidget(m_progress);
    layout->addStretch();
    // Hidden until the sink's archiveStart. While the bar is hidden, the panel's own hint text is
    // what shows.
    m_progress->hide();
}

// Compact sets both bars to a fixed 22 pixels in Arial with 16-pixel buttons. Otherwise the
// default font comes back, the height limits are lifted again (setFixedHeight had set both minimum
// and maximum), and buttons are 24 pixels high.
void TMainForm::applyToolBarLayout(bool compact) {
    m_compact = compact;
    const int buttonHeight = compact ? 16 : 24;
    for (QToolBar* bar : {m_mainToolBar, m_searchToolBar}) {
        if (compact) {
            bar->setFont(QFont(QStringLiteral("Arial")));
            bar->setFixedHeight(22);
        } else {
            bar->setFont(QFont());
            bar->setMinimumHeight(0);
            bar->setMaximumHeight(QWIDGETSIZE_MAX);
        }
        // Only direct child tool buttons are sized. PanelSeparator is a QFrame and is set apart,
        // to the same height.
        for (QToolButton* b : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            b->setFixedHeight(buttonHeight);
    }
    PanelSeparator->setFixedHeight(buttonHeight);
}

void TMainForm::createPanels() {
    // The order of the start-up: main result, search, query result, collocation.
    m_mainResultPanel = new TMDIMainResultPanel(m_dm.settings(), m_dm.document(), m_prompter);
    addPanel(TPanel::MainResult, m_mainResultPanel);
    // Marks, notes and deletions change the tables the next save writes.
    m_mainResultPanel->setTablesChangedHandler([this] { m_commands->markTablesChanged(); });
    connect(m_mainResultPanel, &TMDIMainResultPanel::mainStatusText, this,
            [this](const QString& t) {
                // repaint draws the text at once, so a status sent during a long step is visible
                // before control returns to the event loop.
                m_hintPanel->setText(t);
                m_hintPanel->repaint();
            });
    m_searchPanel =
        new TMDISearchPanel(*this, m_dm.settings(), m_dm.document(), m_dm.corpus(), m_prompter);
    addPanel(TPanel::Search, m_searchPanel);
    m_queryResultPanel = new TMDIQueryResultPanel(m_dm.settings(), m_dm.document(), m_prompter);
    addPanel(TPanel::QueryResult, m_queryResultPanel);
    // Its marks, notes and deletions of main result lines go to the main result panel; its
    // counts read the main result grid's lines.
    m_queryResultPanel->setMainResultPanel(m_mainResultPanel);
    // The query result panel and the collocation view each get their own TConcordanceGridLines
    // over the same main result model.
    m_queryResultPanel->setLines(
        std::make_unique<TConcordanceGridLines>(*m_mainResultPanel->model()));
    m_queryResultPanel->setMarkDialogFactory(
        [this](QWidget* parent) { return makeMarkWordsDialog(parent); });
    m_collocationPanel = new TFormCollocation(m_dm.settings(), m_dm.document(), m_prompter);
    // The collocation counts the main result grid's lines in the grid's order.
    m_collocationPanel->setLines(
        std::make_unique<TConcordanceGridLines>(*m_mainResultPanel->model()));
    addPanel(TPanel::Collocation, m_collocationPanel);
    // Deleted main result lines reach the collocation view as a signal, so its counts can follow
    // the grid.
    connect(m_mainResultPanel, &TMDIMainResultPanel::linesDeleted, m_collocationPanel,
            &TFormCollocation::linesDeleted);

    // The frequency pane's "Count Words ..." counts in the query result panel.
    TFrequencyPane* frequency = m_mainResultPanel->frequencyPane();
    connect(frequency, &TFrequencyPane::countWordsRequested, this, [this] {
        // Runs as a guarded command like a menu item. It switches to the query result panel first,
        // so the count is made in a panel that is shown.
        m_guard.run([this] {
            switchTo(TPanel::QueryResult);
            m_queryResultPanel->countWords();
        });
    });

    // The corpus word list and the dispersion plot, and what the collocation view shares with them.
    m_analysis = new TAnalysisWindows(*this, m_dm, m_prompter);
    // The analysis windows add their own items to the Tools menu, after the ones buildMenus made.
    m_analysis->addMenuItems(MenuTools);
}

void TMainForm::addPanel(TPanel panel, QWidget* widget) {
    QMdiSubWindow* sub = m_mdi->addSubWindow(widget);
    // Closing never deletes a panel: eventFilter catches the Close event and minimises the panel,
    // or for the search panel may close the document.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->setObjectName(widget->objectName() + "Window");
    // subWindows finds panels by this property rather than by pointer, so the lookup works for any
    // number of sub-windows of one kind.
    sub->setProperty("corvexPanel", static_cast<int>(panel));
    sub->installEventFilter(this);
    // Every panel starts hidden. switchTo and showSearchPanel later show them maximised.
    sub->hide();
}

void TMainForm::setStartDocument(const QString& path) {
    m_commands->setStartDocument(fs::path(pathFromQString(path)));
}

void TMainForm::setSettingsDialog(TDialogRunner run) {
    m_settingsDialog = std::move(run);
    // A null runner leaves the menu item disabled. The item becomes usable as soon as a runner is
    // installed, and runDialog ignores a null one as well.
    MenuSettings->setEnabled(static_cast<bool>(m_settingsDialog));
}

void TMainForm::setCorpusFileSettingsDialog(TDialogRunner run) {
    m_corpusDialog = std::move(run);
    MenuCorpusFileSettings->setEnabled(static_cast<bool>(m_corpusDialog));
}

void TMainForm::setRegexMenuDesigner(TDialogRunner run) {
    m_regexDesigner = std::move(run);
    MenuRegularExpressionMenuDesigner->setEnabled(static_cast<bool>(m_regexDesigner));
}

std::unique_ptr<TFormMark> TMainForm::makeMarkWordsDialog(QWidget* parent) {
    auto dialog = std::make_unique<TFormMark>(m_dm.programFolder(), m_prompter, parent);
    dialog->setTypedEncoding(m_dm.settings().textEncoding());
    // The regex menu is looked up each time the dialog asks for it. It is null while no search
    // panel exists.
    dialog->setRegexMenu([this]() -> TRegexPopupMenu* {
        return m_searchPanel ? m_searchPanel->regexMenu() : nullptr;
    });
    return dialog;
}

TArchiveProgress* TMainForm::archiveProgress() const {
    return m_progressSink.get();
}

// --- Panels ---

std::vector<QMdiSubWindow*> TMainForm::subWindows(TPanel panel) const {
    std::vector<QMdiSubWindow*> out;
    // A linear scan over every MDI sub-window. A panel kind never added gives an empty list, and
    // subWindow then returns nullptr.
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        if (sub->property("corvexPanel").toInt() == static_cast<int>(panel)) out.push_back(sub);
    return out;
}

QMdiSubWindow* TMainForm::subWindow(TPanel panel) const {
    const auto subs = subWindows(panel);
    return subs.empty() ? nullptr : subs.front();
}

void TMainForm::switchTo(TPanel panel) {
    // Updates stay off while the sub-windows are maximised and activated, so the switch paints
    // once. m_switching is true only for the duration.
    m_switching = true;
    setUpdatesEnabled(false);
    for (QMdiSubWindow* sub : subWindows(panel)) {
        sub->showMaximized();
        m_mdi->setActiveSubWindow(sub);
    }
    // Any panel other than QueryResult and Collocation, Search included, checks the Main Result
    // item and button.
    QAction* item = panel == TPanel::QueryResult   ? MenuQuery
                    : panel == TPanel::Collocation ? MenuCollocation
                                                   : MenuMainResult;
    QToolButton* button = panel == TPanel::QueryResult   ? ButtonQuery
                          : panel == TPanel::Collocation ? ButtonCollocation
                                                         : ButtonMain;
    item->setChecked(true);
    button->setChecked(true);
    setUpdatesEnabled(true);
    m_switching = false;
}

void TMainForm::showSearchPanel() {
    for (QMdiSubWindow* sub : subWindows(TPanel::Search)) {
        sub->showMaximized();
        m_mdi->setActiveSubWindow(sub);
    }
    // Typing goes into the keyword at once, not to the tool bar button that was pressed.
    if (m_searchPanel) m_searchPanel->focusPrimaryKeyword();
}

void TMainForm::showMainResult() {
    switchTo(TPanel::MainResult);
}

void TMainForm::showQueryResult() {
    switchTo(TPanel::QueryResult);
}

void TMainForm::showCollocation() {
    switchTo(TPanel::Collocation);
}

void TMainForm::hidePanel(TPanel panel) {
    for (QMdiSubWindow* sub : subWindows(panel)) {
        // A visible panel is minimised before it is hidden, so it is hidden from the minimised
        // state. A panel already hidden is just hidden again.
        if (sub->isVisible()) sub->showMinimized();
        sub->hide();
    }
}

void TMainForm::minimizePanel(TPanel panel) {
    for (QMdiSubWindow* sub : subWindows(panel)) {
        // A hidden panel stays hidden; it is minimised when it is next shown.
        if (sub->isVisible()) {
            sub->showMinimized();
        } else {
            // Changes only the state flags. The window stays hidden, and it comes back minimised
            // when next shown.
            sub->setWindowState((sub->windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized);
        }
    }
}

void TMainForm::setMainButtonDown() {
    ButtonMain->setChecked(true);
}

// --- Main result panel ---

void TMainForm::setResultStatus(int panel, const std::string& text) {
    // This forwarder and those below do nothing until createPanels has made the panel concerned.
    if (m_mainResultPanel) m_mainResultPanel->setStatusText(panel, QString::fromStdString(text));
}

void TMainForm::prepareResult(std::int64_t lineCount) {
    if (m_mainResultPanel) m_mainResultPanel->prepareAfterOpen(lineCount);
    // A document's result has no query yet.
    if (m_queryResultPanel) m_queryResultPanel->resetOnClose();
}

void TMainForm::setResultLoadAll(bool loadAll) {
    if (m_mainResultPanel) m_mainResultPanel->setLoadAllRecords(loadAll);
}

void TMainForm::applyViewState(const TViewState& state) {
    if (m_mainResultPanel) m_mainResultPanel->restoreViewState(state);
}

TViewState TMainForm::viewState() {
    return m_mainResultPanel ? m_mainResultPanel->saveViewState() : TViewState();
}

void TMainForm::resetMainResult() {
    if (m_mainResultPanel) m_mainResultPanel->resetOnClose();
}

void TMainForm::resetQueryResult() {
    if (m_queryResultPanel) m_queryResultPanel->resetOnClose();
}

void TMainForm::resetCollocation() {
    if (m_collocationPanel) m_collocationPanel->resetOnClose();
    if (m_analysis) m_analysis->documentClosed();
}

// --- The window's own state ---

void TMainForm::applyCommandStates(TShellState state) {
    const TCommandStates cs = commandStates(state);
    // Outside Archiving the window switch and "E&xit" are always open; the recent entries follow
    // the document commands.
    const bool open = !cs.frozen;
    // While archiving (cs.frozen) the recent items, the window buttons and Exit are all disabled.
    // In every other state the buttons and Exit are enabled, and the recent items follow
    // cs.documentCommands.
    for (QAction* a : m_recentItems)
        a->setEnabled(cs.documentCommands);
    for (QToolButton* b : {ButtonMain, ButtonQuery, ButtonCollocation})
        b->setEnabled(open);
    MenuExit->setEnabled(open);
    // The result panels take no sort, edit or deletion while their table is being written or
    // packed.
    if (m_mainResultPanel) m_mainResultPanel->setCommandsEnabled(cs.documentCommands);
    if (m_queryResultPanel) m_queryResultPanel->setCommandsEnabled(cs.documentCommands);
    if (cs.frozen) {
        for (QAction* a : {MenuNewSearch, MenuOpen, MenuClose, MenuSave, MenuSaveAs,
                           MenuCVXFileInfo, MenuMainResult, MenuQuery, MenuCollocation})
            a->setEnabled(false);
        for (QToolButton* b : {ButtonNew, ButtonOpen, ButtonClose})
            b->setEnabled(false);
        // The early return leaves the window buttons' visibility and the menu checks exactly as
        // they were before the freeze.
        return;
    }
    MenuNewSearch->setEnabled(cs.newSearch);
    ButtonNew->setEnabled(cs.newSearch);
    MenuOpen->setEnabled(cs.open);
    ButtonOpen->setEnabled(cs.open);
    MenuClose->setEnabled(cs.close);
    ButtonClose->setEnabled(cs.close);
    MenuSave->setEnabled(cs.save);
    MenuSaveAs->setEnabled(cs.saveAs);
    for (QAction* a : m_windowButtonActions)
        a->setVisible(cs.windowButtons);
    // All three items are unchecked first, and Main Result is checked again when the Windows menu
    // is open. With it closed none is checked, which the ExclusiveOptional group allows.
    for (QAction* a : {MenuMainResult, MenuQuery, MenuCollocation}) {
        a->setEnabled(cs.windowsMenu);
        a->setChecked(false);
    }
    if (cs.windowsMenu) MenuMainResult->setChecked(true);
    MenuCVXFileInfo->setEnabled(cs.fileInfo);
}

void TMainForm::showDocumentName(const std::string& name) {
    // The name goes through displayPath before it is shown. The updated item keeps whatever
    // visibility it had.
    m_caption->setItemText(TGradientCaption::ItemDocument,
                           QString::fromStdString(m_dm.settings().displayPath(name)));
    m_caption->setItemVisible(TGradientCaption::ItemDash, true);
    m_caption->setItemVisible(TGradientCaption::ItemDocument, true);
    updateTitle();
}

void TMainForm::clearDocumentName() {
    m_caption->setItemVisible(TGradientCaption::ItemDash, false);
    m_caption->setItemVisible(TGradientCaption::ItemDocument, false);
    // The updated mark is hidden too and the name emptied, so captionText is left with the title
    // and the version only.
    m_caption->setItemVisible(TGradientCaption::ItemUpdated, false);
    m_caption->setItemText(TGradientCaption::ItemDocument, QString());
    updateTitle();
}

void TMainForm::markChanged() {
    m_caption->setItemVisible(TGradientCaption::ItemUpdated, true);
    // Save opens here directly, whatever save flag applyCommandStates last used. markSaved closes
    // it again.
    MenuSave->setEnabled(true);
    updateTitle();
}

void TMainForm::markSaved() {
    m_caption->setItemVisible(TGradientCaption::ItemUpdated, false);
    MenuSave->setEnabled(false);
    updateTitle();
}

void TMainForm::updateTitle() {
    // simplified() collapses the four leading spaces of "    updated" to one and trims both ends
    // of the joined text.
    setWindowTitle(m_caption->captionText().simplified());
}

void TMainForm::setBusy(bool busy) {
    // A repeated call changes nothing, so each setOverrideCursor is paired with exactly one
    // restoreOverrideCursor. The destructor pops one that is left over.
    if (busy == m_busy) return;
    m_busy = busy;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void TMainForm::repaintNow() {
    repaint();
}

void TMainForm::lockUpdates(bool locked) {
    // Locks do not nest: a single unlock re-enables updates however many locks came before.
    setUpdatesEnabled(!locked);
}

void TMainForm::setCloseEnabled(bool enabled) {
    MenuClose->setEnabled(enabled);
    ButtonClose->setEnabled(enabled);
}

void TMainForm::setNewEnabled(bool enabled) {
    MenuNewSearch->setEnabled(enabled);
    ButtonNew->setEnabled(enabled);
}

void TMainForm::setOpenEnabled(bool enabled) {
    MenuOpen->setEnabled(enabled);
    ButtonOpen->setEnabled(enabled);
}

void TMainForm::setStatusBarVisible(bool visible) {
    statusBar()->setVisible(visible);
}

void TMainForm::setStatusText(const std::string& text) {
    m_hintPanel->setText(QString::fromStdString(text));
}

void TMainForm::setSearchToolBarShown(bool shown) {
    m_searching = shown;
    // The main bar shows only outside a search and only while the user has not folded it away.
    // firstShow reads m_searching to keep it hidden when a search is already running.
    m_mainToolBar->setVisible(!shown && m_toolBarVisible);
    m_searchToolBar->setVisible(shown);
}

void TMainForm::refreshRecentMenu() {
    for (QAction* a : m_recentItems) {
        MenuFile->removeAction(a);
        // deleteLater rather than delete, as the action whose triggered signal is running may be
        // among those removed.
        a->deleteLater();
    }
    m_recentItems.clear();
    const QFontMetrics fm(MenuFile->font());
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // The larger of kRecentWidth and half the screen's available width. On a 1920-pixel-wide
    // screen that is 960 pixels, unless kRecentWidth is larger.
    const int width =
        std::max(kRecentWidth, screen ? screen->availableGeometry().width() / 2 : kRecentWidth);
    const auto& items = m_dm.settings().recentList().items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        // A copy, as the lambda below keeps the path by value while the list itself may be rebuilt
        // before the item is chosen.
        const std::string path = items[i];
        QString shown = fm.elidedText(QString::fromStdString(m_dm.settings().displayPath(path)),
                                      Qt::ElideMiddle, width);
        // Doubles each '&', so a path such as "A&B" shows literally instead of making B a menu
        // accelerator.
        shown.replace('&', QStringLiteral("&&"));
        auto* a = new QAction(QString::fromStdString(TRecentList::accelerator(i)) + ' ' + shown,
                              MenuFile);
        a->setObjectName(QStringLiteral("MenuRecent%1").arg(i));
        a->setStatusTip(QString::fromStdString(m_dm.settings().displayPath(path)));
        connect(a, &QAction::triggered, this,
                [this, path] { m_guard.run([&] { m_commands->openRecent(path); }); });
        // Enabled when no commands object exists yet. Otherwise the item follows
        // documentCommandsAllowed, as applyCommandStates keeps it afterwards.
        a->setEnabled(!m_commands || m_commands->documentCommandsAllowed());
        MenuFile->insertAction(MenuExitSeparator, a);
        m_recentItems.push_back(a);
    }
    MenuRecentSeparator->setVisible(!items.empty());
}

void TMainForm::settingsChanged(const TSettingKey& key) {
    // A notice that every setting changed is ignored here. A change of MRUListMaximum rebuilds the
    // menu to the list's new length.
    if (!key.isEverything() && key.is("MRUListMaximum")) refreshRecentMenu();
}

void TMainForm::setShowHints(bool on) {
    m_showHints = on;
    MenuShowHint->setChecked(on);
    // hideText removes a tip already on screen; the filter only stops new ones from appearing.
    if (!on) QToolTip::hideText();
}

void TMainForm::inform(const std::string& text) {
    m_prompter.inform(kCaption, text, TMsgKind::Information);
}

// --- Events ---

bool TMainForm::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // Panel 0 shows the hint of whatever is under the mouse.
        m_hintPanel->setText(' ' + static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // m_shown lets firstShow run once, on the first show only, and inside the guard like any
    // command.
    if (!m_shown) {
        m_shown = true;
        m_guard.run([this] { firstShow(); });
    }
}

void TMainForm::firstShow() {
    try {
        m_dm.prepareFolders();
    } catch (const std::exception& e) {
        // Without a run folder no search, no document and no concept dictionary can work: say
        // what is wrong and where, and end instead of failing at every command.
        m_startFailed = true;
        m_prompter.inform(kCaption,
                          std::string(kNoWorkFolder) + m_dm.programFolder().string() + ":\n" +
                              e.what() + "\n" + kProgramEnds,
                          TMsgKind::Error);
        emit startAbandoned();
        // Nothing below runs after a failure: the settings stay unread and the panels untouched.
        return;
    }
    // The settings are read only after the folders exist. The tool bar's visibility, the hints and
    // the recent list all come from them.
    m_dm.readAllSettings();
    const TSettings& s = m_dm.settings().values();
    m_toolBarVisible = s.toolBarVisible;
    m_mainToolBar->setVisible(m_toolBarVisible && !m_searching);
    setShowHints(s.showHint);
    refreshRecentMenu();

    // The regular-expression menus live in RegHelp; a folder that cannot be made is no error.
    std::error_code ec;
    fs::create_directories(m_dm.programFolder() / "RegHelp", ec);

    // Every panel stays hidden until a command shows it.
    hidePanel(TPanel::MainResult);
    hidePanel(TPanel::Search);
    hidePanel(TPanel::QueryResult);
    hidePanel(TPanel::Collocation);

    if (m_commands->openOnStart())
        QTimer::singleShot(0, this, m_guard.slot(this, &TMainForm::MenuOpenClick));
}

TWindowState TMainForm::windowStateForSettings() {
    // Only a normal window writes its geometry into the settings. A minimised or maximised one
    // leaves the stored normal geometry as it was.
    if (isMinimized()) return TWindowState::Minimized;
    if (isMaximized()) return TWindowState::Maximized;
    TSettings& s = m_dm.settings().values();
    s.windowLeft = x();
    s.windowTop = y();
    s.windowWidth = width();
    s.windowHeight = height();
    return TWindowState::Normal;
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // A close query that fails keeps the program, and its document, running.
    bool mayClose = false;
    m_guard.run([&] { mayClose = m_commands->queryClose(); });
    // A refusal or a failed query both leave mayClose false, so the event is ignored and the
    // window stays.
    if (!mayClose) {
        event->ignore();
        return;
    }
    // The program ends whatever the writing of its settings says.
    m_guard.run([&] {
        m_dm.settings().values().toolBarVisible = m_toolBarVisible;
        m_dm.shutdown(windowStateForSettings());
    });
    // m_help is a QPointer, so a help window that is already destroyed reads as null here.
    if (m_help) m_help->close();
    event->accept();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    auto* sub = qobject_cast<QMdiSubWindow*>(watched);
    if (sub && event->type() == QEvent::Close) {
        // Panels live for the whole run: closing the search panel leaves the search set-up,
        // closing a result window only minimises it.
        event->ignore();
        // The panel kind comes from the property that addPanel set.
        const auto panel = static_cast<TPanel>(sub->property("corvexPanel").toInt());
        if (panel == TPanel::Search) {
            m_guard.run([this] {
                // Only in SearchSetup does closing the search panel close the document. In any
                // other state the close is simply swallowed.
                if (m_commands->state() == TShellState::SearchSetup) m_commands->closeDocument();
            });
        } else {
            sub->showMinimized();
        }
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- Commands ---

void TMainForm::MenuNewSearchClick() {
    m_commands->newSearch();
}

void TMainForm::MenuOpenClick() {
    m_commands->open();
}

void TMainForm::MenuCloseClick() {
    m_commands->closeDocument();
}

void TMainForm::MenuSaveClick() {
    m_commands->save();
}

void TMainForm::MenuSaveAsClick() {
    m_commands->saveAs();
}

void TMainForm::MenuCVXFileInfoClick() {
    m_fileInfo->exec();
}

void TMainForm::MenuExitClick() {
    close();
}

void TMainForm::runDialog(const TDialogRunner& run) {
    if (!run) return;
    // The hourglass covers the making of the dialog; the dialog itself waits for the user.
    setBusy(true);
    lockUpdates(true);
    try {
        // The zero timer fires once the dialog's own event loop runs, so the hourglass lasts only
        // while the dialog is being made.
        QTimer::singleShot(0, this, [this] { setBusy(false); });
        run(this);
    } catch (const std::exception& e) {
        // Only std::exception is caught here. Anything else leaves through the guard, whose
        // after-failure handler clears the cursor and unlocks updates.
        setBusy(false);
        m_prompter.inform(kCaption, e.what(), TMsgKind::Error);
    }
    lockUpdates(false);
    // Harmless when the timer has already cleared the cursor, as setBusy ignores a repeat.
    setBusy(false);
}

void TMainForm::MenuSettingsClick() {
    runDialog(m_settingsDialog);
}

void TMainForm::MenuCorpusFileSettingsClick() {
    runDialog(m_corpusDialog);
}

void TMainForm::MenuRegularExpressionMenuDesignerClick() {
    runDialog(m_regexDesigner);
}

void TMainForm::MenuConceptDictionaryEditorClick() {
    const fs::path program = semlistPath(executableFolder());
    QStringList args;
    // --lang is passed only when an interface language is set. The editor then starts in the
    // program folder.
    if (m_language) args << "--lang" << interfaceLanguageName(*m_language);
    const bool started = m_startProgram(pathToQString(program.string()), args,
                                        pathToQString(m_dm.programFolder().string()));
    if (!started) inform(kCantExecuteSemlist);
}

void TMainForm::MenuCalculatorClick() {
    const auto calc = findCalculator();
    // Finding no calculator and failing to start one give the same message.
    if (!calc || !QProcess::startDetached(pathToQString(calc->string()), {}))
        inform(kCantExecuteCalc);
}

void TMainForm::MenuSegmentJapaneseTextClick() {
    TFormSegment form(m_prompter, m_dm.settings().textEncoding(), this);
    form.setSearchOffer([this](const std::string& pathWithMask) {
        // A segmented copy has its words set apart: they are searched and counted whole.
        m_dm.settings().setBoolean(&TSettings::japaneseWordsByCharacter,
                                   "JapaneseWordsByCharacter", true, TWriteWhen::Now);
        // The segmented file's path with its mask becomes the search panel's file, and a new
        // search starts from it.
        m_searchPanel->setFileToSearch(pathWithMask);
        m_commands->newSearch();
    });
    form.exec();
}

void TMainForm::MenuEditorClick() {
    const std::string& line = m_dm.settings().values().editorName;
    if (line.empty()) {
        inform(tr(kRegisterEditor).toStdString());
        return;
    }
    // Split into a program and its arguments; no shell ever sees the line.
    const auto command = splitCommandLine(m_dm.settings().displayText(line));
    // An unparsable line and a failed start both give the same message.
    if (!command || !QProcess::startDetached(QString::fromStdString(command->program),
                                             toArguments(command->arguments)))
        inform(tr(kCantExecuteEditor).toStdString());
}

void TMainForm::MenuMainResultClick() {
    switchTo(TPanel::MainResult);
}

void TMainForm::MenuQueryClick() {
    switchTo(TPanel::QueryResult);
}

void TMainForm::MenuCollocationClick() {
    switchTo(TPanel::Collocation);
}

void TMainForm::showHelp(int context) {
    if (!m_help) {
        // Made on first use and reused afterwards. It is a child widget shown as its own top-level
        // window.
        m_help = new QTextBrowser(this);
        m_help->setObjectName("HelpWindow");
        m_help->setWindowFlag(Qt::Window);
        m_help->setWindowTitle("corvex Help");
        // Links are not passed to the system's browser.
        m_help->setOpenExternalLinks(false);
        m_help->resize(600, 500);
    }
    // Context 0 loads contents.html from the resources, and any other number its own page: context
    // 5, for example, loads 5.html.
    const QString page = context == 0 ? QStringLiteral("contents") : QString::number(context);
    m_help->setSource(QUrl(QStringLiteral("qrc:/corvex/help/%1.html").arg(page)));
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

QTextBrowser* TMainForm::helpWindow() const {
    return m_help;
}

void TMainForm::MenuContentsClick() {
    showHelp(0);
}

void TMainForm::MenuShowHintClick() {
    // The action is checkable, so its state has already flipped by the time this runs.
    const bool on = MenuShowHint->isChecked();
    setShowHints(on);
    try {
        // Stored at once. A failed ini write is reported, while the hints stay as the user set
        // them.
        m_dm.settings().setBoolean(&TSettings::showHint, "ShowHint", on, TWriteWhen::Now);
    } catch (const EIniFile& e) {
        m_prompter.inform(kCaption, e.what(), TMsgKind::Error);
    }
}

void TMainForm::MenuAboutClick() {
    TAboutBox box(this);
    // Centres the box on the available area of the screen that holds the window. With no screen it
    // keeps its default place.
    if (const QScreen* screen = this->screen())
        box.move(screen->availableGeometry().center() - box.rect().center());
    box.exec();
}

void TMainForm::ButtonStopClick() {
    // Whatever search is running stops through the document commands.
    m_commands->cancelSearch();
}

}  // namespace corvex
