/*
 * Draws the row-number column in the header's look, and group rows as a caption bar across the
 * row. setHeaderLook sets the font, a bold copy for group captions, the text pen and the
 * background, and the constructor applies a default look. paint asks the model whether the row is
 * a group row and draws either the caption or the number.
 */
#include "concordance/ui/RowNumberDelegate.h"

#include <qdrawutil.h>
#include <QPainter>

#include "concordance/ui/ConcordanceModel.h"

namespace corvex {

TRowNumberDelegate::TRowNumberDelegate(TConcordanceModel& model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model) {
    setHeaderLook(QFont(QStringLiteral("Verdana"), 8), Qt::black, QColor(0xB4, 0xC6, 0xCD));
}

void TRowNumberDelegate::setHeaderLook(const QFont& font, const QColor& text,
                                       const QColor& background) {
    m_font = font;
    m_groupFont = font;
    m_groupFont.setBold(true);
    m_textPen = QPen(text);
    m_background = QBrush(background);
}

void TRowNumberDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    if (m_model.isGroupRow(index.row())) {
        // A group row spans the grid row: its caption on the header colour, in bold.
        p->save();
        // Only a selected group row takes the palette's highlight; number cells keep the header
        // colour whatever their state.
        p->fillRect(option.rect, (option.state & QStyle::State_Selected)
                                     ? option.palette.highlight()
                                     : m_background);
        p->setFont(m_groupFont);
        p->setPen(m_textPen);
        p->drawText(option.rect.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data().toString());
        p->restore();
        return;
    }
    const QRect r = option.rect;
    p->save();
    p->fillRect(r, m_background);
    // A raised panel with a 1-pixel line gives the header-like edges.
    qDrawShadePanel(p, r, option.palette, false, 1);
    // The digits are written into a buffer on the stack; the string only points at it.
    char16_t digits[24];
    long long n = m_model.rowNumber(index.row());
    int length = 0;
    char16_t reversed[24];
    // The do-while still writes "0" for a row number of 0. For 305 the reversed digits are 5, 0,
    // 3, and the loop below turns them into 305. At most 23 digits are written.
    do {
        reversed[length++] = static_cast<char16_t>(u'0' + n % 10);
        n /= 10;
    } while (n > 0 && length < 23);
    for (int i = 0; i < length; ++i)
        digits[i] = reversed[length - 1 - i];
    p->setFont(m_font);
    p->setPen(m_textPen);
    p->drawText(r, Qt::AlignCenter,
                QString::fromRawData(reinterpret_cast<const QChar*>(digits), length));
    p->restore();
}

}  // namespace corvex
