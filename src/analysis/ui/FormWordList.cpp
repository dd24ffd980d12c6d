#include "analysis/ui/FormWordList.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "analysis/CollocationTable.h"
#include "analysis/ui/CorpusWordListSource.h"
#include "common/ui/QtText.h"

namespace corvex {

// --- The model ---

int TWordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_view.size());
}

int TWordListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant TWordListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() > 1) return {};
    const TCorpusWordList::TEntry& e = m_view.at(static_cast<std::size_t>(index.row()));
    if (role == Qt::DisplayRole) {
        if (index.column() == TWordListView::ColWord) return toQString(e.word, m_encoding);
        return QString::fromStdString(formatCount(e.count));
    }
    if (role == Qt::TextAlignmentRole)
        return int(index.column() == TWordListView::ColWord ? Qt::AlignLeft | Qt::AlignVCenter
                                                            : Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TWordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    return section == TWordListView::ColWord ? QStringLiteral("Word") : QStringLiteral("Count");
}

// --- The window ---

TFormWordList::TFormWordList(TCorpusWordListSource& source, TPrompter& prompter, QWidget* parent)
    : QWidget(parent, Qt::Window), m_source(source), m_prompter(prompter), m_guard(prompter) {
    setObjectName("FormWordList");
    setWindowTitle(kCaption);

    m_search = new QLineEdit(this);
    m_search->setObjectName("EditSearch");
    m_search->setPlaceholderText(QStringLiteral("Find a word by its beginning"));
    m_search->setClearButtonEnabled(true);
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
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 4);
    m_grid->horizontalHeader()->setStretchLastSection(false);
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grid->setColumnWidth(1, 100);
    m_grid->horizontalHeader()->setSortIndicatorShown(true);
    m_grid->horizontalHeader()->setSortIndicator(TWordListView::ColCount, Qt::DescendingOrder);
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

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Search:"), this));
    top->addWidget(m_search, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_summary, 1);
    bottom->addWidget(m_copySelected);
    bottom->addWidget(m_copyAll);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(360, 520);
    showSummary();
}

void TFormWordList::load(TTextEncoding encoding) {
    m_source.request(this, encoding, [this, encoding](const TCorpusWordList* list) {
        m_guard.run([&] {
            if (list) setList(*list, encoding);
        });
    });
}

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

void TFormWordList::clear() {
    m_model->beginChange();
    m_view.setList(TCorpusWordList());
    m_model->endChange();
    showSummary();
}

void TFormWordList::showSummary() {
    m_summary->setText(QStringLiteral("%1 words, %2 in all")
                           .arg(QString::fromStdString(formatCount(
                               static_cast<std::int64_t>(m_view.list().entries().size()))))
                           .arg(QString::fromStdString(formatCount(m_view.list().total()))));
}

void TFormWordList::sortBy(int column) {
    if (column != TWordListView::ColWord && column != TWordListView::ColCount) return;
    const auto c = static_cast<TWordListView::TColumn>(column);
    // A second click on the same header turns the order round.
    const bool descending =
        c == m_view.sortColumn() ? !m_view.descending() : TWordListView::defaultDescending(c);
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
    const QModelIndex i = m_model->index(static_cast<int>(row), 0);
    m_grid->setCurrentIndex(i);
    m_grid->selectRow(static_cast<int>(row));
    m_grid->scrollTo(i, QAbstractItemView::PositionAtCenter);
}

void TFormWordList::searchFrom(bool next) {
    const std::string typed = fromQString(m_search->text(), m_encoding);
    const QModelIndex current = m_grid->currentIndex();
    std::size_t from = 0;
    if (next && current.isValid()) from = static_cast<std::size_t>(current.row()) + 1;
    const std::size_t row = m_view.find(typed, from, m_encoding);
    if (row < m_view.size()) selectRow(row);
}

std::string TFormWordList::selectedText() const {
    std::vector<std::size_t> rows;
    for (const QModelIndex& i : m_grid->selectionModel()->selectedRows())
        rows.push_back(static_cast<std::size_t>(i.row()));
    if (rows.empty()) return {};
    std::sort(rows.begin(), rows.end());
    return m_view.text(rows);
}

void TFormWordList::copySelected() {
    const std::string text = selectedText();
    if (!text.empty()) QApplication::clipboard()->setText(toQString(text, m_encoding));
}

void TFormWordList::copyAll() {
    if (m_view.size() == 0) return;
    QApplication::clipboard()->setText(toQString(m_view.allText(), m_encoding));
}

bool TFormWordList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        m_guard.run([this] { copySelected(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace corvex
