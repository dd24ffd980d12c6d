/*
 * Qt Test suite that drives the whole main window: each test points CORVEX_HOME at a fresh
 * temporary folder, may write a corvex.ini there, then calls start() to build the data module, the
 * form and its panels and show them. Tests act through named actions and tool buttons, through the
 * document commands, and through a scripted prompter that supplies file names and answers in order
 * and records every message and dialog. They check the shell state, which panels and commands are
 * visible or enabled, the window caption, the files left in the home folder, and the settings
 * written at close. cleanup releases the form before the data module and the temporary folder,
 * because the form holds references to both.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <filesystem>
#include <memory>

#include "analysis/QueryDefinition.h"
#include "analysis/ui/AggregatePane.h"
#include "analysis/ui/CollocationPictureModel.h"
#include "analysis/ui/CollocationSheetModel.h"
#include "analysis/ui/FormAggregate.h"
#include "analysis/ui/FormCollocation.h"
#include "analysis/ui/FormCollocationSettings.h"
#include "analysis/ui/MDIQueryResultPanel.h"
#include "analysis/ui/QueryBuilder.h"
#include "analysis/ui/QueryBuilderPane.h"
#include "common/ProgramFolder.h"
#include "common/Prompter.h"
#include "common/ui/QtPrompter.h"
#include "common/ui/RegexPopupMenu.h"
#include "concordance/ui/ConcordanceModel.h"
#include "concordance/ui/FormMark.h"
#include "concordance/ui/FrequencyPane.h"
#include "concordance/ui/MDIMainResultPanel.h"
#include "concordance/ui/SortToolBar.h"
#include "search/SearchControl.h"
#include "search/ui/MDISearchPanel.h"
#include "shell/CorpusTable.h"
#include "shell/DataModule1.h"
#include "shell/DocumentFixture.h"
#include "shell/IniFile.h"
#include "shell/ui/AboutBox.h"
#include "shell/ui/Artwork.h"
#include "shell/ui/FormCVXFileInfo.h"
#include "shell/ui/GradientCaption.h"
#include "shell/ui/MainForm.h"
#include "support/TempDir.h"

using namespace corvex;
namespace fs = std::filesystem;

namespace {

// Event filter that counts ToolTip events reaching the watched widget and lets each one through.
// An unchanged count after a second event shows the tool tip was stopped before it reached this
// filter.
struct TToolTipCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::ToolTip) ++count;
        return false;
    }
};

// Search control that runs nothing. isRunning reports the `running` field and cancel only counts
// its calls, so a test can see the Stop button reach the control.
struct TFakeSearch : TSearchControl {
    bool running = false;
    int cancels = 0;
    bool isRunning() const override { return running; }
    void cancel() override { ++cancels; }
};

}  // namespace

class MainFormTest : public QObject {
    Q_OBJECT

  private:
    // Per-test fixtures: init rebuilds the folder and the prompter, and start builds the data
    // module and the form. The form refers to the data module and the prompter, so cleanup resets
    // the form first.
    std::unique_ptr<test::TTempDir> m_dir;
    std::unique_ptr<TScriptedPrompter> m_prompter;
    std::unique_ptr<TDataModule1> m_dm;
    std::unique_ptr<TMainForm> m_form;

    // The temporary folder that CORVEX_HOME names, so settings, the work folder and saved
    // documents all land here.
    fs::path home() const { return m_dir->path(); }
    // Must run before start() so the form reads these settings while it is being built and shown.
    void writeIni(const std::string& text) { m_dir->write("corvex.ini", text); }
    // Opens the file anew on each call, so reads made after close see the keys the form wrote at
    // exit.
    TIniFile ini() const { return TIniFile(home() / "corvex.ini"); }

    // Order matters: the prompter is attached before the form exists, the panels are created
    // before show, and the start document is set before show so that showing opens it without an
    // Open dialog. The wait makes geometry and visibility checks meaningful.
    void start(const QString& startDocument = {}) {
        m_dm = std::make_unique<TDataModule1>(programFolder());
        m_dm->setPrompter(m_prompter.get());
        m_form = std::make_unique<TMainForm>(*m_dm, *m_prompter);
        m_form->createPanels();
        if (!startDocument.isEmpty()) m_form->setStartDocument(startDocument);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }
    TDocumentCommands& commands() { return m_form->commands(); }

    // qFatal ends the whole run on a missing object name, so a renamed widget fails loudly instead
    // of crashing later on a null pointer.
    template <class T>
    T* child(const char* name) {
        T* w = m_form->findChild<T*>(name);
        if (!w) qFatal("no child %s", name);
        return w;
    }
    QAction* action(const char* name) { return child<QAction>(name); }
    QToolButton* button(const char* name) { return child<QToolButton>(name); }
    // The MDI sub-window that hosts the given panel; tests check it rather than the panel because
    // the shell shows, hides, maximises and minimises the sub-window.
    QMdiSubWindow* sub(TPanel p) { return m_form->subWindow(p); }
    QString captionText() { return m_form->gradientCaption()->captionText(); }
    // Text of every prompt the scripted prompter recorded, in order. A file dialog is recorded
    // with empty text, which is why two dialogs appear as {"", ""}.
    QStringList asked() const {
        QStringList out;
        for (const auto& a : m_prompter->asked())
            out << QString::fromStdString(a.text);
        return out;
    }

    // A finished search, as the search driver leaves it.
    void search(int hits) {
        commands().newSearch();
        commands().searchStarted();
        testing::fillRunFolder(*m_dm, hits, "cat");
        commands().searchFinished();
    }
    // A document made through the core by a data module of its own.
    fs::path makeDocument(const std::string& name, int hits) {
        test::TTempDir other;
        TDataModule1 maker(other.path());
        maker.prepareFolders();
        const fs::path path = home() / name;
        testing::makeDocument(maker, path, hits, "dog");
        return path;
    }
    // Matches a substring of the caption, which includes the accelerator prefix such as "&1 ", so
    // callers can test for the numbering as well as the path.
    bool inRecentMenu(const QString& fragment) {
        for (QAction* a : child<QMenu>("MenuFile")->actions())
            if (a->objectName().startsWith("MenuRecent") && a->text().contains(fragment))
                return true;
        return false;
    }

  private slots:
    // A fresh home per test keeps settings and recent lists from leaking between tests; the
    // prompter is replaced here so earlier scripted answers and recorded prompts are gone.
    void init() {
        m_dir = std::make_unique<test::TTempDir>();
        qputenv("CORVEX_HOME", QByteArray::fromStdString(m_dir->path().string()));
        m_prompter = std::make_unique<TScriptedPrompter>();
    }
    // The prompter is not reset here; init replaces it before the next test.
    void cleanup() {
        m_form.reset();
        m_dm.reset();
        m_dir.reset();
    }

    // With no corvex.ini, the window takes the design geometry and hints start off. The RegHelp
    // and run folders are created at start.
    void startsWithoutSettingsFile() {
        start();
        QCOMPARE(m_form->pos(), QPoint(TMainForm::kDesignLeft, TMainForm::kDesignTop));
        QCOMPARE(m_form->size(), QSize(TMainForm::kDesignWidth, TMainForm::kDesignHeight));
        QVERIFY(!m_form->isMaximized());
        QVERIFY(!m_form->hintsShown());  // ShowHint defaults to off
        QVERIFY(!action("MenuShowHint")->isChecked());
        QVERIFY(fs::is_directory(home() / "RegHelp"));
        QVERIFY(fs::is_directory(m_dm->document().runFolder().runFolder()));
        // The caption is only the program name and version while no document is open.
        QCOMPARE(captionText(), QString("corvex 0.1"));
        for (TPanel p :
             {TPanel::Search, TPanel::MainResult, TPanel::QueryResult, TPanel::Collocation})
            QVERIFY(!sub(p)->isVisible());
        QCOMPARE(sub(TPanel::MainResult)->windowTitle(), QString("Main Result"));
        // Disabled and hidden at start.
        QVERIFY(button("ButtonNew")->isEnabled());
        QVERIFY(!button("ButtonClose")->isEnabled());
        QVERIFY(!button("ButtonMain")->isVisible());
        // Checked yet hidden: the main-result button stays the checked one of the window switch
        // even while no result is shown.
        QVERIFY(button("ButtonMain")->isChecked());
        QVERIFY(!child<QToolBar>("ToolBarSearch")->isVisible());
        QVERIFY(!m_form->progressBar()->isVisible());
        // The progress bar is laid out 10 pixels narrower than the hint panel it shares room with.
        QCOMPARE(m_form->progressBar()->width(), TMainForm::kHintPanelWidth - 10);
        QCOMPARE(child<QLabel>("StatusPanel0")->width(), TMainForm::kHintPanelWidth);
        QCOMPARE(button("ButtonCollocation")->width(), 112);
        QCOMPARE(button("ButtonQuery")->width(), 70);
        // The hint handler: " " + the hint of the item under the mouse.
        action("MenuOpen")->showStatusText(m_form.get());
        QCOMPARE(child<QLabel>("StatusPanel0")->text(), QString(" CVXファイルを開く"));
        QCOMPARE(action("MenuNewSearch")->shortcut(), QKeySequence("Ctrl+N"));
        QCOMPARE(action("MenuCollocation")->shortcut(), QKeySequence("Ctrl+L"));
        // Tool tips are present even though hints are off; hintsShown only controls whether they
        // are delivered, as startsWithSettingsFile shows.
        QCOMPARE(button("ButtonStop")->toolTip(), QString("検索の中断"));

        // At exit: the window and recent-list keys, no run folder left.
        const fs::path run = m_dm->document().runFolder().runFolder();
        // At close the form writes the window keys, the recent-list maximum and the work folder
        // under home, even though no settings file existed at start.
        QVERIFY(m_form->close());
        QVERIFY(!fs::exists(run));
        QCOMPARE(ini().read("Window", "Maximized"), std::optional<std::string>("0"));
        QCOMPARE(ini().read("Window", "Left"), std::optional<std::string>("224"));
        QCOMPARE(ini().read("Window", "Width"), std::optional<std::string>("830"));
        QCOMPARE(ini().read("MRUList", "MRUListMaximum"), std::optional<std::string>("5"));
        QCOMPARE(ini().read("Others", "WorkFolder"), std::optional((home() / "work").string()));
    }

    void startsWithSettingsFile() {
        // Keys are written with CRLF line ends. Top=-1 is ignored, so the design top is kept. The
        // last recent item in the file is the newest and is listed first as "&1".
        writeIni(
            "[Window]\r\nLeft=10\r\nTop=-1\r\nWidth=700\r\nHeight=480\r\nMaximized=0\r\n"
            "[Help]\r\nShowHint=1\r\n[ToolBar]\r\nVisible=0\r\n"
            "[MRUList]\r\nCVXFileName_ItemCount=2\r\nCVXFileName_Item0=/old/a.cvx\r\n"
            "CVXFileName_Item1=/new/b.cvx\r\n");
        start();
        QCOMPARE(m_form->pos(), QPoint(10, TMainForm::kDesignTop));  // -1 is not stored
        QCOMPARE(m_form->size(), QSize(700, 480));
        QVERIFY(m_form->hintsShown());
        QVERIFY(!child<QToolBar>("ToolBarMain")->isVisible());
        QVERIFY(inRecentMenu("&1 /new/b.cvx"));
        QVERIFY(inRecentMenu("&2 /old/a.cvx"));

        // "Show Hint" writes its setting at once and switches tool tips everywhere.
        TToolTipCounter counter;
        QToolButton* stop = button("ButtonStop");
        stop->installEventFilter(&counter);
        QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), stop->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(stop, &tip);
        QCOMPARE(counter.count, 1);
        action("MenuShowHint")->trigger();
        QCOMPARE(ini().read("Help", "ShowHint"), std::optional<std::string>("0"));
        QApplication::sendEvent(stop, &tip);
        QCOMPARE(counter.count, 1);
    }

    void startsMaximisedAndOpensTheArgument() {
        // Maximized=1 in the file makes the form start maximised; the start document opens once
        // events run, hence QTRY_COMPARE below.
        writeIni("[Window]\r\nMaximized=1\r\n");
        const fs::path doc = makeDocument("start.cvx", 4);
        start(QString::fromStdString(doc.string()));
        QVERIFY(m_form->isMaximized());
        QTRY_COMPARE(commands().state(), TShellState::ResultShown);
        QVERIFY(m_prompter->asked().empty());  // no open dialog for the argument
        QCOMPARE(captionText(), QString("corvex 0.1 - start.cvx"));
        // The opened document's lines are in memory: the line panel shows the focused line.
        QCOMPARE(m_form->mainResultPanel()->statusText(0), QString(" Line: 1/4"));
        QVERIFY(m_form->close());
        // While maximised, the form writes no position keys, so Left is absent after close.
        QCOMPARE(ini().read("Window", "Maximized"), std::optional<std::string>("1"));
        QCOMPARE(ini().read("Window", "Left"), std::nullopt);
    }

    // Walks Idle → SearchSetup → ResultShown → Idle and checks which commands and panels each
    // state enables, shows and maximises.
    void stateMachineAcrossNewSearchOpenAndClose() {
        const fs::path doc = makeDocument("stories.cvx", 5);
        start();
        action("MenuNewSearch")->trigger();
        QCOMPARE(commands().state(), TShellState::SearchSetup);
        QVERIFY(sub(TPanel::Search)->isVisible());
        QVERIFY(sub(TPanel::Search)->isMaximized());
        QVERIFY(!action("MenuNewSearch")->isEnabled());
        QVERIFY(!button("ButtonNew")->isEnabled());
        QVERIFY(action("MenuOpen")->isEnabled());
        QVERIFY(!action("MenuCVXFileInfo")->isEnabled());

        // Open from the search set-up: the search panel goes, the result comes; the archive
        // drives the progress bar up to 100 % and hides it again.
        int highest = -1;
        connect(m_form->progressBar(), &QProgressBar::valueChanged,
                [&](int v) { highest = std::max(highest, v); });
        m_prompter->pushFileName(doc.string());
        button("ButtonOpen")->click();
        QCOMPARE(highest, 100);
        QCOMPARE(m_form->progressBar()->value(), 0);
        QCOMPARE(commands().state(), TShellState::ResultShown);
        QVERIFY(!sub(TPanel::Search)->isVisible());
        QVERIFY(sub(TPanel::MainResult)->isVisible());
        QVERIFY(sub(TPanel::MainResult)->isMaximized());
        // The status bar is hidden while a result is shown and comes back at Idle, as checked
        // after Close.
        QVERIFY(!m_form->statusBar()->isVisible());
        QVERIFY(button("ButtonNew")->isEnabled());
        QVERIFY(button("ButtonClose")->isEnabled());
        QVERIFY(action("MenuSaveAs")->isEnabled());
        // A freshly opened document has no change, so Save is disabled while Save As is enabled.
        QVERIFY(!action("MenuSave")->isEnabled());
        QVERIFY(action("MenuCVXFileInfo")->isEnabled());
        // The tool bar lays its buttons out when events run.
        QTRY_VERIFY(button("ButtonMain")->isVisible());
        QVERIFY(child<QWidget>("PanelSeparator")->isVisible());
        QVERIFY(action("MenuMainResult")->isEnabled());
        QVERIFY(action("MenuMainResult")->isChecked());
        QCOMPARE(m_form->mainResultPanel()->lineCount(), 5);
        QCOMPARE(captionText(), QString("corvex 0.1 - stories.cvx"));
        QVERIFY(!m_form->progressBar()->isVisible());
        QVERIFY(inRecentMenu("stories.cvx"));

        // The window switch, by menu and by button.
        action("MenuQuery")->trigger();
        QVERIFY(sub(TPanel::QueryResult)->isVisible());
        QVERIFY(sub(TPanel::QueryResult)->isMaximized());
        QVERIFY(button("ButtonQuery")->isChecked());
        QVERIFY(!button("ButtonMain")->isChecked());
        button("ButtonCollocation")->click();
        QVERIFY(action("MenuCollocation")->isChecked());
        QVERIFY(!action("MenuQuery")->isChecked());
        QCOMPARE(m_form->findChild<QMdiArea*>("MDIArea")->activeSubWindow(),
                 sub(TPanel::Collocation));
        action("MenuMainResult")->trigger();
        QVERIFY(button("ButtonMain")->isChecked());

        // A change shows "    updated" and enables "&Save".
        commands().markTablesChanged();
        QCOMPARE(captionText(), QString("corvex 0.1 - stories.cvx    updated"));
        QVERIFY(action("MenuSave")->isEnabled());

        // Answers the save question that Close asks about the changed document; No closes without
        // saving.
        m_prompter->pushAnswer(TAnswer::No);
        button("ButtonClose")->click();
        QCOMPARE(commands().state(), TShellState::Idle);
        QCOMPARE(captionText(), QString("corvex 0.1"));
        QVERIFY(m_form->statusBar()->isVisible());
        QVERIFY(!button("ButtonClose")->isEnabled());
        QTRY_VERIFY(!button("ButtonMain")->isVisible());
        QVERIFY(!action("MenuMainResult")->isEnabled());
        QVERIFY(!action("MenuMainResult")->isChecked());
        for (TPanel p : {TPanel::MainResult, TPanel::QueryResult, TPanel::Collocation})
            QVERIFY(!sub(p)->isVisible());
        // Status panel 3 keeps the closing message, and the run folder is emptied but kept, unlike
        // at exit where it is removed.
        QCOMPARE(m_form->mainResultPanel()->statusText(3), QString(TDocumentCommands::kNowClosing));
        QVERIFY(fs::is_empty(m_dm->document().runFolder().runFolder()));
    }

    // While a document is unpacked or packed the document commands are disabled, and a command
    // queued meanwhile (a click) does nothing inside the archive.
    void documentCommandsWaitForTheArchive() {
        const fs::path doc = makeDocument("busy.cvx", 30);
        start();
        QStringList enabledInside;
        int reports = 0;
        // What a queued click would run if it were let in while events run inside the archive.
        const auto connection = connect(m_form->progressBar(), &QProgressBar::valueChanged, [&] {
            if (commands().state() != TShellState::Archiving) return;
            ++reports;
            for (const char* n : {"MenuNewSearch", "MenuOpen", "MenuClose", "MenuSaveAs",
                                  "MenuCVXFileInfo", "MenuMainResult", "MenuExit"})
                if (action(n)->isEnabled()) enabledInside << n;
            for (const char* n : {"ButtonNew", "ButtonOpen", "ButtonClose", "ButtonMain"})
                if (button(n)->isEnabled()) enabledInside << n;
            action("MenuClose")->trigger();
            button("ButtonNew")->click();
            if (m_form->close()) enabledInside << "closed";
        });
        m_prompter->pushFileName(doc.string());
        action("MenuOpen")->trigger();
        QVERIFY(reports > 0);
        QCOMPARE(enabledInside, QStringList());
        QCOMPARE(commands().state(), TShellState::ResultShown);
        QCOMPARE(m_form->mainResultPanel()->lineCount(), 30);
        QVERIFY(action("MenuClose")->isEnabled());
        QVERIFY(m_form->isVisible());

        // enabledInside is not cleared, so it must stay empty across both the unpack (Open) and
        // the pack (Save As) runs.
        reports = 0;
        m_prompter->pushFileName((home() / "copy.cvx").string());
        action("MenuSaveAs")->trigger();
        QVERIFY(reports > 0);
        QCOMPARE(enabledInside, QStringList());
        QCOMPARE(commands().state(), TShellState::ResultShown);
        QCOMPARE(captionText(), QString("corvex 0.1 - copy.cvx"));
        QVERIFY(m_form->isVisible());
        // Save As shows the Open-style file dialog and the save dialog of this sequence; no
        // question is asked because the opened document had no change.
        QCOMPARE(asked(), QStringList({"", ""}));  // the two file dialogs, no question
        QVERIFY(fs::is_regular_file(home() / "copy.cvx"));
        // The lambda captures locals by reference, and the progress bar outlives this function
        // until cleanup, so the connection must go before return.
        disconnect(connection);
    }

    // After New Search the keyword box has the focus; the corpus keys work wherever the focus
    // is while the search panel is shown, and do nothing while it is hidden.
    void newSearchFocusesTheKeywordAndTheCorpusKeysWorkAnywhere() {
        {
            TCorpusTable table;
            table.rows()[0].fileFolderName = (home() / "corpus" / "*.txt").string();
            table.save(home() / "corpus.inf");
        }
        start();
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QToolButton* f1 = m_form->searchPanel()->corpusButton(0);
        QVERIFY(f1->isEnabled());
        // F1 is sent while no search panel is shown, so the corpus button must stay unchecked.
        QTest::keyClick(button("ButtonOpen"), Qt::Key_F1);  // no search panel: nothing
        QVERIFY(!f1->isChecked());

        button("ButtonNew")->setFocus();
        QTest::mouseClick(button("ButtonNew"), Qt::LeftButton);
        QCOMPARE(commands().state(), TShellState::SearchSetup);
        auto* primary = m_form->searchPanel()->findChild<QComboBox*>("ComboBoxPrimaryKeyword");
        // The focus moves to the keyword box after the click's events run, hence QTRY_COMPARE.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(primary));
        QTest::keyClicks(QApplication::focusWidget(), "cat");
        QCOMPARE(primary->currentText(), QString("cat"));

        // F1 with the focus on the main tool bar and on the panel's frame.
        button("ButtonOpen")->setFocus();
        QTest::keyClick(button("ButtonOpen"), Qt::Key_F1);
        QVERIFY(f1->isChecked());
        sub(TPanel::Search)->setFocus();
        QTest::keyClick(sub(TPanel::Search), Qt::Key_F1);
        QVERIFY(!f1->isChecked());
    }

    // The Mark Words dialog's word box has the search panel's regular-expression menu as its
    // pop-up menu; a chosen pattern goes into the box at the caret.
    void theMarkWordsDialogHasTheRegularExpressionMenu() {
        start();
        TRegexPopupMenu* menu = m_form->searchPanel()->regexMenu();
        QVERIFY(menu);
        // A single-entry menu; the object name "Mnu1" is how the test finds its action below.
        menu->build({TMenuItemDesc{"Any word", "\\w+", 1, "Mnu1", {}}});
        auto dialog = m_form->makeMarkWordsDialog(m_form.get());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QLineEdit* word = dialog->wordBox();
        QTest::keyClicks(word, "cat ");
        // A mouse context-menu event on the word box must open the search panel's shared menu with
        // the box as its target.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                                word->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(word, &click);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->target(), static_cast<QWidget*>(word));
        menu->findChild<QAction*>("Mnu1")->trigger();
        menu->hide();
        // The pattern is inserted at the caret, which keyClicks left after "cat ".
        QCOMPARE(word->text(), QString("cat \\w+"));
    }

    // Closing the search sub-window cancels the set-up back to Idle and hides it. Closing the
    // result sub-window only minimises it and keeps the state, and the menu brings it back
    // maximised.
    void panelsAreNeverClosed() {
        start();
        commands().newSearch();
        sub(TPanel::Search)->close();  // the panel's own close button
        QCOMPARE(commands().state(), TShellState::Idle);
        QVERIFY(!sub(TPanel::Search)->isVisible());
        QVERIFY(button("ButtonNew")->isEnabled());
        search(2);
        sub(TPanel::MainResult)->close();
        QVERIFY(sub(TPanel::MainResult)->isMinimized());
        QCOMPARE(commands().state(), TShellState::ResultShown);
        action("MenuMainResult")->trigger();
        QVERIFY(sub(TPanel::MainResult)->isMaximized());
        // The query result panel is built on the main result panel's class: one of each.
        QCOMPARE(m_form->findChildren<TMDIMainResultPanel*>("MDIMainResultPanel").size(), 1);
        QCOMPARE(m_form->findChildren<TMDIQueryResultPanel*>().size(), 1);
    }

    // The first Save of an unnamed result asks for a name once. After a later change, Save writes
    // to the same file without a dialog, so the count of asked prompts stays 1.
    void saveAfterAResultAsksForANameOnce() {
        start();
        search(3);
        QCOMPARE(captionText(), QString("corvex 0.1 - (no name)    updated"));
        QVERIFY(action("MenuSave")->isEnabled());
        m_prompter->pushFileName((home() / "result.cvx").string());
        action("MenuSave")->trigger();
        QCOMPARE(m_prompter->asked().size(), std::size_t(1));
        QCOMPARE(captionText(), QString("corvex 0.1 - result.cvx"));
        QVERIFY(!action("MenuSave")->isEnabled());
        QVERIFY(fs::exists(home() / "result.cvx"));

        commands().markTablesChanged();
        action("MenuSave")->trigger();
        QCOMPARE(m_prompter->asked().size(), std::size_t(1));
        // The saved archive holds six members.
        QCOMPARE(testing::memberNames(home() / "result.cvx").size(), std::size_t(6));
        QCOMPARE(m_form->mainResultPanel()->statusText(3), QString());
    }

    // With ShowSaveDialog=0, Close asks nothing and drops the unnamed result: no .cvx file in home
    // and nothing added to the recent list.
    void closingWithoutTheQuestionDiscardsAnUnnamedResult() {
        writeIni("[Others]\r\nShowSaveDialog=0\r\n");
        start();
        search(2);
        button("ButtonClose")->click();
        QVERIFY(m_prompter->asked().empty());
        QCOMPARE(commands().state(), TShellState::Idle);
        QVERIFY(fs::is_empty(m_dm->document().runFolder().runFolder()));
        for (const auto& entry : fs::directory_iterator(home()))
            QVERIFY(entry.path().extension() != ".cvx");  // nothing was saved
        QVERIFY(m_dm->settings().recentList().items().empty());
    }

    void cancelInTheCloseQuestionKeepsTheProgramRunning() {
        start();
        search(2);
        // Cancel to the save question makes close() return false and leaves the result and its
        // run-folder data in place.
        m_prompter->pushAnswer(TAnswer::Cancel);
        QVERIFY(!m_form->close());
        QCOMPARE(asked(), QStringList{"Save before closing?"});
        QVERIFY(m_form->isVisible());
        QCOMPARE(commands().state(), TShellState::ResultShown);
        QVERIFY(fs::exists(m_dm->document().runFolder().runFolder() / "Result.dat"));

        // A second close with No answered then succeeds.
        m_prompter->pushAnswer(TAnswer::No);
        QVERIFY(m_form->close());
    }

    // searchStarted swaps the main tool bar for the search tool bar and disables Open. Closing is
    // refused with a message while the state is searching.
    void closingIsRefusedWhileSearching() {
        start();
        TFakeSearch running;
        TFakeSearch* fake = &running;
        commands().setSearchControl(fake);
        commands().newSearch();
        commands().searchStarted();
        QVERIFY(child<QToolBar>("ToolBarSearch")->isVisible());
        QVERIFY(!child<QToolBar>("ToolBarMain")->isVisible());
        QVERIFY(!action("MenuOpen")->isEnabled());
        QVERIFY(!m_form->close());
        QCOMPARE(asked(), QStringList{"Stop Searching before exit"});
        QVERIFY(m_form->isVisible());

        // Stop reaches the search control once; searchFoundNothing then returns to the search
        // set-up with the main tool bar back.
        button("ButtonStop")->click();
        QCOMPARE(fake->cancels, 1);
        commands().searchFoundNothing();
        QCOMPARE(commands().state(), TShellState::SearchSetup);
        QVERIFY(!child<QToolBar>("ToolBarSearch")->isVisible());
        QVERIFY(child<QToolBar>("ToolBarMain")->isVisible());
        QVERIFY(sub(TPanel::Search)->isVisible());
        QVERIFY(m_form->close());
        // The commands keep a pointer to the stack object `running`, so it is cleared before the
        // test returns.
        commands().setSearchControl(nullptr);
    }

    // MRUListMaximum=10 allows ten entries. r9…r1 are added first and the long path last, so
    // newest-first order puts the long path at "&1", r1 at "&2" and r9 tenth with the accelerator
    // "&0".
    void recentListAcceleratorsAndShortenedPaths() {
        writeIni("[MRUList]\r\nMRUListMaximum=10\r\n");
        start();
        const std::string longPath =
            "/a/very/long/folder/name/that/does/not/fit/into/two/hundred/pixels/of/menu/"
            "text/at/all/result & more.cvx";
        for (int i = 9; i >= 1; --i)
            m_dm->settings().recentList().add("/docs/r" + std::to_string(i) + ".cvx");
        m_dm->settings().recentList().add(longPath);
        m_form->refreshRecentMenu();
        const auto items = child<QMenu>("MenuFile")->actions();
        QStringList captions;
        for (QAction* a : items)
            if (a->objectName().startsWith("MenuRecent") && a->isVisible()) captions << a->text();
        QCOMPARE(captions.size(), 10);
        QVERIFY(captions[0].startsWith("&1 /a/"));
        QVERIFY(captions[0].contains(QChar(0x2026)));  // shortened in the middle
        // A literal "&" in a path is doubled so the menu does not treat it as an accelerator.
        QVERIFY(captions[0].endsWith("&& more.cvx"));  // a "&" in a path is no accelerator
        const QFontMetrics fm(child<QMenu>("MenuFile")->font());
        // The room a caption may take is the larger of kRecentWidth and half the available screen
        // width.
        const int room =
            std::max(TMainForm::kRecentWidth, m_form->screen()->availableGeometry().width() / 2);
        // mid(3) drops the "&1 " prefix and the doubled "&" is undone, so what is measured is the
        // path as displayed.
        QVERIFY(fm.horizontalAdvance(captions[0].mid(3).replace("&&", "&")) <= room);
        QCOMPARE(captions[1], QString("&2 /docs/r1.cvx"));
        // A path wider than 200 pixels that the menu has room for is shown whole.
        const std::string wide = "/home/linguist/corpora/brown/stories.cvx";
        QVERIFY(fm.horizontalAdvance(QString::fromStdString(wide)) > TMainForm::kRecentWidth);
        QVERIFY(fm.horizontalAdvance(QString::fromStdString(wide)) <= room);
        m_dm->settings().recentList().add(wide);
        m_form->refreshRecentMenu();
        QVERIFY(inRecentMenu("&1 " + QString::fromStdString(wide)));
        // `captions` was taken before the wide path was added, so this still checks the tenth
        // entry of the first listing.
        QCOMPARE(captions[9], QString("&0 /docs/r9.cvx"));
        // The entries sit between the info command and "E&xit".
        const int info = items.indexOf(action("MenuCVXFileInfo"));
        const int exit = items.indexOf(action("MenuExit"));
        QVERIFY(info < items.indexOf(action("MenuRecent0")));
        QVERIFY(items.indexOf(action("MenuRecent9")) < exit);
    }

    // Choosing a recent file that no longer exists shows "<path> Doesn't Exist.", stays Idle, and
    // keeps the entry in the list.
    void missingRecentFileChangesNothing() {
        const std::string gone = (home() / "gone.cvx").string();
        writeIni("[MRUList]\r\nCVXFileName_ItemCount=1\r\nCVXFileName_Item0=" + gone + "\r\n");
        start();
        action("MenuRecent0")->trigger();
        QCOMPARE(asked(), QStringList{QString::fromStdString(gone + " Doesn't Exist.")});
        QCOMPARE(commands().state(), TShellState::Idle);
        QVERIFY(inRecentMenu("gone.cvx"));
    }

    // Opening a recent document over an unsaved result first asks the save question; after No the
    // other document replaces the result.
    void openingARecentDocumentOverAResult() {
        const fs::path doc = makeDocument("other.cvx", 6);
        start();
        m_dm->settings().recentList().add(doc.string());
        m_form->refreshRecentMenu();
        search(2);
        m_prompter->pushAnswer(TAnswer::No);
        action("MenuRecent0")->trigger();
        QCOMPARE(asked(), QStringList{"Save before closing?"});
        QCOMPARE(commands().state(), TShellState::ResultShown);
        QCOMPARE(m_form->mainResultPanel()->lineCount(), 6);
        QVERIFY(sub(TPanel::MainResult)->isVisible());
        QVERIFY(sub(TPanel::MainResult)->isMaximized());
        QCOMPARE(captionText(), QString("corvex 0.1 - other.cvx"));
    }

    // Lines deleted in the main result make the collocation view count again at its next run,
    // also after the deletion was saved (when the document no longer shows a change).
    void deletedLinesAreCountedAgainByTheCollocationView() {
        const fs::path doc = makeDocument("colloc.cvx", 4);
        start(QString::fromStdString(doc.string()));
        QTRY_COMPARE(commands().state(), TShellState::ResultShown);
        TFormCollocation* view = m_form->collocationPanel();
        bool sheet = true;
        view->setDialogRunner([&](TFormCollocationSettings& d) {
            d.show();
            if (sheet) {
                d.tree()->setCurrentItem(d.tree()->topLevelItem(0));
                d.sheetButton()->click();
            } else {
                d.tree()->setCurrentItem(d.tree()->topLevelItem(2));
                d.wordCountBox()->setValue(10);
                d.pictureButton()->click();
            }
        });
        auto keywordCount = [&] {
            return view->sheetModel()->index(0, TCollocationTable::ColTotal).data().toString();
        };
        view->ButtonRunClick();
        sheet = false;
        view->ButtonRunClick();
        // The keyword's total equals the document's line count: 4 before deletion, 3 after.
        QCOMPARE(keywordCount(), QString("4"));
        QVERIFY(view->collocation().sheetValid() && view->collocation().pictureValid());

        TMDIMainResultPanel* panel = m_form->mainResultPanel();
        panel->grid()->selectRow(0);
        // Answers the confirmation that deleting lines asks.
        m_prompter->pushAnswer(TAnswer::Yes);
        panel->editAction("MenuDeleteSelectedLines")->trigger();
        QCOMPARE(panel->lineCount(), 3);
        // Deleting a line invalidates both views. Saving clears tablesChanged, yet the next runs
        // still count again, giving 3.
        QVERIFY(!view->collocation().sheetValid());
        QVERIFY(!view->collocation().pictureValid());
        QVERIFY(commands().save());
        QVERIFY(!m_dm->document().cvx().tablesChanged());
        sheet = true;
        view->ButtonRunClick();
        QCOMPARE(keywordCount(), QString("3"));
        sheet = false;
        view->ButtonRunClick();  // the same N as before
        QCOMPARE(view->pictureModel()->index(0, TPictureTable::countColumn(5)).data().toString(),
                 QString("3"));
    }

    // The file-info dialog is modal, so the single-shot timer runs inside its event loop. It
    // inspects the dialog and closes it with Escape, which lets trigger() return.
    void fileInfoDialogFromTheMenu() {
        const fs::path doc = makeDocument("info.cvx", 3);
        start();
        m_dm->settings().recentList().add(doc.string());
        m_form->refreshRecentMenu();
        action("MenuRecent0")->trigger();
        QString seen;
        bool collapsed = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TFormCVXFileInfo*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            seen = dialog->windowTitle();
            QTreeWidget* tree = dialog->tree();
            // The fourth top-level section starts collapsed, and column 1 of the second entry
            // under the first section shows the document's file name.
            collapsed = !tree->topLevelItem(3)->isExpanded();
            QCOMPARE(tree->topLevelItem(0)->child(1)->text(1), QString("info.cvx"));
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        action("MenuCVXFileInfo")->trigger();
        QCOMPARE(seen, QString("CVX File Info"));
        QVERIFY(collapsed);
    }

    // The Open dialog's filter names its pattern once (the designed text opens it with a
    // full-width parenthesis, which Qt does not read); the caption and the About box show the
    // one version of the build.
    void theOpenFilterAndTheVersionShown() {
        start();
        // kOpenFilter becomes "CVX File (*.cvx)". A description that already names its pattern is
        // not given it twice, and several filters are joined with ";;".
        QCOMPARE(fileDialogFilter({{TDocumentCommands::kOpenFilter, "*.cvx"}}),
                 QString("CVX File (*.cvx)"));
        QCOMPARE(fileDialogFilter({{"CVX File (*.cvx)", "*.cvx"}, {"All", "*.*"}}),
                 QString("CVX File (*.cvx);;All (*.*)"));
        QCOMPARE(fileDialogFilter({{"Plain Text", "*.txt"}}), QString("Plain Text (*.txt)"));
        QVERIFY(!versionLabel().isEmpty());
        // Caption and About box must use the same versionLabel().
        QCOMPARE(captionText(), "corvex " + versionLabel());
        QCOMPARE(TAboutBox::versionText(), QString("corvex %1\nsemlist %1").arg(versionLabel()));
    }

    // A program folder the work folder cannot be made in (here a file) ends the program at
    // its start, saying what and where, instead of failing every command.
    void aProgramFolderWithoutRoomForAWorkFolderEndsTheProgram() {
        m_dir->write("not-a-folder", "a file");
        const fs::path file = home() / "not-a-folder";
        m_dm = std::make_unique<TDataModule1>(file);
        m_dm->setPrompter(m_prompter.get());
        m_form = std::make_unique<TMainForm>(*m_dm, *m_prompter);
        m_form->createPanels();
        QSignalSpy abandoned(m_form.get(), &TMainForm::startAbandoned);
        m_form->show();
        QCOMPARE(abandoned.count(), 1);
        QVERIFY(m_form->startFailed());
        QCOMPARE(asked().size(), 1);
        QVERIFY(asked().front().contains(QString::fromStdString(file.string())));
        QVERIFY(asked().front().contains("corvex ends."));
    }

    // A click made while a command runs (here on "Close" while Save As asks for the name and
    // saves) is dropped, not run once the command is over and "Close" is enabled again.
    void clicksDuringACommandAreDropped() {
        // While Save As asks for a name, this prompter posts a left press and release at the
        // centre of `target`, then answers as the scripted prompter would.
        struct TClickingPrompter : TScriptedPrompter {
            QWidget* target = nullptr;
            std::optional<std::string> saveFileName(const std::string& caption,
                                                    const std::string& path,
                                                    const std::vector<TFileFilter>& f) override {
                if (target) {
                    const QPoint at = target->rect().center();
                    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                        QCoreApplication::postEvent(
                            target, new QMouseEvent(t, at, target->mapToGlobal(at), Qt::LeftButton,
                                                    t == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                  : Qt::NoButton,
                                                    Qt::NoModifier));
                }
                return TScriptedPrompter::saveFileName(caption, path, f);
            }
        };
        auto clicking = std::make_unique<TClickingPrompter>();
        TClickingPrompter* prompter = clicking.get();
        m_prompter = std::move(clicking);
        start();
        // Sets the interval the form uses for dropping input to zero, so the clicks posted during
        // the command fall within it.
        m_form->setDropInputAfter(std::chrono::milliseconds(0));
        search(3);
        prompter->target = button("ButtonClose");
        prompter->pushFileName((home() / "saved.cvx").string());
        action("MenuSaveAs")->trigger();
        // Delivers any posted clicks still queued after the command. Close must not run, so the
        // state stays ResultShown.
        QCoreApplication::processEvents();
        QVERIFY(fs::exists(home() / "saved.cvx"));
        QCOMPARE(commands().state(), TShellState::ResultShown);

        // The same click made while nothing runs closes the document.
        prompter->saveFileName("", "", {});
        QTRY_COMPARE(commands().state(), TShellState::Idle);
    }

    void otherProgramsAndTheirMessages() {
        start();
        // With no editor registered, the expected registration message is shown. An unlaunchable
        // path and an unterminated quote both produce the expected launch-failure message.
        action("MenuEditor")->trigger();
        QCOMPARE(asked().last(), QString("メニュー[Tools|Settings]でエディタを登録してください。"));
        for (const char* line : {"/nonexistent/editor --line 3", "\"unfinished quote"}) {
            m_dm->settings().values().editorName = line;
            action("MenuEditor")->trigger();
            QCOMPARE(asked().last(), QString("エディタが起動できません。"));
        }
        // The test program's folder holds no semlist.
        action("MenuConceptDictionaryEditor")->trigger();
        QCOMPARE(asked().last(), QString("Can't Execute Concept Dictionary Editor"));

        // The editor speaks the language of this run, in the program folder.
        QStringList started;
        // Replaces process launch, recording the program's file name, its arguments and its
        // working folder. Returning true counts as started, so no further message appears.
        m_form->setProgramStarter(
            [&](const QString& program, const QStringList& args, const QString& folder) {
                started << QFileInfo(program).fileName() << args << folder;
                return true;
            });
        const qsizetype messages = asked().size();
        action("MenuConceptDictionaryEditor")->trigger();
        const QString folder = QString::fromStdString(m_dm->programFolder().string());
        QCOMPARE(started, (QStringList{"semlist", folder}));
        started.clear();
        m_form->setInterfaceLanguage(TInterfaceLanguage::English);
        action("MenuConceptDictionaryEditor")->trigger();
        // In English the editor gets "--lang en"; the default run passes no arguments.
        QCOMPARE(started, (QStringList{"semlist", "--lang", "en", folder}));
        QCOMPARE(asked().size(), messages);
    }

    void toolsDialogsRunModallyOverTheWindow() {
        start();
        // Settings stays disabled until a dialog function is installed.
        QVERIFY(!action("MenuSettings")->isEnabled());  // no dialog installed yet
        QWidget* parent = nullptr;
        bool updatesWhileShown = true;
        // The dialog function receives the form as parent, and screen updates are off while it
        // runs and back on afterwards.
        m_form->setSettingsDialog([&](QWidget* p) {
            parent = p;
            updatesWhileShown = m_form->updatesEnabled();
        });
        QVERIFY(action("MenuSettings")->isEnabled());
        action("MenuSettings")->trigger();
        QCOMPARE(parent, static_cast<QWidget*>(m_form.get()));
        QVERIFY(!updatesWhileShown);
        QVERIFY(m_form->updatesEnabled());
        // An exception from a dialog is reported through the prompter as its message text, and
        // updates and the cursor are restored all the same.
        m_form->setCorpusFileSettingsDialog([](QWidget*) { throw std::runtime_error("broken"); });
        action("MenuCorpusFileSettings")->trigger();
        QCOMPARE(asked(), QStringList{"broken"});
        QVERIFY(m_form->updatesEnabled());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void helpAndCompactLayout() {
        start();
        action("MenuContents")->trigger();
        QTextBrowser* help = m_form->helpWindow();
        QVERIFY(help && help->isVisible());
        QVERIFY(help->toPlainText().contains("Contents"));
        // The help pages are resolved from the help window's source, and page 1.html contains the
        // save question's text.
        help->setSource(QUrl("1.html"));
        QVERIFY(help->toPlainText().contains("Save before closing?"));

        // The compact layout sets a 22-pixel main tool bar with 16-pixel buttons and an Arial
        // search tool bar; switching it off makes buttons taller again.
        m_form->applyToolBarLayout(true);
        QCOMPARE(child<QToolBar>("ToolBarMain")->height(), 22);
        QCOMPARE(button("ButtonNew")->height(), 16);
        QCOMPARE(button("ButtonMain")->height(), 16);
        QCOMPARE(button("ButtonStop")->height(), 16);
        QCOMPARE(child<QToolBar>("ToolBarSearch")->font().family(), QString("Arial"));
        m_form->applyToolBarLayout(false);
        QVERIFY(button("ButtonNew")->height() > 16);
    }

    // "Count Words ..." of the frequency pane counts in the query result panel's aggregate pane.
    // The frequency pane shows no dictionary flags and counts without the word count's
    // dictionaries: one removed after the word count never blocks it. Closing the document
    // empties both.
    void theFrequencyPaneReachesTheWordCount() {
        // CRLF-ended dictionary listing "dog", the keyword makeDocument uses, so the aggregate
        // count includes it.
        m_dir->write("Dictionaries/keep.cvd", "dog\r\n");
        const fs::path doc = makeDocument("count.cvx", 3);
        start(QString::fromStdString(doc.string()));
        QTRY_COMPARE(commands().state(), TShellState::ResultShown);
        TMDIMainResultPanel* panel = m_form->mainResultPanel();
        TMDIQueryResultPanel* window = m_form->queryResultPanel();
        // Stands in for the aggregate dialog: it turns on the inclusion dictionary, picks toggle 5
        // (PK) on the word page and counts.
        window->pane()->setDialogRunner([](TFormAggregate& d) {
            d.selectPage(TAggregatePage::Dictionary);
            d.inclusionList()->setCurrentText("keep.cvd");
            d.useInclusionBox()->setChecked(true);
            d.selectPage(TAggregatePage::Word);
            d.positionToggle(5)->click();  // PK
            d.countButton()->click();
        });
        panel->frequencyPane()->action("MenuCountWords")->trigger();
        QVERIFY(window->isVisible());
        QVERIFY(window->pane()->isMaximized());
        const TAggregateTable& counted = window->pane()->table();
        QCOMPARE(counted.rows().size(), std::size_t(1));
        // One row covering all three lines, marked as included by the dictionary.
        QCOMPARE(counted.rows()[0].count, 3);
        QVERIFY(counted.rows()[0].included);

        // The dictionary is removed, and the frequency pane must still count without any prompt,
        // because it does not use the word count's dictionaries.
        fs::remove(home() / "Dictionaries" / "keep.cvd");
        panel->sortToolBar()->keyAction(0, TSortKey::PrimaryKeyword)->trigger();
        panel->frequencyPane()->toggle();
        const TFrequencyTable& frequency = panel->frequencyPane()->table();
        // The frequency table's caption follows the first sort key, and changing that key
        // recounts.
        QCOMPARE(frequency.caption(), std::string("PrimaryKeyword"));
        QCOMPARE(frequency.rows().at(0).count, 3);
        panel->sortToolBar()->keyAction(0, TSortKey::Collocate2R)->trigger();
        QCOMPARE(frequency.caption(), std::string("2R"));
        QVERIFY(m_prompter->asked().empty());

        // Closing the document closes both tables and hides the frequency pane.
        QVERIFY(commands().closeDocument());
        QVERIFY(!counted.isOpen());
        QVERIFY(!frequency.isOpen());
        QVERIFY(!panel->frequencyPane()->isShown());
    }

    // Marks ticked in the main result make a query ("Mark is true"); "Save as CVX File ..."
    // writes its lines as a document that "&Open ..." then opens as an ordinary document: the
    // query's lines with their IDs, its line count, its own name; the query panel is emptied.
    void theSavedQueryResultOpensAsADocument() {
        const fs::path doc = makeDocument("four.cvx", 4);
        start(QString::fromStdString(doc.string()));
        QTRY_COMPARE(commands().state(), TShellState::ResultShown);
        TConcordanceModel* main = m_form->mainResultPanel()->model();
        for (std::int64_t id : {1, 3})
            QVERIFY(main->setData(main->index(*main->rowOfId(id), TConcordanceModel::ColMark),
                                  Qt::Checked, Qt::CheckStateRole));

        action("MenuQuery")->trigger();
        TMDIQueryResultPanel* query = m_form->queryResultPanel();
        QVERIFY(query->isVisible());
        TQueryDefinition marked;
        // One condition inside an All group, which the test's own comment names "Mark is true".
        // Running it keeps the two marked lines.
        TQueryRow group = TQueryRow::group(TLinkType::All);
        group.rows.push_back(TQueryRow::condition(14, TQueryOperator::IsTrue));
        marked.root().rows.push_back(group);
        query->builder()->setDefinition(marked);
        query->builderPane()->runButton()->click();
        QCOMPARE(query->model()->rowCount(), 2);

        const fs::path saved = home() / "marked.cvx";
        m_prompter->pushFileName(saved.string());
        query->editAction("MenuSaveAsCvxFile")->trigger();
        QVERIFY(fs::exists(saved));
        // Saving the query's lines as a separate file leaves the open document marked updated.
        QCOMPARE(captionText(), QString("corvex 0.1 - four.cvx    updated"));

        m_prompter->pushAnswer(TAnswer::No);  // "Save before closing?" of the marked document
        m_prompter->pushFileName(saved.string());
        action("MenuOpen")->trigger();
        QCOMPARE(commands().state(), TShellState::ResultShown);
        QCOMPARE(captionText(), QString("corvex 0.1 - marked.cvx"));
        QCOMPARE(m_form->mainResultPanel()->lineCount(), 2);
        std::vector<std::int64_t> ids;
        // The reopened document keeps the query lines' original IDs, 1 and 3. Its info records the
        // new line count and its own file name.
        for (const THitRow& h : m_dm->document().hitTable().rows())
            ids.push_back(h.id);
        QCOMPARE(ids, (std::vector<std::int64_t>{1, 3}));
        QCOMPARE(m_dm->document().documentInfo().entryValue("Search Result", "Number of Lines"),
                 std::string("2"));
        QCOMPARE(m_dm->document().documentInfo().entryValue("Search Result", "CVX File Name"),
                 std::string("marked.cvx"));
        // Opening another document closes the query model, and the query panel's line status reads
        // " Line: 0".
        QVERIFY(!query->model()->isOpen());
        QCOMPARE(query->statusText(0), QStringLiteral(" Line: 0"));
    }
};

// Builds the application object and runs every private slot as a test, with init and cleanup
// around each. The .moc include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(MainFormTest)
#include "MainFormTest.moc"
