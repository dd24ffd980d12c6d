/*
 * Wraps a column's delegate so each row can carry an extra strip under its cells showing the hit's
 * user note. cellOption shrinks the item rectangle by the preview height, and every drawing,
 * editing and event call goes to the inner delegate (or the standard one) with that smaller
 * rectangle, while sizeHint adds the height back. paint then fills the strip and draws the note
 * from a shared left edge, clipped to the cell. With a height of 0, cellOption and sizeHint change
 * nothing.
 */
#include "concordance/ui/PreviewDelegate.h"

#include <QPainter>

#include "common/ui/QtText.h"
#include "concordance/ui/ConcordanceModel.h"
#include "search/HitRow.h"

namespace corvex {

TPreviewDelegate::TPreviewDelegate(TConcordanceModel& model, QAbstractItemDelegate* inner,
                                   QObject* parent)
    : QStyledItemDelegate(parent),
      m_model(model),
      m_inner(inner),
      m_font(QStringLiteral("Verdana"), 8) {
    // The view listens to this delegate only: what the column's delegate says goes through it.
    if (inner) {
        // Signal-to-signal connections re-emit the inner delegate's commit and close requests as
        // this delegate's own.
        connect(inner, &QAbstractItemDelegate::commitData, this,
                &QAbstractItemDelegate::commitData);
        connect(inner, &QAbstractItemDelegate::closeEditor, this,
                &QAbstractItemDelegate::closeEditor);
    }
}

QStyleOptionViewItem TPreviewDelegate::cellOption(const QStyleOptionViewItem& option) const {
    QStyleOptionViewItem o(option);
    // Example: a 40-pixel row with a 14-pixel preview leaves a 26-pixel cell; the cell never drops
    // below 1 pixel.
    if (m_previewHeight > 0) o.rect.setHeight(std::max(o.rect.height() - m_previewHeight, 1));
    return o;
}

void TPreviewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const QStyleOptionViewItem cell = cellOption(option);
    // m_inner is a QPointer, so once the inner delegate is destroyed it reads as null and the
    // standard drawing is used.
    if (m_inner) {
        m_inner->paint(painter, cell, index);
    } else {
        QStyledItemDelegate::paint(painter, cell, index);
    }
    if (m_previewHeight <= 0) return;
    // The strip is what lies between the cell's bottom and the row's bottom: for a row at top 0 in
    // the 40/26 case, top 26 and height 14.
    const QRect strip(option.rect.left(), cell.rect.bottom() + 1, option.rect.width(),
                      option.rect.bottom() - cell.rect.bottom());
    if (strip.height() <= 0) return;
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->setClipRect(strip);
    painter->fillRect(strip, selected ? option.palette.highlight() : option.palette.base());
    // A missing hit or an empty note leaves just the filled strip.
    if (const THitRow* h = m_model.hit(index.row()); h && !h->userNote.empty()) {
        painter->setFont(m_font);
        painter->setPen(selected ? option.palette.highlightedText().color() : QColor(Qt::black));
        // Every column starts the text at the same viewport x, and the clip keeps each part in its
        // own cell, so the parts line up as one line. The very wide rectangle keeps the text from
        // being limited by the rectangle's width.
        const QRect line(m_left + 12, strip.top(), 1 << 20, strip.height());
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          toQString(h->userNote, m_model.encoding()));
    }
    painter->restore();
}

QSize TPreviewDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QSize s =
        m_inner ? m_inner->sizeHint(option, index) : QStyledItemDelegate::sizeHint(option, index);
    // The strip's height is added to the cell's hint so the view makes the row taller.
    s.rheight() += m_previewHeight;
    return s;
}

QWidget* TPreviewDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    // The editor gets the cell rectangle without the strip, so it covers only the cell.
    return m_inner ? m_inner->createEditor(parent, cellOption(option), index)
                   : QStyledItemDelegate::createEditor(parent, cellOption(option), index);
}

void TPreviewDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (m_inner) {
        m_inner->setEditorData(editor, index);
    } else {
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

void TPreviewDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    if (m_inner) {
        m_inner->setModelData(editor, model, index);
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
    }
}

void TPreviewDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
    if (m_inner) {
        m_inner->updateEditorGeometry(editor, cellOption(option), index);
    } else {
        QStyledItemDelegate::updateEditorGeometry(editor, cellOption(option), index);
    }
}

bool TPreviewDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    // The check box of " Mark" sits in the cell without the preview line.
    if (m_inner) return m_inner->editorEvent(event, model, cellOption(option), index);
    return QStyledItemDelegate::editorEvent(event, model, cellOption(option), index);
}

}  // namespace corvex
