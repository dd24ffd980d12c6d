/*
 * The collocation window shows a caption bar, a toolbar with Run and Edit, and a toolbox of two
 * lists (Sheet View, Picture View) beside a stack of two grids, each with a footer of column sums.
 * Run opens the settings dialog, then builds the sheet or the picture in m_collocation from the
 * lines set by setLines, recording which lines were counted. Both grids read those tables through
 * their models, so every change to a table is bracketed by TModelChange. Settings notifications
 * restyle everything through applySettings. The Edit menu, the grids' context menu and the Delete
 * and Copy keys act on whichever grid the toolbox's current group shows.
 */
#include "analysis/ui/FormCollocation.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "analysis/CollocationLines.h"
#include "analysis/ui/CollocationCellDelegate.h"
#include "analysis/ui/CollocationPictureModel.h"
#include "analysis/ui/CollocationSheetModel.h"
#include "analysis/ui/FormCollocationSettings.h"
#include "common/Prompter.h"
#include "common/ui/BusyCursor.h"
#include "common/ui/GridFooter.h"
#include "common/ui/QtColor.h"
#include "common/ui/QtText.h"
#include "shell/DocumentState.h"
#include "shell/SettingsStore.h"

namespace corvex {

using TCol = TCollocationTable::TColumn;

namespace {

// The row order is the side: applySheetColumns casts the current row straight to TSheetSide and
// selectSheetItem casts back, so these items must follow that enum's order.
constexpr const char* kSheetItems[] = {"Both Sides", "Left", "Right"};
// Same rule as the sheet items, with TPictureSide; the fourth row is the word-only view.
constexpr const char* kPictureItems[] = {"Both Sides", "Left", "Right", "Word Only"};
// Item i becomes TSheetFilter i in buildMenu, and showOnly indexes m_showItems by the filter, so
// this order must match that enum; the first item starts checked.
constexpr const char* kShowItems[] = {"Show All", "Show Only Included Words",
                                      "Show Only Excluded Words", "Show All Except Included Words",
                                      "Show All Except Excluded Words"};
// Object names for the filter actions, read in step with kShowItems by the same index, so both
// arrays must keep the same length and order.
constexpr const char* kShowNames[] = {"MenuShowAll", "MenuShowOnlyIncludedWords",
                                      "MenuShowOnlyExcludedWords", "MenuShowAllExceptIncludedWords",
                                      "MenuShowAllExceptExcludedWords"};

// A model reset around a change of its table, also when the change throws.
template <class TModel>
struct TModelChange {
    // beginChange runs here and endChange in the destructor, so a throwing table change still ends
    // the bracket; copying is deleted so each begin is ended exactly once.
    explicit TModelChange(TModel* m) : model(m) { model->beginChange(); }
    ~TModelChange() { model->endChange(); }
    TModelChange(const TModelChange&) = delete;
    TModelChange& operator=(const TModelChange&) = delete;
    TModel* model;
};

// A language name that sortLanguageOf does not know sorts as English.
TSortLanguage languageOf(const std::string& name) {
    return sortLanguageOf(name).value_or(TSortLanguage::English);
}

// An empty row list for ButtonRunClick to count from when no lines have been set.
const std::vector<THitRow> kNoRows;

}  // namespace

// The build order matters: buildMenu attaches its menu to m_editButton from buildToolBar,
// applySettings styles the models, delegates, grids and lists made before it, and onGroupChanged
// needs the filter actions and the HTML action from buildMenu.
TFormCollocation::TFormCollocation(TSettingsStore& settings, TDocumentState& document,
                                   TPrompter& prompter, QWidget* parent)
    : QWidget(parent),
      m_settings(settings),
      m_doc(document),
      m_prompter(prompter),
      m_guard(prompter) {
    setObjectName("FormCollocation");
    setWindowTitle(kCaption);
    // ButtonRunClick shows its dialog only through m_runDialog; by default that is a modal exec.
    m_runDialog = [](TFormCollocationSettings& dialog) { dialog.exec(); };

    m_caption = new QLabel(QStringLiteral(" ") + kCaption, this);
    m_caption->setObjectName("CaptionBar");
    m_caption->setStyleSheet(QStringLiteral(
        "QLabel { color: white; font-weight: bold; padding: 3px; background: "
        "qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #000080, stop:1 #5a8cc8); }"));

    buildToolBar();
    buildGrids();
    buildOutlookBar();
    buildMenu();
    buildMeasures();

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName("Splitter");
    m_splitter->addWidget(m_outlook);
    m_splitter->addWidget(m_stack);
    m_splitter->setStretchFactor(1, 1);
    // The toolbox starts at 130 pixels and the grids at 700; stretch factor 1 gives the grid stack
    // any extra width on resize.
    m_splitter->setSizes({130, 700});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_caption);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_splitter, 1);

    // The look is applied once before subscribing, and later setting changes arrive through
    // settingsChanged.
    applySettings();
    m_settings.subscribe(this);
    applySheetColumns();
    applyPictureColumns();
    // The toolbox starts on the sheet group without emitting currentChanged, so the page, the
    // filter actions and the HTML action are set here by hand.
    onGroupChanged(SheetGroup);
    setMinimumSize(200, 120);
}

