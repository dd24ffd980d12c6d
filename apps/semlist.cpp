#include <QApplication>

#include <exception>

#include "common/ui/QtPrompter.h"
#include "semlist/ui/SemlistWindow.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("semlist");
    corvex::TQtPrompter prompter;
    try {
        corvex::TSemlistWindow window(prompter);
        prompter.setParent(&window);
        window.show();
        return app.exec();
    } catch (const std::exception& e) {
        prompter.inform("semlist", e.what(), corvex::TMsgKind::Error);
        return 1;
    }
}
