#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("corvex");
    QMainWindow window;
    window.setWindowTitle("corvex");
    window.setCentralWidget(new QMdiArea(&window));
    window.resize(830, 561);
    window.show();
    return app.exec();
}