TFormCollocation::~TFormCollocation() {
    // Unsubscribing here keeps the settings store from notifying a destroyed form.
    m_settings.unsubscribe(this);
}

void TFormCollocation::setLines(std::unique_ptr<TCollocationLines> lines) {
    // The form takes ownership of the lines; with none set, a run counts no rows and encoding()
    // falls back to Latin1.
    m_lines = std::move(lines);
}

// --- Building ---

void TFormCollocation::buildToolBar() {
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName("ToolBar");
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_runButton = new QToolButton(m_toolBar);
    m_runButton->setObjectName("ButtonRun");
    m_runButton->setText(QStringLiteral("Run"));
    m_runButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_runButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_runButton->setToolTip(QString::fromUtf8(kRunHint));
    connect(m_runButton, &QToolButton::clicked, this,
            m_guard.slot(this, &TFormCollocation::ButtonRunClick));
    m_toolBar->addWidget(m_runButton);
    m_editButton = new QToolButton(m_toolBar);
    m_editButton->setObjectName("ButtonEdit");
    m_editButton->setText(QStringLiteral("Edit"));
    m_editButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_editButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_editButton->setToolTip(QString::fromUtf8(kEditHint));
    // InstantPopup opens the menu that buildMenu attaches with any click on Edit; the button has
    // no action of its own.
    m_editButton->setPopupMode(QToolButton::InstantPopup);
    m_toolBar->addWidget(m_editButton);
}

void TFormCollocation::buildOutlookBar() {
    m_outlook = new QToolBox(this);
    m_outlook->setObjectName("OutlookBar");
    // Each list starts on row 0, so the side casts in applySheetColumns and applyPictureColumns
    // start from the first item.
    auto list = [this](const char* name, const char* hint, auto& items) {
        auto* l = new QListWidget(m_outlook);
        l->setObjectName(QLatin1String(name));
        l->setToolTip(QString::fromUtf8(hint));
        for (const char* item : items)
            l->addItem(QString::fromLatin1(item));
        l->setCurrentRow(0);
        return l;
    };
    m_sheetList = list("ListSheetView", kSheetListHint, kSheetItems);
    m_pictureList = list("ListPictureView", kPictureListHint, kPictureItems);
    m_outlook->addItem(m_sheetList, QStringLiteral("Sheet View"));
    m_outlook->addItem(m_pictureList, QStringLiteral("Picture View"));
    m_outlook->setMinimumWidth(100);
    connect(m_sheetList, &QListWidget::currentRowChanged, this,
            [this] { m_guard.run([this] { applySheetColumns(); }); });
    connect(m_pictureList, &QListWidget::currentRowChanged, this,
            [this] { m_guard.run([this] { applyPictureColumns(); }); });
    // The toolbox page index is the group: the sheet list is added first, so index 0 is
    // SheetGroup, which activeGroup and onGroupChanged rely on.
    connect(m_outlook, &QToolBox::currentChanged, this,
            m_guard.slot(this, &TFormCollocation::onGroupChanged));
}

// Every grid is read-only with whole-row, multi-row selection; a right click pops the shared edit
// menu at the cursor, and the event filter sends Delete and Copy keys to eventFilter.
QTableView* TFormCollocation::makeGrid(const char* name) {
    auto* grid = new QTableView(this);
    grid->setObjectName(QLatin1String(name));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->setWordWrap(false);
    grid->setCornerButtonEnabled(false);
    grid->setShowGrid(true);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid](const QPoint& p) { m_editMenu->popup(grid->viewport()->mapToGlobal(p)); });
    grid->installEventFilter(this);
    return grid;
}

