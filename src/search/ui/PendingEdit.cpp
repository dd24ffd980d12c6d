#include "search/ui/PendingEdit.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>

namespace corvex {

void postPendingEdit(QAbstractItemView* view) {
    if (!view) return;
    QWidget* editor = view->indexWidget(view->currentIndex());
    if (!editor) return;
    // commitData and closeEditor are the view's own slots for an editor that is done; calling
    // them is what pressing Enter in the editor does.
    QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
    QMetaObject::invokeMethod(
        view, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor),
        Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

}  // namespace corvex
