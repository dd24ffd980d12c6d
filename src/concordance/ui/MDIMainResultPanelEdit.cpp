// The main result panel's edit commands: marks and notes, selection, deletion of selected and
// duplicate lines, copy/save/print of the selected lines and the context report.

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelection>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>

#include <cstring>
#include <fstream>
#include <unordered_set>

#include "common/Prompter.h"
#include "common/ui/BusyCursor.h"
#include "common/ui/QtText.h"
#include "concordance/ContextReport.h"
#include "concordance/GridRules.h"
#include "concordance/LineDeletion.h"
#include "concordance/RowSorter.h"
#include "concordance/ui/ConcordanceLineDelegate.h"
#include "concordance/ui/ConcordanceModel.h"
#include "concordance/ui/ContextView.h"
#include "concordance/ui/FormContextReport.h"
#include "concordance/ui/FrequencyPane.h"
#include "concordance/ui/MDIMainResultPanel.h"
#include "concordance/ui/PreviewDelegate.h"
#include "concordance/ui/StringsPrinter.h"
#include "search/DeletionLog.h"
#include "shell/DocumentState.h"
#include "shell/SettingsStore.h"

namespace corvex {

namespace {

using TCol = TConcordanceModel::TColumn;

constexpr const char* kMessageCaption = "corvex";
constexpr const char* kConfirmCaption = "Confirm";
constexpr const char* kAreYouSure = "Are you sure?";

// One selection of whole rows, runs of neighbouring rows as one range.
QItemSelection rowSelection(const QAbstractItemModel& model, const std::vector<int>& rows) {
    QItemSelection selection;
    // The ranges span column 0 through the last column, so each range selects whole rows rather
    // than single cells.
    const int lastColumn = model.columnCount() - 1;
    // Runs of consecutive rows are merged only when the rows come in ascending order. For example,
    // rows {2,3,4,7} give two ranges, rows 2–4 and row 7. A repeated row such as {2,2} just adds
    // the same range twice.
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        selection.select(model.index(rows[i], 0), model.index(rows[j], lastColumn));
        i = j + 1;
    }
    return selection;
}

}  // namespace

QAction* TMDIMainResultPanel::editAction(const char* name) const {
    // The action is looked up by its object name among the edit menu's children. A name that
    // matches nothing gives null.
    return m_editMenu->findChild<QAction*>(QString::fromLatin1(name));
}

void TMDIMainResultPanel::tablesChanged() {
    // With no handler set, an edit of the hit table notifies nobody.
    if (m_tablesChanged) m_tablesChanged();
}

bool TMDIMainResultPanel::confirmBeforeDeletion() const {
    // The menu item's check state is the setting itself; no other field keeps it.
    return m_confirmDeletion->isChecked();
}

void TMDIMainResultPanel::setConfirmBeforeDeletion(bool on) {
    m_confirmDeletion->setChecked(on);
}

bool TMDIMainResultPanel::askDeletion() {
    // With the item unticked, every deletion goes ahead without a question. Otherwise only a Yes
    // answer lets it proceed.
    if (!confirmBeforeDeletion()) return true;
    return m_prompter.ask(kConfirmCaption, kAreYouSure, TMsgKind::Confirmation,
                          {TAnswer::Yes, TAnswer::No}) == TAnswer::Yes;
}

// --- Note View ---

void TMDIMainResultPanel::setNoteView(bool on) {
    // The preview height is applied only once the check state already matches `on`. So each change
    // reaches applyPreviewHeight once.
    if (m_viewNoteView->isChecked() != on) {
        m_viewNoteView->setChecked(on);  // comes back here through the toggle
        return;
    }
    applyPreviewHeight();
}

bool TMDIMainResultPanel::noteView() const {
    return m_viewNoteView->isChecked();
}

void TMDIMainResultPanel::applyPreviewHeight() {
    // The note line is as tall as the first preview delegate's font plus 4 pixels; for example, a
    // 16-pixel font gives 20. With note view off, or with no previews, 0 takes the line away.
    const int height = noteView() && !m_previews.empty()
                           ? QFontMetrics(m_previews.front()->previewFont()).height() + 4
                           : 0;
    for (TPreviewDelegate* p : m_previews)
        p->setPreviewHeight(height);
    // Each row's height includes the preview line, so row heights are recomputed before the
    // viewport is repainted.
    applyRowHeight();
    m_grid->viewport()->update();
}

