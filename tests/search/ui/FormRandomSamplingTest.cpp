/*
 * Tests the random-sampling dialog: how it lays out its controls, how its spin box is bounded by
 * the hit count, and that the static ask() returns a count only when OK closes it. askAndDo arms a
 * zero-delay single-shot timer and then calls ask(). The timer's lambda finds the dialog as the
 * application's active modal widget and runs the test's action on it, so each action runs while
 * ask() is still waiting for the dialog to close.
 */
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "search/ui/FormRandomSampling.h"

using namespace corvex;

class FormRandomSamplingTest : public QObject {
    Q_OBJECT

  private:
    // Runs the modal dialog for `hits`, acting on it once it is shown.
    std::optional<std::int64_t> askAndDo(std::int64_t hits,
                                         const std::function<void(TFormRandomSampling&)>& act) {
        // The lambda captures `act` by reference. It is called inside ask(), before askAndDo
        // returns, so the reference is still alive.
        QTimer::singleShot(0, this, [&] {
            auto* form = qobject_cast<TFormRandomSampling*>(QApplication::activeModalWidget());
            // A failing QVERIFY here returns from the lambda only, so the action is skipped, but
            // the failure is still recorded for the test.
            QVERIFY(form);
            act(*form);
        });
        return TFormRandomSampling::ask(hits, nullptr);
    }

  private slots:
    void showsTheNumberOfSamplesWithinTheHits() {
        // With 250 hits the spin box runs from 1 to 250 and starts at 1.
        TFormRandomSampling form(250);
        QCOMPARE(form.windowTitle(), QString("Random Sampling"));
        QVERIFY(form.findChild<QLabel*>()->text() == "Number of Samples");
        QSpinBox* spin = form.spinBox();
        QCOMPARE(spin->minimum(), 1);
        QCOMPARE(spin->maximum(), 250);
        QCOMPARE(spin->value(), 1);
        QVERIFY(spin->alignment() & Qt::AlignRight);
        QCOMPARE(form.findChild<QPushButton*>("ButtonOK")->text(), QString("&OK"));
        QCOMPARE(form.findChild<QPushButton*>("ButtonCancel")->text(), QString("&Cancel"));
        // 1000 is above the maximum, so the spin box clamps it and sampleCount() reads 250.
        spin->setValue(1000);
        QCOMPARE(form.sampleCount(), std::int64_t(250));

        // A result larger than the spin box can count still offers the box's whole range.
        TFormRandomSampling huge(std::int64_t(5'000'000'000));
        // Five billion does not fit in the spin box's int range, so its maximum stops at INT_MAX,
        // 2147483647.
        QCOMPARE(huge.spinBox()->maximum(), 2147483647);
    }

    void onlyOkSamplesCancelEscAndTheCloseBoxKeepAll() {
        auto typed = askAndDo(100, [](TFormRandomSampling& f) {
            f.spinBox()->setValue(42);
            f.findChild<QPushButton*>("ButtonOK")->click();
        });
        QCOMPARE(typed, std::optional<std::int64_t>(42));

        // The close box is Cancel: the value typed is not taken.
        auto closed = askAndDo(100, [](TFormRandomSampling& f) {
            f.spinBox()->setValue(7);
            f.close();
        });
        QVERIFY(!closed);

        auto cancelled = askAndDo(100, [](TFormRandomSampling& f) {
            f.spinBox()->setValue(9);
            f.findChild<QPushButton*>("ButtonCancel")->click();
        });
        QVERIFY(!cancelled);

        // Escape rejects the dialog just as Cancel does, so ask() returns no value.
        auto escaped =
            askAndDo(100, [](TFormRandomSampling& f) { QTest::keyClick(&f, Qt::Key_Escape); });
        QVERIFY(!escaped);
    }
};

QTEST_MAIN(FormRandomSamplingTest)
#include "FormRandomSamplingTest.moc"
