/*
 * Builds and drives the aggregate pane: three tool buttons, a frequency grid that shows a
 * TAggregateTable through TAggregateModel, a footer and an incremental search box. A count goes
 * from runCount to the dialog to count(), which runs the table over the set lines. Each change to
 * the table (count, filter, sort, marks, reset) happens inside a TModelChange, so the views drop
 * their rows and read them again. After each change, refreshFilterItems, selectItem or a footer
 * update brings the controls up to date. The query commands pass the chosen items and the last
 * successful request to the keyword query, then record those items in m_queryItems.
 */
#include "analysis/ui/AggregatePane.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "analysis/CollocationLines.h"
#include "analysis/ItemQueries.h"
#include "analysis/KeywordQuery.h"
#include "analysis/ui/AggregateModel.h"
#include "analysis/ui/FormAggregate.h"
#include "common/Prompter.h"
#include "common/ui/BusyCursor.h"
#include "common/ui/GridFooter.h"
#include "common/ui/IncrementalSearch.h"
#include "common/ui/QtText.h"
#include "concordance/ui/FrequencyLook.h"
#include "shell/SettingsStore.h"

namespace corvex {

namespace {

using TCol = TAggregateModel::TColumn;

constexpr const char* kMessageCaption = "corvex";
// Index i of this array and of kShowNames is read as TSheetFilter value i, so both arrays follow
// the enum's order and have as many entries as m_showItems (5).
constexpr const char* kShowItems[] = {"Show All", "Show Only Included Words",
                                      "Show Only Excluded Words", "Show All Except Included Words",
                                      "Show All Except Excluded Words"};
constexpr const char* kShowNames[] = {"MenuShowAll", "MenuShowOnlyIncludedWords",
                                      "MenuShowOnlyExcludedWords", "MenuShowAllExceptIncludedWords",
                                      "MenuShowAllExceptExcludedWords"};

// The views let go of the table's rows before it changes and read them again after, also when
// the change throws.
struct TModelChange {
    explicit TModelChange(TAggregateModel* m) : model(m) { model->beginChange(); }
    ~TModelChange() { model->endChange(); }
    TModelChange(const TModelChange&) = delete;
    TModelChange& operator=(const TModelChange&) = delete;
    TAggregateModel* model;
};

// An empty row list, so that a count with no lines set still runs, over zero lines.
const std::vector<THitRow> kNoRows;

}  // namespace

TAggregatePane::TAggregatePane(TSettingsStore& settings, TPrompter& prompter, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_prompter(prompter), m_guard(prompter) {
    setObjectName("AggregatePane");
    // The default runner shows the dialog modally; setDialogRunner replaces it.
    m_runDialog = [](TFormAggregate& dialog) { dialog.exec(); };

    buildButtons();
    // The model has to exist before the grid is made over it.
    m_model = new TAggregateModel(m_table, this);
    // The item column takes what the others leave.
    m_grid = makeFrequencyGrid(this, "GridAggregate", m_model, TCol::ColCount, TCol::ColPattern,
                               {{TCol::ColCheck, 24}, {TCol::ColCount, 80}}, m_delegate);
    QHeaderView* header = m_grid->horizontalHeader();
    // Key presses in the grid pass through eventFilter, which takes Ctrl+Alt+S for the search box.
    m_grid->installEventFilter(this);

    // The footer asks for each column's text when it paints. The tick column shows the number of
    // marked items, the item column shows "Type: " and the number of rows shown, and the count
    // column shows the table's total.
    m_footer = new TGridFooter(
        m_grid,
        [this](int column) {
            switch (column) {
                case TCol::ColCheck:
                    return QString::number(m_table.markedItems());
                case TCol::ColPattern:
                    return QStringLiteral("Type: ") +
                           QString::fromStdString(
                               formatCount(static_cast<std::int64_t>(m_table.display().size())));
                case TCol::ColCount:
                    return QString::fromStdString(formatCount(m_table.total()));
                default:
                    return QString();
            }
        },
        this);
    // The typed text is turned into bytes in the encoding of the last count's lines. The callback
    // returns the display row of the first item that starts with it, or -1 when there is none.
    m_search = new TIncrementalSearch(m_grid, [this](const QString& typed) {
        const auto found =
            m_table.findPrefix(fromQString(typed, m_model->encoding()), m_model->encoding());
        return found ? static_cast<int>(*found) : -1;
    });

    // This runs after buildButtons because it attaches the menus to m_menuButton and
    // m_queryButton. It also has to fill m_showItems before refreshFilterItems runs at the end of
    // the constructor.
    buildMenus();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_buttons);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_footer);

