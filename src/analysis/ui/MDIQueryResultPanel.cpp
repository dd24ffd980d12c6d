/*
 * Builds the query result panel on top of the main result panel: a vertical splitter puts the
 * query builder pane above the inherited side splitter, and the aggregate pane is inserted at the
 * left of that side splitter. Builder and aggregate signals run inside guard().run. They set the
 * run folder and encoding, close Query.dat before a run makes it anew, and afterwards open it in
 * m_table, which the grid reads through openTable. Word marks held by the keyword query are copied
 * into m_markMap, which the line delegate reads when it paints. Mark and Note edits and hit
 * deletions reach the main result panel by hit ID, and the builder height and pane width go to and
 * from the settings.
 */
#include "analysis/ui/MDIQueryResultPanel.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QShowEvent>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <string>
#include <system_error>

#include "analysis/CollocationLines.h"
#include "analysis/WordPositions.h"
#include "analysis/ui/AggregatePane.h"
#include "analysis/ui/QueryBuilder.h"
#include "analysis/ui/QueryBuilderPane.h"
#include "common/Prompter.h"
#include "common/ui/BusyCursor.h"
#include "common/ui/QtColor.h"
#include "concordance/ui/ConcordanceModel.h"
#include "concordance/ui/FormMark.h"
#include "concordance/ui/SortToolBar.h"
#include "engine/EngineErrors.h"
#include "search/ConceptExpander.h"
#include "shell/DocumentState.h"
#include "shell/QueryDocument.h"
#include "shell/SettingsStore.h"
#include "shell/TextRecord.h"

