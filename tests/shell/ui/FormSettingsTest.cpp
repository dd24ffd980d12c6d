/*
 * Tests the settings dialog against a running main window. Each test gets a fresh home through
 * CORVEX_HOME and may write corvex.ini first. It then calls start, which builds the data module
 * and main form and opens a one-hit document made by makeDocument when asked; openDialog then
 * creates the dialog over that form. Controls are found by object name and driven as a user would,
 * while a scripted prompter answers the file, colour and font dialogs from queued values and
 * records what it was asked. Each change is checked in three places: the in-memory settings,
 * corvex.ini read afresh, and the live panel widgets.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "analysis/ui/CollocationPictureModel.h"
#include "analysis/ui/CollocationSheetModel.h"
#include "analysis/ui/FormCollocation.h"
#include "analysis/ui/FormCollocationSettings.h"
#include "common/ProgramFolder.h"
#include "common/Prompter.h"
#include "concordance/ui/ConcordanceLineDelegate.h"
#include "concordance/ui/ConcordanceModel.h"
#include "concordance/ui/ContextView.h"
#include "concordance/ui/MDIMainResultPanel.h"
#include "concordance/ui/ResultFixture.h"
#include "search/ui/MDISearchPanel.h"
#include "shell/DataModule1.h"
#include "shell/IniFile.h"
#include "shell/SettingsStore.h"
#include "shell/ViewState.h"
#include "shell/ui/ColorBox.h"
#include "shell/ui/ColorSwatch.h"
#include "shell/ui/FormSettings.h"
#include "shell/ui/MainForm.h"
#include "support/TempDir.h"

using namespace corvex;
namespace fs = std::filesystem;
using TCol = TConcordanceModel::TColumn;
using TPage = TFormSettings::TPage;

namespace {

// Colours are 0x00BBGGRR integers with red in the low byte, so kRed is 255 and kBlue is 16711680
// (0xFF0000). Later checks such as 0x112233 showing as QColor(0x33, 0x22, 0x11) follow the same
// order.
constexpr std::int32_t kBlue = 16711680, kFuchsia = 16711935, kYellow = 65535, kMaroon = 128,
                       kWhite = 16777215, kGreen = 32768, kRed = 255;

// Wraps a literal so it compares equal with the optional that ini() returns.
std::optional<std::string> some(const char* s) {
    return std::string(s);
}

// Whether any pixel of the widget shows exactly this colour.
bool shows(QWidget* w, const QColor& color) {
    // Converting to RGB32 makes pixelColor return opaque colours that compare exactly. The whole
    // grab is scanned, and a single matching pixel is enough.
    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == color) return true;
    return false;
}

}  // namespace

// The settings dialog over a main window: each page shows the stored values; each change is
// applied to the main result panel at once and reaches corvex.ini at once where it should.
class FormSettingsTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::TTempDir> m_dir;
    std::unique_ptr<TScriptedPrompter> m_prompter;
    std::unique_ptr<TDataModule1> m_dm;
    std::unique_ptr<TMainForm> m_form;
    std::unique_ptr<TFormSettings> m_dialog;

    fs::path home() const { return m_dir->path(); }
    void writeIni(const std::string& text) { m_dir->write("corvex.ini", text); }
    // Reads the file anew on every call. std::nullopt means the key has not been written yet,
    // which is how the tests tell values written at exit from those written at once.
    std::optional<std::string> ini(const char* section, const char* key) const {
        return TIniFile(home() / "corvex.ini").read(section, key);
    }
    const TSettings& settings() const { return m_dm->settings().values(); }
    TMDIMainResultPanel& panel() { return *m_form->mainResultPanel(); }
    TContextView& context() { return *panel().contextView(); }

    // A document of one hit of "cat" in the middle of a story of 61 lines.
    fs::path makeDocument() {
        std::string story;
        for (int i = 1; i <= 60; ++i) {
            story += "Line " + std::to_string(i) + " tells of nothing much at all here.\r\n";
            if (i == 30) story += "Here the cat sat on the mat.\r\n";
        }
        const fs::path path = home() / "story.cvx";
        test::TTempDir makerHome;
        // The document is built by its own data module in a separate home, so none of this setup
        // touches the test's home or data module.
        TDataModule1 maker(makerHome.path());
        maker.prepareFolders();
        testing::buildResult(maker, home() / "corpus", {{"story.txt", story}}, "cat");
        maker.document().documentInfo().setEntry("Search Result", "Number of Lines", "1");
        maker.document().documentInfo().save(maker.document().runFolder().infoPath());
        TViewState().write(maker.document().runFolder().statePath());
        // The info, the view state and both tables are finished before packFull writes the run
        // folder into the .cvx; the run folder is cleared afterwards.
        maker.document().hitTable().close();
        maker.document().fileInfoTable().close();
        maker.document().runFolder().packFull(path);
        maker.document().clearRunFolder();
        return path;
    }

    void start(bool withDocument = false) {
        // The document is made first, with its own data module, before the test's data module is
        // created.
        const fs::path doc = withDocument ? makeDocument() : fs::path();
        m_dm = std::make_unique<TDataModule1>(programFolder());
        m_dm->setPrompter(m_prompter.get());
        m_form = std::make_unique<TMainForm>(*m_dm, *m_prompter);
        m_form->createPanels();
        if (withDocument) m_form->setStartDocument(QString::fromStdString(doc.string()));
        m_form->resize(1000, 700);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        if (withDocument) {
            // Waits until the result is shown and the context view holds text, so tests that
            // measure or change the context view start from a loaded hit.
            QTRY_COMPARE(m_form->commands().state(), TShellState::ResultShown);
            QTRY_VERIFY(!context().textEdit()->toPlainText().isEmpty());
        }
    }
    void openDialog() {
        // The dialog takes the main form as its parent and shares the data module's settings store
        // and the prompter.
        m_dialog = std::make_unique<TFormSettings>(m_dm->settings(), *m_prompter, m_form.get());
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    }

    template <class T>
    T* control(const char* name) {
        T* w = m_dialog->findChild<T*>(name);
        // A missing control aborts the run at once, instead of failing later on a null pointer.
        if (!w) qFatal("no control %s", name);
        return w;
    }
    QComboBox* combo(const char* name) { return control<QComboBox>(name); }
    QSpinBox* spin(const char* name) { return control<QSpinBox>(name); }
    TColorBox* colorBox(const char* name) { return control<TColorBox>(name); }
    TColorSwatch* swatch(const char* name) { return control<TColorSwatch>(name); }
    QListWidget* list(const char* name) { return control<QListWidget>(name); }
    // Picks an entry of a drop-down list as the mouse does.
    static void choose(QComboBox* box, const QString& text) {
        const int index = box->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        box->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt emits only for user choices. It is
        // emitted by hand so that handlers connected to it run.
        emit box->activated(index);
    }
    // A click on a button, check box or swatch (wherever its text ends).
    void click(const char* name) { control<QAbstractButton>(name)->click(); }

  private slots:
    void init() {
        m_dir = std::make_unique<test::TTempDir>();
        qputenv("CORVEX_HOME", QByteArray::fromStdString(m_dir->path().string()));
        m_prompter = std::make_unique<TScriptedPrompter>();
    }
    void cleanup() {
        // Destroys the dialog first, then the form it is parented to, then the data module both
        // use, and last the home folder.
        m_dialog.reset();
        m_form.reset();
        m_dm.reset();
        m_dir.reset();
    }

    void opensShowingTheStoredValues() {
        writeIni(
            "[Search]\r\nExtensionsToExclude=txt;doc\r\nDisplayRefreshInterval=30\r\n"
            "DefaultLanguage=French\r\nDefaultRegularExpressionMenuFileName=words.reg\r\n"
            "PlayWAVFile=1\r\nWAVFile=/sounds/done.wav\r\nSaveFilePanelSettings=1\r\n"
            "[Concordance View]\r\nFontName=DejaVu Sans Mono\r\nFontSize=13\r\n"
            "PrimaryKeywordColor=clBlue\r\nMarkColor=1193046\r\nColor=65535\r\n"
            "CopyPrimaryKeyowordPosition=50\r\nCopyLength=150\r\n"
            "MainResultHeaderFontName=DejaVu Serif\r\nMainResultHeaderFontSize=10\r\n"
            "[Context View]\r\nFontName=Courier New\r\nFontSize=12\r\nScope=2000\r\n"
            "LineSpace=30\r\nToolbarPosition=Top\r\nBackgroundColor=12632256\r\n"
            "FontColor=clNavy\r\n"
            "[Frequency View]\r\nWordFontName=DejaVu Sans\r\nWordFontSize=9\r\n"
            "WordFontColor=clNavy\r\nWordBackgroundColor=65535\r\n"
            "[Sheet View]\r\nWordFontColor=clRed\r\n"
            "[Picture View]\r\nCollocatesLeftWordBackgroundColor=255\r\n"
            "[MRUList]\r\nMRUListMaximum=7\r\n"
            "[Others]\r\nEditorName=/usr/bin/gedit\r\nShowSaveDialog=0\r\n");
        m_dir->write("RegHelp/words.reg", "");
        m_dir->write("RegHelp/animals.reg", "");
        start();
        openDialog();

        // The tree: every page, the two collocation views under theirs, fully expanded.
        QTreeWidget* tree = m_dialog->tree();
        // There are seven top-level pages; only the collocation page has children, sheet first and
        // then picture.
        QCOMPARE(tree->topLevelItemCount(), 7);
        QTreeWidgetItem* colloc = m_dialog->pageNode(TPage::CollocationView);
        QCOMPARE(colloc->text(0), QString("Collocation View"));
        QCOMPARE(colloc->childCount(), 2);
        QCOMPARE(colloc->child(1)->text(0), QString("Picture View"));
        QVERIFY(colloc->isExpanded());
        QCOMPARE(m_dialog->windowTitle(), QString("Settings"));
        QCOMPARE(m_dialog->currentPage(), TPage::Search);
        tree->setCurrentItem(colloc->child(0));
        // Selecting a tree node switches the page the dialog reports.
        QCOMPARE(m_dialog->currentPage(), TPage::SheetView);

        // Search
        QCOMPARE(control<QPlainTextEdit>("MemoExtensionsToExclude")->toPlainText(),
                 QString("txt;doc"));
        QCOMPARE(spin("SpinEditDisplayRefreshInterval")->value(), 30);
        QCOMPARE(combo("ComboBoxDefaultLanguage")->currentText(), QString("French"));
        QComboBox* menus = combo("ComboBoxDefaultRegularExpressionMenu");
        // The list holds "(Not Assigned)" plus the two .reg files written to RegHelp, with
        // animals.reg listed before words.reg.
        QCOMPARE(menus->count(), 3);
        QCOMPARE(menus->itemText(0), QString("(Not Assigned)"));
        QCOMPARE(menus->itemText(1), QString("animals.reg"));
        QCOMPARE(menus->currentText(), QString("words.reg"));
        QVERIFY(control<QCheckBox>("CheckBoxPlayWAVFile")->isChecked());
        QVERIFY(control<QLineEdit>("EditWAVFile")->isEnabled());
        QCOMPARE(control<QLineEdit>("EditWAVFile")->text(), QString("/sounds/done.wav"));
        QVERIFY(control<QCheckBox>("CheckBoxSaveFilePanelSettings")->isChecked());

        // Concordance View
        QCOMPARE(combo("ComboBoxLineFont")->currentText(), QString("DejaVu Sans Mono"));
        QCOMPARE(combo("ComboBoxLineSize")->currentText(), QString("13"));  // not a listed size
        QListWidget* elements = list("ListBoxConcordanceElements");
        QCOMPARE(elements->count(), 7);
        QCOMPARE(elements->item(2)->text(), QString("Secondary Keyword (Underline)"));
        QVERIFY(elements->item(2)->font().underline());
        QCOMPARE(elements->currentRow(), 0);
        QCOMPARE(colorBox("ColorBoxConcordance")->color(), 0);
        elements->setCurrentRow(1);
        QCOMPARE(colorBox("ColorBoxConcordance")->color(), kBlue);
        // List items preview each element in its stored colours: the keyword row is drawn in
        // clBlue from the ini, on the grid background.
        QCOMPARE(elements->item(1)->foreground().color(), QColor(Qt::blue));
        QCOMPARE(elements->item(1)->background().color(), QColor(Qt::yellow));  // the grid's
        elements->setCurrentRow(6);
        // 1193046 is not one of the box's named colours, so the box shows it as Custom.
        QCOMPARE(colorBox("ColorBoxConcordance")->color(), 1193046);
        QCOMPARE(colorBox("ColorBoxConcordance")->currentText(), QString("Custom"));
        // Color=65535 in the ini is kYellow.
        QCOMPARE(swatch("SwatchConcordanceBackground")->color(), kYellow);
        QCOMPARE(control<QLabel>("LabelMainResultHeaderFont")->text(),
                 QString("DejaVu Serif 10 points"));
        QCOMPARE(swatch("SwatchQueryResultHeaderBackground")->color(), 0x008ED2F0);
        QCOMPARE(spin("SpinEditCopyPrimaryKeywordPosition")->value(), 50);
        QCOMPARE(spin("SpinEditCopyLength")->value(), 150);
        QCOMPARE(spin("SpinEditCopyLength")->minimum(), 70);
        // At position 50 the length runs from 70 to 170, that is from the position plus 20 to the
        // position plus 120.
        QCOMPARE(spin("SpinEditCopyLength")->maximum(), 170);

        // Context View: a font that is not installed is shown as it is stored.
        QCOMPARE(combo("ComboBoxContextFont")->currentText(), QString("Courier New"));
        QCOMPARE(combo("ComboBoxContextFontSize")->currentText(), QString("12"));
        QCOMPARE(combo("ComboBoxContextScope")->currentText(), QString("2000"));
        QCOMPARE(spin("SpinEditContextLineSpace")->value(), 30);
        // FontColor was stored as the name clNavy and reads back as the integer 8388608
        // (0x800000).
        QCOMPARE(colorBox("ColorBoxContextFont")->color(), 8388608);
        QCOMPARE(colorBox("ColorBoxContextPrimaryKeyword")->color(), kRed);
        QCOMPARE(swatch("SwatchContextBackground")->color(), 12632256);
        QVERIFY(control<QRadioButton>("RadioButtonToolBarTop")->isChecked());

        // Frequency, sheet and picture pages show their first element.
        QCOMPARE(control<QLabel>("LabelFrequencyWordFont")->text(),
                 QString("DejaVu Sans 9 points"));
        // No count font is stored, so the label shows the default font at 8 points; the
        // collocation font label below does the same.
        QCOMPARE(control<QLabel>("LabelFrequencyCountFont")->text(), QString("Verdana 8 points"));
        QCOMPARE(list("ListBoxFrequencyElements")->currentRow(), 0);
        QCOMPARE(colorBox("ColorBoxFrequency")->color(), 8388608);
        QCOMPARE(swatch("SwatchFrequencyBackground")->color(), kYellow);
        QCOMPARE(colorBox("ColorBoxSheetView")->color(), kRed);
        QCOMPARE(swatch("SwatchSheetViewBackground")->color(), kWhite);
        QCOMPARE(list("ListBoxPictureViewElements")->item(3)->text(),
                 QString("Primary Keyword (Count)"));
        // The picture page shows its first element, whose stored background is 255, kRed.
        QCOMPARE(swatch("SwatchPictureViewBackground")->color(), kRed);
        QCOMPARE(swatch("SwatchQueryPanelBackground")->color(), kWhite);
        QCOMPARE(control<QLabel>("LabelCollocationFont")->text(), QString("Verdana 8 points"));

        // Others
        QCOMPARE(control<QLineEdit>("EditEditorName")->text(), QString("/usr/bin/gedit"));
        QCOMPARE(spin("SpinEditMRUListMaximum")->value(), 7);
        QCOMPARE(control<QLineEdit>("EditWorkFolder")->text(),
                 QString::fromStdString((home() / "work").string()));
        QVERIFY(!control<QCheckBox>("CheckBoxShowSaveDialog")->isChecked());

        // Opening changed nothing.
        QCOMPARE(ini("Concordance View", "CopyLength"), some("150"));
        QCOMPARE(settings().copyLength, 150);
        QCOMPARE(settings().contextViewFontName, std::string("Courier New"));
    }

    void storedValuesTheListsDoNotHold() {
        writeIni(
            "[Search]\r\nDefaultRegularExpressionMenuFileName=gone.reg\r\n"
            "[Concordance View]\r\nCopyLength=200\r\n[Context View]\r\nScope=750\r\n");
        m_dir->write("RegHelp/words.reg", "");
        start();
        openDialog();
        // A menu file no longer in RegHelp: "(Not Assigned)" shown, the setting kept.
        QCOMPARE(combo("ComboBoxDefaultRegularExpressionMenu")->currentText(),
                 QString("(Not Assigned)"));
        QCOMPARE(settings().defaultRegularExpressionMenuFileName, std::string("gone.reg"));
        // A scope the list does not hold selects none.
        QCOMPARE(combo("ComboBoxContextScope")->currentIndex(), -1);
        // Position 40 allows lengths up to 160: a longer stored length is brought into range.
        QCOMPARE(spin("SpinEditCopyLength")->maximum(), 160);
        QCOMPARE(spin("SpinEditCopyLength")->value(), 160);
        // The clamp reaches the settings too, not only the box.
        QCOMPARE(settings().copyLength, 160);
    }

    void searchPageWritesAtOnce() {
        m_dir->write("RegHelp/words.reg", "");
        start();
        openDialog();

        // Extensions: every change stored at once; Enter adds no line.
        auto* memo = control<QPlainTextEdit>("MemoExtensionsToExclude");
        // The cursor moves to the end so the typed extension is appended after the defaults.
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, ";xyz");
        QTest::keyClick(memo, Qt::Key_Return);
        QVERIFY(!memo->toPlainText().contains('\n'));
        // The default list ends in lzh;zip, and the typed text is stored with each keystroke.
        QVERIFY(settings().extentionsToExclude.ends_with("lzh;zip;xyz"));
        QCOMPARE(ini("Search", "ExtensionsToExclude"), settings().extentionsToExclude);

        // The refresh interval waits for the exit; its range is 1 to 600 seconds.
        QSpinBox* interval = spin("SpinEditDisplayRefreshInterval");
        QCOMPARE(interval->minimum(), 1);
        QCOMPARE(interval->maximum(), 600);
        interval->setValue(45);
        // The spin box value reaches the settings with each change, but not the file.
        QCOMPARE(settings().displayRefreshInterval, 45);
        QCOMPARE(ini("Search", "DisplayRefreshInterval"), std::nullopt);

        // The language: written now and taken by the result panel's sort.
        choose(combo("ComboBoxDefaultLanguage"), "Old English");
        QCOMPARE(ini("Search", "DefaultLanguage"), some("Old English"));
        // The language is written at once and also handed to the result panel's sort keys.
        QCOMPARE(panel().sortKeys().language(), TSortLanguage::OldEnglish);

        // The default menu: written now, and the search panel rebuilds its pop-up.
        QSignalSpy rebuilt(m_form->searchPanel(), &TMDISearchPanel::regexMenuRebuilt);
        choose(combo("ComboBoxDefaultRegularExpressionMenu"), "words.reg");
        QCOMPARE(ini("Search", "DefaultRegularExpressionMenuFileName"), some("words.reg"));
        // The spy shows exactly one rebuild for one change.
        QCOMPARE(rebuilt.size(), 1);

        // The sound: its box follows the check; the file comes from the open dialog.
        QVERIFY(!control<QLineEdit>("EditWAVFile")->isEnabled());
        click("CheckBoxPlayWAVFile");
        // Checking writes 1 at once and enables the file box.
        QCOMPARE(ini("Search", "PlayWAVFile"), some("1"));
        QVERIFY(control<QLineEdit>("EditWAVFile")->isEnabled());
        m_prompter->pushFileName("/sounds/bell.wav");
        click("ButtonWAVFile");
        // The queued name answers the open dialog; it fills the box and is written at once.
        QCOMPARE(control<QLineEdit>("EditWAVFile")->text(), QString("/sounds/bell.wav"));
        QCOMPARE(ini("Search", "WAVFile"), some("/sounds/bell.wav"));
        QCOMPARE(settings().wavFile, std::string("/sounds/bell.wav"));
        m_prompter->pushFileName(std::nullopt);  // cancelled: the box keeps its file
        click("ButtonWAVFile");
        // The cancelled dialog leaves the stored file untouched.
        QCOMPARE(ini("Search", "WAVFile"), some("/sounds/bell.wav"));

        click("CheckBoxSaveFilePanelSettings");
        // This option is off by default; one click turns it on and writes 1.
        QCOMPARE(ini("Search", "SaveFilePanelSettings"), some("1"));
        QVERIFY(settings().saveFilePanelSettings);
    }

    void concordancePageAppliesToTheGrid() {
        start(true);
        openDialog();
        QTableView* grid = panel().grid();
        // Jumps straight to the page without going through the tree.
        m_dialog->showPage(TPage::ConcordanceView);

        // Font and size: applied now, written at exit.
        // The grid sets its text in fixed columns: the list holds fixed-pitch fonts (and the
        // stored one, installed or not).
        QComboBox* fonts = combo("ComboBoxLineFont");
        // Skips the current entry, because it is the stored font and need not be fixed-pitch.
        for (int i = 0; i < fonts->count(); ++i)
            if (i != fonts->currentIndex())
                QVERIFY2(QFontDatabase::isFixedPitch(fonts->itemText(i)),
                         qPrintable(fonts->itemText(i)));
        // A different font can only be chosen when another one is installed.
        if (fonts->count() > 1) {
            const QString other = fonts->itemText(fonts->currentIndex() == 0 ? 1 : 0);
            choose(fonts, other);
            // The new family reaches the grid's line delegate at once.
            QCOMPARE(panel().lineDelegate()->gridFont().family(), other);
        }
        choose(combo("ComboBoxLineSize"), "14");
        QCOMPARE(panel().lineDelegate()->gridFont().pointSize(), 14);
        // The row height follows the delegate's new font.
        QCOMPARE(grid->verticalHeader()->defaultSectionSize(), panel().lineDelegate()->rowHeight());
        QCOMPARE(settings().concordanceLineFontSize, 14);
        // The font name and size are written only at exit.
        QCOMPARE(ini("Concordance View", "FontSize"), std::nullopt);
        QCOMPARE(ini("Concordance View", "FontName"), std::nullopt);

        // The keyword colour: the grid repaints in it, and corvex.ini holds it at once.
        choose(combo("ComboBoxLineSize"), "10");
        // No fuchsia pixel shows before the change, so a later match can only come from the new
        // keyword colour.
        QVERIFY(!shows(grid->viewport(), QColor(255, 0, 255)));
        list("ListBoxConcordanceElements")->setCurrentRow(1);
        // Row 1 is the primary keyword; with nothing stored, its colour is red.
        QCOMPARE(colorBox("ColorBoxConcordance")->color(), kRed);
        colorBox("ColorBoxConcordance")->chooseColor(kFuchsia);
        // This key is written as a colour name.
        QCOMPARE(ini("Concordance View", "PrimaryKeywordColor"), some("clFuchsia"));
        QVERIFY(shows(grid->viewport(), QColor(255, 0, 255)));
        // Marks are written as an integer.
        list("ListBoxConcordanceElements")->setCurrentRow(6);
        colorBox("ColorBoxConcordance")->chooseColor(kGreen);
        QCOMPARE(ini("Concordance View", "MarkColor"), some("32768"));
        QCOMPARE(settings().concordanceViewMarkColor, kGreen);

        // The background from the colour dialog.
        m_prompter->pushColor(0x00E0FFFF);
        click("SwatchConcordanceBackground");
        // The colour dialog was opened on the current background, white.
        QCOMPARE(m_prompter->colorsAsked().back(), kWhite);
        QCOMPARE(grid->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xE0));
        QCOMPARE(ini("Concordance View", "Color"), some("14745599"));
        QCOMPARE(swatch("SwatchConcordanceBackground")->color(), 0x00E0FFFF);
        // The first element's list item shows the new background too.
        QCOMPARE(list("ListBoxConcordanceElements")->item(0)->background().color(),
                 QColor(0xFF, 0xFF, 0xE0));

        // The header font from the font dialog, with the sixteen colours offered.
        m_prompter->pushFont(TFontChoice{"DejaVu Sans", 11, kMaroon});
        click("ButtonMainResultHeaderFont");
        // The font dialog opens on the current header font, at size 8.
        QCOMPARE(m_prompter->fontsAsked().back().name, std::string("Verdana"));
        QCOMPARE(m_prompter->fontsAsked().back().size, 8);
        QCOMPARE(m_prompter->colorsOffered().size(), std::size_t(16));
        QCOMPARE(grid->horizontalHeader()->font().pointSize(), 11);
        QCOMPARE(control<QLabel>("LabelMainResultHeaderFont")->text(),
                 QString("DejaVu Sans 11 points"));
        QCOMPARE(settings().concordanceViewMainResultHeaderFontColor, kMaroon);
        // The header font is applied to the grid and kept in the settings, but is not written
        // until exit.
        QCOMPARE(ini("Concordance View", "MainResultHeaderFontName"), std::nullopt);
        m_prompter->pushFont(std::nullopt);  // cancelled: nothing changes
        click("ButtonMainResultHeaderFont");
        // A cancelled font dialog leaves the size at 11.
        QCOMPARE(settings().concordanceViewMainResultHeaderFontSize, 11);

        // Copy position 10 to 100; the length follows it.
        QSpinBox* position = spin("SpinEditCopyPrimaryKeywordPosition");
        QSpinBox* length = spin("SpinEditCopyLength");
        QCOMPARE(position->minimum(), 10);
        QCOMPARE(position->maximum(), 100);
        // At the default position 40, the length runs from 60 to 160.
        QCOMPARE(length->minimum(), 60);
        QCOMPARE(length->maximum(), 160);
        length->setValue(160);
        QCOMPARE(settings().copyLength, 160);
        // Position 50 moves the range to 70..170, and 160 stays inside it. Position 30 then moves
        // it to 50..150, so 160 is clamped to 150 in both the box and the settings.
        position->setValue(50);
        QCOMPARE(length->maximum(), 170);
        QCOMPARE(length->value(), 160);
        position->setValue(30);
        QCOMPARE(length->maximum(), 150);
        QCOMPARE(length->value(), 150);
        QCOMPARE(settings().copyPrimaryKeywordPosition, 30);
        QCOMPARE(settings().copyLength, 150);
        // The copy length is still written only at exit.
        QCOMPARE(ini("Concordance View", "CopyLength"), std::nullopt);
    }

    void contextPageAppliesAndRefreshes() {
        start(true);
        openDialog();
        m_dialog->showPage(TPage::ContextView);
        // Records the context text length at the default scope, to compare with after widening it.
        const int shortText = context().textEdit()->toPlainText().size();

        // The scope: the view is read again around the hit, and the scope command is checked.
        choose(combo("ComboBoxContextScope"), "2000");
        QCOMPARE(context().scope(), 2000);
        QVERIFY(context().scopeAction(2000)->isChecked());
        QVERIFY(context().textEdit()->toPlainText().size() > shortText);
        // The scope is applied at once but written only at exit.
        QCOMPARE(ini("Context View", "Scope"), std::nullopt);

        // Line space 16 to 60.
        QSpinBox* lineSpace = spin("SpinEditContextLineSpace");
        QCOMPARE(lineSpace->minimum(), 16);
        QCOMPARE(lineSpace->maximum(), 60);
        lineSpace->setValue(40);
        // The line space is applied to the live view at once.
        QCOMPARE(context().look().lineSpace, 40);

        choose(combo("ComboBoxContextFontSize"), "12");
        QCOMPARE(context().look().font.pointSize(), 12);
        // On this page the font size is written at once, unlike on the concordance page.
        QCOMPARE(ini("Context View", "FontSize"), some("12"));

        colorBox("ColorBoxContextFont")->chooseColor(kBlue);
        QCOMPARE(context().look().text, QColor(Qt::blue));
        colorBox("ColorBoxContextPrimaryKeyword")->chooseColor(kGreen);
        // kGreen, 32768 (0x008000), is QColor(0, 128, 0).
        QCOMPARE(context().look().keyword, QColor(0, 128, 0));
        // The font colour is applied but waits for exit before reaching the file.
        QCOMPARE(ini("Context View", "FontColor"), std::nullopt);

        m_prompter->pushColor(kYellow);
        click("SwatchContextBackground");
        QCOMPARE(context().look().background, QColor(Qt::yellow));
        // The background is written at once as an integer.
        QCOMPARE(ini("Context View", "BackgroundColor"), some("65535"));

        // The tool bar's place is written now and taken at the next start.
        click("RadioButtonToolBarTop");
        QCOMPARE(ini("Context View", "ToolbarPosition"), some("Top"));
        // The panel keeps its tool bar at the bottom; the new place is only stored.
        QCOMPARE(context().toolBarPosition(), TContextView::TToolBarPosition::Bottom);
        lineSpace->setValue(41);
        // A later live change on the same page does not reapply the tool bar place either.
        QCOMPARE(context().toolBarPosition(), TContextView::TToolBarPosition::Bottom);
        QCOMPARE(settings().contextViewToolBarPosition, std::string("Top"));
    }

    void whatThePanelChangedItselfStays() {
        start(true);
        // Changed on the panel before the dialog opens.
        panel().chooseLanguage(TSortLanguage::Spanish);
        context().toolBarPositionAction(TContextView::TToolBarPosition::Hide)->trigger();
        // Triggers the View menu's mark action so the mark column is shown.
        for (QAction* a : panel().viewMenu()->actions())
            if (a->objectName() == "MenuViewMark") a->trigger();
        QVERIFY(!panel().grid()->isColumnHidden(TCol::ColMark));
        panel().enlargeFont();
        const int size = panel().lineDelegate()->gridFont().pointSize();

        openDialog();
        // The dialog shows the size the panel enlarged to, not the stored one.
        QCOMPARE(combo("ComboBoxLineSize")->currentText(), QString::number(size));
        list("ListBoxConcordanceElements")->setCurrentRow(0);
        // Changing one colour applies only that colour. The checks below show the panel keeps its
        // own language, tool bar place, mark column and font size.
        colorBox("ColorBoxConcordance")->chooseColor(kMaroon);
        QCOMPARE(panel().sortKeys().language(), TSortLanguage::Spanish);
        QCOMPARE(context().toolBarPosition(), TContextView::TToolBarPosition::Hide);
        QVERIFY(!panel().grid()->isColumnHidden(TCol::ColMark));
        QCOMPARE(panel().lineDelegate()->gridFont().pointSize(), size);
        // Row 0's colour is the grid's text colour; kMaroon, 128, is QColor(128, 0, 0).
        QCOMPARE(panel().grid()->palette().color(QPalette::Text), QColor(128, 0, 0));
    }

    void elementPagesWriteEachElement() {
        start();
        openDialog();

        // Frequency: the highlight's font colour goes as an integer, its background too.
        QListWidget* frequency = list("ListBoxFrequencyElements");
        QCOMPARE(frequency->count(), 5);
        // There are five elements; row 4, the highlight, has white text on a black background by
        // default.
        frequency->setCurrentRow(4);
        QCOMPARE(frequency->currentItem()->text(), QString("Highlight"));
        QCOMPARE(colorBox("ColorBoxFrequency")->color(), kWhite);
        QCOMPARE(swatch("SwatchFrequencyBackground")->color(), 0);
        colorBox("ColorBoxFrequency")->chooseColor(kYellow);
        // This key is written as an integer.
        QCOMPARE(ini("Frequency View", "HighlightFontColor"), some("65535"));
        m_prompter->pushColor(0x112233);
        click("SwatchFrequencyBackground");
        QCOMPARE(ini("Frequency View", "HighlightBackgroundColor"), some("1122867"));
        // The list item shows the chosen colours, with the integer 0x112233 reading as
        // QColor(0x33, 0x22, 0x11).
        QCOMPARE(frequency->item(4)->background().color(), QColor(0x33, 0x22, 0x11));
        QCOMPARE(frequency->item(4)->foreground().color(), QColor(Qt::yellow));
        m_prompter->pushColor(std::nullopt);  // cancelled
        click("SwatchFrequencyBackground");
        // A cancelled dialog leaves the background as it was.
        QCOMPARE(settings().frequencyViewHighlightBackgroundColor, 0x112233);

        // The word font: name, size and colour written now; the word element shows the colour.
        m_prompter->pushFont(TFontChoice{"DejaVu Serif", 12, kMaroon});
        click("ButtonFrequencyWordFont");
        QCOMPARE(ini("Frequency View", "WordFontName"), some("DejaVu Serif"));
        QCOMPARE(ini("Frequency View", "WordFontSize"), some("12"));
        // Unlike the highlight, the word colour is written as a name.
        QCOMPARE(ini("Frequency View", "WordFontColor"), some("clMaroon"));
        QCOMPARE(control<QLabel>("LabelFrequencyWordFont")->text(),
                 QString("DejaVu Serif 12 points"));
        frequency->setCurrentRow(0);
        // The word element, row 0, takes the colour chosen in the font dialog.
        QCOMPARE(colorBox("ColorBoxFrequency")->color(), kMaroon);

        // Sheet view.
        QListWidget* sheet = list("ListBoxSheetViewElements");
        QCOMPARE(sheet->count(), 8);
        // There are eight sheet elements; row 3 is Total Right.
        sheet->setCurrentRow(3);
        QCOMPARE(sheet->currentItem()->text(), QString("Total Right"));
        colorBox("ColorBoxSheetView")->chooseColor(kBlue);
        QCOMPARE(ini("Sheet View", "TotalRightFontColor"), some("clBlue"));
        m_prompter->pushColor(kYellow);
        click("SwatchSheetViewBackground");
        QCOMPARE(ini("Sheet View", "TotalRightBackgroundColor"), some("65535"));
        // Only the selected element's key is written; Total Left stays unwritten.
        QCOMPARE(ini("Sheet View", "TotalLeftBackgroundColor"), std::nullopt);
        m_prompter->pushFont(TFontChoice{"DejaVu Sans", 9, kRed});
        click("ButtonSheetViewFont");
        QCOMPARE(ini("Sheet View", "FontName"), some("DejaVu Sans"));
        // The sheet font's colour is written as a name, together with the font.
        QCOMPARE(ini("Sheet View", "FontColor"), some("clRed"));

        // Picture view: the keyword's count colour under its own key.
        QListWidget* picture = list("ListBoxPictureViewElements");
        picture->setCurrentRow(3);
        colorBox("ColorBoxPictureView")->chooseColor(kGreen);
        QCOMPARE(ini("Picture View", "PrimaryKeywordCountFontColor"), some("clGreen"));
        // Rows 2 and 3 of the picture list are two elements of the primary keyword, each with its
        // own key.
        QCOMPARE(ini("Picture View", "PrimaryKeywordWordFontColor"), std::nullopt);
        picture->setCurrentRow(6);
        colorBox("ColorBoxPictureView")->chooseColor(kBlue);
        // The picture highlight colour is written as an integer, 16711680 for kBlue.
        QCOMPARE(ini("Picture View", "HighlightFontColor"), some("16711680"));

        // Query panel and collocation list: held for the exit.
        m_prompter->pushFont(TFontChoice{"DejaVu Sans", 10, kGreen});
        click("ButtonQueryPanelFont");
        QCOMPARE(settings().queryPanelFontSize, 10);
        QCOMPARE(settings().queryPanelFontColor, kGreen);
        // The query panel font and the collocation list background are held in the settings until
        // exit.
        QCOMPARE(ini("Query Panel", "FontName"), std::nullopt);
        m_prompter->pushColor(kYellow);
        click("SwatchCollocationBackground");
        QCOMPARE(settings().collocationViewListViewBackgroundColor, kYellow);
        QCOMPARE(ini("Collocation View", "ListViewBackgroundColor"), std::nullopt);
    }

    // The collocation view takes the changes of its pages at once, with its tables shown.
    void changesReachTheOpenCollocationView() {
        start(true);
        TFormCollocation* view = m_form->collocationPanel();
        bool sheet = true;
        // The runner replaces the collocation view's settings dialog. It shows the dialog, selects
        // the sheet node (top-level 0) or the picture node (2), and clicks the matching button.
        // sheet is captured by reference, so the first run builds the sheet table and the second
        // the picture.
        view->setDialogRunner([&](TFormCollocationSettings& d) {
            d.show();
            d.tree()->setCurrentItem(d.tree()->topLevelItem(sheet ? 0 : 2));
            (sheet ? d.sheetButton() : d.pictureButton())->click();
        });
        view->ButtonRunClick();
        sheet = false;
        view->ButtonRunClick();
        // These indexes are kept across the changes below; reading them again shows that the
        // models answer with the new colours.
        const QModelIndex word = view->sheetModel()->index(0, TCollocationTable::ColWord);
        const QModelIndex keyword = view->pictureModel()->index(0, TPictureTable::wordColumn(5));
        // The picture's keyword column holds the hit word.
        QCOMPARE(keyword.data().toString(), QString("cat"));
        openDialog();

        list("ListBoxSheetViewElements")->setCurrentRow(0);  // Word
        m_prompter->pushColor(kYellow);
        click("SwatchSheetViewBackground");
        // The sheet model paints the Word cell with the new background at once.
        QCOMPARE(word.data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
        list("ListBoxPictureViewElements")->setCurrentRow(2);  // Primary Keyword (Word)
        colorBox("ColorBoxPictureView")->chooseColor(kBlue);
        QCOMPARE(keyword.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
        m_prompter->pushFont(TFontChoice{"DejaVu Serif", 12, kMaroon});
        click("ButtonSheetViewFont");
        // The sheet font reaches the grid's own font.
        QCOMPARE(view->sheetGrid()->font().family(), QString("DejaVu Serif"));
        m_prompter->pushColor(kFuchsia);
        click("SwatchCollocationBackground");
        // kFuchsia, 16711935 (0xFF00FF), is magenta.
        QCOMPARE(view->sheetList()->palette().color(QPalette::Base), QColor(Qt::magenta));
    }

    // The panels subscribe to the store, not to the dialog: a change made there by anyone
    // reaches the search panel, the main result panel and the collocation view alike.
    void aStoreChangeReachesEverySubscribedPanel() {
        m_dir->write("RegHelp/words.reg", "");
        start(true);
        // Changes go straight to the store, with no dialog open.
        TSettingsStore& store = m_dm->settings();
        QSignalSpy rebuilt(m_form->searchPanel(), &TMDISearchPanel::regexMenuRebuilt);
        // Each setter takes the field, the ini key, the value, and when to write it.
        store.setString(&TSettings::defaultRegularExpressionMenuFileName,
                        "DefaultRegularExpressionMenuFileName", "words.reg", TWriteWhen::Now);
        QCOMPARE(rebuilt.size(), 1);

        store.setString(&TSettings::defaultLanguage, "DefaultLanguage", "German", TWriteWhen::Now);
        QCOMPARE(panel().sortKeys().language(), TSortLanguage::German);
        store.setInteger(&TSettings::concordanceLineFontSize, "ConcordanceLineFontSize", 17,
                         TWriteWhen::AtExit);
        QCOMPARE(panel().grid()->font().pointSize(), 17);

        TFormCollocation* view = m_form->collocationPanel();
        store.setColor(&TSettings::collocationViewListViewBackgroundColor,
                       "CollocationViewListViewBackgroundColor", kFuchsia, TWriteWhen::AtExit,
                       TColorForm::Integer);
        QCOMPARE(view->sheetList()->palette().color(QPalette::Base), QColor(Qt::magenta));
        // Nobody else was told to rebuild the menu.
        QCOMPARE(rebuilt.size(), 1);
    }

    void othersPageWritesAtOnce() {
        start();
        // Puts five entries in the recent list before the dialog opens.
        for (int i = 1; i <= 5; ++i)
            m_dm->settings().recentList().add("/docs/d" + std::to_string(i) + ".cvx");
        openDialog();

        QTest::keyClicks(control<QLineEdit>("EditEditorName"), "kate");
        // Every keystroke is written, so after typing the file holds the full name.
        QCOMPARE(ini("Others", "EditorName"), some("kate"));
        QCOMPARE(settings().editorName, std::string("kate"));
        m_prompter->pushFileName("/usr/bin/mousepad");
        click("ButtonEditorName");
        // A file picked with the button replaces the typed name.
        QCOMPARE(ini("Others", "EditorName"), some("/usr/bin/mousepad"));

        // The history maximum: 5 to 10, the recent list follows at once.
        QSpinBox* mru = spin("SpinEditMRUListMaximum");
        QCOMPARE(mru->minimum(), 5);
        QCOMPARE(mru->maximum(), 10);
        mru->setValue(8);
        QCOMPARE(ini("MRUList", "MRUListMaximum"), some("8"));
        QCOMPARE(m_dm->settings().recentList().maximum(), std::size_t(8));
        for (int i = 6; i <= 9; ++i)
            m_dm->settings().recentList().add("/docs/d" + std::to_string(i) + ".cvx");
        // Nine entries have been added in all, capped at the new maximum of 8.
        QCOMPARE(m_dm->settings().recentList().items().size(), std::size_t(8));
        mru->setValue(6);
        // Lowering the maximum to 6 trims the list at once.
        QCOMPARE(m_dm->settings().recentList().items().size(), std::size_t(6));
        int recentItems = 0;
        for (QAction* a : m_form->findChild<QMenu*>("MenuFile")->actions())
            if (a->objectName().startsWith("MenuRecent") && a->isVisible()) ++recentItems;
        // The File menu shows one visible recent action for each kept entry.
        QCOMPARE(recentItems, 6);

        m_prompter->pushFileName((home() / "elsewhere").string());
        click("ButtonWorkFolder");
        // The folder picked through the prompter is written at once.
        QCOMPARE(ini("Others", "WorkFolder"), some((home() / "elsewhere").string().c_str()));

        click("CheckBoxShowSaveDialog");
        // This option is on by default; one click turns it off and writes 0.
        QCOMPARE(ini("Others", "ShowSaveDialog"), some("0"));
        QVERIFY(!settings().showSaveDialog);
    }

    // "Text Encoding" on the Others page is written at once; the search panel follows it at
    // once: its "As in Settings" entry, the encoding of its searches, its histories.
    void textEncodingIsChosenOnTheOthersPage() {
        writeIni("[Others]\r\nTextEncoding=Latin-1\r\n");
        start();
        // Stores raw bytes in the history. After the switch, the check below expects the keyword
        // combo to show them as read in the newly chosen encoding.
        m_dm->settings().values().primaryKeywordHistory = {"\x83\x74\x83\x40\x83\x43\x83\x8B"};
        openDialog();
        QComboBox* encoding = combo("ComboBoxTextEncoding");
        QCOMPARE(encoding->currentText(), QString("Latin-1"));
        QVERIFY(encoding->toolTip().contains("Auto reads a corpus as UTF-8"));
        choose(encoding, "Shift-JIS");
        // Shown as Shift-JIS but stored as Shift_JIS.
        QCOMPARE(ini("Others", "TextEncoding"), some("Shift_JIS"));
        QCOMPARE(m_dm->settings().textEncoding(), TTextEncoding::ShiftJIS);
        TMDISearchPanel& search = *m_form->searchPanel();
        QCOMPARE(search.findChild<QComboBox*>("ComboBoxTextEncoding")->itemText(0),
                 QString("As in Settings (Shift-JIS)"));
        QCOMPARE(search.chosenEncoding(), TTextEncoding::ShiftJIS);
        QCOMPARE(search.findChild<QComboBox*>("ComboBoxPrimaryKeyword")->itemText(0),
                 QString::fromUtf8("ファイル"));
        choose(encoding, "UTF-8");
        QCOMPARE(ini("Others", "TextEncoding"), some("UTF-8"));
        // A second change is followed just as quickly.
        QCOMPARE(search.chosenEncoding(), TTextEncoding::Utf8);

        // Japanese words by character: written at once, and the next search asks for it.
        QVERIFY(!search.request().japaneseWords);
        click("CheckBoxJapaneseWordsByCharacter");
        QCOMPARE(ini("Others", "JapaneseWordsByCharacter"), some("1"));
        QVERIFY(search.request().japaneseWords);

        // A stored name the setting does not know opens as Auto.
        m_dialog.reset();
        TIniFile(home() / "corvex.ini").write("Others", "TextEncoding", "EBCDIC");
        m_dm->settings().readAll();
        openDialog();
        // The unknown name EBCDIC falls back to Auto.
        QCOMPARE(combo("ComboBoxTextEncoding")->currentText(), QString("Auto"));
    }

    void runsFromTheToolsMenuAndClosesWithEsc() {
        start(true);
        QAction* menuSettings = m_form->findChild<QAction*>("MenuSettings");
        // The menu command stays disabled until a settings dialog command is installed.
        QVERIFY(!menuSettings->isEnabled());
        m_form->setSettingsDialog(TFormSettings::command(m_dm->settings(), *m_prompter));
        QVERIFY(menuSettings->isEnabled());

        bool ran = false, updates = false;
        QString firstHelp, sheetHelp;
        // trigger() runs the dialog modally and does not return until it closes. The checks are
        // therefore queued on a zero timer that fires inside the modal loop, and their results go
        // into locals that are tested after trigger returns.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<TFormSettings*>(QApplication::activeModalWidget());
            if (!dialog) return;
            ran = true;
            // Recorded inside the loop, while the dialog is open.
            updates = m_form->updatesEnabled();
            // F1 shows the page's help topic.
            QTest::keyClick(dialog, Qt::Key_F1);
            firstHelp = dialog->helpWindow()->source().toString();
            // F1 gives the topic of the page being shown, so switching pages gives a different
            // topic.
            dialog->showPage(TPage::SheetView);
            QTest::keyClick(dialog, Qt::Key_F1);
            sheetHelp = dialog->helpWindow()->source().toString();
            QVERIFY(!dialog->helpWindow()->toPlainText().isEmpty());
            // A change made in the dialog just before Esc.
            dialog->findChild<QSpinBox*>("SpinEditContextLineSpace")->setValue(33);
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        menuSettings->trigger();
        QVERIFY(ran);
        QVERIFY(updates);  // the main window repaints while the dialog is open
        QVERIFY(firstHelp.endsWith("/149.html"));
        QVERIFY(sheetHelp.endsWith("/155.html"));
        // Esc closed the modal dialog.
        QVERIFY(!QApplication::activeModalWidget());
        // Closed without OK or Cancel: the change stays.
        QCOMPARE(context().look().lineSpace, 33);
        QCOMPARE(settings().contextViewLineSpace, 33);
    }
};

QTEST_MAIN(FormSettingsTest)
#include "FormSettingsTest.moc"
