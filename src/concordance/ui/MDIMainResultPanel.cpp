/*
 * Drives one concordance result panel, main or query. The grid of hit lines over a
 * TConcordanceModel sits above a context view in a vertical splitter, with the sort tool bar above
 * both and the status bar below. For the main result only, a frequency pane sits to the left in a
 * horizontal splitter. The constructor builds these parts and routes their signals through
 * m_guard. m_keys holds the sort keys: sorting turns them into m_sortedOrder, which applyOrder
 * hands to the model as a flat or grouped order. Layout modes divide the splitter's height between
 * grid and context. Look and visibility come from settings picked by role through
 * TConcordancePanelKeys. Keys reach handleKey through the panel's event filter before the controls
 * see them.
 */
#include "concordance/ui/MDIMainResultPanel.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "common/Prompter.h"
#include "common/ui/BusyCursor.h"
#include "common/ui/QtText.h"
#include "concordance/ContextBlock.h"
#include "concordance/EditorCommand.h"
#include "concordance/GridRules.h"
#include "concordance/RowOrder.h"
#include "concordance/RowSorter.h"
#include "concordance/ui/ConcordanceLineDelegate.h"
#include "concordance/ui/ConcordanceModel.h"
#include "concordance/ui/ContextView.h"
#include "concordance/ui/FormContextReport.h"
#include "concordance/ui/FormSortKey.h"
#include "concordance/ui/FrequencyPane.h"
#include "concordance/ui/NoteDelegate.h"
#include "concordance/ui/PreviewDelegate.h"
#include "concordance/ui/RowNumberDelegate.h"
#include "concordance/ui/SortToolBar.h"
#include "shell/DocumentState.h"
#include "shell/SearchDescription.h"
#include "shell/SettingsStore.h"

namespace corvex {

namespace {

using TCol = TConcordanceModel::TColumn;

// The caption of the message boxes this file shows for failed edits and a missing editor.
constexpr const char* kMessageCaption = "corvex";

// Settings hold colours as 0x00BBGGRR.
QColor settingColor(std::int32_t bgr) {
    // For example, 0x00332211 gives red 0x11, green 0x22 and blue 0x33. The top byte is masked
    // away.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// Asks for a fixed-pitch face so that characters take equal widths. A size of zero or less falls
// back to 9 points.
QFont gridFontOf(const std::string& name, int size) {
    QFont f(QString::fromStdString(name), size > 0 ? size : 9);
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    return f;
}

using TBusy = TBusyCursor;

}  // namespace

// Returns one of two static tables of member pointers into TSettings. applyLook and storeSettings
// can then reach either role's settings with the same expressions, such as s.*k.markVisible. Any
// role other than MainResult gets the query table.
const TConcordancePanelKeys& TConcordancePanelKeys::of(TConcordanceRole role) {
    using S = TSettings;
    static const TConcordancePanelKeys main{
        &S::concordanceViewMainMarkVisible,           &S::concordanceViewMainNoteVisible,
        &S::concordanceViewMainFileNameVisible,       &S::concordanceViewMainHeaderVisible,
        &S::concordanceViewMainGridLineVisible,       &S::concordanceViewMainConcordancePosition,
        &S::concordanceViewMainResultHeaderFontName,  &S::concordanceViewMainResultHeaderFontSize,
        &S::concordanceViewMainResultHeaderFontColor, &S::concordanceViewMainResultHeaderColor,
        &S::confirmBeforeDeletingMainResult,          &S::mainResultConcordanceLineWidth};
    static const TConcordancePanelKeys query{&S::concordanceViewQueryMarkVisible,
                                             &S::concordanceViewQueryNoteVisible,
                                             &S::concordanceViewQueryFileNameVisible,
                                             &S::concordanceViewQueryHeaderVisible,
                                             &S::concordanceViewQueryGridLineVisible,
                                             &S::concordanceViewQueryConcordancePosition,
                                             &S::concordanceViewQueryResultHeaderFontName,
                                             &S::concordanceViewQueryResultHeaderFontSize,
                                             &S::concordanceViewQueryResultHeaderFontColor,
                                             &S::concordanceViewQueryResultHeaderColor,
                                             &S::confirmBeforeDeletingQuery,
                                             &S::queryResultConcordanceLineWidth};
    return role == TConcordanceRole::MainResult ? main : query;
}

// A panel built without a role is the main result.
TMDIMainResultPanel::TMDIMainResultPanel(TSettingsStore& settings, TDocumentState& document,
                                         TPrompter& prompter, QWidget* parent)
    : TMDIMainResultPanel(settings, document, prompter, TConcordanceRole::MainResult, parent) {}

TMDIMainResultPanel::TMDIMainResultPanel(TSettingsStore& settings, TDocumentState& document,
                                         TPrompter& prompter, TConcordanceRole role,
                                         QWidget* parent)
    : QWidget(parent),
      m_role(role),
      m_settings(settings),
      m_doc(document),
      m_prompter(prompter),
      m_guard(prompter) {
    // The role decides the object names, the title, and which parts are built: the frequency pane
    // and the deletion log belong to the main result only.
    const bool main = m_role == TConcordanceRole::MainResult;
    setObjectName(main ? "MDIMainResultPanel" : "MDIQueryResultPanel");
    setWindowTitle(main ? kCaption : "Query");
    setMinimumSize(200, 120);
    // tagJump starts the editor through m_launcher and skips the call when it is empty. The
    // default starts the program detached, so the panel never waits for it.
    m_launcher = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };

    m_toolBar = new TSortToolBar(this);
    m_sideSplitter = new QSplitter(Qt::Horizontal, this);
    m_sideSplitter->setObjectName("SplitterFrequency");
    // Neither the frequency pane nor the grid side can be dragged away. The pane collapses to its
    // own strip instead.
    m_sideSplitter->setChildrenCollapsible(false);
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName("SplitterHorizontal");
    m_splitter->setOpaqueResize(false);  // snapped when the drag ends
    // The grid or the context may be dragged down to nothing. snapSplitter then turns the drop
    // point into a layout mode.
    m_splitter->setChildrenCollapsible(true);
    // buildGrid creates m_model and m_grid. The deletion log, the splitter and connectParts below
    // all need them.
    buildGrid();
    // The main result's deletions are steps that "Undo Delete" takes back; the query result's
    // own rows go for good.
    if (main) m_model->setDeletionLog(&m_doc.deletionLog());
    m_context = new TContextView(settings.programFolder(), prompter, m_splitter);
    m_splitter->addWidget(m_grid);
    m_splitter->addWidget(m_context);
    // The one-row grid is smaller than a scroll area would ask for.
    m_grid->setMinimumHeight(1);
    m_context->setMinimumHeight(1);
    m_splitter->setCollapsible(0, true);
    m_splitter->setCollapsible(1, true);
    // Built before m_splitter joins m_sideSplitter, so the pane takes the first place, left of the
    // grid.
    if (main) m_frequency = new TFrequencyPane(*this, settings, prompter, m_sideSplitter);
    m_sideSplitter->addWidget(m_splitter);
    // Extra width on a resize goes to the grid and context side; the pane keeps its width.
    m_sideSplitter->setStretchFactor(m_sideSplitter->indexOf(m_splitter), 1);
    m_sortDialog = new TFormSortKey(this);
    m_outputDialog = new TFormCopy(settings, this);
    m_reportDialog = new TFormContextReport(this);
    buildStatusBar();
    buildMenus();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_sideSplitter, 1);
    layout->addWidget(m_statusBar);

    // connectParts needs the grid's selection model, and installKeyFilters needs the context
    // view's mark box, so both run after every part exists. The panel starts in GridOnly.
    connectParts();
    installKeyFilters();
    refreshKeyButtons();
    m_context->clear();
    m_context->setNavigationEnabled(false, false);
    setLayoutMode(TLayoutMode::GridOnly);
    // Subscribing comes last, so a settings notification can only reach a panel whose parts are
    // all built.
    m_settings.subscribe(this);
}

TMDIMainResultPanel::~TMDIMainResultPanel() {
    // Leaving the store's list keeps it from notifying a destroyed panel.
    m_settings.unsubscribe(this);
}

// --- Construction ---

