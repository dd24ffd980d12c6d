#pragma once

#include <QFont>
#include <QPointer>
#include <QStyledItemDelegate>

namespace corvex {

class TConcordanceModel;

// The row preview of the grid ("Note View"): every row grows by one line under its cells, where
// the hit's note is shown. Each column's own delegate draws into the cell without that line;
// this delegate draws its part of the line, clipped to the cell, from the row's left edge so
// that the parts join into one line of text.
//
// With the preview off it passes everything to the column's delegate unchanged.
class TPreviewDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    // `inner` draws the cells (nullptr: the standard item drawing); it is not owned.
    TPreviewDelegate(TConcordanceModel& model, QAbstractItemDelegate* inner,
                     QObject* parent = nullptr);

    // The height of the preview line (0: off).
    void setPreviewHeight(int height) { m_previewHeight = height; }
    int previewHeight() const { return m_previewHeight; }
    void setPreviewFont(const QFont& font) { m_font = font; }
    const QFont& previewFont() const { return m_font; }
    // Where the preview text starts on the row, in viewport pixels (the first column's left).
    void setPreviewLeft(int x) { m_left = x; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

  protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

  private:
    QStyleOptionViewItem cellOption(const QStyleOptionViewItem& option) const;

    TConcordanceModel& m_model;
    QPointer<QAbstractItemDelegate> m_inner;
    int m_previewHeight = 0;
    int m_left = 0;
    QFont m_font;
};

}  // namespace corvex
