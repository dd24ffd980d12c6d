// The collocation view's additions beyond its grids: the association measure columns of the
// sheet (with the corpus word list they need and the help page that explains them), and the
// way from a count of either grid back to its lines in the main result.

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include "analysis/CorpusWordList.h"
#include "analysis/ui/CollocationSheetModel.h"
#include "analysis/ui/CorpusWordListSource.h"
#include "analysis/ui/FormCollocation.h"
#include "shell/DataModule1.h"
#include "shell/RegFiler.h"

// Resources of a static library must be pulled in by name, from the global namespace.
static void initAnalysisResources() {
    // Registers the resource set named analysis so that the measures help page can be found. It is
    // called from buildMeasures before the help button exists.
    Q_INIT_RESOURCE(analysis);
}

namespace corvex {

using TCol = TCollocationTable::TColumn;

// Needs the sheet model, both grids and the tool bar to be built already, since it uses all of
// them directly. The word list source it creates is parented to this view, which is how
// setWordListSource later recognises it as the view's own.
void TFormCollocation::buildMeasures() {
    initAnalysisResources();  // the help page
    m_wordList = new TCorpusWordListSource(m_doc, m_prompter, this);
    m_sheetModel->setMeasures(&m_measureValues);
    // Measure columns follow the table's own columns, so measure m sits at kColumnCount + m. Each
    // gets the same width.
    for (int m = 0; m < kMeasureCount; ++m)
        m_sheetGrid->setColumnWidth(measureColumn(static_cast<TMeasure>(m)), 78);

    // A checkable button of the tool strip: the edit menu keeps its own items.
    m_measuresAction = new QAction(QString::fromLatin1(kMeasuresItem), this);
    m_measuresAction->setObjectName("MenuShowMeasures");
    m_measuresAction->setCheckable(true);
    m_measuresAction->setToolTip(
        QStringLiteral("Show the association measures MI, MI3, T-score, log-likelihood and "
                       "logDice of the sheet"));
    // The lambda receives the action's new checked state, so a click toggles the measures through
    // the guard like every other command.
    connect(m_measuresAction, &QAction::triggered, this,
            [this](bool on) { m_guard.run([&] { showMeasures(on); }); });
    m_measuresButton = new QToolButton(m_toolBar);
    m_measuresButton->setObjectName("ButtonMeasures");
    m_measuresButton->setDefaultAction(m_measuresAction);
    m_measuresButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolBar->addWidget(m_measuresButton);
    // The item stays checked as stored; its columns come with the next sheet.
    m_measuresShown = m_settings.settings().collocationShowMeasures;
    m_measuresAction->setChecked(m_measuresShown);

    // Rare words make every measure unreliable (MI ranks a word seen once at the top): the
    // sheet with measures can leave out the rows seen fewer times in the windows.
    m_minFrequencyLabel = new QLabel(QStringLiteral(" Min. Freq. "), m_toolBar);
    m_minFrequency = new QSpinBox(m_toolBar);
    m_minFrequency->setObjectName("SpinMinFrequency");
    m_minFrequency->setRange(0, 999999);
    // At its minimum of 0 the box reads "All", which matches the rule that a minimum of 0 keeps
    // every row.
    m_minFrequency->setSpecialValueText(QStringLiteral("All"));
    m_minFrequency->setToolTip(
        QStringLiteral("With the measures: only the words that stand at least this often in the "
                       "keyword's windows (Total L + Total R)"));
    m_minFrequencyLabel->setToolTip(m_minFrequency->toolTip());
    m_minFrequencyLabel->setBuddy(m_minFrequency);
    // Every value change reapplies the filter, including changes made by setMinimumFrequency.
    connect(m_minFrequency, &QSpinBox::valueChanged, this,
            [this] { m_guard.run([this] { applyMinimumFrequency(); }); });
    m_toolBar->addWidget(m_minFrequencyLabel);
    m_toolBar->addWidget(m_minFrequency);
    // The box only means something while the measures are shown. applyMinimumFrequency keeps these
    // two flags in step afterwards.
    m_minFrequency->setEnabled(m_measuresShown);
    m_minFrequencyLabel->setEnabled(m_measuresShown);

    m_helpButton = new QToolButton(m_toolBar);
    m_helpButton->setObjectName("ButtonMeasuresHelp");
    m_helpButton->setText(QStringLiteral("Help"));
    m_helpButton->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    m_helpButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_helpButton->setToolTip(QStringLiteral("Association measures and the corpus word list"));
    connect(m_helpButton, &QToolButton::clicked, this,
            m_guard.slot(this, &TFormCollocation::ButtonHelpClick));
    m_toolBar->addWidget(m_helpButton);

    // The grid is captured so that drillDown can tell a sheet cell from a picture cell.
    for (QTableView* grid : {m_sheetGrid, m_pictureGrid})
        connect(grid, &QAbstractItemView::doubleClicked, this,
                [this, grid](const QModelIndex& i) { m_guard.run([&] { drillDown(grid, i); }); });
}

// A null source or the current source is ignored. The old source is deleted only when this view
// owns it, so a source shared by the main window survives. The new source is not reparented, so
// its owner keeps it.
void TFormCollocation::setWordListSource(TCorpusWordListSource* source) {
    if (!source || source == m_wordList) return;
    if (m_wordList && m_wordList->parent() == this) delete m_wordList;
    m_wordList = source;
}

// Does nothing until setHelp has supplied a handler.
void TFormCollocation::ButtonHelpClick() {
    if (m_help) m_help(kMeasuresHelpContext);
}

// The order matters. A measure sort is undone while its column still exists, then the columns
// change, then refreshMeasures applies the minimum frequency and fetches or clears the values. The
// setting is written only when the choice actually differs from the stored one.
void TFormCollocation::showMeasures(bool on) {
    m_measuresShown = on;
    m_measuresAction->setChecked(on);
    // Any sort column at or past kColumnCount is a measure column.
    if (!on && m_collocation.sheet().sortColumn() >= TCol::kColumnCount) {
        // A sort by a column no longer shown goes back to the sheet's own.
        sortSheetBy(TCol::ColTotal);
    }
    applySheetColumns();
    refreshMeasures();
    // Kept for the next start; a settings file that cannot be written is said after the
    // columns changed (the choice is written again at exit).
    if (m_settings.settings().collocationShowMeasures != on)
        m_settings.setBoolean(&TSettings::collocationShowMeasures, kMeasuresSetting, on,
                              TWriteWhen::Now);
}

void TFormCollocation::setMinimumFrequency(int minimum) {
    // The spin box signals only when its value changes, so setting the value it already holds
    // applies nothing.
    m_minFrequency->setValue(minimum);  // applied through its signal
}

// The effective minimum is the box's value while the measures are shown and 0 otherwise. For
// example, with the measures off and the box at 5, the table gets 0. When the table already has
// that minimum, nothing is reset and the selection stays where it is.
void TFormCollocation::applyMinimumFrequency() {
    m_minFrequency->setEnabled(m_measuresShown);
    m_minFrequencyLabel->setEnabled(m_measuresShown);
    TCollocationTable& table = m_collocation.sheet();
    const std::int64_t minimum = m_measuresShown ? m_minFrequency->value() : 0;
    if (table.minimumFrequency() == minimum) return;
    m_sheetModel->beginChange();
    table.setMinimumFrequency(minimum);
    m_sheetModel->endChange();
    // Filtering resets the model, so the first remaining row is selected again when there is one.
    if (m_sheetModel->rowCount() > 0) {
        m_sheetGrid->setCurrentIndex(m_sheetModel->index(0, TCol::ColWord));
        m_sheetGrid->selectRow(0);
    }
    m_sheetGrid->viewport()->update();
}

void TFormCollocation::refreshMeasures() {
    applyMinimumFrequency();
    // The generation is raised before anything else, so an answer still pending for an earlier
    // sheet is dropped even when this call clears the values instead of asking.
    const int generation = ++m_measureGeneration;
    if (!m_measuresShown || !m_collocation.sheet().isOpen()) {
        m_measureValues.clear();
        m_sheetModel->refreshMeasures();
        emit measuresUpdated();
        return;
    }
    // The answer may come later. Its callback carries this request's generation and runs through
    // the guard.
    m_wordList->request(this, encoding(), [this, generation](const TCorpusWordList* list) {
        m_guard.run([&] { applyMeasures(list, generation); });
    });
}

void TFormCollocation::applyMeasures(const TCorpusWordList* list, int generation) {
    // A sheet counted or closed since the request has measures of its own to come.
    if (generation != m_measureGeneration) return;
    if (!list) {
        // Stopped or failed: the columns go, as nothing can fill them. The stored choice stays.
        m_measuresShown = false;
        m_measuresAction->setChecked(false);
        applyMinimumFrequency();
        // The measure sort is dropped before the columns are hidden, as in showMeasures.
        if (m_collocation.sheet().sortColumn() >= TCol::kColumnCount) sortSheetBy(TCol::ColTotal);
        m_measureValues.clear();
        applySheetColumns();
        m_sheetModel->refreshMeasures();
        emit measuresUpdated();
        return;
    }
    const TCollocationTable& sheet = m_collocation.sheet();
    // The line count is taken from the sheet's counted lines when they are indexed. Otherwise it
    // comes from the lines source, and it is 0 when there is neither.
    const std::int64_t lines = !m_sheetLines.empty()
                                   ? static_cast<std::int64_t>(m_sheetLines.lineCount())
                                   : (m_lines ? m_lines->lineCount() : 0);
    m_measureValues.compute(sheet, lines, list->folded(encoding()));
    // A sheet sorted by a measure is re-sorted with the new scores, and that model change also
    // redraws the measure cells. Any other sheet only needs those cells refreshed.
    if (sheet.sortColumn() >= TCol::kColumnCount) {
        sortSheetByMeasure(sheet.sortColumn());
    } else {
        m_sheetModel->refreshMeasures();
    }
    emit measuresUpdated();
}

void TFormCollocation::sortSheetByMeasure(int column) {
    if (!TCollocationSheetModel::isMeasureColumn(column)) return;
    // The column is mapped back to its measure; for example, column kColumnCount + 2 gives measure
    // 2.
    const auto measure = static_cast<TMeasure>(column - TCol::kColumnCount);
    TCollocationTable& table = m_collocation.sheet();
    // The current row is remembered by id so that the same row can be selected again after the
    // sort. With no current row, the id is 0.
    const TCollocationRow* current = m_sheetModel->rowAt(m_sheetGrid->currentIndex().row());
    const std::int64_t currentId = current ? current->id : 0;
    m_sheetModel->beginChange();
    // A row with no computed measures gives an empty score to the table's sort.
    table.sortByScore(column, [this, measure](const TCollocationRow& row) {
        const TCollocationMeasures::TRowMeasures* m = m_measureValues.find(row.id);
        return m ? m->scores[measure] : std::optional<double>();
    });
    m_sheetModel->endChange();
    // Measure sorts are always shown as descending.
    m_sheetGrid->horizontalHeader()->setSortIndicator(column, Qt::DescendingOrder);
    for (int r = 0; r < m_sheetModel->rowCount(); ++r) {
        if (m_sheetModel->rowAt(r)->id == currentId) {
            m_sheetGrid->setCurrentIndex(m_sheetModel->index(r, TCol::ColWord));
            m_sheetGrid->selectRow(r);
            return;
        }
    }
    // When the remembered row is gone, the first row is selected instead.
    if (m_sheetModel->rowCount() > 0) {
        m_sheetGrid->setCurrentIndex(m_sheetModel->index(0, TCol::ColWord));
        m_sheetGrid->selectRow(0);
    }
}

// Measure columns take their text from the model; every other column takes it from the table.
std::string TFormCollocation::sheetCellText(const TCollocationRow& row, int column) const {
    if (TCollocationSheetModel::isMeasureColumn(column))
        return m_sheetModel->measureText(row, column);
    return m_collocation.sheet().cellText(row, column);
}

// --- From a count to its lines ---

std::vector<std::int64_t> TFormCollocation::sheetCellLines(int row, int column) const {
    const TCollocationRow* r = m_sheetModel->rowAt(row);
    // A row the model does not have yields no lines.
    if (!r) return {};
    // The column becomes the positions it counts within the sheet's range. A column that is not a
    // count gives no positions and therefore no lines.
    const std::vector<int> positions =
        TCountedLineIndex::sheetPositions(column, m_collocation.sheet().range());
    if (positions.empty()) return {};
    return m_sheetLines.linesOf(r->word, positions);
}

std::vector<std::int64_t> TFormCollocation::pictureCellLines(int row, int column) const {
    const std::vector<TPictureRow>& rows = m_collocation.picture().rows();
    // Only the columns after ColNo and before kColumnCount are positions. Any other row or column
    // yields no lines.
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size() || column <= TPictureTable::ColNo ||
        column >= TPictureTable::kColumnCount)
        return {};
    // The grid column is turned into the index of the cell within the row.
    const int position = TPictureTable::positionOf(column);
    const TPictureCell& cell =
        rows[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(position)];
    // An unfilled cell has no word, so it has no lines.
    if (!cell.filled) return {};
    return m_pictureLines.linesOf(cell.word, {position});
}

