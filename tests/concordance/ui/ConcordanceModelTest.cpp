/*
 * Tests TConcordanceModel, the grid's model over the result table, in both of its modes. In
 * streaming mode it reads rows from the hit table on demand through a row cache. In memory it
 * holds every row, and a flat or grouped row order can be applied. init gives each test a fresh
 * temporary home folder and data module, and cleanup destroys the module before the folder. Rows
 * come either from buildCats, a real search for "cat" over two small files, or from
 * buildLargeTable, which fills the Result table directly with SQL.
 */
#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QTableView>
#include <QtTest>

#include <filesystem>
#include <memory>

#include "common/ProgramFolder.h"
#include "common/Prompter.h"
#include "concordance/RowOrder.h"
#include "concordance/ui/ConcordanceLineDelegate.h"
#include "concordance/ui/ConcordanceModel.h"
#include "concordance/ui/MDIMainResultPanel.h"
#include "concordance/ui/ResultFixture.h"
#include "shell/DataModule1.h"
#include "support/TempDir.h"

using namespace corvex;
namespace fs = std::filesystem;
using TCol = TConcordanceModel::TColumn;

// The grid's model over Result.dat: streaming and in-memory, checked by Qt's model tester, and
// the streaming of a large table through the row cache.
class ConcordanceModelTest : public QObject {
    Q_OBJECT

  private:
    // Owns the temporary folder; reset last in cleanup.
    std::unique_ptr<test::TTempDir> m_dir;
    std::unique_ptr<TDataModule1> m_dm;

    // prepareFolders runs once the data module exists, before any table is built or a search is
    // run.
    void startDataModule() {
        m_dm = std::make_unique<TDataModule1>(programFolder());
        m_dm->prepareFolders();
    }
    // Returns the hit count, 4: two "cat" lines in a.txt, and two in b, which has no extension and
    // no final line break.
    int buildCats() {
        return testing::buildResult(*m_dm, m_dir->path() / "corpus",
                                    {{"a.txt", "the cat sat down\r\na cat ate fish\r\n"},
                                     {"b", "one cat sat alone\r\nno cat"}},
                                    "cat");
    }
    // Rows through SQL, fast enough for a table of a couple of hundred thousand hits.
    void buildLargeTable(int rows) {
        // The file and hit tables are created straight in the run folder, with no search.
        const auto& run = m_dm->document().runFolder().runFolder();
        m_dm->document().fileInfoTable().create(run);
        // One file, referred to by FileID 1 in every generated row.
        m_dm->document().fileInfoTable().appendFile("/corpus/big.txt", 1, false);
        m_dm->document().hitTable().create(run);
        // A recursive CTE counts x from 1 to rows. Each row gets ID and LineNo x, a line of "left
        // " padded to 99 characters followed by "dog x", keyword byte position x*10, and
        // Collocate1R the number x as text. So row n, counted from 0, reads n+1 there.
        m_dm->document().hitTable().db().exec(
            "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < " +
            std::to_string(rows) +
            ") INSERT INTO Result (ID, Mark, ConcordanceLine, FileID, LineNo, PrimaryKeyword, "
            "PrimaryKeywordBytePos, Collocate1R) SELECT x, 0, printf('%99s', 'left ') || 'dog ' || "
            "x, 1, x, 'dog', x * 10, printf('%d', x) FROM n");
    }

  private slots:
    void init() {
        m_dir = std::make_unique<test::TTempDir>();
        // CORVEX_HOME is set before the data module starts, so its home lands inside the temporary
        // folder.
        qputenv("CORVEX_HOME", QByteArray::fromStdString((m_dir->path() / "home").string()));
        fs::create_directories(m_dir->path() / "home");
        startDataModule();
    }
    void cleanup() {
        // The data module is destroyed first, so nothing still holds files in the folder when it
        // is removed.
        m_dm.reset();
        m_dir.reset();
    }

