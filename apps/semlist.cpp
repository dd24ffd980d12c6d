#include <QApplication>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "common/InterfaceLanguage.h"
#include "common/LocalizedPrompter.h"
#include "common/ProgramFolder.h"
#include "common/ui/InterfaceTranslator.h"
#include "common/ui/QtPrompter.h"
#include "semlist/ui/SemlistWindow.h"
#include "semlist/ui/SingleInstance.h"
#include "shell/Settings.h"
#include "shell/SettingsStore.h"

// semlist: the concept dictionary editor. `--lang en|ja` chooses the language of its texts for
// this run; without it corvex's Interface Language setting does.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("semlist");
    std::vector<std::string> args;
    for (const QString& a : QApplication::arguments())
        args.push_back(a.toStdString());
    std::optional<corvex::TInterfaceLanguage> chosen;
    if (const auto problem = corvex::takeInterfaceLanguageOption(args, chosen); !problem.empty()) {
        std::cerr << "semlist: " << problem << "\n";
        return 2;
    }
    const corvex::TInterfaceLanguage language = chosen.value_or(
        corvex::readInterfaceLanguage(corvex::programFolder() / corvex::TSettingsStore::kFileName));
    corvex::installInterfaceLanguage(app, language);
    corvex::TQtPrompter boxes;
    corvex::TLocalizedPrompter prompter(boxes, language);
    try {
        // One editor per dictionary: a second start brings the first to the front and ends.
        corvex::TSingleInstance instance(corvex::programFolder());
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