namespace corvex {

namespace fs = std::filesystem;

namespace {

using TCol = TConcordanceModel::TColumn;

constexpr const char* kMessageCaption = "corvex";
constexpr const char* kConfirmCaption = "Confirm";

// The field of a word position as the Mark Words dialog names it.
std::string positionField(int position) {
    // Gives the field names the Mark Words dialog uses; markWords inverts this mapping by scanning
    // every position.
    if (position == kPKIndex) return "PrimaryKeyword";
    return std::string("Collocate") + positionCaption(position);
}

}  // namespace

TMDIQueryResultPanel::TMDIQueryResultPanel(TSettingsStore& settings, TDocumentState& document,
                                           TPrompter& prompter, QWidget* parent)
    : TMDIMainResultPanel(settings, document, prompter, TConcordanceRole::QueryResult, parent) {
    // The default dialog starts with the settings' text encoding; markWords then sets the
    // document's encoding on it before it runs.
    m_markFactory = [this](QWidget* p) {
        auto dialog =
            std::make_unique<TFormMark>(settingsStore().programFolder(), this->prompter(), p);
        dialog->setTypedEncoding(settingsStore().textEncoding());
        return dialog;
    };
    // Runs the dialog modally; setMarkDialogRunner replaces this so a dialog can be answered
    // without showing it.
    m_runMarkDialog = [](TFormMark& dialog) { dialog.exec(); };
    // Values may name concepts of the program folder's dictionary, as a search's keywords do.
    m_query.setConceptDictionary(settings.programFolder(), prompter);

    // The builder above, the aggregate pane and the grid below it.
    m_builderSplitter = new QSplitter(Qt::Vertical, this);
    m_builderSplitter->setObjectName("SplitterQuery");
    m_builderSplitter->setChildrenCollapsible(false);
    m_builderSplitter->setOpaqueResize(false);  // laid out once, when the drag ends
    m_builderPane = new TQueryBuilderPane(m_query, prompter, m_builderSplitter);
    m_builderPane->setObjectName("QueryBuilderPane");
    m_builderPane->builder()->setEncodingSource([this] { return documentEncoding(); });
    m_builderSplitter->addWidget(m_builderPane);
    // The base panel's layout is taken to be a QVBoxLayout holding the side splitter. The side
    // splitter is moved into the new splitter at the same index, and stretch 1 on its slot gives
    // extra height to the grid rather than to the builder.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    const int at = layout->indexOf(sideSplitter());
    layout->removeWidget(sideSplitter());
    sideSplitter()->setParent(m_builderSplitter);
    m_builderSplitter->addWidget(sideSplitter());
    m_builderSplitter->setStretchFactor(1, 1);
    layout->insertWidget(at, m_builderSplitter, 1);

    // Index 0 with stretch 0 keeps the aggregate pane at the left and sends width changes to the
    // grid.
    m_aggregate = new TAggregatePane(settings, prompter, sideSplitter());
    m_aggregate->setObjectName("AggregatePane");
    m_aggregate->setKeywordQuery(&m_query);
    sideSplitter()->insertWidget(0, m_aggregate);
    sideSplitter()->setStretchFactor(0, 0);
    sideSplitter()->setStretchFactor(1, 1);
    // Starts restored, at the pane's minimum hint width.
    setPaneMaximized(false);

    sortToolBar()->setMarkButtonVisible(true);
    lineDelegate()->setWordMarks(&m_markMap);

    // "preparing" sets the run folder and encoding. "aboutToRun" closes the grid and Query.dat so
    // the run can write the file again.
    connect(m_builderPane, &TQueryBuilderPane::preparing, this,
            [this] { guard().run([this] { prepareQuery(); }); });
    connect(m_builderPane, &TQueryBuilderPane::aboutToRun, this,
            [this] { guard().run([this] { releaseTable(); }); });
    // The strip grows with its rows (up to half the panel, then it scrolls).
    connect(m_builderPane->builder(), &TQueryBuilder::rowsChanged, this, [this] { fitBuilder(); });
    connect(m_builderPane, &TQueryBuilderPane::queryRun, this,
            [this](qint64 lines) { guard().run([&] { showQueryResult(lines); }); });
    connect(m_aggregate, &TAggregatePane::queryDefined, this,
            [this] { guard().run([this] { runDefinedQuery(); }); });
    connect(m_aggregate, &TAggregatePane::counted, this, [this] {
        guard().run([this] {
            // Marked items join the conditions: these first become the counted document's bytes.
            builder()->followEncoding();
            setPaneMaximized(true);
        });
    });
    connect(sortToolBar(), &TSortToolBar::markWordsRequested, this,
            [this] { guard().run([this] { markWords(); }); });
    connect(model(), &TConcordanceModel::hitEdited, this,
            [this](int column, qint64 id) { guard().run([&] { postEdit(column, id); }); });
    // Only a maximised pane's width is remembered, so the narrow restored width never replaces the
    // width storeSettings writes.
    connect(sideSplitter(), &QSplitter::splitterMoved, this, [this] {
        if (m_aggregate->isMaximized()) m_paneWidth = sideSplitter()->sizes().value(0);
    });
    // The grid and the context view take the mode's heights again in the height they are left.
    connect(m_builderSplitter, &QSplitter::splitterMoved, this, [this](int pos) {
        // The user's drag becomes the floor that fitBuilder never goes below.
        m_builderTop = pos;
        if (model()->isOpen()) setLayoutMode(layoutMode());
    });
}

TMDIQueryResultPanel::~TMDIQueryResultPanel() {
    // The grid lets go of the table before the table goes.
    model()->close();
}

TQueryBuilder* TMDIQueryResultPanel::builder() const {
    return m_builderPane->builder();
}

void TMDIQueryResultPanel::setMainResultPanel(TMDIMainResultPanel* panel) {
    // Drops every connection of the previous main panel to this one, so its deletions no longer
    // empty the aggregate pane.
    if (m_main) disconnect(m_main, nullptr, this, nullptr);
    m_main = panel;
    if (m_main)
        connect(m_main, &TMDIMainResultPanel::linesDeleted, this,
                [this] { m_aggregate->linesDeleted(); });
}

void TMDIQueryResultPanel::setLines(std::unique_ptr<TCollocationLines> lines) {
    m_aggregate->setLines(std::move(lines));
}

// --- Life ---

void TMDIQueryResultPanel::resetOnClose() {
    TMDIMainResultPanel::resetOnClose();
    // Status panel 3 is cleared along with the table, the query's table, the marks and the
    // aggregate pane.
    setStatusText(3, QString());
    m_table.close();
    m_query.closeTable();
    m_markMap.clear();
    m_aggregate->reset();
}

void TMDIQueryResultPanel::setCommandsEnabled(bool on) {
    TMDIMainResultPanel::setCommandsEnabled(on);
    m_aggregate->setCountEnabled(on);
    m_builderPane->runButton()->setEnabled(on);
}

bool TMDIQueryResultPanel::keysAvailable() const {
    // Keys only apply when a table is open and has at least one row.
    return model()->isOpen() && model()->rowCount() > 0;
}

int TMDIQueryResultPanel::heightAboveGrid() const {
    // The builder strip plus the splitter handle lies between the panel top and the grid.
    return m_builderPane->height() + m_builderSplitter->handleWidth();
}

void TMDIQueryResultPanel::showEvent(QShowEvent* event) {
    TMDIMainResultPanel::showEvent(event);
    fitBuilder();
    const int width = settingsStore().settings().queryResultConcordanceLineWidth;
    // The stored column width is applied only when it is positive and a table is open.
    if (width > 0 && model()->isOpen())
        grid()->horizontalHeader()->resizeSection(TCol::ColConcordanceLine, width);
}

// --- Queries ---

void TMDIQueryResultPanel::countWords() {
    m_query.setRunFolder(document().runFolder().runFolder());
    m_aggregate->runCount();
}

bool TMDIQueryResultPanel::runQuery() {
    m_query.setRunFolder(document().runFolder().runFolder());
    return m_builderPane->runQuery();
}

void TMDIQueryResultPanel::prepareQuery() {
    m_query.setRunFolder(document().runFolder().runFolder());
    // Values are folded as the document's text is: a UTF-8 result by characters.
    m_query.setEncoding(documentEncoding());
}

void TMDIQueryResultPanel::releaseTable() {
    model()->close();
    m_table.close();
    m_markMap.clear();
}

// The builder shows the defined query first, and run folder and encoding are set before prepare.
void TMDIQueryResultPanel::runDefinedQuery() {
    m_builderPane->showQuery();
    prepareQuery();
    try {
        // What would stop the run stops it before the grid lets go of the last result.
        m_query.prepare();
    } catch (const ECptDicTranslator&) {
        return;  // the dictionary has shown its message
    } catch (const std::exception& e) {
        prompter().inform(kMessageCaption, e.what(), TMsgKind::Error);
        return;
    }
    // Reached only when prepare succeeded, so a failing prepare leaves the last result in the
    // grid.
    releaseTable();
    std::int64_t lines = 0;
    {
        TBusyCursor busy;
        try {
            lines = m_query.runDefined(m_aggregate->request(), m_aggregate->queryItems());
        } catch (const ECptDicTranslator&) {
            // The table is already released here, so the grid stays empty.
            return;  // the dictionary has shown its message
        } catch (const std::exception& e) {
            prompter().inform(kMessageCaption, e.what(), TMsgKind::Error);
            // -1 marks a failed run; showQueryResult then reports 0 lines but still opens the
            // table the run left.
            lines = -1;
        }
    }
    // After an SQL error Query.dat holds the empty table the run made.
    showQueryResult(lines < 0 ? 0 : lines);
}

void TMDIQueryResultPanel::showQueryResult(std::int64_t lines) {
    const fs::path file = document().runFolder().runFolder() / TQueryTable::kFileName;
    std::error_code ec;
    // With no Query.dat the grid stays as releaseTable left it.
    if (!fs::is_regular_file(file, ec)) return;
    try {
        m_table.openTable(file, TQueryTable::kTableName);
        openTable(m_table);
        // A query's lines are read once: the status then tells the focused line among them.
        setLoadAllRecords(true);
    } catch (const std::exception& e) {
        // Both the model and the table are closed, so the grid never keeps a half-opened table.
        model()->close();
        m_table.close();
        prompter().inform(kMessageCaption, e.what(), TMsgKind::Error);
        return;
    }
    // Sort keys, marks and the marked count are set for the new table before row 0 is focused and
    // the split layout is shown; status panel 0 gets the run's line count.
    resetSortKeys();
    refreshWordMarks();
    refreshMarkedCount();
    if (model()->rowCount() > 0) focusRow(0);
    setLayoutMode(TLayoutMode::Split);
    setStatusText(0, TQueryBuilderPane::lineStatusText(lines));
    grid()->setFocus(Qt::OtherFocusReason);
}

void TMDIQueryResultPanel::refreshWordMarks() {
    m_markMap.clear();
    // Keyed by result ID; a later mark row for the same ID replaces an earlier one.
    for (const TMarkWord& w : m_query.wordMarks().rows())
        m_markMap[w.resultId] = TWordMarkSpot{w.markWordPos, w.markStartPos};
    // The delegate's cache is cleared and the viewport repainted, so lines are drawn with the new
    // mark spots.
    lineDelegate()->clearCache();
    grid()->viewport()->update();
}

void TMDIQueryResultPanel::markWords() {
    if (!model()->isOpen()) return;
    std::unique_ptr<TFormMark> dialog = m_markFactory(this);
    // The word typed becomes bytes of the lines it marks.
    dialog->setTypedEncoding(documentEncoding());
    // Turns a field name back into its position by comparing it with positionField of each index;
    // an unknown name gives -1.
    dialog->setColumnMapping([](std::string_view field) {
        for (int p = 0; p < kPositionCount; ++p)
            if (field == positionField(p)) return p;
        return -1;
    });
    m_runMarkDialog(*dialog);
    const TFormMark::TResult& r = dialog->result();
    if (!r.marked) return;
    std::vector<int> positions;
    for (const TMarkSlot& slot : r.columns)
        if (slot.wordColumn >= 0) positions.push_back(slot.wordColumn);
    // As a word the pattern is anchored: "run" becomes "^run$", which matches "run" but not
    // "running".
    const std::string pattern = r.asWord ? "^" + r.word + "$" : r.word;
    TBusyCursor busy;
    m_query.setEncoding(documentEncoding());
    try {
        m_query.markWords(positions, pattern, r.caseInsensitive);
    } catch (const std::exception& e) {
        prompter().inform(kMessageCaption, e.what(), TMsgKind::Error);
    }
    // Runs even after an error, so the map matches whatever marks the query now holds.
    refreshWordMarks();
}

// --- Edits reach the main result ---

void TMDIQueryResultPanel::postEdit(int column, std::int64_t id) {
    // Without a main panel the edit stays in Query.dat only. Only the Mark and Note columns are
    // forwarded, with the values the row now holds.
    if (!m_main) return;
    const std::optional<int> row = model()->rowOfId(id);
    const THitRow* hit = row ? model()->hit(*row) : nullptr;
    if (!hit) return;
    if (column == TCol::ColMark)
        m_main->setHitMark(id, hit->mark);
    else if (column == TCol::ColNote)
        m_main->setHitNote(id, hit->userNote);
}

void TMDIQueryResultPanel::deleteSelectedLinesFromMainResult() {
    // An open editor is committed first, so an edit in progress is written before the rows are
    // read.
    concordanceGrid()->commitOpenEditor();
    if (!resultShown()) return;
    std::vector<std::int64_t> ids;
    for (int r : selectedRows())
        if (const THitRow* h = model()->hit(r)) ids.push_back(h->id);
    deleteFromMainResult(ids);
}

void TMDIQueryResultPanel::deleteAllLinesFromMainResult() {
    concordanceGrid()->commitOpenEditor();
    if (!resultShown()) return;
    std::vector<std::int64_t> ids;
    // Takes every row of Query.dat, not only the selected ones.
    for (const THitRow& r : m_table.rows())
        ids.push_back(r.id);
    deleteFromMainResult(ids);
}

void TMDIQueryResultPanel::deleteFromMainResult(const std::vector<std::int64_t>& ids) {
    if (ids.empty() || !m_main) return;
    // The question is asked only when confirmation is on; any answer but Yes cancels.
    if (confirmBeforeDeletion() &&
        prompter().ask(kConfirmCaption, kDeleteMainResultQuestion, TMsgKind::Confirmation,
                       {TAnswer::Yes, TAnswer::No}) != TAnswer::Yes)
        return;
    TBusyCursor busy;
    // The main result deletes its hits and says so: its frequency pane, status panels, the
    // document's line count and changed flag follow there.
    m_main->deleteHits(ids);
    // Afterwards the grid is repainted, and the marked count, the status and the aggregate counts
    // are brought up to date.
    grid()->viewport()->update();
    refreshMarkedCount();
    refreshStatus();
    m_aggregate->recount();
}

// --- Save as CVX File ---

void TMDIQueryResultPanel::saveAsCvxFile() {
    if (!resultShown()) return;
    TDocumentState& doc = document();
    // A "temp" folder in the run folder must exist before the save; if it cannot be made, the save
    // stops with a message.
    const fs::path temp = doc.runFolder().runFolder() / "temp";
    std::error_code ec;
    fs::create_directories(temp, ec);
    if (!fs::is_directory(temp, ec)) {
        prompter().inform(kMessageCaption, "Cannot create the folder " + temp.string(),
                          TMsgKind::Error);
        return;
    }
    const auto name = prompter().saveFileName(
        "Save as CVX File", settingsStore().cvxFolder().string(), {{"CVX File (*.cvx)", "*.cvx"}});
    if (!name) {
        // The error_code form of remove reports failure instead of throwing.
        fs::remove(temp, ec);
        return;
    }
    fs::path target(*name);
    // A name without an extension gets ".cvx": "result" becomes "result.cvx", while "result.txt"
    // stays as typed.
    if (target.extension().empty()) target += ".cvx";
    TBusyCursor busy;
    concordanceGrid()->commitOpenEditor();
    try {
        std::int64_t open = 0;
        // The document's hit count is passed along, or 0 when its hit table is closed.
        if (doc.hitTable().isOpen()) open = doc.hitTable().recordCount();
        saveQueryDocument(doc.runFolder(), doc.documentInfo(), target,
                          infoPathBytes(target.filename().string(), documentEncoding()), open);
    } catch (const std::exception& e) {
        prompter().inform(kMessageCaption, e.what(), TMsgKind::Error);
    }
}

// --- The aggregate pane ---

void TMDIQueryResultPanel::fitBuilder() {
    const QList<int> sizes = m_builderSplitter->sizes();
    if (sizes.size() < 2) return;
    const int total = sizes[0] + sizes[1];
    if (total <= 0 || !isVisible()) return;
    // Never lower than the user made it; as high as the rows want, up to half the panel.
    const int wanted = std::max(m_builderTop, std::min(m_builderPane->wantedHeight(), total / 2));
    // An unchanged height skips setSizes and the relayout that follows it.
    if (wanted == sizes[0]) return;
    m_builderSplitter->setSizes({wanted, total - wanted});
    if (model()->isOpen()) setLayoutMode(layoutMode());
}

void TMDIQueryResultPanel::toggleSidePane() {
    setPaneMaximized(!m_aggregate->isMaximized());
}

void TMDIQueryResultPanel::setPaneMaximized(bool on) {
    m_aggregate->setMaximized(on);
    // Width and remainder are kept at 1 or more. For example, width 800 with a maximised pane
    // width of 200 gives {200, 600}.
    const int total = std::max(sideSplitter()->width(), 1);
    const int width = on ? m_paneWidth : m_aggregate->minimumSizeHint().width();
    sideSplitter()->setSizes({width, std::max(total - width, 1)});
}

// --- Settings ---

void TMDIQueryResultPanel::applySettings() {
    TMDIMainResultPanel::applySettings();
    const TSettings& s = settingsStore().settings();
    // A stored width of 0 or less keeps the current width, which is 200 by default.
    if (s.queryResultFrequencyViewWidth > 0) m_paneWidth = s.queryResultFrequencyViewWidth;
    m_builderTop = s.queryHorizontalSplitterTop;
    if (m_builderTop > 0) {
        // The total is at least top + 1, so the grid keeps a pixel even before the splitter has a
        // height: height 0 and top 150 give {150, 1}.
        const int total = std::max(m_builderSplitter->height(), m_builderTop + 1);
        m_builderSplitter->setSizes({m_builderTop, total - m_builderTop});
    }
    applyQueryLook();
}

void TMDIQueryResultPanel::settingsChanged(const TSettingKey& key) {
    // A change of everything reapplies all settings, the base panel's included, and returns so the
    // base handler does not apply them a second time.
    if (key.isEverything()) {
        applySettings();
        return;
    }
    TMDIMainResultPanel::settingsChanged(key);
    // The builder and aggregate look is redone only for these sections or a change of the text
    // encoding.
    if (key.inSection("Query Panel") || key.inSection("Frequency View") || key.is("TextEncoding"))
        applyQueryLook();
}

void TMDIQueryResultPanel::applyQueryLook() {
    const TSettings& s = settingsStore().settings();
    m_aggregate->applySettings(s);
    // A font size of 0 or less falls back to 9.
    builder()->applyLook(QFont(QString::fromStdString(s.queryPanelFontName),
                               s.queryPanelFontSize > 0 ? s.queryPanelFontSize : 9),
                         toQColor(s.queryPanelFontColor), toQColor(s.queryPanelBackgroundColor));
    // Re-sizes the side splitter, since the new look can change the pane's minimum width.
    setPaneMaximized(m_aggregate->isMaximized());
}

void TMDIQueryResultPanel::storeSettings() {
    TMDIMainResultPanel::storeSettings();
    TSettings& s = settingsStore().values();
    s.queryResultFrequencyViewWidth = m_paneWidth;
    // The builder height is stored only when positive, so a strip never dragged leaves the stored
    // value as it was.
    if (m_builderTop > 0) s.queryHorizontalSplitterTop = m_builderTop;
}

}  // namespace corvex