void TFormCollocation::buildGrids() {
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName("GridStack");

    m_sheetGrid = makeGrid("GridSheetView");
    // The model views the sheet table that m_collocation owns; it holds no rows of its own.
    m_sheetModel = new TCollocationSheetModel(m_collocation.sheet(), this);
    m_sheetGrid->setModel(m_sheetModel);
    m_sheetDelegate = new TCollocationCellDelegate(m_sheetGrid);
    m_sheetGrid->setItemDelegate(m_sheetDelegate);
    // Columns from ColExcluded on start hidden; applySheetColumns decides their visibility
    // afterwards.
    for (int c = TCol::ColExcluded; c < TCol::kColumnCount; ++c)
        m_sheetGrid->setColumnHidden(c, true);
    QHeaderView* sheetHeader = m_sheetGrid->horizontalHeader();
    sheetHeader->setSectionsClickable(true);
    sheetHeader->setSortIndicatorShown(true);
    sheetHeader->setSortIndicator(TCol::ColTotal, Qt::DescendingOrder);
    // Every header click reaches sortSheetBy, which ignores the No column and hidden ones.
    connect(sheetHeader, &QHeaderView::sectionClicked, this,
            m_guard.slot(this, &TFormCollocation::sortSheetBy));
    m_sheetGrid->setColumnWidth(TCol::ColNo, 44);
    m_sheetGrid->setColumnWidth(TCol::ColWord, 130);
    for (int c = TCol::ColTotal; c < TCol::ColExcluded; ++c)
        m_sheetGrid->setColumnWidth(c, 58);
    // The footer shows a formatted column sum only for count columns of an open table, and an
    // empty string for every other column.
    m_sheetFooter = new TGridFooter(m_sheetGrid, [this](int c) {
        const TCollocationTable& t = m_collocation.sheet();
        if (!t.isOpen() || !TCollocationTable::isCountColumn(c)) return QString();
        return QString::fromStdString(formatCount(t.columnSum(c)));
    });
    m_sheetFooter->setObjectName("FooterSheetView");

    m_pictureGrid = makeGrid("GridPictureView");
    m_pictureModel = new TCollocationPictureModel(m_collocation.picture(), this);
    m_pictureGrid->setModel(m_pictureModel);
    m_pictureDelegate = new TCollocationCellDelegate(m_pictureGrid);
    m_pictureGrid->setItemDelegate(m_pictureDelegate);
    // Its rows are ranks: sorting them by a header is refused.
    m_pictureGrid->horizontalHeader()->setSectionsClickable(false);
    m_pictureGrid->setColumnWidth(TPictureTable::ColNo, 44);
    // Column 0 is the rank number; the rest get 66 pixels for count columns and 90 for the others.
    for (int c = 1; c < TPictureTable::kColumnCount; ++c)
        m_pictureGrid->setColumnWidth(c, TPictureTable::isCountColumn(c) ? 66 : 90);
    m_pictureFooter = new TGridFooter(m_pictureGrid, [this](int c) {
        const TPictureTable& t = m_collocation.picture();
        if (!t.isOpen() || !TPictureTable::isCountColumn(c)) return QString();
        return QString::fromStdString(formatCount(t.columnSum(c)));
    });
    m_pictureFooter->setObjectName("FooterPictureView");

    // Each grid and its footer are reparented onto a page of the stack; the sheet's page is added
    // first, so stack index 0 is the sheet and 1 the picture, as onGroupChanged expects.
    for (auto [grid, footer] :
         {std::pair{m_sheetGrid, m_sheetFooter}, std::pair{m_pictureGrid, m_pictureFooter}}) {
        auto* page = new QWidget(m_stack);
        auto* v = new QVBoxLayout(page);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        grid->setParent(page);
        footer->setParent(page);
        v->addWidget(grid, 1);
        v->addWidget(footer);
        m_stack->addWidget(page);
        // A model reset repaints the footer, so the sums follow each new or changed table.
        connect(grid->model(), &QAbstractItemModel::modelReset, footer,
                qOverload<>(&QWidget::update));
        // The whole focused row is highlighted, so both rows repaint when it moves.
        connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid->viewport(),
                qOverload<>(&QWidget::update));
    }
}

void TFormCollocation::buildMenu() {
    m_editMenu = new QMenu(this);
    m_editMenu->setObjectName("EditMenu");
    auto item = [this](const char* caption, const char* name, void (TFormCollocation::*slot)()) {
        QAction* a = m_editMenu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, m_guard.slot(this, slot));
        return a;
    };
    item("Copy &Selected Lines", "MenuCopySelectedLines",
         &TFormCollocation::MenuCopySelectedLinesClick);
    item("Copy &All Lines", "MenuCopyAllLines", &TFormCollocation::MenuCopyAllLinesClick);
    m_editMenu->addSeparator();
    item("Save Selected Lines As Plain Text", "MenuSaveSelectedLines",
         &TFormCollocation::MenuSaveSelectedLinesClick);
    item("Save All Lines As Plain Text", "MenuSaveAllLines",
         &TFormCollocation::MenuSaveAllLinesClick);
    m_editMenu->addSeparator();
    m_showGroup = new QActionGroup(this);
    m_showGroup->setExclusive(true);
    for (std::size_t i = 0; i < std::size(kShowItems); ++i) {
        QAction* a = m_editMenu->addAction(QString::fromLatin1(kShowItems[i]));
        a->setObjectName(QLatin1String(kShowNames[i]));
        a->setCheckable(true);
        a->setChecked(i == 0);
        m_showGroup->addAction(a);
        const auto filter = static_cast<TSheetFilter>(i);
        connect(a, &QAction::triggered, this,
                [this, filter] { m_guard.run([&] { showOnly(filter); }); });
        m_showItems.push_back(a);
    }
    m_saveAsHtml = item("Save As HTML", "MenuSaveAsHTML", &TFormCollocation::MenuSaveAsHTMLClick);
    m_saveAsHtml->setVisible(false);
    m_editButton->setMenu(m_editMenu);
}

