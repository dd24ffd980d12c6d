/*
 * Draws the picture for the splash window and the About box into a 420 by 240 pixmap at run time,
 * and gives the build's version string. The left 294 pixels get a vertical gradient that carries
 * the title, a subtitle and five concordance rows. The right part stays white under a crow's head
 * drawn as one filled path with a white eye.
 */
#include "shell/ui/Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace corvex {

QPixmap corvexPicture() {
    QPixmap pm(420, 240);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, pm.height());
    g.setColorAt(0, QColor(0x0b, 0x12, 0x3a));
    g.setColorAt(1, QColor(0x1f, 0x3c, 0x8c));
    // The gradient's stops span the whole height, but only this left strip is filled, so the head
    // on the right stands on the white fill.
    p.fillRect(QRect(0, 0, 294, pm.height()), g);

    // A few concordance lines with their keyword aligned, the program's whole idea.
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPixelSize(11);
    p.setFont(mono);
    const char* left[] = {"the old", "a dark", "one black", "the last", "that wild"};
    const char* right[] = {"flew over", "sat on the", "called out", "watched us", "left the"};
    for (int i = 0; i < 5; ++i) {
        // Rows step 20 pixels from 120, and each text box runs from y-12 to y+4, so the five rows
        // cover y 108 to 204.
        int y = 120 + i * 20;
        p.setPen(QColor(0xb8, 0xc4, 0xe8));
        QString l = QString::fromLatin1(left[i]);
        // Right-aligned in a box ending at x=119, so each left context ends just before the
        // keyword column, which starts at 126 on every row.
        p.drawText(QRect(8, y - 12, 112, 16), Qt::AlignRight | Qt::AlignVCenter, l);
        p.setPen(QColor(0xff, 0x6b, 0x5b));
        p.drawText(QRect(126, y - 12, 50, 16), Qt::AlignLeft | Qt::AlignVCenter, "crow");
        p.setPen(QColor(0xb8, 0xc4, 0xe8));
        p.drawText(QRect(168, y - 12, 120, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromLatin1(right[i]));
    }

    QFont title(QStringLiteral("Verdana"));
    title.setPixelSize(40);
    title.setBold(true);
    title.setItalic(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(18, 20, 270, 56), Qt::AlignLeft | Qt::AlignVCenter, "corvex");
    QFont sub(QStringLiteral("Verdana"));
    sub.setPixelSize(12);
    p.setFont(sub);
    p.setPen(QColor(0xd0, 0xd8, 0xf0));
    p.drawText(QRect(20, 74, 270, 20), Qt::AlignLeft | Qt::AlignVCenter,
               "corpus search and concordance");

    // A crow's head in profile on the white side.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x18, 0x18, 0x20));
    QPainterPath head;
    head.moveTo(318, 150);
    head.cubicTo(320, 100, 380, 90, 395, 128);
    head.lineTo(415, 140);
    head.lineTo(392, 146);
    head.cubicTo(385, 175, 340, 190, 318, 150);
    p.drawPath(head);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(372, 124), 4, 4);
    return pm;
}

QString versionLabel() {
    // QStringLiteral accepts only a literal, so CORVEX_VERSION has to be defined at build time as
    // a string literal.
    return QStringLiteral(CORVEX_VERSION);
}

}  // namespace corvex
