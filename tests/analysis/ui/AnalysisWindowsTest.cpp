// The analysis windows over a small "jury" corpus: the collocation sheet's measure columns and
// its way back from a count to the lines, the word list window and the dispersion plot, each
// driven through its widgets and checked against the core or an independent count.

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSvgRenderer>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "analysis/CollocationMeasures.h"
#include "analysis/WordListBuilder.h"
#include "analysis/WordListFile.h"
#include "analysis/ui/CollocationSheetModel.h"
#include "analysis/ui/CorpusWordListSource.h"
#include "analysis/ui/FormCollocation.h"
#include "analysis/ui/FormCollocationSettings.h"
#include "analysis/ui/FormDispersion.h"
#include "analysis/ui/FormNgrams.h"
#include "analysis/ui/FormWordList.h"
#include "common/ProgramFolder.h"
#include "common/Prompter.h"
#include "concordance/ui/ConcordanceGridLines.h"
#include "concordance/ui/ConcordanceModel.h"
#include "concordance/ui/HitLineSelection.h"
#include "concordance/ui/MDIMainResultPanel.h"
#include "concordance/ui/ResultFixture.h"
#include "shell/DataModule1.h"
#include "support/TempDir.h"

using namespace corvex;
namespace fs = std::filesystem;
using TCol = TCollocationTable::TColumn;

namespace {

// "grand jury" is the frequent pair; "the" stands near "jury" as often but is everywhere.
const std::vector<testing::TCorpusFile> kJuryCorpus = {
    {"a.txt",
     "\r\nThe grand jury heard the case. A grand jury met on the day the trial began.\r\n"
     "The jury was out for the night and the judge waited for the jury.\r\n"},
    {"b.txt",
     "\r\nIn the county the grand jury sat. The grand jury and the trial jury differ:\r\n"
     "the grand jury decides on charges, the trial jury on the verdict of the case.\r\n"},
    {"c.txt",
     "\r\nNo one spoke. The house was quiet and the street was empty for the night.\r\n"
     "Later the grand jury returned. Grand plans, grand words, and a grand old house.\r\n"},
    {"d.txt",
     "\r\nThe weather was fine and the people went out to the fields for the day.\r\n"
     "The man saw the dog and the cat in the garden of the house by the road.\r\n"
     "The children of the village ran to the river at the end of the summer.\r\n"
     "The rain fell on the roofs of the town and the streets of the old market.\r\n"
     "The farmer and the miller met at the mill on the hill above the valley.\r\n"},
};

// Reads the whole file as raw bytes; binary mode keeps the corpus's CR LF pairs as written, so
// byte offsets and sizes taken from the result match the file on disk.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The folded hit value at a position, as the hit table holds it (an independent fold: ASCII).
std::string valueAt(const THitRow& h, int position) {
    // A position below kPKIndex reads collocateL from the far end (position p reads element 4 -
    // p), the keyword index reads primaryKeyword, and positions above read collocateR starting at
    // position 6 (position 7 reads element 1), so one integer walks the whole line left to right.
    std::string v = position < kPKIndex    ? h.collocateL[static_cast<std::size_t>(4 - position)]
                    : position == kPKIndex ? h.primaryKeyword
                                           : h.collocateR[static_cast<std::size_t>(position - 6)];
    // Only ASCII A to Z are lowered, byte by byte; other bytes pass through unchanged, which is
    // enough for this all-ASCII corpus.
    for (char& c : v)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return v;
}

}  // namespace

// Each private slot is one Qt Test case. init gives every case a fresh temporary home and data
// module; cleanup tears them down. A case calls showResult before makeView, because the view's
// lines and line selector both read m_panel.
class AnalysisWindowsTest : public QObject {
    Q_OBJECT

  private:
    // Holds the home and corpus folders, so it outlives every other member and is reset last in
    // cleanup.
    std::unique_ptr<test::TTempDir> m_dir;
    std::unique_ptr<TDataModule1> m_dm;
    // Scripted prompter: tests check asked() to prove that no question was put, and push file
    // names into it for the save dialogs.
    std::unique_ptr<TScriptedPrompter> m_prompter;
    std::unique_ptr<TMDIMainResultPanel> m_panel;
    std::unique_ptr<TFormCollocation> m_view;
    // Watches the collocation sheet model and fails the running test on any inconsistency, so it
    // must be reset before m_view, whose model it observes.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    // Full paths of the corpus files, in kJuryCorpus order, used by the core builder and by the
    // shell counts.
    std::vector<std::string> m_files;
    std::int64_t m_occurrences = 0;  // of the last count a double click led back from

    // The folder CORVEX_HOME points at, where corvex.ini is written.
    fs::path home() const { return m_dir->path() / "home"; }
    fs::path corpus() const { return m_dir->path() / "corpus"; }

