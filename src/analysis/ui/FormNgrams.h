#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "analysis/NgramList.h"
#include "analysis/WordRule.h"
#include "common/TextCodec.h"
#include "common/ui/CommandGuard.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class QSpinBox;
class QTableView;

namespace corvex {

class TDocumentState;
class TPrompter;

// The n-gram window's grid: "N-gram", "Count" and "Range" over the window's rows.
class TNgramModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit TNgramModel(const TNgramList& list, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_list(list) {}
    void setEncoding(TTextEncoding encoding) { m_encoding = encoding; }
    void beginChange() { beginResetModel(); }
    void endChange() { endResetModel(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    const TNgramList& m_list;
    TTextEncoding m_encoding = TTextEncoding::Latin1;
};

// The n-grams of the document's corpus files: sizes From..To, at least a minimum frequency in
// at least a minimum number of files, words by the chosen word rule. "Count" reads the files on
// a worker thread behind a progress box with Stop; its runs go to the work folder. The grid is
// sorted by a click on a header (again: the other way round), searched by the beginning of an
// n-gram as it is typed (Enter: the next one), copied as "Ngram\tCount\tRange" lines; a double
// click asks for a search of the n-gram as a phrase (setPhraseSearch).
class TFormNgrams : public QWidget {
    Q_OBJECT
  public:
    static constexpr const char* kCaption = "N-grams";
    static constexpr const char* kProgressText = "Counting the n-grams of the corpus files ...";
    static constexpr const char* kNoResult = "The document holds no list of corpus files.";

    TFormNgrams(TDocumentState& document, TPrompter& prompter, QWidget* parent = nullptr);
    ~TFormNgrams() override;

    // The corpus is read in this encoding (the document's).
    void setEncoding(TTextEncoding encoding) { m_encoding = encoding; }
    // Counts with the window's settings; the rows arrive later (rowsShown).
    void count();
    void stop() { m_cancel = true; }
    bool running() const { return m_thread.joinable(); }
    // The document closed: the window empties.
    void clear();

    void sortBy(int column);
    void searchFrom(bool next);
    void copySelected();
    void copyAll();
    std::string selectedText() const;
    // What a double click on a row does with its n-gram (UTF-8 text).
    using TPhraseSearch = std::function<void(const QString& phrase)>;
    void setPhraseSearch(TPhraseSearch search) { m_phraseSearch = std::move(search); }
    void rowActivated(int row);

    const TNgramList& list() const { return m_list; }
    QTableView* grid() const { return m_grid; }
    TNgramModel* model() const { return m_model; }
    QSpinBox* fromBox() const { return m_from; }
    QSpinBox* toBox() const { return m_to; }
    QSpinBox* minFreqBox() const { return m_minFreq; }
    QSpinBox* minRangeBox() const { return m_minRange; }
    QComboBox* wordRuleBox() const { return m_rule; }
    QPushButton* countButton() const { return m_count; }
    QLineEdit* searchBox() const { return m_search; }
    QLabel* summary() const { return m_summary; }
    QProgressDialog* progressDialog() const { return m_progress; }

  signals:
    void rowsShown();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct TOutcome {
        std::vector<TNgramRow> rows;
        bool cancelled = false;
        std::int64_t unreadable = 0;
        std::string error;
    };
    void finish();
    void selectRow(std::size_t row);
    void showSummary();

    TDocumentState& m_doc;
    TPrompter& m_prompter;
    TCommandGuard m_guard;
    TTextEncoding m_encoding = TTextEncoding::Latin1;
    TNgramList m_list;
    TNgramModel* m_model = nullptr;
    QSpinBox* m_from = nullptr;
    QSpinBox* m_to = nullptr;
    QSpinBox* m_minFreq = nullptr;
    QSpinBox* m_minRange = nullptr;
    QComboBox* m_rule = nullptr;
    QPushButton* m_count = nullptr;
    QTableView* m_grid = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_copySelected = nullptr;
    QPushButton* m_copyAll = nullptr;
    QPointer<QProgressDialog> m_progress;
    TPhraseSearch m_phraseSearch;

    std::thread m_thread;
    std::atomic<bool> m_cancel{false};
    bool m_discard = false;
    TOutcome m_outcome;
};

}  // namespace corvex
