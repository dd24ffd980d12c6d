#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <sstream>

#include "analysis/KeywordQuery.h"
#include "analysis/QueryFixture.h"
#include "analysis/ui/QueryBuilder.h"
#include "analysis/ui/QueryBuilderPane.h"
#include "common/Prompter.h"
#include "search/ConceptExpander.h"
#include "shell/CommandLine.h"
#include "support/TempDir.h"

using namespace corvex;

namespace {

using Ids = std::vector<std::int64_t>;

// The pane over a run folder holding the fixture's hit table, with a " Line: " label fed by
// the pane's signal.
struct THarness {
    test::TTempDir run, home;
    TScriptedPrompter prompter;
    TKeywordQuery query{run.path()};
    QWidget window;
    TQueryBuilderPane* pane = nullptr;
    QLabel* status = nullptr;

    THarness() {
        corvex::testing::writeQueryRows(run.path());
        query.setEncoding(TTextEncoding::Latin1);
        query.setConceptDictionary(home.path(), prompter);
        auto* layout = new QVBoxLayout(&window);
        pane = new TQueryBuilderPane(query, prompter, &window);
        status = new QLabel(TQueryBuilderPane::lineStatusText(0), &window);
        layout->addWidget(pane);
        layout->addWidget(status);
        QObject::connect(pane, &TQueryBuilderPane::queryRun, status, [this](qint64 lines) {
            status->setText(TQueryBuilderPane::lineStatusText(lines));
        });
        window.resize(900, 400);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    TQueryBuilder* builder() const { return pane->builder(); }
    Ids ids() {
        Ids v;
        for (const auto& r : query.table().rows())
            v.push_back(r.hit.id);
        return v;
    }
};

// Alt+letter, as a user presses a button's mnemonic.
void pressMnemonic(QWidget* window, Qt::Key key) {
    QTest::keyClick(window, key, Qt::AltModifier);
    QTest::qWait(200);  // the button's animated click
}

QWidget* focused() {
    return QApplication::focusWidget();
}

}  // namespace

// The builder driven through its widgets, by keyboard and mouse.
class QueryBuilderTest : public QObject {
    Q_OBJECT

