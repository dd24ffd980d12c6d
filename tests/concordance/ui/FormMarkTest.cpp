/*
 * Tests the Mark Words dialog by driving it with clicks and key presses. Before each test, init
 * points CORVEX_HOME at a fresh temporary folder, creates a scripted prompter that records every
 * message, and shows the form with a fixed column mapping. Each test then clicks position or group
 * toggles, types into the word box and presses "&Mark". Afterwards it reads the form's visibility,
 * its result, or what the prompter was asked. cleanup destroys the form before the folder that the
 * form was built on.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <fstream>
#include <map>
#include <memory>

#include "common/Prompter.h"
#include "concordance/ui/FormMark.h"
#include "search/ConceptTable.h"
#include "support/TempDir.h"

using namespace corvex;
using G = TMarkToggles::TGroup;

// The Mark Words dialog driven by clicks: its toggles, group toggles, "&Mark" and the result it
// hands over.
class FormMarkTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::TTempDir> m_dir;
    std::unique_ptr<TScriptedPrompter> m_prompter;
    std::unique_ptr<TFormMark> m_form;

    // A toggle's on state is read from its "down" property, not from the checked state of the
    // button.
    bool down(QToolButton* b) { return b->property("down").toBool(); }
    QToolButton* pos(std::size_t i) { return m_form->positionToggle(i); }
    QToolButton* group(G g) { return m_form->groupToggle(g); }

  private slots:
    void init() {
        m_dir = std::make_unique<test::TTempDir>();
        qputenv("CORVEX_HOME", QByteArray::fromStdString(m_dir->path().string()));
        m_prompter = std::make_unique<TScriptedPrompter>();
        m_form = std::make_unique<TFormMark>(m_dir->path(), *m_prompter);
        const std::map<std::string, int> columns = {{"PrimaryKeyword", 4},
                                                    {"Collocate1L", 13},
                                                    {"Collocate1LStartPos", 14},
                                                    {"Collocate1R", 19},
                                                    {"Collocate1RStartPos", 24}};
        // The lambda captures the map by value, so the mapping still works after init's local map
        // goes out of scope; any field name not in the map reads as 99.
        m_form->setColumnMapping([columns](std::string_view f) {
            auto it = columns.find(std::string(f));
            return it == columns.end() ? 99 : it->second;
        });
        // The typed encoding is fixed as Latin-1 here.
        m_form->setTypedEncoding(TTextEncoding::Latin1);
        m_form->show();
    }
    void cleanup() {
        m_form.reset();
        m_dir.reset();
    }

    void togglesAndGroups() {
        QCOMPARE(m_form->windowTitle(), QString("Mark Words"));
        QVERIFY(m_form->asWordBox()->isChecked());
        QVERIFY(m_form->caseInsensitiveBox()->isChecked());
        QVERIFY(!m_form->markButton()->isEnabled());

        group(G::All)->click();
        for (std::size_t i = 0; i < TMarkToggles::kPositions; ++i)
            QVERIFY(down(pos(i)));
        QVERIFY(m_form->markButton()->isEnabled());
        // "Left" after "All": only PK and the right positions stay on.
        group(G::Left)->click();
        // Positions 0 to 4 are the left side and 5 is the PK, so "Left" turns off exactly those
        // five.
        for (std::size_t i = 0; i < 5; ++i)
            QVERIFY(!down(pos(i)));
        for (std::size_t i = 5; i < TMarkToggles::kPositions; ++i)
            QVERIFY(down(pos(i)));
        QVERIFY(!down(group(G::Left)));
        QVERIFY(down(group(G::Right)));
        QVERIFY(down(group(G::All)));
        // Drawn lowered in RGB(128, 128, 192) with a white label; off silver with black.
        QVERIFY(pos(5)->styleSheet().contains("rgb(128, 128, 192)"));
        QVERIFY(pos(0)->styleSheet().contains("silver"));

        // "Right" turns off the right positions, leaving only PK on, which still counts as "All"
        // being down.
        group(G::Right)->click();
        QVERIFY(down(group(G::All)));
        // With both sides off, PK is the one remaining position; turning it off also disables
        // "&Mark".
        pos(TMarkToggles::kPK)->click();  // the last one off
        QVERIFY(!down(group(G::All)));
        QVERIFY(!m_form->markButton()->isEnabled());
    }

    void markHandsOverColumnsAndTheExpandedWord() {
        {
            TConceptTable t;
            t.open(m_dir->path());
            t.insert({"pet", "", "cat\r\ndog"});
        }
        pos(4)->click();  // 1L
        pos(5)->click();  // PK
        pos(6)->click();  // 1R
        m_form->caseInsensitiveBox()->setChecked(false);
        // "@pet" names the concept entry inserted above, whose two lines become the alternation
        // "(cat|dog)".
        QTest::keyClicks(m_form->wordBox(), "@pet");
        m_form->markButton()->click();
        QVERIFY(!m_form->isVisible());
        const TFormMark::TResult& r = m_form->result();
        QVERIFY(r.marked);
        QCOMPARE(r.word, std::string("(cat|dog)"));
        QVERIFY(r.asWord);
        QVERIFY(!r.caseInsensitive);
        // Slots follow the clicked order 1L, PK, 1R; 1L takes columns 13 and 14 from the mapping,
        // and the unused fourth slot stays at -1, -1.
        QCOMPARE(r.columns[0], (TMarkSlot{13, 14}));
        QCOMPARE(r.columns[1], (TMarkSlot{4, 100}));
        QCOMPARE(r.columns[2], (TMarkSlot{19, 24}));
        QCOMPARE(r.columns[3], (TMarkSlot{-1, -1}));
    }

    // A concept dictionary that is no table: its error in a box, the dialog stays open.
    void aTableErrorKeepsTheDialogOpen() {
        // 4096 bytes of 'x' under the dictionary's file name give a file that cannot be opened as
        // a table.
        std::ofstream(m_dir->path() / "cptdic.dat") << std::string(4096, 'x');
        pos(5)->click();
        QTest::keyClicks(m_form->wordBox(), "@pet");
        m_form->markButton()->click();
        QVERIFY(m_form->isVisible());
        QVERIFY(!m_form->result().marked);
        // Exactly one message box is shown, with the program's caption.
        QCOMPARE(m_prompter->asked().size(), std::size_t(1));
        QCOMPARE(m_prompter->asked()[0].caption, std::string("corvex"));
    }

    void aFailedExpansionKeepsTheDialogOpen() {
        pos(5)->click();
        QTest::keyClicks(m_form->wordBox(), "@nothing");
        m_form->markButton()->click();
        QVERIFY(m_form->isVisible());
        QVERIFY(!m_form->result().marked);
        QCOMPARE(m_prompter->asked().size(), std::size_t(1));  // the expansion's own message
        // Escape closes the dialog without marking, so the result stays unmarked.
        QTest::keyClick(m_form.get(), Qt::Key_Escape);
        QVERIFY(!m_form->isVisible());
        QCOMPARE(m_form->result().marked, false);
    }
};

QTEST_MAIN(FormMarkTest)
#include "FormMarkTest.moc"
