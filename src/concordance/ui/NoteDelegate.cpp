/*
 * Gives grid cells a pop-up multi-line note editor with a length cap. The delegate creates a
 * TNoteEdit, fills it from the model's edit role through load, and writes its plain text back in
 * setModelData. Enter makes the editor emit accepted, and the delegate then commits the text and
 * closes the editor. updateEditorGeometry sizes the box and pushes it back inside its parent.
 */
#include "concordance/ui/NoteDelegate.h"

#include <QKeyEvent>
#include <QTextBlock>

namespace corvex {

TNoteEdit::TNoteEdit(int maxLength, QWidget* parent)
    : QPlainTextEdit(parent), m_maxLength(maxLength) {
    setObjectName("NoteEditor");
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &TNoteEdit::limit);
}

void TNoteEdit::load(const QString& text) {
    // Set before setPlainText, whose textChanged already runs limit, so a stored note longer than
    // the cap is kept whole.
    m_loadedLength = static_cast<int>(text.size());
    setPlainText(text);
    moveCursor(QTextCursor::End);
}

void TNoteEdit::limit() {
    // removeSelectedText below raises textChanged again; the flag ends that nested call.
    if (m_limiting) return;
    const QString text = toPlainText();
    const int allowed = std::max(m_maxLength, m_loadedLength);
    if (text.size() <= allowed) return;
    // What goes past the limit is dropped where it was typed or pasted.
    m_limiting = true;
    QTextCursor cursor = textCursor();
    const int excess = static_cast<int>(text.size()) - allowed;
    // Example: cap 10, nothing loaded, and 13 characters after a paste with the cursor at 8 give
    // excess 3 and at 5, so characters 5 to 7 just before the cursor go and the cursor stays at 5.
    const int at = std::max(cursor.position() - excess, 0);
    cursor.setPosition(at);
    cursor.setPosition(at + excess, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    setTextCursor(cursor);
    m_limiting = false;
}

void TNoteEdit::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Shift+Enter reaches the base class, which inserts a line break.
    if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
        emit accepted();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

TNoteDelegate::TNoteDelegate(int maxLength, QObject* parent)
    : QStyledItemDelegate(parent), m_maxLength(maxLength) {}

QWidget* TNoteDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                     const QModelIndex&) const {
    auto* edit = new TNoteEdit(m_maxLength, parent);
    edit->setFrameShape(QFrame::Box);
    edit->setAutoFillBackground(true);
    // commitData comes first so the text is stored before closeEditor; const_cast is needed
    // because createEditor is const and the signals are not.
    connect(edit, &TNoteEdit::accepted, this, [this, edit] {
        emit const_cast<TNoteDelegate*>(this)->commitData(edit);
        emit const_cast<TNoteDelegate*>(this)->closeEditor(edit, QAbstractItemDelegate::NoHint);
    });
    return edit;
}

void TNoteDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* edit = qobject_cast<TNoteEdit*>(editor)) {
        edit->load(index.data(Qt::EditRole).toString());
    }
}

void TNoteDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                 const QModelIndex& index) const {
    if (auto* edit = qobject_cast<TNoteEdit*>(editor))
        model->setData(index, edit->toPlainText(), Qt::EditRole);
}

void TNoteDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                         const QModelIndex&) const {
    const QFontMetrics fm(editor->font());
    QRect r(option.rect.left(), option.rect.top(), kEditorWidth,
            fm.lineSpacing() * kEditorLines + 10);
    // The memo stays inside the grid where the grid is large enough.
    if (const QWidget* area = editor->parentWidget()) {
        const QRect bounds = area->rect();
        // Example: in an area 1000 wide, a cell at x 800 gives right 1199, which moves to 999, so
        // left becomes 600. In an area 300 wide the right edge goes to 399, keeping left at 0.
        if (r.right() > bounds.right()) r.moveRight(std::max(bounds.right(), kEditorWidth - 1));
        if (r.bottom() > bounds.bottom()) r.moveBottom(std::max(bounds.bottom(), r.height() - 1));
        if (r.left() < 0) r.moveLeft(0);
        if (r.top() < 0) r.moveTop(0);
    }
    editor->setGeometry(r);
}

}  // namespace corvex
