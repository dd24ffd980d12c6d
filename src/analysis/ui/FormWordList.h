#pragma once

#include <QAbstractTableModel>
#include <QWidget>

#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "analysis/WordListView.h"
#include "analysis/WordRule.h"
#include "common/TextCodec.h"
#include "common/ui/CommandGuard.h"

class QComboBox;
class QLabel;
class QProgressDialog;
class QLineEdit;
class QPushButton;
class QTableView;

namespace corvex {

class TCorpusWordListSource;
class TPrompter;

// The word list window's grid: "Word", "Count", "Range", "DP" and "DPnorm" over the window's
// rows (the last three empty until the dispersion is there).
class TWordListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    TWordListModel(const TWordListView& view, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_view(view) {}
    void setEncoding(TTextEncoding encoding) { m_encoding = encoding; }
    void beginChange() { beginResetModel(); }
    void endChange() { endResetModel(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    const TWordListView& m_view;
    TTextEncoding m_encoding = TTextEncoding::Latin1;
};

// The corpus word list of the document: every word of its corpus files, folded as counted words
// are, with its count and how it spreads over the files (Range, DP, DPnorm). Sorted by a click
// on a header (again: the other way round), searched by the beginning of a word as it is typed
// (Enter: the next such word), copied as "Word\tCount\tRange\tDP\tDPnorm" lines; a double
// click asks for a search of the word (setPhraseSearch). Under the designed word rule the list
// comes from the word-list source (which counts the files when the document has no current
// list) and shows at once; the dispersion follows from a pass over the files on a worker thread,
// which under the linguistic rule gives the list as well.
class TFormWordList : public QWidget {
    Q_OBJECT
  public:
    static constexpr const char* kCaption = "Corpus Word List";

    TFormWordList(TCorpusWordListSource& source, TPrompter& prompter, QWidget* parent = nullptr);

    ~TFormWordList() override;

    // Asks for the list and its dispersion and shows them folded by the encoding; they arrive
    // later (listShown) or, when the pass is stopped, not at all (a list without dispersion
    // stays shown).
    void load(TTextEncoding encoding);
    TWordRule wordRule() const;
    // The list as it stands (a list of the source, words as the files spell them).
    void setList(const TCorpusWordList& raw, TTextEncoding encoding);
    // The document closed: the window empties.
    void clear();

    void sortBy(int column);
    // The search box's text changed / Enter in it.
    void searchFrom(bool next);
    void copySelected();
    void copyAll();
    // The text the copies put on the clipboard (bytes of the corpus encoding).
    std::string selectedText() const;

    const TWordListView& view() const { return m_view; }
    QTableView* grid() const { return m_grid; }
    TWordListModel* model() const { return m_model; }
    QLineEdit* searchBox() const { return m_search; }
    QLabel* summary() const { return m_summary; }
    QPushButton* copySelectedButton() const { return m_copySelected; }
    QPushButton* copyAllButton() const { return m_copyAll; }
    QComboBox* wordRuleBox() const { return m_rule; }
    QProgressDialog* dispersionProgress() const { return m_progress; }
    // What a double click on a row does with its word (UTF-8 text).
    using TPhraseSearch = std::function<void(const QString& phrase)>;
    void setPhraseSearch(TPhraseSearch search) { m_phraseSearch = std::move(search); }
    void rowActivated(int row);

  signals:
    void listShown();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct TDispersionOutcome;
    void selectRow(std::size_t row);
    void showSummary();
    void startDispersion();
    void finishDispersion();

    TCorpusWordListSource& m_source;
    TPrompter& m_prompter;
    TCommandGuard m_guard;
    TWordListView m_view;
    TTextEncoding m_encoding = TTextEncoding::Latin1;
    TWordListModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_copySelected = nullptr;
    QPushButton* m_copyAll = nullptr;
    QComboBox* m_rule = nullptr;
    QPointer<QProgressDialog> m_progress;
    TPhraseSearch m_phraseSearch;
    std::thread m_thread;
    std::atomic<bool> m_cancel{false};
    std::unique_ptr<TDispersionOutcome> m_outcome;
    bool m_reloadAfter = false;  // asked again while a pass ran
};

}  // namespace corvex