void TMDIMainResultPanel::buildGrid() {
    m_model = new TConcordanceModel(this);
    m_grid = new TConcordanceGrid(m_splitter);
    // The lambda reads m_commandsEnabled on each call, so range selection follows
    // setCommandsEnabled without further wiring.
    m_grid->setRangeSelectionAllowed([this] { return m_commandsEnabled; });
    m_grid->setObjectName(m_role == TConcordanceRole::MainResult ? "GridMainResult"
                                                                 : "GridQueryResult");
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Only " Mark" and " Note" accept edits; a double click elsewhere is the tag jump.
    m_grid->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                            QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_grid->setSortingEnabled(false);  // the sort keys own the order
    m_grid->setWordWrap(false);
    m_grid->setTextElideMode(Qt::ElideRight);
    m_grid->setShowGrid(false);
    m_grid->setTabKeyNavigation(true);
    m_grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid->verticalHeader()->hide();
    // Rows keep the height applyRowHeight gives them. The row numbers come from the ColNo column,
    // not from this hidden header.
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = m_grid->horizontalHeader();
    header->setSectionsMovable(true);
    // Clicking a header never sorts; a click on " No" selects every row.
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    // The concordance column, not the last one, takes the width the others leave.
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(10);
    // Each column starts at its default width and visibility from the model's column table.
    for (int c = 0; c < TConcordanceModel::kColumnCount; ++c) {
        const auto& info = TConcordanceModel::columnInfo(c);
        header->resizeSection(c, info.width);
        m_grid->setColumnHidden(c, !info.shown);
    }
    m_lineDelegate = new TConcordanceLineDelegate(*m_model, this);
    m_lineDelegate->attach(m_grid);
    // A resize of the viewport reaches eventFilter, which refits the concordance column to the new
    // width.
    m_grid->viewport()->installEventFilter(this);
    // A width change in any other column refits the concordance column. Changes to the concordance
    // column itself are skipped, since fitConcordanceColumn causes them and would otherwise set
    // itself off again.
    connect(header, &QHeaderView::sectionResized, this, [this](int section) {
        if (section != TCol::ColConcordanceLine) fitConcordanceColumn();
    });
    m_numberDelegate = new TRowNumberDelegate(*m_model, this);
    m_noteDelegate = new TNoteDelegate(TConcordanceModel::kNoteEditLength, this);
    // Every column draws through a preview delegate, which makes room for "Note View".
    auto preview = [this](QAbstractItemDelegate* inner) {
        auto* p = new TPreviewDelegate(*m_model, inner, this);
        // Every preview delegate is kept in m_previews, and gridRowHeight reads its preview height
        // from the first one.
        m_previews.push_back(p);
        return p;
    };
    // Columns without a delegate of their own draw through a preview delegate with no inner
    // delegate.
    m_grid->setItemDelegate(preview(nullptr));
    m_grid->setItemDelegateForColumn(TCol::ColNo, preview(m_numberDelegate));
    m_grid->setItemDelegateForColumn(TCol::ColConcordanceLine, preview(m_lineDelegate));
    m_grid->setItemDelegateForColumn(TCol::ColNote, preview(m_noteDelegate));
    // Row height depends on the line delegate and the previews, so it is set after both exist.
    applyRowHeight();
}

void TMDIMainResultPanel::buildStatusBar() {
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(m_role == TConcordanceRole::MainResult ? "StatusBarMainResult"
                                                                      : "StatusBarQueryResult");
    m_statusBar->setSizeGripEnabled(false);
    // Four panels: 0 the line position or count, 1 the marked count, 2 the selected count, 3 a
    // free message such as the context's file and line.
    const std::array<const char*, kStatusPanels> initial = {" Line: 0", " Marked: 0",
                                                            " Selected: 0", ""};
    for (int i = 0; i < kStatusPanels; ++i) {
        auto* label =
            new QLabel(QString::fromLatin1(initial[static_cast<std::size_t>(i)]), m_statusBar);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // Panels 0 to 2 keep a fixed width. Panel 3 gets stretch 1 and takes the rest of the bar.
        if (i < 3) label->setFixedWidth(kPanelWidth);
        m_statusBar->addWidget(label, i == 3 ? 1 : 0);
        m_panels[static_cast<std::size_t>(i)] = label;
    }
    // Over panel 3, for reports that run long.
    m_progress = new QProgressBar(m_statusBar);
    m_progress->setObjectName("ProgressBarMainResult");
    m_progress->setRange(0, 100);
    m_progress->hide();
    // Hidden until setProgressVisible shows it. Its stretch of 1 lets it share the space left
    // after the fixed panels.
    m_statusBar->addWidget(m_progress, 1);
}

void TMDIMainResultPanel::buildMenus() {
    // The edit menu (also the grid's right-click menu).
    m_editMenu = new QMenu(this);
    m_editMenu->setObjectName("MenuEdit");
    // Each edit command is wired through m_guard.slot, the same wrapper the tool bar and context
    // signals use. The spaces inside the captions line up the shortcut hints.
    auto item = [this](const char* text, const char* name, void (TMDIMainResultPanel::*slot)()) {
        QAction* a = m_editMenu->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, m_guard.slot(this, slot));
        return a;
    };
    // The roles differ. Only the main result has Select Marked Lines and Delete Duplicate Lines.
    // Only the query result has Save as CVX File, Delete Marked Lines and the two deletions from
    // the main result.
    if (m_role == TConcordanceRole::MainResult) {
        item("&Copy (Default)            Ctrl-C", "MenuCopy", &TMDIMainResultPanel::copyDefault);
        item("&Save (Default)            Ctrl-S", "MenuSave", &TMDIMainResultPanel::saveDefault);
        item("&Print (Default)            Ctrl-P", "MenuPrint", &TMDIMainResultPanel::printDefault);
        m_editMenu->addSeparator();
        item("&Output Dialog ...          Ctrl-U", "MenuOutputDialog",
             &TMDIMainResultPanel::openOutputDialog);
        m_editMenu->addSeparator();
        item("Context &Report ...         Ctrl-R", "MenuContextReport",
             &TMDIMainResultPanel::contextReport);
        m_editMenu->addSeparator();
        item("Select &Marked Lines", "MenuSelectMarkedLines",
             &TMDIMainResultPanel::selectMarkedLines);
        item("Select &All                   Ctrl-A", "MenuSelectAll",
             &TMDIMainResultPanel::selectAllLines);
        m_editMenu->addSeparator();
        item("&Delete Selected Lines   Del", "MenuDeleteSelectedLines",
             &TMDIMainResultPanel::deleteSelectedLines);
        item("Delete Duplicate Lines", "MenuDeleteDuplicateLines",
             &TMDIMainResultPanel::deleteDuplicateLines);
    } else {
        item("&Copy (Default)                  Ctrl-C", "MenuCopy",
             &TMDIMainResultPanel::copyDefault);
        item("&Save (Default)                  Ctrl-S", "MenuSave",
             &TMDIMainResultPanel::saveDefault);
        item("&Print (Default)                  Ctrl-P", "MenuPrint",
             &TMDIMainResultPanel::printDefault);
        m_editMenu->addSeparator();
        item("&Output Dialog ...                Ctrl-U", "MenuOutputDialog",
             &TMDIMainResultPanel::openOutputDialog);
        item("Save as CVX File ...", "MenuSaveAsCvxFile", &TMDIMainResultPanel::saveAsCvxFile);
        m_editMenu->addSeparator();
        item("Context &Report ...                 Ctrl-R", "MenuContextReport",
             &TMDIMainResultPanel::contextReport);
        m_editMenu->addSeparator();
        item("Select &All                           Ctrl-A", "MenuSelectAll",
             &TMDIMainResultPanel::selectAllLines);
        m_editMenu->addSeparator();
        item("Delete Selected &Lines            Del", "MenuDeleteSelectedLines",
             &TMDIMainResultPanel::deleteSelectedLines);
        item("Delete &Marked Lines", "MenuDeleteMarkedLines",
             &TMDIMainResultPanel::deleteMarkedLines);
        m_editMenu->addSeparator();
        item("&Delete Selected Lines From Main Result", "MenuDeleteSelectedLinesFromMainResult",
             &TMDIMainResultPanel::deleteSelectedLinesFromMainResult);
        item("Delete All Lines From Main &Result", "MenuDeleteAllLinesFromMainResult",
             &TMDIMainResultPanel::deleteAllLinesFromMainResult);
    }
    m_editMenu->addSeparator();
    // Connected to no slot. applyLook loads its check from the role's confirm setting and
    // storeSettings writes it back.
    m_confirmDeletion = m_editMenu->addAction(QStringLiteral("Con&firm Before Deletion"));
    m_confirmDeletion->setObjectName("MenuConfirmBeforeDeletion");
    m_confirmDeletion->setCheckable(true);
    m_confirmDeletion->setChecked(true);
    if (m_role == TConcordanceRole::MainResult) {
        // After the items of the menu as it was: open while a deletion of the document can be
        // taken back.
        m_editMenu->addSeparator();
        m_undoDelete = item("&Undo Delete                 Ctrl-Z", "MenuUndoDelete",
                            &TMDIMainResultPanel::undoDelete);
        // Starts disabled. refreshUndoItem sets it again each time the edit menu is about to open.
        m_undoDelete->setEnabled(false);
        connect(m_editMenu, &QMenu::aboutToShow, this,
                [this] { m_guard.run([this] { refreshUndoItem(); }); });
    }
    m_toolBar->setEditMenu(m_editMenu);

    m_viewMenu = new QMenu(this);
    m_viewMenu->setObjectName("MenuView");
    // The view items are wired below through toggled, so a setChecked made by code also shows or
    // hides the column.
    auto check = [this](const char* text, const char* name, bool on) {
        QAction* a = m_viewMenu->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        a->setChecked(on);
        return a;
    };
    m_viewNote = check("&Note", "MenuViewNote", false);
    m_viewMark = check("&Mark", "MenuViewMark", false);
    m_viewFileName = check("&File Name", "MenuViewFileName", true);
    m_viewMenu->addSeparator();
    m_viewHeader = check("Header", "MenuViewHeader", true);
    m_viewGridLine = check("Grid Line", "MenuViewGridLine", false);
    m_viewMenu->addSeparator();
    m_viewNoteView = check("Note View", "MenuViewNoteView", false);
    m_viewMenu->addSeparator();
    QAction* enlarge = m_viewMenu->addAction(QStringLiteral("Enlarge Font"));
    enlarge->setObjectName("MenuViewEnlargeFont");
    QAction* shrink = m_viewMenu->addAction(QStringLiteral("Shrink Font"));
    shrink->setObjectName("MenuViewShrinkFont");
    m_viewMenu->addSeparator();
    m_viewGrouping = check("Grouping by Keyword Distance", "MenuViewGrouping", false);
    m_viewMenu->addSeparator();
    QMenu* formats = m_viewMenu->addMenu(QStringLiteral("File Name Display Format"));
    auto* formatGroup = new QActionGroup(formats);
    // Three exclusive formats. The index is cast to TFileNameFormat and the third is checked at
    // start.
    for (int i = 0; i < 3; ++i) {
        QAction* a = formats->addAction(QString::fromLatin1(kFileNameFormatMenu[i]));
        a->setCheckable(true);
        a->setActionGroup(formatGroup);
        a->setChecked(i == 2);
        const auto format = static_cast<TFileNameFormat>(i);
        connect(a, &QAction::triggered, this,
                [this, format] { m_guard.run([&] { m_model->setFileNameFormat(format); }); });
        m_fileNameFormats[static_cast<std::size_t>(i)] = a;
    }
    m_viewMenu->addSeparator();
    QMenu* steps = m_viewMenu->addMenu(QStringLiteral("Concordance Position Increment"));
    auto* stepGroup = new QActionGroup(steps);
    // Index 0 steps by 10 and index 1 by 5. setPositionStep keeps the check and the position box's
    // single step in agreement.
    for (int i = 0; i < 2; ++i) {
        QAction* a = steps->addAction(QString::fromLatin1(kPositionIncrementMenu[i]));
        a->setCheckable(true);
        a->setActionGroup(stepGroup);
        a->setChecked(i == 0);
        const int step = i == 0 ? 10 : 5;
        connect(a, &QAction::triggered, this, [this, step] { setPositionStep(step); });
        m_positionSteps[static_cast<std::size_t>(i)] = a;
    }
    m_toolBar->setViewMenu(m_viewMenu);

    connect(m_viewNote, &QAction::toggled, this,
            [this](bool on) { setColumnShown(TCol::ColNote, on); });
    connect(m_viewMark, &QAction::toggled, this,
            [this](bool on) { setColumnShown(TCol::ColMark, on); });
    connect(m_viewFileName, &QAction::toggled, this,
            [this](bool on) { setColumnShown(TCol::ColFileName, on); });
    // The user's wish is kept in m_headerVisible, because some layouts hide the header regardless.
    connect(m_viewHeader, &QAction::toggled, this, [this](bool on) {
        m_headerVisible = on;
        applyHeaderVisibility();
    });
    connect(m_viewGridLine, &QAction::toggled, m_grid, &QTableView::setShowGrid);
    connect(m_viewNoteView, &QAction::toggled, this,
            m_guard.slot(this, &TMDIMainResultPanel::setNoteView));
    connect(enlarge, &QAction::triggered, this,
            m_guard.slot(this, &TMDIMainResultPanel::enlargeFont));
    connect(shrink, &QAction::triggered, this,
            m_guard.slot(this, &TMDIMainResultPanel::shrinkFont));
    // Wired to triggered rather than toggled, so the setChecked calls in setGrouping and
    // resetSortKeys do not run setGrouping again.
    connect(m_viewGrouping, &QAction::triggered, this,
            m_guard.slot(this, &TMDIMainResultPanel::setGrouping));
}

