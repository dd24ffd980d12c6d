/*
 * Counts the n-grams of the current run's corpus files on a worker thread and lists each n-gram
 * with its count and range. The size, frequency and range limits and the word rule are read when
 * Count is pressed. count() starts the thread, which sends progress to a window-modal progress
 * dialog and then posts finish(). finish() joins the thread, reports errors and skipped files, and
 * moves the rows into the TNgramList shown by TNgramModel. The list can be sorted by header
 * clicks, searched by the beginning of an n-gram and copied, and a double click hands an n-gram to
 * the phrase search callback.
 */
#include "analysis/ui/FormNgrams.h"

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
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "analysis/CollocationTable.h"
#include "analysis/CorpusWordPass.h"
#include "analysis/DocumentWordList.h"
#include "common/Prompter.h"
#include "common/ui/QtText.h"
#include "shell/DocumentState.h"

namespace corvex {

namespace {
constexpr const char* kMessageCaption = "corvex";
}

// --- The model ---

int TNgramModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: no row has children.
    return parent.isValid() ? 0 : static_cast<int>(m_list.size());
}

int TNgramModel::columnCount(const QModelIndex& parent) const {
    // The three columns are the n-gram, its count and its range.
    return parent.isValid() ? 0 : 3;
}

QVariant TNgramModel::data(const QModelIndex& index, int role) const {
    // Indexes outside the list or past the third column give an empty value.
    if (!index.isValid() || index.row() >= rowCount() || index.column() > 2) return {};
    const TNgramRow& r = m_list.at(static_cast<std::size_t>(index.row()));
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
            case TNgramList::ColNgram:
                // The n-gram's bytes are turned into text with the model's encoding, which finish
                // sets before new rows appear.
                return toQString(r.ngram, m_encoding);
            case TNgramList::ColCount:
                return QString::fromStdString(formatCount(r.count));
            default:
                return QString::fromStdString(formatCount(r.range));
        }
    }
    if (role == Qt::TextAlignmentRole)
        return int(index.column() == TNgramList::ColNgram ? Qt::AlignLeft | Qt::AlignVCenter
                                                          : Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TNgramModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Vertical header labels are 1-based row numbers.
    if (orientation == Qt::Vertical) return section + 1;
    switch (section) {
        case TNgramList::ColNgram:
            return QStringLiteral("N-gram");
        case TNgramList::ColCount:
            return QStringLiteral("Count");
        default:
            return QStringLiteral("Range");
    }
}

// --- The window ---

