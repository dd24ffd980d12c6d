/*
 * Selects a given set of hits in the result panel's grid. It first collects, in grid order, each
 * row whose hit ID is among those asked for. It then joins neighbouring rows into ranges and
 * applies them in one selection step. Finally it focuses and centres the first of those rows.
 */
#include "concordance/ui/HitLineSelection.h"

#include <QItemSelection>
#include <QItemSelectionModel>
#include <QTableView>

#include <unordered_set>

#include "concordance/ui/ConcordanceModel.h"
#include "concordance/ui/MDIMainResultPanel.h"

namespace corvex {

int selectHitLines(TMDIMainResultPanel& panel, const std::vector<std::int64_t>& hitIds) {
    TConcordanceModel* model = panel.model();
    QTableView* grid = panel.grid();
    // A closed model or an empty ID list selects nothing and leaves the grid untouched.
    if (!model || !model->isOpen() || hitIds.empty()) return 0;
    const std::unordered_set<std::int64_t> wanted(hitIds.begin(), hitIds.end());
    std::vector<int> rows;
    const int count = model->rowCount();
    // The scan stops once it has found as many rows as there are distinct IDs, because each hit
    // fills at most one row. A repeated ID in hitIds counts only once.
    for (int r = 0; r < count && rows.size() < wanted.size(); ++r)
        if (const THitRow* hit = model->hit(r); hit && wanted.count(hit->id)) rows.push_back(r);
    if (rows.empty()) return 0;

    // Runs of neighbouring rows as one range each.
    QItemSelection selection;
    const int lastColumn = model->columnCount() - 1;
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        // For example, rows 3, 4, 5 and 9 give two ranges: 3 to 5 and 9 to 9.
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        selection.select(model->index(rows[i], 0), model->index(rows[j], lastColumn));
        i = j + 1;
    }
    QItemSelectionModel* sm = grid->selectionModel();
    const QModelIndex first = model->index(rows.front(), TConcordanceModel::ColConcordanceLine);
    // NoUpdate moves the focus without touching the selection, which the next call then replaces
    // as a whole.
    sm->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    sm->select(selection, QItemSelectionModel::ClearAndSelect);
    grid->scrollTo(first, QAbstractItemView::PositionAtCenter);
    panel.refreshStatus();
    return static_cast<int>(rows.size());
}

bool showHitLine(TMDIMainResultPanel& panel, std::int64_t hitId) {
    // True only when that hit's line was found and selected.
    return selectHitLines(panel, {hitId}) == 1;
}

}  // namespace corvex