// --- Settings ---

void TFormCollocation::settingsChanged(const TSettingKey& key) {
    // Measures are toggled only when their action exists and the stored setting differs from what
    // is shown, so a repeated notification changes nothing.
    if (key.is(kMeasuresSetting) && m_measuresAction &&
        m_settings.settings().collocationShowMeasures != m_measuresShown)
        showMeasures(m_settings.settings().collocationShowMeasures);
    // A key in any of these sections restyles the whole window once, then stops looking.
    for (const char* section : {"Collocation View", "Sheet View", "Picture View", "Frequency View"})
        if (key.inSection(section)) {
            applySettings();
            return;
        }
}

void TFormCollocation::applySettings() {
    // Every colour and font below comes from this one look, rebuilt from the stored values.
    m_look = TCollocationLook::fromSettings(m_settings.values());
    m_sheetModel->setLook(m_look);
    m_pictureModel->setLook(m_look);
    m_sheetDelegate->setHighlight(m_look.sheetHighlight.background, m_look.sheetHighlight.text);
    m_pictureDelegate->setHighlight(m_look.pictureHighlight.background,
                                    m_look.pictureHighlight.text);
    // The first arg call fills %1 to %3 with the header colours and font family, then %4 takes the
    // point size and %5 the grid-line colour darkened by a factor of 115, used for both the right
    // and the bottom border.
    const QString header =
        QStringLiteral(
            "QHeaderView::section { background-color: %1; color: %2; font-family: '%3'; "
            "font-weight: bold; font-size: %4pt; padding: 1px 3px; border: none; "
            "border-right: 1px solid %5; border-bottom: 1px solid %5; }")
            .arg(m_look.headerBackground.name(), m_look.headerText.name(),
                 m_look.headerFont.family())
            .arg(m_look.headerFont.pointSize())
            .arg(m_look.gridLine.darker(115).name());
    const QString gridStyle =
        QStringLiteral("QTableView { gridline-color: %1; }").arg(m_look.gridLine.name());
    // The sheet takes the sheet font, word background and text colour; the picture takes its own
    // font and text colour but the left-word background.
    for (auto [grid, font, back, text] :
         {std::tuple{m_sheetGrid, m_look.sheetFont, m_look.sheetWord.background, m_look.sheetText},
          std::tuple{m_pictureGrid, m_look.pictureFont, m_look.leftWord.background,
                     m_look.pictureText}}) {
        grid->setFont(font);
        grid->setStyleSheet(gridStyle);
        grid->horizontalHeader()->setStyleSheet(header);
        grid->horizontalHeader()->setFont(m_look.headerFont);
        // Rows are as tall as the larger of the cell and header font heights plus 4 pixels, e.g.
        // 13 and 15 give 19; setting both the minimum and the default keeps rows from shrinking
        // below it.
        const int height =
            std::max(QFontMetrics(font).height(), QFontMetrics(m_look.headerFont).height()) + 4;
        grid->verticalHeader()->setMinimumSectionSize(height);
        grid->verticalHeader()->setDefaultSectionSize(height);
        QPalette pal = grid->palette();
        pal.setColor(QPalette::Base, back);
        pal.setColor(QPalette::Text, text);
        grid->setPalette(pal);
    }
    for (TGridFooter* footer : {m_sheetFooter, m_pictureFooter})
        footer->setLook(m_look.headerFont, m_look.headerText, m_look.headerBackground);
    // Both button lists take the list look, so that they match.
    for (QListWidget* list : {m_sheetList, m_pictureList}) {
        list->setFont(m_look.listFont);
        QPalette pal = list->palette();
        pal.setColor(QPalette::Base, m_look.listBackground);
        pal.setColor(QPalette::Text, m_look.listText);
        list->setPalette(pal);
    }
}

// --- Lifecycle ---

