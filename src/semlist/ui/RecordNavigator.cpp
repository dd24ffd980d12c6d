/*
 * Builds a row of tool buttons, one per TButton value, and turns each click into the clicked
 * signal carrying that button. kHints, kNames, the drawing switch and m_buttons all follow the
 * enum's order and are indexed by its value, so a new button needs an entry in each of them. The
 * icons are painted in code in the palette's button text colour. The owner calls updateButtons
 * with four flags after every change, and that alone decides which buttons are enabled.
 */
#include "semlist/ui/RecordNavigator.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace corvex {

namespace {

// Tooltips in enum order; the keys they name are the ones the owning window maps to these buttons.
constexpr const char* kHints[TRecordNavigator::kButtonCount] = {"First [Home] [F1]",
                                                                "Prior [PageUp] [F2]",
                                                                "Next [PageDown] [F3]",
                                                                "Last [End] [F4]",
                                                                "Append [Insert] [F5]",
                                                                "Delete [Delete] [F6]",
                                                                "Edit",
                                                                "Post",
                                                                "Cancel [Esc]",
                                                                "Refresh"};

// Object names in enum order, so each button can be found by name.
constexpr const char* kNames[TRecordNavigator::kButtonCount] = {
    "nbFirst",  "nbPrior", "nbNext", "nbLast",   "nbInsert",
    "nbDelete", "nbEdit",  "nbPost", "nbCancel", "nbRefresh"};

// A filled triangle with its point at (tipX, midY) and an upright base at baseX reaching half
// above and below midY. A tipX below baseX points left: (4, 11, 8, 5) runs from (4, 8) to a base
// from (11, 3) to (11, 13).
QPainterPath triangle(qreal tipX, qreal baseX, qreal midY, qreal half) {
    QPainterPath p;
    p.moveTo(tipX, midY);
    p.lineTo(baseX, midY - half);
    p.lineTo(baseX, midY + half);
    p.closeSubpath();
    return p;
}

// The glyphs are drawn rather than taken from a font or theme so that they look the same
// on every desktop, including a bare X server.
QIcon glyph(TRecordNavigator::TButton b, const QColor& colour) {
    constexpr int kSize = 16;
    // A 32 by 32 pixmap at device pixel ratio 2 is painted in 16 by 16 logical units, so every
    // coordinate below lies between 0 and 16 and the icon stays sharp on high-density screens.
    QPixmap pm(kSize * 2, kSize * 2);
    pm.setDevicePixelRatio(2.0);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    // Outline pen for the tick and the cross only; the other shapes are filled with the brush and
    // drawn with no pen.
    QPen stroke(colour, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    switch (b) {
        case TRecordNavigator::nbFirst:
            // First is a bar at the left edge with a triangle pointing at it; Last mirrors it on
            // the right.
            p.drawRect(QRectF(3, 3, 2, 10));
            p.drawPath(triangle(5.5, 12, 8, 5));
            break;
        case TRecordNavigator::nbPrior:
            p.drawPath(triangle(4, 11, 8, 5));
            break;
        case TRecordNavigator::nbNext:
            p.drawPath(triangle(12, 5, 8, 5));
            break;
        case TRecordNavigator::nbLast:
            p.drawPath(triangle(10.5, 4, 8, 5));
            p.drawRect(QRectF(11, 3, 2, 10));
            break;
        case TRecordNavigator::nbInsert:
            // Append is a plus made of two bars; Delete below is the same horizontal bar without
            // the upright one.
            p.drawRect(QRectF(3, 7, 10, 2));
            p.drawRect(QRectF(7, 3, 2, 10));
            break;
        case TRecordNavigator::nbDelete:
            p.drawRect(QRectF(3, 7, 10, 2));
            break;
        case TRecordNavigator::nbEdit: {
            // Edit is an upward-pointing filled triangle.
            QPainterPath up;
            up.moveTo(8, 3);
            up.lineTo(13, 11);
            up.lineTo(3, 11);
            up.closeSubpath();
            p.drawPath(up);
            break;
        }
        case TRecordNavigator::nbPost: {
            p.setPen(stroke);
            p.setBrush(Qt::NoBrush);
            QPainterPath tick;
            tick.moveTo(3, 8);
            tick.lineTo(6.5, 11.5);
            tick.lineTo(13, 4);
            p.drawPath(tick);
            break;
        }
        case TRecordNavigator::nbCancel:
            p.setPen(stroke);
            p.drawLine(QPointF(4, 4), QPointF(12, 12));
            p.drawLine(QPointF(12, 4), QPointF(4, 12));
            break;
        case TRecordNavigator::nbRefresh: {
            p.setPen(QPen(colour, 1.8));
            p.setBrush(Qt::NoBrush);
            // Angles are in sixteenths of a degree: the arc starts at 60 degrees and runs 280,
            // leaving a 20-degree gap at the upper right where the arrow head is drawn.
            p.drawArc(QRectF(3, 3, 10, 10), 60 * 16, 280 * 16);
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            QPainterPath head;
            head.moveTo(9.5, 1.5);
            head.lineTo(13.5, 4.5);
            head.lineTo(9, 6.5);
            head.closeSubpath();
            p.drawPath(head);
            break;
        }
    }
    return QIcon(pm);
}

}  // namespace

TRecordNavigator::TRecordNavigator(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The colour is read once, at construction; a later palette change does not repaint the icons.
    const QColor colour = palette().color(QPalette::ButtonText);
    for (int i = 0; i < kButtonCount; ++i) {
        auto b = static_cast<TButton>(i);
        auto* button = new QToolButton(this);
        button->setObjectName(kNames[i]);
        button->setIcon(glyph(b, colour));
        button->setIconSize(QSize(16, 16));
        button->setToolTip(kHints[i]);
        button->setAutoRaise(false);
        // NoFocus leaves keyboard focus in the window's fields when a button is clicked.
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumSize(QSize(26, 24));
        // b is captured by value, so each button emits its own enum value.
        connect(button, &QToolButton::clicked, this, [this, b] { emit clicked(b); });
        layout->addWidget(button);
        m_buttons[i] = button;
    }
}

void TRecordNavigator::updateButtons(bool hasRecord, bool atFirst, bool atLast, bool editing) {
    // First and Prior are enabled together, and Next and Last likewise, so a single record with
    // both flags set leaves all four off.
    m_buttons[nbFirst]->setEnabled(hasRecord && !atFirst);
    m_buttons[nbPrior]->setEnabled(hasRecord && !atFirst);
    m_buttons[nbNext]->setEnabled(hasRecord && !atLast);
    m_buttons[nbLast]->setEnabled(hasRecord && !atLast);
    // Append and Refresh are enabled whatever the flags say.
    m_buttons[nbInsert]->setEnabled(true);
    // Delete stays on while editing even with no record, so a record being appended can still be
    // dropped.
    m_buttons[nbDelete]->setEnabled(hasRecord || editing);
    // Edit is offered whenever not editing, even when the table has no record.
    m_buttons[nbEdit]->setEnabled(!editing);
    m_buttons[nbPost]->setEnabled(editing);
    m_buttons[nbCancel]->setEnabled(editing);
    m_buttons[nbRefresh]->setEnabled(true);
}

}  // namespace corvex
