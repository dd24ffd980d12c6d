/*
 * Shows the start-up picture with a white border in a frameless window centred on the primary
 * screen, and emits painted() once, after the first paint.
 */
#include "shell/ui/Splash.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "shell/ui/Artwork.h"

namespace corvex {

TSplash::TSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_picture(corvexPicture()) {
    // Drawn at (2, 2), the picture keeps 2 pixels of white to its right and 3 below it.
    setFixedSize(m_picture.width() + 4, m_picture.height() + 5);
    m_timer.setInterval(2000);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, &m_timer, &QTimer::stop);
}

void TSplash::showCentred() {
    if (auto* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_timer.start();
    show();
}

void TSplash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.drawPixmap(2, 2, m_picture);
    if (!m_painted) {
        m_painted = true;
        emit painted();
    }
}

}  // namespace corvex
