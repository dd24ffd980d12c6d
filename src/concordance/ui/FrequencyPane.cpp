/*
 * Builds the collapsible frequency pane, the first widget of the main result panel's splitter. It
 * holds a caption strip with a show/hide button, the frequency grid over a TFrequencyTable, a
 * footer and an incremental search. Showing the pane counts the panel's concordance lines by the
 * panel's primary sort key through refreshFrequency, and every change to the table is wrapped in
 * TModelChange so the model is reset around it. Menu items, header clicks, double-clicks and the
 * grid's key filter all run through the command guard. The pane's width is kept in m_width and in
 * the settings, and place applies that width to the splitter whenever the pane is shown or
 * collapsed and when the splitter is first shown.
 */
#include "concordance/ui/FrequencyPane.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "analysis/FrequencyField.h"
#include "common/Prompter.h"
#include "common/ui/BusyCursor.h"
#include "common/ui/GridFooter.h"
#include "common/ui/IncrementalSearch.h"
#include "common/ui/QtText.h"
#include "concordance/GridRules.h"
#include "concordance/ui/ConcordanceGridLines.h"
#include "concordance/ui/FrequencyLook.h"
#include "concordance/ui/FrequencyModel.h"
#include "concordance/ui/MDIMainResultPanel.h"
#include "shell/SettingsStore.h"

namespace corvex {

namespace {

using TCol = TFrequencyModel::TColumn;

constexpr const char* kMessageCaption = "corvex";
constexpr const char* kConfirmCaption = "Confirm";

// The views let go of the table's rows before it changes and read them again after, also when
// the change throws.
struct TModelChange {
    explicit TModelChange(TFrequencyModel* m) : model(m) { model->beginChange(); }
    ~TModelChange() { model->endChange(); }
    // Copying is deleted so that each beginChange is matched by exactly one endChange.
    TModelChange(const TModelChange&) = delete;
    TModelChange& operator=(const TModelChange&) = delete;
    TFrequencyModel* model;
};

}  // namespace

TFrequencyPane::TFrequencyPane(TMDIMainResultPanel& panel, TSettingsStore& settings,
                               TPrompter& prompter, QSplitter* splitter)
    : QWidget(splitter),
      m_panel(panel),
      m_settings(settings),
      m_prompter(prompter),
      m_guard(prompter),
      m_lines(std::make_unique<TConcordanceGridLines>(*panel.model())) {
    setObjectName("FrequencyPane");

    m_strip = new QWidget(this);
    m_strip->setObjectName("FrequencyCaption");
    m_strip->setFixedHeight(16);
    m_toggle = new QToolButton(m_strip);
    m_toggle->setObjectName("ButtonFrequency");
    m_toggle->setAutoRaise(true);
    m_toggle->setFixedSize(kCollapsedWidth - 2, 16);
    m_toggle->setToolTip(QStringLiteral("Frequency (Ctrl+F)"));
    connect(m_toggle, &QToolButton::clicked, this, [this] { m_guard.run([this] { toggle(); }); });
    m_title = new QLabel(QStringLiteral(" Frequency"), m_strip);
    auto* strip = new QHBoxLayout(m_strip);
    strip->setContentsMargins(1, 0, 0, 0);
    strip->setSpacing(2);
    strip->addWidget(m_toggle);
    strip->addWidget(m_title, 1);

    // The model reads m_table by reference, which is why every edit of m_table below is wrapped in
    // TModelChange.
    m_model = new TFrequencyModel(m_table, this);
    // The word column takes what the count column leaves, so both stay in the pane's width.
    m_grid = makeFrequencyGrid(this, "GridFrequency", m_model, TCol::ColCount, TCol::ColPattern,
                               {{TCol::ColPattern, kWordWidth}, {TCol::ColCount, kCountWidth}},
                               m_delegate);
    QHeaderView* header = m_grid->horizontalHeader();
    // Key events reach eventFilter before the grid sees them; that is where Ctrl+Alt+S and Delete
    // are taken.
    m_grid->installEventFilter(this);

    m_footer = new TGridFooter(
        m_grid,
        [this](int column) {
            // The footer asks for each column's text whenever it paints. The word column shows the
            // table's type footer, and the count column shows a footer computed from the current
            // selection.
            if (column == TCol::ColPattern) return QString::fromStdString(m_table.typeFooter());
            if (column == TCol::ColCount)
                return QString::fromStdString(m_table.countFooter(selectedEntries()));
            return QString();
        },
        this);
    // The typed text is turned into bytes in the model's encoding; the search returns the row of
    // the first entry starting with it, or -1 when there is none.
    m_search = new TIncrementalSearch(m_grid, [this](const QString& typed) {
        const auto found =
            m_table.findPrefix(fromQString(typed, m_model->encoding()), m_model->encoding());
        return found ? static_cast<int>(*found) : -1;
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_strip, 0, Qt::AlignTop);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_footer);

    buildMenu();
    // Header clicks sort through sortByColumn, because the view's own sorting is turned off.
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int section) { m_guard.run([&] { sortByColumn(section); }); });
    connect(m_grid, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { m_guard.run([&] { activateEntry(index.row()); }); });
    connect(m_grid, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& p) { m_menu->popup(m_grid->viewport()->mapToGlobal(p)); });
    // The count footer depends on the selection, so every selection change repaints the footer.
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, m_footer,
            qOverload<>(&QWidget::update));

    // Insertion at index 0 makes the pane the splitter's first widget, which place and
    // sizes().value(0) assume; stretch factor 0 leaves any resize growth to the other side.
    splitter->insertWidget(0, this);
    splitter->setStretchFactor(0, 0);
    // The splitter's first layout gives the pane the width of its size hint.
    splitter->installEventFilter(this);
    connect(splitter, &QSplitter::splitterMoved, this, [this] {
        // Only drags of a shown pane are recorded. Moves caused by place or applyShown happen
        // while m_placing is set, so a collapsed width is never stored as the user's width.
        if (!m_shown || m_placing) return;
        m_width = this->splitter()->sizes().value(0);
        m_settings.values().mainResultFrequencyViewWidth = m_width;
    });
    applyShown();
}