// --- Selection ---

void TMDIMainResultPanel::selectMarkedLines() {
    if (!m_model->isOpen()) return;
    std::vector<int> rows;
    // Reading the marks can throw. The error is then shown and the selection stays as it was.
    try {
        rows = m_model->markedRows();
    } catch (const std::exception& e) {
        m_prompter.inform(kMessageCaption, e.what(), TMsgKind::Error);
        return;
    }
    QItemSelectionModel* sm = m_grid->selectionModel();
    if (rows.empty()) {
        // The focus stays where it was.
        sm->clearSelection();
    } else {
        // ClearAndSelect replaces any earlier selection. Setting the current index with NoUpdate
        // moves the focus to the last marked row without changing that selection.
        sm->select(rowSelection(*m_model, rows), QItemSelectionModel::ClearAndSelect);
        sm->setCurrentIndex(m_model->index(rows.back(), TCol::ColConcordanceLine),
                            QItemSelectionModel::NoUpdate);
        m_grid->scrollTo(m_model->index(rows.back(), TCol::ColConcordanceLine));
    }
    // The marked and selected counts on the status bar are recomputed after every selection change
    // made here.
    refreshStatus();
}

void TMDIMainResultPanel::selectAllLines() {
    if (!m_model->isOpen() || m_model->rowCount() == 0) return;
    // Selecting every row of a large table can take a while, hence the busy cursor.
    TBusyCursor busy;
    // m_selectingAll is true only while selectAll runs. selectLines raises it the same way around
    // its single selection.
    m_selectingAll = true;
    m_grid->selectAll();
    m_selectingAll = false;
    refreshStatus();
}

// --- Lines of the frequency pane's entries ---

std::vector<int> TMDIMainResultPanel::rowsOfLines(const std::vector<std::int64_t>& lines) const {
    // A line is the ordinal of a hit in grid order; group rows are no lines.
    std::vector<int> rows;
    // At most one row per line is found, so the size of lines bounds the result.
    rows.reserve(lines.size());
    std::size_t next = 0;
    std::int64_t ordinal = 0;
    // Requires lines in ascending order. Ordinals count hit rows only, so with group rows at 0 and
    // 3 and hits at 1, 2 and 4, lines {0,2} give rows {1,4}. The scan stops once every line is
    // used, and lines past the last hit find no row.
    for (int r = 0; r < m_model->rowCount() && next < lines.size(); ++r) {
        if (m_model->isGroupRow(r)) continue;
        // Lines below the current ordinal are skipped, such as a repeated line already matched or
        // a negative value. They never match a later row.
        while (next < lines.size() && lines[next] < ordinal)
            ++next;
        if (next < lines.size() && lines[next] == ordinal) {
            rows.push_back(r);
            ++next;
        }
        ++ordinal;
    }
    return rows;
}