    connect(header, &QHeaderView::sectionClicked, this,
            [this](int section) { m_guard.run([&] { sortByColumn(section); }); });
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // A double click on a tick is two ticks, not a query.
        if (index.column() != TCol::ColCheck) m_guard.run([&] { activateItem(index.row()); });
    });
    connect(m_grid, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& p) { m_menu->popup(m_grid->viewport()->mapToGlobal(p)); });
    // The footer repaints on each selection change and each change of ticks.
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, m_footer,
            qOverload<>(&QWidget::update));
    connect(m_model, &TAggregateModel::marksChanged, m_footer, qOverload<>(&QWidget::update));
    // The table refuses a tick beyond its limit, and the user is told with the table's own
    // message.
    connect(m_model, &TAggregateModel::tooManyMarks, this, [this] {
        m_prompter.inform(kMessageCaption, TAggregateTable::kTooManyMarks, TMsgKind::Error);
    });
    // Without a count the check column has nothing to tick.
    m_grid->setColumnHidden(TCol::ColCheck, true);
    refreshFilterItems();
}

TAggregatePane::~TAggregatePane() = default;

void TAggregatePane::buildButtons() {
    m_buttons = new QWidget(this);
    m_buttons->setObjectName("AggregateButtons");
    auto button = [this](const char* name, QStyle::StandardPixmap icon, const char* hint) {
        auto* b = new QToolButton(m_buttons);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(style()->standardIcon(icon));
        // The hints are marked with QT_TRANSLATE_NOOP in this class's context, so tr translates
        // them here.
        b->setToolTip(tr(hint));
        b->setAutoRaise(true);
        return b;
    };
    m_countButton = button("ButtonCount", QStyle::SP_MediaPlay, kCountHint);
    m_menuButton = button("ButtonFrequencyMenu", QStyle::SP_FileDialogDetailedView, kMenuHint);
    m_queryButton = button("ButtonQueryMenu", QStyle::SP_FileDialogContentsView, kQueryMenuHint);
    // With InstantPopup, a press opens the menu at once, and these buttons have no click action of
    // their own.
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_queryButton->setPopupMode(QToolButton::InstantPopup);
    connect(m_countButton, &QToolButton::clicked, this,
            m_guard.slot(this, &TAggregatePane::runCount));
    auto* row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(2);
    row->addWidget(m_countButton);
    row->addWidget(m_menuButton);
    row->addWidget(m_queryButton);
    row->addStretch();
}

