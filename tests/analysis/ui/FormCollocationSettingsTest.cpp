/*
 * Drives the collocation settings dialog through its own widgets under Qt Test, with a fresh home
 * folder for each test holding two dictionary files and one other file. Qt Test calls init before
 * and cleanup after every test slot, so each slot gets new settings built on that folder. Each
 * slot builds the dialog through dialog(), works its tree, range buttons, lists and closing
 * buttons, then checks outcome(), choices(), the prompter's record and the settings file as read
 * back from disk through iniValue().
 */
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>

#include <filesystem>
#include <memory>

#include "analysis/ui/FormCollocationSettings.h"
#include "common/ProgramFolder.h"
#include "common/Prompter.h"
#include "shell/DataModule1.h"
#include "shell/IniFile.h"
#include "support/TempDir.h"

using namespace corvex;
namespace fs = std::filesystem;
using TPage = TFormCollocationSettings::TPage;
using TOutcome = TFormCollocationSettings::TOutcome;

// The collocation settings dialog driven through its widgets: its pages, the dictionary lists
// and what each closing button takes and writes.
class FormCollocationSettingsTest : public QObject {
    Q_OBJECT

  private:
    // Temporary folder under which the home folder and its Dictionaries folder are made; it is
    // released after m_dm in cleanup.
    std::unique_ptr<test::TTempDir> m_dir;
    // Data module whose settings object the dialog reads and writes; built in init only after
    // CORVEX_HOME points at the temporary home.
    std::unique_ptr<TDataModule1> m_dm;
    // Scripted prompter passed to each dialog; asked() gives the caption and text of the messages
    // shown through it.
    TScriptedPrompter m_prompter;

    fs::path home() const { return m_dir->path() / "home"; }
    // Shows the dialog so that isVisible and the mouse and key events work. Empty choices give the
    // first-run defaults checked further down: range 5 on both pages and 100 words.
    std::unique_ptr<TFormCollocationSettings> dialog(TPage page,
                                                     const TCollocationChoices& choices = {}) {
        auto d =
            std::make_unique<TFormCollocationSettings>(m_dm->settings(), m_prompter, choices, page);
        d->show();
        return d;
    }
    std::string iniValue(const char* section, const char* key) {
        return TIniFile(m_dm->settings().path()).readString(section, key, "<none>");
    }

  private slots:
    void init() {
        m_dir = std::make_unique<test::TTempDir>();
        fs::create_directories(home());
        // Set before the data module is made, so the program's home is the temporary folder and
        // its Dictionaries folder is the one filled below.
        qputenv("CORVEX_HOME", QByteArray::fromStdString(home().string()));
        m_dm = std::make_unique<TDataModule1>(programFolder());
        m_dir->write("home/Dictionaries/stop.cvd", "the\r\n");
        m_dir->write("home/Dictionaries/keep.cvd", "cat\r\n");
        // The .txt file checks that only .cvd files reach the dictionary lists.
        m_dir->write("home/Dictionaries/readme.txt", "");
    }
    void cleanup() {
        // The data module goes first, before the folder under it is removed.
        m_dm.reset();
        m_dir.reset();
    }

    void pagesCaptionsAndButtons() {
        auto d = dialog(TPage::SheetView);
        // Page rows come in the order of TPage, which the loop below relies on when it casts the
        // page to a row index.
        QCOMPARE(d->tree()->topLevelItemCount(), 3);
        QCOMPARE(d->tree()->topLevelItem(0)->text(0), QString("Sheet View"));
        QCOMPARE(d->tree()->topLevelItem(1)->text(0), QString("Dictionary"));
        QCOMPARE(d->tree()->topLevelItem(2)->text(0), QString("Picture View"));
        struct Case {
            TPage page;
            const char* caption;
            bool sheet;
        };
        // The Dictionary page belongs to the sheet view, so it keeps the sheet caption and only
        // the sheet button enabled.
        for (const Case c : {Case{TPage::SheetView, "Make Sheet View", true},
                             Case{TPage::Dictionary, "Make Sheet View", true},
                             Case{TPage::PictureView, "Make Picture View", false}}) {
            d->tree()->setCurrentItem(d->tree()->topLevelItem(static_cast<int>(c.page)));
            QCOMPARE(d->page(), c.page);
            QCOMPARE(d->windowTitle(), QString(c.caption));
            QCOMPARE(d->sheetButton()->isEnabled(), c.sheet);
            QCOMPARE(d->pictureButton()->isEnabled(), !c.sheet);
        }
        // Opened on the picture page, with the defaults of a first run.
        auto p = dialog(TPage::PictureView);
        QCOMPARE(p->windowTitle(), QString("Make Picture View"));
        QVERIFY(p->pictureRangeButton(5)->isChecked());
        QVERIFY(p->sheetRangeButton(5)->isChecked());
        // Range buttons are indexed by k; for k = 3 the label reads "Collocate 3L - 3R".
        QCOMPARE(p->sheetRangeButton(3)->text(), QString("Collocate 3L - 3R"));
        QCOMPARE(p->wordCountBox()->minimum(), 10);
        QCOMPARE(p->wordCountBox()->maximum(), 1000);
        QCOMPARE(p->wordCountBox()->singleStep(), 1);
        QCOMPARE(p->wordCountBox()->value(), 100);
    }

