#pragma once

#include <QPlainTextEdit>
#include <QStyledItemDelegate>

namespace corvex {

// The note editor: a memo that takes at most `maxLength` characters (typed or pasted). Enter
// posts the note; Shift+Enter starts a new line; Esc leaves it unchanged.
class TNoteEdit : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit TNoteEdit(int maxLength, QWidget* parent = nullptr);
    int maxLength() const { return m_maxLength; }
    // A stored note longer than the limit is shown whole and may be shortened, not lengthened.
    void load(const QString& text);

  signals:
    void accepted();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void limit();

    int m_maxLength;
    int m_loadedLength = 0;
    bool m_limiting = false;
};

// The " Note" cells' editor: a memo 400 pixels wide popping up over the grid at the cell.
class TNoteDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    static constexpr int kEditorWidth = 400;
    static constexpr int kEditorLines = 4;

    explicit TNoteDelegate(int maxLength, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

  private:
    int m_maxLength;
};

}  // namespace corvex