void TAggregatePane::buildMenus() {
    m_menu = new QMenu(this);
    m_menu->setObjectName("MenuFrequency");
    auto item = [this](QMenu* menu, const char* text, const char* name,
                       void (TAggregatePane::*slot)()) {
        QAction* a = menu->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, m_guard.slot(this, slot));
        return a;
    };
    QAction* search =
        item(m_menu, "&Search Word/Pattern ...", "MenuSearchWord", &TAggregatePane::searchItem);
    search->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    search->setShortcutContext(Qt::WidgetShortcut);  // the grid's key filter runs it
    m_menu->addSeparator();
    item(m_menu, "Copy &Selected Items", "MenuCopySelectedItems",
         &TAggregatePane::copySelectedItems);
    item(m_menu, "Copy &All Items", "MenuCopyAllItems", &TAggregatePane::copyAllItems);
    m_menu->addSeparator();
    // The group is exclusive, so checking one show item unchecks the others.
    m_showGroup = new QActionGroup(m_menu);
    for (std::size_t i = 0; i < m_showItems.size(); ++i) {
        QAction* a = m_menu->addAction(QString::fromLatin1(kShowItems[i]));
        a->setObjectName(QString::fromLatin1(kShowNames[i]));
        a->setCheckable(true);
        a->setActionGroup(m_showGroup);
        // Only "Show All" starts checked. refreshFilterItems later sets the checks and enabled
        // states from the table.
        a->setChecked(i == 0);
        const auto filter = static_cast<TSheetFilter>(i);
        connect(a, &QAction::triggered, this,
                [this, filter] { m_guard.run([&] { showOnly(filter); }); });
        m_showItems[i] = a;
    }
    m_menuButton->setMenu(m_menu);

    m_queryMenu = new QMenu(this);
    m_queryMenu->setObjectName("MenuQuerySupport");
    item(m_queryMenu, "New Query with Marked Items", "MenuNewQueryWithMarkedItems",
         &TAggregatePane::newQueryWithMarkedItems);
    item(m_queryMenu, "Add Marked Items to Query", "MenuAddMarkedItemsToQuery",
         &TAggregatePane::addMarkedItemsToQuery);
    item(m_queryMenu, "Clear All Marks", "MenuClearAllMarks", &TAggregatePane::clearAllMarks);
    m_queryButton->setMenu(m_queryMenu);
}

QAction* TAggregatePane::action(const char* name) const {
    const QString n = QString::fromLatin1(name);
    // Searches the frequency menu first, then the query menu. Returns nullptr when neither has an
    // action of that name.
    if (QAction* a = m_menu->findChild<QAction*>(n)) return a;
    return m_queryMenu->findChild<QAction*>(n);
}

void TAggregatePane::setLines(std::unique_ptr<TCollocationLines> lines) {
    // The pane owns the lines and drops any it held before.
    m_lines = std::move(lines);
}

void TAggregatePane::setKeywordQuery(TKeywordQuery* query) {
    // Not owned. A null pointer makes the query commands return without doing anything.
    m_query = query;
}

void TAggregatePane::reset() {
    // With m_counted false, recount does nothing until runCount succeeds again. m_request keeps
    // the last request.
    m_counted = false;
    m_queryItems.clear();
    {
        TModelChange change(m_model);
        m_table.reset();
    }
    // Puts the sort indicator back to count descending, as after each count.
    m_grid->horizontalHeader()->setSortIndicator(TCol::ColCount, Qt::DescendingOrder);
    refreshFilterItems();
    m_footer->update();
}

void TAggregatePane::applySettings(const TSettings& s) {
    const TFrequencyLook look = TFrequencyLook::fromSettings(s);
    m_model->setLook(look);
    m_delegate->setLook(look);
    m_footer->setLook(look.countFont, look.countText, look.countBackground);
    // Row height is the taller of the word and count fonts plus 4 pixels. For example, fonts 13
    // and 15 pixels high give rows of 19.
    m_grid->verticalHeader()->setDefaultSectionSize(
        std::max(QFontMetrics(look.wordFont).height(), QFontMetrics(look.countFont).height()) + 4);
    m_grid->viewport()->update();
}

void TAggregatePane::setMaximized(bool on) {
    m_maximized = on;
    m_grid->setVisible(on);
    m_footer->setVisible(on);
    // Restored, the pane shows only its buttons, so an open search box is closed as well.
    if (!on) m_search->hide();
}

// --- The count ---

void TAggregatePane::setCountEnabled(bool on) {
    m_countEnabled = on;
    m_countButton->setEnabled(on);
}

