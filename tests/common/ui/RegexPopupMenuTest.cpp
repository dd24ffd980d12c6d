/*
 * Tests TRegexPopupMenu, which builds a popup menu from a .reg file of TRegexMenu nodes. Each node
 * becomes an action named "Mnu" plus its index in file order, with its first value as the caption
 * and its second as the tooltip, status tip and data. A node with subitems becomes a submenu. init
 * gives every test a fresh temporary directory as CORVEX_HOME, and writeSample saves a small tree
 * under its RegHelp folder. The tests cover loading, empty results, choosing one encoding for the
 * whole menu, and putting a chosen pattern into a line edit or an editable combo box.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "common/ui/RegexPopupMenu.h"
#include "shell/RegexMenu.h"
#include "support/TempDir.h"

using namespace corvex;

namespace fs = std::filesystem;

class RegexPopupMenuTest : public QObject {
    Q_OBJECT

  private:
    // Recreated in init and dropped in cleanup, so no file outlives its test.
    std::unique_ptr<test::TTempDir> m_dir;

    fs::path regHelp() const { return m_dir->path() / "RegHelp"; }

    // "Nouns" [ "plural"=[a-z]+s, "Japanese" [ "nihon"=日本 (code page 932) ] ], "Verbs"=[a-z]+ed.
    fs::path writeSample() {
        TRegexMenu m;
        const auto nouns = m.addRoot();
        m.node(nouns)->setValue(0, "Nouns");
        const auto plural = m.addSubitem(nouns);
        m.node(plural)->setValue(0, "plural");
        m.node(plural)->setValue(1, "[a-z]+s");
        // addItem adds a sibling after plural, so Japanese sits beside it inside Nouns. In file
        // order the nodes are Nouns 0, plural 1, Japanese 2, nihon 3 and Verbs 4, which gives the
        // names Mnu0 to Mnu4.
        const auto japanese = m.addItem(plural);
        m.node(japanese)->setValue(0, "Japanese");
        const auto nihon = m.addSubitem(japanese);
        m.node(nihon)->setValue(0, "nihon");
        // The pattern is stored as raw code page 932 bytes, not as UTF-8.
        m.node(nihon)->setValue(1, "\x93\xFA\x96\x7B");
        const auto verbs = m.addRoot();
        m.node(verbs)->setValue(0, "Verbs");
        m.node(verbs)->setValue(1, "[a-z]+ed");
        fs::create_directories(regHelp());
        m.save(regHelp() / "sample.reg");
        return regHelp() / "sample.reg";
    }

  private slots:
    void init() {
        m_dir = std::make_unique<test::TTempDir>();
        qputenv("CORVEX_HOME", QByteArray::fromStdString(m_dir->path().string()));
    }
    void cleanup() { m_dir.reset(); }

    void buildsNestedItemsNamedByTheirTags() {
        writeSample();
        TRegexPopupMenu menu;
        QVERIFY(menu.loadDefault(regHelp(), "sample.reg"));
        const QList<QAction*> top = menu.actions();
        QCOMPARE(top.size(), 2);
        QCOMPARE(top[0]->objectName(), QString("Mnu0"));
        QCOMPARE(top[0]->text(), QString("Nouns"));
        // The index counts nested nodes too, so Verbs, the second top item, is number 4.
        QCOMPARE(top[1]->objectName(), QString("Mnu4"));
        QCOMPARE(top[1]->toolTip(), QString("[a-z]+ed"));
        QCOMPARE(top[1]->statusTip(), QString("[a-z]+ed"));
        QCOMPARE(top[1]->data().toInt(), 4);

        QMenu* nouns = top[0]->menu();
        QVERIFY(nouns);
        const QList<QAction*> inner = nouns->actions();
        QCOMPARE(inner.size(), 2);
        QCOMPARE(inner[0]->objectName(), QString("Mnu1"));
        QCOMPARE(inner[1]->objectName(), QString("Mnu2"));
        QVERIFY(inner[1]->menu());
        QAction* nihon = inner[1]->menu()->actions().value(0);
        QVERIFY(nihon);
        QCOMPARE(nihon->objectName(), QString("Mnu3"));
        // The tooltip shows the code page 932 bytes decoded to text.
        QCOMPARE(nihon->toolTip(), QString::fromUtf8("日本"));
        // Every item is found by its name, as children find their parents.
        QCOMPARE(menu.findChild<QAction*>("Mnu3"), nihon);

        // Loading again replaces the items.
        QVERIFY(menu.loadFile(regHelp() / "sample.reg"));
        QCOMPARE(menu.actions().size(), 2);
        // Two submenus, Nouns and Japanese, remain; had the old items been kept, there would be
        // four.
        QCOMPARE(menu.findChildren<QMenu*>().size(), 2);
    }

    void noMenuFileGivesAnEmptyMenu() {
        writeSample();
        TRegexPopupMenu menu;
        menu.loadDefault(regHelp(), "sample.reg");
        // Both "(Not Assigned)" and a missing file count as success and clear the earlier items.
        // Only the unreadable file below returns false.
        QVERIFY(menu.loadDefault(regHelp(), "(Not Assigned)"));
        QVERIFY(menu.actions().isEmpty());
        QVERIFY(menu.loadDefault(regHelp(), "missing.reg"));
        QVERIFY(menu.actions().isEmpty());
        test::TTempDir junk;
        QVERIFY(!menu.loadFile(junk.write("bad.reg", "\x02")));
        QVERIFY(menu.actions().isEmpty());
    }

    // With Auto, caption and pattern are judged together and come out as Latin-1. A ShiftJIS
    // setting overrides that and reads the accented bytes as kanji pairs.
    void theWholeMenuDecidesHowItIsShown() {
        // Latin-1 captions and patterns that also read as code page 932 pairs.
        TRegexMenu m;
        const auto root = m.addRoot();
        m.node(root)->setValue(0, "B\xe9r\xe9nice");
        m.node(root)->setValue(1, "caf\xe9|\xe9t\xe9");
        fs::create_directories(regHelp());
        m.save(regHelp() / "latin.reg");
        struct {
            TTextEncoding setting;
            const char *caption, *pattern;
        } cases[] = {
            {TTextEncoding::Auto, "Bérénice", "café|été"},
            {TTextEncoding::Latin1, "Bérénice", "café|été"},
            {TTextEncoding::ShiftJIS, "B駻駭ice", nullptr},  // the setting wins
        };
        for (const auto& c : cases) {
            // The second argument is the encoding setting the menu decodes with.
            TRegexPopupMenu menu(nullptr, c.setting);
            QVERIFY(menu.loadFile(regHelp() / "latin.reg"));
            QCOMPARE(menu.actions().value(0)->text(), QString::fromUtf8(c.caption));
            if (c.pattern)
                QCOMPARE(menu.actions().value(0)->toolTip(), QString::fromUtf8(c.pattern));
        }
    }

    void chosenPatternGoesInAtTheCaret() {
        writeSample();
        TRegexPopupMenu menu;
        menu.loadFile(regHelp() / "sample.reg");
        QSignalSpy chosen(&menu, &TRegexPopupMenu::patternChosen);

        QLineEdit edit;
        edit.setText("the  dogs");
        // The caret sits between the two spaces. The 8 characters of "[a-z]+ed" go in there,
        // leaving the caret at 4 + 8 = 12.
        edit.setCursorPosition(4);
        menu.setTarget(&edit);
        menu.findChild<QAction*>("Mnu4")->trigger();
        QCOMPARE(edit.text(), QString("the [a-z]+ed dogs"));
        QCOMPARE(edit.cursorPosition(), 12);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen[0][0].toByteArray(), QByteArray("[a-z]+ed"));

        // A selection is not replaced: the pattern goes in at the caret beside it.
        edit.setText("abcdef");
        // Selecting "bc" puts the caret at 3, so "[a-z]+s" lands between c and d.
        edit.setSelection(1, 2);  // "bc", caret after it
        menu.findChild<QAction*>("Mnu1")->trigger();
        QCOMPARE(edit.text(), QString("abc[a-z]+sdef"));

        // Into the edit of a combo box; the bytes of a double-byte pattern come with it.
        QComboBox box;
        box.setEditable(true);
        box.setEditText("xy");
        box.lineEdit()->setCursorPosition(1);
        menu.setTarget(&box);
        menu.findChild<QAction*>("Mnu3")->trigger();
        QCOMPARE(box.currentText(), QString::fromUtf8("x日本y"));
        // The signal carries the pattern's raw bytes first and the decoded text second.
        QCOMPARE(chosen.last()[0].toByteArray(), QByteArray("\x93\xFA\x96\x7B"));
        QCOMPARE(chosen.last()[1].toString(), QString::fromUtf8("日本"));

        // A box that cannot be edited is left alone; the signal still tells.
        QComboBox fixed;
        fixed.addItem("one");
        menu.setTarget(&fixed);
        menu.findChild<QAction*>("Mnu1")->trigger();
        QCOMPARE(fixed.currentText(), QString("one"));
        // Four emissions so far: Mnu4, Mnu1, Mnu3, and Mnu1 on the fixed box.
        QCOMPARE(chosen.count(), 4);

        // A target that went away is forgotten.
        {
            QLineEdit gone;
            menu.setTarget(&gone);
        }
        QVERIFY(!menu.target());
        menu.findChild<QAction*>("Mnu1")->trigger();
        // With no target left, triggering still emits the signal.
        QCOMPARE(chosen.count(), 5);
    }
};

QTEST_MAIN(RegexPopupMenuTest)
#include "RegexPopupMenuTest.moc"
