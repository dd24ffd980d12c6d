/*
 * Tests the regular-expression menu designer end to end: a tree of captions, patterns and tags
 * built with its buttons and F2 edits, node deletion, Save As, Load with its save-changes
 * question, saving into the RegHelp folder on close, and the Test menu built from the tree. Each
 * test starts from a fresh temporary home that CORVEX_HOME points at. It also gets a scripted
 * prompter, which hands out queued answers and file names and records each question, and a
 * registry over that home's corvex.ini. The form takes the settings, registry and prompter by
 * reference, so the tests can read back both the default menu name kept in memory and the one
 * written to the file.
 */
#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <memory>

#include "common/Prompter.h"
#include "common/ui/RegexPopupMenu.h"
#include "search/ui/FormRegularExpressionAutoFill.h"
#include "search/ui/RegexMenuModel.h"
#include "shell/RegManager.h"
#include "shell/Settings.h"
#include "support/TempDir.h"

using namespace corvex;

namespace fs = std::filesystem;

class FormRegularExpressionAutoFillTest : public QObject {
    Q_OBJECT

  private:
    // The temporary home. It is reset last in cleanup, so the form and registry are gone before
    // the folder is.
    std::unique_ptr<test::TTempDir> m_dir;
    // Answers and file names are queued with pushAnswer and pushFileName before the press that
    // needs them; asked() lists what the form asked, in order.
    std::unique_ptr<TScriptedPrompter> m_prompter;
    // Reads and writes corvex.ini in the temporary home; storedDefaultName opens the same file on
    // its own to see what reached the disk.
    std::unique_ptr<TRegManager> m_registry;
    // Reassigned to a default-constructed value in init, so no test inherits another test's
    // default menu name.
    TSettings m_settings;
    // Built by openForm from references to the fields above, and reset first in cleanup so it goes
    // before them.
    std::unique_ptr<TFormRegularExpressionAutoFill> m_form;

