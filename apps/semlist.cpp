#include <QApplication>

#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "common/InterfaceLanguage.h"
#include "common/LocalizedPrompter.h"
#include "common/ProgramFolder.h"
#include "common/ui/QtPrompter.h"
#include "semlist/ui/SemlistWindow.h"
#include "semlist/ui/SingleInstance.h"
#include "shell/ui/StartLanguage.h"

// semlist: the concept dictionary editor. `--lang en|ja` chooses the language of its texts for
// this run; without it corvex's Interface Language setting does.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("semlist");
    std::vector<std::string> args;
    for (const QString& a : QApplication::arguments())
        args.push_back(a.toStdString());
    corvex::TInterfaceLanguage language{};
    if (const auto problem = corvex::startInterfaceLanguage(app, args, language); !problem.empty()) {
        std::cerr << "semlist: " << problem << "\n";
        return 2;
    }
    corvex::TQtPrompter boxes;
    corvex::TLocalizedPrompter prompter(boxes, language);
    try {
        const std::filesystem::path home = corvex::programFolder();
        if (const std::string problem = corvex::programFolderProblem(home); !problem.empty()) {
            prompter.inform("semlist", problem + "\nsemlist ends.", corvex::TMsgKind::Error);
            return 2;
        }
        // One editor per dictionary: a second start brings the first to the front and ends.
        corvex::TSingleInstance instance(home);
        if (!instance.claim()) return 0;
        corvex::TSemlistWindow window(prompter);
        boxes.setParent(&window);
        QObject::connect(&instance, &corvex::TSingleInstance::activationRequested, &window,
                         &corvex::TSemlistWindow::bringToFront);
        window.show();
        return app.exec();
    } catch (const std::exception& e) {
        prompter.inform("semlist", e.what(), corvex::TMsgKind::Error);
        return 1;
    }
}
