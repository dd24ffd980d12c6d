#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

#include <memory>

#include "common/LocalizedPrompter.h"
#include "common/Prompter.h"
#include "common/ui/InterfaceTranslator.h"
#include "search/ui/MDISearchPanel.h"
#include "shell/DataModule1.h"
#include "shell/Settings.h"
#include "shell/ui/FormSettings.h"
#include "shell/ui/MainForm.h"
#include "support/TempDir.h"

using namespace corvex;

namespace {

const std::string kCorpus = std::string(CORVEX_FIXTURES) + "/corpus/en";

// What a user of each language reads on the same controls.
struct TShownText {
    const char* object;  // a widget or action of the main window
    bool statusTip;      // the status tip, else the tool tip
    const char* designed;
    const char* english;
};
const TShownText kShown[] = {
    {"ButtonNew", false, "新規検索", "New search"},
    {"MenuFile", true, "ファイル操作", "File operations"},
    {"ButtonStop", false, "検索の中断", "Stop the search"},
    {"ButtonPrimaryLeft", false, "第１ソートキーを１つ左に (Ctrl-←)",
     "Primary sort key one position left (Ctrl-←)"},
    {"ButtonNextLine", false, "次のコンコーダンスラインへ (Space)",
     "To the next concordance line (Space)"},
};

}  // namespace

// The windows in the designed texts and in English: hints and tips from the translation, the
// engine's pattern messages through the catalogue, and the setting that chooses.
class InterfaceLanguageTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::TTempDir> m_dir;
    std::unique_ptr<TScriptedPrompter> m_script;
    std::unique_ptr<TLocalizedPrompter> m_prompter;
    std::unique_ptr<TDataModule1> m_dm;
    std::unique_ptr<TMainForm> m_form;

    // corvex as its main() builds it for `language`.
    void start(TInterfaceLanguage language) {
        QVERIFY(installInterfaceLanguage(*QCoreApplication::instance(), language));
        m_prompter = std::make_unique<TLocalizedPrompter>(*m_script, language);
        m_dm = std::make_unique<TDataModule1>(m_dir->path());
        m_dm->setPrompter(m_prompter.get());
        m_form = std::make_unique<TMainForm>(*m_dm, *m_prompter);
        m_form->createPanels();
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        m_form->commands().newSearch();
    }
    QString shown(const TShownText& t) {
        QObject* o = m_form->findChild<QObject*>(t.object);
        if (!o) return QStringLiteral("(no %1)").arg(t.object);
        if (auto* a = qobject_cast<QAction*>(o)) return t.statusTip ? a->statusTip() : a->toolTip();
        if (auto* m = qobject_cast<QMenu*>(o))
            return t.statusTip ? m->menuAction()->statusTip() : m->toolTip();
        auto* w = qobject_cast<QWidget*>(o);
        return t.statusTip ? w->statusTip() : w->toolTip();
    }
    // Goes with the keyword "cat(" over the fixture corpus: the one message box that says why
    // nothing is searched.
    void goWithPatternError(const QString& expected) {
        auto* keyword = m_form->findChild<QComboBox*>("ComboBoxPrimaryKeyword");
        auto* files = m_form->findChild<QComboBox*>("ComboBoxFileName");
        QVERIFY(keyword && files);
        keyword->setEditText(QStringLiteral("cat("));
        files->setEditText(QString::fromStdString(kCorpus + "/*.txt"));
        m_script->clearAsked();
        m_form->findChild<QToolButton*>("ButtonGo")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!m_form->searchPanel()->searching(), 60000);
        QCOMPARE(m_script->asked().size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(m_script->asked().front().text), expected);
    }

  private slots:
    void init() {
        m_dir = std::make_unique<test::TTempDir>();
        qputenv("CORVEX_HOME", QByteArray::fromStdString(m_dir->path().string()));
        m_script = std::make_unique<TScriptedPrompter>();
    }
    void cleanup() {
        m_form.reset();
        m_dm.reset();
        m_prompter.reset();
        m_script.reset();
        m_dir.reset();
        for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            t->deleteLater();
        }
    }

    void designedTextsStayAsTheyAre() {
        start(TInterfaceLanguage::Designed);
        for (const TShownText& t : kShown)
            QCOMPARE(shown(t), QString::fromUtf8(t.designed));
        goWithPatternError(QString::fromUtf8("右(閉じ)括弧が必要です"));
    }

    void englishReplacesEveryJapaneseTextOnScreen() {
        start(TInterfaceLanguage::English);
        for (const TShownText& t : kShown)
            QCOMPARE(shown(t), QString::fromUtf8(t.english));
        goWithPatternError(QStringLiteral("A right (closing) parenthesis is required"));
        // English captions are the same in both languages.
        QCOMPARE(m_form->findChild<QToolButton*>("ButtonNew")->text(), QStringLiteral("New"));
    }

    // The Others page stores the choice for the next start, where main() reads it.
    void settingStoresTheLanguageForTheNextStart() {
        start(TInterfaceLanguage::Designed);
        const auto ini = m_dir->path() / TSettingsStore::kFileName;
        QCOMPARE(readInterfaceLanguage(ini), TInterfaceLanguage::Designed);  // nothing stored
        TFormSettings dialog(m_dm->settings(), *m_prompter, m_form.get());
        auto* box = dialog.findChild<QComboBox*>("ComboBoxInterfaceLanguage");
        QVERIFY(box);
        QCOMPARE(box->currentText(), QStringLiteral("Japanese texts as designed"));
        box->setCurrentIndex(box->findText(QStringLiteral("English")));
        QCOMPARE(readInterfaceLanguage(ini), TInterfaceLanguage::English);
        QCOMPARE(m_dm->settings().settings().interfaceLanguage, std::string("en"));
        box->setCurrentIndex(0);
        QCOMPARE(readInterfaceLanguage(ini), TInterfaceLanguage::Designed);
        // The windows of this run keep their texts until the next start.
        QCOMPARE(shown(kShown[0]), QString::fromUtf8(kShown[0].designed));
    }
};

QTEST_MAIN(InterfaceLanguageTest)
#include "InterfaceLanguageTest.moc"
