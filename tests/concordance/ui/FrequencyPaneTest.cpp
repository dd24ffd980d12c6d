#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <filesystem>
#include <memory>
#include <vector>

#include "common/ProgramFolder.h"
#include "common/Prompter.h"
#include "common/ui/GridFooter.h"
#include "common/ui/IncrementalSearch.h"
#include "concordance/ui/ConcordanceModel.h"
#include "concordance/ui/FrequencyModel.h"
#include "concordance/ui/FrequencyPane.h"
#include "concordance/ui/MDIMainResultPanel.h"
#include "concordance/ui/ResultFixture.h"
#include "concordance/ui/SortToolBar.h"
#include "shell/DataModule1.h"
#include "support/TempDir.h"

using namespace corvex;
namespace fs = std::filesystem;
using TCol = TConcordanceModel::TColumn;
using TFreqCol = TFrequencyModel::TColumn;

// The frequency pane of the main result panel, driven through the panel's keys, its sort keys
// and the pane's grid, headers and menu.
class FrequencyPaneTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::TTempDir> m_dir;
    std::unique_ptr<TDataModule1> m_dm;
    std::unique_ptr<TScriptedPrompter> m_prompter;
    std::unique_ptr<TMDIMainResultPanel> m_panel;
    std::unique_ptr<QAbstractItemModelTester> m_tester;

    fs::path home() const { return m_dir->path() / "home"; }

    // Hits of "at" and their 1R words: 1 The, 2 a, 3 the, 4 a, 5 the, 6 home, then 30 × zoo.
    // Sorted by 1R (case flag off): a (2, 4), home (6), The/the (1, 3, 5), zoo (7 …).
    void showAt() {
        std::string text =
            "look at The sky.\r\nlook at a cat.\r\nsat at the table.\r\nstare at a wall.\r\n"
            "laugh at the joke.\r\nwe are at home.\r\n";
        for (int i = 0; i < 30; ++i)
            text += "look at zoo animals.\r\n";
        show({{"at.txt", text}}, "at");
    }
    void show(const std::vector<testing::TCorpusFile>& files, std::string_view keyword) {
        testing::buildResult(*m_dm, m_dir->path() / "corpus", files, keyword);
        m_dm->document().cvx().setResultsAvailable(true);
        m_panel =
            std::make_unique<TMDIMainResultPanel>(m_dm->settings(), m_dm->document(), *m_prompter);
        m_panel->applySettings();
        m_panel->resize(1000, 400);
        m_panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
        m_panel->prepareAfterSearch();
        m_tester = std::make_unique<QAbstractItemModelTester>(
            pane().model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    TFrequencyPane& pane() { return *m_panel->frequencyPane(); }
    TConcordanceModel& lines() { return *m_panel->model(); }
    QTableView* entries() { return pane().grid(); }
    void chooseKey(TSortKey key) { m_panel->sortToolBar()->keyAction(0, key)->trigger(); }
    void ctrlF(QWidget* where) { QTest::keyClick(where, Qt::Key_F, Qt::ControlModifier); }

    // The entries as the pane's grid shows them: word and count.
    QList<QPair<QString, int>> shown() {
        QList<QPair<QString, int>> out;
        const QAbstractItemModel* m = entries()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out.append({m->index(r, TFreqCol::ColPattern).data().toString(),
                        m->index(r, TFreqCol::ColCount).data().toInt()});
        return out;
    }
    int entryRow(const QString& word) {
        const QAbstractItemModel* m = entries()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, TFreqCol::ColPattern).data().toString() == word) return r;
        return -1;
    }
    void selectEntries(const QStringList& words) {
        entries()->clearSelection();
        for (const QString& w : words)
            entries()->selectionModel()->select(
                entries()->model()->index(entryRow(w), 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void doubleClickEntry(const QString& word) {
        const QPoint at =
            entries()->visualRect(entries()->model()->index(entryRow(word), 0)).center();
        QTest::mouseClick(entries()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(entries()->viewport(), Qt::LeftButton, {}, at);
    }
    QString caption() {
        return entries()->model()->headerData(TFreqCol::ColPattern, Qt::Horizontal).toString();
    }
    QString footer(int column) { return pane().footer()->text(column); }
    int splitWidth() {
        return m_panel->findChild<QSplitter*>("SplitterFrequency")->sizes().value(0);
    }
    std::int64_t idAt(int row) {
        const THitRow* h = lines().hit(row);
        return h ? h->id : 0;
    }
    std::vector<std::int64_t> selectedIds() {
        std::vector<std::int64_t> ids;
        for (int r : m_panel->selectedRows())
            ids.push_back(idAt(r));
        return ids;
    }
    using Ids = std::vector<std::int64_t>;
    using Entries = QList<QPair<QString, int>>;

  private slots:
    void init() {
        m_dir = std::make_unique<test::TTempDir>();
        qputenv("CORVEX_HOME", QByteArray::fromStdString(home().string()));
        fs::create_directories(home());
        m_dm = std::make_unique<TDataModule1>(programFolder());
        m_dm->prepareFolders();
        m_prompter = std::make_unique<TScriptedPrompter>();
    }
    void cleanup() {
        m_tester.reset();
        m_panel.reset();
        m_dm.reset();
        m_dir.reset();
    }

    // Collapsed to its strip at start; Ctrl+F shows it at the stored width (a stored value
    // below 21 reads as 200), a drag of the splitter writes the width back, Ctrl+F collapses.
    void ctrlFShowsThePaneAtItsWidth() {
        const struct { int stored, shown; } cases[] = {{0, 200}, {20, 200}, {21, 21}, {260, 260}};
        for (const auto& c : cases) {
            m_dm->settings().values().mainResultFrequencyViewWidth = c.stored;
            showAt();
            QVERIFY(!pane().isShown());
            QVERIFY(entries()->isHidden());
            QCOMPARE(splitWidth(), TFrequencyPane::kCollapsedWidth);
            ctrlF(m_panel->grid());
            QVERIFY(pane().isShown());
            QVERIFY(entries()->isVisible());
            QCOMPARE(splitWidth(), c.shown);
            QCOMPARE(pane().width(), c.shown);
            m_tester.reset();
            m_panel.reset();
        }
        showAt();
        pane().toggleButton()->click();
        QVERIFY(pane().isShown());
        auto* splitter = m_panel->findChild<QSplitter*>("SplitterFrequency");
        QSplitterHandle* handle = splitter->handle(1);
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(1, 10));
        QTest::mouseMove(handle, QPoint(61, 10));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(61, 10));
        QTRY_COMPARE(splitWidth(), 320);  // 260, the last width stored, and 60 more
        QCOMPARE(m_dm->settings().values().mainResultFrequencyViewWidth, 320);
        // Ctrl+F where the focus is now, in the pane's grid, collapses it again.
        QVERIFY(entries()->hasFocus());
        ctrlF(entries());
        QVERIFY(!pane().isShown());
        QCOMPARE(splitWidth(), TFrequencyPane::kCollapsedWidth);
        QCOMPARE(m_dm->settings().values().mainResultFrequencyViewWidth, 320);
    }

    // What the pane counts follows the primary key; a key that names no word leaves it empty;
    // showing it twice counts once, and deleting lines counts again under the same key.
    void thePaneCountsTheWordsOfThePrimaryKey() {
        showAt();
        ctrlF(m_panel->grid());
        // Occurrence Order: nothing to count.
        QCOMPARE(caption(), QStringLiteral("Pattern"));
        QCOMPARE(footer(TFreqCol::ColPattern), QStringLiteral("Type: 0"));
        chooseKey(TSortKey::Collocate1R);
        QCOMPARE(caption(), QStringLiteral("1R"));
        QCOMPARE(shown(), (Entries{{"zoo", 30}, {"the", 3}, {"a", 2}, {"home", 1}}));
        QCOMPARE(footer(TFreqCol::ColPattern), QStringLiteral("Type: 4"));
        QCOMPARE(footer(TFreqCol::ColCount), QStringLiteral("36"));
        QCOMPARE(entries()->currentIndex().row(), 0);
        QVERIFY(entries()->selectionModel()->isRowSelected(0, {}));

        chooseKey(TSortKey::Mark);
        QCOMPARE(caption(), QStringLiteral("Pattern"));
        QCOMPARE(entries()->model()->rowCount(), 0);
        QCOMPARE(footer(TFreqCol::ColPattern), QStringLiteral("Type: 0"));
        QCOMPARE(footer(TFreqCol::ColCount), QStringLiteral("0"));

        chooseKey(TSortKey::PrimaryKeyword);
        QCOMPARE(caption(), QStringLiteral("PrimaryKeyword"));
        QCOMPARE(shown(), (Entries{{"at", 36}}));

        // Collapsed, a sort does not count; showing counts what the key names now, and a key
        // that names no word leaves the pane empty, not with the earlier key's entries.
        ctrlF(entries());
        chooseKey(TSortKey::OccurrenceOrder);
        ctrlF(m_panel->grid());
        QCOMPARE(caption(), QStringLiteral("Pattern"));
        QCOMPARE(entries()->model()->rowCount(), 0);
        QCOMPARE(footer(TFreqCol::ColPattern), QStringLiteral("Type: 0"));
        ctrlF(entries());
        chooseKey(TSortKey::Collocate1R);
        QCOMPARE(caption(), QStringLiteral("Pattern"));
        ctrlF(m_panel->grid());
        QCOMPARE(caption(), QStringLiteral("1R"));

        // The grid's own delete takes an entry out of the table (after its question) and leaves
        // the lines alone; a second show does not count again, so the entry stays away.
        entries()->setFocus();
        selectEntries({"home"});
        m_prompter->pushAnswer(TAnswer::Yes);
        QTest::keyClick(entries(), Qt::Key_Delete);
        QCOMPARE(m_prompter->asked().back().text, std::string(TFrequencyPane::kDeleteEntries));
        QCOMPARE(shown(), (Entries{{"zoo", 30}, {"the", 3}, {"a", 2}}));
        QCOMPARE(lines().hitCount(), 36);
        ctrlF(entries());
        ctrlF(m_panel->grid());
        QCOMPARE(shown(), (Entries{{"zoo", 30}, {"the", 3}, {"a", 2}}));

        // Deleting lines counts again under the same key: "home" is back, two zoo lines gone.
        m_panel->setConfirmBeforeDeletion(false);
        const int first = static_cast<int>(*lines().rowOfId(7));
        m_panel->grid()->selectionModel()->select(
            QItemSelection(lines().index(first, 0), lines().index(first + 1, 0)),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_panel->grid()->setFocus();
        QTest::keyClick(m_panel->grid(), Qt::Key_Delete);
        QCOMPARE(lines().hitCount(), 34);
        QCOMPARE(shown(), (Entries{{"zoo", 28}, {"the", 3}, {"a", 2}, {"home", 1}}));
    }

    // The Count footer sums the selected entries over the total; one entry selected shows the
    // total alone.
    void theCountFooterSumsTheSelection() {
        showAt();
        chooseKey(TSortKey::Collocate1R);
        ctrlF(m_panel->grid());
        selectEntries({"zoo", "a"});
        QCOMPARE(footer(TFreqCol::ColCount), QStringLiteral("32/36"));
        selectEntries({"the", "a", "home"});
        QCOMPARE(footer(TFreqCol::ColCount), QStringLiteral("6/36"));
        selectEntries({"the"});
        QCOMPARE(footer(TFreqCol::ColCount), QStringLiteral("36"));
    }

    // A double click on "the" with key 1R focuses the first line whose 1R word folds to "the"
    // ("The", ID 1) and scrolls it to the top; "Select Associated Concordance Lines" selects
    // exactly the lines of the selected entries, the last focused, the first at the top.
    void entriesLeadBackToTheirLines() {
        showAt();
        chooseKey(TSortKey::Collocate1R);
        ctrlF(m_panel->grid());
        // The grid lays its sorted rows out before the user can click.
        QApplication::processEvents();
        // The focus on the first line (an "a" line) beforehand.
        m_panel->grid()->setCurrentIndex(lines().index(0, TCol::ColConcordanceLine));
        const int before = m_panel->focusedRow();
        QCOMPARE(idAt(before), 2);
        doubleClickEntry("the");
        QCOMPARE(idAt(m_panel->focusedRow()), 1);
        QCOMPARE(m_panel->grid()->rowAt(0), m_panel->focusedRow());
        QVERIFY(!m_panel->grid()->selectionModel()->isRowSelected(before, {}));

        selectEntries({"the", "home"});
        pane().action("MenuSelectAssociated")->trigger();
        QCOMPARE(selectedIds(), (Ids{6, 1, 3, 5}));  // grid order: home, then The/the
        QCOMPARE(idAt(m_panel->focusedRow()), 5);
        QCOMPARE(m_panel->grid()->rowAt(0), *lines().rowOfId(6));
        QCOMPARE(m_panel->statusText(2), QStringLiteral(" Selected: 4"));

        // Grouped by keyword distance, a group row stands before the lines: the entries still
        // find their own lines.
        m_panel->setGrouping(true);
        QVERIFY(lines().isGroupRow(0));
        doubleClickEntry("home");
        QCOMPARE(idAt(m_panel->focusedRow()), 6);
        selectEntries({"a"});
        pane().action("MenuSelectAssociated")->trigger();
        QCOMPARE(selectedIds(), (Ids{2, 4}));
    }

    // With the key RD the pane lists the delimiters after the keyword, and their lines are
    // found by PKRightDelimiters.
    void rightDelimitersLeadToTheirLines() {
        show({{"d.txt",
               "where it is at. Yes.\r\nlook at it\r\nlook at, then\r\nlook at it\r\n"
               "now at. No\r\n"}},
             "at");
        chooseKey(TSortKey::PKRightDelimiters);
        ctrlF(m_panel->grid());
        QCOMPARE(caption(), QStringLiteral("RD"));
        QCOMPARE(entries()->model()->rowCount(), 3);
        // The entry counted twice is the one after "at" and before "it".
        const QString spaced = entries()->model()->index(entryRow(" "), 0).data().toString();
        QCOMPARE(spaced, QStringLiteral(" "));
        for (int r = 0; r < entries()->model()->rowCount(); ++r) {
            const QString entry = entries()->model()->index(r, 0).data().toString();
            selectEntries({entry});
            pane().action("MenuSelectAssociated")->trigger();
            Ids expected;
            for (int row = 0; row < lines().rowCount(); ++row)
                if (QString::fromLatin1(lines().hit(row)->pkRightDelimiters) == entry)
                    expected.push_back(idAt(row));
            QVERIFY(!expected.empty());
            std::sort(expected.begin(), expected.end());
            Ids got = selectedIds();
            std::sort(got.begin(), got.end());
            QCOMPARE(got, expected);
        }
    }

    // Clicking the word header sorts by word (the panel's comparison), "Count" by count; the
    // copies take the caption line and the entries in the grid's order.
    void headersSortAndCopiesFollowTheGrid() {
        showAt();
        chooseKey(TSortKey::Collocate1R);
        ctrlF(m_panel->grid());
        QHeaderView* header = entries()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 5, 5));
        QCOMPARE(shown(), (Entries{{"a", 2}, {"home", 1}, {"the", 3}, {"zoo", 30}}));
        QCOMPARE(header->sortIndicatorSection(), int(TFreqCol::ColPattern));
        pane().action("MenuCopyAllItems")->trigger();
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("1R\tCount\r\na\t2\r\nhome\t1\r\nthe\t3\r\nzoo\t30"));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + 5, 5));
        QCOMPARE(shown(), (Entries{{"zoo", 30}, {"the", 3}, {"a", 2}, {"home", 1}}));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        selectEntries({"home", "zoo"});
        pane().action("MenuCopySelectedItems")->trigger();
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("1R\tCount\r\nzoo\t30\r\nhome\t1"));
        // Nothing selected: the clipboard keeps what it had.
        entries()->clearSelection();
        pane().action("MenuCopySelectedItems")->trigger();
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("1R\tCount\r\nzoo\t30\r\nhome\t1"));
    }

    // Ctrl+Alt+S opens the search box over the word column; what is typed moves the focus to
    // the first entry that begins with it, folded; a text no entry begins with turns it red.
    void theSearchBoxFindsEntriesAsTheUserTypes() {
        showAt();
        chooseKey(TSortKey::Collocate1R);
        // Not while the pane is collapsed.
        pane().action("MenuSearchWord")->trigger();
        QVERIFY(pane().searchBox()->isHidden());
        ctrlF(m_panel->grid());
        QTest::keyClick(entries(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        TIncrementalSearch* box = pane().searchBox();
        QVERIFY(box->isVisible());
        QVERIFY(box->hasFocus());
        QTest::keyClicks(box, "TH");
        QCOMPARE(entries()->currentIndex().row(), entryRow("the"));
        QVERIFY(box->found());
        QTest::keyClicks(box, "x");
        QVERIFY(!box->found());
        QCOMPARE(entries()->currentIndex().row(), entryRow("the"));
        QTest::keyClick(box, Qt::Key_Escape);
        QVERIFY(box->isHidden());
        QVERIFY(entries()->hasFocus());
    }

    // Closing the document collapses the pane and empties it.
    void closingEmptiesThePane() {
        showAt();
        chooseKey(TSortKey::Collocate1R);
        ctrlF(m_panel->grid());
        QCOMPARE(entries()->model()->rowCount(), 4);

        m_panel->resetOnClose();
        QVERIFY(!pane().isShown());
        QCOMPARE(caption(), QStringLiteral("Pattern"));
        QCOMPARE(entries()->model()->rowCount(), 0);
    }

    // While the panel's commands are off (a search writing the lines, a document being packed)
    // the pane neither counts nor leads to lines, and "Count Words ..." is refused; back on, the
    // shown pane counts what the key names.
    void nothingCountsWhileThePanelsCommandsAreOff() {
        showAt();
        chooseKey(TSortKey::Collocate1R);
        QSignalSpy countWords(&pane(), &TFrequencyPane::countWordsRequested);
        m_panel->setCommandsEnabled(false);
        ctrlF(m_panel->grid());
        QVERIFY(pane().isShown());
        QCOMPARE(caption(), QStringLiteral("Pattern"));
        QCOMPARE(entries()->model()->rowCount(), 0);
        for (const char* name : {"MenuSelectAssociated", "MenuCountWords"})
            QVERIFY2(!pane().action(name)->isEnabled(), name);
        pane().action("MenuCountWords")->trigger();
        QCOMPARE(countWords.count(), 0);

        m_panel->setCommandsEnabled(true);
        QCOMPARE(caption(), QStringLiteral("1R"));
        QCOMPARE(entries()->model()->rowCount(), 4);
        pane().action("MenuCountWords")->trigger();
        QCOMPARE(countWords.count(), 1);

        // Off again with the entries shown: a double click leaves the lines as they are.
        m_panel->grid()->setCurrentIndex(lines().index(0, TCol::ColConcordanceLine));
        const int before = m_panel->focusedRow();
        m_panel->setCommandsEnabled(false);
        doubleClickEntry("the");
        QCOMPARE(m_panel->focusedRow(), before);
    }

    // The fonts and colours of the settings: the word and count cells in their own, a selected
    // row in bold in the highlight colours.
    void cellsTakeTheSettingsLook() {
        TSettings& s = m_dm->settings().values();
        s.frequencyViewWordFontSize = 13;
        s.frequencyViewCountFontSize = 11;
        s.frequencyViewWordBackgroundColor = 0x00FFFF;       // yellow
        s.frequencyViewCountBackgroundColor = 0xFFFF00;      // cyan
        s.frequencyViewHighlightBackgroundColor = 0x0000C0;  // dark red
        showAt();
        chooseKey(TSortKey::Collocate1R);
        ctrlF(m_panel->grid());
        const QAbstractItemModel* m = entries()->model();
        QCOMPARE(m->index(1, 0).data(Qt::FontRole).value<QFont>().pointSize(), 13);
        QCOMPARE(m->index(1, 1).data(Qt::FontRole).value<QFont>().pointSize(), 11);
        QCOMPARE(m->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
        QCOMPARE(m->index(1, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 255));
        entries()->clearFocus();
        const QImage image = entries()->viewport()->grab().toImage();
        auto has = [&](int row, QColor color) {
            const QRect r = entries()->visualRect(m->index(row, 0));
            for (int x = r.left(); x <= r.right(); ++x)
                if (image.pixelColor(x, r.center().y()) == color) return true;
            return false;
        };
        QVERIFY(has(0, QColor(192, 0, 0)));  // the first entry is selected
        QVERIFY(!has(0, QColor(255, 255, 0)));
        QVERIFY(has(1, QColor(255, 255, 0)));

        // New settings are applied when the panel is told.
        s.frequencyViewWordBackgroundColor = 0xFF00FF;
        m_panel->applySettings();
        QCOMPARE(m->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 255));
    }
};

QTEST_MAIN(FrequencyPaneTest)
#include "FrequencyPaneTest.moc"
