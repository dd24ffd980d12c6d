/*
 * Drives the main result panel through its keys, edit actions and the output and context-report
 * dialogs, and checks what reaches the clipboard, saved files, a PDF printer and the settings
 * registry. Before each test, init makes a fresh home folder and data module. show() then writes a
 * small corpus and its hit table for the keyword "cat" through buildResult, and opens the panel on
 * it. A scripted prompter answers file dialogs with the names pushed into it, in that order, and
 * records what it was asked. A modal dialog is handled by a zero-delay timer armed before the call
 * that opens it, because that call blocks until the dialog closes.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

#include <filesystem>
#include <memory>
#include <regex>
#include <vector>

#include "common/ProgramFolder.h"
#include "common/Prompter.h"
#include "concordance/ui/ConcordanceModel.h"
#include "concordance/ui/FormContextReport.h"
#include "concordance/ui/FormCopy.h"
#include "concordance/ui/MDIMainResultPanel.h"
#include "concordance/ui/ResultFixture.h"
#include "shell/DataModule1.h"
#include "support/TempDir.h"

using namespace corvex;
namespace fs = std::filesystem;
using TCol = TConcordanceModel::TColumn;

// Copy, save and print of the selected lines in the default format and through the output
// dialog, and the context report, driven through the panel's keys and dialogs.
class OutputCommandsTest : public QObject {
    Q_OBJECT

  private:
    // Holds the home folder, the corpus and every output file; cleanup resets it last, after
    // everything that writes into it.
    std::unique_ptr<test::TTempDir> m_dir;
    std::unique_ptr<TDataModule1> m_dm;
    // Answers the panel's file dialogs; pushing std::nullopt answers one as cancelled.
    std::unique_ptr<TScriptedPrompter> m_prompter;
    std::unique_ptr<TMDIMainResultPanel> m_panel;
    // Set by show() and used by path(), so path() is only meaningful after show().
    fs::path m_corpus;

    // The default corpus gives three hits of "cat": rows 0 and 1 from the two lines of a.txt, and
    // row 2 from b.txt. That is why each tests' rows line up with "a.txt(1)" and "b.txt(1)".
    void show(std::vector<testing::TCorpusFile> files = {}, const char* folder = "corpus") {
        if (files.empty())
            files = {{"a.txt", "the cat sat\r\none cat sat alone\r\n"},
                     {"b.txt", "my cat ate bread\r\n"}};
        m_corpus = m_dir->path() / folder;
        testing::buildResult(*m_dm, m_corpus, files, "cat");
        m_dm->document().cvx().setResultsAvailable(true);
        m_panel =
            std::make_unique<TMDIMainResultPanel>(m_dm->settings(), m_dm->document(), *m_prompter);
        m_panel->resize(1000, 600);
        m_panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
        // Called only after the window is exposed, the way it would follow a real search.
        m_panel->prepareAfterSearch();
    }
    TConcordanceModel& model() { return *m_panel->model(); }
    QTableView* grid() { return m_panel->grid(); }
    // Selects the rows; the last one is focused (after a key the focused row is selected too).
    void select(std::vector<int> rows) {
        auto* sm = grid()->selectionModel();
        sm->clearSelection();
        for (int r : rows)
            sm->select(model().index(r, 0),
                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (!rows.empty())
            sm->setCurrentIndex(model().index(rows.back(), TCol::ColConcordanceLine),
                                QItemSelectionModel::NoUpdate);
    }
    // The 80 columns of a stored line with the keyword at column 40.
    std::string kwic(int row) {
        // std::string::substr clips at the end, so a stored line shorter than 140 bytes yields
        // fewer than 80 bytes rather than failing.
        return m_dm->document().hitTable().rows()[row].concordanceLine.substr(60, 80);
    }
    std::string path(const char* name) { return (m_corpus / name).string(); }
    QString clipboard() { return QGuiApplication::clipboard()->text(); }

  private slots:
    void init() {
        m_dir = std::make_unique<test::TTempDir>();
        // The home variable is pointed at the per-test folder before the data module is
        // constructed, so settings never land outside the temporary folder.
        qputenv("CORVEX_HOME", QByteArray::fromStdString((m_dir->path() / "home").string()));
        fs::create_directories(m_dir->path() / "home");
        m_dm = std::make_unique<TDataModule1>(programFolder());
        m_dm->prepareFolders();
        m_prompter = std::make_unique<TScriptedPrompter>();
        // Seeding the clipboard lets a test tell a command that wrote nothing from one that wrote.
        QGuiApplication::clipboard()->setText("before");
    }
    // The panel goes first because it was built on the module's settings and document and on the
    // prompter; the temporary folder goes last.
    void cleanup() {
        m_panel.reset();
        m_dm.reset();
        m_dir.reset();
    }

    void copyInTheDefaultFormat() {
        show();
        // Rows 0 and 2 come from different files, so the formats that write file headers show one
        // header per file.
        select({2, 0});  // written in display order whatever order they were selected in
        struct {
            int format;
            std::string text;
        } cases[] = {
            {0, kwic(0) + "\r\n" + kwic(2) + "\r\n"},
            {1, path("a.txt") + "(1): \r\n" + kwic(0) + "\r\n" + path("b.txt") + "(1): \r\n" +
                    kwic(2) + "\r\n"},
            {2, kwic(0) + "\ta (1)\r\n" + kwic(2) + "\tb (1)\r\n"},
            {4, path("a.txt") + "(1): \r\n1\t" + kwic(0) + "\r\n" + path("b.txt") + "(1): \r\n2\t" +
                    kwic(2) + "\r\n"},
        };
        // Every format is copied from the same selection with Ctrl+C on the grid. The expected
        // text shows the layout of each: 0 gives bare lines; 1 adds a "path(line): " header per
        // file; 2 adds a tab with the file stem and line; 4 numbers the lines under headers.
        for (const auto& c : cases) {
            m_dm->settings().values().defaultFormat = c.format;
            QTest::keyClick(grid(), Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(clipboard(), QString::fromStdString(c.text));
        }
        // An unknown default format does nothing; neither does an empty selection.
        QGuiApplication::clipboard()->setText("before");
        // Format 7 matches no case, and goes through the MenuCopy action rather than the key, so
        // the clipboard must stay "before".
        m_dm->settings().values().defaultFormat = 7;
        m_panel->editAction("MenuCopy")->trigger();
        QCOMPARE(clipboard(), QString("before"));
        m_dm->settings().values().defaultFormat = 0;
        select({});
        m_panel->copyDefault();
        QCOMPARE(clipboard(), QString("before"));
    }

    // Format 3 writes the running number, a tab and the line, with no file header, so the single
    // selected row 1 is numbered 1.
    void saveWritesTheFileAndCancelWritesNothing() {
        show();
        select({1});
        m_dm->settings().values().defaultFormat = 3;
        const fs::path file = m_dir->path() / "out.txt";
        // The first dialog is answered as cancelled, so Ctrl+S must leave no file behind.
        m_prompter->pushFileName(std::nullopt);
        QTest::keyClick(grid(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!fs::exists(file));
        m_prompter->pushFileName(file.string());
        m_panel->editAction("MenuSave")->trigger();
        QCOMPARE(test::readFile(file), "1\t" + kwic(1) + "\r\n");
        // A file that cannot be written is reported.
        m_prompter->pushFileName((m_dir->path() / "no" / "out.txt").string());
        m_prompter->clearAsked();
        m_panel->saveDefault();
        // clearAsked() ran just before, so exactly two prompts mean the save dialog followed by
        // one error message.
        QCOMPARE(m_prompter->asked().size(), std::size_t(2));  // the dialog, then the error
        QVERIFY(m_prompter->asked().back().text.find("Cannot create file") == 0);
    }

    // Each of the 150 lines holds one "cat", giving 150 hits in one file.
    void printGoesToPagesWithHeaderAndFooter() {
        std::string many;
        for (int i = 0; i < 150; ++i)
            many += "line " + std::to_string(i) + " the cat sat\r\n";
        show({{"many.txt", many}});
        // The document is made unnamed, so the printer's document name must come out as "(no
        // name)". The setup hook below refuses any other name, which makes the name part of the
        // check.
        m_dm->document().cvx().setUnnamed();
        const fs::path pdf = m_dir->path() / "out.pdf";
        bool asked = false;
        // Stands in for the print dialog: it records that it was asked and sends the job to a PDF
        // file instead of a device.
        m_panel->setPrinterSetup([&](QPrinter& printer, QWidget*) {
            asked = true;
            if (printer.docName() != "(no name)") return false;  // the document's name
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf.string()));
            return true;
        });
        // Counts page objects in the PDF bytes. The [^s] keeps the "/Pages" tree nodes out of the
        // count.
        auto pages = [&] {
            const std::string bytes = test::readFile(pdf);
            const std::regex page("/Type\\s*/Page[^s]");
            return std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page),
                                 std::sregex_iterator());
        };
        // Five selected lines fit on one page.
        select({0, 1, 2, 3, 4});
        QTest::keyClick(grid(), Qt::Key_P, Qt::ControlModifier);
        QVERIFY(asked);
        QVERIFY(fs::exists(pdf));
        QCOMPARE(pages(), 1);
        fs::remove(pdf);
        // Ctrl+A selects all 150 rows; printing then goes through printDefault directly rather
        // than the key.
        QTest::keyClick(grid(), Qt::Key_A, Qt::ControlModifier);
        m_panel->printDefault();
        QVERIFY(pages() >= 3);  // 150 lines in a 9-point font on A4 or Letter
    }

    // The dialog opens on the stored selected format, 2. Its default box is ticked while the shown
    // format equals the stored default. Picking format 4 clears the box; ticking it again makes 4
    // the default. Copy then writes format 4 and stores 4 as both the selected and the default
    // format.
    void outputDialogRunsTheChosenFormatAndKeepsTheChoice() {
        show();
        select({0});
        m_dm->settings().values().selectedFormat = 2;
        m_dm->settings().values().defaultFormat = 2;
        bool seen = false;
        // A failing QVERIFY here returns only from the lambda, so `seen` is checked after the key
        // to prove the callback ran at all.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TFormCopy*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            seen = true;
            QCOMPARE(dialog->windowTitle(), QString("Copy/Save/Print Concordance Lines"));
            QCOMPARE(dialog->targetName(), std::string("MainResult"));
            QVERIFY(dialog->formatButton(2)->isChecked());
            QVERIFY(dialog->defaultBox()->isChecked());
            dialog->formatButton(4)->click();
            QVERIFY(!dialog->defaultBox()->isChecked());
            dialog->defaultBox()->click();
            QVERIFY(dialog->defaultBox()->isChecked());
            dialog->copyButton()->click();
        });
        QTest::keyClick(grid(), Qt::Key_U, Qt::ControlModifier);
        QVERIFY(seen);
        QVERIFY(!m_panel->outputDialog()->isVisible());
        QCOMPARE(clipboard(),
                 QString::fromStdString(path("a.txt") + "(1): \r\n1\t" + kwic(0) + "\r\n"));
        QCOMPARE(m_dm->settings().values().selectedFormat, 4);
        QCOMPARE(m_dm->settings().values().defaultFormat, 4);
        // Both choices are already in the registry, not only in the in-memory values.
        QCOMPARE(m_dm->settings().registry().item("SelectedFormat").readInteger(), 4);
        QCOMPARE(m_dm->settings().registry().item("DefaultFormat").readInteger(), 4);

        // Closed with Esc after choosing another format: the choice is kept, nothing goes out.
        QGuiApplication::clipboard()->setText("before");
        // Escape after picking 0 stores 0 as the selected format but leaves the default at 4, and
        // copies nothing.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TFormCopy*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QVERIFY(dialog->formatButton(4)->isChecked());
            dialog->formatButton(0)->click();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        m_panel->editAction("MenuOutputDialog")->trigger();
        QCOMPARE(clipboard(), QString("before"));
        QCOMPARE(m_dm->settings().registry().item("SelectedFormat").readInteger(), 0);
        QCOMPARE(m_dm->settings().registry().item("DefaultFormat").readInteger(), 4);
    }

    void pathsAreFileSystemNamesInEveryOutput() {
        // A folder named in UTF-8 over Latin-1 text.
        show({{"a.txt", "l'\xe9t\xe9 the cat sat\r\n"}}, "Café");
        QCOMPARE(model().encoding(), TTextEncoding::Latin1);
        select({0});
        const std::string k = kwic(0);
        QVERIFY(k.find("\xe9t\xe9") != std::string::npos);
        // The folder is built without its last character, so each expectation can append that
        // character in its own encoding: as text on the clipboard, as a corpus-encoded byte in the
        // saved file.
        const std::string folder = (m_dir->path() / "Caf").string();
        m_dm->settings().values().defaultFormat = 1;
        m_panel->copyDefault();
        QCOMPARE(clipboard(), QString::fromStdString(folder + "é/a.txt(1): \r\n") +
                                  QString::fromLatin1(k.data(), qsizetype(k.size())) + "\r\n");
        // A saved file is in the corpus encoding, the path too.
        const fs::path file = m_dir->path() / "out.txt";
        m_prompter->pushFileName(file.string());
        m_panel->saveDefault();
        QCOMPARE(test::readFile(file), folder + "\xe9/a.txt(1): \r\n" + k + "\r\n");

        // The context report names the file the same way.
        const fs::path report = m_dir->path() / "report.txt";
        // Picks a plain-text report. The report's file name is pushed to the prompter before the
        // action is triggered, so the dialog's file question finds it waiting.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TFormContextReport*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->typeButton(TReportType::PlainText)->click();
            dialog->reportButton()->click();
        });
        m_prompter->pushFileName(report.string());
        m_panel->editAction("MenuContextReport")->trigger();
        // The report writes the line number after a space, "path (1)", unlike the "path(1): "
        // header of the copy formats.
        QVERIFY(test::readFile(report).find(folder + "\xe9/a.txt (1)\r\n") != std::string::npos);
    }

    void contextReportOverTheSelectedHits() {
        show();
        // With grouping on, Ctrl+A also selects group rows. The anchors 1 to 3 show the report
        // numbers only the three hits.
        m_panel->setGrouping(true);  // group rows are skipped, the numbers run over hits
        QTest::keyClick(grid(), Qt::Key_A, Qt::ControlModifier);
        const fs::path file = m_dir->path() / "report.htm";
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TFormContextReport*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            seen = true;
            QCOMPARE(dialog->windowTitle(), QString("Context Report"));
            // The scope list starts at "500" before any change.
            QCOMPARE(dialog->scopeList()->currentText(), QString("500"));
            dialog->typeButton(TReportType::Html)->click();
            dialog->markButton(2)->click();
            dialog->scopeList()->setCurrentIndex(2);
            dialog->titleBox()->setText("Cats");
            dialog->reportButton()->click();
        });
        m_prompter->pushFileName(file.string());
        QTest::keyClick(grid(), Qt::Key_R, Qt::ControlModifier);
        QVERIFY(seen);
        // The save dialog opens with the second filter, "*.htm", preselected because the HTML type
        // was chosen.
        QCOMPARE(m_prompter->lastSelectedFilter(), std::size_t(1));  // "HTML File" preselected
        QCOMPARE(m_prompter->lastFilters().at(1).pattern, std::string("*.htm"));
        const std::string html = test::readFile(file);
        QVERIFY(html.find("<title>\r\nCats\r\n</title>") != std::string::npos);
        for (const char* anchor : {"<a name=\"1\">", "<a name=\"2\">", "<a name=\"3\">"})
            QVERIFY(html.find(anchor) != std::string::npos);
        // The last keyword links to an anchor that exists.
        QVERIFY(html.find("<a href=\"#4\">") != std::string::npos);
        // A link to #4 exists, so anchor 4 must exist too; it is checked as an empty named anchor.
        QVERIFY(html.find("<a name=\"4\"></a>") != std::string::npos);
        QVERIFY(html.find("charset=iso-8859-1") != std::string::npos);
        QVERIFY(html.find(path("b.txt") + " (1)") != std::string::npos);
        // The progress bar is hidden again once the report is done.
        QVERIFY(!m_panel->progressBar()->isVisible());

        // The dialog keeps its choices but starts at scope "500"; cancelling writes nothing.
        fs::remove(file);
        // On reopening, type and mark are kept while the scope is back at "500". Cancel must then
        // skip the file prompt entirely, which the empty asked() list below proves.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TFormContextReport*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QVERIFY(dialog->typeButton(TReportType::Html)->isChecked());
            QVERIFY(dialog->markButton(2)->isChecked());
            QCOMPARE(dialog->scopeList()->currentText(), QString("500"));
            dialog->cancelButton()->click();
        });
        m_prompter->clearAsked();
        m_panel->editAction("MenuContextReport")->trigger();
        QVERIFY(m_prompter->asked().empty());
        QVERIFY(!fs::exists(file));
    }
};

// QTEST_MAIN builds the application object and runs every private slot, with init and cleanup
// around each test.
QTEST_MAIN(OutputCommandsTest)
#include "OutputCommandsTest.moc"