    void streamingAndInMemoryUnderTheModelTester() {
        QCOMPARE(buildCats(), 4);
        TConcordanceModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // openStreaming leaves inMemory false; rows are read as the model is asked for them.
        model.openStreaming(m_dm->document().hitTable(), m_dm->document().fileInfoTable(),
                            TTextEncoding::Auto);
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.columnCount(), int(TConcordanceModel::kColumnCount));
        QVERIFY(!model.inMemory());
        QCOMPARE(model.headerData(TCol::ColConcordanceLine, Qt::Horizontal).toString(),
                 QString(" Concordance Line"));
        QCOMPARE(model.headerData(TCol::ColCollocate1R, Qt::Horizontal).toString(),
                 QString("Collocate 1R"));
        // ColNo counts display positions from 1, so row 2 shows 3. That row is "one cat sat
        // alone", whose 1R collocate is "sat".
        QCOMPARE(model.data(model.index(2, TCol::ColNo)).toLongLong(), 3);
        QCOMPARE(model.data(model.index(2, TCol::ColCollocate1R)).toString(), QString("sat"));
        QCOMPARE(model.data(model.index(1, TCol::ColCollocate1L)).toString(), QString("a"));
        QCOMPARE(model.data(model.index(1, TCol::ColLineNo)).toLongLong(), 2);
        QCOMPARE(model.data(model.index(0, TCol::ColMark), Qt::CheckStateRole).toInt(),
                 int(Qt::Unchecked));

        // The three file name formats; a name without extension shows whole.
        QCOMPARE(model.data(model.index(0, TCol::ColFileName)).toString(), QString(" a"));
        QCOMPARE(model.data(model.index(3, TCol::ColFileName)).toString(), QString(" b"));
        // By default the name shows without its extension. FileName adds the extension, FullPath
        // gives the whole corpus path, and each keeps a leading space.
        model.setFileNameFormat(TFileNameFormat::FileName);
        QCOMPARE(model.data(model.index(0, TCol::ColFileName)).toString(), QString(" a.txt"));
        model.setFileNameFormat(TFileNameFormat::FullPath);
        QCOMPARE(model.data(model.index(0, TCol::ColFileName)).toString(),
                 " " + QString::fromStdString((m_dir->path() / "corpus" / "a.txt").string()));

