#pragma once

#include <QTimer>
#include <QWidget>

namespace corvex {

// The borderless start-up picture, centred on the screen; its client area is the picture
// plus 4 by 5 pixels. Its timer only stops itself.
class TSplash : public QWidget {
    Q_OBJECT
public:
    explicit TSplash(QWidget* parent = nullptr);
    void showAndPaint();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap m_picture;
    QTimer m_timer;
};

}  // namespace corvex