    // Writes kJuryCorpus into the corpus folder and runs a "jury" search, then marks the results
    // available and unnamed before the panel is built, so the panel starts from a finished,
    // unsaved result.
    void showResult() {
        testing::buildResult(*m_dm, corpus(), kJuryCorpus, "jury");
        m_dm->document().cvx().setResultsAvailable(true);
        m_dm->document().cvx().setUnnamed();
        m_panel =
            std::make_unique<TMDIMainResultPanel>(m_dm->settings(), m_dm->document(), *m_prompter);
        m_panel->resize(900, 500);
        m_panel->prepareAfterSearch();
        // Rebuilt from kJuryCorpus so m_files matches the files that buildResult just wrote.
        m_files.clear();
        for (const auto& f : kJuryCorpus)
            m_files.push_back((corpus() / f.name).string());
    }

    // Builds the collocation window over the panel's result lines and scripts its two interactive
    // parts, the settings dialog and the line selection, so each test runs without a user.
    void makeView() {
        m_view =
            std::make_unique<TFormCollocation>(m_dm->settings(), m_dm->document(), *m_prompter);
        m_view->setLines(std::make_unique<TConcordanceGridLines>(*m_panel->model()));
        m_view->wordListSource()->setThreads(2);
        // Stands in for the modal settings dialog: it chooses range button 5 on the page the
        // dialog opened on, also sets 10 words for the picture, and presses that page's button.
        m_view->setDialogRunner([](TFormCollocationSettings& d) {
            d.show();
            if (d.page() == TFormCollocationSettings::TPage::SheetView) {
                d.sheetRangeButton(5)->setChecked(true);
                QTest::mouseClick(d.sheetButton(), Qt::LeftButton);
            } else {
                d.pictureRangeButton(5)->setChecked(true);
                d.wordCountBox()->setValue(10);
                QTest::mouseClick(d.pictureButton(), Qt::LeftButton);
            }
        });
        // Records the occurrence count the view passes with the hit IDs, for the tests to compare
        // against, then selects those hits in the main panel and returns that call's result.
        m_view->setLineSelector([this](const std::vector<std::int64_t>& ids, std::int64_t n) {
            m_occurrences = n;
            return selectHitLines(*m_panel, ids);
        });
        // QtTest reporting turns any model inconsistency into a failure of the current test.
        m_tester = std::make_unique<QAbstractItemModelTester>(
            m_view->sheetModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_view->resize(1400, 600);
        m_view->show();
        // The window has to be exposed before the tests click at visual positions in it.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    // The run button acts on the active group, so the sheet group is chosen first; the dialog
    // runner then picks range 5.
    void runSheet() {
        m_view->setActiveGroup(TFormCollocation::SheetGroup);
        QTest::mouseClick(m_view->runButton(), Qt::LeftButton);
    }

    QTableView* sheet() const { return m_view->sheetGrid(); }
    // A linear scan of the word column by exact text; it returns -1 when the word is absent.
    int rowOf(const QString& word) const {
        for (int r = 0; r < sheet()->model()->rowCount(); ++r)
            if (sheet()->model()->index(r, TCol::ColWord).data().toString() == word) return r;
        return -1;
    }
    // Captions of the columns the view does not hide, in model order; measure columns that exist
    // but are hidden do not appear.
    QStringList shownCaptions() const {
        QStringList out;
        for (int c = 0; c < sheet()->model()->columnCount(); ++c)
            if (!sheet()->isColumnHidden(c))
                out << sheet()->model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // Scrolls first, because visualRect is invalid for a cell out of view, and a click there would
    // miss.
    void doubleClick(QTableView* grid, int row, int column) {
        grid->scrollTo(grid->model()->index(row, column));
        const QRect r = grid->visualRect(grid->model()->index(row, column));
        QVERIFY(r.isValid());
        // A press first, as a user's double click begins (the view takes the cell it pressed).
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }
    // The hits selected in the main result, by ID.
    std::set<std::int64_t> selectedHits() const {
        std::set<std::int64_t> ids;
        for (int r : m_panel->selectedRows())
            if (const THitRow* h = m_panel->model()->hit(r)) ids.insert(h->id);
        return ids;
    }
    // Returns 0 when the model has no hit for the current row.
    std::int64_t focusedHit() const {
        const THitRow* h = m_panel->model()->hit(m_panel->grid()->currentIndex().row());
        return h ? h->id : 0;
    }
    // A shell pipeline's output.
    static QString run(const QString& script) {
        QProcess p;
        p.start("bash", {"-c", script});
        p.waitForFinished(30000);
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }

  private slots:
    // CORVEX_HOME is set before the data module is built, so its settings and corvex.ini land in
    // the temporary home.
    void init() {
        m_dir = std::make_unique<test::TTempDir>();
        fs::create_directories(home());
        qputenv("CORVEX_HOME", QByteArray::fromStdString(home().string()));
        m_dm = std::make_unique<TDataModule1>(programFolder());
        m_dm->prepareFolders();
        m_prompter = std::make_unique<TScriptedPrompter>();
    }
    // Tear-down runs in dependency order: the tester before the view whose model it watches, the
    // view before the panel whose model its lines read, and the temporary folder last.
    void cleanup() {
        m_tester.reset();
        m_view.reset();
        m_panel.reset();
        m_dm.reset();
        m_dir.reset();
    }

    // The measure columns stay hidden until the action is triggered; the word list behind them is
    // counted once and kept, and every shown value must equal the core's own computation.
    void measuresAreHiddenUntilAskedForAndThenCarryTheCoresValues() {
        showResult();
        makeView();
        runSheet();
        QVERIFY(sheet()->model()->rowCount() > 10);
        // The sheet as it looks without measures.
        QCOMPARE(shownCaptions().join(','),
                 QString("No,Word,Total,Total L,Total R,5L,4L,3L,2L,1L,PK,1R,2R,3R,4R,5R"));
        QVERIFY(!m_view->measuresAction()->isChecked());
        // No word list exists until measures are asked for, so a plain sheet does not count the
        // corpus.
        QVERIFY(!fs::exists(m_dm->document().runFolder().runFolder() / TWordListFile::kFileName));

        // The spy is made before the trigger, so a signal sent at once is not missed.
        QSignalSpy updated(m_view.get(), &TFormCollocation::measuresUpdated);
        m_view->measuresAction()->trigger();
        QVERIFY(updated.wait(20000));
        QVERIFY(m_view->measuresShown());
        // The sixteen base columns come first, so the measures are the captions from index 16
        // onwards.
        QCOMPARE(shownCaptions().mid(16).join(','),
                 QString("MI,MI3,T-score,Log-likelihood,logDice"));
        // The list was counted once and kept in the run folder, the tables not flagged changed.
        QVERIFY(fs::exists(m_dm->document().runFolder().runFolder() / TWordListFile::kFileName));
        // An empty prompt log means showing the measures did not flag the tables as changed and
        // raised no question.
        QVERIFY(m_prompter->asked().empty());
        // The choice is remembered under a key of our own.
        QVERIFY(readAll(home() / "corvex.ini").find("CollocationShowMeasures=1") !=
                std::string::npos);

        // Every shown value is the core's for the same sheet, lines and corpus.
        TWordListBuilder builder(1);
        const TWordListOutcome outcome = builder.build(m_files);
        QVERIFY(outcome.list);
        TCollocationMeasures expected;
        expected.compute(m_view->collocation().sheet(), m_panel->model()->hitCount(),
                         outcome.list->list.folded(TTextEncoding::Latin1));
        auto* model = m_view->sheetModel();
        for (int r = 0; r < model->rowCount(); ++r) {
            // Rows are matched by sheet row ID rather than by position, since the model's order is
            // free to change.
            const TCollocationMeasures::TRowMeasures* m = expected.find(model->rowAt(r)->id);
            QVERIFY(m);
            for (int k = 0; k < kMeasureCount; ++k) {
                const auto measure = static_cast<TMeasure>(k);
                // The comparison is on formatted text, so the view must format with formatMeasure
                // as well as compute the same score.
                QCOMPARE(
                    model->index(r, TFormCollocation::measureColumn(measure)).data().toString(),
                    QString::fromStdString(formatMeasure(m->scores[measure])));
            }
        }

        // Sorted by logDice through its header: "grand" comes before "the", highest first.
        QHeaderView* header = sheet()->horizontalHeader();
        const int logDice = TFormCollocation::measureColumn(TMeasure::LogDice);
        // The click lands 10 pixels into the logDice section; sectionViewportPosition allows for
        // horizontal scrolling.
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(logDice) + 10, header->height() / 2));
        QCOMPARE(m_view->collocation().sheet().sortColumn(), logDice);
        QVERIFY(rowOf("grand") >= 0 && rowOf("grand") <= 1);
        QVERIFY(rowOf("grand") < rowOf("the"));
        // Cells with no score are empty and skipped; every other value must not exceed the one
        // above it.
        double previous = 1e9;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QString text = model->index(r, logDice).data().toString();
            if (text.isEmpty()) continue;
            QVERIFY(text.toDouble() <= previous);
            previous = text.toDouble();
        }
        // A copy carries the shown measure columns.
        const std::string copied = m_view->activeGridText(false);
        QVERIFY(copied.find("\tlogDice") != std::string::npos);

        // Hidden again: the columns go and the sort returns to Total.
        m_view->measuresAction()->trigger();
        // Hiding the measures leaves exactly the 16 base captions and puts the sort back on Total.
        QCOMPARE(shownCaptions().size(), 16);
        QCOMPARE(m_view->collocation().sheet().sortColumn(), int(TCol::ColTotal));

        // A new view starts with the stored choice, and its next sheet reads the kept list.
        m_view->measuresAction()->trigger();
        QVERIFY(updated.wait(20000));
        m_tester.reset();
        m_view.reset();
        makeView();
        QVERIFY(m_view->measuresAction()->isChecked());
        // The list file's time is taken before the new sheet runs; the same time afterwards shows
        // the kept list was read, not recounted.
        const auto stamp = fs::last_write_time(m_dm->document().runFolder().runFolder() /
                                               TWordListFile::kFileName);
        QSignalSpy again(m_view.get(), &TFormCollocation::measuresUpdated);
        runSheet();
        // When the kept list is read, the update can arrive during runSheet itself, so the count
        // is checked before waiting.
        QVERIFY(again.count() > 0 || again.wait(20000));
        QVERIFY(!m_view->measureValues().isEmpty());
        QCOMPARE(fs::last_write_time(m_dm->document().runFolder().runFolder() /
                                     TWordListFile::kFileName),
                 stamp);
    }

