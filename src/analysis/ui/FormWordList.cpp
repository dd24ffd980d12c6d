/*
 * Shows the corpus words with their counts and, once a dispersion pass has run, their range, DP
 * and DPnorm. With the As Designed rule, load asks the source for the list asynchronously, shows
 * it folded to the encoding and then starts a dispersion pass. With the Linguistic rule, load goes
 * straight to the pass. The pass runs on a std::thread over the corpus files: it posts progress to
 * the GUI thread, leaves its outcome in m_outcome, and queues finishDispersion, which joins the
 * thread and replaces the view. The model reads m_view by reference, so every change to m_view
 * sits between beginChange and endChange.
 */
#include "analysis/ui/FormWordList.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "analysis/CollocationTable.h"
#include "analysis/CorpusWordPass.h"
#include "analysis/Dispersion.h"
#include "analysis/DocumentWordList.h"
#include "analysis/ui/CorpusWordListSource.h"
#include "common/Prompter.h"
#include "common/ui/QtText.h"
#include "shell/DocumentState.h"

namespace corvex {

// --- The model ---

int TWordListModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(m_view.size());
}

int TWordListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 5;
}

QVariant TWordListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() > 4) return {};
    const auto row = static_cast<std::size_t>(index.row());
    const TCorpusWordList::TEntry& e = m_view.at(row);
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
            case TWordListView::ColWord:
                return toQString(e.word, m_encoding);
            case TWordListView::ColCount:
                return QString::fromStdString(formatCount(e.count));
            default:
                break;
        }
        // Range, DP and DPnorm stay blank until a pass has supplied the spread, while words and
        // counts still show.
        if (!m_view.hasDispersion()) return {};
        const TWordListView::TSpread& s = m_view.spreadAt(row);
        if (index.column() == TWordListView::ColRange)
            return QString::fromStdString(formatCount(s.range));
        // Any column past Range that is not DP is DPnorm; both show three decimals, so 0.12345
        // appears as "0.123".
        return QString::number(index.column() == TWordListView::ColDP ? s.dp : s.dpNorm, 'f', 3);
    }
    if (role == Qt::TextAlignmentRole)
        return int(index.column() == TWordListView::ColWord ? Qt::AlignLeft | Qt::AlignVCenter
                                                            : Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TWordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Row numbers in the vertical header start at 1.
    if (orientation == Qt::Vertical) return section + 1;
    switch (section) {
        case TWordListView::ColWord:
            return QStringLiteral("Word");
        case TWordListView::ColCount:
            return QStringLiteral("Count");
        case TWordListView::ColRange:
            return QStringLiteral("Range");
        case TWordListView::ColDP:
            return QStringLiteral("DP");
        default:
            return QStringLiteral("DPnorm");
    }
}

// --- The dispersion pass ---

struct TFormWordList::TDispersionOutcome {
    // Left empty when the pass was cancelled, so finishDispersion keeps the list already shown; a
    // failure goes to error instead.
    std::optional<std::vector<TDispersionTable::TRow>> rows;  // in byte order of the words
    std::int64_t unreadable = 0;
    std::string error;
};

// --- The window ---

