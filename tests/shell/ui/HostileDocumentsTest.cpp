// The hostile documents of fixtures/hostile opened through the main window, as a user opens
// them: the open button and its dialog. Each ends in a message naming the document, no result
// is shown, nothing of it stays in the run folder, and the window goes on working.
#include <QAction>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QtTest>

#include <filesystem>
#include <memory>

#include "common/ProgramFolder.h"
#include "common/Prompter.h"
#include "concordance/ui/MDIMainResultPanel.h"
#include "shell/DataModule1.h"
#include "shell/DocumentFixture.h"
#include "shell/ui/GradientCaption.h"
#include "shell/ui/MainForm.h"
#include "support/TempDir.h"

using namespace corvex;
namespace fs = std::filesystem;

// Each data row gets a fresh temporary home, data module and main window from init, and cleanup
// tears them down, so one hostile document leaves nothing behind for the next row.
class HostileDocumentsTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::TTempDir> m_dir;
    // Scripted prompter: hands out file names and answers queued in advance, and records every
    // message asked, which the checks read back.
    std::unique_ptr<TScriptedPrompter> m_prompter;
    std::unique_ptr<TDataModule1> m_dm;
    std::unique_ptr<TMainForm> m_form;

    // Looks up a tool button by object name; a missing name ends the whole run with qFatal, since
    // no later step could work without it.
    QToolButton* button(const char* name) {
        auto* b = m_form->findChild<QToolButton*>(name);
        if (!b) qFatal("no button %s", name);
        return b;
    }

  private slots:
    void init() {
        m_dir = std::make_unique<test::TTempDir>();
        // Set before the data module is built, so whatever the program keeps under its home goes
        // to the temporary folder.
        qputenv("CORVEX_HOME", QByteArray::fromStdString(m_dir->path().string()));
        m_prompter = std::make_unique<TScriptedPrompter>();
        m_dm = std::make_unique<TDataModule1>(programFolder());
        // The same prompter serves both the data module and the form, so messages from either
        // layer land in one record.
        m_dm->setPrompter(m_prompter.get());
        m_form = std::make_unique<TMainForm>(*m_dm, *m_prompter);
        m_form->createPanels();
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }
    void cleanup() {
        // The form goes first because it holds the data module by reference, and the module goes
        // before the folder it may use.
        m_form.reset();
        m_dm.reset();
        m_dir.reset();
    }

    // Each expected message is only a fragment, because the test checks by containment; the
    // document path is checked separately.
    void refusedWithAMessage_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("recursive view") << "recursive-view.cvx"
                                        << "damaged document: Result.dat: \"Result\" is a view";
        QTest::newRow("trigger") << "trigger.cvx"
                                 << "it holds a trigger (\"MarkAll\")";
        QTest::newRow("wrong type") << "wrong-type.cvx"
                                    << "Collocate1RStartPos is declared \"TEXT\", not an integer";
        QTest::newRow("extreme integer") << "extreme-integer.cvx"
                                         << "Collocate1RStartPos of the row with ID 2 is out of";
        QTest::newRow("truncated") << "truncated.cvx"
                                   << "ends inside this member";
        QTest::newRow("bomb") << "bomb.cvx"
                              << "is too large (33,554,432 bytes";
    }
    void refusedWithAMessage() {
        QFETCH(QString, file);
        QFETCH(QString, message);
        const std::string doc =
            (fs::path(CORVEX_FIXTURES) / "hostile" / file.toStdString()).string();
        m_prompter->pushFileName(doc);
        m_prompter->pushAnswer(TAnswer::No);  // the damaged-member question: stop
        button("ButtonOpen")->click();

        QString shown;
        // Joins every asked text with newlines, so one containment check covers any of them and
        // the whole list is printed if it fails.
        for (const auto& a : m_prompter->asked())
            shown += QString::fromStdString(a.text) + "\n";
        QVERIFY2(shown.contains(message), qPrintable(shown));
        QVERIFY2(shown.contains(QString::fromStdString(doc)), qPrintable(shown));
        // No result is shown, the caption stays the startup caption and the run folder is empty.
        QVERIFY(m_form->commands().state() != TShellState::ResultShown);
        QVERIFY(!m_form->subWindow(TPanel::MainResult)->isVisible());
        QCOMPARE(m_form->gradientCaption()->captionText(), QString("corvex 0.1"));
        QVERIFY(fs::is_empty(m_dm->document().runFolder().runFolder()));

        // The window still opens a sound document afterwards.
        test::TTempDir other;
        // The sound three-line document is made by a separate data module over its own folder, so
        // making it leaves the window's module untouched; it is then opened through the same
        // button.
        TDataModule1 maker(other.path());
        maker.prepareFolders();
        const fs::path sound = m_dir->path() / "sound.cvx";
        testing::makeDocument(maker, sound, 3, "dog");
        m_prompter->pushFileName(sound.string());
        button("ButtonOpen")->click();
        QCOMPARE(m_form->commands().state(), TShellState::ResultShown);
        QCOMPARE(m_form->mainResultPanel()->lineCount(), 3);
    }
};

QTEST_MAIN(HostileDocumentsTest)
#include "HostileDocumentsTest.moc"
