#pragma once

#include <QObject>

#include <memory>

class QAction;
class QMenu;

namespace corvex {

class TCollocationLines;
class TCorpusWordListSource;
class TDataModule1;
class TFormDispersion;
class TFormNgrams;
class TFormWordList;
class TMainForm;
class TPrompter;

// The main window's analysis windows beyond its four panels: the corpus word list and the
// dispersion plot (Tools menu), the word-list source they share with the collocation view, the
// collocation view's help page and its way back from a count to the lines of the main result.
// Made once the panels are there; the windows themselves are made when first asked for.
class TAnalysisWindows : public QObject {
    Q_OBJECT
  public:
    static constexpr const char* kNoResult = "There is no search result.";

    TAnalysisWindows(TMainForm& form, TDataModule1& dm, TPrompter& prompter);
    ~TAnalysisWindows() override;

    // Adds "Corpus &Word List ...", "&N-grams ..." and "&Dispersion Plot ..." to the menu.
    void addMenuItems(QMenu* menu);
    // The document was closed or another opened: the windows empty, the shared list is dropped.
    void documentClosed();

    void MenuWordListClick();
    void MenuDispersionPlotClick();
    void MenuNgramsClick();
    // A double click on a word or n-gram: a new search for it as a phrase.
    void searchPhrase(const QString& phrase);

    TCorpusWordListSource* wordListSource() const { return m_source; }
    TFormWordList* wordListWindow() const { return m_wordList; }
    TFormDispersion* dispersionWindow() const { return m_dispersion; }
    TFormNgrams* ngramWindow() const { return m_ngrams; }
    QAction* ngramAction() const { return m_ngramAction; }
    QAction* wordListAction() const { return m_wordListAction; }
    QAction* dispersionAction() const { return m_dispersionAction; }

  private:
    bool haveResult();

    TMainForm& m_form;
    TDataModule1& m_dm;
    TPrompter& m_prompter;
    std::unique_ptr<TCollocationLines> m_lines;  // the main result's lines, for the plot
    TCorpusWordListSource* m_source = nullptr;
    TFormWordList* m_wordList = nullptr;  // owned by the main window, made when first asked for
    TFormDispersion* m_dispersion = nullptr;
    TFormNgrams* m_ngrams = nullptr;
    QAction* m_ngramAction = nullptr;
    QAction* m_wordListAction = nullptr;
    QAction* m_dispersionAction = nullptr;
};

}  // namespace corvex