    // A settings file that cannot be written: "&Sheet" says why and the dialog stays open
    // (the program goes on; nothing is taken).
    void aFailedSettingsWriteIsReported() {
        // With a directory at the settings path, the settings file cannot be written.
        fs::create_directories(m_dm->settings().path());  // a folder where the file should be
        auto d = dialog(TPage::SheetView);
        QTest::mouseClick(d->sheetButton(), Qt::LeftButton);
        QCOMPARE(m_prompter.asked().size(), std::size_t(1));
        QCOMPARE(m_prompter.asked()[0].caption, std::string("corvex"));
        QVERIFY(m_prompter.asked()[0].text.find("corvex.ini") != std::string::npos);
        QVERIFY(d->isVisible());
        QCOMPARE(d->outcome(), TOutcome::Cancelled);
    }

    void sheetTakesTheRangeAndWritesTheDictionaries() {
        // Saved in memory before the dialog is made, so the dictionary page opens with stop.cvd
        // chosen and its box checked.
        m_dm->settings().values().sheetViewExclusionDictionaryName = "stop.cvd";
        m_dm->settings().values().useSheetViewExclusionDictionary = true;
        TCollocationChoices before;
        // Picture-page values given in, which a sheet close must hand back unchanged.
        before.pictureRange = TPositionRange::of(2);
        before.wordCount = 40;
        auto d = dialog(TPage::SheetView, before);
        d->sheetRangeButton(3)->setChecked(true);
        // Selecting row 1 shows the dictionary page and fills both lists.
        d->tree()->setCurrentItem(d->tree()->topLevelItem(1));
        QCOMPARE(d->inclusionList()->count(), 2);  // the .cvd files only
        QCOMPARE(d->inclusionList()->itemText(0), QString("keep.cvd"));
        QCOMPARE(d->exclusionList()->currentText(), QString("stop.cvd"));
        // No inclusion name was saved, so nothing is selected in that list.
        QCOMPARE(d->inclusionList()->currentIndex(), -1);
        QVERIFY(d->useExclusionBox()->isChecked());
        QVERIFY(!d->useInclusionBox()->isChecked());
        d->useInclusionBox()->setChecked(true);
        d->inclusionList()->setCurrentIndex(0);
        QTest::mouseClick(d->sheetButton(), Qt::LeftButton);

        QCOMPARE(d->outcome(), TOutcome::SheetChosen);
        QVERIFY(!d->isVisible());
        const TCollocationChoices& c = d->choices();
        QCOMPARE(c.sheetRange.k, 3);
        QCOMPARE(c.pictureRange.k, 2);  // untouched by "&Sheet"
        QCOMPARE(c.wordCount, 40);
        QVERIFY(c.useInclusion && c.useExclusion);
        QCOMPARE(c.inclusionName, std::string("keep.cvd"));
        QCOMPARE(c.exclusionName, std::string("stop.cvd"));
        // Written at once.
        QCOMPARE(iniValue("Dictionaries", "SheetViewInclusionDictionaryName"),
                 std::string("keep.cvd"));
        QCOMPARE(iniValue("Dictionaries", "UseSheetViewInclusionDictionary"), std::string("1"));
        QCOMPARE(iniValue("Dictionaries", "SheetViewExclusionDictionaryName"),
                 std::string("stop.cvd"));
        QCOMPARE(iniValue("Dictionaries", "UseSheetViewExclusionDictionary"), std::string("1"));
        // The in-memory settings take the new name too, not just the file.
        QCOMPARE(m_dm->settings().values().sheetViewInclusionDictionaryName,
                 std::string("keep.cvd"));
    }