void TMDIMainResultPanel::connectParts() {
    // Every tool bar request runs through the guard into the matching panel method.
    connect(m_toolBar, &TSortToolBar::keyChosen, this,
            m_guard.slot(this, &TMDIMainResultPanel::chooseKey));
    connect(m_toolBar, &TSortToolBar::stepRequested, this,
            m_guard.slot(this, &TMDIMainResultPanel::stepKey));
    connect(m_toolBar, &TSortToolBar::presetChosen, this,
            m_guard.slot(this, &TMDIMainResultPanel::applyPreset));
    connect(m_toolBar, &TSortToolBar::languageChosen, this,
            m_guard.slot(this, &TMDIMainResultPanel::chooseLanguage));
    connect(m_toolBar, &TSortToolBar::caseSensitiveToggled, this,
            m_guard.slot(this, &TMDIMainResultPanel::toggleCaseSensitive));
    connect(m_toolBar, &TSortToolBar::sortDialogRequested, this,
            m_guard.slot(this, &TMDIMainResultPanel::openSortDialog));
    connect(m_toolBar, &TSortToolBar::positionChanged, this,
            m_guard.slot(this, &TMDIMainResultPanel::setKeywordPosition));
    connect(m_toolBar, &TSortToolBar::layoutUpRequested, this,
            m_guard.slot(this, &TMDIMainResultPanel::layoutUp));
    connect(m_toolBar, &TSortToolBar::layoutDownRequested, this,
            m_guard.slot(this, &TMDIMainResultPanel::layoutDown));

    // The context view's navigation and layout buttons lead to the same methods as the panel's
    // keys.
    connect(m_context, &TContextView::refreshRequested, this,
            m_guard.slot(this, &TMDIMainResultPanel::refreshContext));
    connect(m_context, &TContextView::firstRequested, this,
            m_guard.slot(this, &TMDIMainResultPanel::goFirst));
    connect(m_context, &TContextView::previousRequested, this,
            m_guard.slot(this, &TMDIMainResultPanel::goPrevious));
    connect(m_context, &TContextView::nextRequested, this,
            m_guard.slot(this, &TMDIMainResultPanel::goNext));
    connect(m_context, &TContextView::lastRequested, this,
            m_guard.slot(this, &TMDIMainResultPanel::goLast));
    connect(m_context, &TContextView::tagJumpRequested, this,
            m_guard.slot(this, &TMDIMainResultPanel::tagJump));
    connect(m_context, &TContextView::layoutUpRequested, this,
            m_guard.slot(this, &TMDIMainResultPanel::layoutUp));
    connect(m_context, &TContextView::layoutDownRequested, this,
            m_guard.slot(this, &TMDIMainResultPanel::layoutDown));

    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            m_guard.slot(this, &TMDIMainResultPanel::onCurrentChanged));
    // Panel 2 follows every selection change, including ranges extended by mouse or keys.
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const std::int64_t selected = selectedCount();
        setStatusText(2, QString::fromStdString(selectedPanelText(selected)));
        // Many lines replaced by one (a click, a line shown from another window): the focus
        // moved while the many were still selected, so the line panel and the context, which
        // wait while several lines are selected, follow the focused line now.
        const bool resumed = selected <= 1 && m_selectedBefore >= 2;
        m_selectedBefore = selected;
        if (resumed)
            m_guard.run([this] {
                refreshStatus();
                refreshContext();
            });
    });
    // A click refreshes the context even when the focus did not move, for instance on a row that
    // was already focused inside a range.
    connect(m_grid, &QTableView::clicked, this,
            [this] { m_guard.run([this] { refreshContext(); }); });
    // Sorting by header is off, so only the ColNo header does anything: it selects every line.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        m_guard.run([&] {
            if (section == TCol::ColNo) selectAllLines();
        });
    });
    // A mark edit changes the marked count, and every edit is reported through tablesChanged.
    connect(m_model, &TConcordanceModel::hitEdited, this, [this](int column) {
        m_guard.run([&] {
            if (column == TCol::ColMark) refreshMarkedCount();
            tablesChanged();
        });
    });
    // Whatever lays the rows out anew first stores a note still being typed.
    connect(m_model, &TConcordanceModel::rowsAboutToChange, m_grid,
            &TConcordanceGrid::commitOpenEditor);
    // A failed edit is shown as an error message; the panel changes nothing else.
    connect(m_model, &TConcordanceModel::editFailed, this, [this](const QString& message) {
        m_prompter.inform(kMessageCaption, message.toStdString(), TMsgKind::Error);
    });
    // A double click on a mark or a note edits it; anywhere else it is the tag jump.
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        m_guard.run([&] {
            if (index.column() != TCol::ColNote && index.column() != TCol::ColMark) tagJump();
        });
    });
    // The edit menu pops up at the click. The point is mapped from viewport coordinates to global
    // ones.
    connect(m_grid, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& p) { m_editMenu->popup(m_grid->viewport()->mapToGlobal(p)); });
    // m_applyingLayout is set around setSizes in applyLayout, so the panel's own resizing is never
    // snapped again as if the user had dropped the handle.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this](int pos, int) {
        m_guard.run([&] {
            if (!m_applyingLayout) snapSplitter(pos);
        });
    });
}

void TMDIMainResultPanel::installKeyFilters() {
    // The panel sees its keys before its controls do.
    for (QWidget* w :
         {static_cast<QWidget*>(m_grid), static_cast<QWidget*>(m_context->textEdit()),
          static_cast<QWidget*>(m_context->markBox()),
          static_cast<QWidget*>(m_context->markBox()->lineEdit()), static_cast<QWidget*>(this)})
        w->installEventFilter(this);
}

// --- Status bar ---

void TMDIMainResultPanel::setStatusText(int panel, const QString& text) {
    // A panel index outside 0 to 3 is ignored.
    if (panel >= 0 && panel < kStatusPanels)
        m_panels[static_cast<std::size_t>(panel)]->setText(text);
}

void TMDIMainResultPanel::setProgress(int percent) {
    m_progress->setValue(percent);
}