    // Folder that menus are saved into on close and loaded from on opening.
    fs::path regHelp() const { return m_dir->path() / "RegHelp"; }
    TRegexMenuModel* model() { return m_form->model(); }
    QTreeView* tree() { return m_form->tree(); }
    void press(const char* button) {
        QTest::mouseClick(m_form->findChild<QPushButton*>(button), Qt::LeftButton);
    }
    // Reads the default menu key straight from corvex.ini, apart from m_settings, so a test can
    // tell the name kept in memory from the one written. An unwritten key reads as an empty
    // string.
    std::string storedDefaultName() {
        return TRegManager::corvexIni(m_dir->path() / "corvex.ini")
            .item("DefaultRegularExpressionMenuFileName")
            .readString();
    }
    void openForm() {
        // Each call builds a new form. Assigning over m_form destroys the previous one, which is
        // how a test reopens the designer after pressing Close or Escape.
        m_form = std::make_unique<TFormRegularExpressionAutoFill>(m_settings, *m_registry,
                                                                  regHelp(), *m_prompter);
        m_form->show();
        // Waits until the window is mapped, so key and mouse clicks reach it.
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }
    // "caption=pattern:tag" of every node in tree order, children in brackets.
    QString dump(const QModelIndex& parent = {}) {
        // Walks the model recursively, joining rows with spaces. Take a root "Nouns" with no
        // pattern and tag 0, and one child "plural" with pattern [a-z]+s and tag 1: the result is
        // "Nouns=:0[plural=[a-z]+s:1]".
        QStringList parts;
        for (int r = 0; r < model()->rowCount(parent); ++r) {
            const QModelIndex i = model()->index(r, 0, parent);
            QString s = i.data().toString() + "=" + i.siblingAtColumn(1).data().toString() + ":" +
                        i.siblingAtColumn(2).data().toString();
            // Only nodes with children get a bracketed part, so a leaf ends right after its tag.
            if (model()->rowCount(i)) s += "[" + dump(i) + "]";
            parts << s;
        }
        return parts.join(" ");
    }
    // Types into the focused cell through F2, as a user does.
    void typeIntoCell(const QModelIndex& index, const QString& text) {
        // Making the cell current first makes F2 open the editor on this cell rather than on the
        // one that was current before.
        tree()->setCurrentIndex(index);
        QTest::keyClick(tree(), Qt::Key_F2);
        // indexWidget returns the editor open on the index; null means F2 opened nothing, and the
        // test fails here.
        auto* editor = qobject_cast<QLineEdit*>(tree()->indexWidget(index));
        QVERIFY(editor);
        // Selecting all makes the typed text replace what the cell held instead of being inserted
        // into it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!tree()->indexWidget(index));  // Enter closes the editor when it is back
    }
    // Root "Nouns" [ "plural"=[a-z]+s, "proper"=[A-Z][a-z]+ ], root "Verbs"=[a-z]+ed, root "Adj"
    // [ "-ous"=[a-z]+ous ], made with the buttons.
    void buildSample() {
        // Each button press leaves the new node current, so the next typeIntoCell writes into it.
        // New Root adds a top-level node, New Subitem adds a child of the current node, and New
        // Item adds a sibling after it.
        press("ButtonNewRoot");
        typeIntoCell(tree()->currentIndex(), "Nouns");
        press("ButtonNewSubitem");
        typeIntoCell(tree()->currentIndex(), "plural");
        // Column 1 of the node just made holds its pattern; the caption typed before went into
        // column 0.
        typeIntoCell(tree()->currentIndex().siblingAtColumn(1), "[a-z]+s");
        press("ButtonNewItem");
        typeIntoCell(tree()->currentIndex(), "proper");
        typeIntoCell(tree()->currentIndex().siblingAtColumn(1), "[A-Z][a-z]+");
        press("ButtonNewRoot");
        typeIntoCell(tree()->currentIndex(), "Verbs");
        typeIntoCell(tree()->currentIndex().siblingAtColumn(1), "[a-z]+ed");
        press("ButtonNewRoot");
        typeIntoCell(tree()->currentIndex(), "Adj");
        press("ButtonNewSubitem");
        typeIntoCell(tree()->currentIndex(), "-ous");
        typeIntoCell(tree()->currentIndex().siblingAtColumn(1), "[a-z]+ous");
    }

  private slots:
    void init() {
        m_dir = std::make_unique<test::TTempDir>();
        qputenv("CORVEX_HOME", QByteArray::fromStdString(m_dir->path().string()));
        m_prompter = std::make_unique<TScriptedPrompter>();
        m_registry =
            std::make_unique<TRegManager>(TRegManager::corvexIni(m_dir->path() / "corvex.ini"));
        // Fresh settings, whose default menu name starts at "(Not Assigned)", as the first test
        // checks.
        m_settings = TSettings();
    }
    void cleanup() {
        m_form.reset();
        m_registry.reset();
        m_prompter.reset();
        m_dir.reset();
    }

