#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>

#include "analysis/KeywordQuery.h"
#include "analysis/ui/AggregateModel.h"
#include "analysis/ui/AggregatePane.h"
#include "analysis/ui/FormAggregate.h"
#include "analysis/ui/MDIQueryResultPanel.h"
#include "analysis/ui/QueryBuilder.h"
#include "common/ProgramFolder.h"
#include "common/Prompter.h"
#include "common/ui/GridFooter.h"
#include "common/ui/IncrementalSearch.h"
#include "concordance/ui/ConcordanceGridLines.h"
#include "concordance/ui/ConcordanceModel.h"
#include "concordance/ui/FrequencyPane.h"
#include "concordance/ui/MDIMainResultPanel.h"
#include "concordance/ui/ResultFixture.h"
#include "concordance/ui/SortToolBar.h"
#include "shell/CommandLine.h"
#include "shell/DataModule1.h"
#include "shell/IniFile.h"
#include "support/TempDir.h"

using namespace corvex;
namespace fs = std::filesystem;
using TCol = TAggregateModel::TColumn;
using Entries = QList<QPair<QString, int>>;

namespace {

constexpr int k2L = 3, k1L = 4, kPK = 5, k1R = 6, k2R = 7;

QColor toQColorOf(std::int32_t bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

}  // namespace

// The Count Words dialog and the aggregate pane in the query result panel, counting the lines of
// the main result panel's grid; driven through the dialog's toggles and pages, the pane's
// buttons, menus, ticks and headers.
class AggregatePaneTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::TTempDir> m_dir;
    std::unique_ptr<TDataModule1> m_dm;
    std::unique_ptr<TScriptedPrompter> m_prompter;
    std::unique_ptr<TMDIMainResultPanel> m_panel;
    std::unique_ptr<TMDIQueryResultPanel> m_window;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    std::function<void(TFormAggregate&)> m_answer;

    fs::path home() const { return m_dir->path() / "home"; }