void TMDIMainResultPanel::setProgressVisible(bool visible) {
    m_progress->setVisible(visible);
}

void TMDIMainResultPanel::setScanning(bool on) {
    // Panel 2 widens while scanning is on and returns to kPanelWidth when it is off.
    m_panels[2]->setFixedWidth(on ? kScanningFilePanelWidth : kPanelWidth);
}

QString TMDIMainResultPanel::statusText(int panel) const {
    // An index outside 0 to 3 gives an empty string.
    return panel >= 0 && panel < kStatusPanels ? m_panels[static_cast<std::size_t>(panel)]->text()
                                               : QString();
}

void TMDIMainResultPanel::showMainStatus(const QString& text) {
    emit mainStatusText(text);
}

void TMDIMainResultPanel::paintNow() {
    // Pending layout requests are handled first. repaint then paints at once, so status messages
    // show before a long sort keeps the event loop busy.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    window()->repaint();
}

// --- State of the result ---

void TMDIMainResultPanel::setCommandsEnabled(bool on) {
    // Turning commands off disables every edit menu item, grouping, the three key buttons and the
    // sort button. refreshKeyButtons then also disables the left and right arrows, and the
    // frequency pane follows.
    m_commandsEnabled = on;
    for (QAction* a : m_editMenu->actions())
        a->setEnabled(on);
    m_viewGrouping->setEnabled(on);
    for (int level = 0; level < 3; ++level)
        m_toolBar->keyButton(level)->setEnabled(on);
    m_toolBar->sortButton()->setEnabled(on);
    refreshKeyButtons();
    if (m_frequency) m_frequency->setCommandsEnabled(on);
}

bool TMDIMainResultPanel::resultShown() const {
    // The query result is shown while its own table is open, whatever the document says.
    return m_model->isOpen() && m_commandsEnabled &&
           (m_role != TConcordanceRole::MainResult || m_doc.cvx().resultsAvailable());
}

std::int64_t TMDIMainResultPanel::selectedCount() const {
    return static_cast<std::int64_t>(selectedRows().size());
}