void TMDIMainResultPanel::focusLineAtTop(std::optional<std::int64_t> line) {
    if (!m_model->isOpen()) return;
    QItemSelectionModel* sm = m_grid->selectionModel();
    const int focused = focusedRow();
    // Only the focused row is deselected; any other selected rows stay selected.
    if (focused >= 0)
        sm->select(m_model->index(focused, TCol::ColConcordanceLine),
                   QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    // With no line, or a line with no row, the deselection is all that happens.
    const std::vector<int> rows = line ? rowsOfLines({*line}) : std::vector<int>();
    if (!rows.empty()) {
        const QModelIndex index = m_model->index(rows.front(), TCol::ColConcordanceLine);
        // Select with Rows both moves the focus to the whole row and adds it to the selection.
        sm->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        m_grid->scrollTo(index, QAbstractItemView::PositionAtTop);
    }
    refreshStatus();
}

void TMDIMainResultPanel::selectLines(const std::vector<std::int64_t>& lines) {
    if (!m_model->isOpen()) return;
    const std::vector<int> rows = rowsOfLines(lines);
    QItemSelectionModel* sm = m_grid->selectionModel();
    // One selection for all rows; the context view waits until it stands.
    m_selectingAll = true;
    // The focus is set first with NoUpdate, so the one ClearAndSelect below makes up the whole
    // selection. With no rows, that call just clears the selection.
    if (!rows.empty())
        sm->setCurrentIndex(m_model->index(rows.back(), TCol::ColConcordanceLine),
                            QItemSelectionModel::NoUpdate);
    sm->select(rowSelection(*m_model, rows), QItemSelectionModel::ClearAndSelect);
    m_selectingAll = false;
    if (!rows.empty())
        m_grid->scrollTo(m_model->index(rows.front(), TCol::ColConcordanceLine),
                         QAbstractItemView::PositionAtTop);
    // The context view is refreshed once here, after the flag drops, instead of once per selection
    // step.
    refreshContext();
    refreshStatus();
}

// --- Deletion ---

void TMDIMainResultPanel::deleteSelectedLines() {
    // An open editor (a note being typed) is committed first, so its text is posted before rows
    // are taken away.
    m_grid->commitOpenEditor();
    if (!resultShown() || m_model->rowCount() == 0) return;
    const std::vector<int> rows = selectedRows();
    std::vector<std::int64_t> ids;
    ids.reserve(rows.size());
    for (int r : rows)
        if (const THitRow* h = m_model->hit(r)) ids.push_back(h->id);
    // Group rows are no hits: with only they selected there is nothing to delete or ask about.
    if (ids.empty()) return;
    if (!askDeletion()) return;
    TBusyCursor busy;

    // The mask is indexed by display row and passed to rowToFocusAfterDeletion to pick the row
    // that takes the focus.
    std::vector<bool> selected(static_cast<std::size_t>(m_model->rowCount()), false);
    for (int r : rows)
        selected[static_cast<std::size_t>(r)] = true;
    std::optional<std::int64_t> focusId;
    if (auto focus = rowToFocusAfterDeletion(selected)) {
        // A group row is no hit: the first hit after it that stays takes the focus.
        for (auto r = static_cast<int>(*focus); r < m_model->rowCount() && !focusId; ++r) {
            if (r > static_cast<int>(*focus) && selected[static_cast<std::size_t>(r)]) continue;
            if (const THitRow* h = m_model->hit(r)) focusId = h->id;
        }
    }
    // rowAt(0) is the row at the top of the viewport, so the view can scroll back to it after the
    // deletion.
    removeLines(ids, focusId, m_grid->rowAt(0));
}

void TMDIMainResultPanel::deleteMarkedLines() {
    m_grid->commitOpenEditor();
    if (!resultShown() || m_model->rowCount() == 0) return;
    // selectMarkedLines replaces the selection. With nothing marked it clears it, and
    // deleteSelectedLines then finds no IDs and returns without asking.
    selectMarkedLines();
    deleteSelectedLines();
}

void TMDIMainResultPanel::deleteDuplicateLines() {
    m_grid->commitOpenEditor();
    // hitCount rather than rowCount is checked, so a table with only group rows has nothing to
    // compare.
    if (!resultShown() || m_model->hitCount() == 0) return;
    if (!askDeletion()) return;
    TBusyCursor busy;
    // Duplicates are found over the in-memory rows. Loading them can take a while, so the status
    // text is painted before loading starts.
    if (!m_model->inMemory()) {
        showMainStatus(QString::fromLatin1(kPreparingForSorting));
        paintNow();
        setLoadAllRecords(true);
    }
    // The lines ordered by their text and ID, for this run only: the panel's keys stay.
    showMainStatus(QString::fromLatin1(kSorting));
    const std::vector<std::int64_t> ids = duplicateLineIds(
        m_model->rows(), m_keys.language(), m_keys.caseSensitive(), m_model->encoding());
    showMainStatus(QString());
    std::optional<std::int64_t> focusId;
    // The focused hit keeps the focus unless it is among the deleted. Otherwise removeLines falls
    // back to row 0.
    if (const THitRow* h = m_model->hit(focusedRow()))
        if (std::find(ids.begin(), ids.end(), h->id) == ids.end()) focusId = h->id;
    // sortByPrimaryKey below runs even when no duplicates were found.
    if (!ids.empty()) removeLines(ids, focusId, m_grid->rowAt(0));
    // Sorted again by the keys as they stand.
    sortByPrimaryKey();
}

bool TMDIMainResultPanel::canUndoDelete() const {
    const TDeletionLog* log = m_model->deletionLog();
    // The query result role never undoes. Undo is also refused while commands are off, with no
    // table open, or with an empty or missing deletion log.
    return m_role == TConcordanceRole::MainResult && log && m_commandsEnabled &&
           m_model->isOpen() && log->stepCount() > 0;
}

void TMDIMainResultPanel::refreshUndoItem() {
    if (m_undoDelete) m_undoDelete->setEnabled(canUndoDelete());
}

void TMDIMainResultPanel::undoDelete() {
    m_grid->commitOpenEditor();
    if (!canUndoDelete()) return;
    TBusyCursor busy;
    std::vector<std::int64_t> remap;
    // The IDs of the lines brought back are returned; an empty result leaves the panel untouched.
    const std::vector<std::int64_t> ids = m_model->restoreHits(&remap);
    if (ids.empty()) return;
    // Only the in-memory mode keeps a sorted order to rebuild. In streaming mode the rows stand in
    // table order.
    if (m_model->inMemory()) {
        // The lines back stand where the sort keys as they stand put them; with no sort key
        // that is their place in record order, where they were.
        showMainStatus(QString::fromLatin1(kSorting));
        m_sortedOrder = TRowSorter(m_keys, m_model->encoding()).sort(m_model->source());
        applyOrder();
        showMainStatus(QString());
    }
    if (m_frequency) m_frequency->refreshFrequency(true);
    // The first line back (in grid order) is focused and selected, and shown.
    const std::unordered_set<std::int64_t> back(ids.begin(), ids.end());
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const THitRow* h = m_model->hit(r);
        if (!h || !back.count(h->id)) continue;
        const QModelIndex index = m_model->index(r, TCol::ColConcordanceLine);
        m_grid->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_grid->scrollTo(index);
        break;
    }
    // The document's line count is kept in step with the table after the hits come back.
    m_doc.documentInfo().setEntry("Search Result", "Number of Lines",
                                  std::to_string(m_model->hitCount()));
    refreshMarkedCount();
    refreshStatus();
    refreshContext();
    tablesChanged();
    refreshUndoItem();
    emit linesDeleted();
}