TFormNgrams::TFormNgrams(TDocumentState& document, TPrompter& prompter, QWidget* parent)
    : QWidget(parent, Qt::Window), m_doc(document), m_prompter(prompter), m_guard(prompter) {
    setObjectName("FormNgrams");
    setWindowTitle(kCaption);

    auto spin = [this](const char* name, int lo, int hi, int value) {
        auto* box = new QSpinBox(this);
        box->setObjectName(name);
        box->setRange(lo, hi);
        box->setValue(value);
        return box;
    };
    // Both sizes start at 2, so the first count lists two-word n-grams.
    m_from = spin("SpinFrom", 1, TNgramOptions::kMaxSize, 2);
    m_to = spin("SpinTo", 1, TNgramOptions::kMaxSize, 2);
    m_minFreq = spin("SpinMinFreq", 1, 1'000'000'000, 2);
    m_minRange = spin("SpinMinRange", 1, 1'000'000'000, 1);
    // From never lies after To.
    connect(m_from, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_to->value() < v) m_to->setValue(v);
    });
    connect(m_to, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_from->value() > v) m_from->setValue(v);
    });
    m_rule = new QComboBox(this);
    m_rule->setObjectName("ComboWordRule");
    m_rule->addItem(QStringLiteral("As Designed"));
    m_rule->addItem(QStringLiteral("Linguistic"));
    m_rule->setToolTip(
        QStringLiteral("Linguistic: don't and well-known are one word each; quotes "
                       "and the grave accent are never words"));
    m_count = new QPushButton(QStringLiteral("Coun&t"), this);
    m_count->setObjectName("ButtonCount");
    connect(m_count, &QPushButton::clicked, this, m_guard.slot(this, &TFormNgrams::count));

    m_search = new QLineEdit(this);
    m_search->setObjectName("EditSearch");
    m_search->setPlaceholderText(QStringLiteral("Find an n-gram by its beginning"));
    m_search->setClearButtonEnabled(true);
    // textEdited fires only for typing, not for changes made by code; each edit searches again
    // from the first row.
    connect(m_search, &QLineEdit::textEdited, this,
            [this] { m_guard.run([this] { searchFrom(false); }); });
    // Return searches for the next match after the current row.
    connect(m_search, &QLineEdit::returnPressed, this,
            [this] { m_guard.run([this] { searchFrom(true); }); });

    m_model = new TNgramModel(m_list, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName("GridNgrams");
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be selected at once so they can be copied together.
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 4);
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grid->setColumnWidth(1, 90);
    m_grid->setColumnWidth(2, 70);
    m_grid->horizontalHeader()->setSortIndicatorShown(true);
    m_grid->horizontalHeader()->setSortIndicator(TNgramList::ColCount, Qt::DescendingOrder);
    // The filter on the grid itself catches the copy shortcut before the view handles it.
    m_grid->installEventFilter(this);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            m_guard.slot(this, &TFormNgrams::sortBy));
    connect(m_grid, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { m_guard.run([&] { rowActivated(i.row()); }); });

    m_summary = new QLabel(this);
    m_summary->setObjectName("LabelSummary");
    m_copySelected = new QPushButton(QStringLiteral("Copy &Selected"), this);
    m_copySelected->setObjectName("ButtonCopySelected");
    m_copyAll = new QPushButton(QStringLiteral("Copy &All"), this);
    m_copyAll->setObjectName("ButtonCopyAll");
    connect(m_copySelected, &QPushButton::clicked, this,
            m_guard.slot(this, &TFormNgrams::copySelected));
    connect(m_copyAll, &QPushButton::clicked, this, m_guard.slot(this, &TFormNgrams::copyAll));

    auto* options = new QHBoxLayout;
    auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setBuddy(buddy);
        return l;
    };
    options->addWidget(label("&Size", m_from));
    options->addWidget(m_from);
    options->addWidget(label("to", m_to));
    options->addWidget(m_to);
    options->addWidget(label("Min. &Freq.", m_minFreq));
    options->addWidget(m_minFreq);
    options->addWidget(label("Min. &Range", m_minRange));
    options->addWidget(m_minRange);
    options->addWidget(label("&Word Rule", m_rule));
    options->addWidget(m_rule);
    options->addStretch(1);
    options->addWidget(m_count);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Search:"), this));
    top->addWidget(m_search, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_summary, 1);
    bottom->addWidget(m_copySelected);
    bottom->addWidget(m_copyAll);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(640, 560);
    showSummary();
}

TFormNgrams::~TFormNgrams() {
    // The flag is set before the join so the running pass stops early; the thread uses this object
    // and must end before it goes.
    m_cancel = true;
    if (m_thread.joinable()) m_thread.join();
}

