#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include "analysis/ui/AggregateModel.h"
#include "analysis/ui/AggregatePane.h"
#include "analysis/ui/FormAggregate.h"
#include "analysis/ui/MDIQueryResultPanel.h"
#include "analysis/ui/QueryBuilder.h"
#include "analysis/ui/QueryBuilderPane.h"
#include "common/ProgramFolder.h"
#include "common/Prompter.h"
#include "common/ui/GridFooter.h"
#include "concordance/ui/ConcordanceGridLines.h"
#include "concordance/ui/ConcordanceLineDelegate.h"
#include "concordance/ui/ConcordanceModel.h"
#include "concordance/ui/ContextView.h"
#include "concordance/ui/FormMark.h"
#include "concordance/ui/FrequencyModel.h"
#include "concordance/ui/FrequencyPane.h"
#include "concordance/ui/ResultFixture.h"
#include "concordance/ui/SortToolBar.h"
#include "search/ConceptTable.h"
#include "search/CorpusListing.h"
#include "search/HitTable.h"
#include "search/SearchDriver.h"
#include "search/SearchRequest.h"
#include "shell/Archiver.h"
#include "shell/DataModule1.h"
#include "shell/DocumentInfo.h"
#include "shell/RunFolder.h"
#include "shell/SearchDescription.h"
#include "shell/SettingsStore.h"
#include "shell/TextRecord.h"
#include "support/TempDir.h"

using namespace corvex;
namespace fs = std::filesystem;
using TCol = TConcordanceModel::TColumn;
using Ids = std::set<std::int64_t>;

namespace {

constexpr int k1L = 4, k1R = 6;

Ids idsOf(const std::vector<THitRow>& rows) {
    Ids ids;
    for (const THitRow& r : rows)
        ids.insert(r.id);
    return ids;
}

}  // namespace

