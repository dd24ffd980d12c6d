#include <QApplication>

#include <exception>
#include <memory>

#include "common/ProgramFolder.h"
#include "common/ui/QtPrompter.h"
#include "shell/DataModule1.h"
#include "shell/ui/FormSettings.h"
#include "shell/ui/MainForm.h"
#include "shell/ui/Splash.h"

// corvex: the splash picture, the data module, the main window with its four panels; the first
// argument names a CVX document to open once the window is shown. The windows' commands catch
// their own errors; what fails while the program is being set up is shown before it ends.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("corvex");
    corvex::TQtPrompter prompter;
    try {
        auto splash = std::make_unique<corvex::TSplash>();
        splash->showAndPaint();

        corvex::TDataModule1 dataModule(corvex::programFolder());
        dataModule.setPrompter(&prompter);
        corvex::TMainForm form(dataModule, prompter);
        prompter.setParent(&form);
        form.createPanels();
        form.setSettingsDialog(corvex::TFormSettings::command(dataModule.settings(), prompter));
        const QStringList args = QApplication::arguments();
        if (args.size() > 1) form.setStartDocument(args.at(1));
        form.show();

        splash.reset();
        const int code = app.exec();
        prompter.setParent(nullptr);
        return code;
    } catch (const std::exception& e) {
        prompter.setParent(nullptr);
        prompter.inform("corvex", e.what(), corvex::TMsgKind::Error);
        return 1;
    }
}
