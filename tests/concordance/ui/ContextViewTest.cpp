/*
 * Tests TContextView, the pane under the result grid that shows the text around the focused hit.
 * show() runs a search over the given files, builds a TMDIMainResultPanel over the result, waits
 * until the window is exposed and active, and asks for all records to be loaded. Setting the
 * grid's current index then refreshes the view. The tests cover highlights in Latin-1 and
 * Shift-JIS text, a file with a very long path, the mark box and its history, copying and saving,
 * scope, font and tool bar settings, and starting an editor at the hit's line. TScriptedPrompter
 * answers file dialogs with the names pushed onto it and records every message it is asked to
 * show.
 */
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <filesystem>
#include <memory>

#include "common/ProgramFolder.h"
#include "common/Prompter.h"
#include "common/TextCodec.h"
#include "concordance/EditorCommand.h"
#include "concordance/ui/ConcordanceModel.h"
#include "concordance/ui/ContextView.h"
#include "concordance/ui/MDIMainResultPanel.h"
#include "concordance/ui/ResultFixture.h"
#include "search/ConceptTable.h"
#include "search/HitTable.h"
#include "shell/DataModule1.h"
#include "support/TempDir.h"

using namespace corvex;
namespace fs = std::filesystem;
using TCol = TConcordanceModel::TColumn;

namespace {

// Test text is written in UTF-8 and turned into Latin-1 bytes, the form the corpus file holds.
std::string latin1(const char* utf8) {
    return utf8ToBytes(utf8, TTextEncoding::Latin1);
}

// Lines of an English text in Latin-1, "love" the keyword, "the" its secondary keyword.
std::string englishCorpus() {
    return latin1(
        "There was a café by the harbour.\r\n"
        "She spoke of love at the other table, and the waiter smiled.\r\n"
        "The end of love is not the end of the story.\r\n");
}

}  // namespace