        // In memory: the same rows, then an order with a group row in front of each distance.
        model.loadAll();
        QVERIFY(model.inMemory());
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.data(model.index(3, TCol::ColCollocate1L)).toString(), QString("no"));
        // A flat order reverses the rows: row 0 now holds record 4, yet ColNo still counts display
        // positions.
        model.setOrder(TRowOrder::flat({3, 2, 1, 0}));
        QCOMPARE(model.recordNumber(0), 4);
        QCOMPARE(model.data(model.index(0, TCol::ColNo)).toLongLong(), 1);  // display position
        // rowOfRecord is the inverse of recordNumber.
        QCOMPARE(model.rowOfRecord(4), std::optional<int>(0));
        // A grouped order puts one group row before each run of equal distance. All four distances
        // are 0, so one group row plus four hits gives five rows.
        model.setOrder(TRowOrder::grouped(model.source(), {3, 2, 1, 0}));
        QCOMPARE(model.rowCount(), 5);  // all distances are 0: one group
        QVERIFY(model.isGroupRow(0));
        // A group row has no hit behind it, and its ID cell shows a count instead.
        QVERIFY(model.hit(0) == nullptr);
        QVERIFY(model.data(model.index(0, TCol::ColID)).toString().contains("(COUNT"));
        QCOMPARE(model.recordNumber(1), 4);
        // unloadAll also drops the order, so the four streaming rows come back with no group row.
        model.unloadAll();
        QVERIFY(!model.inMemory());
        QCOMPARE(model.rowCount(), 4);
        model.close();
        QCOMPARE(model.rowCount(), 0);
    }

    void runningSearchAppendsRows() {
        QCOMPARE(buildCats(), 4);
        TConcordanceModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.openStreaming(m_dm->document().hitTable(), m_dm->document().fileInfoTable(),
                            TTextEncoding::Auto);
        QCOMPARE(model.hit(3)->collocateL[0], std::string("no"));
        THitRow extra = *model.hit(3);
        extra.id = 5;
        extra.collocateL[0] = "yes";
        // The row is appended to the table behind the model's back, so rowCount keeps the old
        // count until refreshCount.
        m_dm->document().hitTable().append(extra);
        QCOMPARE(model.rowCount(), 4);
        model.refreshCount();
        QCOMPARE(model.rowCount(), 5);
        // The window that was not full is read again: the new row shows.
        QCOMPARE(model.hit(4)->collocateL[0], std::string("yes"));

        // A save closes the table and opens it again: the rows are read on the new connection,
        // and nothing while it is closed.
        m_dm->document().hitTable().close();
        model.refreshCount();
        QVERIFY(model.hit(4) != nullptr);  // still cached
        QVERIFY(model.hit(0) != nullptr);
        m_dm->document().openHitTable();
        QCOMPARE(model.hit(4)->collocateL[0], std::string("yes"));
        QCOMPARE(model.hit(0)->id, 1);
    }

    void tableWithGapsPagesFromKnownRows() {
        // Deleting every ID divisible by 3 leaves 667 of the 1000 rows, so rows cannot map to ID =
        // row + 1.
        buildLargeTable(1000);
        m_dm->document().hitTable().db().exec("DELETE FROM Result WHERE ID % 3 = 0");
        TConcordanceModel model;
        model.openStreaming(m_dm->document().hitTable(), m_dm->document().fileInfoTable(),
                            TTextEncoding::Auto);
        QCOMPARE(model.rowCount(), 667);
        // Record positions walk past the gaps: the n-th row is the n-th remaining ID.
        for (int row : {0, 1, 2, 300, 500, 666}) {
            // The remaining IDs run 1, 2, 4, 5, 7…, two out of every three. Row 300 gives
            // 150*3+0+1 = 451, and row 666 gives 333*3+0+1 = 1000.
            const std::int64_t id = row / 2 * 3 + row % 2 + 1;
            QCOMPARE(model.hit(row)->id, id);
        }
    }

    void largeTableStreamsOnlyTheShownWindows() {
        // With 200000 rows the panel must stay streaming; cache().fetches() counts the reads from
        // the table.
        buildLargeTable(200000);
        m_dm->document().cvx().setResultsAvailable(true);
        TScriptedPrompter prompter;
        TMDIMainResultPanel panel(m_dm->settings(), m_dm->document(), prompter);
        panel.resize(900, 600);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // prepareAfterSearch sets up the panel for the finished search. Status panel 0 then shows
        // the row count.
        panel.prepareAfterSearch();
        TConcordanceModel* model = panel.model();
        QCOMPARE(model->rowCount(), 200000);
        QCOMPARE(panel.statusText(0), QString(" Line: 200000"));
        QVERIFY(!model->inMemory());
        QCoreApplication::processEvents();
        panel.grid()->viewport()->repaint();
        // Painting the first screen costs at most two fetches.
        QVERIFY(model->cache().fetches() <= 2);
        // Only the rows on screen are laid out for painting.
        QVERIFY(panel.lineDelegate()->cachedRows() < 100);

        // Two jumps, to the bottom and then to the middle, keep the total between 2 and 6 fetches,
        // far from reading the whole table.
        panel.grid()->scrollToBottom();
        panel.grid()->viewport()->repaint();
        panel.grid()->scrollTo(model->index(100000, TCol::ColConcordanceLine));
        panel.grid()->viewport()->repaint();
        const std::int64_t fetched = model->cache().fetches();
        QVERIFY(fetched >= 2 && fetched <= 6);
        // The bottom rows were read when they were painted.
        QCOMPARE(model->hit(199999)->id, 200000);
        QCOMPARE(model->cache().fetches(), fetched);
        // Collocate1R holds the ID as text, so row 100000 shows 100001.
        QCOMPARE(model->data(model->index(100000, TCol::ColCollocate1R)).toString(),
                 QString("100001"));
    }
};

QTEST_MAIN(ConcordanceModelTest)
#include "ConcordanceModelTest.moc"