std::int64_t TFormCollocation::cellOccurrences(QTableView* grid, int row, int column) const {
    // Any grid other than the sheet is read as the picture. The checks mirror the line lookups,
    // and every case those lookups reject returns 0 here.
    if (grid == m_sheetGrid) {
        const TCollocationRow* r = m_sheetModel->rowAt(row);
        if (!r) return 0;
        return m_sheetLines.occurrences(
            r->word, TCountedLineIndex::sheetPositions(column, m_collocation.sheet().range()));
    }
    const std::vector<TPictureRow>& rows = m_collocation.picture().rows();
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size() || column <= TPictureTable::ColNo ||
        column >= TPictureTable::kColumnCount)
        return 0;
    const int position = TPictureTable::positionOf(column);
    const TPictureCell& cell =
        rows[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(position)];
    return cell.filled ? m_pictureLines.occurrences(cell.word, {position}) : 0;
}

void TFormCollocation::drillDown(QTableView* grid, const QModelIndex& index) {
    if (!index.isValid() || !m_selectLines) return;
    const std::vector<std::int64_t> ids = grid == m_sheetGrid
                                              ? sheetCellLines(index.row(), index.column())
                                              : pictureCellLines(index.row(), index.column());
    // The selector is called only when the cell has lines, so it never receives an empty list.
    if (!ids.empty()) m_selectLines(ids, cellOccurrences(grid, index.row(), index.column()));
}

}  // namespace corvex