void TFormNgrams::count() {
    // Only one count runs at a time.
    if (running()) return;
    const std::filesystem::path folder = m_doc.runFolder().runFolder();
    std::vector<std::string> files;
    try {
        files = TDocumentWordList::corpusFiles(folder);
    } catch (const std::exception&) {
        // Files that cannot be listed end the request with an error message, and no thread starts.
        m_prompter.inform(kMessageCaption, kNoResult, TMsgKind::Error);
        return;
    }
    // The limits are read now, so changing the boxes during a pass does not affect it.
    TNgramOptions options;
    options.minSize = m_from->value();
    options.maxSize = m_to->value();
    options.minFreq = m_minFreq->value();
    options.minRange = m_minRange->value();
    options.spillFolder = m_doc.runFolder().workFolder();
    const TWordRule rule =
        m_rule->currentIndex() == 1 ? TWordRule::Linguistic : TWordRule::Designed;
    // The thread gets the encoding as it is now, as a copy.
    const TTextEncoding encoding = m_encoding;

    // The progress dialog is made once and reused by later counts.
    if (!m_progress) {
        m_progress = new QProgressDialog(this);
        m_progress->setObjectName("NgramProgress");
        m_progress->setWindowTitle(QString::fromLatin1(kCaption));
        m_progress->setLabelText(QString::fromLatin1(kProgressText));
        m_progress->setCancelButtonText(QStringLiteral("Stop"));
        m_progress->setRange(0, 100);
        m_progress->setWindowModality(Qt::WindowModal);
        // With automatic close and reset off, the dialog stays until finish hides it.
        m_progress->setAutoClose(false);
        m_progress->setAutoReset(false);
        // A pass that ends within 400 ms never shows the dialog.
        m_progress->setMinimumDuration(400);
        connect(m_progress, &QProgressDialog::canceled, this, [this] { stop(); });
    }
    m_progress->reset();
    m_progress->setValue(0);
    m_count->setEnabled(false);
    // The flag is cleared before the thread starts, so a stop from an earlier count cannot end
    // this one.
    m_cancel = false;

    // Tells the window thread how far the pass is, by queued calls.
    class TObserver : public TWordListObserver {
      public:
        explicit TObserver(TFormNgrams& form) : m_form(form) {}
        void progress(const TWordListProgress& p) override {
            const int percent = p.percent();
            QMetaObject::invokeMethod(
                &m_form,
                [f = &m_form, percent] {
                    // The value stops at 99 so the bar is never full before finish hides it.
                    if (f->m_progress) f->m_progress->setValue(std::min(percent, 99));
                },
                Qt::QueuedConnection);
        }

      private:
        TFormNgrams& m_form;
    };

    m_thread = std::thread([this, files = std::move(files), options, rule, encoding] {
        TOutcome out;
        try {
            TCorpusWordPass pass(rule, encoding);
            TObserver observer(*this);
            pass.setObserver(&observer);
            pass.setCancelFlag(&m_cancel);
            TNgramCounter counter(options);
            const TCorpusPassOutcome o = counter.count(pass, files);
            out.cancelled = o.cancelled;
            out.unreadable = o.unreadable;
            // Rows are collected only when the pass was not cancelled.
            if (!o.cancelled) counter.rows([&](const TNgramRow& r) { out.rows.push_back(r); });
        } catch (const std::exception& e) {
            // Any exception thrown during the pass becomes the error message finish shows.
            out.error = e.what();
        }
        // The worker writes m_outcome; finish reads it only after joining the thread.
        m_outcome = std::move(out);
        QMetaObject::invokeMethod(this, &TFormNgrams::finish, Qt::QueuedConnection);
    });
}

void TFormNgrams::finish() {
    // finish is the worker's last posted call, so this join waits only for the thread to exit.
    if (m_thread.joinable()) m_thread.join();
    if (m_progress) {
        m_progress->reset();
        m_progress->hide();
    }
    m_count->setEnabled(true);
    // The outcome is taken and reset so nothing of it is kept for the next count.
    TOutcome out = std::move(m_outcome);
    m_outcome = TOutcome();
    // An error is shown instead of updating the list, and the rows from before stay.
    if (!out.error.empty()) {
        m_prompter.inform(kMessageCaption, out.error, TMsgKind::Error);
        return;
    }
    if (m_discard) {
        m_discard = false;
        return;
    }
    // A stopped count keeps the rows that were already shown.
    if (out.cancelled) return;  // the rows shown stay
    // Files that could not be read only bring a warning; the rows from the other files are still
    // shown.
    if (out.unreadable > 0)
        m_prompter.inform(
            kMessageCaption,
            std::to_string(out.unreadable) + " file(s) could not be read and were skipped.",
            TMsgKind::Warning);
    m_model->beginChange();
    // The encoding is set inside the reset so the view reads the new rows with it.
    m_model->setEncoding(m_encoding);
    m_list.setRows(std::move(out.rows));
    m_model->endChange();
    showSummary();
    // The first row is selected so there is a current row for the search and for copying.
    if (m_list.size() > 0) selectRow(0);
    emit rowsShown();
}

void TFormNgrams::clear() {
    // A count still running belongs to the document that went: its rows are dropped.
    if (running()) {
        stop();
        // finish checks this flag once the stopped thread reports and then throws its rows away.
        m_discard = true;
    }
    m_model->beginChange();
    m_list.setRows({});
    m_model->endChange();
    showSummary();
}

