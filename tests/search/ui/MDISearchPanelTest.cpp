/*
 * Tests the search panel inside the main window, from the states its controls start in to the
 * searches they run. start() builds the data module and the main form over a temporary home that
 * CORVEX_HOME points at, shows and activates the window, and opens a new search. A scripted
 * prompter answers each question and file dialog and records it. A search starts from "&Go" and
 * runs on its own thread, so go() and waitForSearch() poll the event loop until searching() turns
 * false. The tests then read the document's hit and file tables, the result panel's status texts,
 * corpus.inf and corvex.ini; one compares the hits with the output of the command-line search.
 */
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>

#include "analysis/ui/AggregatePane.h"
#include "analysis/ui/MDIQueryResultPanel.h"
#include "common/ProgramFolder.h"
#include "common/Prompter.h"
#include "common/TextCodec.h"
#include "common/ui/RegexPopupMenu.h"
#include "concordance/ui/ConcordanceModel.h"
#include "concordance/ui/FrequencyPane.h"
#include "concordance/ui/MDIMainResultPanel.h"
#include "concordance/ui/SortToolBar.h"
#include "search/HitOutput.h"
#include "search/ui/CorpusTableModel.h"
#include "search/ui/FormCorpusFileSetting.h"
#include "search/ui/MDISearchPanel.h"
#include "shell/CommandLine.h"
#include "shell/CorpusTable.h"
#include "shell/DataModule1.h"
#include "shell/IniFile.h"
#include "shell/RegexMenu.h"
#include "shell/ui/MainForm.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

using namespace corvex;
namespace fs = std::filesystem;

namespace {

// Fixture corpus folder, under the root that the CORVEX_FIXTURES macro names.
const std::string kCorpus = std::string(CORVEX_FIXTURES) + "/corpus/en";

// The function keys of the corpus set headings in FileInfo.dat, in scan order.
std::vector<std::string> headingLabels(TDataModule1& dm) {
    std::vector<std::string> labels;
    // Heading rows are those with ifFile false. Each label is the heading's file name up to its
    // first space, or the whole name if it has no space, since find then gives npos and substr
    // takes everything.
    for (const TFileRow& r : dm.document().fileInfoTable().rows())
        if (!r.ifFile) labels.push_back(r.fileName.substr(0, r.fileName.find(' ')));
    return labels;
}

// The function keys of corpus.inf's rows in the order the file holds them.
std::vector<std::string> fileOrderOfCorpusInf(const fs::path& path) {
    std::vector<std::string> keys;
    std::istringstream in(test::readFile(path));
    std::string line;
    // The first line is a header and is dropped.
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        // The key is the second quoted field. For a line "x","F3","y" it is the text after the
        // first "," up to the next quote: F3.
        const auto a = line.find("\",\"");
        // A line without "," is skipped rather than yielding an empty key.
        if (a == std::string::npos) continue;
        keys.push_back(line.substr(a + 3, line.find('"', a + 3) - a - 3));
    }
    return keys;
}

double meanLightness(const QImage& image) {
    double sum = 0;
    int n = 0;
    // A 2-pixel margin on each side is left out, so the button's frame does not weigh in.
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = 2; x < image.width() - 2; ++x, ++n)
            sum += QColor(image.pixel(x, y)).lightnessF();
    // An image 4 pixels or less across has no inner pixels, and gives 0 instead of dividing by
    // zero.
    return n ? sum / n : 0;
}

}  // namespace

class MDISearchPanelTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::TTempDir> m_dir;
    std::unique_ptr<TScriptedPrompter> m_prompter;
    std::unique_ptr<TDataModule1> m_dm;
    // Built on m_dm and the prompter, so both cleanup and restart reset it before them.
    std::unique_ptr<TMainForm> m_form;

    fs::path home() const { return m_dir->path(); }
    TMDISearchPanel* panel() const { return m_form->searchPanel(); }
    TMDIMainResultPanel* result() const { return m_form->mainResultPanel(); }
    TDocumentCommands& commands() { return m_form->commands(); }

    // The main window with its panels, shown, settings read, the search panel up.
    void start() {
        // The data module is built on the temporary home, so corvex.ini and corpus.inf are read
        // and written there. It gets the same prompter as the form.
        m_dm = std::make_unique<TDataModule1>(home());
        m_dm->setPrompter(m_prompter.get());
        m_form = std::make_unique<TMainForm>(*m_dm, *m_prompter);
        m_form->createPanels();
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        m_form->activateWindow();
        // The window has to be active for key clicks, focus checks and the palette group checked
        // later to behave as they would for a user.
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        // Puts the shell into search setup with the search panel shown.
        commands().newSearch();
        QVERIFY(panel()->isVisible());
    }
    void restart() {
        // The old form goes first, then the data module. A close before restart has written
        // corvex.ini, and the new start reads it back.
        m_form.reset();
        m_dm.reset();
        start();
    }
    // Back to a new search after a shown result, throwing the result away.
    void newSearch() {
        // Only a shown result asks a question before a new search, so the answer is queued in that
        // state alone.
        if (commands().state() == TShellState::ResultShown) m_prompter->pushAnswer(TAnswer::No);
        commands().newSearch();
        QCOMPARE(commands().state(), TShellState::SearchSetup);
    }

    template <class T>
    T* child(const char* name) {
        T* w = m_form->findChild<T*>(name);
        // A missing child aborts the whole run with its name, rather than letting a null pointer
        // crash a later step.
        if (!w) qFatal("no child %s", name);
        return w;
    }
    QComboBox* combo(const char* name) { return child<QComboBox>(name); }
    QCheckBox* box(const char* name) { return child<QCheckBox>(name); }
    QRadioButton* radio(const char* name) { return child<QRadioButton>(name); }
    QToolButton* button(const char* name) { return child<QToolButton>(name); }
    // Unlike child(), this returns null when the item is missing.
    QAction* popupItem(const char* name) { return panel()->popupMenu()->findChild<QAction*>(name); }
    void type(const char* comboName, const QString& text) {
        // Typing replaces the box's text: select all, then Delete. This way an empty text still
        // arrives through a key event, and the check boxes that follow the text see it cleared.
        QComboBox* c = combo(comboName);
        c->setFocus();
        c->lineEdit()->selectAll();
        QTest::keyClick(c->lineEdit(), Qt::Key_Delete);
        // ASCII text is typed key by key; any character from 0x80 upward switches the whole text
        // to a single insert.
        bool ascii = true;
        for (QChar ch : text)
            ascii &= ch.unicode() < 0x80;
        if (ascii) {
            QTest::keyClicks(c->lineEdit(), text);
        } else {
            c->lineEdit()->insert(text);  // what an input method hands over
        }
    }
    void useCorpusFixture(bool subfolders = false) {
        type("ComboBoxFileName", QString::fromStdString(kCorpus + "/*.txt"));
        // setChecked, not click, so the box ends in the given state whatever it held before.
        box("CheckBoxIncludeSubfolders")->setChecked(subfolders);
    }
    // The search runs on its own thread; its end arrives through the event loop.
    void waitForSearch() { QTRY_VERIFY_WITH_TIMEOUT(!panel()->searching(), 60000); }
    void go() {
        // The click returns at once; waitForSearch then polls for up to 60 seconds until the
        // search has ended.
        button("ButtonGo")->click();
        waitForSearch();
    }
    QStringList asked() const {
        // Only the texts are kept. A file dialog is recorded with an empty text, so it shows here
        // as "".
        QStringList out;
        for (const auto& a : m_prompter->asked())
            out << QString::fromStdString(a.text);
        return out;
    }
    void writeCorpusInf(const std::vector<std::pair<int, std::string>>& assigned,
                        const std::string& scanBlock = "Sentence", bool subfolder = false) {
        // A default table with only the named slots filled; every other slot keeps its defaults.
        TCorpusTable table;
        for (const auto& [slot, folder] : assigned) {
            // The slot number indexes the table's rows directly.
            TCorpusRow& r = table.rows()[std::size_t(slot)];
            r.fileFolderName = folder;
            r.scanBlock = scanBlock;
            r.subfolder = subfolder;
        }
        // Written before start(), so the panel builds its corpus buttons from this file.
        table.save(home() / "corpus.inf");
    }
    // A corpus of `files` files of `lines` lines, each line holding one "cat".
    fs::path makeCorpus(test::TTempDir& dir, int files, int lines) {
        // Each line holds one "cat", so searching for it finds files × lines hits, for instance 12
        // × 50,000 = 600,000.
        std::string text;
        for (int i = 0; i < lines; ++i)
            text += "The cat sat on the mat near the door.\r\n";
        for (int f = 0; f < files; ++f)
            dir.write("big/f" + std::to_string(100 + f) + ".txt", text);
        return dir.path() / "big";
    }

  private slots:
    void init() {
        m_dir = std::make_unique<test::TTempDir>();
        qputenv("CORVEX_HOME", QByteArray::fromStdString(m_dir->path().string()));
        m_prompter = std::make_unique<TScriptedPrompter>();
    }
    void cleanup() {
        m_form.reset();
        m_dm.reset();
        m_prompter.reset();
        m_dir.reset();
    }

    void controlsStartAsDesignedAndFollowTheirRules() {
        start();
        // A first start writes corpus.inf when none exists.
        QVERIFY(fs::exists(home() / "corpus.inf"));
        QCOMPARE(box("CheckBoxPrimaryCaseInsensitive")->text(), QString("&Case Insensitive"));
        QCOMPARE(box("CheckBoxSecondaryCaseInsensitive")->text(), QString("Case &Insensitive"));
        for (const char* name :
             {"CheckBoxPrimaryCaseInsensitive", "CheckBoxSecondaryCaseInsensitive"})
            QVERIFY(box(name)->isChecked());
        for (const char* name : {"CheckBoxPrimaryAsWord", "CheckBoxSecondaryAsWord"}) {
            QVERIFY(box(name)->isChecked());
            // The as-word boxes are checked but hidden.
            QVERIFY(box(name)->isHidden());
        }
        for (const char* name :
             {"CheckBoxPrimaryIgnoreAccent", "CheckBoxPrimaryExclude", "CheckBoxNotIncluded",
              "CheckBoxNoCommas", "CheckBoxNoSemicolons", "CheckBoxFileToSearch",
              "CheckBoxIncludeSubfolders", "CheckBoxRandomize", "CheckBoxLimitHitCount"})
            QVERIFY2(!box(name)->isChecked(), name);
        for (const char* name : {"RadioButtonSentence", "RadioButtonSameBlock", "RadioButtonBoth",
                                 "RadioButtonAfterLastWord"})
            QVERIFY2(radio(name)->isChecked(), name);
        auto* adjacent = child<QSpinBox>("SpinEditAdjacentBlocks");
        auto* maxHits = child<QSpinBox>("SpinEditMaxHitCount");
        QCOMPARE(adjacent->value(), 1);
        QCOMPARE(adjacent->maximum(), 5);
        QVERIFY(!adjacent->isEnabled());
        QCOMPARE(maxHits->value(), 1000);
        QCOMPARE(maxHits->maximum(), 99999);
        QVERIFY(!maxHits->isEnabled());
        QComboBox* from = combo("ComboBoxFrom");
        QComboBox* to = combo("ComboBoxTo");
        QCOMPARE(from->count(), 50);
        QCOMPARE(from->currentText(), QString("5L"));
        QCOMPARE(to->currentText(), QString("5R"));
        // Both position boxes stay disabled until Proximity is chosen.
        QVERIFY(!from->isEnabled() && !to->isEnabled());
        // Go starts disabled because no primary keyword has been typed yet.
        QVERIFY(!button("ButtonGo")->isEnabled());

        // The numbers follow their choices.
        radio("RadioButtonAdjacentBlocks")->click();
        QVERIFY(adjacent->isEnabled());
        box("CheckBoxLimitHitCount")->click();
        QVERIFY(maxHits->isEnabled());
        radio("RadioButtonProximity")->click();
        QVERIFY(from->isEnabled() && to->isEnabled());
        // Choosing Proximity moves the focus to From.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(from));
        // From is kept at or left of To: 3R is left of 5R, so To stays where it is.
        from->setCurrentText("3R");  // left of "To": nothing moves
        QCOMPARE(to->currentText(), QString("5R"));
        // 7R is right of 5R, so To moves along to 7R.
        from->setCurrentText("7R");  // right of "To": takes it along
        QCOMPARE(to->currentText(), QString("7R"));
        to->setCurrentText("7L");  // left of "From": takes it along
        QCOMPARE(from->currentText(), QString("7L"));
        // 2R lies right of 7L, so From stays at 7L.
        to->setCurrentText("2R");
        QCOMPARE(from->currentText(), QString("7L"));
        radio("RadioButtonLeft")->click();
        QVERIFY(!from->isEnabled() && !to->isEnabled());

        // Check boxes that follow their text boxes.
        type("ComboBoxPrimaryExcluded", "cats");
        // Typing an excluded word ticks its check box, and clearing the text unticks it.
        QVERIFY(box("CheckBoxPrimaryExclude")->isChecked());
        type("ComboBoxPrimaryExcluded", "");
        QVERIFY(!box("CheckBoxPrimaryExclude")->isChecked());
        type("ComboBoxSecondaryExcluded", "x");
        QVERIFY(box("CheckBoxSecondaryExclude")->isChecked());
        type("ComboBoxFileName", "/tmp/*.txt");
        QVERIFY(box("CheckBoxFileToSearch")->isChecked());
        type("ComboBoxFileName", "");
        QVERIFY(!box("CheckBoxFileToSearch")->isChecked());

        // "&Go" only with a primary keyword; Enter is "&Go" and does nothing without one.
        combo("ComboBoxPrimaryKeyword")->setFocus();
        // With no keyword, Enter starts nothing: the shell stays in setup and no hit table is
        // opened.
        QTest::keyClick(combo("ComboBoxPrimaryKeyword")->lineEdit(), Qt::Key_Return);
        QCOMPARE(commands().state(), TShellState::SearchSetup);
        QVERIFY(!m_dm->document().hitTable().isOpen());
        type("ComboBoxPrimaryKeyword", "cat");
        QVERIFY(button("ButtonGo")->isEnabled());
        useCorpusFixture();
        // Enter in the keyword box acts as Go once a keyword is there.
        QTest::keyClick(combo("ComboBoxPrimaryKeyword")->lineEdit(), Qt::Key_Return);
        waitForSearch();
        QCOMPARE(commands().state(), TShellState::ResultShown);
        QVERIFY(m_dm->document().hitCount() > 0);
    }

    void searchGivesTheHitsOfTheCommandLine() {
        start();
        // Each case sets up the panel, lists the same search as command-line options, and names
        // the corpus folder the CLI searches.
        struct TCase {
            std::function<void()> setPanel;
            std::vector<std::string> cliOptions;
            std::string corpus = kCorpus;
        };
        const std::vector<TCase> cases = {
            {[&] {
                 type("ComboBoxPrimaryKeyword", "cat");
                 type("ComboBoxSecondaryKeyword", "dog");
                 radio("RadioButtonProximity")->click();
                 combo("ComboBoxFrom")->setCurrentText("10L");
                 combo("ComboBoxTo")->setCurrentText("8R");
                 // The cases that tick the subfolder box pass -s to the CLI.
                 useCorpusFixture(true);
             },
             {"-s", "--secondary", "dog", "--direction", "proximity", "--from", "10L", "--to", "8R",
              "cat"}},
            {[&] {
                 type("ComboBoxPrimaryKeyword", "ca[a-z]*");
                 type("ComboBoxPrimaryExcluded", "cat");
                 box("CheckBoxPrimaryCaseInsensitive")->setChecked(false);
                 radio("RadioButtonLogicalLine")->click();
                 radio("RadioButtonAfterFirstWord")->click();
                 type("ComboBoxSecondaryKeyword", "");
                 useCorpusFixture(false);
             },
             {"-c", "--exclude", "cat", "--block", "line", "--1r-after", "first", "ca[a-z]*"}},
            {[&] {
                 type("ComboBoxPrimaryKeyword", "the");
                 box("CheckBoxPrimaryCaseInsensitive")->setChecked(true);
                 type("ComboBoxPrimaryExcluded", "");
                 type("ComboBoxSecondaryKeyword", "cat");
                 box("CheckBoxNotIncluded")->setChecked(true);
                 radio("RadioButtonAdjacentBlocks")->click();
                 radio("RadioButtonRight")->click();
                 box("CheckBoxNoCommas")->setChecked(true);
                 useCorpusFixture(true);
             },
             {"-s", "--secondary", "cat", "--not", "--block", "line", "--adjacent", "1",
              "--direction", "right", "--no-commas", "--1r-after", "first", "the"}},
            // Typed Japanese becomes code page 932 bytes, as the corpus has them.
            {[&] {
                 // The non-ASCII keyword goes through type()'s single-insert path.
                 type("ComboBoxPrimaryKeyword", QString::fromUtf8("猫"));
                 type("ComboBoxSecondaryKeyword", "");
                 type("ComboBoxFileName",
                      QString::fromStdString(std::string(CORVEX_FIXTURES) + "/corpus/ja/*.txt"));
             },
             {"--block", "line", "--1r-after", "first", "猫"},
             std::string(CORVEX_FIXTURES) + "/corpus/ja"},
        };
        for (const TCase& c : cases) {
            c.setPanel();
            go();
            QCOMPARE(commands().state(), TShellState::ResultShown);
            std::map<std::int64_t, std::string> paths;
            // Only file rows are mapped by id; heading rows are skipped.
            for (const TFileRow& f : m_dm->document().fileInfoTable().rows())
                if (f.ifFile) paths[f.id] = f.fileName;
            std::string window;
            for (const THitRow& row : m_dm->document().hitTable().rows())
                window += tsvLine(row, paths[row.fileId], result()->model()->encoding()) + "\n";
            QVERIFY(!window.empty());

            // The CLI gets the same temporary home and tsv output; the case's options and the
            // corpus glob are added after these.
            std::vector<std::string> args = {"--home", home().string(), "search", "--format",
                                             "tsv"};
            args.insert(args.end(), c.cliOptions.begin(), c.cliOptions.end());
            args.push_back(c.corpus + "/*.txt");
            std::ostringstream out, err;
            // corvexCli runs in this process and writes into the two streams.
            const int status = corvexCli(args, out, err, false);
            // The program-folder override is cleared after each CLI run, before the window is used
            // again.
            setProgramFolderOverride({});
            QCOMPARE(status, 0);
            std::string cli = out.str();
            // Drops everything up to and including the first newline.
            cli.erase(0, cli.find('\n') + 1);  // the header line
            QCOMPARE(QString::fromStdString(window), QString::fromStdString(cli));
            // Status panel 0 shows the hit table's record count.
            QCOMPARE(result()->statusText(0),
                     QString(" Line: %1").arg(m_dm->document().hitTable().recordCount()));
            newSearch();
        }
    }

    void stopKeepsTheHitsFoundSoFar() {
        test::TTempDir corpus;
        // 12 files of 50,000 lines: 600,000 hits if the search ran to its end.
        constexpr int kLines = 50000;
        const fs::path folder = makeCorpus(corpus, 12, kLines);
        start();
        type("ComboBoxPrimaryKeyword", "cat");
        type("ComboBoxFileName", QString::fromStdString((folder / "*.txt").string()));
        // "Stop" once the third file comes up (or a later one, should the window see the third
        // too late); the scan, on its own thread, ends where the request finds it, in that
        // file or a little later.
        QTimer stopper;
        QStringList seen;
        bool gaugeShown = false;
        // The third panel is widened while the files are scanned.
        auto* filePanel = result()->findChild<QLabel*>("StatusPanel2");
        int filePanelWidth = 0;
        // With a zero interval the lambda runs on each pass of the event loop during the search.
        // It records every file text that panel 2 shows, whether the gauge was seen, and the
        // panel's width during the scan.
        connect(&stopper, &QTimer::timeout, this, [&] {
            const QString file = result()->statusText(2);
            if (!seen.contains(file)) seen << file;
            gaugeShown |= result()->progressBar()->isVisible();
            if (file.startsWith(" File: ")) filePanelWidth = filePanel->minimumWidth();
            // The status text reads " File: n/12 ", and Stop is pressed once n reaches 3 or more.
            const auto shown = QRegularExpression(R"(^ File: (\d+)/12 )").match(file);
            if (shown.hasMatch() && shown.captured(1).toInt() >= 3) {
                stopper.stop();
                // The toolbar holding Stop is shown while the scan runs.
                QVERIFY(child<QToolBar>("ToolBarSearch")->isVisible());
                button("ButtonStop")->click();
            }
        });
        stopper.start(0);
        go();
        QCOMPARE(commands().state(), TShellState::ResultShown);
        const std::int64_t hits = m_dm->document().hitCount();
        QVERIFY2(hits < 12 * kLines, "the search stopped before its end");
        const auto rows = m_dm->document().hitTable().rows();
        QCOMPARE(rows.back().id, hits);
        QCOMPARE(result()->statusText(0), QString(" Line: %1").arg(hits));
        // Every file shown came with its own gauge value (equal files: n twelfths).
        const QRegularExpression fileText(R"(^ File: (\d+)/12  \((\d+)%\)$)");
        int filesSeen = 0;
        for (const QString& text : seen) {
            const auto m = fileText.match(text);
            if (!m.hasMatch()) continue;
            ++filesSeen;
            // For file n the gauge shows 100·n/12, rounded: file 3 gives 25%, and file 5 gives
            // 41.67, rounded to 42%.
            QCOMPARE(m.captured(2).toInt(), qRound(100.0 * m.captured(1).toInt() / 12));
        }
        QVERIFY(filesSeen > 0);
        QVERIFY(gaugeShown);
        // Panel 2 was widened to 200 while files were scanned, and is back at 150 afterwards.
        QCOMPARE(filePanelWidth, 200);
        QCOMPARE(filePanel->minimumWidth(), 150);
        // The gauge and the search toolbar are hidden once the search has ended.
        QVERIFY(!result()->progressBar()->isVisible());
        QVERIFY(!child<QToolBar>("ToolBarSearch")->isVisible());
        // The result says it was stopped and where, on screen and in its information, and the
        // hits kept are those of the files before it and of the part of it that was scanned.
        const QString status = result()->statusText(3);
        const QRegularExpression stopped(R"(^ Stopped (after|in) file (\d+) of 12: (.*)$)");
        const auto m = stopped.match(status);
        QVERIFY2(m.hasMatch(), qPrintable(status));
        const int fileNo = m.captured(2).toInt();
        QVERIFY(fileNo >= 2 && fileNo < 12);
        QCOMPARE(m.captured(3),
                 QString::fromStdString(
                     (folder / ("f" + std::to_string(99 + fileNo) + ".txt")).string()));
        if (m.captured(1) == "after") {
            // "after" means that file was scanned in full, so 4 files give 4 × 50,000 = 200,000
            // hits.
            QCOMPARE(hits, std::int64_t(fileNo) * kLines);
        } else {
            // "in" means the file was cut short. For file 4 the hits are at least 150,000 and
            // below 200,000.
            QVERIFY(hits >= std::int64_t(fileNo - 1) * kLines &&
                    hits < std::int64_t(fileNo) * kLines);
        }
        // The document's information stores the same text without its leading space.
        QCOMPARE(QString::fromStdString(
                     m_dm->document().documentInfo().entryValue("Search Result", "Incomplete")),
                 status.mid(1));
    }

    // The search runs on its own thread: "&Go" returns at once, the window's events (a timer
    // here, a resize) go on while it scans, and the commands that must wait are disabled until
    // it ends. The hit limit then ends it as it always did.
    void theWindowStaysFreeWhileSearching() {
        test::TTempDir corpus;
        // 10 × 20,000 = 200,000 hits, so the limit of 99,999 ends the search about halfway.
        const fs::path folder = makeCorpus(corpus, 10, 20000);
        start();
        type("ComboBoxPrimaryKeyword", "cat");
        type("ComboBoxFileName", QString::fromStdString((folder / "*.txt").string()));
        box("CheckBoxLimitHitCount")->setChecked(true);
        child<QSpinBox>("SpinEditMaxHitCount")->setValue(99999);
        const QSize resized = m_form->size() + QSize(40, 30);
        int ticks = 0;
        int ticksWhileSearching = 0;
        bool resizedWhileSearching = false;
        QTimer timer;
        // The 1 ms timer counts passes of the event loop, and separately those made while the
        // search runs.
        connect(&timer, &QTimer::timeout, this, [&] {
            ++ticks;
            if (!panel()->searching()) return;
            ++ticksWhileSearching;
            resizedWhileSearching |= m_form->size() == resized;
        });
        timer.start(1);

        button("ButtonGo")->click();
        // The click has returned, and the search is still running.
        QVERIFY(panel()->searching());
        QCOMPARE(commands().state(), TShellState::Searching);
        QCOMPARE(ticks, 0);  // no event ran inside the click
        for (const char* name : {"MenuNewSearch", "MenuOpen", "MenuClose", "MenuSaveAs"})
            QVERIFY2(!child<QAction>(name)->isEnabled(), name);
        QVERIFY(!result()->commandsEnabled());
        QVERIFY(!result()->sortToolBar()->sortButton()->isEnabled());
        QVERIFY(!result()->editAction("MenuDeleteSelectedLines")->isEnabled());
        // Nothing counts the lines the search is still writing.
        QVERIFY(!result()->frequencyPane()->action("MenuCountWords")->isEnabled());
        // The counting commands of the frequency pane and the query-result pane are disabled as
        // well.
        QVERIFY(!m_form->queryResultPanel()->pane()->countButton()->isEnabled());
        // Stop stays enabled, and its toolbar is shown.
        QVERIFY(button("ButtonStop")->isEnabled());
        QVERIFY(child<QToolBar>("ToolBarSearch")->isVisible());

        // The window system's resize reaches the window through the event loop.
        m_form->resize(resized);
        // The wait ends once five ticks and the new size have been seen during the search, or when
        // the search ends. The two checks after it tell which of these happened.
        QTRY_VERIFY_WITH_TIMEOUT(
            (ticksWhileSearching >= 5 && resizedWhileSearching) || !panel()->searching(), 60000);
        QVERIFY2(ticksWhileSearching >= 5, "the timer ran while the search scanned");
        QVERIFY2(resizedWhileSearching, "the window took its new size while the search scanned");

        waitForSearch();
        QCOMPARE(commands().state(), TShellState::ResultShown);
        // Exactly 99,999 hits: the limit ended the search, not the end of the corpus.
        QCOMPARE(m_dm->document().hitCount(), std::int64_t(99999));
        QCOMPARE(result()->statusText(0), QString(" Line: 99999"));
        // The limit is no incomplete search: the third panel names the focused hit's file.
        QVERIFY(result()->statusText(3).startsWith(
            QString::fromStdString(" " + (folder / "f100.txt").string() + " (1)")));
        // A search ended by the limit records no Incomplete entry.
        QVERIFY(!m_dm->document().documentInfo().hasEntry("Search Result", "Incomplete"));
        // Once the search has ended, the commands checked above are enabled again.
        QVERIFY(result()->commandsEnabled());
        QVERIFY(result()->editAction("MenuDeleteSelectedLines")->isEnabled());
        QVERIFY(result()->frequencyPane()->action("MenuCountWords")->isEnabled());
        QVERIFY(m_form->queryResultPanel()->pane()->countButton()->isEnabled());
        QVERIFY(child<QAction>("MenuNewSearch")->isEnabled());
        // No question was asked at any point.
        QVERIFY(asked().isEmpty());
    }

    // The grid reads the rows stored so far at the refresh tick while the search goes on writing
    // (the search's own connections must never lock the window out), and Stop, pressed then,
    // ends the search where it is.
    void rowsShowAtTheRefreshAndStopActsAtOnce() {
        test::TTempDir corpus;
        // 5 × 200,000 = 1,000,000 hits for the five files written here.
        constexpr int kFiles = 5, kLines = 200000;
        const fs::path folder = makeCorpus(corpus, kFiles, kLines);
        // 12,000,000 hits, so that the search outlasts the first refresh by far, in 60 files
        // that each take longer than the window needs to show the last one: the files again
        // under other names (links: no more disk), searched on one thread (the rows shown at
        // the refresh are stored by the searching thread itself).
        for (int f = 0; f < 60 - kFiles; ++f)
            fs::create_hard_link(folder / ("f" + std::to_string(100 + f % kFiles) + ".txt"),
                                 folder / ("f" + std::to_string(100 + kFiles + f) + ".txt"));
        start();
        // A refresh interval of 1 and a single search thread.
        m_dm->settings().setInteger(&TSettings::displayRefreshInterval, "DisplayRefreshInterval", 1,
                                    TWriteWhen::AtExit);
        m_dm->settings().setInteger(&TSettings::searchThreads, "SearchThreads", 1,
                                    TWriteWhen::AtExit);
        type("ComboBoxPrimaryKeyword", "cat");
        type("ComboBoxFileName", QString::fromStdString((folder / "*.txt").string()));
        button("ButtonGo")->click();
        // The wait ends at the first rows in the grid or at the end of the search, whichever comes
        // first.
        QTRY_VERIFY_WITH_TIMEOUT(result()->model()->rowCount() > 0 || !panel()->searching(), 60000);
        // The rows have to appear while the search is still running.
        QVERIFY2(panel()->searching(), "rows were shown before the search ended");
        const int shown = result()->model()->rowCount();

        const QRegularExpression fileText(R"(^ File: (\d+)/60 )");
        // The file shown in panel 2 at the moment Stop is pressed.
        const auto at = fileText.match(result()->statusText(2));
        QVERIFY2(at.hasMatch(), qPrintable(result()->statusText(2)));
        button("ButtonStop")->click();
        waitForSearch();
        QCOMPARE(commands().state(), TShellState::ResultShown);
        const std::int64_t hits = m_dm->document().hitCount();
        // Stop keeps every row already shown, and may add rows stored after it.
        QVERIFY(hits >= shown);
        // Stop acted in the file it found the search in, or the next (the file shown may be
        // one behind the scan): not after every file.
        const QString status = result()->statusText(3);
        const auto stopped =
            QRegularExpression(R"(^ Stopped (after|in) file (\d+) of 60: )").match(status);
        QVERIFY2(stopped.hasMatch(), qPrintable(status));
        // The file named at the end may be at most two past the one shown at Stop. For example,
        // with file 7 shown, file 9 still passes.
        QVERIFY2(stopped.captured(2).toInt() <= at.captured(1).toInt() + 2,
                 qPrintable(QString("%1 at Stop, then %2").arg(at.captured(0), status)));
        // Fewer hits than the 12,000,000 of a full scan.
        QVERIFY(hits < 60 * kLines);
    }

    // A folder that cannot be read is named with the reason before "Nothing Found".
    void missingFolderIsNamed() {
        start();
        type("ComboBoxPrimaryKeyword", "cat");
        const std::string missing = (home() / "no-such-folder").string();
        type("ComboBoxFileName", QString::fromStdString(missing + "/*.txt"));
        go();
        // Two messages, in order: the folder with the system's reason, then "Nothing Found".
        QCOMPARE(asked(), (QStringList{QString::fromStdString("Can't read the folder " + missing +
                                                              ": No such file or directory"),
                                       QString(TMDISearchPanel::kNothingFound)}));
        // With no hits the shell stays in search setup.
        QCOMPARE(commands().state(), TShellState::SearchSetup);
    }

    // A hit table that cannot be written (no file may grow past a few MB here, as on a full
    // disk): an error box with the reason, and the rows kept are shown as what they are. About
    // 340 bytes a row, written 4096 rows at a time: 1 MB keeps none, 3 MB two batches.
    void writeErrorIsAnErrorBoxAndAnIncompleteResult() {
        test::TTempDir corpus;
        const fs::path folder = makeCorpus(corpus, 1, 20000);
        start();
        // Each pair is a file-size limit in MB and the rows it lets through. One batch of 4096
        // rows is about 1.3 MB, so 1 MB holds none, while 3 MB holds two batches, 8192 rows, but
        // not a third.
        for (const auto& [megabytes, kept] : {std::pair{1, 0}, std::pair{3, 8192}}) {
            // Clears the previous pair's questions, so asked() holds only this search's.
            m_prompter->clearAsked();
            type("ComboBoxPrimaryKeyword", "cat");
            type("ComboBoxFileName", QString::fromStdString((folder / "*.txt").string()));
            {
                // The limit is held only within this block, around go(); shifting by 20 turns
                // megabytes into bytes.
                test::TFileSizeLimit limit(rlim_t(megabytes) << 20);
                go();
            }
            QCOMPARE(asked().size(), 1);  // the error box, and no "Nothing Found"
            const std::string failed = asked()[0].toStdString();
            QVERIFY2(failed.rfind("Failed ", 0) == 0, failed.c_str());
            // The message names the failed file as "file 1 of 1" with its path, followed by the
            // reason.
            QVERIFY2(failed.find(" file 1 of 1: " + (folder / "f100.txt").string() + ": ") !=
                         std::string::npos,
                     failed.c_str());
            QCOMPARE(m_dm->document().hitCount(), std::int64_t(kept));
            // With no rows kept there is no result to show, and the shell returns to search setup.
            if (kept == 0) {
                QCOMPARE(commands().state(), TShellState::SearchSetup);
                continue;
            }
            QCOMPARE(commands().state(), TShellState::ResultShown);
            QCOMPARE(result()->statusText(0), QString(" Line: %1").arg(kept));
            // Panel 3 shows the error text with a leading space, and the document stores it as the
            // Incomplete entry.
            QCOMPARE(result()->statusText(3), QString::fromStdString(" " + failed));
            QCOMPARE(m_dm->document().documentInfo().entryValue("Search Result", "Incomplete"),
                     failed);
        }
    }

    void hitLimitEndsTheSearchAtTheLimit() {
        start();
        type("ComboBoxPrimaryKeyword", "cat");
        useCorpusFixture(true);
        box("CheckBoxLimitHitCount")->setChecked(true);
        // A limit of 3, well under the 8 hits the fixture gives with subfolders.
        child<QSpinBox>("SpinEditMaxHitCount")->setValue(3);
        go();
        QCOMPARE(m_dm->document().hitCount(), std::int64_t(3));
        QCOMPARE(result()->statusText(0), QString(" Line: 3"));
    }

    void historiesKeepTenAndNothingFoundComesBack() {
        start();
        useCorpusFixture();
        // Eleven keywords that match nothing; each search fails and the search panel comes back.
        for (int i = 1; i <= 11; ++i) {
            type("ComboBoxPrimaryKeyword", QString("zz%1").arg(i));
            go();
            // Nothing found: the box, then a new search panel.
            QCOMPARE(asked().last(), QString(TMDISearchPanel::kNothingFound));
            QCOMPARE(commands().state(), TShellState::SearchSetup);
            QVERIFY(panel()->isVisible());
            QVERIFY(!m_form->subWindow(TPanel::MainResult)->isVisible());
        }
        QComboBox* primary = combo("ComboBoxPrimaryKeyword");
        // The history keeps the ten latest, newest first: zz11 at the top, zz2 last, zz1 dropped.
        QCOMPARE(primary->count(), 10);
        QCOMPARE(primary->itemText(0), QString("zz11"));
        QCOMPARE(primary->itemText(9), QString("zz2"));
        // The file name was the same each time, so it is stored once.
        QCOMPARE(combo("ComboBoxFileName")->count(), 1);
        // The secondary box was never used, so its history stays empty.
        QCOMPARE(combo("ComboBoxSecondaryKeyword")->count(), 0);
        // A keyword searched again moves to the top.
        type("ComboBoxPrimaryKeyword", "zz5");
        go();
        // Searching zz5 again moves it to the top without adding an entry, so the count stays at
        // 10.
        QCOMPARE(primary->itemText(0), QString("zz5"));
        QCOMPARE(primary->itemText(1), QString("zz11"));
        QCOMPARE(primary->count(), 10);
        // An accented Latin-1 keyword comes back as typed: the histories are shown by one
        // decision over all their entries, not entry by entry (B駻駭ice).
        type("ComboBoxPrimaryKeyword", "Bérénice");
        go();
        // The accented keyword reads back as it was typed.
        QCOMPARE(primary->itemText(0), QString("Bérénice"));
        type("ComboBoxPrimaryKeyword", "zz5");
        // zz5 is searched last, so it heads the history written at exit.
        go();

        // The histories are written at exit and come back at the next start.
        QVERIFY(m_form->close());
        // Closing the window wrote ten entries.
        QCOMPARE(TIniFile(home() / "corvex.ini").read("Search", "PrimaryKeywordHistory_ItemCount"),
                 std::optional<std::string>("10"));
        restart();
        QCOMPARE(combo("ComboBoxPrimaryKeyword")->count(), 10);
        QCOMPARE(combo("ComboBoxPrimaryKeyword")->itemText(0), QString("zz5"));
        // The file-name history came back too.
        QCOMPARE(combo("ComboBoxFileName")->itemText(0),
                 QString::fromStdString(kCorpus + "/*.txt"));
    }

    void corpusButtonsShowTheirSettingsAndTakeFunctionKeys() {
        // Slots 0 and 3 are F1 and F4. There are twelve slots for each modifier, so slot 13 is
        // Shift+F2 and slot 14 is Shift+F3.
        writeCorpusInf({{0, kCorpus + "/*.txt"}, {3, kCorpus + "/*.txt"}});
        {
            TCorpusTable t;
            t.loadOrCreate(home() / "corpus.inf");
            t.rows()[13].buttonCaption = "B&N";
            t.rows()[13].fileFolderName = "/data/bnc/*.*";
            t.rows()[13].scanBlock = "Logical";
            t.rows()[13].subfolder = true;
            // A selected slot starts with its button pressed.
            t.rows()[13].selected = true;
            // A Latin-1 caption that also reads as a code page 932 pair (B駻駭ice), beside a
            // folder that is a file-system name.
            t.rows()[14].buttonCaption = "B\xe9r\xe9nice";
            t.rows()[14].fileFolderName = "/data/Bérénice/*.*";
            t.save(home() / "corpus.inf");
        }
        start();
        // The single-byte caption is shown as the accented text.
        QCOMPARE(button("ShiftF3")->text(), QString("Bérénice"));
        // The tooltip holds the caption, the folder, two spaces, the scan block, and the subfolder
        // choice in brackets.
        QCOMPARE(button("ShiftF3")->toolTip(),
                 QString("Bérénice /data/Bérénice/*.*  Sentence (Not Include Subfolders)"));
        QToolButton* f1 = button("F1");
        QCOMPARE(f1->text(), QString("[F1]"));
        QVERIFY(f1->isEnabled());
        QCOMPARE(f1->toolTip(),
                 QString::fromStdString("[F1] " + kCorpus +
                                        "/*.txt  Sentence (Not Include Subfolders)"));
        QToolButton* f2 = button("F2");
        // A slot without a folder is disabled, and its tooltip reads "Not Assigned".
        QVERIFY(!f2->isEnabled());
        QCOMPARE(f2->toolTip(), QString("[F2] Not Assigned  Sentence (Not Include Subfolders)"));
        QToolButton* shiftF2 = button("ShiftF2");
        // The ampersand is doubled in the button text, so it shows as a character rather than a
        // mnemonic; the tooltip keeps it single.
        QCOMPARE(shiftF2->text(), QString("B&&N"));
        QVERIFY(shiftF2->isChecked());
        QCOMPARE(shiftF2->toolTip(), QString("B&N /data/bnc/*.*  Logical (Include Subfolders)"));
        QVERIFY(button("CtrlF12")->objectName() == "CtrlF12");

        // Function keys press the buttons wherever the focus is in the panel; a key of a slot
        // without folder does nothing, and no key reaches the focused box (F4 would open it).
        QLineEdit* edit = combo("ComboBoxPrimaryKeyword")->lineEdit();
        edit->setFocus();
        // A function key toggles its button: F1 presses it, and a second F1 releases it.
        QTest::keyClick(edit, Qt::Key_F1);
        QVERIFY(f1->isChecked());
        QTest::keyClick(edit, Qt::Key_F1);
        QVERIFY(!f1->isChecked());
        // Shift+F2 releases the button that started out pressed.
        QTest::keyClick(edit, Qt::Key_F2, Qt::ShiftModifier);
        QVERIFY(!shiftF2->isChecked());
        // F2's slot has no folder, so the key changes nothing.
        QTest::keyClick(edit, Qt::Key_F2);
        QVERIFY(!f2->isChecked());
        // F4 presses slot 3's button, and the combo box's list does not open.
        QTest::keyClick(edit, Qt::Key_F4);
        QVERIFY(button("F4")->isChecked());
        QVERIFY(!combo("ComboBoxPrimaryKeyword")->view()->isVisible());
        // Ctrl+F4's slot has no folder either.
        QTest::keyClick(edit, Qt::Key_F4, Qt::ControlModifier);
        QVERIFY(!button("CtrlF4")->isChecked());

        // A pressed button is drawn darker.
        f1->setChecked(false);
        const double up = meanLightness(f1->grab().toImage());
        f1->setChecked(true);
        const double down = meanLightness(f1->grab().toImage());
        // Lightness runs from 0 to 1; the pressed button has to be darker by more than 0.2.
        QVERIFY2(down < up - 0.2, qPrintable(QString("%1 vs %2").arg(down).arg(up)));

        // A search stores the states into corpus.inf.
        type("ComboBoxPrimaryKeyword", "cat");
        // At this point F1 and F4 are pressed and Shift+F2 is released.
        go();
        TCorpusTable stored;
        stored.loadOrCreate(home() / "corpus.inf");
        QVERIFY(stored.rows()[0].selected);
        QVERIFY(stored.rows()[3].selected);
        QVERIFY(!stored.rows()[13].selected);
        // The two pressed sets become the result's headings.
        QCOMPARE(headingLabels(*m_dm), (std::vector<std::string>{"F1", "F4"}));
    }

    void randomizedScansDifferAndCorpusInfStaysInIdOrder() {
        std::vector<std::pair<int, std::string>> assigned;
        // Slots 0, 2, 5, 12, 20 and 30 are F1, F3, F6, Shift-F1, Shift-F9 and Ctrl-F7, all
        // pointing at the fixture corpus.
        for (int s : {0, 2, 5, 12, 20, 30})
            assigned.push_back({s, kCorpus + "/*.txt"});
        writeCorpusInf(assigned);
        start();
        // Clicking presses each assigned button.
        for (const auto& [slot, folder] : assigned)
            panel()->corpusButton(slot)->click();
        box("CheckBoxRandomize")->setChecked(true);
        type("ComboBoxPrimaryKeyword", "cat");
        std::set<std::vector<std::string>> orders;
        std::vector<std::string> idOrder;
        // All 36 slot names in ID order, the order the rows of corpus.inf must keep.
        for (std::size_t i = 0; i < TCorpusTable::kSlotCount; ++i)
            idOrder.push_back(TCorpusTable::slotName(i));
        for (int n = 0; n < 3; ++n) {
            go();
            QCOMPARE(commands().state(), TShellState::ResultShown);
            const auto labels = headingLabels(*m_dm);
            QCOMPARE(labels.size(), std::size_t(6));
            orders.insert(labels);
            // Whatever order the sets were scanned in, the file keeps its rows in ID order.
            QCOMPARE(fileOrderOfCorpusInf(home() / "corpus.inf"), idOrder);
            TCorpusTable stored;
            stored.loadOrCreate(home() / "corpus.inf");
            std::set<std::int32_t> numbers;
            // A missing order value counts as -1, so two missing values would merge and the count
            // would fall below 36.
            for (const TCorpusRow& r : stored.rows())
                numbers.insert(r.order.value_or(-1));
            // All 36 rows hold distinct scan order numbers.
            QCOMPARE(numbers.size(), std::size_t(36));
            newSearch();
        }
        // The three randomized runs gave at least two different scan orders.
        QVERIFY(orders.size() > 1);

        // Without randomizing, the sets are scanned in ID order.
        box("CheckBoxRandomize")->setChecked(false);
        go();
        QCOMPARE(headingLabels(*m_dm),
                 (std::vector<std::string>{"F1", "F3", "F6", "Shift-F1", "Shift-F9", "Ctrl-F7"}));
    }

    void patternErrorShowsItsMessageAndNoSearch() {
        start();
        type("ComboBoxPrimaryKeyword", "cat(");
        useCorpusFixture();
        go();
        // The unbalanced parenthesis gives one question with this exact message, and no search
        // starts.
        QCOMPARE(asked(), QStringList{QString::fromUtf8("右(閉じ)括弧が必要です")});
        QCOMPARE(commands().state(), TShellState::SearchSetup);
        QVERIFY(panel()->isVisible());
        QVERIFY(!m_form->subWindow(TPanel::MainResult)->isVisible());
        QVERIFY(!child<QToolBar>("ToolBarSearch")->isVisible());
        // Open stays enabled, as it does in search setup.
        QVERIFY(child<QAction>("MenuOpen")->isEnabled());

        // A concept missing from the dictionary stops before the search, with the panel as it was.
        m_prompter->clearAsked();
        type("ComboBoxPrimaryKeyword", "@nothing");
        go();
        QCOMPARE(asked().size(), 1);
        QVERIFY(asked().first().startsWith("Can't Find Concept Name @nothing."));
        QCOMPARE(commands().state(), TShellState::SearchSetup);
        // The text stays in the box but is not added to the history.
        QCOMPARE(combo("ComboBoxPrimaryKeyword")->currentText(), QString("@nothing"));
        QCOMPARE(combo("ComboBoxPrimaryKeyword")->findText("@nothing"), -1);
    }

    void randomSamplingAndTheSound() {
        // The file only needs to exist; the player set up below does not read it.
        m_dir->write("ding.wav", "RIFF");
        // The settings turn the sound on and name the file.
        m_dir->write("corvex.ini", "[Search]\r\nPlayWAVFile=1\r\nWAVFile=" +
                                       (home() / "ding.wav").string() + "\r\n");
        start();
        QStringList played;
        // The player and the sample chooser are replaced by lambdas. One records each file played;
        // the other records the hit count it receives and asks for 2 samples.
        panel()->setSoundPlayer([&](const QString& file) { played << file; });
        std::int64_t askedWith = 0;
        panel()->setSampleChooser([&](std::int64_t hits) -> std::optional<std::int64_t> {
            askedWith = hits;
            return 2;
        });
        type("ComboBoxPrimaryKeyword", "cat");
        useCorpusFixture(true);
        // Random Sampling starts the search from the pop-up menu.
        popupItem("MenuRandomSampling")->trigger();
        waitForSearch();
        // The chooser received all 8 hits the fixture gives with subfolders.
        QCOMPARE(askedWith, std::int64_t(8));
        // The result keeps just the 2 samples asked for.
        QCOMPARE(m_dm->document().hitCount(), std::int64_t(2));
        QCOMPARE(result()->statusText(0), QString(" Line: 2"));
        const QString wav = QString::fromStdString((home() / "ding.wav").string());
        QCOMPARE(played, (QStringList{wav, wav}));  // before the dialog and at the end

        // An ordinary search asks for no sample; a missing sound file plays nothing.
        newSearch();
        askedWith = 0;
        played.clear();
        fs::remove(home() / "ding.wav");
        go();
        // An ordinary search does not call the chooser.
        QCOMPARE(askedWith, std::int64_t(0));
        // All 8 hits are kept.
        QCOMPARE(m_dm->document().hitCount(), std::int64_t(8));
        // The sound file was removed, so nothing is played.
        QVERIFY(played.isEmpty());
    }

    void settingsAreAppliedAndStored() {
        m_dir->write("corvex.ini",
                     "[Search]\r\nMaxHitCount=250\r\nSaveFilePanelSettings=1\r\n"
                     "IfCheckFiletoSearch=1\r\nFiletoSearch=/data/x/*.txt\r\n"
                     "IncludeSubFolders=1\r\nIfLimitHitCount=1\r\nRandomizeCorpusScanOrder=1\r\n"
                     "[Panel]\r\nKeywordHintPanelVisible=0\r\n");
        start();
        // Each value in the file is applied at start.
        QCOMPARE(child<QSpinBox>("SpinEditMaxHitCount")->value(), 250);
        QCOMPARE(combo("ComboBoxFileName")->currentText(), QString("/data/x/*.txt"));
        for (const char* name : {"CheckBoxFileToSearch", "CheckBoxIncludeSubfolders",
                                 "CheckBoxLimitHitCount", "CheckBoxRandomize"})
            QVERIFY2(box(name)->isChecked(), name);
        // The hint panel starts hidden, as the Panel section says.
        QVERIFY(!panel()->keywordHintVisible());
        QVERIFY(!child<QTextBrowser>("PanelKeywordHint")->isVisible());

        // The pop-up item turns the hint panel on.
        popupItem("MenuHintForKeywords")->trigger();
        QVERIFY(child<QTextBrowser>("PanelKeywordHint")->isVisible());
        child<QSpinBox>("SpinEditMaxHitCount")->setValue(99999);
        type("ComboBoxFileName", "/data/y/*.txt");
        box("CheckBoxIncludeSubfolders")->setChecked(false);
        // Closing the window writes these settings to corvex.ini.
        QVERIFY(m_form->close());
        const TIniFile ini(home() / "corvex.ini");
        QCOMPARE(ini.read("Search", "MaxHitCount"), std::optional<std::string>("99999"));
        QCOMPARE(ini.read("Search", "FiletoSearch"), std::optional<std::string>("/data/y/*.txt"));
        QCOMPARE(ini.read("Search", "IncludeSubFolders"), std::optional<std::string>("0"));
        // The panel turned on by the pop-up item is stored as visible.
        QCOMPARE(ini.read("Panel", "KeywordHintPanelVisible"), std::optional<std::string>("1"));

        // Without SaveFilePanelSettings the file panel starts empty whatever the file holds.
        TIniFile(home() / "corvex.ini").write("Search", "SaveFilePanelSettings", "0");
        // The file still holds /data/y and the ticked boxes.
        restart();
        QCOMPARE(combo("ComboBoxFileName")->currentText(), QString());
        QVERIFY(!box("CheckBoxFileToSearch")->isChecked());
        // The limit box is reset along with the file box.
        QVERIFY(!box("CheckBoxLimitHitCount")->isChecked());
        // The hint panel's stored visibility still applies.
        QVERIFY(child<QTextBrowser>("PanelKeywordHint")->isVisible());
    }

    // "Text Encoding" decides how the search reads its corpus and how the typed keyword
    // becomes bytes, for each search, and the document records it; the choice is kept for the
    // next start, and its first entry follows the setting.
    void textEncodingIsChosenPerSearchAndKept() {
        test::TTempDir corpora;
        // A Latin-1 file holding é as a single byte.
        corpora.write("latin1/a.txt", "un caf\xE9 noir\r\n");
        // A Shift-JIS file, written by converting the UTF-8 text.
        corpora.write("sjis/a.txt",
                      utf8ToBytes("ソース を 表示 ファイル\r\n", TTextEncoding::ShiftJIS));
        corpora.write("utf8/a.txt", "un café noir\r\nソース を 表示 ファイル\r\n");
        // Bytes that read as Shift-JIS (ファイル) beside an English word.
        corpora.write("mixed/a.txt",
                      "the cat " + utf8ToBytes("ファイル", TTextEncoding::ShiftJIS) + "\r\n");
        start();
        QComboBox* encoding = combo("ComboBoxTextEncoding");
        QCOMPARE(encoding->currentIndex(), 0);
        QCOMPARE(encoding->itemText(0), QString("As in Settings (Auto)"));
        QVERIFY(encoding->toolTip().contains("Auto reads a corpus as UTF-8"));
        // Each case gives the keyword, the corpus folder, the encoding choice, the expected hits
        // and the encoding the document records; zero-hit cases record nothing.
        const struct {
            const char* keyword;
            const char* corpus;
            const char* choice;
            std::int64_t hits;
            TTextEncoding recorded;
        } cases[] = {
            {"café", "latin1", "As in Settings (Auto)", 1, TTextEncoding::Latin1},
            {"café", "latin1", "UTF-8", 0, {}},  // é is a stray byte in UTF-8 text
            {"café", "utf8", "As in Settings (Auto)", 1, TTextEncoding::Utf8},
            {"café", "utf8", "Latin-1", 0, {}},  // typed as E9; the file holds C3 A9
            {"ファイル", "sjis", "Shift-JIS", 1, TTextEncoding::ShiftJIS},
            {"ファイル", "sjis", "As in Settings (Auto)", 1, TTextEncoding::ShiftJIS},
            {"ファイル", "sjis", "UTF-8", 0, {}},
            {"ファイル", "utf8", "UTF-8", 1, TTextEncoding::Utf8},
            {"ファイル", "utf8", "As in Settings (Auto)", 1, TTextEncoding::Utf8},
            {"cat", "mixed", "As in Settings (Auto)", 1, TTextEncoding::ShiftJIS},
            {"cat", "mixed", "Latin-1", 1, TTextEncoding::Latin1},  // the choice, not the lines
        };
        for (const auto& c : cases) {
            const QString what = QString("%1 in %2 as %3").arg(c.keyword, c.corpus, c.choice);
            // The choice is made by item text, and the check below fails the case if the text is
            // missing.
            encoding->setCurrentIndex(encoding->findText(c.choice));
            QVERIFY2(encoding->currentText() == c.choice, qPrintable(what));
            // Index 0 means Auto; any other item names its encoding in its data.
            QCOMPARE(panel()->chosenEncoding(),
                     encoding->currentIndex() == 0
                         ? TTextEncoding::Auto
                         : textEncodingFromName(encoding->currentData().toString().toStdString()));
            type("ComboBoxPrimaryKeyword", QString::fromUtf8(c.keyword));
            type("ComboBoxFileName",
                 QString::fromStdString((corpora.path() / c.corpus / "*.txt").string()));
            go();
            QVERIFY2(m_dm->document().hitCount() == c.hits, qPrintable(what));
            // Nothing found leaves the shell in search setup, so no new search is needed.
            if (c.hits == 0) continue;
            // Auto judges the file, so the mixed file is recorded as Shift-JIS; an explicit choice
            // is recorded as chosen.
            QVERIFY2(m_dm->document().textEncoding(TTextEncoding::Auto) == c.recorded,
                     qPrintable(what));
            QVERIFY2(result()->model()->encoding() == c.recorded, qPrintable(what));
            newSearch();
        }
        // Kept: written at exit, shown again at the next start.
        encoding->setCurrentIndex(encoding->findText("UTF-8"));
        QVERIFY(m_form->close());
        // The choice is stored under Search, and the Others TextEncoding key is left unwritten.
        QCOMPARE(TIniFile(home() / "corvex.ini").read("Search", "SearchTextEncoding"),
                 std::optional<std::string>("UTF-8"));
        QCOMPARE(TIniFile(home() / "corvex.ini").read("Others", "TextEncoding"), std::nullopt);
        // Setting that key changes the first item's label and what it resolves to, while the
        // stored choice stays selected.
        TIniFile(home() / "corvex.ini").write("Others", "TextEncoding", "Shift_JIS");
        restart();
        QCOMPARE(combo("ComboBoxTextEncoding")->currentText(), QString("UTF-8"));
        QCOMPARE(combo("ComboBoxTextEncoding")->itemText(0), QString("As in Settings (Shift-JIS)"));
        combo("ComboBoxTextEncoding")->setCurrentIndex(0);
        QCOMPARE(panel()->chosenEncoding(), TTextEncoding::ShiftJIS);
    }

    void fileFolderAndHelpCommands() {
        start();
        m_prompter->pushFileName("/data/one file.txt");
        // The chosen file goes into the box and ticks its check box.
        button("ButtonFile")->click();
        QCOMPARE(combo("ComboBoxFileName")->currentText(), QString("/data/one file.txt"));
        QVERIFY(box("CheckBoxFileToSearch")->isChecked());
        box("CheckBoxFileToSearch")->setChecked(false);
        m_prompter->pushFileName("/data/corpus");
        button("ButtonFolder")->click();
        QCOMPARE(combo("ComboBoxFileName")->currentText(), QString("/data/corpus/*.txt"));
        QVERIFY(box("CheckBoxFileToSearch")->isChecked());
        // No name means the dialog was cancelled.
        m_prompter->pushFileName(std::nullopt);
        button("ButtonFolder")->click();  // cancelled: nothing changes
        QCOMPARE(combo("ComboBoxFileName")->currentText(), QString("/data/corpus/*.txt"));
        // Three file dialogs, each recorded with an empty text.
        QCOMPARE(asked(), (QStringList{"", "", ""}));
        QCOMPARE(QString::fromStdString(m_prompter->asked()[0].caption),
                 QString("Select File to Search"));
        QCOMPARE(QString::fromStdString(m_prompter->asked()[1].caption),
                 QString("Select Folder to Search"));

        const struct {
            const char* item;
            const char* title;
        } topics[] = {{"MenuHelpPrimaryKeyword", "Primary keyword"},
                      {"MenuHelpSecondaryKeyword", "Secondary keyword"},
                      {"MenuHelpFileSelection", "File selection"},
                      {"MenuHelpCorpusSelection", "Corpus selection"},
                      {"MenuHelpHintForSearch", "Hint for search"},
                      {"MenuHelpRegularExpressionMenu", "Regular expression menu"}};
        for (const auto& t : topics) {
            // Each help item opens its topic in the help window.
            popupItem(t.item)->trigger();
            QCOMPARE(m_form->helpWindow()->documentTitle(), QString(t.title));
        }
        button("ButtonHelp")->click();
        QCOMPARE(m_form->helpWindow()->source().toString(), QString("qrc:/corvex/help/5.html"));
        QCOMPARE(popupItem("MenuHelpHintForSearch")->data().toInt(), 101);
        QCOMPARE(popupItem("MenuHelpRegularExpressionMenu")->data().toInt(), 173);

        // applyToolBarLayout(true) gives the toolbar and the Go button the fixed sizes and the
        // font checked below.
        panel()->applyToolBarLayout(true);
        QCOMPARE(child<QToolBar>("ToolBarSearchPanel")->height(), 22);
        QCOMPARE(button("ButtonGo")->height(), 16);
        QCOMPARE(button("ButtonGo")->font().family(), QString("Arial"));
    }

    void regexMenuFillsTheKeywordBoxesAndFollowsTheDesigner() {
        TRegexMenu menu;
        const auto plural = menu.addRoot();
        menu.node(plural)->setValue(0, "plural");
        menu.node(plural)->setValue(1, "[a-z]+s");
        fs::create_directories(home() / "RegHelp");
        menu.save(home() / "RegHelp" / "mine.reg");
        // Naming mine.reg as the default makes start load it into the pop-up menu.
        m_dir->write("corvex.ini", "[Search]\r\nDefaultRegularExpressionMenuFileName=mine.reg\r\n");
        start();
        TRegexPopupMenu* popup = panel()->regexMenu();
        // One root gives one action.
        QCOMPARE(popup->actions().size(), 1);
        type("ComboBoxSecondaryKeyword", "dog ");
        // The button points the pop-up menu at its own box.
        button("ButtonSecondaryMenu")->click();
        QCOMPARE(popup->target(), static_cast<QWidget*>(combo("ComboBoxSecondaryKeyword")));
        popup->actions().first()->trigger();
        popup->hide();
        // The pattern is appended after the text already typed, trailing space included.
        QCOMPARE(combo("ComboBoxSecondaryKeyword")->currentText(), QString("dog [a-z]+s"));
        button("ButtonPrimaryMenu")->click();
        QCOMPARE(popup->target(), static_cast<QWidget*>(combo("ComboBoxPrimaryKeyword")));
        popup->hide();

        // Closing the designer rebuilds the menu from the menu it made the default.
        bool closed = false;
        // The designer is still open inside trigger(), so a timer finds the dialog by name and
        // rejects it. The flag shows it was found open.
        QTimer::singleShot(0, this, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "FormRegularExpressionAutoFill" && w->isVisible()) {
                    static_cast<QDialog*>(w)->reject();
                    closed = true;
                }
        });
        child<QAction>("MenuRegularExpressionMenuDesigner")->trigger();
        QVERIFY(closed);
        // Rebuilt from mine.reg, which still holds one root.
        QCOMPARE(panel()->regexMenu()->actions().size(), 1);
        QVERIFY(fs::exists(home() / "RegHelp" / "mine.reg"));

        // A default menu that has gone: the designer starts an empty "noname.reg"; closed
        // without an edit it writes nothing, and the pop-up menu is rebuilt empty.
        fs::remove(home() / "RegHelp" / "mine.reg");
        QTimer::singleShot(0, this, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "FormRegularExpressionAutoFill" && w->isVisible())
                    static_cast<QDialog*>(w)->reject();
        });
        child<QAction>("MenuRegularExpressionMenuDesigner")->trigger();
        // The setting still names mine.reg even though the file is gone.
        QCOMPARE(m_dm->settings().values().defaultRegularExpressionMenuFileName,
                 std::string("mine.reg"));
        QVERIFY(!fs::exists(home() / "RegHelp" / "noname.reg"));
        // The rebuilt pop-up menu has no actions.
        QVERIFY(panel()->regexMenu()->actions().isEmpty());
    }

    void corpusDialogStoresTheButtonsFirstAndRefreshesThemAfter() {
        writeCorpusInf({{0, kCorpus + "/*.txt"}});
        start();
        // F1 is pressed before the dialog opens.
        button("F1")->click();
        bool storedFirst = false;
        // Runs inside the dialog's event loop. It reads corpus.inf from disk to see that F1's
        // pressed state was stored before the dialog showed.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = m_form->findChild<TFormCorpusFileSetting*>();
            QVERIFY(dialog && dialog->isVisible());
            TCorpusTable stored;
            stored.loadOrCreate(home() / "corpus.inf");
            storedFirst = stored.rows()[0].selected;
            // Slot 1 (F2) gets the fixture folder, and slot 0 (F1) loses its own.
            dialog->model()->setData(
                dialog->model()->index(1, TCorpusTableModel::kColFileFolderName),
                QString::fromStdString(kCorpus + "/*.txt"));
            dialog->model()->setData(
                dialog->model()->index(0, TCorpusTableModel::kColFileFolderName), QString());
            dialog->ButtonCloseClick();
        });
        popupItem("MenuSetCorpusFiles")->trigger();
        QVERIFY(storedFirst);
        // The buttons are refreshed after the dialog closes: F2 is enabled, F1 is disabled and
        // released, and F1's tooltip reads "Not Assigned".
        QVERIFY(button("F2")->isEnabled());
        QVERIFY(!button("F1")->isEnabled());
        QVERIFY(!button("F1")->isChecked());
        QCOMPARE(button("F1")->toolTip(),
                 QString("[F1] Not Assigned  Sentence (Not Include Subfolders)"));
    }
};

QTEST_MAIN(MDISearchPanelTest)
#include "MDISearchPanelTest.moc"