TFrequencyPane::~TFrequencyPane() = default;

void TFrequencyPane::buildMenu() {
    m_menu = new QMenu(this);
    m_menu->setObjectName("MenuFrequency");
    // Each item runs its member-function slot through the guard, and the action's object name is
    // what action() looks it up by.
    auto item = [this](const char* text, const char* name, void (TFrequencyPane::*slot)()) {
        QAction* a = m_menu->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this,
                [this, slot] { m_guard.run([&] { (this->*slot)(); }); });
        return a;
    };
    QAction* search = item("&Search Word ...", "MenuSearchWord", &TFrequencyPane::searchWord);
    search->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    search->setShortcutContext(Qt::WidgetShortcut);  // the grid's key filter runs it
    m_menu->addSeparator();
    item("Copy &Seleted Items", "MenuCopySelectedItems", &TFrequencyPane::copySelectedItems);
    item("Copy &All Items", "MenuCopyAllItems", &TFrequencyPane::copyAllItems);
    m_menu->addSeparator();
    item("Select Associated Concordance Lines", "MenuSelectAssociated",
         &TFrequencyPane::selectAssociatedLines);
    m_menu->addSeparator();
    QAction* count = m_menu->addAction(QStringLiteral("Count Words ..."));
    count->setObjectName("MenuCountWords");
    // Count Words only emits a signal, and only while commands are enabled, so it is not run
    // through the guard.
    connect(count, &QAction::triggered, this, [this] {
        if (m_commandsEnabled) emit countWordsRequested();
    });
}

QAction* TFrequencyPane::action(const char* name) const {
    // An unknown name finds no child and yields null.
    return m_menu->findChild<QAction*>(QString::fromLatin1(name));
}

QSplitter* TFrequencyPane::splitter() const {
    return qobject_cast<QSplitter*>(parentWidget());
}

// --- Shown or collapsed ---

