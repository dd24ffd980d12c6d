#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numeric>
#include <vector>

#include "common/ProgramFolder.h"
#include "common/Prompter.h"
#include "common/TextCodec.h"
#include "concordance/ui/ConcordanceLineDelegate.h"
#include "concordance/ui/ConcordanceModel.h"
#include "concordance/ui/ContextView.h"
#include "concordance/ui/FormSortKey.h"
#include "concordance/ui/MDIMainResultPanel.h"
#include "concordance/ui/ResultFixture.h"
#include "concordance/ui/SortToolBar.h"
#include "shell/DataModule1.h"
#include "shell/ViewState.h"
#include "support/TempDir.h"

using namespace corvex;
namespace fs = std::filesystem;
using TCol = TConcordanceModel::TColumn;

// The main result panel driven through its widgets: sorting by the key menus, the arrows, the
// presets and the Sort dialog; the view state of a document; layouts; keys and navigation.
class MainResultPanelTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::TTempDir> m_dir;
    std::unique_ptr<TDataModule1> m_dm;
    std::unique_ptr<TScriptedPrompter> m_prompter;
    std::unique_ptr<TMDIMainResultPanel> m_panel;

    // Five hits of "cat"; their 1R and 2R words:
    //   1 sat down   2 Ate fish   3 sat alone   4 ate bread   5 (none)
    void showCats() {
        testing::buildResult(*m_dm, m_dir->path() / "corpus",
                             {{"cats.txt",
                               "the cat sat down\r\na cat Ate fish\r\none cat sat alone\r\nmy cat "
                               "ate bread\r\nno cat"}},
                             "cat");
        m_dm->document().cvx().setResultsAvailable(true);
        m_panel =
            std::make_unique<TMDIMainResultPanel>(m_dm->settings(), m_dm->document(), *m_prompter);
        m_panel->resize(900, 600);
        m_panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
        m_panel->prepareAfterSearch();
    }
    TConcordanceModel& model() { return *m_panel->model(); }
    TSortToolBar& bar() { return *m_panel->sortToolBar(); }
    // Hit IDs in display order.
    std::vector<std::int64_t> order() {
        std::vector<std::int64_t> ids;
        for (int r = 0; r < model().rowCount(); ++r)
            if (const THitRow* h = model().hit(r)) ids.push_back(h->id);
        return ids;
    }
    QStringList captions() {
        return {bar().keyButton(0)->text(), bar().keyButton(1)->text(), bar().keyButton(2)->text()};
    }
    std::int64_t focusedId() {
        const THitRow* h = model().hit(m_panel->focusedRow());
        return h ? h->id : 0;
    }
    void focus(int row) {
        m_panel->grid()->setCurrentIndex(model().index(row, TCol::ColConcordanceLine));
    }
    using Ids = std::vector<std::int64_t>;

  private slots:
    void init() {
        m_dir = std::make_unique<test::TTempDir>();
        qputenv("CORVEX_HOME", QByteArray::fromStdString((m_dir->path() / "home").string()));
        fs::create_directories(m_dir->path() / "home");
        m_dm = std::make_unique<TDataModule1>(programFolder());
        m_dm->prepareFolders();
        m_prompter = std::make_unique<TScriptedPrompter>();
    }
    void cleanup() {
        m_panel.reset();
        m_dm.reset();
        m_dir.reset();
    }

    // A concordance cell as painted: a selected row takes the highlight across the whole cell,
    // the bold keyword too; a pair whose first byte is left of the shown part leaves its column
    // empty.
    void cellsAreDrawnOnTheirRowsColourAndClippedAtTheLeft() {
        // The line's bytes 59 and 60 are a Shift-JIS pair; with the keyword at column 40 the
        // cell shows the line from byte 60, the pair's second half, on.
        const std::string text =
            std::string(59, 'a') + "\x82\xa0" + std::string(37, 'b') + " cat sat\r\n";
        testing::buildResult(*m_dm, m_dir->path() / "corpus", {{"pair.txt", text}}, "cat");
        m_dm->settings().values().textEncoding = "Shift_JIS";
        m_dm->document().cvx().setResultsAvailable(true);
        m_panel =
            std::make_unique<TMDIMainResultPanel>(m_dm->settings(), m_dm->document(), *m_prompter);
        m_panel->prepareAfterSearch();
        QCOMPARE(model().encoding(), TTextEncoding::ShiftJIS);
        TConcordanceLineDelegate& delegate = *m_panel->lineDelegate();
        const int cw = static_cast<int>(delegate.columnWidth());
        const QSize size(static_cast<int>(60 * delegate.columnWidth()), delegate.rowHeight());
        auto paint = [&](bool selected) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::black);
            QPainter painter(&image);
            QStyleOptionViewItem option;
            option.rect = QRect(QPoint(0, 0), size);
            option.palette.setColor(QPalette::Highlight, QColor(0, 0, 160));
            option.palette.setColor(QPalette::HighlightedText, Qt::white);
            if (selected) option.state |= QStyle::State_Selected;
            delegate.paint(&painter, option, model().index(0, TCol::ColConcordanceLine));
            return image;
        };
        auto count = [](const QImage& image, QRect area, QColor color) {
            int n = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (image.pixelColor(x, y) == color) ++n;
            return n;
        };
        const QImage plain = paint(false);
        const QRect hiddenPair(0, 0, 2 + cw, size.height());
        QCOMPARE(count(plain, hiddenPair, Qt::white), hiddenPair.width() * hiddenPair.height());
        const QRect firstB(2 + cw, 0, cw, size.height());
        QVERIFY(count(plain, firstB, Qt::white) < firstB.width() * firstB.height());

        // Selected: no pixel of the grid's white background is left, around the keyword either.
        const QImage selected = paint(true);
        QCOMPARE(count(selected, selected.rect(), Qt::white) > 0, true);  // the line's text
        const QRect keyword(2 + 39 * cw, 0, 3 * cw, size.height());
        QVERIFY(count(selected, keyword, QColor(0, 0, 160)) > keyword.width());
        const QRect row = selected.rect();
        int background = 0;
        for (int y = 0; y < row.height(); ++y)
            for (int x = 0; x < row.width(); ++x)
                if (plain.pixelColor(x, y) == Qt::white && selected.pixelColor(x, y) == Qt::white)
                    ++background;
        QCOMPARE(background, 0);
    }

    // Japanese reads as running text and stays in its columns: a full-width character is two
    // columns of the grid font wide, so neighbouring characters stand as close as in ordinary
    // Japanese text, and what follows a Japanese run stands in the column its bytes (UTF-8:
    // its characters) give it. The same words in Latin-1, Shift-JIS (trail bytes 0x5C and
    // 0x7C, half-width katakana) and UTF-8.
    void japaneseIsDrawnAsRunningTextInItsColumns_data() {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QByteArray>("words");
        QTest::addColumn<int>("columns");    // the columns the words take
        QTest::addColumn<int>("fullWidth");  // leading 一, each two columns
        const std::string ja = "一一一一ソース表示ﾃｽﾄポート";
        auto bytes = [](const std::string& b) { return QByteArray(b.data(), qsizetype(b.size())); };
        QTest::newRow("Latin-1") << "Latin-1" << bytes("caf\xE9 ma\xEEtre") << 11 << 0;
        QTest::newRow("Shift-JIS")
            << "Shift_JIS" << bytes(utf8ToBytes(ja, TTextEncoding::ShiftJIS)) << 27 << 4;
        QTest::newRow("UTF-8") << "UTF-8" << bytes(ja) << 27 << 4;
    }
    void japaneseIsDrawnAsRunningTextInItsColumns() {
        QFETCH(QString, encoding);
        QFETCH(QByteArray, words);
        QFETCH(int, columns);
        QFETCH(int, fullWidth);
        testing::buildResult(*m_dm, m_dir->path() / "corpus",
                             {{"a.txt", "the cat " + words.toStdString() + " x\r\n"}}, "cat");
        m_dm->settings().values().textEncoding = encoding.toStdString();
        m_dm->document().cvx().setResultsAvailable(true);
        m_panel =
            std::make_unique<TMDIMainResultPanel>(m_dm->settings(), m_dm->document(), *m_prompter);
        m_panel->prepareAfterSearch();
        QCOMPARE(QString(textEncodingName(model().encoding())), encoding);
        TConcordanceLineDelegate& delegate = *m_panel->lineDelegate();
        if (delegate.fullWidthAdvance(false) <= 0) QSKIP("no font shows Japanese here");
        QVERIFY(std::abs(delegate.fullWidthAdvance(false) - 2 * delegate.columnWidth()) < 0.05);
        QVERIFY(std::abs(delegate.fullWidthAdvance(true) - 2 * delegate.columnWidth()) < 0.05);

        const int first = 43;  // "cat" at column 39 (position 40), a space, then the words
        // A large font, so that a pixel is a small part of a gap.
        delegate.setGridFont(QFont(QStringLiteral("Courier New"), 24));
        const qreal cw = delegate.columnWidth();
        const QSize size(static_cast<int>((first + columns + 10) * cw), delegate.rowHeight());
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            QStyleOptionViewItem option;
            option.rect = QRect(QPoint(0, 0), size);
            delegate.paint(&painter, option, model().index(0, TCol::ColConcordanceLine));
        }
        auto inkIn = [](const QImage& im, int fromX, int toX, int y0, int y1) {
            int n = 0;
            for (int x = std::max(fromX, 0); x < std::min(toX, im.width()); ++x)
                for (int y = y0; y <= y1; ++y)
                    n += qGray(im.pixel(x, y)) < 128;
            return n;
        };
        auto columnsInk = [&](qreal from, qreal to) {  // columns [from, to)
            return inkIn(image, static_cast<int>(std::ceil(2 + from * cw)),
                         static_cast<int>(std::floor(2 + to * cw)), 0, size.height() - 1);
        };
        const int xColumn = first + columns + 1;
        QVERIFY(columnsInk(xColumn, xColumn + 1) > 0);      // the x in its column
        QCOMPARE(columnsInk(xColumn - 1, xColumn), 0);      // the space before it empty
        QCOMPARE(columnsInk(xColumn + 1, xColumn + 5), 0);  // nothing after it
        if (fullWidth == 0) return;

        // The strokes of 一一一一 along the pixel row that holds most of their ink: the white
        // between two of them, in parts of a stroke, is what Qt's own layout of running
        // Japanese text leaves (drawn large beside it).
        auto strokes = [&](const QImage& im, int left, int right, double& gapPerStroke) {
            int y = 0, most = -1;
            for (int row = 0; row < im.height(); ++row) {
                const int n = inkIn(im, left, right, row, row);
                if (n > most) most = n, y = row;
            }
            std::vector<int> runs, gaps;
            bool inInk = false;
            for (int x = left; x < right; ++x) {
                const bool on = qGray(im.pixel(x, y)) < 128;
                if (on && !inInk) runs.push_back(0);
                if (!on && inInk) gaps.push_back(0);
                if (on) ++runs.back();
                if (!on && !runs.empty()) ++gaps.back();
                inInk = on;
            }
            if (!inInk && !gaps.empty()) gaps.pop_back();  // the white after the last stroke
            const double ink = std::accumulate(runs.begin(), runs.end(), 0.0);
            const double white = std::accumulate(gaps.begin(), gaps.end(), 0.0);
            gapPerStroke = runs.size() > 1 ? white / (runs.size() - 1) / (ink / runs.size()) : 0;
            return static_cast<int>(runs.size());
        };
        double grid = 0, text = 0;
        const int gridStrokes = strokes(image, static_cast<int>(2 + first * cw),
                                        static_cast<int>(2 + (first + 2 * fullWidth) * cw), grid);
        QImage reference(800, 200, QImage::Format_RGB32);
        reference.fill(Qt::white);
        {
            QPainter painter(&reference);
            QFont big = delegate.gridFont();
            big.setPixelSize(120);
            painter.setFont(big);
            painter.setPen(Qt::black);
            painter.drawText(QPoint(20, 150), QString::fromUtf8("一一一一"));
        }
        QCOMPARE(strokes(reference, 0, reference.width(), text), 4);
        QCOMPARE(gridStrokes, 4);
        QVERIFY2(
            std::abs(grid - text) < 0.06,
            qPrintable(QString("white per stroke %1, in running text %2").arg(grid).arg(text)));
    }

    // A collocate highlighted by a sort key is drawn as whole characters in the key's colour.
    // By the byte rule a trail byte can be a word byte, so a Shift-JIS 1R can begin on the
    // second byte of 形 (8C 60, the 1R is `) or of ア (83 41, the 1R is A), or end on the lead
    // byte of 燹 (E0 9F, the 1R is a and E0): the highlight then takes those characters whole,
    // never half a character in the text colour beside half in the key's.
    void aCollocateIsHighlightedAsWholeCharacters_data() {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QByteArray>("words");
        QTest::addColumn<int>("columns");  // the highlighted columns after "cat "
        auto sjis = [](const char* utf8) {
            const std::string b = utf8ToBytes(utf8, TTextEncoding::ShiftJIS);
            return QByteArray(b.data(), qsizetype(b.size()));
        };
        QTest::newRow("Latin-1") << "Latin-1" << QByteArray("caf\xE9") << 4;
        QTest::newRow("Shift-JIS, starts on a trail byte") << "Shift_JIS" << sjis("形") << 2;
        QTest::newRow("Shift-JIS, a letter trail byte") << "Shift_JIS" << sjis("ア") << 2;
        QTest::newRow("Shift-JIS, ends on a lead byte") << "Shift_JIS" << sjis("a燹") << 3;
        QTest::newRow("Shift-JIS, whole") << "Shift_JIS" << sjis("漓") << 2;  // E0 41
        QTest::newRow("UTF-8") << "UTF-8" << QByteArray("café") << 4;
    }
    void aCollocateIsHighlightedAsWholeCharacters() {
        QFETCH(QString, encoding);
        QFETCH(QByteArray, words);
        QFETCH(int, columns);
        testing::buildResult(*m_dm, m_dir->path() / "corpus",
                             {{"a.txt", "the cat " + words.toStdString() + " x\r\n"}}, "cat");
        m_dm->settings().values().textEncoding = encoding.toStdString();
        m_dm->document().cvx().setResultsAvailable(true);
        m_panel =
            std::make_unique<TMDIMainResultPanel>(m_dm->settings(), m_dm->document(), *m_prompter);
        m_panel->prepareAfterSearch();
        QCOMPARE(QString(textEncodingName(model().encoding())), encoding);
        TConcordanceLineDelegate& delegate = *m_panel->lineDelegate();
        if (encoding == "Shift_JIS" && delegate.fullWidthAdvance(false) <= 0)
            QSKIP("no font shows Japanese here");
        delegate.setGridFont(QFont(QStringLiteral("Courier New"), 24));
        delegate.setSortKeys({TSortKey::Collocate1R, TSortKey::None, TSortKey::None});
        const qreal cw = delegate.columnWidth();
        const QSize size(static_cast<int>(60 * cw), delegate.rowHeight());
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            QStyleOptionViewItem option;
            option.rect = QRect(QPoint(0, 0), size);
            delegate.paint(&painter, option, model().index(0, TCol::ColConcordanceLine));
        }
        // Ink of the key's colour (blue) and of the text's (black) in columns [from, to).
        auto ink = [&](int from, int to, bool blue) {
            int n = 0;
            for (int x = static_cast<int>(std::ceil(2 + from * cw));
                 x < static_cast<int>(std::floor(2 + to * cw)); ++x)
                for (int y = 0; y < size.height(); ++y) {
                    const QColor c = image.pixel(x, y);
                    const bool isBlue = c.blue() > c.red() + 80 && c.blue() > c.green() + 80;
                    n += blue ? isBlue : (!isBlue && qGray(c.rgb()) < 160);
                }
            return n;
        };
        const int first = 43;  // "cat" at column 39 (position 40), a space, then the words
        const QString columnsText = QString("columns %1..%2").arg(first).arg(first + columns);
        QVERIFY2(ink(first, first + columns, false) == 0,
                 qPrintable("text ink among the highlighted " + columnsText));
        QVERIFY2(ink(first, first + columns, true) > 0, qPrintable(columnsText));
        QCOMPARE(ink(first + columns, first + columns + 1, true), 0);       // the space after them
        QVERIFY(ink(first + columns + 1, first + columns + 2, false) > 0);  // x in the text's
    }

    // The concordance column takes the width the window gives it; with a larger font it keeps
    // room for the keyword and the context after it, and the grid scrolls sideways instead.
    void theConcordanceColumnTakesTheWindowsWidth() {
        showCats();
        QTableView* grid = m_panel->grid();
        QHeaderView* header = grid->horizontalHeader();
        auto othersWidth = [&] {
            int w = 0;
            for (int c = 0; c < TConcordanceModel::kColumnCount; ++c)
                if (c != TCol::ColConcordanceLine && !grid->isColumnHidden(c))
                    w += header->sectionSize(c);
            return w;
        };
        auto fills = [&] {
            return header->sectionSize(TCol::ColConcordanceLine) + othersWidth() ==
                   grid->viewport()->width();
        };
        QVERIFY(!grid->isColumnHidden(TCol::ColFileName));
        QVERIFY(fills());
        QCOMPARE(header->sectionSize(TCol::ColFileName), 159);
        const int before = header->sectionSize(TCol::ColConcordanceLine);
        m_panel->resize(1300, 600);
        QTRY_VERIFY(header->sectionSize(TCol::ColConcordanceLine) > before);
        QVERIFY(fills());
        QCOMPARE(header->sectionSize(TCol::ColFileName), 159);        // the rest is not its
        m_panel->findChild<QAction*>("MenuViewFileName")->trigger();  // hidden: more room
        QVERIFY(fills());
        m_panel->findChild<QAction*>("MenuViewFileName")->trigger();
        QVERIFY(fills());

        // A large font: the keyword's column and 20 more stay inside the column.
        m_panel->resize(700, 600);
        for (int i = 0; i < 8; ++i)
            m_panel->findChild<QAction*>("MenuViewEnlargeFont")->trigger();
        const qreal cw = m_panel->lineDelegate()->columnWidth();
        QVERIFY(header->sectionSize(TCol::ColConcordanceLine) >= (40 + 20) * cw);
        QVERIFY(header->sectionSize(TCol::ColConcordanceLine) + othersWidth() >
                grid->viewport()->width());
        // Further right, the minimum follows the keyword.
        m_panel->setKeywordPosition(100);
        QVERIFY(header->sectionSize(TCol::ColConcordanceLine) >= (100 + 20) * cw);
    }

    void afterASearchTheGridStreams() {
        showCats();
        QCOMPARE(m_panel->windowTitle(), QString("Main Result"));
        QVERIFY(!model().inMemory());
        QCOMPARE(m_panel->statusText(0), QString(" Line: 5"));
        QCOMPARE(m_panel->statusText(1), QString(" Marked: 0"));
        QCOMPARE(m_panel->layoutMode(), TLayoutMode::GridOnly);
        QVERIFY(bar().isVisible());
        QVERIFY(!bar().downButton()->isEnabled());
        QVERIFY(bar().upButton()->isEnabled());
        QCOMPARE(captions(), (QStringList{"OO", "NO", "NO"}));
        QCOMPARE(bar().keyButton(2)->property("grey").toBool(), true);  // third equals second
        QCOMPARE(bar().keyButton(1)->property("grey").toBool(), false);
        // Visible columns at start.
        QVERIFY(!m_panel->grid()->isColumnHidden(TCol::ColNo));
        QVERIFY(!m_panel->grid()->isColumnHidden(TCol::ColConcordanceLine));
        QVERIFY(!m_panel->grid()->isColumnHidden(TCol::ColFileName));
        QVERIFY(m_panel->grid()->isColumnHidden(TCol::ColCollocate1R));
        QVERIFY(m_panel->grid()->isColumnHidden(TCol::ColKeywordDistance));
    }

    void sortByMenusThenArrows() {
        showCats();
        QSignalSpy status(m_panel.get(), &TMDIMainResultPanel::mainStatusText);
        focus(0);

        // Primary key 1R from its menu: the first sort reads every row into memory.
        bar().keyAction(0, TSortKey::Collocate1R)->trigger();
        QVERIFY(model().inMemory());
        QCOMPARE(order(), (Ids{5, 2, 4, 1, 3}));  // empty first; "Ate"/"ate" equal, hit order
        QCOMPARE(captions(), (QStringList{"1R", "NO", "NO"}));
        QVERIFY(bar().keyAction(0, TSortKey::Collocate1R)->isChecked());
        QCOMPARE(status.size(), 3);
        QCOMPARE(status.at(0).at(0).toString(),
                 QString("Preparing for Sorting ... (Only This Time)"));
        QCOMPARE(status.at(1).at(0).toString(), QString("Now Sorting ..."));
        QCOMPARE(status.at(2).at(0).toString(), QString());
        // The focused hit stays focused where the sort put it.
        QCOMPARE(focusedId(), 1);
        QCOMPARE(m_panel->statusText(0), QString(" Line: 4/5"));

        // Secondary key 2R from its menu.
        status.clear();
        bar().keyAction(1, TSortKey::Collocate2R)->trigger();
        QCOMPARE(order(), (Ids{5, 4, 2, 3, 1}));
        QCOMPARE(captions(), (QStringList{"1R", "2R", "NO"}));
        QCOMPARE(status.at(0).at(0).toString(), QString("Sorting ..."));

        // Primary right arrow: 2R, the secondary 2R now drawn grey.
        bar().rightButton(0)->click();
        QCOMPARE(captions(), (QStringList{"2R", "2R", "NO"}));
        QCOMPARE(order(), (Ids{5, 3, 4, 1, 2}));
        QVERIFY(bar().keyButton(1)->property("grey").toBool());

        // Ctrl+Left in the grid steps the primary key back to 1R.
        QTest::keyClick(m_panel->grid(), Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(captions(), (QStringList{"1R", "2R", "NO"}));
        QCOMPARE(order(), (Ids{5, 4, 2, 3, 1}));

        // Alt+Right steps the secondary key to 3R; right of 5R is disabled.
        QTest::keyClick(m_panel->grid(), Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(captions(), (QStringList{"1R", "3R", "NO"}));
        for (int i = 0; i < 3; ++i)
            bar().rightButton(1)->click();
        QCOMPARE(captions().at(1), QString("5R"));
        QVERIFY(!bar().rightButton(1)->isEnabled());
        QVERIFY(bar().leftButton(1)->isEnabled());

        // Case sensitive: "ate" now comes before "Ate".
        bar().keyAction(1, TSortKey::None)->trigger();
        QCOMPARE(order(), (Ids{5, 2, 4, 1, 3}));
        bar().caseSensitiveAction()->trigger();
        QVERIFY(m_panel->sortKeys().caseSensitive());
        QVERIFY(bar().caseSensitiveAction()->isChecked());
        QCOMPARE(order(), (Ids{5, 4, 2, 1, 3}));

        // A preset sets all three keys.
        bar().presetMenu()->actions().at(0)->trigger();  // PK-1R-2R
        QCOMPARE(captions(), (QStringList{"PK", "1R", "2R"}));
    }

    void sortDialogSortsAgainWhicheverButton() {
        showCats();
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TFormSortKey*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            seen = true;
            QCOMPARE(dialog->windowTitle(), QString("Sort"));
            QCOMPARE(dialog->keyList(0)->currentText(), QString("Occurrence Order"));
            QCOMPARE(dialog->keyList(1)->currentText(), QString("None"));
            QCOMPARE(dialog->keyList(0)->count(), 16);
            QCOMPARE(dialog->keyList(1)->count(), 17);
            dialog->keyList(0)->setCurrentIndex(dialog->keyList(0)->findText("1R"));
            dialog->keyList(1)->setCurrentIndex(dialog->keyList(1)->findText("2R"));
            dialog->caseSensitiveBox()->setChecked(true);
            dialog->languageList()->setCurrentIndex(2);
            dialog->sortButton()->click();
        });
        QTest::keyClick(m_panel->grid(), Qt::Key_0, Qt::ControlModifier);
        QVERIFY(seen);
        QCOMPARE(captions(), (QStringList{"1R", "2R", "NO"}));
        QVERIFY(m_panel->sortKeys().caseSensitive());
        QCOMPARE(m_panel->sortKeys().language(), TSortLanguage::German);
        QVERIFY(bar().languageAction(TSortLanguage::German)->isChecked());
        QVERIFY(model().inMemory());
        QCOMPARE(order(), (Ids{5, 4, 2, 3, 1}));

        // Cancel applies nothing but still sorts by the keys as they are.
        model().setOrder(TRowOrder::flat({0, 1, 2, 3, 4}));
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TFormSortKey*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->keyList(0)->setCurrentIndex(dialog->keyList(0)->findText("5L"));
            dialog->cancelButton()->click();
        });
        bar().sortButton()->click();
        QCOMPARE(captions().at(0), QString("1R"));
        QCOMPARE(order(), (Ids{5, 4, 2, 3, 1}));
    }

    void viewStateRoundTrip() {
        showCats();
        bar().keyAction(0, TSortKey::Collocate1R)->trigger();
        bar().keyAction(1, TSortKey::Collocate2R)->trigger();
        focus(3);  // hit 3
        QCOMPARE(focusedId(), 3);
        const fs::path state = m_dm->document().runFolder().statePath();
        const TViewState saved = m_panel->saveViewState();
        QCOMPARE(saved.focusedLine, 3);
        QCOMPARE(saved.primarySortKey, std::string("ssCollocate1R"));
        QCOMPARE(saved.secondarySortKey, std::string("ssCollocate2R"));
        QCOMPARE(saved.tertiarySortKey, std::string("ssNone"));
        saved.write(state);

        // Closed and opened again as the shell does it.
        m_panel->resetOnClose();
        QCOMPARE(captions(), (QStringList{"OO", "NO", "NO"}));
        QCOMPARE(model().rowCount(), 0);
        m_panel->prepareAfterOpen(5);
        m_panel->setLoadAllRecords(true);
        QVERIFY(model().inMemory());
        m_panel->restoreViewState(TViewState::read(state));
        QCOMPARE(captions(), (QStringList{"1R", "2R", "NO"}));
        QCOMPARE(order(), (Ids{5, 4, 2, 3, 1}));
        QCOMPARE(focusedId(), 3);
        QCOMPARE(m_panel->statusText(0), QString(" Line: 4/5"));

        // A token that names no key leaves the key as the reset left it.
        m_panel->resetOnClose();
        m_panel->prepareAfterOpen(5);
        m_panel->setLoadAllRecords(true);
        TViewState odd;
        odd.primarySortKey = "ssBogus";
        odd.secondarySortKey = "ssCollocate1L";
        odd.focusedLine = 2;
        m_panel->restoreViewState(odd);
        QCOMPARE(captions(), (QStringList{"OO", "1L", "NO"}));
        QCOMPARE(focusedId(), 2);
    }

    void layoutStepsAndSnapping() {
        showCats();
        QSplitter* splitter = m_panel->splitter();
        const int rowHeight = m_panel->lineDelegate()->rowHeight();
        QCOMPARE(splitter->sizes().at(1), 0);  // grid only: the context view has no room

        QTest::keyClick(m_panel->grid(), Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(m_panel->layoutMode(), TLayoutMode::Split);
        QVERIFY(splitter->sizes().at(0) > 0 && splitter->sizes().at(1) > 0);
        QVERIFY(bar().downButton()->isEnabled());

        bar().upButton()->click();
        QCOMPARE(m_panel->layoutMode(), TLayoutMode::OneRowGrid);
        QCOMPARE(splitter->sizes().at(0), rowHeight + 2);
        QVERIFY(!bar().isVisible());
        QVERIFY(!m_panel->grid()->horizontalHeader()->isVisible());

        m_panel->layoutUp();
        QCOMPARE(m_panel->layoutMode(), TLayoutMode::ContextOnly);
        QCOMPARE(splitter->sizes().at(0), 0);
        m_panel->layoutUp();  // the top: nothing changes
        QCOMPARE(m_panel->layoutMode(), TLayoutMode::ContextOnly);
        auto* contextUp = m_panel->contextView()->findChild<QToolButton*>("ButtonContextUp");
        QVERIFY(!contextUp->isEnabled());

        // Down, by the context tool bar and by the keys, back to grid only.
        m_panel->contextView()->findChild<QToolButton*>("ButtonContextDown")->click();
        QCOMPARE(m_panel->layoutMode(), TLayoutMode::OneRowGrid);
        QTest::keyClick(m_panel->grid(), Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(m_panel->grid(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(m_panel->layoutMode(), TLayoutMode::GridOnly);
        QVERIFY(bar().isVisible());
        QVERIFY(m_panel->grid()->horizontalHeader()->isVisible());
        QVERIFY(!bar().downButton()->isEnabled());

        // A dragged splitter snaps by where it was dropped.
        m_panel->snapSplitter(rowHeight / 2);
        QCOMPARE(m_panel->layoutMode(), TLayoutMode::ContextOnly);
        m_panel->snapSplitter(rowHeight + 1);
        QCOMPARE(m_panel->layoutMode(), TLayoutMode::OneRowGrid);
        m_panel->snapSplitter(200);
        QCOMPARE(m_panel->layoutMode(), TLayoutMode::Split);
        QCOMPARE(splitter->sizes().at(0), 200);
        m_panel->snapSplitter(2 * rowHeight);
        QCOMPARE(m_panel->layoutMode(), TLayoutMode::GridOnly);
    }

    void enterIntoAndOutOfTheContextView() {
        showCats();
        m_panel->grid()->setFocus();
        QTest::keyClick(m_panel->grid(), Qt::Key_Return);
        QCOMPARE(m_panel->layoutMode(), TLayoutMode::ContextOnly);
        QTRY_VERIFY(m_panel->contextView()->textEdit()->hasFocus());
        QTest::keyClick(m_panel->contextView()->textEdit(), Qt::Key_Return);
        QCOMPARE(m_panel->layoutMode(), TLayoutMode::GridOnly);
        QTRY_VERIFY(m_panel->grid()->hasFocus());

        // From a split the way back is to the split, at the height it had.
        m_panel->snapSplitter(150);
        QTest::keyClick(m_panel->grid(), Qt::Key_Enter);
        QCOMPARE(m_panel->layoutMode(), TLayoutMode::ContextOnly);
        QTest::keyClick(m_panel->contextView()->textEdit(), Qt::Key_Return);
        QCOMPARE(m_panel->layoutMode(), TLayoutMode::Split);
        QCOMPARE(m_panel->splitter()->sizes().at(0), 150);
    }

    void lineNavigationAndPosition() {
        showCats();
        focus(0);
        QTest::keyClick(m_panel->grid(), Qt::Key_Space);
        QCOMPARE(m_panel->focusedRow(), 1);
        QTest::keyClick(m_panel->grid(), Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(m_panel->focusedRow(), 2);
        QTest::keyClick(m_panel->grid(), Qt::Key_Space, Qt::ShiftModifier);
        QCOMPARE(m_panel->focusedRow(), 1);
        QCOMPARE(m_panel->grid()->selectionModel()->selectedRows().size(), 1);
        m_panel->contextView()->findChild<QToolButton*>("ButtonLastLine")->click();
        QCOMPARE(m_panel->focusedRow(), 4);
        QVERIFY(!m_panel->contextView()->findChild<QToolButton*>("ButtonNextLine")->isEnabled());
        m_panel->goFirst();
        QCOMPARE(m_panel->focusedRow(), 0);
        QVERIFY(!m_panel->contextView()->findChild<QToolButton*>("ButtonFirstLine")->isEnabled());

        // Shift+Left/Right step the keyword position by the chosen increment.
        QSpinBox* spin = bar().positionBox();
        QCOMPARE(spin->value(), 40);
        QTest::keyClick(m_panel->grid(), Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(m_panel->keywordPosition(), 50);
        QCOMPARE(spin->value(), 50);
        m_panel->setPositionStep(5);
        QTest::keyClick(m_panel->grid(), Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(m_panel->keywordPosition(), 45);
        QCOMPARE(spin->singleStep(), 5);
        spin->setValue(100);
        QTest::keyClick(m_panel->grid(), Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(m_panel->keywordPosition(), 100);

        // Grouping by keyword distance: group rows are skipped by navigation.
        m_panel->setGrouping(true);
        QVERIFY(model().inMemory());
        QVERIFY(model().isGroupRow(0));
        QVERIFY(m_panel->grid()->isColumnHidden(TCol::ColNo));
        QVERIFY(!m_panel->grid()->isColumnHidden(TCol::ColKeywordDistance));
        m_panel->goFirst();
        QCOMPARE(m_panel->focusedRow(), 1);
        m_panel->goPrevious();
        QCOMPARE(m_panel->focusedRow(), 1);
        m_panel->resetSortKeys();
        QVERIFY(!m_panel->grouping());
        QVERIFY(!m_panel->findChild<QAction*>("MenuViewGrouping")->isChecked());
        QVERIFY(!m_panel->grid()->isColumnHidden(TCol::ColNo));
    }

    void viewMenuAndSettings() {
        showCats();
        TSettings& s = m_dm->settings().values();
        s.concordanceViewMainMarkVisible = true;
        s.concordanceViewMainConcordancePosition = 70;
        s.concordanceLineFontSize = 9;
        s.mainResultConcordanceLineWidth = 500;
        s.confirmBeforeDeletingMainResult = false;
        m_panel->applySettings();
        QVERIFY(!m_panel->grid()->isColumnHidden(TCol::ColMark));
        QCOMPARE(m_panel->keywordPosition(), 70);
        // The window decides the concordance column's width, not a stored narrower one.
        QVERIFY(m_panel->grid()->horizontalHeader()->sectionSize(TCol::ColConcordanceLine) > 500);
        m_panel->findChild<QAction*>("MenuViewFileName")->trigger();
        QVERIFY(m_panel->grid()->isColumnHidden(TCol::ColFileName));

        m_panel->findChild<QAction*>("MenuViewNote")->trigger();
        QVERIFY(!m_panel->grid()->isColumnHidden(TCol::ColNote));
        m_panel->findChild<QAction*>("MenuViewHeader")->trigger();
        QVERIFY(!m_panel->grid()->horizontalHeader()->isVisible());
        m_panel->findChild<QAction*>("MenuViewShrinkFont")->trigger();
        QCOMPARE(m_panel->lineDelegate()->gridFont().pointSize(), 7);
        m_panel->findChild<QAction*>("MenuViewEnlargeFont")->trigger();
        QCOMPARE(m_panel->lineDelegate()->gridFont().pointSize(), 8);
        QCOMPARE(m_panel->grid()->verticalHeader()->defaultSectionSize(),
                 m_panel->lineDelegate()->rowHeight());
        // The edit menu in its order, every command enabled but "Undo Delete" (no deletion to
        // take back yet), which follows the others; the confirm item from the settings.
        QStringList items;
        for (QAction* a : m_panel->editMenu()->actions()) {
            items << (a->isSeparator() ? QString("-") : a->text());
            QCOMPARE(a->isEnabled(), a->objectName() != "MenuUndoDelete");
        }
        QCOMPARE(
            items,
            (QStringList{
                "&Copy (Default)            Ctrl-C", "&Save (Default)            Ctrl-S",
                "&Print (Default)            Ctrl-P", "-", "&Output Dialog ...          Ctrl-U",
                "-", "Context &Report ...         Ctrl-R", "-", "Select &Marked Lines",
                "Select &All                   Ctrl-A", "-", "&Delete Selected Lines   Del",
                "Delete Duplicate Lines", "-", "Con&firm Before Deletion", "-",
                "&Undo Delete                 Ctrl-Z"}));
        QVERIFY(!m_panel->confirmBeforeDeletion());
        m_panel->editAction("MenuConfirmBeforeDeletion")->trigger();

        m_panel->storeSettings();
        QCOMPARE(s.concordanceViewMainNoteVisible, true);
        QCOMPARE(s.concordanceViewMainHeaderVisible, false);
        QCOMPARE(s.concordanceViewMainFileNameVisible, false);
        QCOMPARE(s.concordanceViewMainConcordancePosition, 70);
        QCOMPARE(s.concordanceLineFontSize, 8);
        QCOMPARE(s.confirmBeforeDeletingMainResult, true);
    }
};

QTEST_MAIN(MainResultPanelTest)
#include "MainResultPanelTest.moc"
