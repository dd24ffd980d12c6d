/*
 * Draws the about dialog: the picture inside a 2-pixel white border, the version text at a fixed
 * position, and an OK button that accepts the dialog.
 */
#include "shell/ui/AboutBox.h"

#include <QPainter>
#include <QPushButton>

#include <cmath>

#include "shell/ui/Artwork.h"

namespace corvex {

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_picture(corvexPicture()) {
    setObjectName("AboutBox");
    setFixedSize(m_picture.width() + 4, m_picture.height() + 5);
    m_ok = new QPushButton(tr("&OK"), this);
    m_ok->setObjectName("OKButton");
    m_ok->resize(75, 25);
    const double w = m_picture.width();
    // The button's left edge is the start of the picture's right 30 % plus half of the space left
    // over there. For example, a width of 400 gives 280 + lround((120 - 75) / 2) = 280 + 23 = 303.
    int left = static_cast<int>(std::lround(0.7 * w) + std::lround((0.3 * w - m_ok->width()) / 2));
    m_ok->move(left, m_picture.height() - m_ok->height() - 12);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

QString TAboutBox::versionText() {
    return QStringLiteral("corvex %1\nsemlist %1").arg(versionLabel());
}

void TAboutBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.drawPixmap(2, 2, m_picture);
    p.setPen(QColor(0x40, 0x40, 0x40));
    QFont f(QStringLiteral("Verdana"));
    f.setPixelSize(11);
    p.setFont(f);
    p.drawText(QRect(298, 12, 120, 40), Qt::AlignLeft | Qt::TextWordWrap, versionText());
}

}  // namespace corvex