TFormWordList::TFormWordList(TCorpusWordListSource& source, TPrompter& prompter, QWidget* parent)
    : QWidget(parent, Qt::Window), m_source(source), m_prompter(prompter), m_guard(prompter) {
    setObjectName("FormWordList");
    setWindowTitle(kCaption);

    m_search = new QLineEdit(this);
    m_search->setObjectName("EditSearch");
    m_search->setPlaceholderText(QStringLiteral("Find a word by its beginning"));
    m_search->setClearButtonEnabled(true);
    // Typing searches from the first row, and Enter continues after the current row.
    connect(m_search, &QLineEdit::textEdited, this,
            [this] { m_guard.run([this] { searchFrom(false); }); });
    connect(m_search, &QLineEdit::returnPressed, this,
            [this] { m_guard.run([this] { searchFrom(true); }); });

    m_model = new TWordListModel(m_view, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName("GridWordList");
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(false);
    // Rows are the font height plus 4 pixels.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 4);
    m_grid->horizontalHeader()->setStretchLastSection(false);
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grid->setColumnWidth(1, 90);
    // Range, DP and DPnorm must be consecutive column values for this loop to cover all three.
    for (int c = TWordListView::ColRange; c <= TWordListView::ColDPnorm; ++c)
        m_grid->setColumnWidth(c, 64);
    connect(m_grid, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { m_guard.run([&] { rowActivated(i.row()); }); });
    m_grid->horizontalHeader()->setSortIndicatorShown(true);
    // The grid starts with the indicator on Count, descending, before any click has sorted the
    // view here.
    m_grid->horizontalHeader()->setSortIndicator(TWordListView::ColCount, Qt::DescendingOrder);
    // Lets eventFilter catch the Copy shortcut on the grid.
    m_grid->installEventFilter(this);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            m_guard.slot(this, &TFormWordList::sortBy));

    m_summary = new QLabel(this);
    m_summary->setObjectName("LabelSummary");
    m_copySelected = new QPushButton(QStringLiteral("Copy &Selected"), this);
    m_copySelected->setObjectName("ButtonCopySelected");
    m_copyAll = new QPushButton(QStringLiteral("Copy &All"), this);
    m_copyAll->setObjectName("ButtonCopyAll");
    connect(m_copySelected, &QPushButton::clicked, this,
            m_guard.slot(this, &TFormWordList::copySelected));
    connect(m_copyAll, &QPushButton::clicked, this, m_guard.slot(this, &TFormWordList::copyAll));

    m_rule = new QComboBox(this);
    m_rule->setObjectName("ComboWordRule");
    m_rule->addItem(QStringLiteral("As Designed"));
    m_rule->addItem(QStringLiteral("Linguistic"));
    m_rule->setToolTip(
        QStringLiteral("Linguistic: don't and well-known are one word each; quotes "
                       "and the grave accent are never words"));
    // activated fires only on a user's choice, and it reloads the list with the current encoding
    // under the new rule.
    connect(m_rule, &QComboBox::activated, this,
            [this] { m_guard.run([this] { load(m_encoding); }); });

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Search:"), this));
    top->addWidget(m_search, 1);
    auto* ruleLabel = new QLabel(QStringLiteral("Word &Rule"), this);
    ruleLabel->setBuddy(m_rule);
    top->addWidget(ruleLabel);
    top->addWidget(m_rule);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_summary, 1);
    bottom->addWidget(m_copySelected);
    bottom->addWidget(m_copyAll);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(560, 560);
    // Before any list arrives, the summary shows zero counts.
    showSummary();
}

// The worker uses m_cancel and writes m_outcome, so it is told to stop and joined before those
// members go away.
TFormWordList::~TFormWordList() {
    m_cancel = true;
    if (m_thread.joinable()) m_thread.join();
}

TWordRule TFormWordList::wordRule() const {
    // Index 1 means Linguistic; any other index, including -1 for no selection, means As Designed.
    return m_rule->currentIndex() == 1 ? TWordRule::Linguistic : TWordRule::Designed;
}

void TFormWordList::load(TTextEncoding encoding) {
    m_encoding = encoding;
    // A pass is still running for the old choice, so it is cancelled; finishDispersion sees
    // m_reloadAfter and calls load again with the m_encoding stored above.
    if (m_thread.joinable()) {
        // The pass that runs is for the old choice: it is stopped, and the list asked again.
        m_cancel = true;
        m_reloadAfter = true;
        return;
    }
    // The Linguistic rule skips the source's list, because the pass itself yields the words and
    // their counts.
    if (wordRule() == TWordRule::Linguistic) {
        startDispersion();
        return;
    }
    // A null list changes nothing. The captured encoding is the one this request asked for.
    m_source.request(this, encoding, [this, encoding](const TCorpusWordList* list) {
        m_guard.run([&] {
            if (!list) return;
            m_encoding = encoding;
            m_model->beginChange();
            m_model->setEncoding(encoding);
            m_view.setList(list->folded(encoding));
            m_model->endChange();
            showSummary();
            if (m_view.size() > 0) selectRow(0);
            // The pass then replaces this list with its own rows, adding the spread.
            startDispersion();
        });
    });
}

// Synchronous, and it starts no dispersion pass, so the Range, DP and DPnorm columns remain blank.
void TFormWordList::setList(const TCorpusWordList& raw, TTextEncoding encoding) {
    m_encoding = encoding;
    m_model->beginChange();
    m_model->setEncoding(encoding);
    m_view.setList(raw.folded(encoding));
    m_model->endChange();
    showSummary();
    if (m_view.size() > 0) selectRow(0);
    emit listShown();
}

