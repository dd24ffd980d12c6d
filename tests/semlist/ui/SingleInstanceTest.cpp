/*
 * Checks that only one editor runs per dictionary folder. The first TSingleInstance to claim a
 * folder wins, and a later claim on the same folder fails and makes the first emit
 * activationRequested. A different folder can be claimed on its own, and the folder is free again
 * once the winner is destroyed. The second test runs the built semlist program twice in the
 * offscreen platform and checks that the second copy exits cleanly while the first keeps running.
 */
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "semlist/ui/SemlistWindow.h"
#include "semlist/ui/SingleInstance.h"
#include "support/TempDir.h"

using namespace corvex;

class SingleInstanceTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::TTempDir> m_dir;

  private slots:
    void init() {
        m_dir = std::make_unique<test::TTempDir>();
        // Each test gets a fresh temporary folder exported as CORVEX_HOME, so the server names and
        // state of one test cannot leak into the next.
        qputenv("CORVEX_HOME", QByteArray::fromStdString(m_dir->path().string()));
    }
    void cleanup() { m_dir.reset(); }

    void aSecondStartOnTheSameDictionaryBringsTheFirstForward() {
        TScriptedPrompter prompter;
        TSemlistWindow window(prompter);
        // Minimized first, so that the later !isMinimized check shows that bringToFront really
        // acted.
        window.showMinimized();
        auto first = std::make_unique<TSingleInstance>(m_dir->path());
        QVERIFY(first->claim());
        connect(first.get(), &TSingleInstance::activationRequested, &window,
                &TSemlistWindow::bringToFront);
        QSignalSpy asked(first.get(), &TSingleInstance::activationRequested);

        TSingleInstance second(m_dir->path());
        QVERIFY(!second.claim());
        // The second instance's failed claim must reach the first as a signal within five seconds.
        QVERIFY(asked.wait(5000));
        QTRY_VERIFY(!window.isMinimized());
        QVERIFY(window.isVisible());

        // Another dictionary has an editor of its own.
        test::TTempDir other;
        TSingleInstance elsewhere(other.path());
        QVERIFY(elsewhere.claim());

        // Once the first has gone, the next start is the first again.
        first.reset();
        TSingleInstance next(m_dir->path());
        QVERIFY(next.claim());
    }

    void theSecondProgramEndsAndTheFirstRunsOn() {
        const QString program = QStringLiteral(CORVEX_BINARY_DIR "/apps/semlist");
        QVERIFY2(QFile::exists(program), qPrintable(program));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CORVEX_HOME", QString::fromStdString(m_dir->path().string()));
        env.insert("QT_QPA_PLATFORM", "offscreen");

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(program, {});
        QVERIFY(first.waitForStarted());
        // It listens once its window is up.
        const QString name = TSingleInstance(m_dir->path()).serverName();
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QLocalSocket probe;
                probe.connectToServer(name);
                return probe.waitForConnected(200);
            }(),
            20000);

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(program, {});
        // The second start must end by itself, with code 0, while the first is still running.
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        // Stop the first program politely and fall back to kill, so no process outlives the test.
        first.terminate();
        if (!first.waitForFinished(10000)) {
            first.kill();
            first.waitForFinished(5000);
        }
    }
};

QTEST_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
