/*
 * Drives the segmenting dialog through its widgets, which it finds by object name, with a scripted
 * prompter that answers file choosers from a queue and records every question put to it. Each test
 * gets a new temporary folder and prompter, and builds a dialog over them. It fills the source,
 * destination and subfolder boxes, presses Start, then polls running() until the background run
 * ends. After the run it checks the status line, the progress bar, the enabled buttons and the
 * files written. The last test opens the dialog from the main window's Tools menu and follows the
 * Search button's output into the search panel.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <filesystem>
#include <functional>
#include <memory>

#include "common/ProgramFolder.h"
#include "common/Prompter.h"
#include "common/TextCodec.h"
#include "segment/SegmentSupport.h"
#include "segment/ui/FormSegment.h"
#include "shell/DataModule1.h"
#include "shell/ui/MainForm.h"
#include "support/TempDir.h"

using namespace corvex;
namespace fs = std::filesystem;

namespace {

// Fixture folder taken from the CORVEX_FIXTURES compile definition; the first test expects three
// Japanese files to segment, one non-Japanese file and a sub folder holding notes.txt.
const QString kWakachi = QString::fromStdString(std::string(CORVEX_FIXTURES) + "/wakachi");

// findChild searches all descendants by object name; qFatal ends the whole test run instead of
// returning null, so callers use the result without checking it.
template <class T>
T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(name);
    if (!c) qFatal("no child %s", name);
    return c;
}

// Text of the dialog's status line, which reports how a run ended.
QString status(TFormSegment& f) {
    return child<QLabel>(f, "LabelStatus")->text();
}

}  // namespace

class FormSegmentTest : public QObject {
    Q_OBJECT

  private:
    // Replaced in init() before each test, so every test writes into its own empty folder.
    std::unique_ptr<test::TTempDir> m_dir;
    std::unique_ptr<TScriptedPrompter> m_prompter;

    // Fills the dialog's boxes and starts the run.
    void fillAndStart(TFormSegment& f, const QString& source, const QString& dest,
                      bool subfolders) {
        child<QLineEdit>(f, "EditSource")->setText(source);
        child<QLineEdit>(f, "EditDestination")->setText(dest);
        child<QCheckBox>(f, "CheckBoxSubfolders")->setChecked(subfolders);
        child<QPushButton>(f, "ButtonStart")->click();
    }

  private slots:
    // QtTest calls this before each test slot; resetting the pointers destroys the previous test's
    // folder and prompter.
    void init() {
        m_dir = std::make_unique<test::TTempDir>();
        m_prompter = std::make_unique<TScriptedPrompter>();
    }

    void segmentsAFolderAndOffersTheCopyForSearching() {
        TFormSegment f(*m_prompter, TTextEncoding::Auto);
        QCOMPARE(f.windowTitle(), QString("Segment Japanese Text"));
        QCOMPARE(child<QLineEdit>(f, "EditMask")->text(), QString("*.txt"));
        // Before any run, Search and Stop are off and the mask holds its default of "*.txt".
        QVERIFY(!child<QPushButton>(f, "ButtonSearch")->isEnabled());
        QVERIFY(!child<QPushButton>(f, "ButtonStop")->isEnabled());

        const QString dest = QString::fromStdString((m_dir->path() / "seg").string());
        fillAndStart(f, kWakachi, dest, true);
        // Right after the click the run is still going, and the inputs are locked while it runs.
        QVERIFY(f.running());
        QVERIFY(child<QPushButton>(f, "ButtonStop")->isEnabled());
        QVERIFY(!child<QLineEdit>(f, "EditSource")->isEnabled());
        // QTRY_VERIFY_WITH_TIMEOUT spins the event loop for up to 30000 ms, which lets the
        // worker's results reach the dialog.
        QTRY_VERIFY_WITH_TIMEOUT(!f.running(), 30000);

        // Three files are segmented, and the one that is not Japanese is copied as it is; the
        // message ends with the destination path.
        QCOMPARE(status(f), "Done: 3 file(s) segmented, 1 copied unchanged (not Japanese), into " +
                                dest + ".");
        QCOMPARE(child<QProgressBar>(f, "ProgressBar")->value(),
                 child<QProgressBar>(f, "ProgressBar")->maximum());
        // A successful run asks the user nothing.
        QVERIFY(m_prompter->asked().empty());
        // The copy under "sub" shows that the subfolder box was followed; the output is Shift-JIS
        // with spaces between the words.
        const std::string copy = test::readFile(m_dir->path() / "seg" / "sub" / "notes.txt");
        QVERIFY(copy.find(utf8ToBytes("古い ファイル を", TTextEncoding::ShiftJIS)) !=
                std::string::npos);

        std::string offered;
        // setSearchOffer installs a callback that receives the path to search; the test keeps that
        // path so it can check it.
        f.setSearchOffer([&](const std::string& p) { offered = p; });
        QPushButton* search = child<QPushButton>(f, "ButtonSearch");
        QVERIFY(search->isEnabled());
        search->click();
        QCOMPARE(QString::fromStdString(offered), dest + "/*.txt");
        QCOMPARE(f.result(), int(QDialog::Accepted));
    }

    void theFolderButtonsAskAndSuggestADestinationBesideTheSource() {
        TFormSegment f(*m_prompter, TTextEncoding::Auto);
        const std::string source = (m_dir->path() / "texts").string();
        // The queued name answers the next folder chooser. The source box keeps the trailing
        // slash, but the suggested destination drops it: "texts/" gives "texts-segmented".
        m_prompter->pushFileName(source + "/");
        child<QToolButton>(f, "ButtonSource")->click();
        QCOMPARE(child<QLineEdit>(f, "EditSource")->text(), QString::fromStdString(source + "/"));
        QCOMPARE(child<QLineEdit>(f, "EditDestination")->text(),
                 QString::fromStdString(source + "-segmented"));
        // Choosing a destination replaces the suggestion.
        m_prompter->pushFileName(std::string("/elsewhere"));
        child<QToolButton>(f, "ButtonDestination")->click();
        QCOMPARE(child<QLineEdit>(f, "EditDestination")->text(), QString("/elsewhere"));
        QCOMPARE(QString::fromStdString(m_prompter->asked().at(0).caption),
                 QString("Select Source Folder"));
    }

    void badFoldersAreRefusedWithTheReason() {
        TFormSegment f(*m_prompter, TTextEncoding::Auto);
        // The destination lies inside the source, so the dialog refuses it before anything starts.
        fillAndStart(f, kWakachi, kWakachi + "/sub/seg", false);
        QVERIFY(!f.running());
        QCOMPARE(m_prompter->asked().size(), std::size_t(1));
        QVERIFY(QString::fromStdString(m_prompter->asked()[0].text)
                    .contains("must not be the source folder or lie inside it"));
        QVERIFY(child<QPushButton>(f, "ButtonStart")->isEnabled());
        // The refused destination folder was not created.
        QVERIFY(!fs::exists(fs::path(kWakachi.toStdString()) / "sub" / "seg"));

        // A failure found by the worker (no file matches) is told as well.
        m_prompter->clearAsked();
        // No file matches "*.none", and only the worker finds that out, so this half waits for the
        // run to end.
        child<QLineEdit>(f, "EditMask")->setText("*.none");
        fillAndStart(f, kWakachi, QString::fromStdString((m_dir->path() / "x").string()), false);
        QTRY_VERIFY_WITH_TIMEOUT(!f.running(), 30000);
        QCOMPARE(m_prompter->asked().size(), std::size_t(1));
        QVERIFY(QString::fromStdString(m_prompter->asked()[0].text).contains("No file matches"));
        // A failed run offers nothing to search.
        QVERIFY(!child<QPushButton>(f, "ButtonSearch")->isEnabled());
    }

    void stopEndsTheRunWithoutOfferingTheFolder() {
        // Enough text that the run is still going when Stop is pressed.
        std::string text;
        // About 300 KiB in each of eight files, so the run is still going when Stop is clicked.
        while (text.size() < 300 * 1024)
            text += utf8ToBytes("このファイルを開く前に設定を確認します。\r\n",
                                TTextEncoding::ShiftJIS);
        for (int i = 0; i < 8; ++i)
            m_dir->write("src/" + std::to_string(i) + ".txt", text);
        TFormSegment f(*m_prompter, TTextEncoding::Auto);
        fillAndStart(f, QString::fromStdString((m_dir->path() / "src").string()),
                     QString::fromStdString((m_dir->path() / "seg").string()), false);
        // Stop is clicked before the event loop has run at all, so the run is stopped near its
        // start.
        child<QPushButton>(f, "ButtonStop")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f.running(), 30000);
        // summary() reports the cancellation, and the dialog is ready for a new Start.
        QVERIFY(f.summary().cancelled);
        QVERIFY(status(f).startsWith("Stopped: "));
        QVERIFY(!child<QPushButton>(f, "ButtonSearch")->isEnabled());
        QVERIFY(child<QPushButton>(f, "ButtonStart")->isEnabled());
        // What is there is whole.
        for (const auto& e : fs::directory_iterator(m_dir->path() / "seg"))
            QVERIFY(test::onlySpacesAdded(text, test::readFile(e.path())));
    }

    void theToolsMenuOpensItAndTheSearchPanelReceivesTheFolder() {
        // The folder is set in CORVEX_HOME before programFolder() is evaluated for the data
        // module.
        qputenv("CORVEX_HOME", QByteArray::fromStdString(m_dir->path().string()));
        TDataModule1 dm(programFolder());
        dm.setPrompter(m_prompter.get());
        TMainForm form(dm, *m_prompter);
        form.createPanels();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        QAction* item = form.findChild<QAction*>("MenuSegmentJapaneseText");
        QVERIFY(item);
        QCOMPARE(item->text(), QString("Segment Japanese Text ..."));
        QVERIFY(form.findChild<QMenu*>("MenuTools")->actions().contains(item));

        const QString dest = QString::fromStdString((m_dir->path() / "seg").string());
        bool acted = false;
        // Triggering the menu item opens the dialog as a modal window and blocks. This zero-delay
        // timer fires inside the modal loop, so the lambda finds the dialog as the active modal
        // widget and drives it.
        QTimer::singleShot(0, this, [&] {
            auto* f = qobject_cast<TFormSegment*>(QApplication::activeModalWidget());
            QVERIFY(f);
            fillAndStart(*f, kWakachi, dest, true);
            QTRY_VERIFY_WITH_TIMEOUT(!f->running(), 30000);
            child<QPushButton>(*f, "ButtonSearch")->click();
            acted = true;
        });
        // trigger() returns only after the dialog has closed, so the lambda has already run by the
        // next check.
        item->trigger();
        QVERIFY(acted);
        // The search panel gets the destination with the mask, and its file-to-search box is
        // ticked.
        QCOMPARE(form.findChild<QComboBox*>("ComboBoxFileName")->currentText(), dest + "/*.txt");
        QVERIFY(form.findChild<QCheckBox*>("CheckBoxFileToSearch")->isChecked());
    }
};

QTEST_MAIN(FormSegmentTest)
#include "FormSegmentTest.moc"