  private slots:
    void keyboardAndMouseBuildATwoGroupQuery();
    void readsAndEditsATextItDidNotWrite();
    void bracketsAreNeverEmpty();
    void unknownConceptAndNothingFound();
};

void QueryBuilderTest::keyboardAndMouseBuildATwoGroupQuery() {
    THarness h;
    QVERIFY(QTest::qWaitForWindowActive(&h.window));
    TQueryBuilder* b = h.builder();
    QCOMPARE(b->rowCount(), 1);  // the root alone
    QVERIFY(!b->deleteRowButton()->isEnabled());

    // A bracket by mouse: it comes with a condition, whose field box takes the focus.
    QTest::mouseClick(b->addBracketButton(), Qt::LeftButton);
    QCOMPARE(b->rowCount(), 3);
    QCOMPARE(b->currentPath(), (TRowPath{0, 0}));
    QCOMPARE(focused(), static_cast<QWidget*>(b->fieldBox(2)));

    // 1L, "is in list", the words: typed.
    QTest::keyClicks(b->fieldBox(2), "1L");
    QCOMPARE(b->fieldBox(2)->currentText(), QStringLiteral("1L"));
    QTest::keyClick(focused(), Qt::Key_Tab);
    QCOMPARE(focused(), static_cast<QWidget*>(b->operatorBox(2)));
    QTest::keyClick(focused(), Qt::Key_Down);  // is -> is in list
    QCOMPARE(b->operatorBox(2)->currentText(), QStringLiteral("is in list"));
    QTest::keyClick(focused(), Qt::Key_Tab);
    QTest::keyClicks(focused(), "\"the\", \"a\"");

    // Alt+C: a condition after it in the same bracket; Keyword Distance between 2 and 5.
    pressMnemonic(&h.window, Qt::Key_C);
    QCOMPARE(b->currentPath(), (TRowPath{0, 1}));
    QTest::keyClicks(focused(), "K");
    QCOMPARE(b->fieldBox(3)->currentText(), QStringLiteral("Keyword Distance"));
    QTest::keyClick(focused(), Qt::Key_Tab);
    QTest::keyClick(focused(), Qt::Key_End);
    QCOMPARE(b->operatorBox(3)->currentText(), QStringLiteral("is between"));
    QVERIFY(b->valueEdit(3, 2)->isVisible());
    QTest::keyClick(focused(), Qt::Key_Tab);
    QTest::keyClicks(focused(), "2");
    QTest::keyClick(focused(), Qt::Key_Tab);
    QCOMPARE(focused(), static_cast<QWidget*>(b->valueEdit(3, 2)));
    QTest::keyClicks(focused(), "5");

    // A click on the root row makes it current; Alt+B adds the second bracket beside the first.
    QTest::mouseClick(b->rowWidget(0), Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(b->currentPath(), TRowPath{});
    pressMnemonic(&h.window, Qt::Key_B);
    QCOMPARE(b->currentPath(), (TRowPath{1, 0}));
    const int last = b->rowCount() - 1;
    QTest::keyClick(focused(), Qt::Key_Tab);  // Primary Keyword stays
    QTest::keyClicks(focused(), "s");         // starts with
    QCOMPARE(b->operatorBox(last)->currentText(), QStringLiteral("starts with"));
    QTest::keyClick(focused(), Qt::Key_Tab);
    QTest::keyClicks(focused(), "do");
    // The root's link word by keyboard: "any".
    b->linkBox(0)->setFocus();
    QTest::keyClick(focused(), Qt::Key_Down);
    QCOMPARE(b->linkBox(0)->currentText(), QStringLiteral("any"));

    // The user's query has the builder's text shapes.
    const std::string text = b->definitionText();
    QCOMPARE(QString::fromStdString(text),
             QString::fromStdString(
                 "[Main]\r\nQueryName=\r\nVersion=1.7\r\nMainTable=Result.dat\r\nRFieldCount=0\r\n"
                 "\r\n[RFields]\r\nCount=0\r\n\r\n"
                 "[Row]\r\nRowType=1\r\nLinkType=1\r\nRowCount=2\r\n\r\n"
                 "[Row1.]\r\nRowType=1\r\nLinkType=0\r\nRowCount=2\r\n\r\n"
                 "[Row1.1]\r\nRowType=0\r\nFldName=Result.Collocate1L\r\nOperator=InList\r\n"
                 "Value1=\"the\", \"a\"\r\nValue2=\r\n\r\n"
                 "[Row1.2]\r\nRowType=0\r\nFldName=Result.WordCountBetweenKeywords\r\n"
                 "Operator=Between\r\nValue1=2\r\nValue2=5\r\n\r\n"
                 "[Row2.]\r\nRowType=1\r\nLinkType=0\r\nRowCount=1\r\n\r\n"
                 "[Row2.1]\r\nRowType=0\r\nFldName=Result.PrimaryKeyword\r\n"
                 "Operator=StartingWith\r\nValue1=do\r\nValue2=\r\n\r\n"));

    // It runs by mouse: 1L the or a with a distance of 2 to 5 (1 2 5), or a keyword
    // starting with do (4).
    QTest::mouseClick(h.pane->runButton(), Qt::LeftButton);
    QCOMPARE(h.ids(), (Ids{1, 2, 4, 5}));
    QCOMPARE(h.status->text(), QStringLiteral(" Line: 4"));

    // The command line selects the same lines with the builder's text.
    test::TTempDir docs;
    corvex::testing::writeQueryDocument(docs / "lines.cvx");
    test::writeFile(docs / "query.ttt", text);
    std::ostringstream out, err;
    const int status =
        corvexCli({"query", "--definition", (docs / "query.ttt").string(), "--format", "tsv",
                   (docs / "lines.cvx").string(), "--home", h.home.path().string()},
                  out, err, false);
    QCOMPARE(status, 0);
    Ids cli;
    std::istringstream lines(out.str());
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line))
        cli.push_back(std::stoll(line.substr(0, line.find('\t'))));
    QCOMPARE(cli, h.ids());
}