void TFormNgrams::showSummary() {
    // Counts 5 and 3 give "2 n-grams, 8 occurrences".
    std::int64_t total = 0;
    for (std::size_t i = 0; i < m_list.size(); ++i)
        total += m_list.at(i).count;
    m_summary->setText(
        QStringLiteral("%1 n-grams, %2 occurrences")
            .arg(QString::fromStdString(formatCount(static_cast<std::int64_t>(m_list.size()))))
            .arg(QString::fromStdString(formatCount(total))));
}

void TFormNgrams::sortBy(int column) {
    // Only the n-gram, count and range columns sort; any other section is ignored.
    if (column < TNgramList::ColNgram || column > TNgramList::ColRange) return;
    const auto c = static_cast<TNgramList::TColumn>(column);
    // Clicking the current sort column flips its direction; another column starts in that column's
    // default direction.
    const bool descending =
        c == m_list.sortColumn() ? !m_list.descending() : TNgramList::defaultDescending(c);
    // The current row's n-gram is taken before sorting, because its row number changes when the
    // list is reordered.
    std::string focused;
    const QModelIndex current = m_grid->currentIndex();
    if (current.isValid()) focused = m_list.at(static_cast<std::size_t>(current.row())).ngram;
    m_model->beginChange();
    m_list.sortBy(c, descending);
    m_model->endChange();
    m_grid->horizontalHeader()->setSortIndicator(
        column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    // The same n-gram is looked for again; with no current row or no match, the first row is
    // selected.
    for (std::size_t r = 0; r < m_list.size() && !focused.empty(); ++r) {
        if (m_list.at(r).ngram == focused) {
            selectRow(r);
            return;
        }
    }
    if (m_list.size() > 0) selectRow(0);
}

void TFormNgrams::selectRow(std::size_t row) {
    const QModelIndex i = m_model->index(static_cast<int>(row), 0);
    // Setting the current index as well as the selection makes keyboard moves and "next" searches
    // start from this row.
    m_grid->setCurrentIndex(i);
    m_grid->selectRow(static_cast<int>(row));
    m_grid->scrollTo(i, QAbstractItemView::PositionAtCenter);
}

void TFormNgrams::searchFrom(bool next) {
    // The typed text is turned into bytes with the list's encoding so it can be compared with the
    // stored n-grams.
    const std::string typed = fromQString(m_search->text(), m_encoding);
    const QModelIndex current = m_grid->currentIndex();
    std::size_t from = 0;
    // A next search starts one row after the current row; otherwise it starts at the top.
    if (next && current.isValid()) from = static_cast<std::size_t>(current.row()) + 1;
    const std::size_t row = m_list.find(typed, from, m_encoding);
    // A result at or past the end of the list means nothing was found, and the selection stays as
    // it was.
    if (row < m_list.size()) selectRow(row);
}

std::string TFormNgrams::selectedText() const {
    std::vector<std::size_t> rows;
    for (const QModelIndex& i : m_grid->selectionModel()->selectedRows())
        rows.push_back(static_cast<std::size_t>(i.row()));
    if (rows.empty()) return {};
    // Rows come out in the order they were selected in, so they are sorted to copy them in grid
    // order.
    std::sort(rows.begin(), rows.end());
    return m_list.text(rows);
}

void TFormNgrams::copySelected() {
    const std::string text = selectedText();
    // With nothing selected, the clipboard is left unchanged.
    if (!text.empty()) QApplication::clipboard()->setText(toQString(text, m_encoding));
}

void TFormNgrams::copyAll() {
    if (m_list.size() == 0) return;
    QApplication::clipboard()->setText(toQString(m_list.allText(), m_encoding));
}

void TFormNgrams::rowActivated(int row) {
    // A row outside the list, or no phrase search set, does nothing.
    if (row < 0 || static_cast<std::size_t>(row) >= m_list.size() || !m_phraseSearch) return;
    m_phraseSearch(toQString(m_list.at(static_cast<std::size_t>(row)).ngram, m_encoding));
}

bool TFormNgrams::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        m_guard.run([this] { copySelected(); });
        // The copy shortcut is consumed even when nothing is selected.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace corvex