    void firstOpenShowsAnEmptyNonameMenuThatOnlyEditsAreSavedFrom() {
        openForm();
        QCOMPARE(m_form->windowTitle(), QString("Regular Expression Menu Designer - noname.reg"));
        QCOMPARE(m_form->findChild<QLabel*>("LabelHint")->text(), QString("Press [F2] to Edit"));
        QCOMPARE(model()->rowCount(), 0);
        QCOMPARE(model()->headerData(0, Qt::Horizontal).toString(), QString("Menu Caption"));
        QCOMPARE(model()->headerData(1, Qt::Horizontal).toString(), QString("Regular Expression"));
        // The tag column exists in the model but is hidden in the tree; only caption and pattern
        // are shown.
        QVERIFY(tree()->isColumnHidden(TRegexMenuModel::kColTag));
        QVERIFY(!tree()->isColumnHidden(TRegexMenuModel::kColPattern));

        // Opened and closed without an edit: nothing is written, the default stays unset.
        QSignalSpy closed(m_form.get(), &TFormRegularExpressionAutoFill::regexMenuClosed);
        // Escape sent to the tree, not to the form itself, is enough to close the designer.
        QTest::keyClick(tree(), Qt::Key_Escape);
        QVERIFY(!m_form->isVisible());
        QVERIFY(!fs::exists(regHelp() / "noname.reg"));
        // "(Not Assigned)" is the in-memory value for no default; the key in the file stays empty
        // because nothing was written.
        QCOMPARE(m_settings.defaultRegularExpressionMenuFileName, std::string("(Not Assigned)"));
        QCOMPARE(storedDefaultName(), std::string(""));
        QCOMPARE(closed.count(), 1);  // the search panel rebuilds its menu all the same
        // The path sent is empty because no menu was saved.
        QCOMPARE(closed[0][0].toString(), QString());

        // With an edit, closing saves the menu and makes it the default.
        openForm();
        QSignalSpy closedAgain(m_form.get(), &TFormRegularExpressionAutoFill::regexMenuClosed);
        // A single new root counts as an edit, which is enough for closing to save.
        press("ButtonNewRoot");
        QTest::keyClick(tree(), Qt::Key_Escape);
        QVERIFY(fs::exists(regHelp() / "noname.reg"));
        QCOMPARE(m_settings.defaultRegularExpressionMenuFileName, std::string("noname.reg"));
        QCOMPARE(storedDefaultName(), std::string("noname.reg"));
        QCOMPARE(closedAgain.count(), 1);
        // The signal carries the full path of the file saved in RegHelp.
        QCOMPARE(closedAgain[0][0].toString(),
                 QString::fromStdString((regHelp() / "noname.reg").string()));
    }

