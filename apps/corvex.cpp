#include <QApplication>
#include <QTimer>

#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "common/InterfaceLanguage.h"
#include "common/LocalizedPrompter.h"
#include "common/ProgramFolder.h"
#include "common/ui/QtPrompter.h"
#include "shell/DataModule1.h"
#include "shell/ui/FormSettings.h"
#include "shell/ui/MainForm.h"
#include "shell/ui/Splash.h"
#include "shell/ui/StartLanguage.h"

// corvex: the splash picture, the data module, the main window with its four panels; the first
// argument names a CVX document to open once the window is shown. `--lang en|ja` chooses the
// language of the windows' texts for this run; without it the Interface Language setting does.
// The windows' commands catch their own errors; what fails while the program is being set up is
// shown before it ends.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("corvex");
    std::vector<std::string> args;
    for (const QString& a : QApplication::arguments())
        args.push_back(a.toStdString());
    corvex::TInterfaceLanguage language{};
    if (const auto problem = corvex::startInterfaceLanguage(app, args, language);
        !problem.empty()) {
        std::cerr << "corvex: " << problem << "\n";
        return 2;
    }
    corvex::TQtPrompter boxes;
    // Every message reaches its box through the catalogue, in the chosen language.
    corvex::TLocalizedPrompter prompter(boxes, language);
    // The program is set up from the event loop once the splash is on the screen (or after a
    // moment, should the window system never show it), so that nothing runs pending events
    // before the main window exists.
    auto splash = std::make_unique<corvex::TSplash>();
    std::unique_ptr<corvex::TDataModule1> dataModule;
    std::unique_ptr<corvex::TMainForm> form;
    bool started = false;
    const auto setUp = [&] {
        if (started) return;
        started = true;
        try {
            // A program folder that is a file (or cannot be made) would fail every command:
            // the user is told what and where, and the program ends.
            const std::filesystem::path home = corvex::programFolder();
            if (const std::string problem = corvex::programFolderProblem(home); !problem.empty()) {
                splash.reset();
                prompter.inform("corvex", problem + "\ncorvex ends.", corvex::TMsgKind::Error);
                QCoreApplication::exit(2);
                return;
            }
            dataModule = std::make_unique<corvex::TDataModule1>(home);
            dataModule->setPrompter(&prompter);
            form = std::make_unique<corvex::TMainForm>(*dataModule, prompter);
            form->setInterfaceLanguage(language);
            QObject::connect(form.get(), &corvex::TMainForm::startAbandoned, &app,
                             [] { QCoreApplication::exit(2); });
            boxes.setParent(form.get());
            form->createPanels();
            form->setSettingsDialog(
                corvex::TFormSettings::command(dataModule->settings(), prompter));
            if (args.size() > 1) form->setStartDocument(QString::fromStdString(args[1]));
            form->show();
            splash.reset();
        } catch (const std::exception& e) {
            splash.reset();
            boxes.setParent(nullptr);
            form.reset();
            dataModule.reset();
            prompter.inform("corvex", e.what(), corvex::TMsgKind::Error);
            QCoreApplication::exit(1);
        }
    };
    QObject::connect(splash.get(), &corvex::TSplash::painted, &app, setUp, Qt::QueuedConnection);
    QTimer::singleShot(1000, &app, setUp);
    splash->showCentred();
    const int code = app.exec();
    boxes.setParent(nullptr);
    return code;
}
