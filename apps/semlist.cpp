#include <QApplication>

#include <exception>

#include "common/ProgramFolder.h"
#include "common/ui/QtPrompter.h"
#include "semlist/ui/SemlistWindow.h"
#include "semlist/ui/SingleInstance.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("semlist");
    corvex::TQtPrompter prompter;
    try {
        // One editor per dictionary: a second start brings the first to the front and ends.
        corvex::TSingleInstance instance(corvex::programFolder());
        if (!instance.claim()) return 0;
        corvex::TSemlistWindow window(prompter);
        prompter.setParent(&window);
        QObject::connect(&instance, &corvex::TSingleInstance::activationRequested, &window,
                         &corvex::TSemlistWindow::bringToFront);
        window.show();
        return app.exec();
    } catch (const std::exception& e) {
        prompter.inform("semlist", e.what(), corvex::TMsgKind::Error);
        return 1;
    }
}