// The query result panel beside a main result panel over one result, driven through its
// aggregate pane, menus, keys and grid: queries made from counted items, marks and notes that
// reach the hit table, deletions of query lines and of main result lines, and the query result
// saved as a document of its own.
class QueryResultPanelTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::TTempDir> m_dir;
    std::unique_ptr<TDataModule1> m_dm;
    std::unique_ptr<TScriptedPrompter> m_prompter;
    std::unique_ptr<TMDIMainResultPanel> m_main;
    std::unique_ptr<TMDIQueryResultPanel> m_panel;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    int m_changes = 0;  // the main result's tables-changed calls

    fs::path home() const { return m_dir->path() / "home"; }
    fs::path run() const { return m_dm->document().runFolder().runFolder(); }

    // Hits of "at" (IDs 1..5) with their 1L | 1R words:
    //   1 - | dawn   2 sat | home   3 home | home   4 sat | the   5 sat | Home
    void showAt() {
        testing::buildResult(*m_dm, m_dir->path() / "corpus",
                             {{"at.txt",
                               "at dawn.\r\nwe sat at home today.\r\nhome at home again.\r\n"
                               "they sat at the door.\r\nShe sat at Home now.\r\n"}},
                             "at");
        m_dm->document().cvx().setResultsAvailable(true);
        m_dm->document().documentInfo().setEntry("Search Result", "Number of Lines", "5");
        m_main =
            std::make_unique<TMDIMainResultPanel>(m_dm->settings(), m_dm->document(), *m_prompter);
        m_main->applySettings();
        m_main->setTablesChangedHandler([this] { ++m_changes; });
        m_main->prepareAfterSearch();
        m_panel =
            std::make_unique<TMDIQueryResultPanel>(m_dm->settings(), m_dm->document(), *m_prompter);
        m_panel->setMainResultPanel(m_main.get());
        m_panel->setLines(std::make_unique<TConcordanceGridLines>(*m_main->model()));
        m_panel->applySettings();
        m_panel->resize(900, 600);
        m_tester = std::make_unique<QAbstractItemModelTester>(
            m_panel->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    // "GNU" searched in one file of these bytes as the window searches it (the encoding decided
    // under Auto and recorded), the record then dropped when asked (a document made before it),
    // and the result shown in both panels.
    void showSearch(const std::string& bytes, bool keepRecord) {
        search(bytes, keepRecord);
        m_main =
            std::make_unique<TMDIMainResultPanel>(m_dm->settings(), m_dm->document(), *m_prompter);
        m_main->applySettings();
        m_main->prepareAfterSearch();
        m_panel =
            std::make_unique<TMDIQueryResultPanel>(m_dm->settings(), m_dm->document(), *m_prompter);
        m_panel->setMainResultPanel(m_main.get());
        m_panel->setLines(std::make_unique<TConcordanceGridLines>(*m_main->model()));
        m_panel->applySettings();
        m_panel->resize(900, 600);
    }
    void search(const std::string& bytes, bool keepRecord) {
        const fs::path corpus = m_dir->path() / "corpus";
        fs::create_directories(corpus);
        test::writeFile(corpus / "c.txt", bytes);
        TSearchRequest r;
        r.primaryText = r.primaryExpanded = "GNU";
        r.directPath = (corpus / "*.txt").string();
        r.textEncoding = decideSearchEncoding(
            TTextEncoding::Auto, {TCorpusSet{"Direct", r.directPath, false, false}}, "");
        TDocumentState& doc = m_dm->document();
        TSearchObserver quiet;
        const TSearchOutcome out =
            TSearchDriver().run(r, {}, searchContext(doc, m_dm->settings(), false), quiet);
        takeSearchResult(doc, m_dm->settings(), r, {}, out);
        if (!keepRecord)
            std::erase_if(doc.documentInfo().tree(),
                          [](const TTreeNode& n) { return n.value(0) == TTextRecord::kSection; });
        doc.cvx().setResultsAvailable(true);
    }
    // Counts 1R words and ticks these items.
    void countAndTick1R(const QStringList& ticked) {
        m_panel->pane()->setDialogRunner([](TFormAggregate& d) {
            d.positionToggle(k1R)->click();
            d.countButton()->click();
        });
        m_panel->countWords();
        QAbstractItemModel* items = m_panel->pane()->grid()->model();
        for (const QString& item : ticked) {
            int row = -1;
            for (int r = 0; r < items->rowCount(); ++r)
                if (items->index(r, TAggregateModel::ColPattern).data().toString() == item) row = r;
            QVERIFY(row >= 0);
            QVERIFY(items->setData(items->index(row, TAggregateModel::ColCheck), Qt::Checked,
                                   Qt::CheckStateRole));
        }
    }
    // Counts 1R words, ticks "home" and makes a new query of it: the lines 2, 3 and 5.
    void queryHome() {
        countAndTick1R({"home"});
        m_panel->pane()->action("MenuNewQueryWithMarkedItems")->trigger();
    }
    void showActive() {
        m_panel->show();
        QApplication::setActiveWindow(m_panel.get());
        QVERIFY(QTest::qWaitForWindowActive(m_panel.get()));
    }
    // Runs the builder's conditions by its button.
    void runBuilder(const TQueryDefinition& d) {
        m_panel->builder()->setDefinition(d);
        m_panel->builderPane()->runButton()->click();
    }
    static TQueryDefinition oneCondition(int field, TQueryOperator op, const std::string& value) {
        TQueryDefinition d;
        d.root().rows.push_back(TQueryRow::condition(field, op, value));
        return d;
    }
    Ids queryIds() {
        Ids ids;
        for (int r = 0; r < m_panel->model()->rowCount(); ++r)
            ids.insert(m_panel->model()->hit(r)->id);
        return ids;
    }
    QAction* item(const char* name) { return m_panel->editAction(name); }
    void setConfirm(bool on) {
        if (item("MenuConfirmBeforeDeletion")->isChecked() != on)
            item("MenuConfirmBeforeDeletion")->trigger();
        QCOMPARE(m_panel->confirmBeforeDeletion(), on);
    }
    void selectRow(int row) {
        m_panel->grid()->selectionModel()->setCurrentIndex(
            m_panel->model()->index(row, TCol::ColConcordanceLine),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

  private slots:
    void init() {
        m_dir = std::make_unique<test::TTempDir>();
        qputenv("CORVEX_HOME", QByteArray::fromStdString(home().string()));
        m_dm = std::make_unique<TDataModule1>(programFolder());
        m_dm->prepareFolders();
        m_prompter = std::make_unique<TScriptedPrompter>();
        m_changes = 0;
    }
    void cleanup() {
        m_tester.reset();
        m_panel.reset();
        m_main.reset();
        m_dm.reset();
        m_dir.reset();
    }

    // Top to bottom: sort tool bar with "&Mark", the builder over the aggregate pane and the
    // grid, the status bar; the edit menu in order; the header colour. Before any query the
    // keys do nothing.
    void theLayoutMenuAndClosedKeys() {
        showAt();
        QCOMPARE(m_panel->windowTitle(), QStringLiteral("Query"));
        QCOMPARE(m_panel->builderSplitter()->widget(0), m_panel->builderPane());
        QCOMPARE(m_panel->builderSplitter()->widget(1)->objectName(),
                 QStringLiteral("SplitterFrequency"));
        auto* side = static_cast<QSplitter*>(m_panel->builderSplitter()->widget(1));
        QCOMPARE(side->widget(0), m_panel->pane());
        QVERIFY(!m_panel->frequencyPane());
        m_panel->show();
        m_main->resize(900, 600);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        QVERIFY(m_panel->sortToolBar()->markButton()->isVisible());
        QVERIFY(!m_main->sortToolBar()->markButton()->isVisible());
        QVERIFY(m_panel->grid()->horizontalHeader()->styleSheet().contains("#f0d28e"));
        QCOMPARE(m_panel->statusText(0), QStringLiteral(" Line: 0"));
        QCOMPARE(m_panel->statusText(1), QStringLiteral(" Marked: 0"));
        QCOMPARE(m_panel->statusText(2), QStringLiteral(" Selected: 0"));

        QStringList texts;
        for (QAction* a : m_panel->editMenu()->actions())
            if (!a->isSeparator()) texts << a->text();
        QCOMPARE(texts,
                 (QStringList{"&Copy (Default)                  Ctrl-C",
                              "&Save (Default)                  Ctrl-S",
                              "&Print (Default)                  Ctrl-P",
                              "&Output Dialog ...                Ctrl-U", "Save as CVX File ...",
                              "Context &Report ...                 Ctrl-R",
                              "Select &All                           Ctrl-A",
                              "Delete Selected &Lines            Del", "Delete &Marked Lines",
                              "&Delete Selected Lines From Main Result",
                              "Delete All Lines From Main &Result", "Con&firm Before Deletion"}));
        QVERIFY(item("MenuConfirmBeforeDeletion")->isCheckable());

        // No Query.dat: Del, Ctrl+A, Ctrl+M and the menu's commands do nothing.
        int dialogs = 0;
        m_panel->setMarkDialogFactory([&](QWidget* p) {
            ++dialogs;
            return std::make_unique<TFormMark>(m_dm->programFolder(), *m_prompter, p);
        });
        m_panel->setMarkDialogRunner([](TFormMark&) {});
        QTest::keyClick(m_panel->grid(), Qt::Key_Delete);
        QTest::keyClick(m_panel->grid(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_panel->grid(), Qt::Key_M, Qt::ControlModifier);
        item("MenuDeleteAllLinesFromMainResult")->trigger();
        item("MenuSaveAsCvxFile")->trigger();
        QCOMPARE(dialogs, 0);
        QVERIFY(m_prompter->asked().empty());
        QCOMPARE(m_dm->document().hitTable().recordCount(), 5);

        // Ctrl+F always works: the aggregate pane is restored to its buttons and back.
        QVERIFY(!m_panel->pane()->isMaximized());
        QTest::keyClick(m_panel->grid(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(m_panel->pane()->isMaximized());
        QTest::keyClick(m_panel->grid(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(!m_panel->pane()->isMaximized());
    }

    // A query of the ticked item runs at once, its words are underlined; Mark Words marks
    // other words; a Mark ticked and a Note typed on a query row reach the main result's hit.
    void queriesMarksAndNotesReachTheMainResult() {
        showAt();
        queryHome();
        QCOMPARE(queryIds(), (Ids{2, 3, 5}));
        QCOMPARE(m_panel->statusText(0), QStringLiteral(" Line: 3"));
        QCOMPARE(m_panel->wordMarkMap().size(), std::size_t(3));
        for (const auto& [id, spot] : m_panel->wordMarkMap())
            QCOMPARE(spot.position, k1R);

        // Mark Words: "sat" at 1L marks the lines 2 and 5 only.
        m_panel->setMarkDialogRunner([](TFormMark& d) {
            d.wordBox()->setText("sat");
            d.positionToggle(k1L)->click();
            d.markButton()->click();
        });
        QTest::keyClick(m_panel->grid(), Qt::Key_M, Qt::ControlModifier);
        Ids marked;
        for (const auto& [id, spot] : m_panel->wordMarkMap()) {
            marked.insert(id);
            QCOMPARE(spot.position, k1L);
        }
        QCOMPARE(marked, (Ids{2, 5}));
        // Cancelled: the marks stay.
        m_panel->setMarkDialogRunner([](TFormMark& d) { d.cancelButton()->click(); });
        m_panel->sortToolBar()->markButton()->click();
        QCOMPARE(m_panel->wordMarkMap().size(), std::size_t(2));

        const int row = *m_panel->model()->rowOfId(3);
        QVERIFY(m_panel->model()->setData(m_panel->model()->index(row, TCol::ColMark), Qt::Checked,
                                          Qt::CheckStateRole));
        QVERIFY(m_panel->model()->setData(m_panel->model()->index(row, TCol::ColNote),
                                          QStringLiteral("seen"), Qt::EditRole));
        QCOMPARE(m_panel->statusText(1), QStringLiteral(" Marked: 1"));
        for (const THitRow& h : m_dm->document().hitTable().rows()) {
            QCOMPARE(h.mark, h.id == 3);
            QCOMPARE(h.userNote, std::string(h.id == 3 ? "seen" : ""));
        }
        QVERIFY(m_changes >= 2);  // the document is changed
        const int mainRow = *m_main->model()->rowOfId(3);
        QCOMPARE(m_main->model()->index(mainRow, TCol::ColMark).data(Qt::CheckStateRole).toInt(),
                 int(Qt::Checked));
        QCOMPARE(m_main->statusText(1), QStringLiteral(" Marked: 1"));
    }

    // The query lines go from Query.dat alone: asked first while "Con&firm Before Deletion"
    // is ticked, at once when it is not; the hit table keeps every line.
    void deletingQueryLinesLeavesTheMainResult() {
        showAt();
        queryHome();
        setConfirm(true);
        selectRow(0);
        m_prompter->pushAnswer(TAnswer::No);
        QTest::keyClick(m_panel->grid(), Qt::Key_Delete);
        QCOMPARE(m_prompter->asked().size(), std::size_t(1));
        QCOMPARE(m_prompter->asked().back().text, std::string("Are you sure?"));
        QCOMPARE(queryIds(), (Ids{2, 3, 5}));
        m_prompter->pushAnswer(TAnswer::Yes);
        QTest::keyClick(m_panel->grid(), Qt::Key_Delete);
        QCOMPARE(queryIds(), (Ids{3, 5}));
        QCOMPARE(m_panel->focusedRow(), 0);

        setConfirm(false);
        m_prompter->clearAsked();
        QVERIFY(m_panel->model()->setData(m_panel->model()->index(1, TCol::ColMark), Qt::Checked,
                                          Qt::CheckStateRole));
        item("MenuDeleteMarkedLines")->trigger();
        QVERIFY(m_prompter->asked().empty());
        QCOMPARE(queryIds(), (Ids{3}));
        QCOMPARE(m_panel->statusText(0), QStringLiteral(" Line: 1/1"));
        QCOMPARE(m_panel->statusText(1), QStringLiteral(" Marked: 0"));
        QCOMPARE(m_dm->document().hitTable().recordCount(), 5);
        QCOMPARE(m_main->model()->rowCount(), 5);
    }

    // "Delete All Lines From Main &Result": the message first (No stops); then the hits go
    // from the main result while the query grid still lists them; the document's line count,
    // the main result's status and the last count follow. Unticked, it acts at once.
    void deletingFromTheMainResultKeepsTheQueryLines() {
        showAt();
        queryHome();
        setConfirm(true);
        m_prompter->pushAnswer(TAnswer::No);
        item("MenuDeleteAllLinesFromMainResult")->trigger();
        QCOMPARE(m_prompter->asked().back().text,
                 std::string("You are about to delete Main Result Lines.\r\nAre you sure?"));
        QCOMPARE(m_dm->document().hitTable().recordCount(), 5);

        m_prompter->clearAsked();
        setConfirm(false);
        item("MenuDeleteAllLinesFromMainResult")->trigger();
        QVERIFY(m_prompter->asked().empty());
        QCOMPARE(idsOf(m_dm->document().hitTable().rows()), (Ids{1, 4}));
        QCOMPARE(queryIds(), (Ids{2, 3, 5}));
        QCOMPARE(m_main->model()->rowCount(), 2);
        QCOMPARE(m_main->statusText(0), QStringLiteral(" Line: 2"));
        QCOMPARE(m_dm->document().documentInfo().entryValue("Search Result", "Number of Lines"),
                 std::string("2"));
        QVERIFY(m_changes >= 1);
        // The 1R count again over the two lines left: "home" is gone.
        QAbstractItemModel* items = m_panel->pane()->grid()->model();
        QStringList words;
        for (int r = 0; r < items->rowCount(); ++r)
            words << items->index(r, TAggregateModel::ColPattern).data().toString();
        words.sort();
        QCOMPARE(words, (QStringList{"dawn", "the"}));

        // Nothing selected: nothing happens.
        m_panel->grid()->clearSelection();
        item("MenuDeleteSelectedLinesFromMainResult")->trigger();
        QCOMPARE(m_dm->document().hitTable().recordCount(), 2);
    }

    // "Save as CVX File ..." writes a document of its own: unpacked, it holds exactly the query
    // rows with their IDs and fields, and its information the query's line count and name; the
    // open document and the run folder stay as they were.
    void theSavedQueryResultIsADocument() {
        showAt();
        queryHome();
        const fs::path target = m_dir->path() / "query";
        m_prompter->pushFileName(target.string());
        item("MenuSaveAsCvxFile")->trigger();
        const fs::path saved = m_dir->path() / "query.cvx";
        QVERIFY(fs::exists(saved));
        QVERIFY(!fs::exists(run() / "temp"));
        QCOMPARE(m_dm->document().documentInfo().entryValue("Search Result", "Number of Lines"),
                 std::string("5"));

        const fs::path out = m_dir->path() / "unpacked";
        fs::create_directories(out);
        {
            TArchiver archive;
            archive.open(saved, TArchiver::TOpenMode::OpenExisting);
            QVERIFY(archive.extractAll(out));
        }
        THitTable result;
        result.open(out);
        const std::vector<THitRow> rows = result.rows();
        QCOMPARE(idsOf(rows), (Ids{2, 3, 5}));
        for (const THitRow& r : rows) {
            const THitRow* shown = m_panel->model()->hit(*m_panel->model()->rowOfId(r.id));
            QCOMPARE(r.concordanceLine, shown->concordanceLine);
            QCOMPARE(r.collocateR[0], shown->collocateR[0]);
        }
        TDocumentInfo info;
        info.load(out / TRunFolder::kInfoFile);
        QCOMPARE(info.entryValue("Search Result", "Number of Lines"), std::string("3"));
        QCOMPARE(info.entryValue("Search Result", "CVX File Name"), std::string("query.cvx"));
        QVERIFY(fs::exists(out / TFileInfoTable::kFileName));

        // Cancelled: nothing is written, the temporary folder goes.
        m_prompter->pushFileName(std::nullopt);
        item("MenuSaveAsCvxFile")->trigger();
        QVERIFY(!fs::exists(run() / "temp"));
    }

    // A value of the builder may name a concept, as a search's keyword may: "1R is @place" tests
    // its members. An unknown concept shows its message and stops the run; the last result
    // stays on screen.
    void conceptsInTheBuildersValues() {
        {
            TConceptTable concepts;
            concepts.open(home());
            concepts.insert({"place", "", "home\r\ndawn"});
        }
        showAt();
        showActive();
        runBuilder(oneCondition(9, TQueryOperator::EqualTo, "@place"));  // 1R
        QCOMPARE(queryIds(), (Ids{1, 2, 3, 5}));
        QVERIFY(m_prompter->asked().empty());

        runBuilder(oneCondition(9, TQueryOperator::EqualTo, "@nothere"));
        QCOMPARE(m_prompter->asked().size(), std::size_t(1));
        QCOMPARE(
            QString::fromStdString(m_prompter->asked()[0].text),
            QStringLiteral("Can't Find Concept Name @nothere.\r\n\r\nCheck Concept Dictionary."));
        QVERIFY(m_panel->model()->isOpen());
        QCOMPARE(queryIds(), (Ids{1, 2, 3, 5}));
    }

    // "Add Marked Items to Query" adds the items' group to the conditions the builder shows,
    // also to those the user typed and did not run: 1L is sat, and 1R is home.
    void markedItemsJoinTheBuildersConditions() {
        showAt();
        showActive();
        TQueryBuilder* b = m_panel->builder();
        QTest::mouseClick(b->addConditionButton(), Qt::LeftButton);
        QTest::keyClicks(b->fieldBox(1), "1L");
        QCOMPARE(b->fieldBox(1)->currentText(), QStringLiteral("1L"));
        b->valueEdit(1, 1)->setFocus();
        QTest::keyClicks(b->valueEdit(1, 1), "sat");
        countAndTick1R({"home"});
        m_panel->pane()->action("MenuAddMarkedItemsToQuery")->trigger();
        QCOMPARE(b->rowCount(), 4);  // the root, the user's condition, the group and its row
        QCOMPARE(b->valueEdit(1, 1)->text(), QStringLiteral("sat"));
        QCOMPARE(b->valueEdit(3, 1)->text(), QStringLiteral("\"home\""));
        QCOMPARE(queryIds(), (Ids{2, 5}));
    }

    // The builder's strip shows every row of a query made from items without a drag of the
    // splitter, also when it was left as short as it goes; with more rows than half the panel
    // holds it stops there and scrolls.
    void theBuilderStripGrowsWithItsRows() {
        showAt();
        showActive();
        QSplitter* splitter = m_panel->builderSplitter();
        splitter->setSizes({1, splitter->height() - 1});  // as short as it goes
        QVERIFY(m_panel->builderPane()->height() < 100);
        countAndTick1R({"home", "the"});
        m_panel->pane()->action("MenuNewQueryWithMarkedItems")->trigger();
        TQueryBuilder* b = m_panel->builder();
        auto* scroll = b->findChild<QScrollArea*>();
        QVERIFY(scroll);
        QCOMPARE(b->rowCount(), 3);
        QCOMPARE(b->valueEdit(2, 1)->text(), QStringLiteral("\"home\", \"the\""));
        QTest::qWait(50);  // the layouts settle
        for (int r = 0; r < b->rowCount(); ++r) {
            QWidget* row = b->rowWidget(r);
            const QRect shown(row->mapTo(scroll->viewport(), QPoint(0, 0)), row->size());
            QVERIFY2(scroll->viewport()->rect().contains(shown),
                     qPrintable(QStringLiteral("row %1 at %2,%3 %4x%5 in %6 high")
                                    .arg(r)
                                    .arg(shown.x())
                                    .arg(shown.y())
                                    .arg(shown.width())
                                    .arg(shown.height())
                                    .arg(scroll->viewport()->height())));
        }
        for (int i = 0; i < 30; ++i)
            b->addCondition();
        const int half = m_panel->builderSplitter()->height() / 2;
        QVERIFY(m_panel->builderPane()->height() <= half + 1);
        QVERIFY(m_panel->builderPane()->height() >= half - 20);
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
    }

    // Deleting every line of the main result empties the counts over them: the main result's
    // frequency pane and the aggregate pane read "Type: 0" and "0".
    void deletingEveryLineEmptiesTheCounts() {
        showAt();
        countAndTick1R({});
        m_main->resize(900, 600);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        m_main->sortToolBar()->keyAction(0, TSortKey::Collocate1R)->trigger();
        TFrequencyPane* frequency = m_main->frequencyPane();
        frequency->setShown(true);
        QCOMPARE(frequency->table().caption(), std::string("1R"));
        QCOMPARE(m_panel->pane()->footer()->text(TAggregateModel::ColPattern),
                 QStringLiteral("Type: 3"));

        m_main->setConfirmBeforeDeletion(false);
        m_main->selectAllLines();
        m_main->deleteSelectedLines();
        QCOMPARE(m_main->model()->rowCount(), 0);
        QCOMPARE(frequency->footer()->text(TFrequencyModel::ColPattern), QStringLiteral("Type: 0"));
        QCOMPARE(frequency->footer()->text(TFrequencyModel::ColCount), QStringLiteral("0"));
        QCOMPARE(frequency->grid()->model()->rowCount(), 0);
        QCOMPARE(m_panel->pane()->footer()->text(TAggregateModel::ColPattern),
                 QStringLiteral("Type: 0"));
        QCOMPARE(m_panel->pane()->footer()->text(TAggregateModel::ColCount), QStringLiteral("0"));
        QCOMPARE(m_panel->pane()->grid()->model()->rowCount(), 0);
    }

    // Opening or closing a document empties the panel: no table, no items, no marks.
    void closingEmptiesThePanel() {
        showAt();
        queryHome();
        m_panel->resetOnClose();
        QVERIFY(!m_panel->model()->isOpen());
        QCOMPARE(m_panel->model()->rowCount(), 0);
        QVERIFY(m_panel->wordMarkMap().empty());
        QVERIFY(!m_panel->pane()->table().isOpen());
        QCOMPARE(m_panel->statusText(0), QStringLiteral(" Line: 0"));
        m_prompter->clearAsked();
        QTest::keyClick(m_panel->grid(), Qt::Key_Delete);
        QVERIFY(m_prompter->asked().empty());
    }

    // The panels take the document's encoding: the counted items and the builder's values read
    // in it, the first query of the document (a double click on a count) folds by it, and what
    // is typed into the builder and the Mark Words box becomes its bytes and is folded as its
    // fields are. One Shift-JIS document has no record (its lines decide; trail bytes 0x41,
    // 0x5C, 0x61, 0x7C), the others have their search's. The document's first query is made
    // from the marked items, by a double click on a counted item, or typed before any count.
    void queriesReadTheDocumentsEncoding() {
        enum class TFirst { Marked, DoubleClick, Typed };
        const struct {
            const char* name;
            std::string bytes;
            bool keepRecord;
            TFirst first;
            QString right, typed, line;
        } cases[] = {
            {"Latin-1",
             "\xDC"
             "ber das GNU \xC9lan hinaus caf\xE9\r\n\xC4rger: GNU \xE9lan caf\xE9\r\n",
             true, TFirst::Marked, "élan", "ÉLAN", "GNU Élan hinaus café"},
            // 漓 (E0 41) and 濛 (E0 61) are one word to a Latin-1 fold.
            {"Shift-JIS",
             "\x95\x5C\x8E\xA6\x83\x5C GNU \xE0\x41 \x83\x7C\x81\x5B\x83\x67\r\n"
             "\xC3\xC4 GNU \xE0\x41 \x95\x5C\r\n\xC3\xC4 GNU \xE0\x61\r\n",
             false, TFirst::DoubleClick, "漓", "漓", "GNU 漓 ポート"},
            {"Shift-JIS, typed first",
             "\x95\x5C\x8E\xA6\x83\x5C GNU \xE0\x41 \x83\x7C\x81\x5B\x83\x67\r\n"
             "\xC3\xC4 GNU \xE0\x41 \x95\x5C\r\n\xC3\xC4 GNU \xE0\x61\r\n",
             true, TFirst::Typed, "漓", "漓", "GNU 漓 ポート"},
            {"UTF-8",
             "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 GNU \xC3\xBC"
             "ber\r\n"
             "\xCE\xA3\xCE\xAF\xCF\x83\xCF\x85\xCF\x86\xCE\xBF\xCF\x82 GNU \xC3\x9C"
             "ber\r\n",
             true, TFirst::Marked, "über", "ÜBER", "GNU über"},
        };
        for (const auto& c : cases) {
            cleanup();
            init();
            showSearch(c.bytes, c.keepRecord);
            showActive();
            QVERIFY2(m_main->model()
                         ->index(0, TCol::ColConcordanceLine)
                         .data()
                         .toString()
                         .contains(c.line),
                     c.name);
            // Typed into a new condition: 1R is the word in capitals.
            const auto typeAndRun = [&] {
                m_panel->builder()->setDefinition(oneCondition(9, TQueryOperator::EqualTo, ""));
                QLineEdit* value = m_panel->builder()->valueEdit(1, 1);
                value->setFocus();
                // As a keyboard or an input method delivers it.
                QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, c.typed);
                QApplication::sendEvent(value, &typed);
                const bool shown = value->text() == c.typed;
                m_panel->builderPane()->runButton()->click();
                return shown && queryIds() == (Ids{1, 2});
            };
            if (c.first == TFirst::Typed) QVERIFY2(typeAndRun(), c.name);
            countAndTick1R({c.right});
            if (c.first == TFirst::DoubleClick) {
                QTableView* items = m_panel->pane()->grid();
                int row = 0;
                while (row < items->model()->rowCount() &&
                       items->model()->index(row, TAggregateModel::ColPattern).data() != c.right)
                    ++row;
                const QPoint at =
                    items->visualRect(items->model()->index(row, TAggregateModel::ColPattern))
                        .center();
                QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(items->viewport(), Qt::LeftButton, {}, at);
                QVERIFY2(queryIds() == (Ids{1, 2}), c.name);
            }
            m_panel->pane()->action("MenuNewQueryWithMarkedItems")->trigger();
            QVERIFY2(queryIds() == (Ids{1, 2}), c.name);
            // The builder shows the query's value as the document reads.
            QString values;
            for (int row = 0; row < m_panel->builder()->rowCount(); ++row)
                if (QLineEdit* e = m_panel->builder()->valueEdit(row, 1)) values += e->text();
            QVERIFY2(values.contains(c.right), qPrintable(values));

            if (c.first != TFirst::Typed) QVERIFY2(typeAndRun(), c.name);

            // Mark Words takes a pattern, which it does not fold: the word as the lines fold it.
            m_panel->setMarkDialogRunner([&](TFormMark& d) {
                d.wordBox()->setText(c.right);
                d.positionToggle(k1R)->click();
                d.markButton()->click();
            });
            QTest::keyClick(m_panel->grid(), Qt::Key_M, Qt::ControlModifier);
            QVERIFY2(m_panel->wordMarkMap().size() == 2, c.name);
        }
    }

    // The builder's conditions stay through a new search, and their values are the text they
    // show: typed in one document, they query the next one by its bytes, whatever its encoding,
    // whether the builder runs them or marked items join them.
    void theBuildersValuesFollowTheNextDocumentsEncoding() {
        const std::string ja = "ソフトウェア";
        const std::string sjis = utf8ToBytes(ja, TTextEncoding::ShiftJIS);
        // Lines far enough apart that no concordance line holds both hits' words.
        std::string apart;
        for (int i = 0; i < 30; ++i)
            apart += "and so on\r\n";
        const struct {
            const char* name;
            std::string first, second, typed, secondBytes;
            bool addItems;
        } cases[] = {
            {"Shift-JIS, then UTF-8", "GNU " + sjis + " x\r\n" + apart + "GNU y\r\n",
             "GNU y\r\n" + apart + "GNU " + ja + " x\r\n", ja, ja, false},
            {"UTF-8, then Shift-JIS", "GNU " + ja + " x\r\n" + apart + "GNU y\r\n",
             "GNU y\r\n" + apart + "GNU " + sjis + " x\r\n", ja, sjis, false},
            {"Shift-JIS, then UTF-8, items added", "GNU " + sjis + " x\r\n" + apart + "GNU y\r\n",
             "GNU y\r\n" + apart + "GNU " + ja + " x\r\n", ja, ja, true},
            {"Latin-1, then UTF-8", "GNU caf\xE9 x\r\n" + apart + "GNU y\r\n",
             "GNU y\r\n" + apart + "GNU café x\r\n", "café", "café", false},
        };
        for (const auto& c : cases) {
            cleanup();
            init();
            showSearch(c.first, true);
            showActive();
            m_panel->builder()->setDefinition(oneCondition(1, TQueryOperator::Contains, ""));
            QLineEdit* value = m_panel->builder()->valueEdit(1, 1);
            value->setFocus();
            QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                            QString::fromStdString(c.typed));
            QApplication::sendEvent(value, &typed);
            m_panel->builderPane()->runButton()->click();
            QVERIFY2(queryIds() == (Ids{1}), c.name);

            // A new search, the panels staying, as New Search and Go leave them.
            m_panel->resetOnClose();
            m_main->resetOnClose();
            m_dm->document().closeTables();
            search(c.second, true);
            m_main->prepareAfterSearch();
            if (c.addItems) {
                countAndTick1R({"y"});
                m_panel->pane()->action("MenuAddMarkedItemsToQuery")->trigger();
            } else {
                m_panel->builderPane()->runButton()->click();
                QVERIFY2(queryIds() == (Ids{2}), c.name);
            }
            const TQueryRow& condition = m_panel->builder()->definition().root().rows.at(0);
            QVERIFY2(condition.value1 == c.secondBytes, c.name);
            QVERIFY2(m_panel->builder()->valueEdit(1, 1)->text() == QString::fromStdString(c.typed),
                     c.name);
        }
    }

    // Both panels show the grid font and the context view of the same settings: what one panel
    // changed goes back to the store when the listeners store, and the other panel does not
    // put its older values over it; told of a change, both show the new values.
    void aChangeOfOnePanelSurvivesTheOther() {
        showAt();
        TSettingsStore& store = m_dm->settings();
        const int before = m_panel->lineDelegate()->gridFont().pointSize();
        m_main->enlargeFont();
        const int enlarged = m_main->lineDelegate()->gridFont().pointSize();
        QVERIFY(enlarged != before);
        auto* scopes = m_main->contextView()->findChild<QMenu*>("MenuContextScope");
        QVERIFY(scopes);
        const int oldScope = m_main->contextView()->scope();
        for (QAction* a : scopes->actions()) {
            a->trigger();
            if (m_main->contextView()->scope() != oldScope) break;
        }
        const int scope = m_main->contextView()->scope();
        QVERIFY(scope != oldScope);

        store.storeListeners();
        QCOMPARE(store.settings().concordanceLineFontSize, enlarged);
        QCOMPARE(store.settings().contextViewScope, scope);
        store.setColor(&TSettings::concordanceViewMarkColor, "ConcordanceViewMarkColor", 0x0000FF,
                       TWriteWhen::AtExit, TColorForm::Name);
        QCOMPARE(m_panel->lineDelegate()->gridFont().pointSize(), enlarged);
        QCOMPARE(m_main->lineDelegate()->gridFont().pointSize(), enlarged);
        QCOMPARE(m_panel->contextView()->scope(), scope);
    }
};

QTEST_MAIN(QueryResultPanelTest)
#include "QueryResultPanelTest.moc"