void TFormCollocation::resetOnClose() {
    // Both models are bracketed, so after the tables, the counted-line indexes and the measures
    // are cleared, each view resets once; the picture's bracket ends first, being destroyed first.
    TModelChange sheet(m_sheetModel);
    TModelChange picture(m_pictureModel);
    m_collocation.reset();
    m_sheetLines.clear();
    m_pictureLines.clear();
    m_measureValues.clear();
    ++m_measureGeneration;
}

bool TFormCollocation::event(QEvent* event) {
    // The window lives for the whole run: its frame's menu loses "Close" once the MDI area has
    // set the frame up. (The frame's close button stays; the main window turns it into
    // minimising, as for every result window.)
    if (event->type() == QEvent::ParentChange)
        QMetaObject::invokeMethod(this, &TFormCollocation::removeCloseFromSystemMenu,
                                  Qt::QueuedConnection);
    return QWidget::event(event);
}

void TFormCollocation::removeCloseFromSystemMenu() {
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    // Nothing happens outside an MDI subwindow, once Close has been removed, or without a system
    // menu.
    if (!sub || m_closeRemoved || !sub->systemMenu()) return;
    for (QAction* a : sub->systemMenu()->actions()) {
        // The mnemonic ampersand is stripped first, so "&Close" also matches "Close"; every
        // matching action is removed.
        if (a->text().remove(QLatin1Char('&')) == QLatin1String("Close")) {
            sub->systemMenu()->removeAction(a);
            m_closeRemoved = true;
        }
    }
}

// --- The run ---

void TFormCollocation::ButtonRunClick() {
    // Changed tables in the document make the old sheet stale before the dialog opens; a changed
    // dictionary list does the same while it is open.
    if (m_doc.cvx().tablesChanged()) m_collocation.invalidateSheet();
    // The dialog opens on the page of the group now shown.
    const auto page = activeGroup() == SheetGroup ? TFormCollocationSettings::TPage::SheetView
                                                  : TFormCollocationSettings::TPage::PictureView;
    TFormCollocationSettings dialog(m_settings, m_prompter, m_choices, page, this);
    connect(&dialog, &TFormCollocationSettings::dictionaryListChanged, this,
            [this] { m_collocation.invalidateSheet(); });
    m_runDialog(dialog);
    const auto outcome = dialog.outcome();
    // A cancel leaves the stored choices and both tables as they were.
    if (outcome == TFormCollocationSettings::TOutcome::Cancelled) return;
    // The choices are kept for the next dialog even if the count below fails.
    m_choices = dialog.choices();

    // noLines lives until the end of this method, so the lines reference stays valid through the
    // whole count.
    const TRowLines noLines(kNoRows);
    const TCollocationLines& lines =
        m_lines ? *m_lines : static_cast<const TCollocationLines&>(noLines);
    TBusyCursor wait;
    try {
        if (outcome == TFormCollocationSettings::TOutcome::SheetChosen) {
            {
                // The inner scope ends the model change before refreshMeasures, the column update
                // and the selection read the new rows.
                TModelChange change(m_sheetModel);
                m_sheetModel->setEncoding(lines.encoding());
                // The header indicator goes back to Total descending for the new sheet.
                m_sheetGrid->horizontalHeader()->setSortIndicator(TCol::ColTotal,
                                                                  Qt::DescendingOrder);
                // The lines are recorded as the count reads them, for the way back from a
                // count to its lines.
                TCountedLineIndex counted(TCountedLineIndex::TRule::Sheet);
                // The counted-line index replaces the old one only when makeSheet succeeds;
                // otherwise the previous index stays.
                if (m_collocation.makeSheet(counted.record(lines), m_choices, m_settings.programFolder()))
                    m_sheetLines = std::move(counted);
            }
            refreshMeasures();
            applySheetColumns();
            setActiveGroup(SheetGroup);
            selectFirstRow(m_sheetGrid);
        } else {
            {
                TModelChange change(m_pictureModel);
                m_pictureModel->setEncoding(lines.encoding());
                TCountedLineIndex counted(TCountedLineIndex::TRule::Picture);
                // The picture uses only the word count from the choices; its position range is
                // copied next so that applyPictureColumns shows the matching columns.
                if (m_collocation.makePicture(counted.record(lines), m_choices.wordCount))
                    m_pictureLines = std::move(counted);
            }
            m_pictureRange = m_choices.pictureRange;
            applyPictureColumns();
            setActiveGroup(PictureGroup);
            selectFirstRow(m_pictureGrid);
        }
    } catch (const std::exception& e) {
        // Exceptions from either count are shown as an error; the model change has already ended
        // by then.
        showError(e.what());
    }
}

