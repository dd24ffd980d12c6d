/*
 * Tests the collocation view end to end against a three-file "cat" result shown in a main result
 * panel. Each slot gets a fresh home folder and data module from init, builds the result with
 * showResult, then drives runs through the view's run button. The view's dialog runner is replaced
 * so each run records the page the dialog opened on and then plays the scripted answer in
 * m_answer, which sets the range, dictionaries or word count and presses the sheet or picture
 * button. The panel's grid lines are wrapped in a counter, so tests can tell a fresh count from
 * reused tables. Item-model testers watch both the sheet and picture models until cleanup.
 */
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QToolBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <filesystem>
#include <functional>
#include <memory>

#include "analysis/ui/CollocationPictureModel.h"
#include "analysis/ui/CollocationSheetModel.h"
#include "analysis/ui/FormCollocation.h"
#include "analysis/ui/FormCollocationSettings.h"
#include "common/ProgramFolder.h"
#include "common/Prompter.h"
#include "common/ui/GridFooter.h"
#include "concordance/ui/ConcordanceGridLines.h"
#include "concordance/ui/MDIMainResultPanel.h"
#include "concordance/ui/ResultFixture.h"
#include "shell/DataModule1.h"
#include "support/TempDir.h"

using namespace corvex;
namespace fs = std::filesystem;
using TCol = TCollocationTable::TColumn;
using TPic = TPictureTable;

namespace {

// The grid's lines, counting how often a run reads them.
class TCountedLines final : public TCollocationLines {
  public:
    // Takes ownership of the wrapped lines and forwards every call to them.
    explicit TCountedLines(std::unique_ptr<TCollocationLines> inner) : m_inner(std::move(inner)) {}
    std::int64_t lineCount() const override { return m_inner->lineCount(); }
    void forEachHit(const THitVisitor& visit) const override {
        // Counts calls, not hits: one full read of the lines adds exactly one, so passes tells how
        // many times the view counted afresh.
        ++passes;
        m_inner->forEachHit(visit);
    }
    TTextEncoding encoding() const override { return m_inner->encoding(); }
    // Mutable because forEachHit is const; lineCount and encoding reads are not counted.
    mutable int passes = 0;

  private:
    std::unique_ptr<TCollocationLines> m_inner;
};

}  // namespace