void QueryBuilderTest::readsAndEditsATextItDidNotWrite() {
    THarness h;
    QVERIFY(QTest::qWaitForWindowActive(&h.window));
    TQueryBuilder* b = h.builder();
    // Written by hand: LF line ends, keys in other orders and cases, a bracket nested in a
    // bracket, a field named by identifier with a caption.
    const std::string foreign =
        "[Main]\nVersion=1.7\n[ROW]\nrowcount=2\nLinkType=1\nRowType=1\n"
        "[Row1.]\nRowType=1\nLinkType=3\nRowCount=2\n"
        "[Row1.1]\nRowType=0\nFieldID=8\nOperator=InList\nValue1=\"the\"\nCaption1=\"the\"\n"
        "[Row1.2.]\nRowType=1\nLinkType=2\nRowCount=1\n"
        "[Row1.2.1]\nRowType=0\nFldName=Result.Mark\nOperator=IsTrue\n"
        "[Row2]\nOperator=EqualTo\nRowType=0\nFldName=Result.PrimaryKeyword\nValue1=dog\n";
    b->setDefinitionText(foreign);
    QCOMPARE(b->rowCount(), 6);
    QCOMPARE(b->linkBox(0)->currentText(), QStringLiteral("any"));
    QCOMPARE(b->linkBox(1)->currentText(), QStringLiteral("not all"));
    QCOMPARE(b->fieldBox(2)->currentText(), QStringLiteral("1L"));
    QCOMPARE(b->operatorBox(2)->currentText(), QStringLiteral("is in list"));
    QCOMPARE(b->valueEdit(2, 1)->text(), QStringLiteral("\"the\""));
    QCOMPARE(b->linkBox(3)->currentText(), QStringLiteral("none"));
    QCOMPARE(b->fieldBox(4)->currentText(), QStringLiteral("Mark"));
    QVERIFY(!b->valueEdit(4, 1)->isVisible());  // "is True" takes no value
    QCOMPARE(b->valueEdit(5, 1)->text(), QStringLiteral("dog"));
    // The bracket's rows sit deeper than the root's.
    QTRY_VERIFY(b->fieldBox(4)->mapTo(&h.window, QPoint()).x() >
                b->fieldBox(2)->mapTo(&h.window, QPoint()).x());

    // The user types another word: the field stays named by identifier, the caption follows.
    b->valueEdit(2, 1)->setFocus();
    QTest::keyClick(focused(), Qt::Key_End);
    QTest::keyClicks(focused(), ", \"a\"");
    const std::string text = b->definitionText();
    QVERIFY2(text.find("[Row1.1]\r\nRowType=0\r\nFieldID=8\r\nOperator=InList\r\n"
                       "Value1=\"the\", \"a\"\r\nCaption1=\"the\", \"a\"\r\nValue2=\r\n\r\n") !=
                 std::string::npos,
             text.c_str());
    QCOMPARE(TQueryDefinition::parse(text), b->definition());

    // It runs: not all of (1L the or a; none marked), or keyword dog. 1L the or a: 1 2 4 5;
    // unmarked: all but 1 5; both hold for 2 4, so "not all" holds for the rest; dog adds 4.
    QTest::mouseClick(h.pane->runButton(), Qt::LeftButton);
    QCOMPARE(h.ids(), (Ids{1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

    // A text that does not parse leaves the builder as it was.
    QVERIFY_THROWS_EXCEPTION(EQueryDefinition, b->setDefinitionText("[Main]\n"));
    QCOMPARE(b->rowCount(), 6);
}

void QueryBuilderTest::bracketsAreNeverEmpty() {
    THarness h;
    QVERIFY(QTest::qWaitForWindowActive(&h.window));
    TQueryBuilder* b = h.builder();
    QTest::mouseClick(b->addBracketButton(), Qt::LeftButton);
    QTest::mouseClick(b->addConditionButton(), Qt::LeftButton);
    QCOMPARE(b->currentPath(), (TRowPath{0, 1}));
    QCOMPARE(b->rowCount(), 4);
    pressMnemonic(&h.window, Qt::Key_D);
    QCOMPARE(b->currentPath(), (TRowPath{0, 0}));
    QCOMPARE(b->rowCount(), 3);
    // The bracket's last row takes the bracket with it.
    QTest::mouseClick(b->deleteRowButton(), Qt::LeftButton);
    QCOMPARE(b->rowCount(), 1);
    QCOMPARE(b->currentPath(), TRowPath{});
    QVERIFY(!b->deleteRowButton()->isEnabled());
    QVERIFY(!b->definition().hasConditions());

    // The clear-query button empties the builder and clears the query-exists flag.
    h.query.queryFromItem({TCountKind::Word, {4}, {}}, "the");
    h.pane->showQuery();
    QCOMPARE(b->rowCount(), 3);
    QVERIFY(h.query.queryExists());
    QTest::mouseClick(h.pane->clearButton(), Qt::LeftButton);
    QCOMPARE(b->rowCount(), 1);
    QVERIFY(!h.query.queryExists());
    QCOMPARE(h.pane->runButton()->toolTip(), QStringLiteral("クエリー実行"));
    QCOMPARE(h.pane->clearButton()->toolTip(), QStringLiteral("クエリークリア"));
}

void QueryBuilderTest::unknownConceptAndNothingFound() {
    THarness h;
    QVERIFY(QTest::qWaitForWindowActive(&h.window));
    TQueryBuilder* b = h.builder();
    QTest::mouseClick(b->addConditionButton(), Qt::LeftButton);
    QTest::keyClick(focused(), Qt::Key_Tab);
    QTest::keyClick(focused(), Qt::Key_Tab);
    QTest::keyClicks(focused(), "dog");
    QTest::keyClick(focused(), Qt::Key_Return, Qt::ControlModifier);  // runs
    QCOMPARE(h.ids(), Ids{4});
    QCOMPARE(h.status->text(), QStringLiteral(" Line: 1"));

    // What cannot run says why, and the last result stays: an unknown concept, a Keyword
    // Distance that is no number ("< abc").
    const struct {
        TQueryRow condition;
        QString message;
    } refused[] = {
        {TQueryRow::condition(2, TQueryOperator::EqualTo, "@nothere"),
         "Can't Find Concept Name @nothere.\r\n\r\nCheck Concept Dictionary."},
        {TQueryRow::condition(16, TQueryOperator::LessThan, "abc"),
         "\"Keyword Distance\" takes a whole number, not \"abc\"."},
    };
    const TQueryDefinition ran = b->definition();
    for (const auto& c : refused) {
        h.prompter.clearAsked();
        TQueryDefinition d;
        d.root().rows.push_back(c.condition);
        b->setDefinition(d);
        QVERIFY(!h.pane->runQuery());
        QCOMPARE(h.prompter.asked().size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(h.prompter.asked()[0].text), c.message);
        QCOMPARE(h.ids(), Ids{4});
        QCOMPARE(h.status->text(), QStringLiteral(" Line: 1"));
    }
    b->setDefinition(ran);

    // A query that selects nothing: an empty Query.dat and " Line: 0".
    b->valueEdit(1, 1)->selectAll();
    QTest::keyClicks(b->valueEdit(1, 1), "zebra");
    QTest::mouseClick(h.pane->runButton(), Qt::LeftButton);
    QCOMPARE(h.query.table().recordCount(), std::int64_t(0));
    QCOMPARE(h.status->text(), QStringLiteral(" Line: 0"));
}

QTEST_MAIN(QueryBuilderTest)
#include "QueryBuilderTest.moc"