void TFormCollocation::selectFirstRow(QTableView* grid) {
    if (grid->model()->rowCount() == 0) return;
    // Focus goes to column 1, past the rank number in column 0.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    grid->selectRow(0);
}

// --- Groups and columns ---

int TFormCollocation::activeGroup() const {
    return m_outlook->currentIndex();
}

void TFormCollocation::setActiveGroup(int group) {
    if (m_outlook->currentIndex() != group) {
        // Changing the index emits currentChanged, which calls onGroupChanged; an unchanged index
        // emits nothing, so it is called directly, and the page is set up once either way.
        m_outlook->setCurrentIndex(group);  // onGroupChanged follows
    } else {
        onGroupChanged(group);
    }
}

void TFormCollocation::onGroupChanged(int group) {
    const bool sheet = group == SheetGroup;
    // The stack page follows the group; the filter actions apply only to the sheet and the HTML
    // save only to the picture.
    m_stack->setCurrentIndex(sheet ? 0 : 1);
    for (QAction* a : m_showItems)
        a->setVisible(sheet);
    m_saveAsHtml->setVisible(!sheet);
}

void TFormCollocation::selectSheetItem(TSheetSide side) {
    // A changed row already applies the columns through currentRowChanged; the explicit call
    // covers a row that was already current, when no signal fires.
    m_sheetList->setCurrentRow(static_cast<int>(side));
    applySheetColumns();
}

void TFormCollocation::selectPictureItem(TPictureSide side) {
    m_pictureList->setCurrentRow(static_cast<int>(side));
    applyPictureColumns();
}

void TFormCollocation::applySheetColumns() {
    // With no current row, currentRow is -1, which is clamped to the first side.
    const auto side = static_cast<TSheetSide>(std::max(0, m_sheetList->currentRow()));
    const TPositionRange range = m_collocation.sheet().range();
    for (int c = 0; c < TCol::kColumnCount; ++c)
        m_sheetGrid->setColumnHidden(c, !sheetColumnShown(c, side, range));
    // Measure columns follow only whether measures are shown, whatever the side.
    for (int m = 0; m < kMeasureCount; ++m)
        m_sheetGrid->setColumnHidden(measureColumn(static_cast<TMeasure>(m)), !m_measuresShown);
    // The footer repaints because the set of visible columns may have changed.
    m_sheetFooter->update();
}

void TFormCollocation::applyPictureColumns() {
    const auto side = static_cast<TPictureSide>(std::max(0, m_pictureList->currentRow()));
    for (int c = 0; c < TPictureTable::kColumnCount; ++c)
        m_pictureGrid->setColumnHidden(c, !pictureColumnShown(c, side, m_pictureRange));
    m_pictureFooter->update();
}

// --- The sheet's order, filter and rows ---

void TFormCollocation::sortSheetBy(int column) {
    // Measure columns lie at or beyond kColumnCount; a visible one sorts by its measure, while the
    // No column, hidden columns and anything out of range are ignored.
    if (column >= TCol::kColumnCount && !m_sheetGrid->isColumnHidden(column)) {
        sortSheetByMeasure(column);
        return;
    }
    if (column <= TCol::ColNo || column >= TCol::kColumnCount ||
        m_sheetGrid->isColumnHidden(column))
        return;
    TCollocationTable& table = m_collocation.sheet();
    // The focused word stays focused wherever the sort puts it.
    const TCollocationRow* current = m_sheetModel->rowAt(m_sheetGrid->currentIndex().row());
    // Id 0 stands for no focused row; if no row has that id after the sort, the first row is
    // selected.
    const std::int64_t currentId = current ? current->id : 0;
    {
        TModelChange change(m_sheetModel);
        // Words are compared by the stored default language and the lines' encoding.
        table.sortBy(column, languageOf(m_settings.values().defaultLanguage), encoding());
    }
    m_sheetGrid->horizontalHeader()->setSortIndicator(
        column, column == TCol::ColWord ? Qt::AscendingOrder : Qt::DescendingOrder);
    for (int r = 0; r < m_sheetModel->rowCount(); ++r) {
        if (m_sheetModel->rowAt(r)->id == currentId) {
            m_sheetGrid->setCurrentIndex(m_sheetModel->index(r, TCol::ColWord));
            m_sheetGrid->selectRow(r);
            return;
        }
    }
    selectFirstRow(m_sheetGrid);
}

void TFormCollocation::showOnly(TSheetFilter filter) {
    TCollocationTable& table = m_collocation.sheet();
    const auto index = static_cast<std::size_t>(filter);
    // The action group has already moved the check to the clicked item, so it is put back on the
    // table's current filter.
    if (!table.isOpen()) {
        // Taken only while the table is open: the check stays where it was.
        m_showItems[static_cast<std::size_t>(table.filter())]->setChecked(true);
        return;
    }
    {
        TModelChange change(m_sheetModel);
        table.setFilter(filter);
    }
    // The new filter's item is checked explicitly and focus goes to the first row of the filtered
    // sheet.
    m_showItems[index]->setChecked(true);
    selectFirstRow(m_sheetGrid);
}