void TAggregatePane::runCount() {
    // Checked here as well as through the button, because the command can also be called directly.
    if (!m_countEnabled) return;
    TFormAggregate dialog(m_settings, m_prompter, this);
    m_runDialog(dialog);
    if (dialog.outcome() == TFormAggregate::TOutcome::Cancelled) return;
    // The request stands only once its count is made: the items shown and the queries made of
    // them are always of one request.
    TCountRequest next = m_request;
    // The dialog's choices are merged into a copy of the current request. A failed or refused
    // count leaves m_request and m_counted as they were.
    next.update(dialog.request());
    if (!count(next)) return;
    m_request = std::move(next);
    m_counted = true;
}

void TAggregatePane::recount() {
    if (!m_countEnabled || !m_counted) return;
    // The result is ignored: a failed recount keeps the request and the table's old items.
    count(m_request);
}

void TAggregatePane::linesDeleted() {
    // Acts only when lines are set, none of them remain and the table is open. The table is then
    // reset to empty.
    if (!m_lines || m_lines->lineCount() > 0 || !m_table.isOpen()) return;
    {
        TModelChange change(m_model);
        m_table.reset();
    }
    refreshFilterItems();
    m_footer->update();
}

bool TAggregatePane::count(const TCountRequest& request) {
    const TRowLines noLines(kNoRows);
    // Without lines, the count runs over the empty kNoRows.
    const TCollocationLines& lines =
        m_lines ? *m_lines : static_cast<const TCollocationLines&>(noLines);
    TBusyCursor busy;
    // An open table is put back to "Show All" before the run.
    if (m_table.isOpen()) showOnly(TSheetFilter::All);
    bool ran = false;
    try {
        // If the run throws, the change's destructor ends the model reset before the catch block
        // runs, so the views read the table again before the error is shown. The encoding is set
        // inside the change so rows are read in the encoding of the lines just counted.
        TModelChange change(m_model);
        m_model->setEncoding(lines.encoding());
        ran = m_table.run(request, lines, m_settings.programFolder());
    } catch (const std::exception& e) {
        // The table keeps what it held.
        m_footer->update();
        showError(e.what());
        return false;
    }
    // A run that returns false leaves the filter items, columns, selection and maximised state
    // untouched.
    if (!ran) return false;
    refreshFilterItems();
    // Ticks apply only to word counts, so the tick column is hidden after a pattern count.
    m_grid->setColumnHidden(TCol::ColCheck, m_table.kind() == TCountKind::Pattern);
    m_grid->horizontalHeader()->setSortIndicator(TCol::ColCount, Qt::DescendingOrder);
    selectItem(0);
    setMaximized(true);
    m_footer->update();
    emit counted();
    return true;
}

void TAggregatePane::refreshFilterItems() {
    for (std::size_t i = 0; i < m_showItems.size(); ++i) {
        const auto filter = static_cast<TSheetFilter>(i);
        // Each show item is enabled only where the table offers that filter, and checked only when
        // it is the table's current filter.
        m_showItems[i]->setEnabled(m_table.filterAvailable(filter));
        m_showItems[i]->setChecked(m_table.filter() == filter);
    }
}

void TAggregatePane::showOnly(TSheetFilter filter) {
    {
        TModelChange change(m_model);
        m_table.setFilter(filter);
    }
    // An item not taken (the table closed, the item unavailable) leaves the check where it was.
    refreshFilterItems();
    selectItem(0);
    m_footer->update();
}

void TAggregatePane::sortByColumn(int column) {
    if (!m_table.isOpen()) return;
    {
        TModelChange change(m_model);
        // The count column sorts by count, descending. Any other column, the tick column included,
        // sorts by item, ascending, and puts the indicator on the item column.
        if (column == TCol::ColCount) {
            m_table.sortByCount();
        } else {
            m_table.sortByPattern();
        }
    }
    m_grid->horizontalHeader()->setSortIndicator(
        column == TCol::ColCount ? TCol::ColCount : TCol::ColPattern,
        column == TCol::ColCount ? Qt::DescendingOrder : Qt::AscendingOrder);
    selectItem(0);
    m_footer->update();
}

