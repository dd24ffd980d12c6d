#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("corvex Concept Dictionary Editor");
    window.resize(600, 420);
    window.show();
    return app.exec();
}