void TFormCollocation::deleteSelectedRows() {
    QTableView* grid = activeGrid();
    std::vector<std::size_t> rows;
    // Selected rows are display rows; they are sorted ascending before the table deletes them, and
    // the sheet deletes them as displayed.
    for (const QModelIndex& i : grid->selectionModel()->selectedRows())
        rows.push_back(static_cast<std::size_t>(i.row()));
    if (rows.empty()) return;
    std::sort(rows.begin(), rows.end());
    const char* question = rows.size() == 1 ? "Delete record?" : "Delete all selected records?";
    if (m_prompter.ask(kMessageCaption, question, TMsgKind::Confirmation,
                       {TAnswer::Yes, TAnswer::No}) != TAnswer::Yes)
        return;
    if (grid == m_sheetGrid) {
        TModelChange change(m_sheetModel);
        m_collocation.sheet().deleteDisplayRows(rows);
    } else {
        TModelChange change(m_pictureModel);
        m_collocation.picture().deleteRows(rows);
    }
    // Focus goes to the lowest deleted row, clamped to the last remaining row: deleting rows 3 to
    // 5 of 10 focuses row 3, deleting rows 8 and 9 of 10 focuses row 7, and an emptied grid gets
    // no focus.
    const int next = std::min(static_cast<int>(rows.front()), grid->model()->rowCount() - 1);
    if (next >= 0) {
        grid->setCurrentIndex(grid->model()->index(next, 1));
        grid->selectRow(next);
    }
}