void TMDIMainResultPanel::deleteHits(const std::vector<std::int64_t>& ids) {
    // No confirmation is asked here. The panel that deleted the lines has already done so.
    if (!m_model->isOpen() || ids.empty()) return;
    TBusyCursor busy;
    std::optional<std::int64_t> focusId;
    // The focused hit keeps the focus unless it is among the deleted ones.
    if (const THitRow* h = m_model->hit(focusedRow()))
        if (std::find(ids.begin(), ids.end(), h->id) == ids.end()) focusId = h->id;
    removeLines(ids, focusId, m_grid->rowAt(0));
}

bool TMDIMainResultPanel::setHitMark(std::int64_t id, bool mark) {
    // Gives false when no table is open; otherwise it passes on postMark's result.
    return m_model->isOpen() && m_model->postMark(id, mark);
}

bool TMDIMainResultPanel::setHitNote(std::int64_t id, const std::string& note) {
    // Gives false when no table is open; otherwise it passes on postNote's result.
    return m_model->isOpen() && m_model->postNote(id, note);
}

bool TMDIMainResultPanel::removeLines(const std::vector<std::int64_t>& ids,
                                      std::optional<std::int64_t> focusId, int topRow) {
    std::vector<std::int64_t> remap;
    // Nothing deleted (no hit among the rows, or the table refused): the rows keep their order
    // and the document stays as it was.
    if (!m_model->removeHits(ids, &remap)) return false;
    // remap maps each old row index to its new one, negative for deleted rows. For example, an
    // order of {2,0,1} with remap {0,-1,1} becomes {1,0}. Entries past the end of remap are
    // dropped.
    if (m_model->inMemory()) {
        std::vector<std::uint32_t> order;
        order.reserve(m_model->rows().size());
        for (std::uint32_t old : m_sortedOrder)
            if (old < remap.size() && remap[old] >= 0)
                order.push_back(static_cast<std::uint32_t>(remap[old]));
        m_sortedOrder = std::move(order);
        applyOrder();
    }
    // The frequency pane's counts were taken from the rows before the deletion, so they are
    // computed again.
    if (m_frequency) m_frequency->refreshFrequency(true);
    // topRow is -1 when the viewport showed no row, or past the end when the table shrank below
    // it. In both cases the scroll position is left alone.
    if (topRow >= 0 && topRow < m_model->rowCount())
        m_grid->scrollTo(m_model->index(topRow, TCol::ColConcordanceLine),
                         QAbstractItemView::PositionAtTop);
    // Row 0 takes the focus when no focus ID was given or its hit is no longer found.
    int row = m_model->rowCount() > 0 ? 0 : -1;
    if (focusId)
        if (auto found = m_model->rowOfId(*focusId)) row = *found;
    if (row >= 0)
        m_grid->selectionModel()->setCurrentIndex(
            m_model->index(row, TCol::ColConcordanceLine),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Only the main result writes its line count into the document info.
    if (m_role == TConcordanceRole::MainResult)
        m_doc.documentInfo().setEntry("Search Result", "Number of Lines",
                                      std::to_string(m_model->hitCount()));
    refreshMarkedCount();
    refreshStatus();
    tablesChanged();
    // With no rows left, the context view and the file panel would otherwise still show the last
    // focused hit.
    if (m_model->rowCount() == 0) {
        m_context->clear();
        setStatusText(3, QString());
    }
    refreshUndoItem();
    emit linesDeleted();
    return true;
}

// --- Copy, save and print ---

std::string TMDIMainResultPanel::outputBytes(TOutputStyle style, TOutputDestination target) const {
    const TSettings& s = m_settings.values();
    // The copy settings fix where the keyword stands and how long each line is. The rows come in
    // display order.
    TOutputText out(style, s.copyPrimaryKeywordPosition, s.copyLength, m_model->fileNameFormat(),
                    m_model->encoding(), target);
    for (int row : selectedRows()) {
        const THitRow* h = m_model->hit(row);
        if (!h) continue;  // group rows are no lines
        out.add({h->concordanceLine, m_model->filePath(h->fileId), h->lineNo});
    }
    return out.text();
}

void TMDIMainResultPanel::copyDefault() {
    runDefault(TAction::Copy);
}

void TMDIMainResultPanel::saveDefault() {
    runDefault(TAction::Save);
}

void TMDIMainResultPanel::printDefault() {
    runDefault(TAction::Print);
}

void TMDIMainResultPanel::runDefault(TAction action) {
    // The stored default format maps to a style, or to nothing for an unknown format.
    const auto style = outputStyleOfFormat(m_settings.values().defaultFormat);
    if (!style) return;
    // The serial-number choice of the default format is kept and carries over to later runOutput
    // calls.
    setSerialNumbers(style->serial);
    runOutput(action, style->variant);
}

void TMDIMainResultPanel::openOutputDialog() {
    if (!m_model->isOpen()) return;
    // The dialog is set up with "MainResult" or "Query" depending on the role, and runs modally.
    m_outputDialog->setup(m_role == TConcordanceRole::MainResult ? kTarget : "Query", this);
    m_outputDialog->exec();
}

void TMDIMainResultPanel::runOutput(TAction action, TOutputVariant variant) {
    // With no table open or no line selected, there is nothing to output.
    if (!m_model->isOpen() || selectedRows().empty()) return;
    const TOutputStyle style{variant, m_serialNumbers};
    if (action == TAction::Save) {
        // The file first: a cancelled dialog builds nothing.
        const auto name =
            m_prompter.saveFileName("Save As", "", {{"Plain Text", "*.txt"}, {"All", "*.*"}});
        if (!name) return;
        std::string bytes;
        {
            TBusyCursor busy;
            bytes = outputBytes(style, TOutputDestination::File);
        }
        // The file is written as raw bytes and any earlier content is truncated. Nothing is
        // written if opening fails.
        std::ofstream out(*name, std::ios::binary | std::ios::trunc);
        if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // A failed open or a failed write both end here, and the message adds errno's text.
        if (!out) {
            m_prompter.inform(kMessageCaption,
                              "Cannot create file \"" + *name + "\". " + std::strerror(errno),
                              TMsgKind::Error);
        }
        return;
    }
    std::string utf8;
    {
        TBusyCursor busy;
        utf8 = outputBytes(style, TOutputDestination::Unicode);
    }
    if (action == TAction::Copy) {
        // The clipboard gets the UTF-8 text converted to a QString.
        QGuiApplication::clipboard()->setText(QString::fromStdString(utf8));
        return;
    }
    printOutput(utf8);
}

void TMDIMainResultPanel::printOutput(const std::string& utf8) {
    const std::string& name = m_doc.cvx().name();
    // The printer's document name is the open document's display path, and it also goes to the
    // strings printer below.
    const QString documentName = QString::fromStdString(m_settings.displayPath(name));
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentName);
    // An injected setup replaces the print dialog; either one returning false cancels the print.
    if (m_printerSetup) {
        if (!m_printerSetup(printer, this)) return;
    } else {
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted) return;
    }
    QStringList lines;
    for (const std::string& line : TOutputText::splitLines(utf8))
        lines << QString::fromStdString(line);
    TBusyCursor busy;
    // The lines are printed in the grid's font, one output line per string.
    TStringsPrinter(m_lineDelegate->gridFont(), documentName).print(printer, lines, this);
}