void TFormWordList::startDispersion() {
    std::vector<std::string> files;
    try {
        // Without a corpus file list the error is shown and no pass starts.
        files = TDocumentWordList::corpusFiles(m_source.document().runFolder().runFolder());
    } catch (const std::exception&) {
        m_prompter.inform("corvex", TCorpusWordListSource::kNoResult, TMsgKind::Error);
        return;
    }
    // The dialog is built once and reused; QPointer turns null if it is deleted.
    if (!m_progress) {
        m_progress = new QProgressDialog(this);
        m_progress->setObjectName("DispersionProgress");
        m_progress->setWindowTitle(QString::fromLatin1(kCaption));
        m_progress->setLabelText(
            QStringLiteral("Counting how the words spread over the files ..."));
        m_progress->setCancelButtonText(QStringLiteral("Stop"));
        m_progress->setRange(0, 100);
        m_progress->setWindowModality(Qt::WindowModal);
        // The dialog stays open until finishDispersion resets and hides it.
        m_progress->setAutoClose(false);
        m_progress->setAutoReset(false);
        // The dialog appears only if the pass lasts longer than 400 ms.
        m_progress->setMinimumDuration(400);
        connect(m_progress, &QProgressDialog::canceled, this, [this] { m_cancel = true; });
    }
    m_progress->reset();
    m_progress->setValue(0);
    // The flag must be cleared before the thread starts: a true left over from clear or a previous
    // Stop would end the new pass at once.
    m_cancel = false;

    class TObserver : public TWordListObserver {
      public:
        explicit TObserver(TFormWordList& form) : m_form(form) {}
        // Called on the worker thread, so it never touches the dialog directly and posts the value
        // to the form's thread instead.
        void progress(const TWordListProgress& p) override {
            const int percent = p.percent();
            QMetaObject::invokeMethod(
                &m_form,
                [f = &m_form, percent] {
                    // Progress is capped at 99, so the bar never reads complete while the pass
                    // runs.
                    if (f->m_progress) f->m_progress->setValue(std::min(percent, 99));
                },
                Qt::QueuedConnection);
        }

      private:
        TFormWordList& m_form;
    };

    // Rule and encoding are copied by value, so later choices in the window don't reach the
    // running pass.
    const TWordRule rule = wordRule();
    const TTextEncoding encoding = m_encoding;
    m_thread = std::thread([this, files = std::move(files), rule, encoding] {
        auto out = std::make_unique<TDispersionOutcome>();
        try {
            TCorpusWordPass pass(rule, encoding);
            TObserver observer(*this);
            pass.setObserver(&observer);
            pass.setCancelFlag(&m_cancel);
            TDispersionTable table;
            const TCorpusPassOutcome o = countDispersion(pass, files, table);
            out->unreadable = o.unreadable;
            // A cancelled pass leaves rows empty, even though the table may hold partial counts.
            if (!o.cancelled) out->rows = table.rows();
        } catch (const std::exception& e) {
            // Failures are caught on the worker and reported later on the GUI thread.
            out->error = e.what();
        }
        // The outcome is stored before finishDispersion is queued, and finishDispersion joins the
        // thread before reading it.
        m_outcome = std::move(out);
        QMetaObject::invokeMethod(this, &TFormWordList::finishDispersion, Qt::QueuedConnection);
    });
}

void TFormWordList::finishDispersion() {
    // The join makes the worker's write of m_outcome complete and visible before it is read here.
    if (m_thread.joinable()) m_thread.join();
    if (m_progress) {
        m_progress->reset();
        m_progress->hide();
    }
    // Takes the outcome and leaves m_outcome null.
    std::unique_ptr<TDispersionOutcome> out = std::move(m_outcome);
    // A reload requested during the pass discards even a complete outcome; listShown is not
    // emitted on this path.
    if (m_reloadAfter) {
        m_reloadAfter = false;
        load(m_encoding);
        return;
    }
    // An error takes precedence over rows. A cancelled pass without an error changes nothing but
    // still emits listShown.
    if (!out->error.empty()) {
        m_prompter.inform("corvex", out->error, TMsgKind::Error);
    } else if (out->rows) {
        std::vector<TCorpusWordList::TEntry> entries;
        std::vector<TWordListView::TSpread> spread;
        // The rows stand in byte order of their (folded) words, as the list orders its entries.
        for (TDispersionTable::TRow& r : *out->rows) {
            entries.push_back({std::move(r.word), r.count});
            spread.push_back({r.range, r.dp, r.dpNorm});
        }
        m_model->beginChange();
        m_model->setEncoding(m_encoding);
        // Entries and spread are parallel: spread[i] belongs to entry i.
        m_view.setList(TCorpusWordList(std::move(entries)), std::move(spread));
        m_model->endChange();
        showSummary();
        if (m_view.size() > 0) selectRow(0);
    }
    emit listShown();
}