std::vector<int> TMDIMainResultPanel::selectedRows() const {
    // A row may stand in several ranges (one per run of shown columns): each counts once.
    std::vector<int> rows;
    for (const QItemSelectionRange& r : m_grid->selectionModel()->selection())
        for (int row = r.top(); row <= r.bottom(); ++row)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool TMDIMainResultPanel::contextSuspended() const {
    // The context waits while Select All runs, while Ctrl+Shift+Home or End extends the selection,
    // and while two or more lines are selected.
    return m_selectingAll || m_keySuspend || selectedCount() >= 2;
}

int TMDIMainResultPanel::focusedRow() const {
    const QModelIndex i = m_grid->currentIndex();
    // -1 means no line has the focus.
    return i.isValid() ? i.row() : -1;
}

std::int64_t TMDIMainResultPanel::lineCount() const {
    return m_model->hitCount();
}

void TMDIMainResultPanel::openModel() {
    openTable(m_doc.hitTable());
}

TTextEncoding TMDIMainResultPanel::documentEncoding() const {
    return m_doc.textEncoding(m_settings.textEncoding());
}

void TMDIMainResultPanel::openTable(THitTable& table) {
    // A newly opened table makes the previous sort order and group spans meaningless, so both are
    // dropped.
    m_model->openStreaming(table, m_doc.fileInfoTable(), documentEncoding());
    m_sortedOrder.clear();
    m_grid->clearSpans();
}

// --- Search driver ---

void TMDIMainResultPanel::refreshWhileSearching() {
    // During a search the lines cannot be edited. The first refresh after the hit table opens
    // opens the model; later ones only update its count.
    m_model->setEditable(false);
    if (!m_doc.hitTable().isOpen()) return;
    try {
        if (!m_model->isOpen()) {
            openModel();
        } else {
            m_model->refreshCount();
        }
    } catch (const std::exception&) {
        return;  // the next refresh tries again
    }
    // Only the count is shown, because the lines are still arriving.
    setStatusText(0, QString::fromStdString(linePanelText(m_model->hitCount())));
}

void TMDIMainResultPanel::prepareAfterSearch() {
    // After a search, marks and notes become editable again. If opening or counting fails, the
    // model is closed and the panel shows no lines.
    m_model->setEditable(true);
    if (!m_doc.hitTable().isOpen()) return;
    try {
        if (!m_model->isOpen()) {
            openModel();
        } else {
            m_model->refreshCount();
        }
    } catch (const std::exception&) {
        m_model->close();
    }
    setLayoutMode(TLayoutMode::GridOnly);
    refreshMarkedCount();
    // The first line takes the focus only when nothing holds it yet.
    if (m_model->rowCount() > 0 && focusedRow() < 0) focusRow(0);
    refreshStatus();
}

// --- Shell ---

void TMDIMainResultPanel::prepareAfterOpen(std::int64_t) {
    m_model->setEditable(true);
    // Keys are reset before opening so the new document starts unsorted. On failure the model is
    // closed and nothing is focused or shown.
    resetSortKeys();
    try {
        openModel();
    } catch (const std::exception&) {
        m_model->close();
        return;
    }
    refreshMarkedCount();
    // An opened document shows its context beside the grid, at the stored splitter height.
    const int minimum = m_toolBar->sizeHint().height() + 2 * m_lineDelegate->rowHeight();
    m_splitGridHeight = m_storedSplitTop > minimum ? m_storedSplitTop - 1 : splitterTotal() / 2;
    setLayoutMode(TLayoutMode::Split);
    if (m_model->rowCount() > 0) focusRow(0);
    refreshContext();
}

void TMDIMainResultPanel::setLoadAllRecords(bool on) {
    if (on) {
        // Nothing happens when the model is closed or already in memory. The focus is restored by
        // row if loading dropped it.
        if (!m_model->isOpen() || m_model->inMemory()) return;
        TBusy busy;
        const int row = focusedRow();
        m_model->loadAll();
        m_sortedOrder.clear();
        if (row >= 0 && focusedRow() < 0) focusRow(row);
    } else {
        // Unloading leaves streaming mode, where orders and group spans do not exist, so both are
        // cleared.
        m_model->unloadAll();
        m_sortedOrder.clear();
        m_grid->clearSpans();
    }
}

bool TMDIMainResultPanel::loadAllRecords() const {
    return m_model->inMemory();
}

void TMDIMainResultPanel::restoreViewState(const TViewState& state) {
    // The keys are applied and the lines sorted before the stored record is looked up, because its
    // row depends on the order.
    applySortKeys(state, m_keys);
    refreshKeyButtons();
    sortByPrimaryKey();
    if (!m_model->isOpen()) return;
    const int focused = focusedRow();
    if (focused >= 0)
        m_grid->selectionModel()->select(m_model->index(focused, TCol::ColConcordanceLine),
                                         QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    // A record no longer in the result leaves the focus where it was.
    if (auto row = m_model->rowOfRecord(state.focusedLine)) {
        moveFocusTo(*row);
        m_grid->scrollTo(m_model->index(*row, TCol::ColConcordanceLine),
                         QAbstractItemView::PositionAtCenter);
    }
    refreshStatus();
}

TViewState TMDIMainResultPanel::saveViewState() const {
    TViewState state;
    const std::int64_t record = m_model->recordNumber(focusedRow());
    // A record number of zero or less is stored as 1.
    state.focusedLine = static_cast<std::int32_t>(record > 0 ? record : 1);
    storeSortKeys(m_keys, state);
    return state;
}

void TMDIMainResultPanel::resetOnClose() {
    // Closing clears the context and spans and closes the model. Panels 0 to 2 return to their
    // zero texts, while panel 3 keeps the closing message.
    m_context->clear();
    setStatusText(3, QString::fromLatin1(kNowClosing));
    resetSortKeys();
    m_grid->clearSpans();
    m_model->close();
    m_sortedOrder.clear();
    m_context->setNavigationEnabled(false, false);
    if (m_frequency) m_frequency->reset();
    setStatusText(0, QStringLiteral(" Line: 0"));
    setStatusText(1, QStringLiteral(" Marked: 0"));
    setStatusText(2, QStringLiteral(" Selected: 0"));
}

// --- Operations ---

void TMDIMainResultPanel::resetSortKeys() {
    m_keys.reset();
    // Grouping is turned off with its check and spans but without re-sorting.
    if (m_grouping) {
        m_grouping = false;
        m_viewGrouping->setChecked(false);
        m_grid->clearSpans();
    }
    // Shows the same columns as ungrouped: no keyword distance, and the row number back.
    setColumnShown(TCol::ColKeywordDistance, false);
    setColumnShown(TCol::ColNo, true);
    m_lineDelegate->setSortKeys(m_keys.keys());
    refreshKeyButtons();
}

void TMDIMainResultPanel::refreshStatus() {
    const std::int64_t count = m_model->hitCount();
    const int row = focusedRow();
    // In memory with a focused row, the panel shows position and count. When streaming, or with no
    // focus, it shows only the count.
    const std::string line =
        m_model->inMemory() && row >= 0 ? linePanelText(row, count) : linePanelText(count);
    setStatusText(0, QString::fromStdString(line));
    setStatusText(2, QString::fromStdString(selectedPanelText(selectedCount())));
}

std::int64_t TMDIMainResultPanel::refreshMarkedCount() {
    std::int64_t marked = 0;
    // A closed or empty model, or a count that throws, shows 0 marked.
    if (m_model->isOpen() && m_model->rowCount() > 0) {
        try {
            marked = m_model->markedCount();
        } catch (const std::exception&) {
            marked = 0;
        }
    }
    setStatusText(1, QString::fromStdString(markedPanelText(marked)));
    return marked;
}

void TMDIMainResultPanel::refreshContext() {
    // The context shows only for a shown, non-empty result that is not suspended. The focused row
    // must be a hit, not a group row, with a file ID other than 0.
    if (!resultShown() || contextSuspended() || m_model->hitCount() == 0) return;
    const int row = focusedRow();
    if (row < 0 || m_model->isGroupRow(row)) return;
    const THitRow* hit = m_model->hit(row);
    if (!hit || hit->fileId == 0) return;
    const std::string& path = m_model->filePath(hit->fileId);
    setStatusText(
        3, QString::fromStdString(m_settings.displayPath(contextStatusText(path, hit->lineNo))));
    // The request carries the hit's file, both keywords with their positions, and the context
    // view's current scope.
    TContextRequest request;
    request.file = std::filesystem::path(path);
    request.scope = m_context->scope();
    request.keywordBytePos = hit->primaryKeywordBytePos;
    request.primaryKeyword = hit->primaryKeyword;
    request.secondaryKeyword = hit->secondaryKeyword;
    request.secondaryKeywordPos = hit->secondaryKeywordPos;
    // The Japanese word list is set before each block is shown, so the view always uses the
    // document's current list.
    m_context->setJapaneseWords(m_doc.japaneseWords());
    m_context->showBlock(TContextBlock::read(request), m_model->encoding());
}

// --- Settings ---

void TMDIMainResultPanel::applySettings() {
    // The sort language and the context tool bar's place are taken when the settings are read;
    // later they are the panel's own (the language follows a new default when told).
    const TSettings& s = m_settings.settings();
    if (const auto language = sortLanguageOf(s.defaultLanguage)) m_keys.setLanguage(*language);
    // Any other value leaves the context tool bar where it is.
    if (s.contextViewToolBarPosition == "Top") {
        m_context->setToolBarPosition(TContextView::TToolBarPosition::Top);
    } else if (s.contextViewToolBarPosition == "Bottom") {
        m_context->setToolBarPosition(TContextView::TToolBarPosition::Bottom);
    } else if (s.contextViewToolBarPosition == "Hide") {
        m_context->setToolBarPosition(TContextView::TToolBarPosition::Hide);
    }
    applyLook();
}

void TMDIMainResultPanel::settingsChanged(const TSettingKey& key) {
    // A change to everything reapplies all settings, including language and tool bar place.
    if (key.isEverything()) {
        applySettings();
        return;
    }
    if (key.is("DefaultLanguage")) {
        // chooseLanguage only stores the language and refreshes the buttons; the lines are not
        // re-sorted.
        if (const auto language = sortLanguageOf(m_settings.settings().defaultLanguage))
            chooseLanguage(*language);
        return;
    }
    // The context tool bar takes a new place at the next start.
    if (key.is("ContextViewToolBarPosition")) return;
    // Any other change in these sections reapplies the whole look.
    if (key.inSection("Concordance View") || key.inSection("Context View") ||
        key.inSection("Frequency View") || key.is("TextEncoding")) {
        applyLook();
        // The context shown is cut and spaced anew.
        if (key.is("ContextViewScope") || key.is("ContextViewLineSpace")) refreshContext();
    }
}

void TMDIMainResultPanel::applyLook() {
    // Shared settings are read directly, and role-specific ones through k.
    const TSettings& s = m_settings.values();
    const TConcordancePanelKeys& k = TConcordancePanelKeys::of(m_role);
    const QFont grid = gridFontOf(s.concordanceLineFontName, s.concordanceLineFontSize);
    m_lineDelegate->setGridFont(grid);
    m_grid->setFont(grid);
    TConcordanceLineDelegate::TColors colors;
    colors.text = settingColor(s.concordanceLineColor);
    colors.background = settingColor(s.concordanceBackgroundColor);
    colors.primaryKeyword = settingColor(s.concordanceViewPrimaryKeywordColor);
    colors.secondaryKeyword = settingColor(s.concordanceViewSecondaryKeywordColor);
    colors.mark = settingColor(s.concordanceViewMarkColor);
    colors.sortKeys = {settingColor(s.concordanceViewPrimarySortKeyColor),
                       settingColor(s.concordanceViewSecondarySortKeyColor),
                       settingColor(s.concordanceViewTertiarySortKeyColor)};
    m_lineDelegate->setColors(colors);
    // The palette uses the delegate's colours, so the area below the last row matches the lines.
    QPalette pal = m_grid->palette();
    pal.setColor(QPalette::Base, colors.background);
    pal.setColor(QPalette::Text, colors.text);
    m_grid->setPalette(pal);
    // A new grid font changes the line height, so the rows take their height again.
    applyRowHeight();

    // A header font size of zero or less falls back to 8 points. The number delegate gets the same
    // font and colours, so the ColNo cells look like the header.
    QFont headerFont(QString::fromStdString(s.*k.headerFontName),
                     s.*k.headerFontSize > 0 ? s.*k.headerFontSize : 8);
    const QColor headerText = settingColor(s.*k.headerFontColor);
    const QColor headerBack = settingColor(s.*k.headerColor);
    m_grid->horizontalHeader()->setFont(headerFont);
    m_grid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; color: %2; padding-left: 2px; "
                       "border: 1px outset %1; }")
            .arg(headerBack.name(), headerText.name()));
    m_numberDelegate->setHeaderLook(headerFont, headerText, headerBack);

    // An empty file name font means the grid font. The status bar takes the file name font only
    // when it differs from the grid font, and otherwise the default font.
    const std::string fileFontName =
        s.fileNameFont.empty() ? s.concordanceLineFontName : s.fileNameFont;
    QFont fileFont(QString::fromStdString(fileFontName), grid.pointSize());
    m_model->setFileNameFont(fileFont);
    m_statusBar->setFont(fileFontName != s.concordanceLineFontName ? fileFont : QFont());

    // Columns are set explicitly as well, because toggled fires only when a check actually
    // changes.
    m_viewMark->setChecked(s.*k.markVisible);
    m_viewNote->setChecked(s.*k.noteVisible);
    m_viewFileName->setChecked(s.*k.fileNameVisible);
    setColumnShown(TCol::ColMark, s.*k.markVisible);
    setColumnShown(TCol::ColNote, s.*k.noteVisible);
    setColumnShown(TCol::ColFileName, s.*k.fileNameVisible);
    m_viewHeader->setChecked(s.*k.headerVisible);
    m_headerVisible = s.*k.headerVisible;
    applyHeaderVisibility();
    m_viewGridLine->setChecked(s.*k.gridLineVisible);
    m_confirmDeletion->setChecked(s.*k.confirmBeforeDeletion);
    m_grid->setShowGrid(s.*k.gridLineVisible);
    // A stored position outside the valid range falls back to kDefaultKeywordPosition.
    setKeywordPosition(isKeywordPosition(s.*k.concordancePosition) ? s.*k.concordancePosition
                                                                   : kDefaultKeywordPosition);
    // Only the main result keeps its splitter top in settings. The query panel keeps its value in
    // memory.
    if (m_role == TConcordanceRole::MainResult)
        m_storedSplitTop = s.mainResultHorizontalSplitterTop;

    TContextView::TLook look;
    look.font = QFont(QString::fromStdString(s.contextViewFontName),
                      s.contextViewFontSize > 0 ? s.contextViewFontSize : 9);
    look.text = settingColor(s.contextViewFontColor);
    look.background = settingColor(s.contextViewBackgroundColor);
    look.keyword = settingColor(s.contextViewPrimaryKeywordColor);
    // A line space of zero or less falls back to 20.
    look.lineSpace = s.contextViewLineSpace > 0 ? s.contextViewLineSpace : 20;
    m_context->setLook(look);
    m_context->setScope(s.contextViewScope);
    // A snapshot of the shared values as applied. storeSettings compares against it to find what
    // this panel itself changed.
    m_appliedShared = {m_lineDelegate->gridFont().pointSize(),
                       m_context->look().font.family().toStdString(),
                       m_context->look().font.pointSize(), m_context->scope()};
    // The frequency pane takes its fonts, colours and width from the same settings.
    if (m_frequency) m_frequency->applySettings(s);
    refreshKeyButtons();
    fitConcordanceColumn();
    m_grid->viewport()->update();
}

