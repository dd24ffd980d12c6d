/*
 * A line edit that is a child of the view and is laid over it on demand. open() places it, clears
 * it and gives it the focus. Each edit the user makes calls search(), which asks the finder for a
 * row, makes that row current and scrolled into view, and through showFound() turns the text red
 * when nothing matched. Esc, Return or Enter hide the box and give the focus back to the view, and
 * most focus losses hide it too.
 */
#include "common/ui/IncrementalSearch.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

#include <algorithm>

namespace corvex {

TIncrementalSearch::TIncrementalSearch(QAbstractItemView* view, TFinder finder)
    : QLineEdit(view), m_view(view), m_finder(std::move(finder)) {
    setObjectName("IncrementalSearch");
    setClearButtonEnabled(false);
    hide();
    // textEdited is used, not textChanged, so the clear() in open() does not start a search.
    connect(this, &QLineEdit::textEdited, this, &TIncrementalSearch::search);
}

void TIncrementalSearch::open() {
    clear();
    showFound(true);
    int top = 2;
    if (auto* table = qobject_cast<QTableView*>(m_view))
        if (table->horizontalHeader()->isVisible()) top += table->horizontalHeader()->height();
    // The box is 160 pixels wide when the view allows it, else the view's width less 8, but never
    // narrower than 40. A view 100 wide gives 92, and one 30 wide gives 40.
    const int width = std::max(std::min(m_view->width() - 8, 160), 40);
    setGeometry(4, top, width, sizeHint().height());
    show();
    raise();
    setFocus(Qt::PopupFocusReason);
}

void TIncrementalSearch::search(const QString& text) {
    if (text.isEmpty() || !m_finder || !m_view->model()) {
        showFound(true);
        return;
    }
    const int row = m_finder(text);
    showFound(row >= 0);
    if (row < 0) return;
    QAbstractItemModel* model = m_view->model();
    // The first shown column: a grid may hide a leading one (the tick column).
    int column = 0;
    if (auto* table = qobject_cast<QTableView*>(m_view))
        while (column + 1 < model->columnCount() && table->isColumnHidden(column))
            ++column;
    const QModelIndex index = model->index(row, column);
    m_view->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(index);
}

void TIncrementalSearch::showFound(bool found) {
    m_found = found;
    setStyleSheet(found ? QString() : QStringLiteral("QLineEdit { color: red; }"));
}

void TIncrementalSearch::closeBox() {
    if (isHidden()) return;
    hide();
    m_view->setFocus(Qt::OtherFocusReason);
}

void TIncrementalSearch::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            closeBox();
            event->accept();
            return;
        default:
            QLineEdit::keyPressEvent(event);
    }
}

void TIncrementalSearch::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Focus lost to a popup, such as the edit's own context menu, keeps the box open. Any other
    // loss hides it without moving the focus back to the view.
    if (event->reason() != Qt::PopupFocusReason) hide();
}

}  // namespace corvex