void TAggregatePane::selectItem(int row) {
    // An out-of-range row does nothing; this covers row 0 of an empty table.
    if (row < 0 || row >= m_model->rowCount()) return;
    const QModelIndex index = m_model->index(row, TCol::ColPattern);
    // Selects the whole row, makes the item cell current and scrolls it into view.
    m_grid->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_grid->scrollTo(index);
}

std::vector<std::size_t> TAggregatePane::selectedItems() const {
    std::vector<std::size_t> rows;
    for (const QModelIndex& i : m_grid->selectionModel()->selectedRows())
        rows.push_back(static_cast<std::size_t>(i.row()));
    // Sorted ascending so copies follow the grid's order, not the order the rows were selected in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// --- Copies and the search box ---

void TAggregatePane::copyText(const std::string& bytes) {
    // The bytes are decoded with the model's encoding, which is that of the last count's lines.
    QGuiApplication::clipboard()->setText(toQString(bytes, m_model->encoding()));
}

void TAggregatePane::copySelectedItems() {
    const std::vector<std::size_t> selected = selectedItems();
    if (selected.empty() || !m_table.isOpen()) return;
    copyText(m_table.copySelected(selected));
}

void TAggregatePane::copyAllItems() {
    if (!m_table.isOpen()) return;
    copyText(m_table.copyAll());
}

void TAggregatePane::searchItem() {
    // The search box works only on the visible grid of an open table.
    if (!m_maximized || !m_table.isOpen()) return;
    m_search->open();
}

// --- Marks and queries ---

void TAggregatePane::clearAllMarks() {
    {
        // Inside a model change so every tick is redrawn unchecked. The footer then shows the new
        // count of ticks.
        TModelChange change(m_model);
        m_table.clearAllMarks();
    }
    m_footer->update();
}

void TAggregatePane::activateItem(int row) {
    if (!m_query || row < 0 || row >= m_model->rowCount()) return;
    const std::string item = m_table.displayRow(static_cast<std::size_t>(row)).pattern;
    m_query->setEncoding(m_model->encoding());
    // The query is made with the last successful request. Only a query that is defined replaces
    // m_queryItems, with this single item.
    if (m_query->defineFromItem(m_request, item)) {
        m_queryItems = {item};
        emit queryDefined(false);
    }
}

void TAggregatePane::newQueryWithMarkedItems() {
    queryFromMarkedItems(false);
}

void TAggregatePane::addMarkedItemsToQuery() {
    queryFromMarkedItems(true);
}

void TAggregatePane::queryFromMarkedItems(bool add) {
    if (!m_query) return;
    // The focused row's item goes along, or an empty string when there is no valid current row.
    const int focused = m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : -1;
    const std::string focusedItem =
        focused >= 0 && focused < m_model->rowCount()
            ? m_table.displayRow(static_cast<std::size_t>(focused)).pattern
            : std::string();
    m_query->setEncoding(m_model->encoding());
    std::vector<std::string> items = markedItems(m_table);
    // On success the marked items become m_queryItems, and the signal tells whether they were
    // added to the query or started a new one.
    if (m_query->defineFromMarkedItems(m_request, items, focusedItem, add)) {
        m_queryItems = std::move(items);
        emit queryDefined(add);
    }
}

void TAggregatePane::showError(const std::string& text) {
    m_prompter.inform(kMessageCaption, text, TMsgKind::Error);
}

bool TAggregatePane::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == m_grid && (type == QEvent::KeyPress || type == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only Ctrl, Alt and Shift are compared, so Ctrl+Alt+Shift+S does not match, while other
        // modifiers are ignored.
        const Qt::KeyboardModifiers m =
            key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        if (key->key() == Qt::Key_S && m == (Qt::ControlModifier | Qt::AltModifier)) {
            // Accepting the ShortcutOverride event keeps the key from being taken as a shortcut,
            // so it reaches the grid as a KeyPress. The search opens only on that KeyPress, once
            // per keystroke. Returning true stops the grid handling the key.
            if (type == QEvent::KeyPress) m_guard.run([this] { searchItem(); });
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace corvex