    // The lists are never filled here, yet the saved inclusion name and flag still reach the
    // choices and are written again.
    void sheetWithoutVisitingTheDictionaryPageKeepsTheSavedChoice() {
        m_dm->settings().values().sheetViewInclusionDictionaryName = "keep.cvd";
        m_dm->settings().values().useSheetViewInclusionDictionary = true;
        auto d = dialog(TPage::SheetView);
        // click() closes the dialog the same way the mouse click does.
        d->sheetButton()->click();
        QVERIFY(d->choices().useInclusion);
        QCOMPARE(d->choices().inclusionName, std::string("keep.cvd"));
        QCOMPARE(iniValue("Dictionaries", "SheetViewInclusionDictionaryName"),
                 std::string("keep.cvd"));
    }

    void pictureTakesItsRangeAndTheNumberOfWords() {
        TCollocationChoices before;
        // A sheet range given in must survive a picture close.
        before.sheetRange = TPositionRange::of(4);
        auto d = dialog(TPage::PictureView, before);
        d->pictureRangeButton(1)->setChecked(true);
        d->wordCountBox()->setValue(250);
        QTest::mouseClick(d->pictureButton(), Qt::LeftButton);
        QCOMPARE(d->outcome(), TOutcome::PictureChosen);
        QCOMPARE(d->choices().pictureRange.k, 1);
        QCOMPARE(d->choices().wordCount, 250);
        QCOMPARE(d->choices().sheetRange.k, 4);
        // "&Picture" writes no dictionary setting.
        QCOMPARE(iniValue("Dictionaries", "SheetViewInclusionDictionaryName"),
                 std::string("<none>"));
        // A dialog made for the next request shows these choices.
        auto next = dialog(TPage::PictureView, d->choices());
        QVERIFY(next->pictureRangeButton(1)->isChecked());
        QCOMPARE(next->wordCountBox()->value(), 250);
        QVERIFY(next->sheetRangeButton(4)->isChecked());
    }

    void escapeAndCancelTakeNothing() {
        auto d = dialog(TPage::SheetView);
        d->sheetRangeButton(1)->setChecked(true);
        // Escape closes as a cancel: the choices keep the default range 5 although button 1 was
        // checked.
        QTest::keyClick(d.get(), Qt::Key_Escape);
        QCOMPARE(d->outcome(), TOutcome::Cancelled);
        QCOMPARE(d->choices().sheetRange.k, 5);
        auto c = dialog(TPage::PictureView);
        c->cancelButton()->click();
        QCOMPARE(c->outcome(), TOutcome::Cancelled);
        // A cancel writes no dictionary key, so it stays absent.
        QCOMPARE(iniValue("Dictionaries", "UseSheetViewInclusionDictionary"),
                 std::string("<none>"));
    }

    void onlyAUserChoiceInAListCounts() {
        m_dm->settings().values().sheetViewExclusionDictionaryName = "stop.cvd";
        auto d = dialog(TPage::SheetView);
        // Counts dictionaryListChanged emissions from here on.
        QSignalSpy changed(d.get(), &TFormCollocationSettings::dictionaryListChanged);
        // Filling the lists as the page is selected is no change.
        d->tree()->setCurrentItem(d->tree()->topLevelItem(1));
        // Leaving and coming back fills the lists again, still with no emission.
        d->tree()->setCurrentItem(d->tree()->topLevelItem(0));
        d->tree()->setCurrentItem(d->tree()->topLevelItem(1));
        QCOMPARE(changed.count(), 0);
        // A selection set from outside counts as a change, unlike the filling done when the page
        // is shown.
        d->exclusionList()->setCurrentIndex(0);
        QCOMPARE(changed.count(), 1);
        d->inclusionList()->setCurrentIndex(1);
        QCOMPARE(changed.count(), 2);
    }
};

// QTEST_MAIN makes the application and runs every private slot; the moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(FormCollocationSettingsTest)
#include "FormCollocationSettingsTest.moc"
