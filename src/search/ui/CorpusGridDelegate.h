#pragma once

#include <QStyledItemDelegate>

namespace corvex {

// Cells of the corpus settings grid: the folder cell has a button that opens the folder chooser
// (drawn in the cell and in its editor), the scan block is picked from a list, and the
// "INI File" column is a button that does nothing.
class TCorpusGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Where a cell draws its button.
    static QRect buttonRect(const QRect& cell);
    // Where the "Subfolder" cell draws its check box: in the middle of the cell.
    static QRect checkRect(const QStyleOptionViewItem& option);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

  signals:
    // The folder button of the row was pressed (in the cell or in its editor).
    void folderButtonClicked(int row) const;

  protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

  private:
    static void paintButton(QPainter* painter, const QStyleOptionViewItem& option,
                            const QRect& rect, const QIcon& icon, const QString& text);
};

}  // namespace corvex
