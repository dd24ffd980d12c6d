#pragma once

#include <QTableView>

#include <functional>

namespace corvex {

// The concordance grid's view. Dragging with the left button selects the rows from the row
// focused at the press (the anchor) to the row under the pointer; above or below the rows, each
// move reaches one row further than the focused row, so dragging past an edge extends the range
// row by row while the grid scrolls. Rows selected before and outside the range are unselected;
// the anchor keeps its own state.
class TConcordanceGrid : public QTableView {
    Q_OBJECT
  public:
    explicit TConcordanceGrid(QWidget* parent = nullptr);

    // Asked at every press: false (a search running) leaves the mouse to the view's own rules.
    void setRangeSelectionAllowed(std::function<bool()> allowed) { m_allowed = std::move(allowed); }
    int anchorRow() const { return m_anchor; }

    // Selects anchor..target as a drag does, the target ending focused.
    void selectRange(int anchor, int target);

    // An open cell editor (a note being typed) stores what it holds and closes; the rows may
    // then change under it. Nothing happens while no editor is open.
    void commitOpenEditor();

  protected:
    // Moving with the keyboard selects the line moved to alone, Ctrl held or not (a Ctrl move
    // would otherwise leave the selection as it was, and the focused line joins it); Shift
    // extends the selection from the anchor, Ctrl held or not (Ctrl+Shift+Home selects up to the
    // first line).
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    std::function<bool()> m_allowed;
    int m_anchor = -1;
};

}  // namespace corvex
