/*
 * Checks the dialog that shows a document's info as a two-column tree of sections and entries.
 * Each test starts from init, which points CORVEX_HOME at a fresh folder, builds a data module and
 * fills the document info with five sections and a text record. Only then does it create the form
 * on that document and its settings. The tests show the form and then read the tree, sample
 * rendered pixels for cell colours and read the clipboard after Copy. cleanup destroys the form
 * first, then the data module, then the folder.
 */
#include <QClipboard>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

#include "common/ProgramFolder.h"
#include "shell/DataModule1.h"
#include "shell/TextRecord.h"
#include "shell/ui/FormCVXFileInfo.h"
#include "support/TempDir.h"

using namespace corvex;

class FormCVXFileInfoTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::TTempDir> m_dir;
    std::unique_ptr<TDataModule1> m_dm;
    std::unique_ptr<TFormCVXFileInfo> m_form;

    QTreeWidget* tree() { return m_form->tree(); }
    // Returns the first top-level item whose column 0 matches the name exactly, or null when no
    // section has that name.
    QTreeWidgetItem* section(const QString& name) {
        const auto found = tree()->findItems(name, Qt::MatchExactly, 0);
        return found.isEmpty() ? nullptr : found.front();
    }
    // The colour in the middle of a cell's right half (clear of text and icons).
    QColor cellColor(QTreeWidgetItem* item, int column) {
        const QImage shot = tree()->viewport()->grab().toImage();
        const QRect r = tree()->visualItemRect(item);
        const int left = tree()->header()->sectionViewportPosition(column);
        const int width = tree()->header()->sectionSize(column);
        // Samples six pixels in from the column's right edge, at the row's vertical centre. The
        // pixel comes from a grab of the viewport, whose coordinates the header positions share.
        return shot.pixelColor(left + width - 6, r.center().y());
    }
    void showForm() {
        m_form->show();
        // Waits until the window is exposed, so later grabs and item rects reflect a painted tree.
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }

  private slots:
    void init() {
        m_dir = std::make_unique<test::TTempDir>();
        // Set before the data module is built, so anything that reads it at construction sees this
        // test's folder.
        qputenv("CORVEX_HOME", QByteArray::fromStdString(m_dir->path().string()));
        m_dm = std::make_unique<TDataModule1>(programFolder());
        TDocumentInfo& info = m_dm->document().documentInfo();
        info.setEntry("Search Result", "Number of Lines", "12");
        info.setEntry("Search Result", "CVX File Name", "(no name)");
        info.setSectionValue("Language", "English");
        info.setEntry("Primary Keyword", "Search String", "\x93\xFA\x96\x7B");  // 日本, cp932
        info.setSectionValue("Secondary Keyword", "(Not Assigned)");
        info.addEntry("Corpora", "File", "/corpus/*.txt");
        // The document's texts read by its record.
        TTextRecord{TTextEncoding::ShiftJIS, 0}.writeTo(info);
        // The form is created after the info is filled, but the first test shows that the tree is
        // read again on each show, not only at construction.
        m_form = std::make_unique<TFormCVXFileInfo>(m_dm->document(), m_dm->settings());
    }
    void cleanup() {
        m_form.reset();
        m_dm.reset();
        m_dir.reset();
    }

    void showsTheTreeExpandedWithTheUnassignedKeywordCollapsed() {
        showForm();
        QCOMPARE(m_form->windowTitle(), QString("CVX File Info"));
        QVERIFY(tree()->isHeaderHidden());
        QCOMPARE(tree()->headerItem()->text(0), QString("Section"));
        QCOMPARE(tree()->headerItem()->text(1), QString("Value"));
        QCOMPARE(m_form->minimumSize(), m_form->maximumSize());  // fixed size
        // The five filled sections plus the Text section added by the record make six.
        QCOMPARE(tree()->topLevelItemCount(), 6);
        QTreeWidgetItem* result = section("Search Result");
        QVERIFY(result && result->isExpanded());
        QCOMPARE(result->child(0)->text(0), QString("Number of Lines"));
        QCOMPARE(result->child(0)->text(1), QString("12"));
        QCOMPARE(section("Language")->text(1), QString("English"));
        QCOMPARE(section("Primary Keyword")->child(0)->text(1), QString("日本"));
        QVERIFY(section("Primary Keyword")->isExpanded());
        // A section whose value is "(Not Assigned)" opens collapsed, while the other sections open
        // expanded.
        QVERIFY(!section("Secondary Keyword")->isExpanded());
        QVERIFY(section("Corpora")->isExpanded());
        QCOMPARE(section("Text")->child(0)->text(1), QString("Shift_JIS"));

        // Each showing reads the tree afresh; an assigned secondary keyword stays open.
        m_form->hide();
        // An empty value counts as assigned, so after the next show this section is expanded.
        m_dm->document().documentInfo().setSectionValue("Secondary Keyword", "");
        m_dm->document().documentInfo().setEntry("Search Result", "CVX File Name", "saved.cvx");
        showForm();
        QVERIFY(section("Secondary Keyword")->isExpanded());
        QCOMPARE(section("Search Result")->child(1)->text(1), QString("saved.cvx"));
    }

    void valueCellsAreWhiteForEntriesAndPaleBlueForSections() {
        showForm();
        // kSectionColor goes through colorFromBgr, and this check pins the result to the pale blue
        // that both columns of a section row must paint.
        const QColor pale = colorFromBgr(TFormCVXFileInfo::kSectionColor);
        QCOMPARE(pale, QColor(0xDB, 0xDB, 0xEE));
        QTreeWidgetItem* lines = section("Search Result")->child(0);
        QCOMPARE(cellColor(lines, 1), QColor(Qt::white));
        QCOMPARE(cellColor(section("Corpora"), 1), pale);
        QCOMPARE(cellColor(section("Corpora"), 0), pale);
        // A selected cell keeps black text.
        tree()->setCurrentItem(lines, 1);
        const QImage shot = tree()->viewport()->grab().toImage();
        const QRect r = tree()->visualItemRect(lines);
        const int left = tree()->header()->sectionViewportPosition(1);
        bool dark = false;
        // Scans a strip 40 pixels wide from the cell's left edge, over the full row height. Any
        // pixel with lightness under 60 is taken as dark text on the selection.
        for (int x = left; x < left + 40; ++x)
            for (int y = r.top(); y <= r.bottom(); ++y)
                if (shot.pixelColor(x, y).lightness() < 60) dark = true;
        QVERIFY(dark);
    }

    void copyPutsTheTreeOnTheClipboardAndEscCloses() {
        showForm();
        m_form->findChild<QPushButton*>("ButtonCopy")->click();
        const QString text = QApplication::clipboard()->text();
        QVERIFY(
            text.startsWith("[Search Result]\r\nNumber of Lines=12\r\nCVX File Name=(no name)"
                            "\r\n\r\n[Language]\r\n"));
        QVERIFY(text.contains("Search String=日本"));
        QVERIFY(text.contains("[Corpora]\r\nFile=/corpus/*.txt"));
        // Esc hides the form rather than destroying it, so the same form can be shown again to
        // test the Close button.
        QTest::keyClick(m_form.get(), Qt::Key_Escape);
        QVERIFY(!m_form->isVisible());
        showForm();
        m_form->findChild<QPushButton*>("ButtonClose")->click();
        QVERIFY(!m_form->isVisible());
    }
};

QTEST_MAIN(FormCVXFileInfoTest)
#include "FormCVXFileInfoTest.moc"