void TFrequencyPane::setShown(bool shown) {
    // Focus is read before anything is hidden, so that it can be handed to the panel's grid
    // instead of being lost along with the hidden grid.
    const bool had = m_grid->hasFocus() || m_search->hasFocus();
    m_shown = shown;
    applyShown();
    if (!shown) {
        m_search->hide();
        if (had) m_panel.grid()->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_grid->setFocus(Qt::OtherFocusReason);
    // The empty pane is on screen before a long count starts.
    repaint();
    // Passing false counts only when the table reports that a refresh is needed.
    refreshFrequency(false);
}

void TFrequencyPane::applyShown() {
    // m_placing covers the visibility and width changes, so any splitter moves they cause are not
    // taken for a user drag.
    m_placing = true;
    m_grid->setVisible(m_shown);
    m_footer->setVisible(m_shown);
    m_title->setVisible(m_shown);
    m_toggle->setText(m_shown ? QStringLiteral("\u00ab") : QStringLiteral("\u00bb"));
    if (m_shown) {
        setMinimumWidth(kCollapsedWidth + 1);
        setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        // Collapsed, the pane is fixed at kCollapsedWidth so that only the strip's button shows;
        // shown, it is at least one pixel wider and has no upper bound.
        setFixedWidth(kCollapsedWidth);
    }
    m_placing = false;
    place();
}

void TFrequencyPane::place() {
    QSplitter* s = splitter();
    // Nothing is placed until the splitter and its second widget exist; eventFilter tries again
    // when the splitter is shown.
    if (!s || s->count() < 2) return;
    m_placing = true;
    // Handle 1 lies between the pane and the next widget; disabling it while the pane is collapsed
    // stops the pane being dragged wider.
    s->handle(1)->setEnabled(m_shown);
    int total = 0;
    for (int size : s->sizes())
        total += size;
    // Before the first layout the sizes may all be 0, so the splitter's width less one handle
    // serves as a floor: sizes {0, 0}, width 800 and a 5-pixel handle give 795, and a shown pane
    // with m_width 200 gets {200, 595}.
    total = std::max(total, s->width() - s->handleWidth());
    const int width = m_shown ? m_width : kCollapsedWidth;
    s->setSizes({width, std::max(total - width, 1)});
    m_placing = false;
}

void TFrequencyPane::reset() {
    {
        // The scope ends the model change before the header and visibility are updated below.
        TModelChange change(m_model);
        m_table.reset();
    }
    m_grid->horizontalHeader()->setSortIndicator(TCol::ColCount, Qt::DescendingOrder);
    if (m_shown) setShown(false);
    m_footer->update();
}

void TFrequencyPane::applySettings(const TSettings& s) {
    const TFrequencyLook look = TFrequencyLook::fromSettings(s);
    m_model->setLook(look);
    m_delegate->setLook(look);
    m_footer->setLook(look.countFont, look.countText, look.countBackground);
    m_grid->verticalHeader()->setDefaultSectionSize(
        std::max(QFontMetrics(look.wordFont).height(), QFontMetrics(look.countFont).height()) + 4);
    m_width = frequencyViewWidth(s.mainResultFrequencyViewWidth);
    // A collapsed pane only stores the new width; the width is applied the next time the pane is
    // shown.
    if (m_shown) applyShown();
    m_grid->viewport()->update();
}

void TFrequencyPane::setCommandsEnabled(bool on) {
    const bool was = m_commandsEnabled;
    m_commandsEnabled = on;
    for (const char* name : {"MenuSelectAssociated", "MenuCountWords"})
        action(name)->setEnabled(on);
    // Refreshes are skipped while commands are off, so turning them back on for a shown pane
    // brings its count up to date.
    if (on && !was && m_shown) refreshFrequency(false);
}

// --- RefreshFrequency ---

void TFrequencyPane::refreshFrequency(bool force) {
    if (!m_commandsEnabled) return;
    // The frequency is taken by the panel's first sort key; refreshNeeded decides from the lines,
    // that key and force whether anything must be computed again.
    const TSortKey primary = m_panel.sortKeys().key(0);
    const auto needed = m_table.refreshNeeded(*m_lines, primary, force);
    if (needed == TFrequencyTable::TRefresh::Nothing) return;
    TBusyCursor busy;
    try {
        // The model change ends before the catch block runs, so the views read the table again
        // even when refresh throws.
        TModelChange change(m_model);
        m_model->setEncoding(m_lines->encoding());
        m_table.refresh(*m_lines, primary, force);
    } catch (const std::exception& e) {
        // The pane is empty; the lines' own commands go on.
        m_footer->update();
        m_prompter.inform(kMessageCaption, e.what(), TMsgKind::Error);
        return;
    }
    // The first entry is selected only after a fresh count; other refresh results keep the current
    // selection.
    if (needed == TFrequencyTable::TRefresh::Counted) selectEntry(0);
    m_footer->update();
}

void TFrequencyPane::selectEntry(int row) {
    // Out-of-range rows, such as -1 on an empty table, are ignored.
    if (row < 0 || row >= m_model->rowCount()) return;
    const QModelIndex index = m_model->index(row, TCol::ColPattern);
    m_grid->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_grid->scrollTo(index);
}

std::vector<std::size_t> TFrequencyPane::selectedEntries() const {
    std::vector<std::size_t> rows;
    for (const QModelIndex& i : m_grid->selectionModel()->selectedRows())
        rows.push_back(static_cast<std::size_t>(i.row()));
    // Sorting ascending makes front() the topmost selected row and keeps copies and deletions in
    // display order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// --- Commands ---

void TFrequencyPane::searchWord() {
    if (!m_shown || !m_table.isOpen()) return;
    m_search->open();
}

void TFrequencyPane::copyText(const std::string& bytes) {
    // The clipboard text is decoded with the same encoding the grid displays.
    QGuiApplication::clipboard()->setText(toQString(bytes, m_model->encoding()));
}

void TFrequencyPane::copySelectedItems() {
    const std::vector<std::size_t> selected = selectedEntries();
    if (selected.empty()) return;
    copyText(m_table.copySelected(selected));
}

void TFrequencyPane::copyAllItems() {
    copyText(m_table.copyAll());
}

void TFrequencyPane::activateEntry(int row) {
    if (!m_commandsEnabled) return;
    // Jumping needs a primary sort key that has a frequency field; without one, a double-click
    // does nothing.
    const auto field = frequencyField(frequencyCode(m_panel.sortKeys().key(0)));
    if (!field || row < 0 || row >= m_model->rowCount()) return;
    const std::string word = m_table.displayRow(static_cast<std::size_t>(row)).pattern;
    const auto line = firstAssociatedLine(*m_lines, *field, word);
    m_panel.focusLineAtTop(line);
    // When no line matches, the panel is given the empty result and the pane returns to its first
    // entry.
    if (!line) selectEntry(0);
}

void TFrequencyPane::selectAssociatedLines() {
    if (!m_commandsEnabled) return;
    const auto field = frequencyField(frequencyCode(m_panel.sortKeys().key(0)));
    if (!field || m_table.display().empty()) return;
    std::vector<std::string> words;
    for (std::size_t p : selectedEntries())
        words.push_back(m_table.displayRow(p).pattern);
    TBusyCursor busy;
    m_panel.selectLines(associatedLines(*m_lines, *field, words));
}

void TFrequencyPane::sortByColumn(int column) {
    if (!m_table.isOpen()) return;
    {
        TModelChange change(m_model);
        // The count column sorts by count; any other section sorts by word, using the panel's sort
        // keys and the model's encoding.
        if (column == TCol::ColCount) {
            m_table.sortByCount();
        } else {
            m_table.sortByWord(m_panel.sortKeys(), m_model->encoding());
        }
    }
    // The indicator shows the sort just done: count descending, or word ascending.
    m_grid->horizontalHeader()->setSortIndicator(
        column == TCol::ColCount ? TCol::ColCount : TCol::ColPattern,
        column == TCol::ColCount ? Qt::DescendingOrder : Qt::AscendingOrder);
    selectEntry(0);
    m_footer->update();
}

void TFrequencyPane::deleteSelectedEntries() {
    const std::vector<std::size_t> selected = selectedEntries();
    if (selected.empty()) return;
    if (m_prompter.ask(kConfirmCaption, kDeleteEntries, TMsgKind::Confirmation,
                       {TAnswer::Yes, TAnswer::No}) != TAnswer::Yes)
        return;
    // After the deletion, the entry now at the first selected position is selected, or the last
    // entry if the deletion reached the end: deleting rows 3 to 5 of 6 leaves 3 rows, so row
    // min(3, 2) = 2 is selected.
    const int next = static_cast<int>(selected.front());
    {
        TModelChange change(m_model);
        m_table.deleteDisplayRows(selected);
    }
    selectEntry(std::min(next, m_model->rowCount() - 1));
    m_footer->update();
}

bool TFrequencyPane::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The splitter's Show is the first point at which its width is known, so the pane is placed
    // then.
    if (watched == splitter() && type == QEvent::Show) place();
    // ShortcutOverride is claimed too, so that a shortcut elsewhere cannot take the key first; the
    // command itself runs only on KeyPress.
    if (watched == m_grid && (type == QEvent::KeyPress || type == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only Ctrl, Alt and Shift are compared, so other modifier flags such as the keypad flag
        // do not prevent a match.
        const Qt::KeyboardModifiers m =
            key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        const bool search = key->key() == Qt::Key_S && m == (Qt::ControlModifier | Qt::AltModifier);
        // The grid's own delete: the panel's Delete (the lines) must not see it.
        const bool remove = key->key() == Qt::Key_Delete && m == Qt::NoModifier;
        if (search || remove) {
            if (type == QEvent::KeyPress)
                m_guard.run([&] { search ? searchWord() : deleteSelectedEntries(); });
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace corvex