    // Stop races the counting worker, so both outcomes are accepted: either nothing is shown or
    // kept, or the pass finished and the columns are filled.
    void stoppingTheCountLeavesTheColumnsHidden() {
        showResult();
        makeView();
        runSheet();
        QSignalSpy updated(m_view.get(), &TFormCollocation::measuresUpdated);
        m_view->measuresAction()->trigger();
        // Stop before the worker got far: it reads the flag before every file.
        m_view->wordListSource()->stop();
        QVERIFY(updated.wait(20000));
        if (!m_view->measuresShown()) {
            QCOMPARE(shownCaptions().size(), 16);
            QVERIFY(!m_view->measuresAction()->isChecked());
            QVERIFY(
                !fs::exists(m_dm->document().runFolder().runFolder() / TWordListFile::kFileName));
        } else {
            // The pass finished before Stop was read: then the columns are filled.
            QVERIFY(!m_view->measureValues().isEmpty());
        }
        QVERIFY(m_prompter->asked().empty());
    }

    // setHelp replaces the help opener, so the context number the button passes can be read; the
    // page for that context must exist among the resources and mention logDice.
    void helpOpensTheMeasuresPage() {
        showResult();
        makeView();
        int opened = 0;
        m_view->setHelp([&](int context) { opened = context; });
        QTest::mouseClick(m_view->helpButton(), Qt::LeftButton);
        QCOMPARE(opened, 200);
        QFile page(":/corvex/help/200.html");
        QVERIFY(page.open(QIODevice::ReadOnly));
        QVERIFY(page.readAll().contains("logDice"));
    }

