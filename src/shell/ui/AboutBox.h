#pragma once

#include <QDialog>

class QPushButton;

namespace corvex {

// A borderless white box with the program's picture; "&OK" sits centred in the right 30 %
// of the picture.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    QPushButton* okButton() const { return m_ok; }
    // "corvex 0.1" and "semlist 0.1" on two lines: the version of the build they share.
    static QString versionText();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap m_picture;
    QPushButton* m_ok;
};

}  // namespace corvex
