/*
 * A table view for concordance lines that selects whole rows as ranges. Ctrl with Home, End, Up,
 * Down, PageUp or PageDown selects rows, and adding Shift extends the selection. A left press
 * records an anchor row unless m_allowed refuses. A drag then selects from the anchor to the row
 * under the pointer, or steps one row past the focused row when the pointer leaves the viewport
 * above or below. Release clears the anchor. commitOpenEditor writes back and closes an open cell
 * editor.
 */
#include "concordance/ui/ConcordanceGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace corvex {

TConcordanceGrid::TConcordanceGrid(QWidget* parent) : QTableView(parent) {}

void TConcordanceGrid::commitOpenEditor() {
    // No-op unless a cell editor is open.
    if (state() != QAbstractItemView::EditingState) return;
    // The editor belongs to the focused cell: editing starts there and moving the focus ends it.
    QWidget* editor = indexWidget(currentIndex());
    if (!editor) return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

QItemSelectionModel::SelectionFlags TConcordanceGrid::selectionCommand(const QModelIndex& index,
                                                                       const QEvent* event) const {
    if (event && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        const Qt::KeyboardModifiers m = key->modifiers();
        const bool moves = key->key() == Qt::Key_Home || key->key() == Qt::Key_End ||
                           key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
                           key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown;
        // Only Ctrl with a move key is changed: Shift extends from the current row, and without it
        // the selection is replaced. Both act on whole rows.
        if (moves && (m & Qt::ControlModifier))
            return (m & Qt::ShiftModifier ? QItemSelectionModel::SelectCurrent
                                          : QItemSelectionModel::ClearAndSelect) |
                   QItemSelectionModel::Rows;
    }
    return QTableView::selectionCommand(index, event);
}

void TConcordanceGrid::mousePressEvent(QMouseEvent* event) {
    // The base handler runs first so that currentIndex is the clicked cell before it is taken as
    // the anchor.
    QTableView::mousePressEvent(event);
    m_anchor = -1;
    // m_allowed is optional; when it is set and returns false, no anchor is kept and drags fall
    // back to the default behaviour.
    if (event->button() != Qt::LeftButton || (m_allowed && !m_allowed())) return;
    const QModelIndex current = currentIndex();
    if (current.isValid()) m_anchor = current.row();
}

void TConcordanceGrid::mouseMoveEvent(QMouseEvent* event) {
    // Default handling when no left button is held, there is no anchor or model, or a cell is
    // being edited.
    if (!(event->buttons() & Qt::LeftButton) || m_anchor < 0 || !model() ||
        state() == QAbstractItemView::EditingState) {
        QTableView::mouseMoveEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    const QRect area = viewport()->rect();
    // A pointer beside the viewport does nothing, so horizontal drags never change rows.
    if (p.x() < area.left() || p.x() > area.right()) return;
    const int focused = currentIndex().isValid() ? currentIndex().row() : m_anchor;
    int target = -1;
    // Above or below the viewport, each move event steps one row from the focused row.
    // selectRange's scrollTo then brings that row into view.
    if (p.y() < area.top()) {
        target = focused - 1;
    } else if (p.y() > area.bottom()) {
        target = focused + 1;
    } else {
        target = rowAt(p.y());
    }
    // Rows beyond either end are ignored, so a drag stops at the first or last row.
    if (target < 0 || target >= model()->rowCount()) return;
    selectRange(m_anchor, target);
}

void TConcordanceGrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) m_anchor = -1;
}

void TConcordanceGrid::selectRange(int anchor, int target) {
    QAbstractItemModel* m = model();
    if (!m || anchor < 0 || target < 0 || anchor >= m->rowCount() || target >= m->rowCount())
        return;
    QItemSelectionModel* sm = selectionModel();
    const int lastColumn = m->columnCount() - 1;
    // Read before the selection is replaced; an anchor that was not selected is left out of the
    // new range.
    const bool anchorSelected = sm->isRowSelected(anchor, {});
    QItemSelection range(m->index(std::min(anchor, target), 0),
                         m->index(std::max(anchor, target), lastColumn));
    if (!anchorSelected)
        range.merge(QItemSelection(m->index(anchor, 0), m->index(anchor, lastColumn)),
                    QItemSelectionModel::Deselect);
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    // Replaces any earlier selection. NoUpdate moves the focus to the target row in the focused
    // column without touching the selection just made.
    sm->select(range, QItemSelectionModel::ClearAndSelect);
    sm->setCurrentIndex(m->index(target, column), QItemSelectionModel::NoUpdate);
    scrollTo(m->index(target, column));
}

}  // namespace corvex
