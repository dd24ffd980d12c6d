#pragma once

#include <QTimer>
#include <QWidget>

namespace corvex {

// The borderless start-up picture, centred on the screen; its client area is the picture
// plus 4 by 5 pixels. Its timer only stops itself. It says when it is first painted, so that the
// program is set up once the picture is on the screen, from the event loop (no pending events
// are run on its behalf).
class TSplash : public QWidget {
    Q_OBJECT
  public:
    explicit TSplash(QWidget* parent = nullptr);
    void showCentred();

  signals:
    void painted();

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QPixmap m_picture;
    QTimer m_timer;
    bool m_painted = false;
};

}  // namespace corvex
