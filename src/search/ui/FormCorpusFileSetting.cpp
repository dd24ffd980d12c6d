/*
 * A dialog that puts a TCorpusTableModel over the shared corpus table into a QTableView that uses
 * TCorpusGridDelegate, so every edit lands straight in the table the search panel reads. The
 * delegate's folder button reaches chooseFolder through a queued connection. Copy builds a copy of
 * the rows that holds the screen text and puts its copy text on the clipboard. Close, Esc and the
 * window's close box all run ButtonCloseClick, which saves the table to the corpus file, closes
 * the dialog and emits corpusSettingsClosed. Each action first calls postPendingEdit on the grid
 * so that the text of an open editor reaches the model before it is read or saved.
 */
#include "search/ui/FormCorpusFileSetting.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <system_error>

#include "common/Prompter.h"
#include "common/ui/QtText.h"
#include "search/CorpusListing.h"
#include "search/ui/CorpusGridDelegate.h"
#include "search/ui/CorpusTableModel.h"
#include "search/ui/PendingEdit.h"
#include "shell/CorpusTable.h"

namespace corvex {

// The table and the prompter are held by reference and must outlive the dialog; the model,
// delegate and widgets are children of the dialog and are deleted with it.
TFormCorpusFileSetting::TFormCorpusFileSetting(TCorpusTable& table,
                                               std::filesystem::path corpusFile,
                                               TPrompter& prompter, TTextEncoding encoding,
                                               QWidget* parent)
    : QDialog(parent), m_table(table), m_corpusFile(std::move(corpusFile)), m_prompter(prompter) {
    setObjectName("FormCorpusFileSetting");
    setWindowTitle(QStringLiteral("Corpus File Settings"));

    m_model = new TCorpusTableModel(m_table, encoding, this);
    m_delegate = new TCorpusGridDelegate(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName("DBGrid");
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(m_delegate);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // AnyKeyPressed lets typing on a selected cell start its editor straight away, replacing the
    // cell's text.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_grid->setTabKeyNavigation(true);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font height plus 8 pixels.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    QHeaderView* header = m_grid->horizontalHeader();
    header->setHighlightSections(false);
    // The folder column takes whatever width is left over; the other columns get fixed starting
    // widths.
    header->setSectionResizeMode(TCorpusTableModel::kColFileFolderName, QHeaderView::Stretch);
    m_grid->setColumnWidth(TCorpusTableModel::kColFunctionKey, 90);
    m_grid->setColumnWidth(TCorpusTableModel::kColButtonCaption, 120);
    m_grid->setColumnWidth(TCorpusTableModel::kColScanBlock, 90);
    m_grid->setColumnWidth(TCorpusTableModel::kColSubfolder, 70);
    m_grid->setColumnWidth(TCorpusTableModel::kColIniFile, 60);
    // Queued: the chooser opens after the click that asked for it is over, when the editor that
    // may hold the button can be closed safely.
    connect(m_delegate, &TCorpusGridDelegate::folderButtonClicked, this,
            &TFormCorpusFileSetting::chooseFolder, Qt::QueuedConnection);

    m_copy = new QPushButton(QStringLiteral("&Copy"), this);
    m_copy->setObjectName("ButtonCopy");
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_close->setObjectName("ButtonClose");
    // Enter belongs to the grid's editors, never to a button of the dialog.
    for (QPushButton* b : {m_copy, m_close}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumWidth(90);
    }
    connect(m_copy, &QPushButton::clicked, this, &TFormCorpusFileSetting::ButtonCopyClick);
    connect(m_close, &QPushButton::clicked, this, &TFormCorpusFileSetting::ButtonCloseClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_copy);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    // The starting size only; the grid takes all the spare height because of its stretch factor of
    // 1.
    resize(780, 520);
}

TFormCorpusFileSetting::~TFormCorpusFileSetting() = default;

// On every show the current cell moves to row 0 and keeps the column that was current. For
// example, after leaving from the Scan Block of row 5, the dialog reopens on the Scan Block of row
// 0; on a first show it uses the caption column.
void TFormCorpusFileSetting::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const int column = m_grid->currentIndex().isValid() ? m_grid->currentIndex().column()
                                                        : TCorpusTableModel::kColButtonCaption;
    const QModelIndex first = m_model->index(0, column);
    m_grid->setCurrentIndex(first);
    m_grid->scrollTo(first);
    m_grid->setFocus();
}

// The row is checked again here because the call arrives through the queue, after the click that
// sent it has finished.
void TFormCorpusFileSetting::chooseFolder(int row) {
    if (row < 0 || row >= m_model->rowCount()) return;
    // An open editor is committed first so that its text is not written over the folder chosen
    // below.
    postPendingEdit(m_grid);
    // The chooser starts in the row's folder when it has one.
    std::string folder, mask;
    const auto& current = m_table.rows()[std::size_t(row)].fileFolderName;
    // Only the folder part is passed to the chooser as its start; the mask is dropped, and with no
    // folder the chooser gets an empty start.
    if (current && !current->empty()) splitPathMask(*current, folder, mask);
    const auto chosen = m_prompter.folderName("Select Corpus Folder", folder);
    // A cancelled chooser leaves the row as it was.
    if (!chosen) return;
    // corpusFolderMask turns the chosen folder into the stored value; the current cell then moves
    // to the folder cell of that row.
    m_model->setFileFolderName(row, corpusFolderMask(*chosen));
    m_grid->setCurrentIndex(m_model->index(row, TCorpusTableModel::kColFileFolderName));
}

// The copy is made from a copy of the rows, so the table itself keeps its stored bytes.
void TFormCorpusFileSetting::ButtonCopyClick() {
    postPendingEdit(m_grid);
    // The same layout as the table's own copy text, with every value as the screen shows it.
    TCorpusTable shown;
    shown.rows() = m_table.rows();
    for (int r = 0; r < m_model->rowCount(); ++r) {
        TCorpusRow& row = shown.rows()[std::size_t(r)];
        const auto text = [&](int column) {
            // The model's EditRole text is the same as the DisplayRole text, so the copy holds the
            // values decoded with the encoding shown at that moment.
            return m_model->index(r, column).data(Qt::EditRole).toString().toStdString();
        };
        row.buttonCaption = text(TCorpusTableModel::kColButtonCaption);
        // Only fields that are present are replaced, so an absent folder or scan block stays
        // absent in the copy text, while the caption is always replaced.
        if (row.fileFolderName) row.fileFolderName = text(TCorpusTableModel::kColFileFolderName);
        if (row.scanBlock) row.scanBlock = text(TCorpusTableModel::kColScanBlock);
    }
    QGuiApplication::clipboard()->setText(QString::fromStdString(shown.copyText()));
}

// A failed save is reported, but the dialog still closes and the signal is still sent, so the
// panel refreshes its buttons from the edited table either way.
void TFormCorpusFileSetting::ButtonCloseClick() {
    postPendingEdit(m_grid);
    try {
        m_table.save(m_corpusFile);
    } catch (const std::system_error& e) {
        // The edits stay in the table; the search panel writes it again at the next search.
        m_prompter.inform("", "Cannot write \"" + m_corpusFile.string() + "\".\n" + e.what(),
                          TMsgKind::Error);
    }
    // The dialog is accepted before the signal is sent, so a slot on the signal sees the dialog
    // already closed.
    QDialog::accept();
    emit corpusSettingsClosed();
}

// Esc and the window's close box go through the same path as Close, so they save too.
void TFormCorpusFileSetting::reject() {
    ButtonCloseClick();
}

}  // namespace corvex
