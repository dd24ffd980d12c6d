/*
 * Drives the concept dictionary editor window with real key presses, mouse clicks and menu
 * actions, and checks both what the window shows and what reaches the table. Each test seeds a
 * table in a new temporary folder, named in CORVEX_HOME, and then opens the window, which reads
 * that table. stored() and storedCount() open a second table on the same folder to see what was
 * written. A scripted prompter answers yes/no questions and file choosers from queues and records
 * each message, so tests check error and confirmation texts through it.
 */
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextCursor>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

#include <memory>

#include "common/Prompter.h"
#include "search/ConceptTable.h"
#include "semlist/ui/SemlistWindow.h"
#include "support/TempDir.h"

using namespace corvex;

namespace {

// Counts ToolTip events reaching the widget it is installed on. It returns false, so the event
// goes on to the widget.
struct TToolTipCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::ToolTip) ++count;
        return false;
    }
};

}  // namespace

class SemlistWindowTest : public QObject {
    Q_OBJECT

  private:
    // The window is built with a reference to the prompter, so cleanup() destroys the window
    // first.
    std::unique_ptr<test::TTempDir> m_dir;
    std::unique_ptr<TScriptedPrompter> m_prompter;
    std::unique_ptr<TSemlistWindow> m_window;

    // The table is a local and is destroyed before the window opens the same folder.
    void seed(const std::vector<TConcept>& concepts) {
        TConceptTable table;
        table.open(m_dir->path());
        for (const auto& c : concepts)
            table.insert(c);
    }
    // bird, cat and dog, in two groups.
    void openWithAnimals() {
        seed({{"cat", "mammal", "cat\r\ncats"},
              {"bird", "avian", "bird\r\nbirds"},
              {"dog", "mammal", "dog\r\ndogs"}});
        openWindow();
    }
    void openWindow() {
        // Waiting for exposure makes sure the key and mouse events that follow reach a visible
        // window.
        m_window = std::make_unique<TSemlistWindow>(*m_prompter);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // A new table on each call reads what has been written, not what the window holds.
    std::optional<TConcept> stored(const std::string& name) {
        TConceptTable table;
        table.open(m_dir->path());
        return table.find(name);
    }
    std::int64_t storedCount() {
        TConceptTable table;
        table.open(m_dir->path());
        return table.count();
    }

    template <class T>
    T* child(const char* name) {
        // Searches all of the window's descendants by object name; qFatal ends the run instead of
        // returning null.
        T* w = m_window->findChild<T*>(name);
        if (!w) qFatal("no child %s", name);
        return w;
    }
    QString label() { return child<QLabel>("LabelRecord")->text(); }
    QLineEdit* nameEdit() { return child<QLineEdit>("EditConceptName"); }
    QComboBox* groupBox() { return child<QComboBox>("ComboBoxGroupName"); }
    QPlainTextEdit* members() { return child<QPlainTextEdit>("MemoMembers"); }
    QLineEdit* searchEdit() { return child<QLineEdit>("EditIncSearch"); }
    QToolButton* navButton(const char* name) { return child<QToolButton>(name); }
    void trigger(const char* action) { child<QAction>(action)->trigger(); }
    // Gives an empty string when nothing was asked, so comparisons fail plainly instead of reading
    // past an empty list.
    QString lastAsked() {
        const auto& asked = m_prompter->asked();
        return asked.empty() ? QString() : QString::fromStdString(asked.back().text);
    }

  private slots:
    void init() {
        m_dir = std::make_unique<test::TTempDir>();
        // CORVEX_HOME is set before any window is made; the window's table file and the ini file
        // read in a later test both sit in this folder.
        qputenv("CORVEX_HOME", QByteArray::fromStdString(m_dir->path().string()));
        m_prompter = std::make_unique<TScriptedPrompter>();
    }
    // Destroys the window before the prompter it refers to, and the folder last.
    void cleanup() {
        m_window.reset();
        m_prompter.reset();
        m_dir.reset();
    }

    void startsOnTheFirstRecordWithTheGroupList() {
        openWithAnimals();
        QCOMPARE(m_window->windowTitle(), QString("corvex Concept Dictionary Editor"));
        QCOMPARE(label(), QString("1/3"));
        QCOMPARE(nameEdit()->text(), QString("bird"));
        QCOMPARE(groupBox()->currentText(), QString("avian"));
        QCOMPARE(members()->toPlainText(), QString("bird\nbirds"));
        // The group list holds each group once, sorted: three records give two groups.
        QCOMPARE(groupBox()->count(), 2);
        QCOMPARE(groupBox()->itemText(0), QString("avian"));
        QCOMPARE(groupBox()->itemText(1), QString("mammal"));
        // Opening the window leaves the table file cptdic.dat in the folder.
        QVERIFY(std::filesystem::exists(m_dir->path() / "cptdic.dat"));
    }

    void keysAndButtonsMoveThroughTheRecords() {
        openWithAnimals();
        struct {
            int key;
            const char* label;
            const char* name;
        } steps[] = {
            {Qt::Key_End, "3/3", "dog"},   {Qt::Key_PageUp, "2/3", "cat"},
            {Qt::Key_Home, "1/3", "bird"}, {Qt::Key_PageDown, "2/3", "cat"},
            {Qt::Key_F4, "3/3", "dog"},    {Qt::Key_PageDown, "3/3", "dog"},
            {Qt::Key_F1, "1/3", "bird"},   {Qt::Key_PageUp, "1/3", "bird"},
            {Qt::Key_F3, "2/3", "cat"},    {Qt::Key_F2, "1/3", "bird"},
        };
        // The window takes the keys even from a text box that would use them itself.
        for (const auto& s : steps) {
            // Home and F1 go to the first record, PageUp and F2 to the prior one, PageDown and F3
            // to the next, and End and F4 to the last. A move past either end stays put.
            QTest::keyClick(members(), static_cast<Qt::Key>(s.key));
            QCOMPARE(label(), QString(s.label));
            QCOMPARE(nameEdit()->text(), QString(s.name));
        }
        // On the first record, First and Prior are off; Post is off because nothing is pending.
        QVERIFY(!navButton("nbFirst")->isEnabled());
        QVERIFY(!navButton("nbPrior")->isEnabled());
        QVERIFY(!navButton("nbPost")->isEnabled());
        QTest::mouseClick(navButton("nbLast"), Qt::LeftButton);
        QCOMPARE(label(), QString("3/3"));
        QVERIFY(!navButton("nbNext")->isEnabled());
        QTest::mouseClick(navButton("nbPrior"), Qt::LeftButton);
        QCOMPARE(nameEdit()->text(), QString("cat"));
        QTest::mouseClick(navButton("nbFirst"), Qt::LeftButton);
        QCOMPARE(nameEdit()->text(), QString("bird"));
        QTest::mouseClick(navButton("nbNext"), Qt::LeftButton);
        QCOMPARE(label(), QString("2/3"));
    }

    void navigatorHints() {
        openWithAnimals();
        const char* names[] = {"nbFirst",  "nbPrior", "nbNext", "nbLast",   "nbInsert",
                               "nbDelete", "nbEdit",  "nbPost", "nbCancel", "nbRefresh"};
        const char* hints[] = {"First [Home] [F1]",
                               "Prior [PageUp] [F2]",
                               "Next [PageDown] [F3]",
                               "Last [End] [F4]",
                               "Append [Insert] [F5]",
                               "Delete [Delete] [F6]",
                               "Edit",
                               "Post",
                               "Cancel [Esc]",
                               "Refresh"};
        // Every navigator button has a hint; only Edit, Post and Refresh name no key.
        for (int i = 0; i < 10; ++i)
            QCOMPARE(navButton(names[i])->toolTip(), QString(hints[i]));
        QCOMPARE(nameEdit()->toolTip(), QString("Input Concept Name here."));
        QCOMPARE(groupBox()->toolTip(), QString("Group Name is optional."));
        QCOMPARE(members()->toolTip(),
                 QString("Input Members Here. Each member is divided by Return Key."));
        QCOMPARE(searchEdit()->toolTip(), QString("Search Concept Name."));
    }

    void appendTypeAndPost() {
        openWithAnimals();
        // F5 appends from any control. While the record is being inserted, the search box is off
        // and Post is on.
        QTest::keyClick(nameEdit(), Qt::Key_F5);
        QCOMPARE(label(), QString("New/3"));
        QVERIFY(nameEdit()->text().isEmpty());
        QVERIFY(members()->toPlainText().isEmpty());
        QVERIFY(!searchEdit()->isEnabled());
        QVERIFY(navButton("nbPost")->isEnabled());

        QTest::keyClicks(nameEdit(), "cow");
        // Typing "mam" completes to "mammal" with the added "mal" selected, so further typing
        // replaces it.
        QTest::keyClicks(groupBox()->lineEdit(), "mam");
        QCOMPARE(groupBox()->currentText(), QString("mammal"));
        QCOMPARE(groupBox()->lineEdit()->selectedText(), QString("mal"));
        QTest::keyClicks(members(), "cow");
        QTest::keyClick(members(), Qt::Key_Return);
        QTest::keyClicks(members(), "cows");
        QTest::keyClick(members(), Qt::Key_Return);
        // The two closing Returns leave empty lines, which the post trims away, so the stored
        // members are "cow\r\ncows".
        QTest::keyClick(members(), Qt::Key_Return);
        QTest::mouseClick(navButton("nbPost"), Qt::LeftButton);

        // cow sorts third of four.
        QCOMPARE(label(), QString("3/4"));
        QVERIFY(searchEdit()->isEnabled());
        QCOMPARE(members()->toPlainText(), QString("cow\ncows"));
        auto cow = stored("cow");
        QVERIFY(cow);
        QCOMPARE(QString::fromStdString(cow->groupName), QString("mammal"));
        QCOMPARE(QString::fromStdString(cow->members), QString("cow\r\ncows"));
    }

    void groupCompletionStopsAfterBackspace() {
        openWithAnimals();
        QLineEdit* edit = groupBox()->lineEdit();
        edit->clear();
        QTest::keyClicks(edit, "MA");  // completed case-insensitively, shown as the group is
        QCOMPARE(edit->text(), QString("mammal"));
        QCOMPARE(edit->selectedText(), QString("mmal"));
        QTest::keyClick(edit, Qt::Key_Backspace);  // removes the completed part
        QCOMPARE(edit->text(), QString("ma"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QString("m"));
        // Once Backspace has been used, completion stays off, so "x" after "m" gives "mx" rather
        // than a group.
        QTest::keyClicks(edit, "x");
        QCOMPARE(edit->text(), QString("mx"));
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_F2);  // posts on the way (already at the first record)
        QCOMPARE(QString::fromStdString(stored("bird")->groupName), QString("mx"));
        // The group list follows: "avian" is gone, "mx" is new.
        QCOMPARE(groupBox()->count(), 2);
        // bird now carries "mx", which sorts after "mammal".
        QCOMPARE(groupBox()->itemText(1), QString("mx"));
    }

    void escCancelsAnInsert() {
        openWithAnimals();
        // The test moves to cat, starts an insert and types into it. Esc then returns to cat at
        // 2/3 and stores nothing.
        QTest::keyClick(nameEdit(), Qt::Key_PageDown);
        QTest::keyClick(nameEdit(), Qt::Key_Insert);
        QTest::keyClicks(nameEdit(), "cow");
        QCOMPARE(label(), QString("New/3"));
        QTest::keyClick(nameEdit(), Qt::Key_Escape);
        QCOMPARE(label(), QString("2/3"));
        QCOMPARE(nameEdit()->text(), QString("cat"));
        QVERIFY(searchEdit()->isEnabled());
        QCOMPARE(storedCount(), 3);
    }

    void typingEditsAndMovingAwayPosts() {
        openWithAnimals();
        QTest::keyClicks(members(), "fowl");
        QTest::keyClick(members(), Qt::Key_Return);
        QCOMPARE(m_window->dataSet().state(), TDataSetState::Edit);
        QVERIFY(searchEdit()->isEnabled());  // only the navigator's Insert and Edit lock it
        // The text was typed at the start of the box, so PageDown posts "fowl" as the first member
        // line.
        QTest::keyClick(members(), Qt::Key_PageDown);
        QCOMPARE(label(), QString("2/3"));
        QCOMPARE(QString::fromStdString(stored("bird")->members), QString("fowl\r\nbird\r\nbirds"));
    }

    void deleteAsksFirst() {
        openWithAnimals();
        QTest::keyClick(nameEdit(), Qt::Key_PageDown);
        // The queued No keeps the record, and the question is "Delete record?".
        m_prompter->pushAnswer(TAnswer::No);
        QTest::keyClick(nameEdit(), Qt::Key_Delete);
        QCOMPARE(lastAsked(), QString("Delete record?"));
        QCOMPARE(storedCount(), 3);
        QCOMPARE(nameEdit()->text(), QString("cat"));

        m_prompter->pushAnswer(TAnswer::Yes);
        // F6 deletes like the Delete key. Once cat at 2/3 is gone, dog becomes 2/2.
        QTest::keyClick(nameEdit(), Qt::Key_F6);
        QCOMPARE(storedCount(), 2);
        QVERIFY(!stored("cat"));
        QCOMPARE(label(), QString("2/2"));
        QCOMPARE(nameEdit()->text(), QString("dog"));

        m_prompter->pushAnswer(TAnswer::Yes);
        QTest::mouseClick(navButton("nbDelete"), Qt::LeftButton);
        QCOMPARE(label(), QString("1/1"));
        QCOMPARE(groupBox()->count(), 1);  // the group of the last mammal went with it
    }

    void duplicateNameKeepsTheRecordInEdit() {
        openWithAnimals();
        // Selecting all and typing replaces the name. Posting a name that is taken shows the
        // duplicate-name message and keeps Edit at 1/3.
        nameEdit()->selectAll();
        QTest::keyClicks(nameEdit(), "cat");
        QTest::mouseClick(navButton("nbPost"), Qt::LeftButton);
        QCOMPARE(lastAsked(), QString("同一のコンセプト名が使われています"));
        QCOMPARE(m_window->dataSet().state(), TDataSetState::Edit);
        QCOMPARE(nameEdit()->text(), QString("cat"));
        QCOMPARE(label(), QString("1/3"));

        m_prompter->clearAsked();
        QTest::keyClick(nameEdit(), Qt::Key_PageDown);  // the move posts, fails and stays
        QCOMPARE(lastAsked(), QString("同一のコンセプト名が使われています"));
        QCOMPARE(label(), QString("1/3"));
        QCOMPARE(nameEdit()->text(), QString("cat"));

        // Esc cancels the failed edit and shows bird again, which was never changed in the table.
        QTest::keyClick(nameEdit(), Qt::Key_Escape);
        QCOMPARE(nameEdit()->text(), QString("bird"));
        QVERIFY(stored("bird"));
    }

    void incrementalSearch() {
        openWithAnimals();
        // The search box moves to the nearest name as locateNearest does. "c" finds cat, "cb"
        // finds dog and "a" finds bird at 1/3. "zebra", past every name, goes to the last record.
        QTest::keyClicks(searchEdit(), "c");
        QCOMPARE(nameEdit()->text(), QString("cat"));
        QTest::keyClicks(searchEdit(), "b");  // "cb" comes after "cat"
        QCOMPARE(nameEdit()->text(), QString("dog"));
        searchEdit()->clear();  // an empty box moves nothing
        QCOMPARE(nameEdit()->text(), QString("dog"));
        QTest::keyClicks(searchEdit(), "a");
        QCOMPARE(label(), QString("1/3"));
        searchEdit()->clear();
        QTest::keyClicks(searchEdit(), "zebra");
        QCOMPARE(label(), QString("3/3"));

        // The navigator's Edit and Insert turn the search box off until Cancel or Post. The new
        // "ant" sorts first, at 1/4.
        QTest::mouseClick(navButton("nbEdit"), Qt::LeftButton);
        QVERIFY(!searchEdit()->isEnabled());
        QTest::mouseClick(navButton("nbCancel"), Qt::LeftButton);
        QVERIFY(searchEdit()->isEnabled());
        QTest::mouseClick(navButton("nbInsert"), Qt::LeftButton);
        QVERIFY(!searchEdit()->isEnabled());
        QTest::keyClicks(nameEdit(), "ant");
        QTest::keyClicks(members(), "ant");
        QTest::mouseClick(navButton("nbPost"), Qt::LeftButton);
        QVERIFY(searchEdit()->isEnabled());
        QCOMPARE(label(), QString("1/4"));
    }

    void importThroughThePrompter() {
        openWithAnimals();
        QTest::keyClick(nameEdit(), Qt::Key_End);
        auto file = m_dir->write("in.txt",
                                 "@cat\r\nkitten\r\n"  // exists: left as it is
                                 "@colour\r\n$adjective\r\nred\r\n\x82\xa0\r\ngreen\r\n"
                                 "@empty\r\n"
                                 "@ant\r\nant\r\nants\r\n");
        // The file names four concepts. cat exists, so it is skipped; "empty" has no member;
        // colour and ant are new. colour's member line that starts with 0x82 is dropped.
        m_prompter->pushFileName(file.string());
        trigger("MenuImport");
        QCOMPARE(QString::fromStdString(m_prompter->asked().front().caption),
                 QString("Import Concept Dictionary Text File"));
        // The message reports the two concepts added. The window ends on ant at 1/5, and the added
        // group "adjective" brings the group list to three.
        QCOMPARE(lastAsked(), QString("2件追加しました"));
        QCOMPARE(label(), QString("1/5"));
        QCOMPARE(nameEdit()->text(), QString("ant"));
        QCOMPARE(groupBox()->count(), 3);
        QCOMPARE(QString::fromStdString(stored("colour")->members), QString("red\r\ngreen"));
        QCOMPARE(QString::fromStdString(stored("cat")->members), QString("cat\r\ncats"));

        m_prompter->clearAsked();
        // No file name is queued, so the chooser returns nothing. Its caption is the only thing
        // asked.
        trigger("MenuImport");  // cancelled chooser: nothing happens
        QCOMPARE(int(m_prompter->asked().size()), 1);
        QCOMPARE(storedCount(), 5);

        m_prompter->pushFileName((m_dir->path() / "missing.txt").string());
        trigger("MenuImport");
        // The error for a missing file names that file.
        QVERIFY(lastAsked().contains("missing.txt"));
    }

    void exportThroughThePrompter() {
        openWithAnimals();
        QTest::keyClick(nameEdit(), Qt::Key_PageDown);
        auto file = m_dir->path() / "out.txt";
        m_prompter->pushFileName(file.string());
        trigger("MenuExport");
        QCOMPARE(QString::fromStdString(m_prompter->asked().front().caption),
                 QString("Export Concept Dictionary"));
        // Exporting leaves the window on the same record.
        QCOMPARE(label(), QString("2/3"));
        std::string text = test::readFile(file);
        QVERIFY(
            text.starts_with("********** corvex Concept Dictionary Text File **********\r\n"
                             "** Record Count:  3\r\n** Time Exported: "));
        QVERIFY(text.find("@bird\r\n$avian\r\nbird\r\nbirds\r\n--------------------\r\n@cat\r\n") !=
                std::string::npos);
        QVERIFY(text.ends_with("--------------------\r\n{END OF RECORD}\r\n"));
    }

    void deleteAllRecords() {
        openWithAnimals();
        // Delete All asks "Are you sure?" first. No keeps every row; Yes empties the table and the
        // group list and turns Delete off.
        m_prompter->pushAnswer(TAnswer::No);
        trigger("MenuDeleteAll");
        QCOMPARE(lastAsked(), QString("Are you sure?"));
        QCOMPARE(storedCount(), 3);
        m_prompter->pushAnswer(TAnswer::Yes);
        trigger("MenuDeleteAll");
        QCOMPARE(storedCount(), 0);
        QCOMPARE(label(), QString("0/0"));
        QVERIFY(nameEdit()->text().isEmpty());
        QCOMPARE(groupBox()->count(), 0);
        QVERIFY(!navButton("nbDelete")->isEnabled());

        // Typing into an empty dictionary starts a new record.
        QTest::keyClicks(nameEdit(), "x");
        // Typing into the empty table starts an insert, labelled "New/0".
        QCOMPARE(label(), QString("New/0"));
        QTest::keyClicks(members(), "y");
        // Home posts the new record, which becomes 1/1.
        QTest::keyClick(members(), Qt::Key_Home);
        QCOMPARE(label(), QString("1/1"));
    }

    void japaneseTextIsStoredAsShiftJis() {
        // The seeded name and members are Shift-JIS bytes, so the window decodes them as Japanese.
        seed({{"\x94\x4c", "", "\x8e\x4f\x96\xd1"}});  // 猫 / 三毛
        openWindow();
        QCOMPARE(nameEdit()->text(), QString::fromUtf8("猫"));
        QCOMPARE(members()->toPlainText(), QString::fromUtf8("三毛"));
        QTest::keyClick(nameEdit(), Qt::Key_F5);
        // No key types a kanji: put it in, then type after it so that the whole text counts.
        nameEdit()->insert(QString::fromUtf8("犬"));
        QTest::keyClicks(nameEdit(), "2");
        // The second line holds é, which code page 932 lacks, so that line is stored in Latin-1.
        members()->insertPlainText(QString::fromUtf8("柴\ncaf\u00e9"));
        QTest::mouseClick(navButton("nbPost"), Qt::LeftButton);
        QCOMPARE(nameEdit()->text(), QString::fromUtf8("犬2"));
        // The name is looked up by the stored Shift-JIS bytes of the typed text.
        auto dog = stored(
            "\x8c\xa2"
            "2");
        QVERIFY(dog);
        // A member line code page 932 cannot hold keeps its letters (in Latin-1).
        QCOMPARE(QByteArray::fromStdString(dog->members), QByteArray("\x8e\xc4\r\ncaf\xe9"));
    }

    void latin1ConceptsRoundTripUntouched() {
        // élan and île in Latin-1 beside a Japanese concept: the table reads as Shift-JIS, and
        // 0xEE 0x6C is a code page 932 character that would be stored back as other bytes.
        seed({{"\xe9lan", "", "\xe9lan\r\n\xeele"},
              {"\x94\x4c", "\x93\xae\x95\xa8", "\x94\x4c"}});  // 猫, 動物
        openWindow();
        QCOMPARE(m_window->conceptText().shown(), TTextEncoding::ShiftJIS);
        QTest::keyClick(nameEdit(), Qt::Key_PageDown);  // to the second record, élan
        members()->moveCursor(QTextCursor::End);
        QTest::keyClick(members(), Qt::Key_Return);
        QTest::keyClicks(members(), "elan");
        // Only the typed line is encoded. The untouched "\xeele" line keeps its bytes, even though
        // its Shift-JIS form would not convert back to them.
        QTest::mouseClick(navButton("nbPost"), Qt::LeftButton);
        QCOMPARE(QByteArray::fromStdString(stored("\xe9lan")->members),
                 QByteArray("\xe9lan\r\n\xeele\r\nelan"));
    }

    void latin1TableShowsAndStoresLatin1() {
        // A table with only Latin-1 text is shown and stored as Latin-1.
        seed({{"\xe9lan", "sant\xe9", "\xe9lan\r\n\xeele"}});
        openWindow();
        QCOMPARE(nameEdit()->text(), QString::fromUtf8("élan"));
        QCOMPARE(groupBox()->currentText(), QString::fromUtf8("santé"));
        QCOMPARE(members()->toPlainText(), QString::fromUtf8("élan\nîle"));
        members()->moveCursor(QTextCursor::End);
        members()->insertPlainText(QString::fromUtf8("\nété"));
        QTest::mouseClick(navButton("nbPost"), Qt::LeftButton);
        QCOMPARE(QByteArray::fromStdString(stored("\xe9lan")->members),
                 QByteArray("\xe9lan\r\n\xeele\r\n\xe9t\xe9"));

        // The TextEncoding setting wins: Shift_JIS shows the same bytes as code page 932.
        m_window.reset();
        // The window is destroyed first, so the new one reads this setting when it opens.
        // TextEncoding=Shift_JIS overrides the choice made from the table's bytes.
        test::writeFile(m_dir->path() / "corvex.ini", "[Others]\r\nTextEncoding=Shift_JIS\r\n");
        openWindow();
        QCOMPARE(nameEdit()->text(), QString::fromUtf8("駘an"));
    }

    void membersAreLimitedTo1024Characters() {
        openWithAnimals();
        members()->clear();
        // The limit counts each newline twice, as stored CRLF: 1000 a's, 2 for the newline and 22
        // b's make 1024. The other 78 b's are cut.
        members()->insertPlainText(QString(1000, 'a') + "\n" + QString(100, 'b'));
        QString text = members()->toPlainText();
        QCOMPARE(text.size() + text.count('\n'), 1024);
        QVERIFY(text.startsWith(QString(1000, 'a') + "\n"));
    }

    void hintToggleSwitchesTheHintsOff() {
        openWithAnimals();
        // The window's filter sees events before the control's own filters do.
        TToolTipCounter counter;
        nameEdit()->installEventFilter(&counter);
        // Sends a ToolTip help event straight to the name box, as the mouse would.
        auto askForHint = [this] {
            QPoint at(5, 5);
            QHelpEvent help(QEvent::ToolTip, at, nameEdit()->mapToGlobal(at));
            QApplication::sendEvent(nameEdit(), &help);
        };
        askForHint();
        QCOMPARE(counter.count, 1);
        // The hint button toggles showHints(). While hints are off, the window's filter takes
        // ToolTip events before the counter sees them.
        QTest::mouseClick(child<QToolButton>("SpeedButtonHint"), Qt::LeftButton);
        QVERIFY(!m_window->showHints());
        askForHint();
        QCOMPARE(counter.count, 1);
        QTest::mouseClick(child<QToolButton>("SpeedButtonHint"), Qt::LeftButton);
        askForHint();
        // Turned back on, the next ToolTip reaches the counter again.
        QCOMPARE(counter.count, 2);
    }

    void aboutBoxAndHelp() {
        openWithAnimals();
        trigger("MenuAbout");
        // The About dialog is a child of the window named "AboutBox", with a label giving the
        // editor name and version.
        auto* about = m_window->findChild<QDialog*>("AboutBox");
        QVERIFY(about);
        QVERIFY(about->isVisible());
        bool found = false;
        for (auto* l : about->findChildren<QLabel*>())
            found = found || l->text() == "corvex Concept Dictionary Editor 2.50";
        QVERIFY(found);
        QPushButton* ok = nullptr;
        for (auto* b : about->findChildren<QPushButton*>())
            if (b->text() == "&OK") ok = b;
        QVERIFY(ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        // QTRY_VERIFY spins the event loop until the closed box is gone from the window's
        // children.
        QTRY_VERIFY(!m_window->findChild<QDialog*>("AboutBox"));

        trigger("MenuContent");
        // The help text is shown in a text browser named "HelpWindow".
        auto* help = m_window->findChild<QTextBrowser*>("HelpWindow");
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QVERIFY(help->toPlainText().contains("Incremental Search"));
    }

    void closingPostsAPendingChangeOrStaysOpen() {
        openWithAnimals();
        // The "x" is typed at the start of the box, giving "xbird". close() posts the pending
        // change and succeeds.
        QTest::keyClicks(members(), "x");
        QVERIFY(m_window->close());
        QCOMPARE(QString::fromStdString(stored("bird")->members), QString("xbird\r\nbirds"));

        openWindow();
        nameEdit()->selectAll();
        QTest::keyClicks(nameEdit(), "dog");
        // close() is refused while the post fails, and the duplicate-name message is shown. Esc
        // cancels the edit, and close() then succeeds.
        QVERIFY(!m_window->close());
        QCOMPARE(lastAsked(), QString("同一のコンセプト名が使われています"));
        QTest::keyClick(nameEdit(), Qt::Key_Escape);
        QVERIFY(m_window->close());
    }
};

QTEST_MAIN(SemlistWindowTest)
#include "SemlistWindowTest.moc"