void TMDIMainResultPanel::storeSettings() {
    TSettings& s = m_settings.values();
    const TConcordancePanelKeys& k = TConcordancePanelKeys::of(m_role);
    // The grid font and the context view are shared with the other result panel: only what
    // this panel changed since it applied them goes back, so that it does not undo the other's.
    const TSharedLook now{m_lineDelegate->gridFont().pointSize(),
                          m_context->look().font.family().toStdString(),
                          m_context->look().font.pointSize(), m_context->scope()};
    // For example, if this panel applied 9 and enlarged to 11, it writes 11. If the other panel
    // applied 9 and still has 9, it writes nothing and the 11 stays.
    if (now.gridFontSize != m_appliedShared.gridFontSize)
        s.concordanceLineFontSize = now.gridFontSize;
    // Name and size are written as a pair, since either change alters the font.
    if (now.contextFontName != m_appliedShared.contextFontName ||
        now.contextFontSize != m_appliedShared.contextFontSize) {
        s.contextViewFontName = now.contextFontName;
        s.contextViewFontSize = now.contextFontSize;
    }
    if (now.contextScope != m_appliedShared.contextScope) s.contextViewScope = now.contextScope;
    s.*k.markVisible = m_viewMark->isChecked();
    s.*k.noteVisible = m_viewNote->isChecked();
    s.*k.fileNameVisible = m_viewFileName->isChecked();
    s.*k.headerVisible = m_headerVisible;
    s.*k.gridLineVisible = m_viewGridLine->isChecked();
    s.*k.confirmBeforeDeletion = m_confirmDeletion->isChecked();
    s.*k.concordancePosition = m_position;
    s.*k.concordanceLineWidth = m_grid->horizontalHeader()->sectionSize(TCol::ColConcordanceLine);
    // Only the Split mode measures the splitter again. The +1 pairs with the -1 in
    // prepareAfterOpen: a grid of 199 pixels is stored as 200.
    if (m_layoutMode == TLayoutMode::Split) m_storedSplitTop = m_splitter->sizes().value(0) + 1;
    if (m_role == TConcordanceRole::MainResult)
        s.mainResultHorizontalSplitterTop = m_storedSplitTop;
}

// --- Sorting ---

void TMDIMainResultPanel::refreshKeyButtons() {
    // The arrows of all three key levels are disabled while commands are off. The line delegate
    // gets the keys so it can colour the key positions.
    m_toolBar->showKeys(m_keys);
    if (!m_commandsEnabled)
        for (int level = 0; level < 3; ++level) {
            m_toolBar->leftButton(level)->setEnabled(false);
            m_toolBar->rightButton(level)->setEnabled(false);
        }
    m_lineDelegate->setSortKeys(m_keys.keys());
}

void TMDIMainResultPanel::sortByPrimaryKey() {
    // A note being typed counts in this sort (by Note) and must not be dropped with the rows.
    m_grid->commitOpenEditor();
    refreshKeyButtons();
    // The buttons were still refreshed above, so the keys show even when nothing is sorted.
    if (!m_commandsEnabled || !m_model->isOpen() || m_model->hitCount() == 0) return;
    TBusy busy;
    const int focused = focusedRow();
    std::optional<std::uint32_t> focusedSource;
    std::int64_t focusedRecord = 0;
    // In memory, the focused hit is remembered by source row. When streaming, its record number is
    // remembered before loading everything, and record 42 becomes source row 41.
    if (m_model->inMemory()) {
        focusedSource = m_model->sourceRow(focused);
        showMainStatus(QString::fromLatin1(kSorting));
    } else {
        focusedRecord = m_model->recordNumber(focused);
        showMainStatus(QString::fromLatin1(kPreparingForSorting));
        // Paints now so "Preparing for sorting" is visible while loading blocks.
        paintNow();
        m_model->loadAll();
        showMainStatus(QString::fromLatin1(kNowSorting));
        if (focusedRecord > 0) focusedSource = static_cast<std::uint32_t>(focusedRecord - 1);
    }
    paintNow();
    // The sorter returns source rows in key order. It is kept in m_sortedOrder so that grouping
    // can be switched without sorting again.
    m_sortedOrder = TRowSorter(m_keys, m_model->encoding()).sort(m_model->source());
    applyOrder();
    // The focused hit stays focused wherever the sort put it.
    if (focusedSource) {
        if (auto row = m_model->rowOfSource(*focusedSource)) {
            focusRow(*row);
        }
    } else if (m_model->rowCount() > 0) {
        focusRow(0);
    }
    // A shown frequency pane counts again, since the primary key may now name a different word
    // position.
    if (m_frequency && m_frequency->isShown()) m_frequency->refreshFrequency(false);
    showMainStatus(QString());
    refreshKeyButtons();
    refreshStatus();
}

void TMDIMainResultPanel::applyOrder() {
    // Orders exist only in memory. An order whose size differs from the rows, for example an empty
    // one, becomes the identity: 3 rows give 0, 1, 2.
    if (!m_model->inMemory()) return;
    if (m_sortedOrder.size() != m_model->rows().size()) {
        m_sortedOrder.resize(m_model->rows().size());
        for (std::uint32_t i = 0; i < m_sortedOrder.size(); ++i)
            m_sortedOrder[i] = i;
    }
    // Grouping builds group rows over the sorted order; without it, the sorted order is used as it
    // stands.
    m_model->setOrder(m_grouping ? TRowOrder::grouped(m_model->source(), m_sortedOrder)
                                 : TRowOrder::flat(m_sortedOrder));
    applySpans();
}

void TMDIMainResultPanel::applySpans() {
    // Old spans are cleared first. Each group row then spans every column, so its caption runs
    // across the grid.
    m_grid->clearSpans();
    if (!m_model->inMemory() || !m_model->order().isGrouped()) return;
    const TRowOrder& order = m_model->order();
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order.isGroup(i))
            m_grid->setSpan(static_cast<int>(i), 0, 1, TConcordanceModel::kColumnCount);
}

void TMDIMainResultPanel::chooseKey(int level, TSortKey key) {
    // The preset and step methods below work the same way: when the keys do not change, nothing is
    // sorted.
    if (!m_keys.setKey(level, key)) return;
    sortByPrimaryKey();
}

void TMDIMainResultPanel::stepKey(int level, TStepDirection direction) {
    // chooseKey does not check this, but the sort it calls returns early while commands are off.
    if (!m_commandsEnabled) return;
    if (!m_keys.step(level, direction)) return;
    sortByPrimaryKey();
}

void TMDIMainResultPanel::applyPreset(const QString& caption) {
    if (!m_keys.applyPreset(caption.toStdString())) return;
    sortByPrimaryKey();
}

void TMDIMainResultPanel::chooseLanguage(TSortLanguage language) {
    // The next sort uses it.
    m_keys.setLanguage(language);
    refreshKeyButtons();
}

void TMDIMainResultPanel::toggleCaseSensitive() {
    m_keys.setCaseSensitive(!m_keys.caseSensitive());
    // caseToggleResorts decides whether the new case setting changes the order. Otherwise only the
    // buttons change.
    if (m_keys.caseToggleResorts()) {
        sortByPrimaryKey();
    } else {
        refreshKeyButtons();
    }
}

void TMDIMainResultPanel::openSortDialog() {
    // A cancelled dialog keeps the keys, but the lines are still sorted by them.
    m_sortDialog->setup(kTarget, m_keys.keys(), m_keys.language(), m_keys.caseSensitive());
    if (m_sortDialog->exec() == QDialog::Accepted) {
        m_keys.setKeys(m_sortDialog->keys());
        m_keys.setCaseSensitive(m_sortDialog->caseSensitive());
        m_keys.setLanguage(m_sortDialog->language());
    }
    sortByPrimaryKey();
}

void TMDIMainResultPanel::setGrouping(bool on) {
    m_grid->commitOpenEditor();
    // With commands off, the check goes back to the current state and nothing else changes.
    if (!m_commandsEnabled) {
        m_viewGrouping->setChecked(m_grouping);
        return;
    }
    m_grouping = on;
    m_viewGrouping->setChecked(on);
    // Grouped lines show the keyword distance in place of the row number.
    setColumnShown(TCol::ColNo, !on);
    setColumnShown(TCol::ColKeywordDistance, on);
    if (!m_model->isOpen() || m_model->hitCount() == 0) return;
    TBusy busy;
    // Grouping needs every line in memory, so a streaming model is loaded first.
    if (!m_model->inMemory()) {
        showMainStatus(QString::fromLatin1(kPreparingForSorting));
        paintNow();
        m_model->loadAll();
        showMainStatus(QString());
    }
    const auto focusedSource = m_model->sourceRow(focusedRow());
    applyOrder();
    // The focused hit keeps the focus in its new row. Otherwise the first hit, not a group row,
    // takes it.
    if (focusedSource) {
        if (auto row = m_model->rowOfSource(*focusedSource)) focusRow(*row);
    } else if (auto first = m_model->order().firstHit()) {
        focusRow(static_cast<int>(*first));
    }
    refreshStatus();
}

// --- Layout ---

void TMDIMainResultPanel::setColumnShown(int column, bool shown) {
    m_grid->setColumnHidden(column, !shown);
    // A column shown again at under 10 pixels, such as one dragged to nothing, gets its default
    // width back.
    if (shown && m_grid->horizontalHeader()->sectionSize(column) < 10)
        m_grid->horizontalHeader()->resizeSection(column,
                                                  TConcordanceModel::columnInfo(column).width);
    fitConcordanceColumn();
}

int TMDIMainResultPanel::minimumConcordanceWidth() const {
    // The keyword's column and some right context, in the grid font, with the cell's insets.
    const qreal columns = m_position + kRightContextShown;
    // For example, if position plus right context were 40 columns at 7.5 pixels, the minimum would
    // be 300 + 4 = 304.
    return static_cast<int>(std::ceil(columns * m_lineDelegate->columnWidth())) + 4;
}

