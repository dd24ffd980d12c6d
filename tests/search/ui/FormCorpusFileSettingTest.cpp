#include <QAbstractItemModelTester>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include <memory>

#include "common/Prompter.h"
#include "search/ui/CorpusGridDelegate.h"
#include "search/ui/CorpusTableModel.h"
#include "search/ui/FormCorpusFileSetting.h"
#include "shell/CorpusTable.h"
#include "support/TempDir.h"

using namespace corvex;

class FormCorpusFileSettingTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::TTempDir> m_dir;
    std::unique_ptr<TScriptedPrompter> m_prompter;
    std::unique_ptr<TCorpusTable> m_table;
    std::unique_ptr<TFormCorpusFileSetting> m_form;

    std::filesystem::path corpusFile() const { return m_dir->path() / "corpus.inf"; }
    QTableView* grid() { return m_form->grid(); }
    QModelIndex cell(int row, int column) { return m_form->model()->index(row, column); }
    QString text(int row, int column) { return cell(row, column).data().toString(); }

    void openForm() {
        m_form = std::make_unique<TFormCorpusFileSetting>(*m_table, corpusFile(), *m_prompter);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }
    // Starts editing a cell and returns its line editor.
    QLineEdit* editCell(int row, int column) {
        grid()->setCurrentIndex(cell(row, column));
        grid()->edit(cell(row, column));
        return qobject_cast<QLineEdit*>(grid()->indexWidget(cell(row, column)));
    }
    void clickFolderButton(int row) {
        const QRect r = grid()->visualRect(cell(row, TCorpusTableModel::kColFileFolderName));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          TCorpusGridDelegate::buttonRect(r).center());
    }

  private slots:
    void init() {
        m_dir = std::make_unique<test::TTempDir>();
        qputenv("CORVEX_HOME", QByteArray::fromStdString(m_dir->path().string()));
        m_prompter = std::make_unique<TScriptedPrompter>();
        m_table = std::make_unique<TCorpusTable>();
        m_table->loadOrCreate(corpusFile());
    }
    void cleanup() {
        m_form.reset();
        m_table.reset();
        m_prompter.reset();
        m_dir.reset();
    }

    void modelServesTheRowsAndCutsLongTexts() {
        TCorpusTableModel model(*m_table);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 36);
        QCOMPARE(model.columnCount(), 6);
        const QStringList headers = {"Function Key", "Button Caption", "File/Folder Name",
                                     "Scan Block",   "Subfolder",      "INI File"};
        for (int c = 0; c < 6; ++c)
            QCOMPARE(model.headerData(c, Qt::Horizontal).toString(), headers[c]);
        QCOMPARE(model.index(35, 0).data().toString(), QString("Ctrl-F12"));
        QCOMPARE(model.index(35, 1).data().toString(), QString("[Ctrl-F12]"));
        QCOMPARE(model.index(0, 3).data().toString(), QString("Sentence"));
        QCOMPARE(model.index(0, 4).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);

        // Only captions, folders and scan blocks are typed; the key is fixed, the check box
        // toggles, the INI File button holds nothing.
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(!model.setData(model.index(0, 0), "F9"));
        QVERIFY(model.flags(model.index(0, 4)) & Qt::ItemIsUserCheckable);
        QVERIFY(!(model.flags(model.index(0, 5)) & Qt::ItemIsEditable));

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(model.setData(model.index(1, 1), "a caption far too long"));
        QCOMPARE(m_table->rows()[1].buttonCaption, std::string("a caption fa"));
        // Cut at 12 bytes, never inside a double-byte character.
        QVERIFY(model.setData(model.index(2, 1), QString::fromUtf8("日本語の文字列")));
        QCOMPARE(m_table->rows()[2].buttonCaption.size(), std::size_t(12));
        QCOMPARE(model.index(2, 1).data().toString(), QString::fromUtf8("日本語の文字"));
        QVERIFY(model.setData(model.index(3, 1), QString::fromUtf8("a日本語の文字")));
        QCOMPARE(m_table->rows()[3].buttonCaption.size(), std::size_t(11));
        QCOMPARE(model.index(3, 1).data().toString(), QString::fromUtf8("a日本語の文"));

        QVERIFY(model.setData(model.index(4, 2), QString("/data/ü/*.*")));
        QCOMPARE(*m_table->rows()[4].fileFolderName, std::string("/data/\xC3\xBC/*.*"));
        QCOMPARE(model.index(4, 2).data().toString(), QString("/data/ü/*.*"));
        QVERIFY(model.setData(model.index(5, 2), QString(300, 'x')));
        QCOMPARE(m_table->rows()[5].fileFolderName->size(), std::size_t(255));

        QVERIFY(model.setData(model.index(6, 3), "Logical"));
        QVERIFY(!model.setData(model.index(6, 3), "Paragraph"));
        QCOMPARE(*m_table->rows()[6].scanBlock, std::string("Logical"));

        QVERIFY(model.setData(model.index(7, 4), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(m_table->rows()[7].subfolder, std::optional<bool>(true));
        // One for each edit, and one more when the Japanese captions made the table Shift-JIS.
        QCOMPARE(changed.count(), 8);

        // A folder carried over from a code page 932 file is shown by the display encoding.
        m_table->rows()[8].fileFolderName = "D:\\\x83\x52\x81\x5B\x83\x70\x83\x58\\*.*";
        QCOMPARE(model.index(8, 2).data().toString(), QString::fromUtf8("D:\\コーパス\\*.*"));
    }

    void showingMovesToTheFirstRow() {
        openForm();
        QCOMPARE(m_form->windowTitle(), QString("Corpus File Settings"));
        QCOMPARE(grid()->currentIndex().row(), 0);
        grid()->setCurrentIndex(cell(20, 2));
        m_form->hide();
        m_form->show();
        QCOMPARE(grid()->currentIndex(), cell(0, 2));
    }

    void editsCopyAndClose() {
        openForm();
        QSignalSpy closed(m_form.get(), &TFormCorpusFileSetting::corpusSettingsClosed);

        // A caption with a double quote, typed into the grid and still being edited.
        QLineEdit* editor = editCell(1, TCorpusTableModel::kColButtonCaption);
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, "say \"hi\"");

        // The folder through the chooser: the button in the cell of another row.
        m_prompter->pushFileName("/data/corpus");
        clickFolderButton(2);
        QTRY_COMPARE(text(2, TCorpusTableModel::kColFileFolderName), QString("/data/corpus/*.*"));
        QCOMPARE(m_prompter->asked().back().caption, std::string("Select Corpus Folder"));
        // The chooser posted the caption edit that was open.
        QCOMPARE(m_table->rows()[1].buttonCaption, std::string("say \"hi\""));
        QVERIFY(!grid()->indexWidget(cell(1, 1)));

        // The root of the file system is followed by "*.*" alone; the chooser starts in the
        // row's folder.
        m_prompter->pushFileName("/");
        clickFolderButton(2);
        QTRY_COMPARE(text(2, TCorpusTableModel::kColFileFolderName), QString("/*.*"));
        // A cancelled chooser changes nothing.
        m_prompter->pushFileName(std::nullopt);
        clickFolderButton(2);
        QTRY_COMPARE(m_prompter->asked().size(), std::size_t(3));
        QCOMPARE(text(2, TCorpusTableModel::kColFileFolderName), QString("/*.*"));

        // The button of the editor while the folder is being typed: the typed text is replaced.
        QLineEdit* folderEditor = editCell(3, TCorpusTableModel::kColFileFolderName);
        QVERIFY(folderEditor);
        QTest::keyClicks(folderEditor, "/typ");
        m_prompter->pushFileName("/srv/texts/");
        folderEditor->findChild<QAction*>("ActionSelectCorpusFolder")->trigger();
        QTRY_COMPARE(text(3, TCorpusTableModel::kColFileFolderName), QString("/srv/texts/*.*"));
        QTRY_VERIFY(!grid()->indexWidget(cell(3, 2)));

        // Scan block from its pick list, Subfolder by the check box.
        grid()->setCurrentIndex(cell(2, TCorpusTableModel::kColScanBlock));
        grid()->edit(cell(2, TCorpusTableModel::kColScanBlock));
        auto* pick = qobject_cast<QComboBox*>(grid()->indexWidget(cell(2, 3)));
        QVERIFY(pick);
        QCOMPARE(pick->count(), 2);
        pick->setCurrentIndex(pick->findText("Logical"));
        // Moving on posts the pick; the space bar toggles the check box.
        grid()->setCurrentIndex(cell(2, TCorpusTableModel::kColSubfolder));
        QTest::keyClick(grid(), Qt::Key_Space);
        QCOMPARE(m_table->rows()[2].subfolder, std::optional<bool>(true));
        QCOMPARE(*m_table->rows()[2].scanBlock, std::string("Logical"));
        // The check box in the middle of its cell takes a click, twice back to where it was.
        QStyleOptionViewItem opt;
        opt.initFrom(grid()->viewport());
        opt.rect = grid()->visualRect(cell(6, TCorpusTableModel::kColSubfolder));
        const QPoint box = TCorpusGridDelegate::checkRect(opt).center();
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, box);
        QCOMPARE(m_table->rows()[6].subfolder, std::optional<bool>(true));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, box);
        QCOMPARE(m_table->rows()[6].subfolder, std::optional<bool>(false));

        // "&Copy" posts the pending edit and keeps the current row. Run as a shortcut would,
        // with the editor keeping the focus.
        QLineEdit* captionEditor = editCell(4, TCorpusTableModel::kColButtonCaption);
        captionEditor->selectAll();
        QTest::keyClicks(captionEditor, "Brown");
        QVERIFY(captionEditor->hasFocus());
        m_form->ButtonCopyClick();
        QCOMPARE(grid()->currentIndex().row(), 4);
        const QStringList lines = QGuiApplication::clipboard()->text().split("\r\n");
        QCOMPARE(lines.size(), 37);
        QCOMPARE(lines[0], QString("Function Key\tButton Caption\tFile/Folder Name\tScan Block\t"
                                   "Sub Folder"));
        QCOMPARE(lines[1], QString("F1\t[F1]\t\tSentence\tFalse\t"));
        QCOMPARE(lines[2], QString("F2\tsay \"hi\"\t\tSentence\tFalse\t"));
        QCOMPARE(lines[3], QString("F3\t[F3]\t/*.*\tLogical\tTrue\t"));
        QCOMPARE(lines[5], QString("F5\tBrown\t\tSentence\tFalse\t"));
        QCOMPARE(lines[36], QString("Ctrl-F12\t[Ctrl-F12]\t\tSentence\tFalse\t"));

        // "&Close" with an edit still open: posted, written, closed, signalled.
        QLineEdit* last = editCell(35, TCorpusTableModel::kColButtonCaption);
        last->selectAll();
        QTest::keyClicks(last, "last");
        QTest::mouseClick(m_form->findChild<QPushButton*>("ButtonClose"), Qt::LeftButton);
        QVERIFY(!m_form->isVisible());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(m_table->rows()[35].buttonCaption, std::string("last"));
        TCorpusTable back;
        QVERIFY(back.loadOrCreate(corpusFile()));
        QVERIFY(back.rows() == m_table->rows());
        QCOMPARE(back.rows()[1].buttonCaption, std::string("say \"hi\""));
        QCOMPARE(*back.rows()[3].fileFolderName, std::string("/srv/texts/*.*"));
        QVERIFY(test::readFile(corpusFile()).find("\"say \"\"hi\"\"\"") != std::string::npos);
    }

    void accentedCaptionsAreShownByTheWholeTable() {
        // "Bérénice" in Latin-1 reads as a code page 932 pair too; the table decides.
        m_table->rows()[0].buttonCaption = "B\xe9r\xe9nice";
        m_table->rows()[1].fileFolderName = "/data/Caf\xe9/*.*";  // carried over, not UTF-8
        openForm();
        QCOMPARE(text(0, TCorpusTableModel::kColButtonCaption), QString("Bérénice"));
        QCOMPARE(text(1, TCorpusTableModel::kColFileFolderName), QString("/data/Café/*.*"));
        QLineEdit* editor = editCell(2, TCorpusTableModel::kColButtonCaption);
        QVERIFY(editor);
        editor->selectAll();
        editor->insert(QString("Hélène"));
        m_form->ButtonCopyClick();  // posts the edit
        QCOMPARE(QByteArray::fromStdString(m_table->rows()[2].buttonCaption),
                 QByteArray("H\xe9l\xe8ne"));
        QCOMPARE(text(2, TCorpusTableModel::kColButtonCaption), QString("Hélène"));
        const QStringList lines = QGuiApplication::clipboard()->text().split("\r\n");
        QCOMPARE(lines[1], QString("F1\tBérénice\t\tSentence\tFalse\t"));
        QCOMPARE(lines[3], QString("F3\tHélène\t\tSentence\tFalse\t"));

        // A Latin-1 caption is cut at 12 bytes, not one early before a byte that could lead a
        // double-byte character.
        QVERIFY(m_form->model()->setData(cell(3, 1), QString("Précis de l'été")));
        QCOMPARE(m_table->rows()[3].buttonCaption, std::string("Pr\xe9"
                                                               "cis de l'"));

        // An explicit setting wins over the table.
        TCorpusTableModel sjis(*m_table, TTextEncoding::ShiftJIS);
        QCOMPARE(sjis.index(0, 1).data().toString(), QString::fromUtf8("B駻駭ice"));
    }

    void escapeCloses() {
        openForm();
        QSignalSpy closed(m_form.get(), &TFormCorpusFileSetting::corpusSettingsClosed);
        m_table->rows()[0].buttonCaption = "esc";
        QTest::keyClick(grid(), Qt::Key_Escape);
        QVERIFY(!m_form->isVisible());
        QCOMPARE(closed.count(), 1);
        TCorpusTable back;
        back.loadOrCreate(corpusFile());
        QCOMPARE(back.rows()[0].buttonCaption, std::string("esc"));
    }

    void unwritableFileIsReportedAndTheDialogStillCloses() {
        std::filesystem::create_directory(m_dir->path() / "blocked");
        m_form = std::make_unique<TFormCorpusFileSetting>(
            *m_table, m_dir->path() / "blocked" / "missing" / "corpus.inf", *m_prompter);
        m_form->show();
        QSignalSpy closed(m_form.get(), &TFormCorpusFileSetting::corpusSettingsClosed);
        m_form->ButtonCloseClick();
        QCOMPARE(closed.count(), 1);
        QCOMPARE(m_prompter->asked().size(), std::size_t(1));
        QVERIFY(m_prompter->asked()[0].text.find("Cannot write") == 0);
    }
};

QTEST_MAIN(FormCorpusFileSettingTest)
#include "FormCorpusFileSettingTest.moc"
