#include <QKeyEvent>
#include <QLineEdit>
#include <QThread>
#include <QtTest>

#include <chrono>

#include "common/Prompter.h"
#include "common/ui/CommandGuard.h"

using namespace corvex;
using namespace std::chrono_literals;

// Input made while a command runs is dropped when the command is over, not run then; a quick
// command leaves typing ahead alone, and other events are delivered as ever.
class CommandGuardTest : public QObject {
    Q_OBJECT

    static void type(QWidget* target, const QString& text) {
        for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease})
            QCoreApplication::postEvent(target, new QKeyEvent(t, Qt::Key_A, Qt::NoModifier, text));
    }

    struct TCounter : QObject {
        int events = 0;
        bool event(QEvent* e) override {
            if (e->type() == QEvent::User) ++events;
            return QObject::event(e);
        }
    };

  private slots:
    void inputDuringALongCommandIsDropped() {
        QLineEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        edit.setFocus();
        TScriptedPrompter prompter;
        TCommandGuard guard(prompter);
        guard.setDropInputAfter(50ms);
        TCounter other;

        // Typed while a long command ran (and another command inside it): dropped.
        guard.run([&] {
            type(&edit, "a");
            QCoreApplication::postEvent(&other, new QEvent(QEvent::User));
            guard.run([&] { type(&edit, "b"); });
            QThread::msleep(80);
        });
        QCoreApplication::processEvents();
        QCOMPARE(edit.text(), QString());
        QCOMPARE(other.events, 1);

        // A command that failed after a while: the same.
        guard.run([&] {
            type(&edit, "c");
            QThread::msleep(80);
            throw std::runtime_error("failed");
        });
        QCoreApplication::processEvents();
        QCOMPARE(edit.text(), QString());
        QCOMPARE(prompter.asked().size(), std::size_t(1));

        // Typed ahead during a quick one: kept.
        guard.setDropInputAfter(10s);
        guard.run([&] { type(&edit, "d"); });
        QCoreApplication::processEvents();
        QCOMPARE(edit.text(), QString("d"));
    }
};

QTEST_MAIN(CommandGuardTest)
#include "CommandGuardTest.moc"