    // For each chosen sheet cell, double-clicking must select exactly the result lines holding the
    // row's word at one of the cell's counted positions, recounted here from the hit table.
    void aDoubleClickedCountSelectsExactlyItsLines() {
        showResult();
        makeView();
        runSheet();
        struct TCell {
            QString word;
            int column;
        };
        // Each cell is a word and a column: single positions (1L, 2L, 2R), totals, and the keyword
        // column, where "jury" stands in every line.
        const std::vector<TCell> cells = {
            {"grand", TCol::ColPosition + kPKIndex - 1},  // 1L
            {"the", TCol::ColPosition + kPKIndex - 2},    // 2L
            {"the", TCol::ColPosition + kPKIndex + 2},    // 2R
            {"grand", TCol::ColTotal},
            {"the", TCol::ColTotalRight},
            {"jury", TCol::ColPosition + kPKIndex},  // PK: every line
        };
        for (const TCell& cell : cells) {
            const int row = rowOf(cell.word);
            QVERIFY2(row >= 0, qPrintable(cell.word));
            const qint64 count = sheet()->model()->index(row, cell.column).data().toLongLong();
            QVERIFY(count > 0);
            doubleClick(sheet(), row, cell.column);
            const std::set<std::int64_t> ids = selectedHits();
            // The hit-table positions behind the column for the sheet's range: one position for a
            // position column, several for a total column.
            const std::vector<int> positions = TCountedLineIndex::sheetPositions(
                cell.column, m_view->collocation().sheet().range());
            // Every selected line holds the word at a counted position; the others none.
            qint64 occurrences = 0;
            std::set<std::int64_t> holding;
            m_panel->model()->rowCount();
            // A line holding the word at two counted positions adds two to occurrences but appears
            // once in holding, which is why totals compare occurrences with the cell's count.
            for (int r = 0; r < m_panel->model()->rowCount(); ++r) {
                const THitRow* h = m_panel->model()->hit(r);
                for (int p : positions)
                    if (valueAt(*h, p) == cell.word.toStdString()) {
                        ++occurrences;
                        holding.insert(h->id);
                    }
            }
            QVERIFY2(ids == holding, qPrintable(cell.word + " " + QString::number(cell.column) +
                                                " selected " + QString::number(ids.size()) +
                                                " holding " + QString::number(holding.size())));
            QCOMPARE(occurrences, count);
            // The lines are said with how often the word stands in them (a total can count a
            // line twice).
            QCOMPARE(qint64(m_occurrences), count);
            // A single position column holds one word per line, so there the number of selected
            // lines must equal the count as well.
            if (cell.column >= TCol::ColPosition) QCOMPARE(qint64(ids.size()), count);
            // The focused hit lies in the selection, and the first selected row is the current
            // row.
            QVERIFY(ids.count(focusedHit()) == 1);
            QCOMPARE(m_panel->selectedRows().front(), m_panel->grid()->currentIndex().row());
        }
        // A cell of no count and the word column select nothing new.
        m_panel->grid()->clearSelection();
        // The word column is not a count cell, so after clearing, a double click there leaves the
        // selection empty.
        doubleClick(sheet(), 0, TCol::ColWord);
        QVERIFY(selectedHits().empty());

        // The picture: a count cell and a word cell of another rank.
        m_view->setActiveGroup(TFormCollocation::PictureGroup);
        QTest::mouseClick(m_view->runButton(), Qt::LeftButton);
        QTableView* picture = m_view->pictureGrid();
        // Each picture position has a word column followed by its count column; for 1L the top
        // word is "grand".
        const int oneLeftCount = TPictureTable::countColumn(kPKIndex - 1);
        QCOMPARE(picture->model()->index(0, oneLeftCount - 1).data().toString(), QString("grand"));
        // Three cells: a count cell, a word cell of rank two, and a right-side count cell.
        for (auto [row, column] : {std::pair{0, oneLeftCount}, std::pair{1, oneLeftCount - 1},
                                   std::pair{0, TPictureTable::countColumn(kPKIndex + 1)}}) {
            // A word cell takes its count from the column to its right, which is what the
            // selection is compared with.
            const int countColumn = TPictureTable::isCountColumn(column) ? column : column + 1;
            const qint64 count = picture->model()->index(row, countColumn).data().toLongLong();
            QVERIFY(count > 0);
            doubleClick(picture, row, column);
            QCOMPARE(qint64(selectedHits().size()), count);
            QCOMPARE(qint64(m_view->pictureCellLines(row, column).size()), count);
        }
    }

