#include <QAbstractItemModelTester>
#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QtTest>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "common/ProgramFolder.h"
#include "common/Prompter.h"
#include "common/Sqlite.h"
#include "concordance/ui/ConcordanceGrid.h"
#include "concordance/ui/ConcordanceLineDelegate.h"
#include "concordance/ui/ConcordanceModel.h"
#include "concordance/ui/HitLineSelection.h"
#include "concordance/ui/MDIMainResultPanel.h"
#include "concordance/ui/NoteDelegate.h"
#include "concordance/ui/ResultFixture.h"
#include "concordance/ui/SortToolBar.h"
#include "shell/DataModule1.h"
#include "support/TempDir.h"

using namespace corvex;
namespace fs = std::filesystem;
using TCol = TConcordanceModel::TColumn;
using Ids = std::vector<std::int64_t>;

// Marks, notes, selection and deletion in the main result panel, driven through the grid, its
// menu and its keys, with the model under QAbstractItemModelTester.
class EditCommandsTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::TTempDir> m_dir;
    std::unique_ptr<TDataModule1> m_dm;
    std::unique_ptr<TScriptedPrompter> m_prompter;
    std::unique_ptr<TMDIMainResultPanel> m_panel;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    int m_changes = 0;

    // Six hits of "cat": lines 1 and 4 are byte-identical (two files with the same text);
    // 1R words: sat, Ate, sat, sat, ate, (none).
    void show(std::vector<testing::TCorpusFile> files = {}) {
        if (files.empty())
            files = {{"a.txt", "the cat sat\r\na cat Ate fish\r\none cat sat alone\r\n"},
                     {"b.txt", "the cat sat\r\nmy cat ate bread\r\nno cat"}};
        testing::buildResult(*m_dm, m_dir->path() / "corpus", files, "cat");
        m_dm->document().cvx().setResultsAvailable(true);
        m_panel =
            std::make_unique<TMDIMainResultPanel>(m_dm->settings(), m_dm->document(), *m_prompter);
        m_panel->setTablesChangedHandler([this] { ++m_changes; });
        m_tester = std::make_unique<QAbstractItemModelTester>(
            m_panel->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_panel->resize(1000, 600);
        m_panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
        m_panel->prepareAfterSearch();
    }
    TConcordanceModel& model() { return *m_panel->model(); }
    QTableView* grid() { return m_panel->grid(); }
    QAction* action(const char* name) { return m_panel->editAction(name); }
    Ids order() {
        Ids ids;
        for (int r = 0; r < model().rowCount(); ++r)
            if (const THitRow* h = model().hit(r)) ids.push_back(h->id);
        return ids;
    }
    Ids tableIds() {
        Ids ids;
        for (const THitRow& r : m_dm->document().hitTable().rows())
            ids.push_back(r.id);
        return ids;
    }
    Ids selectedIds() {
        Ids ids;
        for (int r : m_panel->selectedRows())
            if (const THitRow* h = model().hit(r)) ids.push_back(h->id);
        return ids;
    }
    std::int64_t focusedId() {
        const THitRow* h = model().hit(m_panel->focusedRow());
        return h ? h->id : 0;
    }
    void focus(int row) { grid()->setCurrentIndex(model().index(row, TCol::ColConcordanceLine)); }
    void select(std::vector<int> rows) {
        auto* sm = grid()->selectionModel();
        sm->clearSelection();
        for (int r : rows)
            sm->select(model().index(r, 0),
                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The note editor now open (one closed before may still wait for its deletion).
    TNoteEdit* openEditor() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return grid()->viewport()->findChild<TNoteEdit*>("NoteEditor");
    }
    QPoint cellCenter(int row, int column) {
        return grid()->visualRect(model().index(row, column)).center();
    }
    void drag(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, grid()->viewport()->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(grid()->viewport(), &e);
    }

  private slots:
    void init() {
        m_dir = std::make_unique<test::TTempDir>();
        qputenv("CORVEX_HOME", QByteArray::fromStdString((m_dir->path() / "home").string()));
        fs::create_directories(m_dir->path() / "home");
        m_dm = std::make_unique<TDataModule1>(programFolder());
        m_dm->prepareFolders();
        m_prompter = std::make_unique<TScriptedPrompter>();
        m_changes = 0;
    }
    void cleanup() {
        m_tester.reset();
        m_panel.reset();
        m_dm.reset();
        m_dir.reset();
    }

    void marksPostToTheTableAndCount() {
        show();
        m_panel->findChild<QAction*>("MenuViewMark")->trigger();
        // A click on the check box of row 1.
        QStyleOptionViewItem option;
        option.initFrom(grid());
        option.rect = grid()->visualRect(model().index(1, TCol::ColMark));
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box =
            grid()->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, grid());
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, box.center());
        QCOMPARE(model().index(1, TCol::ColMark).data(Qt::CheckStateRole).toInt(),
                 int(Qt::Checked));
        QCOMPARE(m_panel->statusText(1), QString(" Marked: 1"));
        QCOMPARE(m_changes, 1);
        QVERIFY(m_dm->document().hitTable().rows()[1].mark);

        // In memory (after a sort) a mark goes to the table and the rows alike.
        m_panel->sortToolBar()->keyAction(0, TSortKey::Collocate1R)->trigger();
        const int row = *model().rowOfId(5);
        QVERIFY(
            model().setData(model().index(row, TCol::ColMark), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(m_panel->statusText(1), QString(" Marked: 2"));
        QVERIFY(m_dm->document().hitTable().rows()[4].mark);
        // A group row or the concordance line takes no edit.
        QVERIFY(!(model().flags(model().index(0, TCol::ColConcordanceLine)) & Qt::ItemIsEditable));
        QCOMPARE(m_changes, 2);

        // While a search writes the table, marks and notes take no edits.
        m_panel->refreshWhileSearching();
        QVERIFY(!(model().flags(model().index(0, TCol::ColMark)) & Qt::ItemIsUserCheckable));
        QVERIFY(!model().setMark(0, true));
        m_panel->prepareAfterSearch();
        QVERIFY(model().flags(model().index(0, TCol::ColMark)) & Qt::ItemIsUserCheckable);
    }

    void notesAreEditedInAMemoOfFiftyCharacters() {
        show();
        m_panel->findChild<QAction*>("MenuViewNote")->trigger();
        grid()->setCurrentIndex(model().index(2, TCol::ColNote));
        QTest::keyClick(grid(), Qt::Key_F2);
        auto* editor = openEditor();
        QVERIFY(editor);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->width(), TNoteDelegate::kEditorWidth);
        QTest::keyClicks(editor, QString(60, QChar('n')));
        QCOMPARE(editor->toPlainText().size(), 50);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(m_dm->document().hitTable().rows()[2].userNote, std::string(50, 'n'));
        QCOMPARE(model().index(2, TCol::ColNote).data().toString(), QString(50, 'n'));
        QCOMPARE(m_changes, 1);

        // A note stored with 100 characters shows whole, and the memo neither cuts it nor lets
        // it grow.
        QVERIFY(model().setNote(3, QString(100, 'x')));
        QCOMPARE(model().index(3, TCol::ColNote).data().toString(), QString(100, 'x'));
        grid()->setCurrentIndex(model().index(3, TCol::ColNote));
        QTest::keyClick(grid(), Qt::Key_F2);
        editor = openEditor();
        QVERIFY(editor);
        QTest::keyClicks(editor, "yy");
        QCOMPARE(editor->toPlainText(), QString(100, 'x'));
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(m_dm->document().hitTable().rows()[3].userNote, std::string(100, 'x'));

        // "Note View": every row grows by the preview line.
        const int plain = grid()->verticalHeader()->defaultSectionSize();
        m_panel->findChild<QAction*>("MenuViewNoteView")->trigger();
        QVERIFY(m_panel->noteView());
        QVERIFY(grid()->verticalHeader()->defaultSectionSize() > plain);
        m_panel->setNoteView(false);
        QCOMPARE(grid()->verticalHeader()->defaultSectionSize(), plain);
    }

    // A note typed and left open in its editor is stored before the lines change their order
    // or lose a line: by a key of the menu, an arrow key, a preset, the grouping switch, and
    // both deletions.
    void anOpenNoteIsStoredBeforeTheRowsChange() {
        // Two files of the same text: hits 4, 5, 6 are copies of 1, 2, 3.
        const std::string text = "the cat sat\r\na cat Ate fish\r\none cat sat alone\r\n";
        show({{"a.txt", text}, {"b.txt", text}});
        m_panel->findChild<QAction*>("MenuViewNote")->trigger();
        action("MenuConfirmBeforeDeletion")->trigger();
        auto deleteHit = [&](std::int64_t id, const char* item) {
            grid()->selectionModel()->select(
                model().index(*model().rowOfId(id), 0),
                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            action(item)->trigger();
        };
        const QAction* preset = m_panel->sortToolBar()->presetMenu()->actions().value(0);
        QVERIFY(preset);
        const struct {
            const char* change;
            std::int64_t id;  // the hit whose note is being typed
            std::function<void()> run;
        } cases[] = {
            {"key menu", 2,
             [&] { m_panel->sortToolBar()->keyAction(0, TSortKey::Collocate1R)->trigger(); }},
            {"secondary key menu", 3,
             [&] { m_panel->sortToolBar()->keyAction(1, TSortKey::Collocate1L)->trigger(); }},
            {"arrow key", 2, [&] { QTest::keyClick(grid(), Qt::Key_Right, Qt::ControlModifier); }},
            {"preset", 6, [&] { const_cast<QAction*>(preset)->trigger(); }},
            {"grouping", 2,
             [&] { m_panel->viewMenu()->findChild<QAction*>("MenuViewGrouping")->trigger(); }},
            {"delete selected", 3, [&] { deleteHit(5, "MenuDeleteSelectedLines"); }},
            {"delete duplicates", 1, [&] { action("MenuDeleteDuplicateLines")->trigger(); }},
        };
        int n = 0;
        for (const auto& c : cases) {
            grid()->setCurrentIndex(model().index(*model().rowOfId(c.id), TCol::ColNote));
            QTest::keyClick(grid(), Qt::Key_F2);
            TNoteEdit* editor = openEditor();
            QVERIFY2(editor, c.change);
            const QString note = QStringLiteral("typed %1").arg(++n);
            editor->selectAll();  // over what an earlier case stored
            QTest::keyClicks(editor, note);
            c.run();
            std::string stored;
            for (const THitRow& r : m_dm->document().hitTable().rows())
                if (r.id == c.id) stored = r.userNote;
            QVERIFY2(stored == note.toStdString(), c.change);
            QCOMPARE(model().index(*model().rowOfId(c.id), TCol::ColNote).data().toString(), note);
        }
        QCOMPARE(tableIds(), (Ids{1, 2, 3}));  // 5 deleted, then 4 and 6 as copies
    }

    void selectMarkedAllAndByHeader() {
        show();
        // None marked: nothing stays selected and the focus stays.
        focus(2);
        select({1, 2, 3});
        action("MenuSelectMarkedLines")->trigger();
        QVERIFY(m_panel->selectedRows().empty());
        QCOMPARE(focusedId(), 3);

        model().setMark(1, true);
        model().setMark(3, true);
        action("MenuSelectMarkedLines")->trigger();
        QCOMPARE(selectedIds(), (Ids{2, 4}));
        QCOMPARE(focusedId(), 4);
        QCOMPARE(m_panel->statusText(2), QString(" Selected: 2"));

        // Ctrl+A selects every row; the context view waits while many are selected.
        focus(0);
        const QString context = m_panel->statusText(3);
        QTest::keyClick(grid(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(m_panel->selectedRows().size(), std::size_t(6));
        QCOMPARE(m_panel->statusText(2), QString(" Selected: 6"));
        grid()->selectionModel()->setCurrentIndex(model().index(4, TCol::ColConcordanceLine),
                                                  QItemSelectionModel::NoUpdate);
        QCOMPARE(m_panel->statusText(3), context);

        // A click on the " No" header selects all as well.
        select({});
        QHeaderView* header = grid()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(TCol::ColNo) + 5, 5));
        QCOMPARE(m_panel->selectedRows().size(), std::size_t(6));
    }

    void draggingSelectsARangeAndExtendsPastTheEdge() {
        show();
        focus(1);
        drag(QEvent::MouseButtonPress, cellCenter(1, TCol::ColConcordanceLine), Qt::LeftButton);
        drag(QEvent::MouseMove, cellCenter(3, TCol::ColConcordanceLine), Qt::LeftButton);
        QCOMPARE(selectedIds(), (Ids{2, 3, 4}));
        QCOMPARE(focusedId(), 4);
        // Below the rows' area: one row further per move.
        const QPoint below(cellCenter(0, TCol::ColConcordanceLine).x(),
                           grid()->viewport()->height() + 10);
        drag(QEvent::MouseMove, below, Qt::LeftButton);
        QCOMPARE(selectedIds(), (Ids{2, 3, 4, 5}));
        drag(QEvent::MouseMove, below, Qt::LeftButton);
        QCOMPARE(focusedId(), 6);
        // Back above the anchor: the rows below it are unselected again.
        drag(QEvent::MouseMove, cellCenter(0, TCol::ColConcordanceLine), Qt::LeftButton);
        QCOMPARE(selectedIds(), (Ids{1, 2}));
        drag(QEvent::MouseButtonRelease, cellCenter(0, TCol::ColConcordanceLine), Qt::NoButton);
    }

    void deleteSelectedLinesAsksAndRefocuses() {
        show();
        m_dm->document().documentInfo().setEntry("Search Result", "Number of Lines", "6");
        // "No" keeps everything.
        focus(1);
        select({1, 2});
        m_prompter->pushAnswer(TAnswer::No);
        QTest::keyClick(grid(), Qt::Key_Delete);
        QCOMPARE(m_prompter->asked().back().text, std::string("Are you sure?"));
        QCOMPARE(tableIds(), (Ids{1, 2, 3, 4, 5, 6}));
        QCOMPARE(m_changes, 0);

        // "Yes": gone from the table and the grid; the first unselected row after them is
        // focused; Number of Lines follows.
        m_prompter->pushAnswer(TAnswer::Yes);
        action("MenuDeleteSelectedLines")->trigger();
        QCOMPARE(tableIds(), (Ids{1, 4, 5, 6}));
        QCOMPARE(order(), (Ids{1, 4, 5, 6}));
        QCOMPARE(focusedId(), 4);
        QCOMPARE(m_dm->document().documentInfo().entryValue("Search Result", "Number of Lines"),
                 std::string("4"));
        QCOMPARE(m_panel->statusText(0), QString(" Line: 4"));
        QCOMPARE(m_changes, 1);

        // Without the confirmation; the last rows: the focus goes to the first row.
        action("MenuConfirmBeforeDeletion")->trigger();
        QVERIFY(!m_panel->confirmBeforeDeletion());
        m_prompter->clearAsked();
        focus(2);
        select({2, 3});
        QTest::keyClick(grid(), Qt::Key_Delete);
        QVERIFY(m_prompter->asked().empty());
        QCOMPARE(order(), (Ids{1, 4}));
        QCOMPARE(focusedId(), 1);

        // In memory after a sort: the order stays sorted without the deleted hit.
        model().setMark(1, true);
        m_panel->sortToolBar()->keyAction(0, TSortKey::Mark)->trigger();
        QCOMPARE(order(), (Ids{4, 1}));  // marked first
        select({0});
        focus(0);
        QTest::keyClick(grid(), Qt::Key_Delete);
        QCOMPARE(order(), (Ids{1}));
        QCOMPARE(m_panel->statusText(0), QString(" Line: 1/1"));
    }

    // A deletion that deletes nothing (only group rows chosen, or a table that refuses) leaves
    // the lines in their sorted order and the document unchanged.
    void aDeletionThatDeletesNothingChangesNothing() {
        show();
        m_dm->document().documentInfo().setEntry("Search Result", "Number of Lines", "6");
        m_panel->sortToolBar()->keyAction(0, TSortKey::Collocate1R)->trigger();
        const Ids sorted = order();
        QVERIFY(sorted != (Ids{1, 2, 3, 4, 5, 6}));

        // Grouped by keyword distance, only the group row selected: no question, no deletion.
        m_panel->viewMenu()->findChild<QAction*>("MenuViewGrouping")->trigger();
        QVERIFY(model().isGroupRow(0));
        select({0});
        action("MenuDeleteSelectedLines")->trigger();
        QVERIFY(m_prompter->asked().empty());
        QCOMPARE(tableIds(), (Ids{1, 2, 3, 4, 5, 6}));
        QCOMPARE(m_changes, 0);
        m_panel->viewMenu()->findChild<QAction*>("MenuViewGrouping")->trigger();
        QCOMPARE(order(), sorted);

        // The table refuses the deletion (another connection holds it, until the table's wait
        // for it runs out): its message, and nothing else happens. (A trigger cannot stand in:
        // the hit table runs none.)
        {
            TSqliteDb other(m_dm->document().runFolder().runFolder() / THitTable::kFileName,
                            TSqliteDb::TOpen::ReadWrite);
            other.exec("BEGIN EXCLUSIVE");
            select({1, 2});
            m_prompter->pushAnswer(TAnswer::Yes);
            action("MenuDeleteSelectedLines")->trigger();
            other.exec("ROLLBACK");
        }
        QCOMPARE(m_prompter->asked().size(), std::size_t(2));
        QVERIFY(m_prompter->asked().back().text.find("database is locked") != std::string::npos);
        QCOMPARE(tableIds(), (Ids{1, 2, 3, 4, 5, 6}));
        QCOMPARE(order(), sorted);
        QCOMPARE(m_changes, 0);
        QCOMPARE(m_dm->document().documentInfo().entryValue("Search Result", "Number of Lines"),
                 std::string("6"));
    }

    void editsFromAnotherPanelReachTheTableAndTheGrid() {
        show();
        m_panel->sortToolBar()->keyAction(0, TSortKey::Collocate1R)->trigger();
        focus(*model().rowOfId(4));
        QVERIFY(m_panel->setHitMark(3, true));
        QCOMPARE(m_panel->statusText(1), QString(" Marked: 1"));
        QCOMPARE(model().index(*model().rowOfId(3), TCol::ColMark).data(Qt::CheckStateRole).toInt(),
                 int(Qt::Checked));
        QVERIFY(m_panel->setHitNote(2, "seen"));
        QCOMPARE(model().index(*model().rowOfId(2), TCol::ColNote).data().toString(),
                 QString("seen"));
        QCOMPARE(m_dm->document().hitTable().rows()[1].userNote, std::string("seen"));
        m_panel->deleteHits({1, 3});
        QCOMPARE(tableIds(), (Ids{2, 4, 5, 6}));
        QCOMPARE(order(), (Ids{6, 2, 5, 4}));  // still by 1R: "", Ate/ate, sat
        QCOMPARE(focusedId(), 4);
        QCOMPARE(m_panel->statusText(1), QString(" Marked: 0"));
        QCOMPARE(m_dm->document().documentInfo().entryValue("Search Result", "Number of Lines"),
                 std::string("4"));
        QCOMPARE(m_changes, 3);
    }

    // Moving with the keyboard selects only the line moved to, Ctrl held or not; Shift
    // extends. Delete then removes that one line.
    void keyboardMovesSelectOnlyTheLineMovedTo() {
        show();
        m_panel->setConfirmBeforeDeletion(false);
        focus(2);
        select({1, 2, 3});
        const struct {
            int key;
            Qt::KeyboardModifiers modifiers;
            Ids selected;
            std::int64_t focused;
        } moves[] = {
            {Qt::Key_Home, Qt::ControlModifier, {1}, 1},
            {Qt::Key_End, Qt::ControlModifier, {6}, 6},
            {Qt::Key_Up, Qt::ShiftModifier, {5, 6}, 5},
            {Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier, {1, 2, 3, 4, 5, 6}, 1},
            {Qt::Key_Down, Qt::NoModifier, {2}, 2},
            {Qt::Key_Home, Qt::ControlModifier, {1}, 1},
        };
        for (const auto& m : moves) {
            QTest::keyClick(grid(), static_cast<Qt::Key>(m.key), m.modifiers);
            QCOMPARE(selectedIds(), m.selected);
            QCOMPARE(focusedId(), m.focused);
        }
        QTest::keyClick(grid(), Qt::Key_Delete);
        QCOMPARE(tableIds(), (Ids{2, 3, 4, 5, 6}));
    }

    // Several lines replaced by one (a click, a line shown from another window): the line
    // panel and the file and line panel follow the line focused then.
    void theLinePanelsFollowTheLineThatEndsAMultiSelection() {
        show();
        m_panel->sortToolBar()->keyAction(0, TSortKey::Collocate1R)->trigger();
        focus(0);
        select({0, 1, 2});
        const int row = 4;
        const THitRow* hit = model().hit(row);
        QVERIFY(hit);
        const QString file =
            QString::fromStdString(fs::path(model().filePath(hit->fileId)).filename().string());
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          cellCenter(row, TCol::ColConcordanceLine));
        QCOMPARE(selectedIds(), (Ids{hit->id}));
        QCOMPARE(m_panel->statusText(0), QString(" Line: 5/6"));
        QVERIFY(m_panel->statusText(3).contains(file));
        QVERIFY(m_panel->statusText(3).contains(QString("(%1)").arg(hit->lineNo)));

        // A line shown from another window (the dispersion plot shows one by its ID).
        select({0, 1, 2, 3});
        const THitRow* other = model().hit(1);
        const std::int64_t otherId = other->id;
        const std::int64_t otherLine = other->lineNo;
        QVERIFY(showHitLine(*m_panel, otherId));
        QCOMPARE(selectedIds(), (Ids{otherId}));
        QCOMPARE(m_panel->statusText(0), QString(" Line: 2/6"));
        QVERIFY(m_panel->statusText(3).contains(QString("(%1)").arg(otherLine)));
    }

    // Every deletion of the open result (selected lines, duplicates, lines deleted from the
    // query result panel) is undone newest first: the lines come back with their IDs, marks and
    // notes where the sort keys put them, and the counts follow; with nothing left to undo the
    // item is closed.
    void undoDeleteTakesBackEveryDeletionNewestFirst() {
        // Line 3 is line 1 again (the same text in two files).
        show({{"a.txt", "the cat sat\r\n"},
              {"b.txt", "a cat ate\r\n"},
              {"c.txt", "the cat sat\r\n"},
              {"d.txt", "my cat ran\r\n"},
              {"e.txt", "one cat sat\r\n"},
              {"f.txt", "no cat\r\n"}});
        m_dm->document().documentInfo().setEntry("Search Result", "Number of Lines", "6");
        m_panel->setConfirmBeforeDeletion(false);
        QVERIFY(model().setMark(*model().rowOfId(2), true));
        QVERIFY(model().setNote(*model().rowOfId(4), QStringLiteral("keep me")));
        m_panel->sortToolBar()->keyAction(0, TSortKey::Collocate1R)->trigger();
        const Ids sorted = order();
        QAction* undo = action("MenuUndoDelete");
        QVERIFY(undo);
        emit m_panel->editMenu()->aboutToShow();
        QVERIFY(!undo->isEnabled());

        focus(*model().rowOfId(2));
        select({*model().rowOfId(2), *model().rowOfId(4)});
        QTest::keyClick(grid(), Qt::Key_Delete);
        action("MenuDeleteDuplicateLines")->trigger();  // line 3
        m_panel->deleteHits({5});
        QCOMPARE(tableIds(), (Ids{1, 6}));
        QCOMPARE(m_panel->statusText(1), QString(" Marked: 0"));
        const int changes = m_changes;
        emit m_panel->editMenu()->aboutToShow();
        QVERIFY(undo->isEnabled());

        const struct {
            Ids table;
            std::int64_t focused;
        } steps[] = {{{1, 5, 6}, 5}, {{1, 3, 5, 6}, 3}, {{1, 2, 3, 4, 5, 6}, 0}};
        for (const auto& step : steps) {
            QTest::keyClick(grid(), Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(tableIds(), step.table);
            Ids expected;
            for (std::int64_t id : sorted)
                if (std::find(step.table.begin(), step.table.end(), id) != step.table.end())
                    expected.push_back(id);
            QCOMPARE(order(), expected);
            if (step.focused != 0) QCOMPARE(focusedId(), step.focused);
            QCOMPARE(m_dm->document().documentInfo().entryValue("Search Result", "Number of Lines"),
                     std::to_string(step.table.size()));
        }
        // The first line of the oldest step (2 or 4, whichever the sort puts first) is focused.
        QVERIFY(focusedId() == 2 || focusedId() == 4);
        QCOMPARE(m_panel->statusText(1), QString(" Marked: 1"));
        QCOMPARE(model().index(*model().rowOfId(2), TCol::ColMark).data(Qt::CheckStateRole).toInt(),
                 int(Qt::Checked));
        QCOMPARE(model().index(*model().rowOfId(4), TCol::ColNote).data().toString(),
                 QString("keep me"));
        QCOMPARE(m_panel->statusText(0).endsWith("/6"), true);
        QCOMPARE(m_changes, changes + 3);
        emit m_panel->editMenu()->aboutToShow();
        QVERIFY(!undo->isEnabled());
        QTest::keyClick(grid(), Qt::Key_Z, Qt::ControlModifier);  // nothing left: nothing moves
        QCOMPARE(order(), sorted);
    }

    // Before the first sort the grid reads the table as it goes: an undo shows the lines back
    // in record order.
    void undoDeleteBeforeTheFirstSort() {
        show();
        m_panel->setConfirmBeforeDeletion(false);
        QVERIFY(!model().inMemory());
        focus(1);
        select({1, 2});
        QTest::keyClick(grid(), Qt::Key_Delete);
        QCOMPARE(order(), (Ids{1, 4, 5, 6}));
        m_panel->undoDelete();
        QCOMPARE(order(), (Ids{1, 2, 3, 4, 5, 6}));
        QCOMPARE(m_panel->statusText(0), QString(" Line: 6"));
    }

    void deleteDuplicatesKeepsTheLowestIdAndTheKeys() {
        show({{"a.txt", "X cat\r\n"},
              {"b.txt", "x cat\r\n"},
              {"c.txt", "X cat\r\n"},
              {"d.txt", "the cat sat\r\n"},
              {"e.txt", "the cat sat\r\n"}});
        m_panel->sortToolBar()->keyAction(0, TSortKey::Collocate1L)->trigger();
        const Ids sorted = order();
        m_prompter->pushAnswer(TAnswer::Yes);
        action("MenuDeleteDuplicateLines")->trigger();
        // Every byte-identical copy but the first goes: of "X", "x", "X" (one tie of the folded
        // collation) the second "X", and the later of the two lines of d.txt and e.txt.
        QCOMPARE(tableIds(), (Ids{1, 2, 4}));
        // The keys are those of before, and the lines sorted by them.
        QCOMPARE(m_panel->sortKeys().key(0), TSortKey::Collocate1L);
        Ids expected;
        for (std::int64_t id : sorted)
            if (id != 3 && id != 5) expected.push_back(id);
        QCOMPARE(order(), expected);
        QCOMPARE(m_changes, 1);
        QCOMPARE(m_dm->document().documentInfo().entryValue("Search Result", "Number of Lines"),
                 std::string("3"));
    }
};

QTEST_MAIN(EditCommandsTest)
#include "EditCommandsTest.moc"