void TMDIMainResultPanel::fitConcordanceColumn() {
    // Returns while the line delegate is not yet built, since its column width is needed below.
    if (!m_lineDelegate) return;
    const QHeaderView* header = m_grid->horizontalHeader();
    int others = 0;
    for (int c = 0; c < TConcordanceModel::kColumnCount; ++c)
        if (c != TCol::ColConcordanceLine && !m_grid->isColumnHidden(c))
            others += header->sectionSize(c);
    // The concordance column takes what the visible columns leave of the viewport, but never less
    // than the minimum. For example, 800 minus 250 gives 550; with a minimum of 600 it gets 600
    // and the grid scrolls sideways.
    const int width = std::max(m_grid->viewport()->width() - others, minimumConcordanceWidth());
    // Resizing only on a change avoids a needless sectionResized signal.
    if (header->sectionSize(TCol::ColConcordanceLine) != width)
        m_grid->horizontalHeader()->resizeSection(TCol::ColConcordanceLine, width);
}

void TMDIMainResultPanel::applyHeaderVisibility() {
    // The header shows only when the user wants it and the layout mode shows it.
    m_grid->horizontalHeader()->setVisible(m_headerVisible && layoutShowsGridHeader(m_layoutMode));
}

int TMDIMainResultPanel::gridRowHeight() const {
    // Each row is a line plus the first preview delegate's preview height, or 0 without previews.
    return m_lineDelegate->rowHeight() +
           (m_previews.empty() ? 0 : m_previews.front()->previewHeight());
}

void TMDIMainResultPanel::applyRowHeight() {
    const int h = gridRowHeight();
    // A minimum of 1 lets a small font give rows smaller than the header's usual minimum.
    m_grid->verticalHeader()->setMinimumSectionSize(1);
    m_grid->verticalHeader()->setDefaultSectionSize(h);
}

TPanelMetrics TMDIMainResultPanel::metrics() const {
    TPanelMetrics m;
    // These measures feed the layout rules, which turn a mode or a drop point into heights.
    m.panel = height() - heightAboveGrid();
    m.toolBar = m_toolBar->sizeHint().height();
    m.statusBar = m_statusBar->sizeHint().height();
    m.splitter = m_splitter->handleWidth();
    // A hidden context tool bar takes no height.
    m.contextToolBar =
        m_context->toolBar()->isHidden() ? 0 : m_context->toolBar()->sizeHint().height();
    m.rowHeight = gridRowHeight();
    return m;
}

int TMDIMainResultPanel::splitterTotal() const {
    const TPanelMetrics m = metrics();
    const int toolBar = layoutShowsSortToolBar(m_layoutMode) ? m.toolBar : 0;
    // The splitter gets the panel's height less the status bar, the handle, and the tool bar when
    // the mode shows it. It is never negative.
    return std::max(m.panel - m.statusBar - toolBar - m.splitter, 0);
}

void TMDIMainResultPanel::setLayoutMode(TLayoutMode mode) {
    // resizeEvent calls applyLayout alone, because a resize changes heights but not the context.
    applyLayout(mode);
    refreshContext();
}

void TMDIMainResultPanel::applyLayout(TLayoutMode mode) {
    m_layoutMode = mode;
    m_toolBar->setVisible(layoutShowsSortToolBar(mode));
    applyHeaderVisibility();
    const TPanelMetrics m = metrics();
    // The splitter takes its new height (with or without the tool bar) before it is divided;
    // otherwise it would scale the heights given to the height it had.
    if (layout()) layout()->activate();
    // A visible panel measures its splitter. A hidden one computes the height from the metrics.
    const int total = isVisible() ? std::max(m_splitter->height() - m_splitter->handleWidth(), 0)
                                  : splitterTotal();
    int gridHeight = 0;
    // GridOnly gives the grid everything and ContextOnly gives it nothing. Split uses a kept
    // height, or the rule's height when none is kept; OneRowGrid always uses the rule.
    switch (mode) {
        case TLayoutMode::GridOnly:
            gridHeight = total;
            break;
        case TLayoutMode::Split:
            gridHeight = m_splitGridHeight > 0 ? m_splitGridHeight : layoutGridHeight(mode, m);
            break;
        case TLayoutMode::OneRowGrid:
            gridHeight = layoutGridHeight(mode, m);
            break;
        case TLayoutMode::ContextOnly:
            gridHeight = 0;
            break;
    }
    // For example, a kept height of 500 in a 400-pixel splitter becomes 400, leaving the context
    // 0.
    gridHeight = std::clamp(gridHeight, 0, total);
    m_applyingLayout = true;
    m_splitter->setSizes({gridHeight, total - gridHeight});
    m_applyingLayout = false;
    // The up and down buttons on both tool bars follow the new mode.
    const bool up = layoutUpEnabled(mode);
    const bool down = layoutDownEnabled(mode);
    m_toolBar->upButton()->setEnabled(up);
    m_toolBar->downButton()->setEnabled(down);
    m_context->setLayoutButtons(up, down);
    // The one row shown must be the focused line, so it is scrolled to the top.
    if (mode == TLayoutMode::OneRowGrid) {
        const int row = focusedRow();
        if (row >= 0)
            m_grid->scrollTo(m_model->index(row, TCol::ColConcordanceLine),
                             QAbstractItemView::PositionAtTop);
    }
}

void TMDIMainResultPanel::layoutUp() {
    if (!layoutUpEnabled(m_layoutMode)) return;
    const TLayoutMode next = corvex::layoutUp(m_layoutMode);
    if (next == TLayoutMode::Split) m_splitGridHeight = 0;  // the split by its rule
    setLayoutMode(next);
}

void TMDIMainResultPanel::layoutDown() {
    if (!layoutDownEnabled(m_layoutMode)) return;
    const TLayoutMode next = corvex::layoutDown(m_layoutMode);
    // Moving down into Split also uses the split rule's height, not a kept one.
    if (next == TLayoutMode::Split) m_splitGridHeight = 0;
    setLayoutMode(next);
}

void TMDIMainResultPanel::snapSplitter(int top) {
    // snapLayout turns the drop point into the nearest mode.
    const TLayoutMode mode = snapLayout(top, metrics());
    if (mode == TLayoutMode::Split) {
        // Dropped in between: the grid keeps the height the user gave it.
        m_splitGridHeight = top;
    }
    setLayoutMode(mode);
}

void TMDIMainResultPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The mode's heights again; the context itself has not changed.
    if (m_model->isOpen()) applyLayout(m_layoutMode);
}

// --- Keyword display position and fonts ---

void TMDIMainResultPanel::setKeywordPosition(int position) {
    // Positions outside the valid range are ignored.
    if (!isKeywordPosition(position)) return;
    m_position = position;
    if (m_toolBar->positionBox()->value() != position) {
        // Blocking signals keeps setValue from emitting positionChanged back into this method.
        const QSignalBlocker block(m_toolBar->positionBox());
        m_toolBar->positionBox()->setValue(position);
    }
    m_lineDelegate->setKeywordPosition(position);
    fitConcordanceColumn();
    m_grid->viewport()->update();
}

void TMDIMainResultPanel::setPositionStep(int step) {
    // Any step other than 5 becomes 10, and the matching menu item is checked.
    m_positionStep = step == 5 ? 5 : 10;
    m_toolBar->positionBox()->setSingleStep(m_positionStep);
    m_positionSteps[m_positionStep == 10 ? 0 : 1]->setChecked(true);
}

void TMDIMainResultPanel::enlargeFont() {
    // Only this panel's grid font changes. storeSettings writes it back because it now differs
    // from the applied size. Row height and the concordance column change with it.
    QFont f = m_lineDelegate->gridFont();
    f.setPointSize(enlargeGridFont(f.pointSize()));
    m_lineDelegate->setGridFont(f);
    m_grid->setFont(f);
    applyRowHeight();
    fitConcordanceColumn();
    m_grid->viewport()->update();
}

void TMDIMainResultPanel::shrinkFont() {
    QFont f = m_lineDelegate->gridFont();
    f.setPointSize(shrinkGridFont(f.pointSize()));
    m_lineDelegate->setGridFont(f);
    m_grid->setFont(f);
    applyRowHeight();
    fitConcordanceColumn();
    m_grid->viewport()->update();
}

// --- Lines ---

void TMDIMainResultPanel::onCurrentChanged(const QModelIndex& current, const QModelIndex&) {
    if (!current.isValid()) return;
    if (current.column() == TCol::ColNo) {
        // The row number column never keeps the focus.
        m_grid->selectionModel()->setCurrentIndex(
            m_model->index(current.row(), TCol::ColConcordanceLine), QItemSelectionModel::NoUpdate);
        return;
    }
    const std::int64_t count = m_model->hitCount();
    // With several lines selected, the line panel keeps its text.
    if (selectedCount() <= 1)
        setStatusText(
            0, QString::fromStdString(m_model->inMemory() ? linePanelText(current.row(), count)
                                                          : linePanelText(count)));
    const int row = current.row();
    // Previous is enabled above the first row, and Next below the last.
    m_context->setNavigationEnabled(row > 0, row + 1 < m_model->rowCount());
    refreshContext();
}

void TMDIMainResultPanel::focusRow(int row) {
    if (row < 0 || row >= m_model->rowCount()) return;
    const QModelIndex index = m_model->index(row, TCol::ColConcordanceLine);
    // The focused line becomes the only selected line.
    m_grid->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_grid->scrollTo(index);
}

