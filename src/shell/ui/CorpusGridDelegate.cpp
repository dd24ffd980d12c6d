/*
 * Item delegate for the corpus table's grid. The folder column edits through a frameless line edit
 * with a trailing folder action; when not editing, it paints its text beside a folder button at
 * the cell's right end. Clicks on that button, in either form, become folderButtonClicked with the
 * row. The scan-block column edits through a combo of the sentence and logical names, and the
 * ini-file column paints a centred "..." button over its text. buttonRect gives one square for
 * both painting and hit testing, so the drawn button and the clickable area match.
 */
#include "shell/ui/CorpusGridDelegate.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "shell/ui/CorpusTableModel.h"

namespace corvex {

namespace {

// Falls back to the application style when the option carries no widget.
const QStyle* styleOf(const QStyleOptionViewItem& option) {
    return option.widget ? option.widget->style() : QApplication::style();
}

QIcon folderIcon(const QStyle* style) {
    return style->standardIcon(QStyle::SP_DirOpenIcon);
}

}  // namespace

// A square one pixel inside the cell's top and bottom, flush with its right edge. For example, a
// 22-pixel-high cell spanning x 0 to 199 gives side 20 at x 179 to 198, since QRect::right is
// left+width-1. qMax keeps the side at 0 for cells under 2 pixels high.
QRect TCorpusGridDelegate::buttonRect(const QRect& cell) {
    const int side = qMax(0, cell.height() - 2);
    return QRect(cell.right() - side, cell.top() + 1, side, side);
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
            // The row is captured by value, so the action always reports the row the editor was
            // opened on.
            const int row = index.row();
            connect(choose, &QAction::triggered, this,
                    [this, row] { emit folderButtonClicked(row); });
            return edit;
        }
        case TCorpusTableModel::kColScanBlock: {
            auto* box = new QComboBox(parent);
            box->setFrame(false);
            box->addItems({TCorpusTableModel::kSentence, TCorpusTableModel::kLogical});
            return box;
        }
        default: {
            QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
            // Default editors that are line edits lose their frame, like the two custom editors.
            if (auto* edit = qobject_cast<QLineEdit*>(editor)) edit->setFrame(false);
            return editor;
        }
    }
}

void TCorpusGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        const int i = box->findText(index.data(Qt::EditRole).toString());
        // A model value that matches neither name selects the first item.
        box->setCurrentIndex(i < 0 ? 0 : i);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void TCorpusGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                       const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void TCorpusGridDelegate::paintButton(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QRect& rect, const QIcon& icon, const QString& text) {
    QStyleOptionButton button;
    button.rect = rect;
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    button.icon = icon;
    // The icon is 6 pixels smaller than the button in each direction.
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
            // The text stops one pixel left of the button, so it is clipped instead of running
            // under it.
            text.rect.setRight(button.left() - 1);
            QStyledItemDelegate::paint(painter, text, index);
            // The strip under the button still belongs to the cell's background.
            QStyleOptionViewItem strip = option;
            strip.rect.setLeft(button.left());
            // initStyleOption brings in the selection state and background brush; with the text
            // cleared, only the panel is drawn.
            initStyleOption(&strip, index);
            strip.text.clear();
            styleOf(option)->drawPrimitive(QStyle::PE_PanelItemViewItem, &strip, painter,
                                           option.widget);
            paintButton(painter, option, button, folderIcon(styleOf(option)), {});
            return;
        }
        case TCorpusTableModel::kColIniFile: {
            QStyledItemDelegate::paint(painter, option, index);
            QRect button = buttonRect(option.rect);
            // The same size as the folder button, moved to the cell's centre; this one is only
            // painted.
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
    // Presses and double clicks on the button are taken too, so the view neither starts editing
    // nor changes selection from them; only the release emits, giving one signal per click.
    const bool press =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if ((release || press) && index.column() == TCorpusTableModel::kColFileFolderName) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            buttonRect(option.rect).contains(mouse->position().toPoint())) {
            if (release) emit folderButtonClicked(index.row());
            return true;  // the button takes the click; it does not start editing
        }
    }
    // Clicks elsewhere in the cell, other mouse buttons and other columns take the normal path.
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

}  // namespace corvex