void TFormWordList::rowActivated(int row) {
    // Rows out of range, such as -1 from an invalid index, and a missing handler both do nothing.
    if (row < 0 || static_cast<std::size_t>(row) >= m_view.size() || !m_phraseSearch) return;
    m_phraseSearch(toQString(m_view.at(static_cast<std::size_t>(row)).word, m_encoding));
}

void TFormWordList::clear() {
    // A running pass only gets the stop flag; the empty list is set now, without waiting for the
    // thread.
    m_cancel = true;
    m_model->beginChange();
    m_view.setList(TCorpusWordList());
    m_model->endChange();
    showSummary();
}

void TFormWordList::showSummary() {
    // The first number is the list's entry count and the second is its total().
    m_summary->setText(QStringLiteral("%1 words, %2 in all")
                           .arg(QString::fromStdString(formatCount(
                               static_cast<std::int64_t>(m_view.list().entries().size()))))
                           .arg(QString::fromStdString(formatCount(m_view.list().total()))));
}

void TFormWordList::sortBy(int column) {
    // Clicks on any other header section are ignored.
    if (column < TWordListView::ColWord || column > TWordListView::ColDPnorm) return;
    // Dispersion columns can't be sorted before a pass has supplied the spread.
    if (column > TWordListView::ColCount && !m_view.hasDispersion()) return;
    const auto c = static_cast<TWordListView::TColumn>(column);
    // A second click on the same header turns the order round.
    const bool descending =
        c == m_view.sortColumn() ? !m_view.descending() : TWordListView::defaultDescending(c);
    // The current word is remembered so the selection follows it after sorting. With no current
    // row the loop is skipped and row 0 is selected.
    std::string focused;
    const QModelIndex current = m_grid->currentIndex();
    if (current.isValid()) focused = m_view.at(static_cast<std::size_t>(current.row())).word;
    m_model->beginChange();
    m_view.sortBy(c, descending);
    m_model->endChange();
    m_grid->horizontalHeader()->setSortIndicator(
        column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    for (std::size_t r = 0; r < m_view.size() && !focused.empty(); ++r) {
        if (m_view.at(r).word == focused) {
            selectRow(r);
            return;
        }
    }
    if (m_view.size() > 0) selectRow(0);
}

void TFormWordList::selectRow(std::size_t row) {
    // Sets the current index and the row selection together, then centres the row in the grid.
    const QModelIndex i = m_model->index(static_cast<int>(row), 0);
    m_grid->setCurrentIndex(i);
    m_grid->selectRow(static_cast<int>(row));
    m_grid->scrollTo(i, QAbstractItemView::PositionAtCenter);
}

void TFormWordList::searchFrom(bool next) {
    // The typed text is converted to the list's byte encoding before matching.
    const std::string typed = fromQString(m_search->text(), m_encoding);
    const QModelIndex current = m_grid->currentIndex();
    std::size_t from = 0;
    // With the current row at 4, Enter searches from row 5; typing always starts at row 0.
    if (next && current.isValid()) from = static_cast<std::size_t>(current.row()) + 1;
    const std::size_t row = m_view.find(typed, from, m_encoding);
    // A result at or past the end means no match, and the selection stays where it is.
    if (row < m_view.size()) selectRow(row);
}

std::string TFormWordList::selectedText() const {
    std::vector<std::size_t> rows;
    for (const QModelIndex& i : m_grid->selectionModel()->selectedRows())
        rows.push_back(static_cast<std::size_t>(i.row()));
    if (rows.empty()) return {};
    // Sorting puts the rows in grid order rather than the order they were selected in.
    std::sort(rows.begin(), rows.end());
    return m_view.text(rows);
}

void TFormWordList::copySelected() {
    const std::string text = selectedText();
    // An empty selection leaves the clipboard untouched.
    if (!text.empty()) QApplication::clipboard()->setText(toQString(text, m_encoding));
}

void TFormWordList::copyAll() {
    if (m_view.size() == 0) return;
    QApplication::clipboard()->setText(toQString(m_view.allText(), m_encoding));
}

bool TFormWordList::eventFilter(QObject* watched, QEvent* event) {
    // The grid's own Copy handling is replaced by copySelected's tab-separated text, and returning
    // true consumes the key.
    if (watched == m_grid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        m_guard.run([this] { copySelected(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace corvex