void TMDIMainResultPanel::moveFocusTo(int row) {
    if (row < 0 || row >= m_model->rowCount()) return;
    // Unlike focusRow, only the old focused row is deselected, so other selected lines stay
    // selected.
    QItemSelectionModel* sm = m_grid->selectionModel();
    const int current = focusedRow();
    if (current >= 0)
        sm->select(m_model->index(current, TCol::ColConcordanceLine),
                   QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    const QModelIndex index = m_model->index(row, TCol::ColConcordanceLine);
    sm->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_grid->scrollTo(index);
}

void TMDIMainResultPanel::goFirst() {
    if (!m_model->isOpen() || m_model->rowCount() == 0) return;
    // In memory, group rows are skipped by asking the order for its first hit. A streaming model
    // has no group rows, so row 0 is used.
    if (m_model->inMemory()) {
        if (auto r = m_model->order().firstHit()) moveFocusTo(static_cast<int>(*r));
    } else {
        moveFocusTo(0);
    }
}

void TMDIMainResultPanel::goLast() {
    if (!m_model->isOpen() || m_model->rowCount() == 0) return;
    if (m_model->inMemory()) {
        if (auto r = m_model->order().lastHit()) moveFocusTo(static_cast<int>(*r));
    } else {
        moveFocusTo(m_model->rowCount() - 1);
    }
}

void TMDIMainResultPanel::goNext() {
    if (!m_model->isOpen() || m_model->rowCount() == 0) return;
    const int row = focusedRow();
    // With no focused line, both Next and Previous go to the first hit.
    if (row < 0) return goFirst();
    if (m_model->inMemory()) {
        if (auto r = m_model->order().nextHit(static_cast<std::size_t>(row)))
            moveFocusTo(static_cast<int>(*r));
    } else if (row + 1 < m_model->rowCount()) {
        moveFocusTo(row + 1);
    }
}

void TMDIMainResultPanel::goPrevious() {
    if (!m_model->isOpen() || m_model->rowCount() == 0) return;
    const int row = focusedRow();
    if (row < 0) return goFirst();
    if (m_model->inMemory()) {
        if (auto r = m_model->order().previousHit(static_cast<std::size_t>(row)))
            moveFocusTo(static_cast<int>(*r));
    } else if (row > 0) {
        moveFocusTo(row - 1);
    }
}

void TMDIMainResultPanel::enterContext() {
    m_savedLayoutMode = m_layoutMode;
    // The grid's current height in Split is kept, so leaving the context restores the same
    // division.
    if (m_layoutMode == TLayoutMode::Split) m_splitGridHeight = m_splitter->sizes().value(0);
    setLayoutMode(TLayoutMode::ContextOnly);
    m_context->textEdit()->setFocus(Qt::OtherFocusReason);
}

void TMDIMainResultPanel::leaveContext() {
    // Only GridOnly and Split are restored. Any other saved mode keeps the context-only layout.
    if (m_savedLayoutMode == TLayoutMode::GridOnly || m_savedLayoutMode == TLayoutMode::Split)
        setLayoutMode(m_savedLayoutMode);
    m_grid->horizontalHeader()->setVisible(m_headerVisible);
    m_grid->setFocus(Qt::OtherFocusReason);
}

void TMDIMainResultPanel::tagJump() {
    const int row = focusedRow();
    const THitRow* hit = m_model->hit(row);
    if (!hit || hit->fileId == 0) return;
    const std::string& file = m_model->filePath(hit->fileId);
    // The command comes from the editor name in settings, the hit's file and its line number. With
    // no command, an information message is shown and nothing starts.
    const auto command = editorTagJumpCommand(m_settings.values().editorName, file, hit->lineNo);
    if (!command) {
        m_prompter.inform(kMessageCaption, kEditorNotFoundMessage, TMsgKind::Information);
        return;
    }
    QStringList arguments;
    for (const std::string& a : command->arguments)
        arguments << pathToQString(a);
    // A failure to start is not reported.
    if (m_launcher) m_launcher(pathToQString(command->program), arguments);
}

// --- Keys ---

void TMDIMainResultPanel::toggleSidePane() {
    if (m_frequency) m_frequency->toggle();
}

bool TMDIMainResultPanel::handleKey(QObject* watched, int key, Qt::KeyboardModifiers modifiers,
                                    bool run) {
    // Only Ctrl, Alt and Shift count, so other flags such as the keypad's do not stop a match.
    const Qt::KeyboardModifiers m =
        modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    const bool inMarkBox =
        watched == m_context->markBox() || watched == m_context->markBox()->lineEdit();
    // While keys are unavailable, only Ctrl+F, the frequency pane toggle, passes.
    if (!keysAvailable() && !(key == Qt::Key_F && m == Qt::ControlModifier)) return false;
    // For a ShortcutOverride, run is false: the key is claimed without being run, so it arrives as
    // a KeyPress and runs then.
    auto act = [this, run](auto&& f) {
        if (run) m_guard.run(f);
        return true;
    };
    const bool left = key == Qt::Key_Left;
    const bool right = key == Qt::Key_Right;
    // Ctrl steps key 1, Alt key 2, Ctrl+Alt key 3, and Shift moves the keyword position by the
    // chosen step. Any other combination goes on to the control.
    if (left || right) {
        const TStepDirection d = left ? TStepDirection::Left : TStepDirection::Right;
        if (m == Qt::ControlModifier) return act([&] { stepKey(0, d); });
        if (m == Qt::AltModifier) return act([&] { stepKey(1, d); });
        if (m == (Qt::ControlModifier | Qt::AltModifier)) return act([&] { stepKey(2, d); });
        if (m == Qt::ShiftModifier)
            return act([&] {
                setKeywordPosition(stepKeywordPosition(m_position, m_positionStep, right));
            });
        return false;
    }
    if (m == Qt::ControlModifier) {
        switch (key) {
            case Qt::Key_J:
                return act([&] { tagJump(); });
            case Qt::Key_A:
                return act([&] { selectAllLines(); });
            case Qt::Key_C:
                return act([&] { copyDefault(); });
            case Qt::Key_S:
                return act([&] { saveDefault(); });
            case Qt::Key_P:
                return act([&] { printDefault(); });
            case Qt::Key_U:
                return act([&] { openOutputDialog(); });
            case Qt::Key_R:
                return act([&] { contextReport(); });
            case Qt::Key_0:
                return act([&] { openSortDialog(); });
            case Qt::Key_1:
            case Qt::Key_2:
            case Qt::Key_3:
                // Ctrl+1, 2 and 3 open the menus of key levels 0, 1 and 2.
                return act([&] { m_toolBar->dropDownKeyMenu(key - Qt::Key_1); });
            case Qt::Key_E:
                return act([&] {
                    if (m_toolBar->editButton()->isVisible()) m_toolBar->editButton()->showMenu();
                });
            case Qt::Key_Up:
                return act([&] { layoutUp(); });
            case Qt::Key_Down:
                return act([&] { layoutDown(); });
            case Qt::Key_F:
                return act([&] { toggleSidePane(); });
            case Qt::Key_M:
                // Ctrl+M belongs to the query result and Ctrl+Z to the main result. In the other
                // role, break lets the key go on to the checks below.
                if (m_role == TConcordanceRole::MainResult) break;
                return act([&] { markWords(); });
            case Qt::Key_Z:
                if (m_role != TConcordanceRole::MainResult) break;
                return act([&] { undoDelete(); });
            default:
                break;
        }
    }
    // Delete inside the mark box edits its text instead of deleting lines.
    if (key == Qt::Key_Delete && m == Qt::NoModifier && !inMarkBox)
        return act([&] { deleteSelectedLines(); });
    if ((key == Qt::Key_Home || key == Qt::Key_End) &&
        m == (Qt::ControlModifier | Qt::ShiftModifier) && watched == m_grid) {
        // The grid extends the selection; the context view waits for the keys' release.
        if (run) m_keySuspend = true;
        return false;
    }
    // Space goes to the next line and Shift+Space to the previous one, except while typing in the
    // mark box.
    if (key == Qt::Key_Space && !inMarkBox) {
        if (m & Qt::ShiftModifier) return act([&] { goPrevious(); });
        return act([&] { goNext(); });
    }
    // Enter in the grid opens the context alone, and Enter in the context text goes back to the
    // grid.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m == Qt::NoModifier) {
        if (watched == m_grid) return act([&] { enterContext(); });
        if (watched == m_context->textEdit()) return act([&] { leaveContext(); });
    }
    return false;
}

bool TMDIMainResultPanel::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Catching ShortcutOverride lets the panel's keys win over application shortcuts. Commands run
    // only on the KeyPress.
    if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (handleKey(watched, key->key(), key->modifiers(), type == QEvent::KeyPress)) {
            event->accept();
            return true;
        }
    }
    if (type == QEvent::Resize && watched == m_grid->viewport()) fitConcordanceColumn();
    if (type == QEvent::KeyRelease && watched == m_grid) {
        // After every key the focused row is selected as well.
        const int row = focusedRow();
        if (row >= 0)
            m_grid->selectionModel()->select(
                m_model->index(row, TCol::ColConcordanceLine),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Auto-repeated releases are ignored, so the context is refreshed only when the keys are
        // really let go.
        if (m_keySuspend && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
            m_keySuspend = false;
            refreshContext();
        }
    }
    // Events not taken above go on to the watched object as usual.
    return QWidget::eventFilter(watched, event);
}

}  // namespace corvex