// The collocation view over a small result in the main result panel's grid, driven through its
// button, dialog, outlook bar, headers and edit menu.
class FormCollocationTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::TTempDir> m_dir;
    std::unique_ptr<TDataModule1> m_dm;
    std::unique_ptr<TScriptedPrompter> m_prompter;
    std::unique_ptr<TMDIMainResultPanel> m_panel;
    std::unique_ptr<TFormCollocation> m_view;
    std::unique_ptr<QAbstractItemModelTester> m_sheetTester, m_pictureTester;
    // Non-owning; the view owns the counter after setLines, so this pointer is only valid while
    // m_view lives.
    TCountedLines* m_lines = nullptr;
    // The scripted dialog answer; cleared in init so one test's script never reaches the next, and
    // overwritten by runSheet and runPicture.
    std::function<void(TFormCollocationSettings&)> m_answer;
    // The dialog's page when the runner is called, before the answer changes it.
    TFormCollocationSettings::TPage m_openedOn{};

    // Exported as CORVEX_HOME in init; the dictionaries the tests pick from are written under it.
    fs::path home() const { return m_dir->path() / "home"; }

    // Three hits of "cat", one per file; the words by position:
    //   5L  4L  3L  2L  1L  | PK  | 1R  2R  3R
    //   the old man saw a   | cat | on  the mat
    //                   The | cat | saw a   dog
    //               a   big | cat | ate the fish
    void showResult() {
        testing::buildResult(*m_dm, m_dir->path() / "corpus",
                             // A line end before the first word, as the scanner's buffer has.
                             {{"a.txt", "\r\nthe old man saw a cat on the mat"},
                              {"b.txt", "\r\nThe cat saw a dog"},
                              {"c.txt", "\r\na big cat ate the fish"}},
                             "cat");
        // Marked available before the panel is built and prepared after the search.
        m_dm->document().cvx().setResultsAvailable(true);
        m_panel =
            std::make_unique<TMDIMainResultPanel>(m_dm->settings(), m_dm->document(), *m_prompter);
        m_panel->prepareAfterSearch();
        m_view =
            std::make_unique<TFormCollocation>(m_dm->settings(), m_dm->document(), *m_prompter);
        // The counter wraps lines read from the panel's own grid model, so grouping or other panel
        // changes reach the view's counts.
        auto lines = std::make_unique<TCountedLines>(
            std::make_unique<TConcordanceGridLines>(*m_panel->model()));
        // The raw pointer is taken before the move, since lines is empty afterwards.
        m_lines = lines.get();
        m_view->setLines(std::move(lines));
        // With no m_answer set, the dialog is only shown and nothing is pressed.
        m_view->setDialogRunner([this](TFormCollocationSettings& d) {
            m_openedOn = d.page();
            d.show();
            if (m_answer) m_answer(d);
        });
        // QtTest reporting turns any model-contract breach during a later step into a failure of
        // the running test.
        m_sheetTester = std::make_unique<QAbstractItemModelTester>(
            m_view->sheetModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_pictureTester = std::make_unique<QAbstractItemModelTester>(
            m_view->pictureModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_view->resize(1100, 600);
        m_view->show();
        // A failure here returns from this helper only; the test is already marked failed.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    // k picks the sheet range button; for example runSheet(1) leaves only the 1L, PK and 1R
    // position columns shown. more runs after the range is set and before the sheet button is
    // pressed.
    void runSheet(int k, std::function<void(TFormCollocationSettings&)> more = {}) {
        m_answer = [k, more](TFormCollocationSettings& d) {
            d.sheetRangeButton(k)->setChecked(true);
            if (more) more(d);
            QTest::mouseClick(d.sheetButton(), Qt::LeftButton);
        };
        QTest::mouseClick(m_view->runButton(), Qt::LeftButton);
    }
    // k picks the picture range and n the word count, which becomes the row count: runPicture(2,
    // 10) gives 10 rows over the 2L to 2R columns.
    void runPicture(int k, int n) {
        m_answer = [k, n](TFormCollocationSettings& d) {
            // "&Picture" is enabled on its own page only.
            d.tree()->setCurrentItem(d.tree()->topLevelItem(2));
            d.pictureRangeButton(k)->setChecked(true);
            d.wordCountBox()->setValue(n);
            QTest::mouseClick(d.pictureButton(), Qt::LeftButton);
        };
        QTest::mouseClick(m_view->runButton(), Qt::LeftButton);
    }

    QTableView* sheet() const { return m_view->sheetGrid(); }
    QTableView* picture() const { return m_view->pictureGrid(); }
    // Both cell readers go through the view's model, so they see rows as currently filtered and
    // sorted.
    QString sheetCell(int row, int column) const {
        return sheet()->model()->index(row, column).data().toString();
    }
    QString pictureCell(int row, int column) const {
        return picture()->model()->index(row, column).data().toString();
    }
    QStringList sheetWords() const {
        QStringList out;
        for (int r = 0; r < sheet()->model()->rowCount(); ++r)
            out << sheetCell(r, TCol::ColWord);
        return out;
    }
    // Gives -1 when the word is not shown, as QStringList::indexOf does.
    int sheetRowOf(const QString& word) const { return sheetWords().indexOf(word); }
    // Columns are walked in model order, skipping hidden ones, so the list shows which columns the
    // range and list item chose.
    QStringList shownCaptions(QTableView* grid) const {
        QStringList out;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (!grid->isColumnHidden(c))
                out << grid->model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // Looks the action up by object name among the edit menu's children; a wrong name gives null.
    QAction* action(const char* name) const {
        return m_view->editMenu()->findChild<QAction*>(QLatin1String(name));
    }
    // Clicks the middle of the column's header section in viewport coordinates, as a user would.
    void clickHeader(QTableView* grid, int column) {
        QHeaderView* h = grid->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2,
                                 h->height() / 2));
    }

  private slots:
    void init() {
        m_dir = std::make_unique<test::TTempDir>();
        // The home folder must exist before the data module prepares its folders.
        fs::create_directories(home());
        // Set before the data module is built, so every slot gets its own home.
        qputenv("CORVEX_HOME", QByteArray::fromStdString(home().string()));
        m_dm = std::make_unique<TDataModule1>(programFolder());
        m_dm->prepareFolders();
        m_prompter = std::make_unique<TScriptedPrompter>();
        // Line ends are CRLF; stop.cvd lists "the" and "a", keep.cvd lists "cat" and "mat".
        m_dir->write("home/Dictionaries/stop.cvd", "the\r\na\r\n");
        m_dir->write("home/Dictionaries/keep.cvd", "cat\r\nmat\r\n");
        m_answer = nullptr;
    }
    // Teardown order matters: the testers observe models owned by the view, and the view and panel
    // hold references into the data module's settings and document.
    void cleanup() {
        m_sheetTester.reset();
        m_pictureTester.reset();
        m_view.reset();
        m_panel.reset();
        m_dm.reset();
        m_dir.reset();
    }

    void theViewAtStart() {
        showResult();
        QCOMPARE(m_view->windowTitle(), QString("Collocation View"));
        QCOMPARE(m_view->runButton()->toolTip(), QString("コロケーション統計実行"));
        QCOMPARE(m_view->editButton()->toolTip(), QString("コロケーション編集メニュー"));
        QCOMPARE(m_view->editButton()->menu(), m_view->editMenu());
        QCOMPARE(m_view->outlookBar()->count(), 2);
        QCOMPARE(m_view->outlookBar()->itemText(0), QString("Sheet View"));
        QCOMPARE(m_view->outlookBar()->itemText(1), QString("Picture View"));
        QCOMPARE(m_view->activeGroup(), 0);
        QCOMPARE(m_view->sheetList()->toolTip(), QString("シートビューの表示切替"));
        QCOMPARE(m_view->pictureList()->toolTip(), QString("ピクチャービューの表示切替"));
        // The sheet list has three items (all, Left, Right); the picture list has at least four.
        QCOMPARE(m_view->sheetList()->count(), 3);
        QCOMPARE(m_view->pictureList()->item(3)->text(), QString("Word Only"));
        QCOMPARE(m_view->sheetList()->currentRow(), 0);
        QCOMPARE(m_view->pictureList()->currentRow(), 0);
        QCOMPARE(m_view->gridStack()->currentIndex(), 0);

        QStringList menu;
        for (QAction* a : m_view->editMenu()->actions())
            menu << (a->isSeparator() ? QString("-") : a->text());
        QCOMPARE(menu,
                 (QStringList{"Copy &Selected Lines", "Copy &All Lines", "-",
                              "Save Selected Lines As Plain Text", "Save All Lines As Plain Text",
                              "-", "Show All", "Show Only Included Words",
                              "Show Only Excluded Words", "Show All Except Included Words",
                              "Show All Except Excluded Words", "Save As HTML"}));
        QVERIFY(action("MenuShowAll")->isChecked());
        QVERIFY(action("MenuShowAll")->isVisible());
        QVERIFY(!action("MenuSaveAsHTML")->isVisible());
        QCOMPARE(shownCaptions(sheet()),
                 (QStringList{"No", "Word", "Total", "Total L", "Total R", "5L", "4L", "3L", "2L",
                              "1L", "PK", "1R", "2R", "3R", "4R", "5R"}));
        // Nothing is counted before the first run, so the sheet is empty and its footer blank.
        QCOMPARE(sheet()->model()->rowCount(), 0);
        QCOMPARE(m_view->sheetFooter()->text(TCol::ColTotal), QString());

        // The picture group brings its grid to the front and swaps the menu items.
        m_view->outlookBar()->setCurrentIndex(1);
        QCOMPARE(m_view->gridStack()->currentIndex(), 1);
        QVERIFY(action("MenuSaveAsHTML")->isVisible());
        QVERIFY(!action("MenuShowOnlyIncludedWords")->isVisible());
        QCOMPARE(shownCaptions(picture()).mid(0, 5),
                 (QStringList{"No", "5L", "5L Count", "4L", "4L Count"}));
        // Copies of an empty grid do nothing.
        QApplication::clipboard()->setText("before");
        m_view->MenuCopyAllLinesClick();
        QCOMPARE(QApplication::clipboard()->text(), QString("before"));
    }

    void theSheetCountsTheGridLines() {
        showResult();
        runSheet(5);
        QCOMPARE(m_openedOn, TFormCollocationSettings::TPage::SheetView);
        // One request, one read of the lines.
        QCOMPARE(m_lines->passes, 1);
        QVERIFY(m_view->collocation().sheetValid());
        // Total descending, equal totals in word order.
        QCOMPARE(sheetWords(), (QStringList{"the", "a", "cat", "saw", "ate", "big", "dog", "fish",
                                            "man", "mat", "old", "on"}));
        const int the = sheetRowOf("the");
        QCOMPARE(sheetCell(the, TCol::ColTotal), QString("4"));
        QCOMPARE(sheetCell(the, TCol::ColTotalLeft), QString("2"));
        QCOMPARE(sheetCell(the, TCol::ColTotalRight), QString("2"));
        // Position columns run from ColPosition: +0 is 5L, +4 is 1L, +5 is PK, +7 is 2R.
        QCOMPARE(sheetCell(the, TCol::ColPosition + 0), QString("1"));  // 5L
        QCOMPARE(sheetCell(the, TCol::ColPosition + 7), QString("2"));  // 2R
        QCOMPARE(sheetCell(sheetRowOf("cat"), TCol::ColPosition + 5), QString("3"));
        QCOMPARE(sheetCell(0, TCol::ColNo), QString("1"));
        // Footers sum their columns.
        QCOMPARE(m_view->sheetFooter()->text(TCol::ColTotal), QString("20"));
        QCOMPARE(m_view->sheetFooter()->text(TCol::ColPosition + 5), QString("3"));
        QCOMPARE(m_view->sheetFooter()->text(TCol::ColWord), QString());
        // The first row is focused and selected.
        QCOMPARE(sheet()->currentIndex().row(), 0);
        QCOMPARE(sheet()->selectionModel()->selectedRows().size(), 1);

        // The largest count of a side is red and bold, on every cell that has it.
        const int a = sheetRowOf("a");
        for (int c : {TCol::ColPosition + 3, TCol::ColPosition + 4}) {
            const QModelIndex i = sheet()->model()->index(a, c);
            QCOMPARE(i.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
            QVERIFY(i.data(Qt::FontRole).value<QFont>().bold());
        }
        const QModelIndex zero = sheet()->model()->index(a, TCol::ColPosition + 0);
        QCOMPARE(zero.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));

        // Grouping the main grid adds group rows, which are not lines; unsaved changes make the
        // next request count afresh.
        m_panel->setGrouping(true);
        m_dm->document().cvx().setTablesChanged(true);
        runSheet(5);
        // The changed-tables flag forces a second read; the same totals and 12 rows show that
        // group rows are not counted as lines.
        QCOMPARE(m_lines->passes, 2);
        QCOMPARE(sheetCell(sheetRowOf("the"), TCol::ColTotal), QString("4"));
        QCOMPARE(sheet()->model()->rowCount(), 12);
    }

    void anotherRangeRecountsAndChoosesTheColumns() {
        showResult();
        runSheet(5, [](TFormCollocationSettings& d) {
            d.useExclusionBox()->setChecked(true);
            d.exclusionList()->setCurrentIndex(d.exclusionList()->findText("stop.cvd"));
        });
        // The exclusion list is set on the first run only; the second run keeps it.
        QCOMPARE(m_lines->passes, 1);
        runSheet(1);
        // Going from range 5 to range 1 reuses the counts of the last read.
        QCOMPARE(m_lines->passes, 1);  // only the totals were recomputed
        QCOMPARE(shownCaptions(sheet()),
                 (QStringList{"No", "Word", "Total", "Total L", "Total R", "1L", "PK", "1R"}));
        // In range 1 "cat" has 3 at PK; "a" leads the words with 1 because ties sort by word.
        QCOMPARE(sheetWords().mid(0, 2), (QStringList{"cat", "a"}));
        const int the = sheetRowOf("the");
        QCOMPARE(sheetCell(the, TCol::ColTotal), QString("1"));
        QCOMPARE(sheetCell(the, TCol::ColPosition + 7), QString("2"));  // hidden, still counted
        // "the" is in stop.cvd, so its row carries the excluded flag.
        QVERIFY(m_view->sheetModel()->rowAt(the)->excluded);

        m_view->sheetList()->setCurrentRow(1);  // Left
        QCOMPARE(shownCaptions(sheet()), (QStringList{"No", "Word", "Total", "Total L", "1L"}));
        QCOMPARE(sheetCell(the, TCol::ColTotal), QString("1"));  // both sides, within the range
        m_view->sheetList()->setCurrentRow(2);                   // Right
        QCOMPARE(shownCaptions(sheet()), (QStringList{"No", "Word", "Total", "Total R", "1R"}));
        // The next run keeps the list item.
        runSheet(2);
        QCOMPARE(shownCaptions(sheet()),
                 (QStringList{"No", "Word", "Total", "Total R", "1R", "2R"}));
    }

    void aDictionaryListChangeCountsAfresh() {
        showResult();
        runSheet(5);
        runSheet(5, [](TFormCollocationSettings& d) {
            d.tree()->setCurrentItem(d.tree()->topLevelItem(1));
            d.inclusionList()->setCurrentIndex(d.inclusionList()->findText("keep.cvd"));
        });
        // Choosing another inclusion list is enough to force a recount even with its box unticked.
        QCOMPARE(m_lines->passes, 2);
        // The list alone changes no flag: the box is not ticked.
        QVERIFY(!m_view->sheetModel()->rowAt(sheetRowOf("cat"))->included);
        runSheet(5, [](TFormCollocationSettings& d) { d.useInclusionBox()->setChecked(true); });
        // Ticking the box is another change, so a third read follows.
        QCOMPARE(m_lines->passes, 3);
        QVERIFY(m_view->sheetModel()->rowAt(sheetRowOf("cat"))->included);
        // Included words are drawn in the included-word colours.
        const QModelIndex word = sheet()->model()->index(sheetRowOf("cat"), TCol::ColWord);
        QCOMPARE(word.data(Qt::BackgroundRole).value<QColor>(), QColor(128, 128, 128));
    }

    void thePictureIsBuiltOnceForItsN() {
        showResult();
        m_view->outlookBar()->setCurrentIndex(1);
        runPicture(2, 10);
        // The dialog opens on the picture page because the picture group was active when the run
        // button was pressed.
        QCOMPARE(m_openedOn, TFormCollocationSettings::TPage::PictureView);
        QCOMPARE(m_view->activeGroup(), 1);
        QCOMPARE(picture()->model()->rowCount(), 10);
        // wordColumn and countColumn use the same position numbering as the sheet: 5 is PK, 4 is
        // 1L, 7 is 2R.
        QCOMPARE(pictureCell(0, TPic::wordColumn(5)), QString("cat"));
        // Only "cat" stands at PK, so row 0 holds it with 3 and the other PK rows are empty.
        QCOMPARE(pictureCell(0, TPic::countColumn(5)), QString("3"));
        QCOMPARE(pictureCell(1, TPic::wordColumn(5)), QString());
        // 1L: a, big and the once each, in byte order; 2R: the twice.
        QCOMPARE(pictureCell(0, TPic::wordColumn(4)), QString("a"));
        QCOMPARE(pictureCell(1, TPic::wordColumn(4)), QString("big"));
        QCOMPARE(pictureCell(2, TPic::wordColumn(4)), QString("the"));
        QCOMPARE(pictureCell(0, TPic::wordColumn(7)), QString("the"));
        QCOMPARE(pictureCell(0, TPic::countColumn(7)), QString("2"));
        // The footer sums the 1L counts: 1 + 1 + 1.
        QCOMPARE(m_view->pictureFooter()->text(TPic::countColumn(4)), QString("3"));
        QCOMPARE(shownCaptions(picture()),
                 (QStringList{"No", "2L", "2L Count", "1L", "1L Count", "PK", "PK Count", "1R",
                              "1R Count", "2R", "2R Count"}));
        m_view->pictureList()->setCurrentRow(3);  // Word Only
        QCOMPARE(shownCaptions(picture()), (QStringList{"No", "2L", "1L", "PK", "1R", "2R"}));
        m_view->pictureList()->setCurrentRow(1);  // Left
        QCOMPARE(shownCaptions(picture()), (QStringList{"No", "2L", "2L Count", "1L", "1L Count"}));

        // The same N again: no rebuild, even after a deletion in the picture; the range still
        // chooses the columns.
        picture()->selectRow(0);
        // The prompter's next answer confirms the deletion.
        m_prompter->pushAnswer(TAnswer::Yes);
        QTest::keyClick(picture(), Qt::Key_Delete);
        QCOMPARE(picture()->model()->rowCount(), 9);
        runPicture(5, 10);
        // The same N reuses the built picture, so there is no second read and the deleted row
        // stays deleted.
        QCOMPARE(m_lines->passes, 1);
        QCOMPARE(picture()->model()->rowCount(), 9);
        QCOMPARE(shownCaptions(picture()).size(), 11);  // No and 5L..1L, word and count
        runPicture(5, 12);
        // A new N rebuilds the picture from the lines, restoring all rows.
        QCOMPARE(m_lines->passes, 2);
        QCOMPARE(picture()->model()->rowCount(), 12);
        // Headers do not sort the picture.
        clickHeader(picture(), TPic::countColumn(4));
        QCOMPARE(pictureCell(0, TPic::wordColumn(5)), QString("cat"));
    }

    void filtersAndSorting() {
        showResult();
        // Both lists are set: cat and mat are included, the and a excluded.
        runSheet(5, [](TFormCollocationSettings& d) {
            d.useInclusionBox()->setChecked(true);
            d.inclusionList()->setCurrentIndex(d.inclusionList()->findText("keep.cvd"));
            d.useExclusionBox()->setChecked(true);
            d.exclusionList()->setCurrentIndex(d.exclusionList()->findText("stop.cvd"));
        });
        action("MenuShowOnlyExcludedWords")->trigger();
        QVERIFY(action("MenuShowOnlyExcludedWords")->isChecked());
        QCOMPARE(sheetWords(), (QStringList{"the", "a"}));
        // The footer sums the shown rows only: 4 for "the" plus 3 for "a".
        QCOMPARE(m_view->sheetFooter()->text(TCol::ColTotal), QString("7"));
        action("MenuShowAllExceptIncludedWords")->trigger();
        QVERIFY(!sheetWords().contains("cat"));
        QVERIFY(!sheetWords().contains("mat"));
        // Hiding the two included words leaves 10 of the 12.
        QCOMPARE(sheetWords().size(), 10);
        action("MenuShowOnlyIncludedWords")->trigger();
        QCOMPARE(sheetWords(), (QStringList{"cat", "mat"}));
        action("MenuShowAll")->trigger();
        QCOMPARE(sheetWords().size(), 12);

        // Word ascending; a count column descending; No refused.
        sheet()->setCurrentIndex(sheet()->model()->index(sheetRowOf("mat"), TCol::ColWord));
        clickHeader(sheet(), TCol::ColWord);
        QCOMPARE(sheetWords(), (QStringList{"a", "ate", "big", "cat", "dog", "fish", "man", "mat",
                                            "old", "on", "saw", "the"}));
        QCOMPARE(sheet()->horizontalHeader()->sortIndicatorSection(), int(TCol::ColWord));
        QCOMPARE(sheet()->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
        QCOMPARE(sheetCell(sheet()->currentIndex().row(), TCol::ColWord), QString("mat"));
        clickHeader(sheet(), TCol::ColPosition + 7);  // 2R
        // 2R counts are 2 for "the" (a.txt and c.txt) and 1 for "a" (b.txt), so a descending sort
        // puts them first.
        QCOMPARE(sheetWords().mid(0, 2), (QStringList{"the", "a"}));
        QCOMPARE(sheet()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        clickHeader(sheet(), TCol::ColNo);
        // A click on No is refused, so the sort stays on 2R.
        QCOMPARE(m_view->collocation().sheet().sortColumn(), int(TCol::ColPosition + 7));
        // A run sorts by Total again.
        runSheet(5);
        QCOMPARE(sheetWords().first(), QString("the"));
        QCOMPARE(sheet()->horizontalHeader()->sortIndicatorSection(), int(TCol::ColTotal));
    }

    void copiesAndSaves() {
        showResult();
        // With range 1 the rows are "cat" (3), then the words at 1 in word order (a, ate, big, on,
        // saw, the), then the words at 0.
        runSheet(1);
        m_view->sheetList()->setCurrentRow(1);  // Left: No Word Total Total L 1L
        // Rows 1 and 3 (a, saw) selected: numbered from 1 in the copy.
        sheet()->selectionModel()->clearSelection();
        sheet()->selectRow(1);
        sheet()->selectionModel()->select(sheet()->model()->index(3, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Rows 1 and 3 hold "a" and "big", as these checks confirm.
        QCOMPARE(sheetCell(1, TCol::ColWord), QString("a"));
        QCOMPARE(sheetCell(3, TCol::ColWord), QString("big"));
        m_view->MenuCopySelectedLinesClick();
        // The copy keeps only the shown columns and numbers the copied rows from 1 instead of
        // copying their No values.
        QCOMPARE(QApplication::clipboard()->text(),
                 QString("No\tWord\tTotal\tTotal L\t1L\r\n1\ta\t1\t1\t1\r\n2\tbig\t1\t1\t1\r\n"));
        m_view->MenuCopyAllLinesClick();
        // One line for the header and one for each of the 12 rows.
        QCOMPARE(QApplication::clipboard()->text().count("\r\n"), 13);

        // Saving asks for a file first; cancelling writes nothing.
        m_prompter->pushFileName(std::nullopt);
        m_view->MenuSaveAllLinesClick();
        const fs::path out = m_dir->path() / "sheet.txt";
        m_prompter->pushFileName(out.string());
        m_view->MenuSaveSelectedLinesClick();
        // The saved file has the same text as the copy of the same selection.
        QCOMPARE(test::readFile(out),
                 std::string("No\tWord\tTotal\tTotal L\t1L\r\n1\ta\t1\t1\t1\r\n"
                             "2\tbig\t1\t1\t1\r\n"));
        // Nothing happens without a selected row.
        sheet()->selectionModel()->clearSelection();
        // The prompt log is emptied first, so an empty log proves no file name was asked for.
        m_prompter->clearAsked();
        m_view->MenuSaveAllLinesClick();
        QVERIFY(m_prompter->asked().empty());

        // The picture as HTML.
        runPicture(1, 10);
        const fs::path html = m_dir->path() / "picture.html";
        m_prompter->pushFileName(html.string());
        m_view->MenuSaveAsHTMLClick();
        const std::string page = test::readFile(html);
        QVERIFY(page.rfind("<html>\r\n", 0) == 0);
        QVERIFY(page.find("charset=iso-8859-1") != std::string::npos);
        QVERIFY(page.find(">PK Count</th>") != std::string::npos);
        QVERIFY(page.find(">2L</th>") == std::string::npos);
        QVERIFY(page.find(">cat</td>") != std::string::npos);
        QCOMPARE(std::count(page.begin(), page.end(), '\n'), 7L + 1 + 10 + 1 + 3);
    }

    void deletingRowsAsksFirst() {
        showResult();
        runSheet(5);
        sheet()->selectRow(0);
        m_prompter->pushAnswer(TAnswer::No);
        // With No, the row stays and the question text is checked.
        QTest::keyClick(sheet(), Qt::Key_Delete);
        QCOMPARE(sheet()->model()->rowCount(), 12);
        QCOMPARE(m_prompter->asked().back().text, std::string("Delete record?"));
        m_prompter->pushAnswer(TAnswer::Yes);
        // The same question comes with Ctrl+Delete; with Yes the first row ("the", total 4) goes
        // and the current row stays at 0.
        QTest::keyClick(sheet(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(sheet()->model()->rowCount(), 11);
        QVERIFY(!sheetWords().contains("the"));
        QCOMPARE(sheet()->currentIndex().row(), 0);
        // Only the table changed: the next request recounts the totals of what is left.
        runSheet(4);
        // The deleted word does not come back, since the lines are not read again.
        QCOMPARE(sheet()->model()->rowCount(), 11);
    }

    void closingTheDocumentEmptiesBothViews() {
        showResult();
        runSheet(5);
        runPicture(5, 10);
        // Drops both tables, so both grids empty and the sheet footer clears.
        m_view->resetOnClose();
        QVERIFY(!m_view->collocation().sheetValid());
        QVERIFY(!m_view->collocation().pictureValid());
        QCOMPARE(sheet()->model()->rowCount(), 0);
        QCOMPARE(picture()->model()->rowCount(), 0);
        QCOMPARE(m_view->sheetFooter()->text(TCol::ColTotal), QString());
        // The filter items wait for a table.
        m_view->outlookBar()->setCurrentIndex(0);
        action("MenuShowOnlyIncludedWords")->trigger();
        // With no table a filter action does not change the checked item.
        QVERIFY(action("MenuShowAll")->isChecked());
        runPicture(5, 10);  // the same N, but out of date
        // Sheet and picture each read the lines once before the reset; the third read shows that
        // the same N does not reuse a picture reset on close.
        QCOMPARE(m_lines->passes, 3);
    }

    void anUnreadableDictionaryKeepsTheTables() {
        showResult();
        runSheet(5);
        // A name whose file is gone (as a hand-edited settings file may give).
        m_answer = [](TFormCollocationSettings& d) {
            d.exclusionList()->addItem("gone.cvd");
            d.exclusionList()->setCurrentIndex(d.exclusionList()->count() - 1);
            d.useExclusionBox()->setChecked(true);
            QTest::mouseClick(d.sheetButton(), Qt::LeftButton);
        };
        QTest::mouseClick(m_view->runButton(), Qt::LeftButton);
        // Exactly one message, with the program caption and the open failure.
        QCOMPARE(m_prompter->asked().size(), size_t(1));
        QCOMPARE(m_prompter->asked().front().caption, std::string("corvex"));
        QVERIFY(m_prompter->asked().front().text.find("Cannot open file") != std::string::npos);
        // The earlier table stays as it was: 12 rows, "the" first.
        QCOMPARE(sheet()->model()->rowCount(), 12);
        QCOMPARE(sheetCell(0, TCol::ColWord), QString("the"));
        // No override cursor is left behind after the failed run.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // The failure happens before any new read of the lines.
        QCOMPARE(m_lines->passes, 1);
    }

    void settingsColourTheGrids() {
        // Settings are written before showResult so the view is built with them; applySettings
        // then reapplies them.
        m_dm->settings().values().sheetViewCollocatesLeftBackgroundColor = 0x00FFFF;    // yellow
        m_dm->settings().values().pictureViewPrimaryKeywordWordFontColor = 0x0000FF;    // red
        m_dm->settings().values().frequencyViewExcludedWordBackgroundColor = 0xFF0000;  // blue
        m_dm->settings().values().collocationViewListViewBackgroundColor = 0x008000;    // green
        showResult();
        m_view->applySettings();
        runSheet(5, [](TFormCollocationSettings& d) {
            d.useExclusionBox()->setChecked(true);
            d.exclusionList()->setCurrentIndex(d.exclusionList()->findText("stop.cvd"));
        });
        const int the = sheetRowOf("the");
        // The left-collocate background reaches the 4L cell of "the" though it holds 0.
        QCOMPARE(sheet()
                     ->model()
                     ->index(the, TCol::ColPosition + 1)
                     .data(Qt::BackgroundRole)
                     .value<QColor>(),
                 QColor(Qt::yellow));
        // The excluded row's word cell takes the frequency view's excluded-word background, set
        // above.
        QCOMPARE(
            sheet()->model()->index(the, TCol::ColWord).data(Qt::BackgroundRole).value<QColor>(),
            QColor(Qt::blue));
        // The No column's background is not one of the settings written above.
        QCOMPARE(sheet()->model()->index(the, TCol::ColNo).data(Qt::BackgroundRole).value<QColor>(),
                 QColor(180, 198, 205));
        runPicture(5, 10);
        QCOMPARE(picture()
                     ->model()
                     ->index(0, TPic::wordColumn(5))
                     .data(Qt::ForegroundRole)
                     .value<QColor>(),
                 QColor(Qt::red));
        QCOMPARE(m_view->sheetList()->palette().color(QPalette::Base), QColor(0, 128, 0));
        // The grids are drawn (the delegate runs over every cell kind).
        QVERIFY(!picture()->grab().isNull());
        m_view->outlookBar()->setCurrentIndex(0);
        QVERIFY(!sheet()->grab().isNull());
    }

    void theWindowCannotBeClosedFromItsMenu() {
        showResult();
        QMdiArea area;
        // The area takes the view over and deletes it when it goes out of scope; m_view is left
        // empty, so cleanup resets nothing here.
        TFormCollocation* view = m_view.release();
        QMdiSubWindow* sub = area.addSubWindow(view);
        // Lets the subwindow build its system menu before it is inspected.
        QCoreApplication::processEvents();
        for (QAction* a : sub->systemMenu()->actions())
            QVERIFY(a->text().remove('&') != QString("Close"));
        QVERIFY(sub->systemMenu()->actions().size() > 0);
        // The testers go first, because the view and its models are deleted with the area at the
        // end of this scope.
        m_sheetTester.reset();
        m_pictureTester.reset();
    }
};

// QtTest's main makes the application object that the widgets and the clipboard need.
QTEST_MAIN(FormCollocationTest)
#include "FormCollocationTest.moc"