// The context view under the grid: the focused hit's text with its highlights, the mark box,
// copying and saving, its menus, and the editor tag jump.
class ContextViewTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::TTempDir> m_dir;
    std::unique_ptr<TDataModule1> m_dm;
    std::unique_ptr<TScriptedPrompter> m_prompter;
    // Reset first in cleanup, because the panel was built over m_dm's settings and document.
    std::unique_ptr<TMDIMainResultPanel> m_panel;

    fs::path corpus() const { return m_dir->path() / "corpus"; }
    void show(const std::vector<testing::TCorpusFile>& files, const std::string& keyword,
              const std::string& secondary = {}) {
        testing::buildResult(*m_dm, corpus(), files, keyword, secondary);
        m_dm->document().cvx().setResultsAvailable(true);
        // A new panel is built after each search, so it opens over the fresh result.
        m_panel =
            std::make_unique<TMDIMainResultPanel>(m_dm->settings(), m_dm->document(), *m_prompter);
        m_panel->resize(900, 600);
        m_panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
        m_panel->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_panel.get()));
        // prepareAfterOpen takes the row count. setLoadAllRecords(true) then asks for every record
        // to be loaded.
        m_panel->prepareAfterOpen(m_panel->model()->rowCount());
        m_panel->setLoadAllRecords(true);
    }
    TContextView& view() { return *m_panel->contextView(); }
    QString viewText() { return view().textEdit()->toPlainText(); }
    // A range is a half-open pair of positions, [first, second), in the view's plain text.
    QString rangeText(std::pair<int, int> r) { return viewText().mid(r.first, r.second - r.first); }
    QTextCharFormat formatAt(int position) {
        QTextCursor c(view().textEdit()->document());
        c.setPosition(position + 1);  // the format of the character before the cursor
        return c.charFormat();
    }
    // Moving the current index, on the concordance column, is how the tests change the focus, and
    // the view follows it.
    void focus(int row) {
        m_panel->grid()->setCurrentIndex(m_panel->model()->index(row, TCol::ColConcordanceLine));
    }
    QStringList markedTexts() {
        QStringList out;
        for (const auto& r : view().markRanges())
            out << rangeText(r);
        return out;
    }

  private slots:
    void init() {
        m_dir = std::make_unique<test::TTempDir>();
        // CORVEX_HOME points into the temporary folder before the data module starts.
        qputenv("CORVEX_HOME", QByteArray::fromStdString((m_dir->path() / "home").string()));
        fs::create_directories(m_dir->path() / "home");
        m_dm = std::make_unique<TDataModule1>(programFolder());
        m_dm->prepareFolders();
        m_prompter = std::make_unique<TScriptedPrompter>();
    }
    void cleanup() {
        // The panel goes before the data module it refers to, and the folder goes last.
        m_panel.reset();
        m_dm.reset();
        m_dir.reset();
    }

    void latin1HitIsHighlighted() {
        show({{"cafe.txt", englishCorpus()}}, "love", "the");
        // For this corpus the model settles on Latin-1.
        QCOMPARE(m_panel->model()->encoding(), TTextEncoding::Latin1);
        focus(1);
        QVERIFY(viewText().contains(QString::fromUtf8("There was a café by the harbour.")));
        QCOMPARE(rangeText(view().keywordRange()), QString("love"));
        // The keyword is drawn bold and red.
        const QTextCharFormat keyword = formatAt(view().keywordRange().first);
        QCOMPARE(keyword.fontWeight(), int(QFont::Bold));
        QCOMPARE(keyword.foreground().color(), QColor(Qt::red));
        // The secondary keyword, "the" of "The end", in bold in the text colour.
        QCOMPARE(rangeText(view().secondaryRange()), QString("the"));
        const int secondary = view().secondaryRange().first;
        // The twelve characters from the range read "the end of t", which places it in "not the
        // end of the story", after the keyword.
        QVERIFY(viewText().mid(secondary, 12) == QString("the end of t"));
        QCOMPARE(formatAt(secondary).fontWeight(), int(QFont::Bold));
        QCOMPARE(formatAt(secondary).foreground().color(), QColor(Qt::black));
        // The caret stands on the keyword; panel 3 names the file and line.
        QCOMPARE(view().textEdit()->textCursor().position(), view().keywordRange().first);
        // Status panel 3 reads a space, the file path, and the line number in brackets, followed
        // by a space.
        QCOMPARE(m_panel->statusText(3),
                 " " + QString::fromStdString((corpus() / "cafe.txt").string()) + " (3) ");

        // Two rows selected: the view is not refreshed while the focus moves.
        focus(0);
        const QString first = viewText();
        // With every row selected, moving the current index leaves the text as it was for row 0.
        m_panel->grid()->selectAll();
        focus(1);
        QCOMPARE(viewText(), first);
    }

    // A file whose path is longer than the file table's FileName: its context is read by the
    // whole path kept beside it, and the status names that path.
    void fileOfALongPathShowsItsContext() {
        // A 240-character folder name pushes the path past kFileNameSize, so the FileName column
        // cannot hold it whole.
        const fs::path deep = corpus() / std::string(240, 'p') / "deep";
        testing::buildResult(*m_dm, deep, {{"cafe.txt", englishCorpus()}}, "love");
        const std::string path = (deep / "cafe.txt").string();
        QVERIFY(path.size() > TFileInfoTable::kFileNameSize);
        m_dm->document().cvx().setResultsAvailable(true);
        m_panel =
            std::make_unique<TMDIMainResultPanel>(m_dm->settings(), m_dm->document(), *m_prompter);
        m_panel->resize(900, 600);
        m_panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
        // Built like show(), but without activating the window or loading all records.
        m_panel->prepareAfterOpen(m_panel->model()->rowCount());
        focus(0);
        QVERIFY(viewText().contains(QString::fromUtf8("There was a café by the harbour.")));
        QCOMPARE(m_panel->statusText(3), " " + QString::fromStdString(path) + " (2) ");
    }

    void shiftJisHitIsHighlighted() {
        const std::string text =
            utf8ToBytes("吾輩 は 猫 で ある 。\r\n名前 は まだ 無い 。\r\n隣 の 猫 は 白い 。\r\n",
                        TTextEncoding::ShiftJIS);
        // The keyword is searched for as its Shift-JIS bytes.
        show({{"neko.txt", text}}, utf8ToBytes("猫", TTextEncoding::ShiftJIS));
        QCOMPARE(m_panel->model()->encoding(), TTextEncoding::ShiftJIS);
        QCOMPARE(m_panel->model()->rowCount(), 2);
        focus(1);
        QVERIFY(viewText().contains(QString::fromUtf8("名前 は まだ 無い 。")));
        QCOMPARE(rangeText(view().keywordRange()), QString::fromUtf8("猫"));
        // The second 猫 of the text, not the first.
        QCOMPARE(view().keywordRange().first, viewText().lastIndexOf(QString::fromUtf8("猫")));
        QCOMPARE(formatAt(view().keywordRange().first).foreground().color(), QColor(Qt::red));
        // The grid's keyword cell decodes the same bytes.
        QCOMPARE(m_panel->model()->data(m_panel->model()->index(1, TCol::ColPKeyword)).toString(),
                 QString::fromUtf8("猫"));
    }

    void markBoxMarksWordsAndKeepsItsHistory() {
        show({{"cafe.txt", englishCorpus()}}, "love");
        focus(0);
        QComboBox* box = view().markBox();
        box->setEditText("the");
        // commitMarkBox applies the box's text as the mark.
        view().commitMarkBox();
        // "The" and "the" as words; not "There" and not "other".
        QStringList marked = markedTexts();
        // Six whole-word matches, case ignored: "There" and "other" contain "the" but are not
        // marked.
        QCOMPARE(marked, (QStringList{"the", "the", "the", "The", "the", "the"}));
        QCOMPARE(formatAt(view().markRanges().front().first).fontWeight(), int(QFont::Bold));
        // The committed text enters the history once, and the box lists that single entry.
        QCOMPARE(view().markHistory().entries(), (std::vector<std::string>{"the"}));
        QCOMPARE(box->count(), 1);

        // The case action makes matching case-sensitive, so the capitalised "The" drops out.
        view().markCaseInsensitiveAction()->trigger();
        QCOMPARE(markedTexts().size(), 5);  // "The" no longer
        // Turning off whole-word matching lets the "the" inside "other" match too.
        view().markAsWordAction()->trigger();
        QVERIFY(markedTexts().size() > 5);  // "other" holds "the" too

        // Leaving the box puts its text at the front of the history.
        box->setFocus();
        box->setEditText("love");
        // Moving the focus to the grid commits the box. QTRY waits until the history shows it.
        m_panel->grid()->setFocus();
        QTRY_COMPARE(view().markHistory().entries(), (std::vector<std::string>{"love", "the"}));
        // The new mark replaces the old one: only the two occurrences of "love" are marked.
        QCOMPARE(markedTexts(), (QStringList{"love", "love"}));

        // Space in the mark box types a space; in the grid it goes to the next line.
        box->setFocus();
        QTest::keyClick(box->lineEdit(), Qt::Key_Space);
        // The focused row stays 0.
        QCOMPARE(m_panel->focusedRow(), 0);
        QCOMPARE(box->currentText(), QString("love "));
    }

    void markBoxReadsLatin1TextByteByByte() {
        show({{"ete.txt", latin1("En \u00e9t\u00e9, un caf\u00e9 avec love.\r\n"
                                 "Un caf\u00e9 l'\u00e9t\u00e9.\r\n")}},
             "love");
        {
            // The table is used inside a block, so its lifetime ends before the marks are looked
            // up.
            TConceptTable table;
            table.open(m_dm->programFolder());
            table.insert({"caf\xe9", "", "caf\xe9\r\ntea"});
        }
        focus(0);
        QComboBox* box = view().markBox();
        struct {
            QString mark;
            QStringList marked;
        } cases[] = {
            {QString("été"), {"été", "été"}},
            {QString("café"), {"café", "café"}},
            {QString("@café|avec"), {"café", "avec", "café"}},
        };
        for (const auto& c : cases) {
            box->setEditText(c.mark);
            view().commitMarkBox();
            QCOMPARE(markedTexts(), c.marked);
        }
    }

    void copyAndSave() {
        show({{"cafe.txt", englishCorpus()}}, "love", "the");
        focus(1);
        // copyRtf puts RTF and plain text on the clipboard together.
        view().copyRtf();
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QVERIFY(data->hasFormat("text/rtf"));
        const QByteArray rtf = data->data("text/rtf");
        QVERIFY(rtf.startsWith("{\\rtf"));
        QVERIFY(rtf.contains("caf\\'e9"));  // the Latin-1 byte of é
        QVERIFY(rtf.contains("\\b"));
        // The plain text is decoded, so café reads as in Unicode.
        QVERIFY(data->text().contains(QString::fromUtf8("café")));

        // A selection copies only itself.
        QTextCursor c = view().textEdit()->textCursor();
        // The selection spans exactly the keyword range, so the copy holds just "love".
        c.setPosition(view().keywordRange().first);
        c.setPosition(view().keywordRange().second, QTextCursor::KeepAnchor);
        view().textEdit()->setTextCursor(c);
        view().copyPlain();
        QCOMPARE(QApplication::clipboard()->text(), QString("love"));

        const fs::path out = m_dir->path() / "context.txt";
        // The pushed name answers the save dialog. savePlain writes the block's bytes as they are,
        // so é stays the byte 0xE9.
        m_prompter->pushFileName(out.string());
        view().savePlain();
        QCOMPARE(test::readFile(out), view().block().text);
        QVERIFY(test::readFile(out).find('\xE9') != std::string::npos);
        // A nullopt answer cancels the dialog, and saveRtf writes no file.
        m_prompter->pushFileName(std::nullopt);
        view().saveRtf();  // cancelled: nothing written
        QVERIFY(!fs::exists(m_dir->path() / "context.rtf"));
    }

    void scopeFontAndToolBarPosition() {
        std::string longText;
        for (int i = 0; i < 60; ++i)
            longText += "filler words on a line of the text number " + std::to_string(i) + "\r\n";
        // Sixty filler lines before and after put the keyword more than 2000 characters from
        // either end of the file.
        longText += "and here is love in the middle\r\n" + longText;
        show({{"long.txt", longText}}, "love");
        focus(0);
        // The default scope takes 500 characters of context.
        QCOMPARE(view().block().text.size(), std::size_t(500));
        view().scopeAction(2000)->trigger();
        QCOMPARE(view().scope(), 2000);
        QCOMPARE(view().block().text.size(), std::size_t(2000));
        QCOMPARE(rangeText(view().keywordRange()), QString("love"));

        // The default font is 9 points, and each enlarge step adds one point.
        QCOMPARE(view().look().font.pointSize(), 9);
        view().findChild<QAction*>("MenuContextEnlargeFont")->trigger();
        QCOMPARE(view().look().font.pointSize(), 10);
        // The function given to setFontChooser takes the place of the font dialog and returns the
        // font it picks.
        view().setFontChooser([](QWidget*, const QFont& f) -> std::optional<QFont> {
            QFont chosen = f;
            chosen.setPointSize(14);
            return chosen;
        });
        view().findChild<QAction*>("MenuContextFont")->trigger();
        QCOMPARE(view().look().font.pointSize(), 14);

        view().toolBarPositionAction(TContextView::TToolBarPosition::Hide)->trigger();
        QVERIFY(view().toolBar()->isHidden());
        view().toolBarPositionAction(TContextView::TToolBarPosition::Top)->trigger();
        QVERIFY(!view().toolBar()->isHidden());
        // At the top, the tool bar sits above the text edit.
        QVERIFY(view().toolBar()->y() < view().textEdit()->y());

        // storeSettings writes the scope and font size into the settings values.
        m_panel->storeSettings();
        QCOMPARE(m_dm->settings().values().contextViewScope, 2000);
        QCOMPARE(m_dm->settings().values().contextViewFontSize, 14);
    }

    void editorTagJump() {
        show({{"cafe.txt", englishCorpus()}}, "love");
        QStringList started;
        // The launcher records the program and its arguments and returns true as success, so no
        // process starts.
        m_panel->setLauncher([&](const QString& program, const QStringList& arguments) {
            started << program << arguments;
            return true;
        });
        const QString path = QString::fromStdString((corpus() / "cafe.txt").string());
        m_dm->settings().values().editorName = "gvim";
        focus(1);
        // Ctrl+J on the grid jumps to the hit. With this editor name, the line goes before the
        // path as "+3".
        QTest::keyClick(m_panel->grid(), Qt::Key_J, Qt::ControlModifier);
        QCOMPARE(started, (QStringList{"gvim", "+3", path}));

        // The tool bar button and a double click on a row do the same.
        started.clear();
        // An editor given by full path gets "/l" and the line as separate arguments, so the
        // argument form follows the editor name.
        m_dm->settings().values().editorName = "/opt/emeditor/EmEditor.exe";
        view().findChild<QToolButton*>("ButtonTagJump")->click();
        QCOMPARE(started, (QStringList{"/opt/emeditor/EmEditor.exe", "/l", "3", path}));
        started.clear();
        const QRect cell =
            m_panel->grid()->visualRect(m_panel->model()->index(0, TCol::ColConcordanceLine));
        // The click focuses row 0 first. The double click then jumps to its line, 2.
        QTest::mouseClick(m_panel->grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(m_panel->grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(started.value(2), QString("2"));

        // No editor: the message, and nothing started.
        started.clear();
        m_dm->settings().values().editorName.clear();
        // With no editor name set, tagJump shows kEditorNotFoundMessage once and starts nothing.
        m_panel->tagJump();
        QVERIFY(started.isEmpty());
        QCOMPARE(m_prompter->asked().size(), std::size_t(1));
        QCOMPARE(m_prompter->asked().front().text, std::string(kEditorNotFoundMessage));
    }
};

QTEST_MAIN(ContextViewTest)
#include "ContextViewTest.moc"
