/*
 * Draws and edits the cells of the corpus grid. The kColFileFolderName column gets a line editor
 * with a folder action plus a painted folder button, kColScanBlock a two-item combo box,
 * kColSubfolder a centred check box, and kColIniFile a painted "..." button. paint draws these
 * buttons as pictures only. editorEvent turns a left click on the folder button into
 * folderButtonClicked and a click on the check box into a check-state toggle, using the same
 * buttonRect and checkRect geometry as paint so the hit area matches what is drawn. Other columns
 * fall through to QStyledItemDelegate.
 */
#include "search/ui/CorpusGridDelegate.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "search/ui/CorpusTableModel.h"

namespace corvex {

namespace {

// The view's own style is preferred, so cells paint as the widget does; with no widget the
// application style is used.
const QStyle* styleOf(const QStyleOptionViewItem& option) {
    return option.widget ? option.widget->style() : QApplication::style();
}

QIcon folderIcon(const QStyle* style) {
    return style->standardIcon(QStyle::SP_DirOpenIcon);
}

}  // namespace

// Example: a cell 22 pixels high spanning x 0..199 gives side 20 and a square at x 179..198, one
// pixel in from the top and right edges; qMax keeps a very short cell from giving a negative size.
QRect TCorpusGridDelegate::buttonRect(const QRect& cell) {
    const int side = qMax(0, cell.height() - 2);
    return QRect(cell.right() - side, cell.top() + 1, side, side);
}

// The style's indicator size, centred in the cell.
QRect TCorpusGridDelegate::checkRect(const QStyleOptionViewItem& option) {
    const QStyle* style = styleOf(option);
    const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget);
    const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &option, option.widget);
    QRect r(0, 0, w, h);
    r.moveCenter(option.rect.center());
    return r;
}

QWidget* TCorpusGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const {
    switch (index.column()) {
        case TCorpusTableModel::kColFileFolderName: {
            auto* edit = new QLineEdit(parent);
            edit->setFrame(false);
            QAction* choose =
                edit->addAction(folderIcon(edit->style()), QLineEdit::TrailingPosition);
            choose->setObjectName("ActionSelectCorpusFolder");
            choose->setToolTip(tr("Select Corpus Folder"));
            // The row is taken by value when the editor is made, so the signal names the row that
            // was being edited then.
            const int row = index.row();
            connect(choose, &QAction::triggered, this,
                    [this, row] { emit folderButtonClicked(row); });
            return edit;
        }
        case TCorpusTableModel::kColScanBlock: {
            auto* box = new QComboBox(parent);
            box->setFrame(false);
            // Only these two entries exist; setEditorData shows the first when the cell's text
            // matches neither.
            box->addItems({TCorpusTableModel::kSentence, TCorpusTableModel::kLogical});
            return box;
        }
        default: {
            QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
            // The frame is removed so the default editor fits the cell like the custom ones.
            if (auto* edit = qobject_cast<QLineEdit*>(editor)) edit->setFrame(false);
            return editor;
        }
    }
}

void TCorpusGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        const int i = box->findText(index.data(Qt::EditRole).toString());
        // A negative index means no entry matches, so the first entry is shown instead of an empty
        // box.
        box->setCurrentIndex(i < 0 ? 0 : i);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void TCorpusGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                       const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // The entry's text is stored rather than its index, so the model holds the same strings
        // the box lists.
        model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void TCorpusGridDelegate::paintButton(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QRect& rect, const QIcon& icon, const QString& text) {
    // Only a picture of a button: no widget exists for it, so any click on it has to be handled in
    // editorEvent.
    QStyleOptionButton button;
    button.rect = rect;
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    button.icon = icon;
    // The icon is inset by three pixels on each side of the button.
    button.iconSize = QSize(rect.width() - 6, rect.height() - 6);
    button.text = text;
    button.palette = option.palette;
    styleOf(option)->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
}

void TCorpusGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    switch (index.column()) {
        case TCorpusTableModel::kColFileFolderName: {
            const QRect button = buttonRect(option.rect);
            QStyleOptionViewItem text = option;
            // The text is painted in a cell narrowed to end just left of the button, so it never
            // runs under it.
            text.rect.setRight(button.left() - 1);
            QStyledItemDelegate::paint(painter, text, index);
            // The strip under the button still belongs to the cell's background.
            QStyleOptionViewItem strip = option;
            strip.rect.setLeft(button.left());
            // initStyleOption takes the background and selection from the model; the text is
            // cleared so that only the panel is drawn.
            initStyleOption(&strip, index);
            strip.text.clear();
            styleOf(option)->drawPrimitive(QStyle::PE_PanelItemViewItem, &strip, painter,
                                           option.widget);
            // The button is drawn last, so it sits on top of the strip.
            paintButton(painter, option, button, folderIcon(styleOf(option)), {});
            return;
        }
        case TCorpusTableModel::kColSubfolder: {
            QStyleOptionViewItem cell = option;
            initStyleOption(&cell, index);
            // The cell is drawn as a bare panel, without its text or check indicator; the box is
            // drawn on its own at checkRect.
            cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
            cell.text.clear();
            const QStyle* style = styleOf(option);
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, option.widget);
            QStyleOptionViewItem check = option;
            check.rect = checkRect(option);
            // Focus is taken off the box because the focus frame is drawn around the whole cell
            // below.
            check.state = check.state & ~QStyle::State_HasFocus;
            // Only Qt::Checked is drawn as on; a partly checked state is drawn as off.
            check.state |= index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked
                               ? QStyle::State_On
                               : QStyle::State_Off;
            style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter,
                                 option.widget);
            if (option.state & QStyle::State_HasFocus) {
                QStyleOptionFocusRect focus;
                // Copies the plain QStyleOption part of the item option (state, palette,
                // direction) into the focus option.
                focus.QStyleOption::operator=(option);
                focus.rect = option.rect;
                style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
            }
            return;
        }
        case TCorpusTableModel::kColIniFile: {
            QStyledItemDelegate::paint(painter, option, index);
            QRect button = buttonRect(option.rect);
            // Centred in the cell over the text already painted, not at the right edge as in the
            // folder column.
            button.moveCenter(option.rect.center());
            paintButton(painter, option, button, {}, QStringLiteral("..."));
            return;
        }
        default:
            QStyledItemDelegate::paint(painter, option, index);
    }
}

bool TCorpusGridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                      const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    const bool release = event->type() == QEvent::MouseButtonRelease;
    const bool press =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if ((release || press) && index.column() == TCorpusTableModel::kColFileFolderName) {
        // The event-type tests above guarantee that this is a mouse event.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            buttonRect(option.rect).contains(mouse->position().toPoint())) {
            // The signal is sent only on a release, while presses and double clicks are still
            // consumed so the view does not open the editor.
            if (release) emit folderButtonClicked(index.row());
            return true;  // the button takes the click; it does not start editing
        }
    }
    if (index.column() == TCorpusTableModel::kColSubfolder && (release || press)) {
        // The check box sits in the middle of the cell, where the base class does not look.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A click outside the box returns false without consulting the base class.
        if (mouse->button() != Qt::LeftButton ||
            !checkRect(option).contains(mouse->position().toPoint()))
            return false;
        if (release) {
            const bool on = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
            // The state is flipped on release only; the press is consumed too, so one click
            // toggles once.
            model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        }
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

}  // namespace corvex