bool TFormCollocation::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == m_sheetGrid || watched == m_pictureGrid) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete &&
            (key->modifiers() & ~(Qt::ControlModifier | Qt::KeypadModifier)) == 0) {
            m_guard.run([this] { deleteSelectedRows(); });
            // The key is consumed, so the grid does not handle it as well.
            return true;
        }
        // The platform's Copy shortcut copies only the selected lines.
        if (key->matches(QKeySequence::Copy)) {
            m_guard.run([this] { MenuCopySelectedLinesClick(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- Copies ---

QTableView* TFormCollocation::activeGrid() const {
    return activeGroup() == SheetGroup ? m_sheetGrid : m_pictureGrid;
}

TTextEncoding TFormCollocation::encoding() const {
    return m_lines ? m_lines->encoding() : TTextEncoding::Latin1;
}

bool TFormCollocation::snapshot(bool selectedOnly, TGridSnapshot& out) const {
    QTableView* grid = activeGrid();
    const bool sheet = grid == m_sheetGrid;
    const int rowCount = grid->model()->rowCount();
    // An empty grid or an empty selection gives no snapshot, so "all lines" also needs at least
    // one selected row.
    if (rowCount == 0) return false;
    std::vector<int> rows;
    for (const QModelIndex& i : grid->selectionModel()->selectedRows())
        rows.push_back(i.row());
    if (rows.empty()) return false;
    if (selectedOnly) {
        std::sort(rows.begin(), rows.end());
    } else {
        // For all lines the selection is replaced by every row in model order.
        rows.resize(static_cast<std::size_t>(rowCount));
        for (int r = 0; r < rowCount; ++r)
            rows[static_cast<std::size_t>(r)] = r;
    }

    QHeaderView* header = grid->horizontalHeader();
    std::vector<int> columns;
    out = TGridSnapshot();
    out.numberCaption = sheet ? TCollocationTable::caption(TCol::ColNo)
                              : TPictureTable::caption(TPictureTable::ColNo);
    const TGridFooter* footer = sheet ? m_sheetFooter : m_pictureFooter;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int c = header->logicalIndex(visual);
        // Columns follow the header's visual order, so a dragged column keeps its place in the
        // copy; column 0 is left out and only its caption goes into numberCaption.
        if (c == 0 || grid->isColumnHidden(c)) continue;
        columns.push_back(c);
        TGridSnapshot::TColumn col;
        col.caption = grid->model()->headerData(c, Qt::Horizontal).toString().toStdString();
        // The sheet right-aligns every column but Word; the picture right-aligns only its count
        // columns.
        col.alignRight = sheet ? c != TCol::ColWord : TPictureTable::isCountColumn(c);
        // Column colours as the first row shows them (the word column's own colour for a
        // sheet, whose flags vary by row).
        const QModelIndex first = grid->model()->index(0, c);
        col.background = fromQColor(first.data(Qt::BackgroundRole).value<QColor>());
        col.font = fromQColor(first.data(Qt::ForegroundRole).value<QColor>());
        if (sheet && c == TCol::ColWord) {
            col.background = fromQColor(m_look.sheetWord.background);
            col.font = fromQColor(m_look.sheetWord.text);
        } else if (sheet && c >= TCol::ColPosition) {
            const int index = c - TCol::ColPosition;
            const auto& pair = isLeftPosition(index)    ? m_look.sheetLeft
                               : isRightPosition(index) ? m_look.sheetRight
                                                        : m_look.sheetKeyword;
            col.background = fromQColor(pair.background);
            col.font = fromQColor(pair.text);
        }
        col.footer = footer->text(c).toStdString();
        out.columns.push_back(std::move(col));
    }
    out.rows.reserve(rows.size());
    for (int r : rows) {
        std::vector<std::string> cells;
        cells.reserve(columns.size());
        for (int c : columns) {
            if (sheet) {
                // Sheet cells come through the model, in the filtered and sorted order shown;
                // picture cells come straight from the table's rows by index.
                const TCollocationRow* row = m_sheetModel->rowAt(r);
                cells.push_back(sheetCellText(*row, c));
            } else {
                cells.push_back(TPictureTable::cellText(
                    m_collocation.picture().rows()[static_cast<std::size_t>(r)], c));
            }
        }
        out.rows.push_back(std::move(cells));
    }
    return true;
}

std::string TFormCollocation::activeGridText(bool selectedOnly) const {
    TGridSnapshot grid;
    // No snapshot yields an empty string.
    return snapshot(selectedOnly, grid) ? gridText(grid) : std::string();
}

void TFormCollocation::copyText(bool selectedOnly) {
    TBusyCursor wait;
    const std::string text = activeGridText(selectedOnly);
    // With nothing to copy, the clipboard keeps its old contents.
    if (text.empty()) return;
    // The text is decoded with the lines' encoding.
    QApplication::clipboard()->setText(toQString(text, encoding()));
}

void TFormCollocation::saveText(bool selectedOnly) {
    TGridSnapshot grid;
    if (!snapshot(selectedOnly, grid)) return;
    // The file name is asked only after the snapshot succeeded, so an empty selection opens no
    // dialog.
    const auto name = m_prompter.saveFileName(
        "Save As", "", {{"Plain Text (*.txt)", "*.txt"}, {"All (*.*)", "*.*"}});
    if (!name) return;
    TBusyCursor wait;
    try {
        // Write failures are reported through the prompter, not passed on.
        writeBytesToFile(std::filesystem::path(*name), gridText(grid));
    } catch (const std::exception& e) {
        showError(e.what());
    }
}

void TFormCollocation::MenuCopySelectedLinesClick() {
    copyText(true);
}

void TFormCollocation::MenuCopyAllLinesClick() {
    copyText(false);
}

void TFormCollocation::MenuSaveSelectedLinesClick() {
    saveText(true);
}

void TFormCollocation::MenuSaveAllLinesClick() {
    saveText(false);
}

void TFormCollocation::MenuSaveAsHTMLClick() {
    TGridSnapshot grid;
    // HTML always takes all rows of the grid now shown.
    if (!snapshot(false, grid)) return;
    const auto name =
        m_prompter.saveFileName("Save As HTML", "", {{"HTML File (*.html)", "*.html"}});
    if (!name) return;
    THtmlLook look;
    look.title = kCaption;
    // The charset follows the lines' encoding: Shift JIS gives "shift_jis", UTF-8 gives "utf-8",
    // any other gives "iso-8859-1".
    look.charset = encoding() == TTextEncoding::ShiftJIS ? "shift_jis"
                   : encoding() == TTextEncoding::Utf8   ? "utf-8"
                                                         : "iso-8859-1";
    const QFont& font = activeGrid() == m_sheetGrid ? m_look.sheetFont : m_look.pictureFont;
    look.fontName = font.family().toStdString();
    look.fontSize = font.pointSize();
    look.headerFontName = m_look.headerFont.family().toStdString();
    look.headerFont = fromQColor(m_look.headerText);
    look.headerBackground = fromQColor(m_look.headerBackground);
    look.gridLine = fromQColor(m_look.gridLine);
    TBusyCursor wait;
    try {
        writeBytesToFile(std::filesystem::path(*name), gridHtml(grid, look));
    } catch (const std::exception& e) {
        showError(e.what());
    }
}

// Every error from a run, a save or an HTML export is shown through the prompter under the message
// caption.
void TFormCollocation::showError(const std::string& text) {
    m_prompter.inform(kMessageCaption, text, TMsgKind::Error);
}

}  // namespace corvex