    void editsWithTheButtonsAndF2() {
        openForm();
        // The tester checks every signal and row count the model reports during the edits below,
        // and fails the test through QtTest on any inconsistency.
        QAbstractItemModelTester tester(model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        buildSample();
        // Tags number the nodes 0 to 5 in tree order, parents before their children: Nouns 0, its
        // children 1 and 2, Verbs 3, Adj 4, "-ous" 5.
        QCOMPARE(dump(), QString("Nouns=:0[plural=[a-z]+s:1 proper=[A-Z][a-z]+:2] Verbs=[a-z]+ed:3 "
                                 "Adj=:4[-ous=[a-z]+ous:5]"));
        // Each new node was focused and selected.
        QCOMPARE(tree()->currentIndex(), model()->indexOf({2, 0}, 1));
        QCOMPARE(tree()->selectionModel()->selectedRows().size(), 1);
        // A submenu's pattern cannot be edited: F2 there opens nothing.
        const QModelIndex nounsPattern = model()->indexOf({0}, 1);
        // Nouns has children, so its pattern cell carries no editable flag.
        QVERIFY(!(model()->flags(nounsPattern) & Qt::ItemIsEditable));
        tree()->setCurrentIndex(nounsPattern);
        QTest::keyClick(tree(), Qt::Key_F2);
        QVERIFY(!tree()->indexWidget(nounsPattern));

        // New Subitem on an item with a pattern asks first; Cancel changes nothing.
        const QString before = dump();
        // Verbs has the pattern [a-z]+ed, which a new child would remove.
        tree()->setCurrentIndex(model()->indexOf({1}));
        m_prompter->pushAnswer(TAnswer::Cancel);
        press("ButtonNewSubitem");
        QCOMPARE(m_prompter->asked().size(), std::size_t(1));
        QCOMPARE(m_prompter->asked()[0].caption, std::string("Warning !"));
        QCOMPARE(m_prompter->asked()[0].text,
                 std::string("The Regular Expression of this parent item is going to be deleted?"));
        // Cancel leaves the tree exactly as its dump was before the press.
        QCOMPARE(dump(), before);
        // OK clears the pattern and adds the child.
        m_prompter->pushAnswer(TAnswer::Ok);
        press("ButtonNewSubitem");
        // Verbs loses its pattern and gains an empty child tagged 4. The tags after it move up by
        // one: Adj becomes 5 and "-ous" becomes 6.
        QCOMPARE(dump(), QString("Nouns=:0[plural=[a-z]+s:1 proper=[A-Z][a-z]+:2] Verbs=:3[=:4] "
                                 "Adj=:5[-ous=[a-z]+ous:6]"));
        // The new child is current, as with the nodes added before.
        QCOMPARE(tree()->currentIndex(), model()->indexOf({1, 0}));
        // A subitem of a node without pattern asks nothing.
        press("ButtonNewSubitem");
        // The current node is now the new empty child, which has no pattern, so the count stays at
        // the two questions asked before.
        QCOMPARE(m_prompter->asked().size(), std::size_t(2));
        // design() gives the edited menu, which reports itself modified.
        QVERIFY(m_form->design().modified());
    }

    void deletingRenumbersAndFocusesTheFollowingNode() {
        openForm();
        QAbstractItemModelTester tester(model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        buildSample();
        // Select "proper" and "Verbs", the focus on "proper": the node that follows it goes too.
        tree()->setCurrentIndex(model()->indexOf({0, 1}));
        // Select adds Verbs to the selection without moving the current index off "proper".
        tree()->selectionModel()->select(model()->indexOf({1}),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(tree()->selectionModel()->selectedRows().size(), 2);

        const QString before = dump();
        m_prompter->pushAnswer(TAnswer::Cancel);
        press("ButtonDelete");
        QCOMPARE(m_prompter->asked().back().caption, std::string("Warning !"));
        QCOMPARE(m_prompter->asked().back().text, std::string("Delete selected nodes?"));
        // Cancel leaves the tree as it was.
        QCOMPARE(dump(), before);

        m_prompter->pushAnswer(TAnswer::Ok);
        press("ButtonDelete");
        // The tags are renumbered 0 to 3 over the four nodes left, with no gaps where the deleted
        // ones were.
        QCOMPARE(dump(), QString("Nouns=:0[plural=[a-z]+s:1] Adj=:2[-ous=[a-z]+ous:3]"));
        // The focus moves to the node that followed the deleted current one: Adj, now at row 1.
        QCOMPARE(tree()->currentIndex().siblingAtColumn(0), model()->indexOf({1}));
        // The deletion went to the file too, with the tags as they are now.
        press("ButtonClose");
        TRegexMenu saved;
        saved.load(regHelp() / "noname.reg");
        QCOMPARE(saved.tree().size(), std::size_t(2));
        // Column 2 holds the tag as text; Adj and its child carry the renumbered 2 and 3.
        QCOMPARE(saved.tree()[1].value(2), std::string("2"));
        QCOMPARE(saved.tree()[1].children[0].value(2), std::string("3"));

        // A parent with its children selected: all go; the last node deleted moves the focus up.
        openForm();
        // Parents and their children are all selected, and the delete leaves no rows at all.
        tree()->selectAll();
        m_prompter->pushAnswer(TAnswer::Ok);
        press("ButtonDelete");
        QCOMPARE(model()->rowCount(), 0);
        // The Close press earlier made noname.reg the default. Putting the unset value back makes
        // the next opening start an empty menu instead of loading that file.
        m_settings.defaultRegularExpressionMenuFileName = "(Not Assigned)";
        openForm();
        buildSample();
        // Adj is the last root, so no node follows it.
        tree()->setCurrentIndex(model()->indexOf({2}));  // "Adj", selecting it alone
        m_prompter->pushAnswer(TAnswer::Ok);
        press("ButtonDelete");
        // With nothing after it, the focus moves to the node before it: Verbs at row 1.
        QCOMPARE(tree()->currentIndex().siblingAtColumn(0), model()->indexOf({1}));
    }

    void saveAsElsewhereThenCloseSavesIntoRegHelpUnderThatName() {
        openForm();
        buildSample();
        fs::create_directory(m_dir->path() / "elsewhere");
        const fs::path other = m_dir->path() / "elsewhere" / "words.reg";
        // The queued name answers the Save As file dialog, and it lies outside RegHelp.
        m_prompter->pushFileName(other.string());
        press("ButtonSaveAs");
        QCOMPARE(m_prompter->asked().back().caption, std::string("Save As"));
        QVERIFY(fs::exists(other));
        QCOMPARE(m_form->windowTitle(), QString("Regular Expression Menu Designer - words.reg"));
        // Save As changes the menu's name in memory at once.
        QCOMPARE(m_settings.defaultRegularExpressionMenuFileName, std::string("words.reg"));
        QCOMPARE(storedDefaultName(), std::string(""));  // written by "&Close" only

        press("ButtonClose");
        // Close writes the menu into RegHelp under the Save As name, byte for byte the same as the
        // copy saved elsewhere.
        QCOMPARE(test::readFile(regHelp() / "words.reg"), test::readFile(other));
        QCOMPARE(storedDefaultName(), std::string("words.reg"));

        // The next opening loads it, fully expanded.
        openForm();
        // The default stored by Close makes the next opening load words.reg from RegHelp.
        QCOMPARE(m_form->windowTitle(), QString("Regular Expression Menu Designer - words.reg"));
        QCOMPARE(dump(), QString("Nouns=:0[plural=[a-z]+s:1 proper=[A-Z][a-z]+:2] Verbs=[a-z]+ed:3 "
                                 "Adj=:4[-ous=[a-z]+ous:5]"));
        // A loaded menu has its parents expanded; Nouns and Adj are the two nodes with children.
        QVERIFY(tree()->isExpanded(model()->indexOf({0})));
        QVERIFY(tree()->isExpanded(model()->indexOf({2})));
    }

    void newLoadStartsOrLoadsAMenuAndAsksAboutEdits() {
        fs::create_directories(regHelp());
        {
            TRegexMenu nouns;
            // A one-root menu in RegHelp, to be loaded later; the block ends this TRegexMenu
            // before the form opens.
            nouns.node(nouns.addRoot())->setValue(0, "Nouns");
            nouns.save(regHelp() / "nouns.reg");
        }
        openForm();
        buildSample();
        const fs::path fresh = regHelp() / "fresh.reg";
        const QString sample = dump();

        // Unsaved edits: the question, and Cancel leaves everything as it was.
        m_prompter->pushFileName(fresh.string());
        m_prompter->pushAnswer(TAnswer::Cancel);
        press("ButtonLoad");
        // The question names the current menu file. Cancel at it leaves the menu, the title and
        // the disk untouched.
        QCOMPARE(m_prompter->asked().back().caption, std::string("Confirmation"));
        QCOMPARE(m_prompter->asked().back().text, std::string("Save changes to noname.reg?"));
        QCOMPARE(dump(), sample);
        QCOMPARE(m_form->windowTitle(), QString("Regular Expression Menu Designer - noname.reg"));
        QVERIFY(!fs::exists(regHelp() / "noname.reg"));

        // No: the edits go, the new menu starts; nothing is written.
        m_prompter->pushFileName(fresh.string());
        m_prompter->pushAnswer(TAnswer::No);
        press("ButtonLoad");
        // fresh.reg does not exist, so Load starts an empty menu under that name, and neither file
        // is written.
        QCOMPARE(model()->rowCount(), 0);
        QCOMPARE(m_form->windowTitle(), QString("Regular Expression Menu Designer - fresh.reg"));
        QVERIFY(!fs::exists(regHelp() / "noname.reg"));
        QVERIFY(!fs::exists(fresh));

        // A menu without edits is left without a question.
        const std::size_t questions = m_prompter->asked().size();
        m_prompter->pushFileName((regHelp() / "nouns.reg").string());
        press("ButtonLoad");
        QCOMPARE(m_prompter->asked().size(), questions + 1);  // the file dialog only
        // The loaded menu's single root has an empty pattern and tag 0.
        QCOMPARE(dump(), QString("Nouns=:0"));

        // Yes: the edits are saved under the menu's name before the next one loads.
        press("ButtonNewRoot");
        m_prompter->pushFileName(fresh.string());
        // Yes saves the edited nouns menu under its own name before fresh.reg replaces it.
        m_prompter->pushAnswer(TAnswer::Yes);
        press("ButtonLoad");
        TRegexMenu saved;
        saved.load(regHelp() / "nouns.reg");
        // Two roots: the one written before the form opened and the one just added.
        QCOMPARE(saved.tree().size(), std::size_t(2));
        QCOMPARE(model()->rowCount(), 0);

        // A save that fails keeps the edited menu; No still leaves it.
        press("ButtonNewRoot");
        fs::create_directory(fresh);  // the file cannot be written: a folder holds its name
        m_prompter->pushFileName((regHelp() / "nouns.reg").string());
        m_prompter->pushAnswer(TAnswer::Yes);
        press("ButtonLoad");
        // The save fails, so the form reports it and keeps the edited fresh.reg menu, its single
        // root and its title.
        QVERIFY(m_prompter->asked().back().text.find("Cannot save") != std::string::npos);
        QCOMPARE(model()->rowCount(), 1);
        QCOMPARE(m_form->windowTitle(), QString("Regular Expression Menu Designer - fresh.reg"));
        m_prompter->pushFileName((regHelp() / "nouns.reg").string());
        m_prompter->pushAnswer(TAnswer::No);
        // No drops the unsaved root and loads nouns.reg, which holds the two roots saved earlier.
        press("ButtonLoad");
        QCOMPARE(model()->rowCount(), 2);
        QCOMPARE(m_form->windowTitle(), QString("Regular Expression Menu Designer - nouns.reg"));

        // A damaged file is reported and changes nothing.
        test::TTempDir junk;
        // The file is written in a second temporary folder, outside RegHelp.
        const fs::path bad = junk.write("bad.reg", "\x01\x00\x00");
        m_prompter->pushFileName(bad.string());
        press("ButtonLoad");
        // The error text comes as a question; the menu and the title stay as they were.
        QCOMPARE(m_prompter->asked().back().text, std::string("Stream read error"));
        QCOMPARE(model()->rowCount(), 2);
        QCOMPARE(m_form->windowTitle(), QString("Regular Expression Menu Designer - nouns.reg"));

        // Closing after loading another menu of RegHelp makes that menu the default.
        QSignalSpy closed(m_form.get(), &TFormRegularExpressionAutoFill::regexMenuClosed);
        QTest::keyClick(tree(), Qt::Key_Escape);
        // Nothing was edited since nouns.reg was loaded, yet closing stores it as the default,
        // unlike closing an untouched noname menu.
        QCOMPARE(storedDefaultName(), std::string("nouns.reg"));
        QCOMPARE(closed.count(), 1);
    }

    void accentedCaptionsAndPatternsRoundTrip() {
        openForm();
        press("ButtonNewRoot");
        const QModelIndex caption = tree()->currentIndex().siblingAtColumn(0);
        // setData goes straight to the model, with no editor involved.
        QVERIFY(model()->setData(caption, QString("Bérénice")));
        QVERIFY(model()->setData(caption.siblingAtColumn(1), QString("café|été")));
        const TTreeNode* n = model()->nodeOf(caption);
        // The node stores the text as the single-byte strings compared here, while the model's
        // display data returns the Unicode text.
        QCOMPARE(QByteArray::fromStdString(n->value(0)), QByteArray("B\xe9r\xe9nice"));
        QCOMPARE(QByteArray::fromStdString(n->value(1)), QByteArray("caf\xe9|\xe9t\xe9"));
        QCOMPARE(caption.data().toString(), QString("Bérénice"));
        // Emitting aboutToShow builds the Test menu without opening it.
        emit m_form->testMenu()->aboutToShow();
        QCOMPARE(m_form->testMenu()->actions().value(0)->text(), QString("Bérénice"));
        // Each action shows its node's pattern as its tooltip.
        QCOMPARE(m_form->testMenu()->actions().value(0)->toolTip(), QString("café|été"));

        // Saved and opened again, it reads the same.
        press("ButtonClose");
        openForm();
        // Reopening loads the saved default, and the accented text reads back unchanged, with tag
        // 0.
        QCOMPARE(dump(), QString("Bérénice=café|été:0"));
    }

    void submenuPatternCellIsASilverBlock() {
        openForm();
        buildSample();
        tree()->setCurrentIndex(model()->indexOf({1}));  // "Verbs" selected, "Nouns" not
        tree()->selectionModel()->select(
            model()->indexOf({1}), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        const QImage shot = tree()->viewport()->grab().toImage();
        // Centre of Nouns' pattern cell, which has no editable flag because Nouns has children.
        // visualRect is in viewport coordinates, the same as the viewport grab.
        const QPoint cell = tree()->visualRect(model()->indexOf({0}, 1)).center();
        QCOMPARE(shot.pixelColor(cell), QColor(0xC0, 0xC0, 0xC0));
        // Selected, the block takes the highlight colour.
        tree()->selectionModel()->select(
            model()->indexOf({0}), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        const QImage selected = tree()->viewport()->grab().toImage();
        const auto group = tree()->isActiveWindow() ? QPalette::Active : QPalette::Inactive;
        // The highlight colour differs between active and inactive windows, so the palette group
        // is taken from the tree's actual state.
        QCOMPARE(selected.pixelColor(cell), tree()->palette().color(group, QPalette::Highlight));
    }

    void testButtonBuildsTheMenuFromTheTree() {
        openForm();
        buildSample();
        // An edit still open is part of the menu.
        const QModelIndex verbs = model()->indexOf({1});
        tree()->setCurrentIndex(verbs);
        QTest::keyClick(tree(), Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(tree()->indexWidget(verbs));
        QVERIFY(editor);
        // setText changes only the editor; the model still holds "Verbs" until the edit is
        // committed.
        editor->setText("Past");
        // The Test button opens this menu as its drop-down.
        QCOMPARE(m_form->findChild<QPushButton*>("ButtonTest")->menu(), m_form->testMenu());
        emit m_form->testMenu()->aboutToShow();
        // Showing the menu commits the open editor first, so the model now holds "Past".
        QCOMPARE(verbs.data().toString(), QString("Past"));
        const QList<QAction*> top = m_form->testMenu()->actions();
        // One action for each root: Nouns, Past, Adj.
        QCOMPARE(top.size(), 3);
        QCOMPARE(top[1]->text(), QString("Past"));
        QCOMPARE(top[1]->toolTip(), QString("[a-z]+ed"));
        QCOMPARE(top[0]->objectName(), QString("Mnu0"));
        // Nouns has children, so its action carries a submenu holding plural and proper.
        QVERIFY(top[0]->menu());
        QCOMPARE(top[0]->menu()->actions().size(), 2);
        // Built again at the next press, not added to.
        emit m_form->testMenu()->aboutToShow();
        // A second aboutToShow rebuilds the menu, so there are still three top-level actions, not
        // six.
        QCOMPARE(m_form->testMenu()->actions().size(), 3);
    }
};

QTEST_MAIN(FormRegularExpressionAutoFillTest)
#include "FormRegularExpressionAutoFillTest.moc"