    // Hits of "at" with their 1L and 1R words (collocates run across line ends, so the line
    // with no word before the keyword comes first):
    //   1 - | dawn   2 sat | home   3 home | home   4 sat | the   5 sat | Home
    void showAt() {
        showResult({{"at.txt",
                     "at dawn.\r\nwe sat at home today.\r\nhome at home again.\r\n"
                     "they sat at the door.\r\nShe sat at Home now.\r\n"}},
                   "at");
    }
    void showResult(const std::vector<testing::TCorpusFile>& files, std::string_view keyword) {
        testing::buildResult(*m_dm, m_dir->path() / "corpus", files, keyword);
        m_dm->document().cvx().setResultsAvailable(true);
        showPanel();
        m_panel->prepareAfterSearch();
    }
    void showPanel() {
        m_panel =
            std::make_unique<TMDIMainResultPanel>(m_dm->settings(), m_dm->document(), *m_prompter);
        m_panel->applySettings();
        m_window =
            std::make_unique<TMDIQueryResultPanel>(m_dm->settings(), m_dm->document(), *m_prompter);
        m_window->setMainResultPanel(m_panel.get());
        m_window->setLines(std::make_unique<TConcordanceGridLines>(*m_panel->model()));
        m_window->applySettings();
        pane().setDialogRunner([this](TFormAggregate& d) {
            if (m_answer) m_answer(d);
        });
        m_tester = std::make_unique<QAbstractItemModelTester>(
            pane().model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    TAggregatePane& pane() { return *m_window->pane(); }
    QTableView* items() { return pane().grid(); }

    // "Coun&t" with these positions on the "Word" page, or From..To on the "Pattern" page.
    void countWords(std::vector<int> positions) {
        m_answer = [positions](TFormAggregate& d) {
            for (int p : positions)
                d.positionToggle(p)->click();
            d.countButton()->click();
        };
        m_window->countWords();
    }
    void countPatterns(int from, int to) {
        m_answer = [from, to](TFormAggregate& d) {
            d.selectPage(TAggregatePage::Pattern);
            d.toButton(to)->click();
            d.fromButton(from)->click();
            d.countButton()->click();
        };
        m_window->countWords();
    }
    Entries shown() {
        Entries out;
        const QAbstractItemModel* m = items()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out.append({m->index(r, TCol::ColPattern).data().toString(),
                        m->index(r, TCol::ColCount).data().toString().remove(',').toInt()});
        return out;
    }
    int itemRow(const QString& item) {
        for (int r = 0; r < items()->model()->rowCount(); ++r)
            if (items()->model()->index(r, TCol::ColPattern).data().toString() == item) return r;
        return -1;
    }
    bool tick(int row) {
        return items()->model()->setData(items()->model()->index(row, TCol::ColCheck), Qt::Checked,
                                         Qt::CheckStateRole);
    }
    QString caption() {
        return items()->model()->headerData(TCol::ColPattern, Qt::Horizontal).toString();
    }
    QString footer(int column) { return pane().footer()->text(column); }
    bool available(TSheetFilter f) { return pane().showAction(f)->isEnabled(); }

  private slots:
    void init() {
        m_dir = std::make_unique<test::TTempDir>();
        qputenv("CORVEX_HOME", QByteArray::fromStdString(home().string()));
        fs::create_directories(home() / "Dictionaries");
        m_dm = std::make_unique<TDataModule1>(programFolder());
        m_dm->prepareFolders();
        m_prompter = std::make_unique<TScriptedPrompter>();
        m_answer = nullptr;
    }
    void cleanup() {
        m_tester.reset();
        m_window.reset();
        m_panel.reset();
        m_dm.reset();
        m_dir.reset();
    }

    // The "Word" page: "Coun&t" waits for a position; a group toggle sets its group; a group
    // looks on when all of it is on and off when none is. The "Pattern" page keeps From before
    // To. The caption names the page's count; Esc cancels.
    void theDialogsTogglesAndPages() {
        TFormAggregate d(m_dm->settings(), *m_prompter);
        auto down = [](QToolButton* b) { return b->property("down").toBool(); };
        QCOMPARE(d.windowTitle(), QStringLiteral("Count Words"));
        QVERIFY(!d.countButton()->isEnabled());
        d.groupToggle(TToggleGroup::All)->click();
        d.groupToggle(TToggleGroup::Left)->click();
        for (int i = 0; i < 11; ++i)
            QCOMPARE(down(d.positionToggle(i)), i >= kPK);
        QVERIFY(!down(d.groupToggle(TToggleGroup::Left)));
        QVERIFY(down(d.groupToggle(TToggleGroup::Right)));
        QVERIFY(down(d.groupToggle(TToggleGroup::All)));  // partly on: as it was
        QVERIFY(d.positionToggle(kPK)->styleSheet().contains("rgb(128, 128, 192)"));
        QVERIFY(d.positionToggle(0)->styleSheet().contains("silver"));
        QVERIFY(d.countButton()->isEnabled());
        d.groupToggle(TToggleGroup::Right)->click();
        d.positionToggle(kPK)->click();
        QVERIFY(!down(d.groupToggle(TToggleGroup::All)));
        QVERIFY(!d.countButton()->isEnabled());
        QCOMPARE(d.groupToggle(TToggleGroup::All)->toolTip(),
                 QString::fromUtf8(TFormAggregate::kAllHint));

        // The "Pattern" page counts at once, from PK to PK.
        d.tree()->setCurrentItem(d.tree()->topLevelItem(2));
        QCOMPARE(d.windowTitle(), QStringLiteral("Count Patterns"));
        QVERIFY(d.countButton()->isEnabled());
        QVERIFY(down(d.fromButton(kPK)) && down(d.toButton(kPK)));
        d.fromButton(k1R)->click();  // after To: To follows
        QVERIFY(down(d.toButton(k1R)) && !down(d.toButton(kPK)));
        d.toButton(k2L)->click();  // before From: From follows
        QVERIFY(down(d.fromButton(k2L)) && down(d.toButton(k2L)));
        d.toButton(k2R)->click();
        QVERIFY(d.fromButton(k2L)->styleSheet().contains("rgb(128, 128, 192)"));
        QVERIFY(d.toButton(k2R)->styleSheet().contains("rgb(66, 136, 120)"));
        QVERIFY(d.toButton(kPK)->styleSheet().contains("silver"));
        // The dictionary page enables "Coun&t" as the word page does.
        d.tree()->setCurrentItem(d.tree()->topLevelItem(1));
        QCOMPARE(d.windowTitle(), QStringLiteral("Count Words"));
        QVERIFY(!d.countButton()->isEnabled());
        d.tree()->setCurrentItem(d.tree()->topLevelItem(2));
        d.countButton()->click();
        QCOMPARE(d.outcome(), TFormAggregate::TOutcome::PatternCount);
        QCOMPARE(d.request().positions, (std::vector<int>{k2L, k1L, kPK, k1R, k2R}));

        TFormAggregate cancelled(m_dm->settings(), *m_prompter);
        cancelled.show();
        QTest::keyClick(&cancelled, Qt::Key_Escape);
        QCOMPARE(cancelled.outcome(), TFormAggregate::TOutcome::Cancelled);
    }

    // The "Dictionary" page lists the *.cvd files and shows the saved choice; "Coun&t" of a
    // word count stores the four controls under their keys, even when the page was not
    // visited.
    void theDictionaryPageShowsAndStoresTheChoice() {
        test::TTempDir& dir = *m_dir;
        dir.write("home/Dictionaries/keep.cvd", "home\r\n");
        dir.write("home/Dictionaries/stop.cvd", "the\r\n");
        dir.write("home/Dictionaries/notes.txt", "x\r\n");
        TSettings& s = m_dm->settings().values();
        s.queryFrequencyInclusionDictionaryName = "keep.cvd";
        s.useQueryFrequencyInclusionDictionary = true;
        {
            TFormAggregate d(m_dm->settings(), *m_prompter);
            d.selectPage(TAggregatePage::Dictionary);
            QCOMPARE(d.inclusionList()->count(), 2);
            QCOMPARE(d.inclusionList()->currentText(), QStringLiteral("keep.cvd"));
            QVERIFY(d.useInclusionBox()->isChecked());
            QCOMPARE(d.exclusionList()->currentIndex(), -1);
            QVERIFY(!d.useExclusionBox()->isChecked());
            d.exclusionList()->setCurrentIndex(d.exclusionList()->findText("stop.cvd"));
            d.useExclusionBox()->setChecked(true);
            d.selectPage(TAggregatePage::Word);
            d.positionToggle(k1R)->click();
            d.countButton()->click();
            QCOMPARE(d.request().dictionaries,
                     (TDictionaryChoice{true, "keep.cvd", true, "stop.cvd"}));
        }
        QCOMPARE(s.queryFrequencyExclusionDictionaryName, std::string("stop.cvd"));
        QVERIFY(s.useQueryFrequencyExclusionDictionary);
        const TIniFile ini(m_dm->settings().path());
        QCOMPARE(ini.readString("Dictionaries", "QueryFrequencyExclusionDictionaryName", ""),
                 std::string("stop.cvd"));
        QCOMPARE(ini.readString("Dictionaries", "UseQueryFrequencyExclusionDictionary", ""),
                 std::string("1"));
        // Not visited: the saved choice goes with the count.
        TFormAggregate again(m_dm->settings(), *m_prompter);
        again.positionToggle(k1L)->click();
        again.countButton()->click();
        QCOMPARE(again.request().dictionaries,
                 (TDictionaryChoice{true, "keep.cvd", true, "stop.cvd"}));

        // Visited again after another page, the page shows what the user left there (an untick
        // stays untick), with the lists read again; the count takes it.
        TFormAggregate revisit(m_dm->settings(), *m_prompter);
        revisit.selectPage(TAggregatePage::Dictionary);
        revisit.useInclusionBox()->setChecked(false);
        dir.write("home/Dictionaries/more.cvd", "more\r\n");
        revisit.selectPage(TAggregatePage::Word);
        revisit.positionToggle(k1R)->click();
        revisit.selectPage(TAggregatePage::Dictionary);
        QVERIFY(!revisit.useInclusionBox()->isChecked());
        QCOMPARE(revisit.inclusionList()->currentText(), QStringLiteral("keep.cvd"));
        QCOMPARE(revisit.inclusionList()->count(), 3);
        revisit.countButton()->click();
        QCOMPARE(revisit.request().dictionaries,
                 (TDictionaryChoice{false, "keep.cvd", true, "stop.cvd"}));
    }

    // A word count over 1L and 1R of the grid's lines: a word at both positions of one line
    // counts twice, an empty position nothing. The check column shows, the item column reads
    // "Word"; the filter items follow the dictionaries of the count.
    void aWordCountCountsEveryChosenPosition() {
        showAt();
        QCOMPARE(footer(TCol::ColPattern), QStringLiteral("Type: 0"));
        countWords({k1L, k1R});
        QVERIFY(pane().isMaximized());
        QCOMPARE(caption(), QStringLiteral("Word"));
        QVERIFY(!items()->isColumnHidden(TCol::ColCheck));
        QCOMPARE(shown(), (Entries{{"home", 4}, {"sat", 3}, {"dawn", 1}, {"the", 1}}));
        QCOMPARE(footer(TCol::ColCheck), QStringLiteral("0"));
        QCOMPARE(footer(TCol::ColPattern), QStringLiteral("Type: 4"));
        QCOMPARE(footer(TCol::ColCount), QStringLiteral("9"));
        QCOMPARE(items()->currentIndex().row(), 0);
        for (TSheetFilter f : {TSheetFilter::OnlyIncluded, TSheetFilter::OnlyExcluded,
                               TSheetFilter::AllExceptIncluded, TSheetFilter::AllExceptExcluded})
            QVERIFY(!available(f));
        QVERIFY(available(TSheetFilter::All));

        // With an inclusion dictionary only its two items become available; the flagged items
        // take the included colours.
        m_dir->write("home/Dictionaries/keep.cvd", "home\r\nthe\r\n");
        m_answer = [](TFormAggregate& d) {
            d.selectPage(TAggregatePage::Dictionary);
            d.inclusionList()->setCurrentIndex(d.inclusionList()->findText("keep.cvd"));
            d.useInclusionBox()->setChecked(true);
            d.selectPage(TAggregatePage::Word);
            d.positionToggle(k1R)->click();
            d.countButton()->click();
        };
        m_window->countWords();
        QCOMPARE(shown(), (Entries{{"home", 3}, {"dawn", 1}, {"the", 1}}));
        QVERIFY(available(TSheetFilter::OnlyIncluded));
        QVERIFY(available(TSheetFilter::AllExceptIncluded));
        QVERIFY(!available(TSheetFilter::OnlyExcluded));
        const QColor included =
            toQColorOf(m_dm->settings().values().frequencyViewIncludedWordBackgroundColor);
        QCOMPARE(items()
                     ->model()
                     ->index(itemRow("home"), TCol::ColPattern)
                     .data(Qt::BackgroundRole)
                     .value<QColor>(),
                 included);
        pane().showAction(TSheetFilter::AllExceptIncluded)->trigger();
        QCOMPARE(shown(), (Entries{{"dawn", 1}}));
        QCOMPARE(footer(TCol::ColCount), QStringLiteral("1"));
        QVERIFY(pane().showAction(TSheetFilter::AllExceptIncluded)->isChecked());
        // The next count shows all again.
        countWords({k1L});
        QVERIFY(pane().showAction(TSheetFilter::All)->isChecked());
        QCOMPARE(shown(), (Entries{{"sat", 3}, {"home", 1}}));
    }

    // A pattern count over 1L..PK: a line with an empty position adds nothing; the item column
    // reads "Pattern", the check column is gone and no dictionary item is available.
    void aPatternCountJoinsTheSpan() {
        m_dir->write("home/Dictionaries/keep.cvd", "home\r\n");
        m_dm->settings().values().useQueryFrequencyInclusionDictionary = true;
        m_dm->settings().values().queryFrequencyInclusionDictionaryName = "keep.cvd";
        showAt();
        countPatterns(k1L, kPK);
        QCOMPARE(caption(), QStringLiteral("Pattern"));
        QVERIFY(items()->isColumnHidden(TCol::ColCheck));
        QCOMPARE(shown(), (Entries{{"sat at", 3}, {"home at", 1}}));
        QCOMPARE(footer(TCol::ColCount), QStringLiteral("4"));
        for (TSheetFilter f : {TSheetFilter::OnlyIncluded, TSheetFilter::OnlyExcluded,
                               TSheetFilter::AllExceptIncluded, TSheetFilter::AllExceptExcluded})
            QVERIFY(!available(f));
        countPatterns(k1L, k1R);
        QCOMPARE(shown(), (Entries{{"sat at home", 2}, {"home at home", 1}, {"sat at the", 1}}));
        // Until a word count asks for dictionaries the request holds none, whatever is saved.
        QCOMPARE(pane().request().dictionaries, TDictionaryChoice());
    }

    // Ticks: the footer counts them, the 101st is refused with its message, "Clear All Marks"
    // clears them all.
    void ticksStopAtOneHundred() {
        std::string text;
        for (int i = 0; i < 105; ++i)
            text += "at w" + std::to_string(1000 + i) + ".\r\n";
        showResult({{"w.txt", text}}, "at");
        countWords({k1R});
        QCOMPARE(items()->model()->rowCount(), 105);
        for (int r = 0; r < 100; ++r)
            QVERIFY(tick(r));
        QCOMPARE(footer(TCol::ColCheck), QStringLiteral("100"));
        QVERIFY(m_prompter->asked().empty());
        QVERIFY(!tick(100));
        QCOMPARE(m_prompter->asked().back().text, std::string(TAggregateTable::kTooManyMarks));
        QCOMPARE(items()->model()->index(100, TCol::ColCheck).data(Qt::CheckStateRole).toInt(),
                 int(Qt::Unchecked));
        // Clearing one makes room for another.
        QVERIFY(items()->model()->setData(items()->model()->index(0, TCol::ColCheck), Qt::Unchecked,
                                          Qt::CheckStateRole));
        QVERIFY(tick(100));
        pane().action("MenuClearAllMarks")->trigger();
        QCOMPARE(footer(TCol::ColCheck), QStringLiteral("0"));
        QCOMPARE(items()->model()->index(100, TCol::ColCheck).data(Qt::CheckStateRole).toInt(),
                 int(Qt::Unchecked));
    }

    // A double click on an item makes a query of it; the marked items make a new query or a
    // group added to it. The panel's builder shows what was made, and the query runs.
    void itemsMakeTheQuery() {
        showAt();
        countWords({k1L, k1R});
        const QPoint at = items()->visualRect(items()->model()->index(itemRow("the"), 1)).center();
        QTest::mouseClick(items()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(items()->viewport(), Qt::LeftButton, {}, at);
        const TQueryDefinition& d = m_window->query().definition();
        QCOMPARE(d.root().rows.size(), std::size_t(1));
        QCOMPARE(d.root().rows[0].rows.size(), std::size_t(2));  // 1L and 1R
        QCOMPARE(d.root().rows[0].rows[0].value1, std::string("\"the\""));
        QCOMPARE(m_window->builder()->definitionText(), d.text());
        // "they sat at the door": the at 1R.
        QVERIFY(fs::exists(m_dm->document().runFolder().runFolder() / "Query.dat"));
        QCOMPARE(m_window->model()->rowCount(), 1);
        QCOMPARE(m_window->statusText(0), QStringLiteral(" Line: 1"));

        // Nothing ticked: the query stays.
        pane().action("MenuNewQueryWithMarkedItems")->trigger();
        QCOMPARE(d.root().rows[0].rows[0].value1, std::string("\"the\""));
        QVERIFY(tick(itemRow("sat")));
        QVERIFY(tick(itemRow("home")));
        pane().action("MenuNewQueryWithMarkedItems")->trigger();
        QCOMPARE(d.root().rows.size(), std::size_t(1));
        QCOMPARE(d.root().rows[0].rows[0].value1, std::string("\"home\", \"sat\""));
        pane().action("MenuClearAllMarks")->trigger();
        QVERIFY(tick(itemRow("dawn")));
        pane().action("MenuAddMarkedItemsToQuery")->trigger();
        QCOMPARE(d.root().rows.size(), std::size_t(2));
        QCOMPARE(d.root().rows[1].rows[0].value1, std::string("\"dawn\""));
        QCOMPARE(m_window->builder()->definitionText(), d.text());

        // After a pattern count the focused pattern makes a group that tests each word.
        countPatterns(k1L, kPK);
        QTest::mouseClick(items()->viewport(), Qt::LeftButton, {},
                          items()->visualRect(items()->model()->index(0, 1)).center());
        QTest::mouseDClick(items()->viewport(), Qt::LeftButton, {},
                           items()->visualRect(items()->model()->index(0, 1)).center());
        QCOMPARE(d.root().rows[0].link, TLinkType::All);
        QCOMPARE(d.root().rows[0].rows[0].value1, std::string("sat"));
        QCOMPARE(d.root().rows[0].rows[1].value1, std::string("at"));
    }

    // Headers sort (Count by count, any other by item ignoring case); copies take the caption
    // line and the items in the grid's order and filter; Ctrl+Alt+S searches the items.
    void headersCopiesAndTheSearchBox() {
        showAt();
        countWords({k1L, k1R});
        QHeaderView* header = items()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(TCol::ColPattern) + 5, 5));
        QCOMPARE(shown(), (Entries{{"dawn", 1}, {"home", 4}, {"sat", 3}, {"the", 1}}));
        pane().action("MenuCopyAllItems")->trigger();
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("Word\tCount\r\ndawn\t1\r\nhome\t4\r\nsat\t3\r\nthe\t1\r\n"));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(TCol::ColCount) + 5, 5));
        QCOMPARE(shown().front(), (QPair<QString, int>{"home", 4}));
        items()->selectionModel()->select(
            items()->model()->index(3, 1),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        items()->selectionModel()->select(items()->model()->index(1, 1),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        pane().action("MenuCopySelectedItems")->trigger();
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("Word\tCount\r\nsat\t3\r\nthe\t1\r\n"));

        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        items()->setFocus();
        QTest::keyClick(items(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(pane().searchBox()->isVisible());
        QTest::keyClicks(pane().searchBox(), "SA");
        QCOMPARE(items()->currentIndex().row(), itemRow("sat"));
        QTest::keyClick(pane().searchBox(), Qt::Key_Return);
        QVERIFY(pane().searchBox()->isHidden());
    }

    // A dictionary that cannot be read stops the count with its message: the items stay, and
    // so does the request they were counted by (a double click makes the query of the 1L count
    // shown, not of the 1R count that failed). "&Cancel" counts nothing; a closed document
    // leaves no item.
    void failedAndCancelledCountsLeaveTheItems() {
        showAt();
        countWords({k1L});
        m_answer = [](TFormAggregate& d) {
            d.selectPage(TAggregatePage::Dictionary);
            d.inclusionList()->addItem("gone.cvd");
            d.inclusionList()->setCurrentText("gone.cvd");
            d.useInclusionBox()->setChecked(true);
            d.selectPage(TAggregatePage::Word);
            d.positionToggle(k1R)->click();
            d.countButton()->click();
        };
        m_window->countWords();
        QCOMPARE(m_prompter->asked().size(), std::size_t(1));
        QVERIFY(QString::fromStdString(m_prompter->asked().front().text).contains("gone.cvd"));
        QCOMPARE(shown(), (Entries{{"sat", 3}, {"home", 1}}));
        QVERIFY(!available(TSheetFilter::OnlyIncluded));
        QCOMPARE(pane().request().positions, (std::vector<int>{k1L}));
        pane().activateItem(itemRow("sat"));
        QCOMPARE(m_window->model()->rowCount(), 3);  // the lines 2, 4 and 5

        m_answer = [](TFormAggregate& d) { d.cancelButton()->click(); };
        m_window->countWords();
        QCOMPARE(shown(), (Entries{{"sat", 3}, {"home", 1}}));

        m_window->resetOnClose();
        QCOMPARE(items()->model()->rowCount(), 0);
        QCOMPARE(footer(TCol::ColPattern), QStringLiteral("Type: 0"));
    }

    // The window's counts and the frequency pane's, copied from their grids, against the same
    // counts of corvex-cli over one saved search.
    void theWindowsCountLikeTheCommandLine() {
        const std::string doc = (m_dir->path() / "the.cvx").string();
        const std::string corpus = std::string(CORVEX_FIXTURES) + "/corpus/jury";
        auto cli = [&](std::vector<std::string> args) {
            args.insert(args.begin(), {"--home", home().string()});
            std::ostringstream out, err;
            const int status = corvexCli(args, out, err, false);
            if (status != 0) qWarning() << err.str().c_str();
            return out.str();
        };
        cli({"search", "--save", doc, "the", corpus});
        QVERIFY(m_dm->document().unpack(doc));
        m_dm->document().openFileInfoTable();
        m_dm->document().openHitTable();
        m_dm->document().cvx().setResultsAvailable(true);
        showPanel();
        m_panel->prepareAfterOpen(m_dm->document().hitCount());
        QVERIFY(m_dm->document().hitCount() > 100);
        // The clipboard's lines as the command line prints them.
        auto copied = [] {
            QString t = QApplication::clipboard()->text();
            t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            if (!t.endsWith('\n')) t += '\n';
            return t.toStdString();
        };

        countWords({k2L, k1L, k1R, k2R});
        pane().action("MenuCopyAllItems")->trigger();
        QCOMPARE(copied(), cli({"count", "--words", "2L,1L,1R,2R", doc}));
        countPatterns(k1L, k1R);
        pane().action("MenuCopyAllItems")->trigger();
        QCOMPARE(copied(), cli({"count", "--pattern", "1L..1R", doc}));

        m_panel->sortToolBar()->keyAction(0, TSortKey::Collocate1R)->trigger();
        m_panel->frequencyPane()->toggle();
        m_panel->frequencyPane()->action("MenuCopyAllItems")->trigger();
        QCOMPARE(copied(), cli({"count", "--field", "1R", doc}));
    }
};

QTEST_MAIN(AggregatePaneTest)
#include "AggregatePaneTest.moc"
