/*
 * Owns the analysis windows opened from the main form's menu: corpus word list, N-grams and
 * dispersion plot. Each is created on first use as a child of the form and reused afterwards. One
 * TCorpusWordListSource built on the document is shared by the word-list window and the
 * collocation panel. The concordance grid lines over the main result model feed the dispersion
 * plot. Every menu command checks haveResult first, and documentClosed resets the source and
 * empties the windows so nothing from a closed document stays on show.
 */
#include "shell/ui/AnalysisWindows.h"

#include <QAction>
#include <QMenu>

#include "analysis/CountedLineIndex.h"
#include "analysis/ui/CorpusWordListSource.h"
#include "analysis/ui/FormCollocation.h"
#include "analysis/ui/FormDispersion.h"
#include "analysis/ui/FormNgrams.h"
#include "analysis/ui/FormWordList.h"
#include "common/Prompter.h"
#include "concordance/ui/ConcordanceGridLines.h"
#include "concordance/ui/ConcordanceModel.h"
#include "concordance/ui/HitLineSelection.h"
#include "concordance/ui/MDIMainResultPanel.h"
#include "search/ui/MDISearchPanel.h"
#include "shell/DataModule1.h"
#include "shell/DocumentCommands.h"
#include "shell/ui/MainForm.h"

namespace corvex {

TAnalysisWindows::TAnalysisWindows(TMainForm& form, TDataModule1& dm, TPrompter& prompter)
    : QObject(&form), m_form(form), m_dm(dm), m_prompter(prompter) {
    // Parented to this object, so Qt deletes the source along with it; m_lines is owned through
    // the unique_ptr instead.
    m_source = new TCorpusWordListSource(dm.document(), prompter, this);
    TMDIMainResultPanel* main = form.mainResultPanel();
    m_lines = std::make_unique<TConcordanceGridLines>(*main->model());
    if (TFormCollocation* collocation = form.collocationPanel()) {
        collocation->setWordListSource(m_source);
        collocation->setHelp([this](int context) { m_form.showHelp(context); });
        // Switches to the main result, selects the lines with the given hit ids and returns how
        // many of them were still there to select.
        collocation->setLineSelector([this](const std::vector<std::int64_t>& ids,
                                            std::int64_t occurrences) {
            m_form.MenuMainResultClick();
            TMDIMainResultPanel& panel = *m_form.mainResultPanel();
            const int selected = selectHitLines(panel, ids);
            // Every line still in the result: how many they are, and how often the word
            // stands in them when that is more (a line can hold it twice).
            if (selected > 0)
                panel.setStatusText(
                    3, QString::fromStdString(countLinesText(
                           selected,
                           static_cast<std::size_t>(selected) == ids.size() ? occurrences : 0)));
            return selected;
        });
    }
}

TAnalysisWindows::~TAnalysisWindows() = default;

void TAnalysisWindows::addMenuItems(QMenu* menu) {
    menu->addSeparator();
    m_wordListAction = menu->addAction(QStringLiteral("Corpus &Word List ..."));
    m_wordListAction->setObjectName("MenuWordList");
    m_wordListAction->setStatusTip(tr("コーパスの単語リスト"));
    connect(m_wordListAction, &QAction::triggered, this, &TAnalysisWindows::MenuWordListClick);
    m_ngramAction = menu->addAction(QStringLiteral("&N-grams ..."));
    m_ngramAction->setObjectName("MenuNgrams");
    m_ngramAction->setStatusTip(tr("コーパスのNグラム"));
    connect(m_ngramAction, &QAction::triggered, this, &TAnalysisWindows::MenuNgramsClick);
    m_dispersionAction = menu->addAction(QStringLiteral("&Dispersion Plot ..."));
    m_dispersionAction->setObjectName("MenuDispersionPlot");
    m_dispersionAction->setStatusTip(tr("ヒットの分布図"));
    connect(m_dispersionAction, &QAction::triggered, this,
            &TAnalysisWindows::MenuDispersionPlotClick);
}

// Shows the no-result message and returns false unless the shell shows a result, the document has
// results available and its file-info table is open.
bool TAnalysisWindows::haveResult() {
    // A result that a search is still writing, or that is being packed, is not read.
    if (m_form.commands().state() != TShellState::ResultShown ||
        !m_dm.document().cvx().resultsAvailable() || !m_dm.document().fileInfoTable().isOpen()) {
        m_prompter.inform("corvex", kNoResult, TMsgKind::Information);
        return false;
    }
    return true;
}

void TAnalysisWindows::MenuWordListClick() {
    if (!haveResult()) return;
    if (!m_wordList) {
        m_wordList = new TFormWordList(*m_source, m_prompter, &m_form);
        // Closing only hides the window, so m_wordList stays valid and the next command shows the
        // same window again.
        m_wordList->setAttribute(Qt::WA_DeleteOnClose, false);
        m_wordList->setPhraseSearch([this](const QString& word) { searchPhrase(word); });
    }
    m_wordList->show();
    m_wordList->raise();
    m_wordList->activateWindow();
    // The list is loaded on every command, in the encoding the main result is currently shown in.
    m_wordList->load(m_form.mainResultPanel()->model()->encoding());
}

void TAnalysisWindows::MenuDispersionPlotClick() {
    if (!haveResult()) return;
    if (!m_dispersion) {
        m_dispersion = new TFormDispersion(m_dm.document(), m_prompter, &m_form);
        m_dispersion->setLines(m_lines.get());
        m_dispersion->setHitSelector([this](std::int64_t id) {
            m_form.MenuMainResultClick();
            return showHitLine(*m_form.mainResultPanel(), id);
        });
    }
    m_dispersion->show();
    m_dispersion->raise();
    m_dispersion->activateWindow();
    // The plot is built again every time the command is chosen.
    m_dispersion->build();
}

void TAnalysisWindows::MenuNgramsClick() {
    if (!haveResult()) return;
    if (!m_ngrams) {
        m_ngrams = new TFormNgrams(m_dm.document(), m_prompter, &m_form);
        m_ngrams->setPhraseSearch([this](const QString& phrase) { searchPhrase(phrase); });
    }
    m_ngrams->setEncoding(m_form.mainResultPanel()->model()->encoding());
    m_ngrams->show();
    m_ngrams->raise();
    m_ngrams->activateWindow();
    // The encoding is updated on every command, but counting runs only while the list is empty, so
    // reopening the window keeps N-grams already counted.
    if (m_ngrams->list().size() == 0) m_ngrams->count();
}

void TAnalysisWindows::searchPhrase(const QString& phrase) {
    // The search panel keeps the corpus of the last search; the current result is closed as
    // "New Search" closes it (the user may keep it).
    m_form.MenuNewSearchClick();
    // If the user keeps the current result instead of starting a new search, the state is not
    // SearchSetup and the phrase is not searched.
    if (m_form.commands().state() != TShellState::SearchSetup) return;
    m_form.searchPanel()->searchPhrase(phrase);
}

// The windows are emptied rather than deleted, so the same windows are reused for the next
// document.
void TAnalysisWindows::documentClosed() {
    m_source->reset();
    if (m_wordList) m_wordList->clear();
    if (m_dispersion) m_dispersion->clear();
    if (m_ngrams) m_ngrams->clear();
}

}  // namespace corvex