    // The word list window must list, sort, search and copy exactly what shell tools count from
    // the same files.
    void theWordListSortsSearchesAndCopiesAsAnIndependentCountHasIt() {
        showResult();
        TCorpusWordListSource source(m_dm->document(), *m_prompter);
        TFormWordList window(source, *m_prompter);
        QAbstractItemModelTester tester(window.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        window.show();
        QSignalSpy shown(&window, &TFormWordList::listShown);
        window.load(TTextEncoding::Latin1);
        QVERIFY(shown.wait(20000));

        // Counted with tr, sort and uniq over the same files: count descending, then word.
        QString files;
        for (const std::string& f : m_files)
            files += " '" + QString::fromStdString(f) + "'";
        // Tokens are runs of ASCII letters and digits, lowercased, counted with uniq, ordered by
        // count descending then by bytes, and printed as word TAB count; "The grand jury" gives
        // the tokens "the", "grand" and "jury".
        const QString independent =
            run("cat" + files +
                " | tr -cs 'A-Za-z0-9' '\\n' | tr 'A-Z' 'a-z' | grep -v '^$' | LC_ALL=C sort | "
                "uniq -c | LC_ALL=C sort -k1,1nr -k2,2 | awk '{print $2 \"\\t\" $1}'");
        QVERIFY(independent.count('\n') > 30);
        // Range, DP and DPnorm recomputed with awk from the words of each file.
        const QString spread =
            run("awk 'BEGIN { RS = \"[^A-Za-z0-9]+\"; for (i = 1; i < ARGC; i++) at[ARGV[i]] = i;"
                " files = ARGC - 1 } $0 != \"\" { w = tolower($0); f = at[FILENAME]; n[f]++;"
                " c[w, f]++; t[w]++; all++ } END { m = 1; for (f = 1; f <= files; f++)"
                " if (n[f] / all < m) m = n[f] / all; for (w in t) { d = 0; r = 0;"
                " for (f = 1; f <= files; f++) { k = ((w, f) in c) ? c[w, f] : 0; if (k) r++;"
                " x = k / t[w] - n[f] / all; d += x < 0 ? -x : x } d /= 2;"
                " printf \"%s\\t%d\\t%d\\t%.3f\\t%.3f\\n\", w, t[w], r, d, d / (1 - m) } }'" +
                files + " | LC_ALL=C sort -t \"$(printf '\\t')\" -k2,2nr -k1,1");
        QStringList counted;
        for (const QString& line : spread.split('\n', Qt::SkipEmptyParts))
            counted << line.section('\t', 0, 1);
        QCOMPARE(counted.join('\n') + '\n', independent);
        window.copyAll();
        QString copied = QApplication::clipboard()->text();
        // The clipboard uses CR LF line ends; they are turned into LF to compare with the shell
        // output.
        copied.replace("\r\n", "\n");
        QCOMPARE(copied, "Word\tCount\tRange\tDP\tDPnorm\n" + spread);
        // "the" appears in all four corpus files, so its range equals the number of files.
        const int the =
            window.model()
                ->match(window.model()->index(0, 0), Qt::DisplayRole, "the", 1, Qt::MatchExactly)
                .value(0)
                .row();
        QCOMPARE(window.model()->index(the, TWordListView::ColRange).data().toString(),
                 QString::number(m_files.size()));
        QVERIFY(window.summary()->text().contains("in all"));

        // By word: ascending byte order, then the other way round.
        QHeaderView* header = window.grid()->horizontalHeader();
        // Clicks 5 pixels into the header section of the given column, which sorts by it; a second
        // click on the same column reverses the order.
        auto clickHeader = [&](int column) {
            QTest::mouseClick(
                header->viewport(), Qt::LeftButton, {},
                QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        };
        clickHeader(TWordListView::ColWord);
        // sort -u in the C locale gives the distinct words in ascending byte order, the order the
        // grid must show.
        const QString byWord = run("cat" + files +
                                   " | tr -cs 'A-Za-z0-9' '\\n' | tr 'A-Z' 'a-z' | grep -v '^$' | "
                                   "LC_ALL=C sort -u");
        QStringList words;
        for (int r = 0; r < window.model()->rowCount(); ++r)
            words << window.model()->index(r, 0).data().toString();
        QCOMPARE(words.join('\n') + '\n', byWord);
        clickHeader(TWordListView::ColWord);
        // Reversed, the top row is the last word in byte order.
        QCOMPARE(window.model()->index(0, 0).data().toString(),
                 byWord.split('\n', Qt::SkipEmptyParts).last());

        // The search box goes to the first word beginning with the typed text; Enter to the next.
        clickHeader(TWordListView::ColCount);
        // The typed capital still lands on a lowercase word, so the search ignores case; in count
        // order the first word beginning with "gr" is "grand".
        QTest::keyClicks(window.searchBox(), "Gr");
        const int first = window.grid()->currentIndex().row();
        QCOMPARE(window.model()->index(first, 0).data().toString(), QString("grand"));
        window.searchBox()->clear();
        QTest::keyClicks(window.searchBox(), "t");
        QCOMPARE(window.model()->index(window.grid()->currentIndex().row(), 0).data().toString(),
                 QString("the"));
        // Enter moves to the next word beginning with the same text, which must be a different
        // t-word further down.
        QTest::keyClick(window.searchBox(), Qt::Key_Return);
        const int next = window.grid()->currentIndex().row();
        QVERIFY(next > 0);
        QVERIFY(window.model()->index(next, 0).data().toString().startsWith('t'));
        QVERIFY(window.model()->index(next, 0).data().toString() != "the");

        // Copy of the selection: its rows in grid order.
        window.grid()->clearSelection();
        window.grid()->selectionModel()->select(
            window.model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        window.grid()->selectionModel()->select(
            window.model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::mouseClick(window.copySelectedButton(), Qt::LeftButton);
        const QStringList lines = spread.split('\n');
        QCOMPARE(QApplication::clipboard()->text(),
                 "Word\tCount\tRange\tDP\tDPnorm\r\n" + lines[0] + "\r\n" + lines[2] + "\r\n");

        // By DP, lowest first: words spread as the text is come first; a double click searches
        // the word.
        clickHeader(TWordListView::ColDP);
        // DP is checked ascending from -1, so any DP of 0 or more passes the first row.
        double previous = -1;
        for (int r = 0; r < window.model()->rowCount(); ++r) {
            const double dp = window.model()->index(r, TWordListView::ColDP).data().toDouble();
            QVERIFY(dp >= previous);
            previous = dp;
        }
        QString phrase;
        // The phrase handler replaces the search, so the text a double click sends can be read.
        window.setPhraseSearch([&](const QString& p) { phrase = p; });
        doubleClick(window.grid(), 3, 0);
        QCOMPARE(phrase, window.model()->index(3, 0).data().toString());
    }

    // A kept Latin-1 list must not be reused for UTF-8, and a UTF-8 count must fold case by
    // character rather than by byte.
    void aUtf8DocumentsWordListIsCountedAndFoldedByCharacters() {
        showResult();
        const fs::path run = m_dm->document().runFolder().runFolder();
        // Latin-1 first: its kept list is of the byte rule and must not stand for UTF-8.
        TCorpusWordListSource source(m_dm->document(), *m_prompter);
        TFormWordList window(source, *m_prompter);
        window.show();
        QSignalSpy shown(&window, &TFormWordList::listShown);
        // A Latin-1 load keeps a list whose utf8 flag is false.
        window.load(TTextEncoding::Latin1);
        QVERIFY(shown.wait(20000));
        QVERIFY(!TWordListFile::read(run / TWordListFile::kFileName)->list.utf8);

        // The corpus files rewritten in UTF-8 with the same sizes and times are the same files
        // to the kept list; only the word rule tells it is not the list.
        const std::string text =
            "\xe2\x80\x9c"
            "Caf\xc3\xa9\xe2\x80\x9d caf\xc3\xa9\xe2\x80\x94"
            "CAF\xc3\x89 \xe6\x97\xa5\xe6\x9c\xac jury";
        // Each file is overwritten with the same UTF-8 text, padded with spaces to its old size,
        // and its modification time is restored, so size and time cannot tell the files have
        // changed.
        for (const std::string& f : m_files) {
            const auto time = fs::last_write_time(f);
            std::string body = text;
            body.resize(fs::file_size(f), ' ');
            std::ofstream(f, std::ios::binary)
                .write(body.data(), static_cast<std::streamsize>(body.size()));
            fs::last_write_time(f, time);
        }
        // Only the encoding differs from the kept list, yet the list is recounted and kept with
        // the UTF-8 flag.
        window.load(TTextEncoding::Utf8);
        QVERIFY(shown.wait(20000));
        QVERIFY(TWordListFile::read(run / TWordListFile::kFileName)->list.utf8);
        QStringList rows;
        for (int r = 0; r < window.model()->rowCount(); ++r)
            rows << window.model()->index(r, 0).data().toString() + "=" +
                        window.model()->index(r, 1).data().toString();
        // Three spellings in each file fold into one word, giving three times the number of files;
        // the other two words appear once per file.
        const QString n = QString::number(m_files.size());
        const QString n3 = QString::number(3 * m_files.size());
        QCOMPARE(rows, QStringList({QString::fromUtf8("caf\u00e9=") + n3, "jury=" + n,
                                    QString::fromUtf8("\u65e5\u672c=") + n}));
    }

    // The n-gram window's counts, sorting, search and copy must match an awk count of word pairs
    // over the same files.
    void theNgramWindowCountsSortsSearchesAndCopiesAsAnIndependentCountHasIt() {
        showResult();
        TFormNgrams window(m_dm->document(), *m_prompter);
        QAbstractItemModelTester tester(window.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        window.setEncoding(TTextEncoding::Latin1);
        window.show();
        QSignalSpy shown(&window, &TFormNgrams::rowsShown);
        QTest::mouseClick(window.countButton(), Qt::LeftButton);
        QVERIFY(shown.wait(20000));

        // Pairs of words within each file, counted with awk: at least twice, count descending,
        // then bytes; the files that hold each.
        QString files;
        for (const std::string& f : m_files)
            files += " '" + QString::fromStdString(f) + "'";
        // FNR == 1 resets the previous word and the per-file seen set, so pairs never cross files
        // and range counts each file once. "The grand jury" gives the pairs "the grand" and "grand
        // jury". MIN is a placeholder for the least count.
        const QString pairs =
            "awk 'BEGIN { RS = \"[^A-Za-z0-9]+\" } FNR == 1 { p = \"\"; split(\"\", seen) }"
            " $0 != \"\" { w = tolower($0); if (p != \"\") { g = p \" \" w; n[g]++;"
            " if (!(g in seen)) { seen[g] = 1; r[g]++ } } p = w }"
            " END { for (g in n) if (n[g] >= MIN) print g \"\\t\" n[g] \"\\t\" r[g] }'" +
            files + " | LC_ALL=C sort -t \"$(printf '\\t')\" -k2,2nr -k1,1";
        // With MIN set to 2, only pairs seen at least twice are printed, matching the window's
        // default rows.
        const QString independent = run(QString(pairs).replace("MIN", "2"));
        QVERIFY(independent.count('\n') > 10);
        window.copyAll();
        QString copied = QApplication::clipboard()->text();
        copied.replace("\r\n", "\n");
        QCOMPARE(copied, "Ngram\tCount\tRange\n" + independent);
        // The grid shows the rows in the same order.
        QCOMPARE(window.model()->index(0, 0).data().toString(), independent.section('\t', 0, 0));

        // Sizes 1 to 3, seen in at least three files, by the linguistic rule.
        window.fromBox()->setValue(1);
        window.toBox()->setValue(3);
        window.minRangeBox()->setValue(3);
        window.wordRuleBox()->setCurrentIndex(1);
        QTest::mouseClick(window.countButton(), Qt::LeftButton);
        QVERIFY(shown.wait(20000));
        for (int r = 0; r < window.model()->rowCount(); ++r)
            QVERIFY(window.model()->index(r, 2).data().toInt() >= 3);
        QVERIFY(window.list().size() > 3);
        // From never lies after To.
        window.fromBox()->setValue(4);
        QCOMPARE(window.toBox()->value(), 4);

        // By range, then by n-gram the other way round; the search box finds by beginning.
        QHeaderView* header = window.grid()->horizontalHeader();
        auto clickHeader = [&](int column) {
            QTest::mouseClick(
                header->viewport(), Qt::LeftButton, {},
                QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        };
        // Two clicks sort the n-gram column descending, checked against std::greater on QString,
        // which orders by UTF-16 code units.
        clickHeader(TNgramList::ColNgram);
        clickHeader(TNgramList::ColNgram);
        QStringList shownRows;
        for (int r = 0; r < window.model()->rowCount(); ++r)
            shownRows << window.model()->index(r, 0).data().toString();
        QStringList sorted = shownRows;
        std::sort(sorted.begin(), sorted.end(), std::greater<QString>());
        QCOMPARE(shownRows, sorted);
        // "The G" finds a lowercase n-gram beginning with "the g", so the search matches by prefix
        // and ignores case.
        QTest::keyClicks(window.searchBox(), "The G");
        QVERIFY(window.model()
                    ->index(window.grid()->currentIndex().row(), 0)
                    .data()
                    .toString()
                    .startsWith("the g"));

        // A double click searches the n-gram as a phrase.
        QString phrase;
        window.setPhraseSearch([&](const QString& p) { phrase = p; });
        const int row = window.grid()->currentIndex().row();
        doubleClick(window.grid(), row, 0);
        QCOMPARE(phrase, window.model()->index(row, 0).data().toString());
    }

    // The dispersion plot has one row per file with hits, ticks at each hit's relative byte
    // offset, hits per thousand words, clickable ticks and PNG and SVG export.
    void theDispersionPlotPlacesTicksAndJumpsToTheirLines() {
        showResult();
        TFormDispersion plot(m_dm->document(), *m_prompter);
        TConcordanceGridLines lines(*m_panel->model());
        plot.setLines(&lines);
        std::int64_t shown = 0;
        // Records the hit ID a tick click passes and shows that line in the panel.
        plot.setHitSelector([&](std::int64_t id) {
            shown = id;
            return showHitLine(*m_panel, id);
        });
        QAbstractItemModelTester tester(plot.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        plot.resize(1000, 300);
        plot.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plot));
        // The spy comes before build, because the word counts follow the ticks later and would
        // otherwise be missed.
        QSignalSpy counted(&plot, &TFormDispersion::wordsCounted);
        plot.build();

        // The files with hits (d.txt has none), their ticks at "jury"'s byte offset / file size,
        // found here by a plain search of the texts.
        QCOMPARE(plot.model()->rowCount(), 3);
        for (const TDispersionRow& row : plot.plot().rows()) {
            const std::string text = readAll(row.path);
            std::vector<double> expected;
            // Offsets count from the file's first byte, including the leading CR LF, and are
            // divided by the full size; the doubles are compared exactly, so the plot must compute
            // the same quotient.
            for (std::size_t at = text.find("jury"); at != std::string::npos;
                 at = text.find("jury", at + 1))
                expected.push_back(static_cast<double>(at) / static_cast<double>(text.size()));
            QCOMPARE(row.ticks.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i)
                QCOMPARE(row.ticks[i].position, expected[i]);
        }

        // Hits per 1,000 words once the files' words are counted (checked with tr and grep).
        QVERIFY(counted.wait(20000));
        for (int r = 0; r < plot.model()->rowCount(); ++r) {
            const TDispersionRow* row = plot.model()->rowAt(r);
            // tr leaves one token per line, and grep -c . counts the non-empty lines, giving the
            // file's word count.
            const int words = run("tr -cs 'A-Za-z0-9' '\\n' < '" +
                                  QString::fromStdString(row->path) + "' | grep -c .")
                                  .trimmed()
                                  .toInt();
            QCOMPARE(row->words, std::int64_t(words));
            // Formatted to three decimals: 5 hits in 100 words reads "50.000".
            QCOMPARE(plot.model()->index(r, TDispersionModel::ColPerThousand).data().toString(),
                     QString::number(row->hits() * 1000.0 / words, 'f', 3));
        }

        // Sorted by hits through the header: highest first.
        QHeaderView* header = plot.grid()->horizontalHeader();
        // b.txt holds "jury" five times against four in a.txt and one in c.txt, so sorting by hits
        // puts it first.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(TDispersionModel::ColHits) + 5,
                                 header->height() / 2));
        QCOMPARE(plot.model()->rowAt(0)->path, (corpus() / "b.txt").string());
        QVERIFY(plot.model()->rowAt(0)->hits() >= plot.model()->rowAt(1)->hits());

        // A click on a tick shows its line in the main result; a click between ticks nothing.
        const int row = 1;
        const TDispersionRow* r = plot.model()->rowAt(row);
        const QRect cell =
            plot.grid()->visualRect(plot.model()->index(row, TDispersionModel::ColPlot));
        const QRect strip = TDispersionTickDelegate::stripOf(cell);
        const TDispersionTick& tick = r->ticks.back();
        QTest::mouseClick(
            plot.grid()->viewport(), Qt::LeftButton, {},
            QPoint(strip.left() + TDispersionPlot::pixelOf(tick.position, strip.width()) + 1,
                   cell.center().y()));
        // A tick click passes its hit ID to the selector, focuses and selects just that line, and
        // marks it as the model's current hit.
        QCOMPARE(shown, tick.hitId);
        QCOMPARE(focusedHit(), tick.hitId);
        QCOMPARE(m_panel->selectedRows().size(), std::size_t(1));
        QCOMPARE(plot.model()->currentHit(), tick.hitId);
        shown = 0;
        QTest::mouseClick(plot.grid()->viewport(), Qt::LeftButton, {},
                          QPoint(strip.right() - 1, cell.center().y()));
        // The check runs only when the last tick lies clear of the strip's right end, so the click
        // there falls between ticks.
        if (r->ticks.back().position < 0.95) QCOMPARE(shown, std::int64_t(0));

        // The plot as PNG and SVG: a picture of every row with a tick where the hit is.
        const QString png = QString::fromStdString((m_dir->path() / "plot.png").string());
        const QString svg = QString::fromStdString((m_dir->path() / "plot.svg").string());
        // Each save asks the prompter for a file name, so a name is pushed before each click.
        m_prompter->pushFileName(png.toStdString());
        QTest::mouseClick(plot.savePngButton(), Qt::LeftButton);
        m_prompter->pushFileName(svg.toStdString());
        QTest::mouseClick(plot.saveSvgButton(), Qt::LeftButton);
        QImage image(png);
        // Both exports are 900 pixels wide whatever the window's width, and as tall as
        // renderHeight.
        QCOMPARE(image.width(), 900);
        QCOMPARE(image.height(), plot.renderHeight());
        QSvgRenderer renderer(svg);
        QVERIFY(renderer.isValid());
        QCOMPARE(renderer.viewBox(), QRect(0, 0, 900, plot.renderHeight()));
        // The SVG carries the file names as text, so the row for b.txt can be found in it.
        QVERIFY(readAll(svg.toStdString()).find("b.txt") != std::string::npos);
    }
};

// QTEST_MAIN creates the QApplication that the widgets and the clipboard need, then runs each slot
// between init and cleanup.
QTEST_MAIN(AnalysisWindowsTest)
#include "AnalysisWindowsTest.moc"