// --- Context report ---

void TMDIMainResultPanel::contextReport() {
    if (!resultShown() || m_model->hitCount() == 0) return;
    // The scope is reset before each opening of the dialog.
    m_reportDialog->resetScope();
    if (m_reportDialog->exec() != QDialog::Accepted) return;

    TReportOptions options;
    options.type = m_reportDialog->reportType();
    // markIndex indexes kKeywordMarks directly, so the dialog must return an index within that
    // table.
    options.marks = kKeywordMarks[static_cast<std::size_t>(m_reportDialog->markIndex())];
    options.scope = m_reportDialog->scope();
    options.title = m_reportDialog->title().toStdString();
    options.encoding = m_model->encoding();
    const bool html = options.type == TReportType::Html;
    const auto name = m_prompter.saveFileNameWithFilter(
        "Context Report", "", {{"Plain Text", "*.txt"}, {"HTML File", "*.htm"}}, html ? 1 : 0);
    if (!name) return;

    const std::vector<int> rows = selectedRows();
    TBusyCursor busy;
    // The file panel is hidden while the progress gauge is shown, and both are restored on success
    // or on a write error.
    m_panels[3]->hide();
    setProgress(0);
    setProgressVisible(true);
    paintNow();
    try {
        TContextReport report(*name, options);
        int n = 1;
        int position = -1;
        for (int row : rows) {
            // The percentage is computed in 64 bits so n*100 cannot overflow. For example, with 3
            // rows the gauge reads 33, 66 and then 100.
            const int now = static_cast<int>(static_cast<std::int64_t>(n) * 100 /
                                             static_cast<std::int64_t>(rows.size()));
            // The gauge is repainted only when the whole percentage changes, not for every row.
            if (now != position) {
                position = now;
                setProgress(now);
                m_progress->repaint();
            }
            const THitRow* h = m_model->hit(row);
            if (!h || h->fileId == 0) continue;  // group rows and hits without a file
            TReportHit hit;
            hit.path = m_model->filePath(h->fileId);
            hit.lineNo = h->lineNo;
            hit.keywordBytePos = h->primaryKeywordBytePos;
            hit.primaryKeyword = h->primaryKeyword;
            report.addHit(hit);
            ++n;
        }
        // finish is called after the last hit is added. A write error during it is handled by the
        // same catch as the hits.
        report.finish();
    } catch (const EReportWrite& e) {
        // Only EReportWrite is caught. The gauge is hidden and the file panel shown again before
        // the message appears.
        setProgressVisible(false);
        m_panels[3]->show();
        m_prompter.inform(kMessageCaption, e.what(), TMsgKind::Error);
        return;
    }
    setProgressVisible(false);
    m_panels[3]->show();
}

}  // namespace corvex
