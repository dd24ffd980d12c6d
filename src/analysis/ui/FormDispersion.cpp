/*
 * Shows, for each corpus file with hits in the main result, where those hits fall between the
 * file's start and end. TDispersionModel exposes the rows of the window's TDispersionPlot to a
 * table, and TDispersionTickDelegate draws each row's ticks both in the grid and in exported
 * pictures. build() rebuilds the plot from the current lines and the file table, then starts a
 * worker thread that counts each file's words. The worker posts progress and its final result back
 * to the window thread by queued calls; a generation number lets stopCounting() and later builds
 * make an older result be ignored. Clicks on a tick go through clickPlot() to the hit selector.
 */
#include "analysis/ui/FormDispersion.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSvgGenerator>
#include <QTableView>
#include <QVBoxLayout>

#include <unordered_map>

#include "analysis/CollocationLines.h"
#include "common/Prompter.h"
#include "shell/DocumentState.h"

namespace corvex {

namespace {

constexpr const char* kMessageCaption = "corvex";
constexpr int kLabelWidth = 220;    // the file names of an exported plot
constexpr int kFiguresWidth = 150;  // hits and hits/1000 of an exported plot

// Only the last path component; the full path is shown as the tooltip of the file column.
QString fileNameOf(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).fileName();
}

}  // namespace

// --- The model ---

void TDispersionModel::setCurrentHit(std::int64_t hitId) {
    // Only the plot column is repainted; the guard keeps index(-1, ColPlot) from being used when
    // there are no rows (with 3 rows the range is (0,3) to (2,3)).
    m_currentHit = hitId;
    if (rowCount() > 0) emit dataChanged(index(0, ColPlot), index(rowCount() - 1, ColPlot));
}

const TDispersionRow* TDispersionModel::rowAt(int row) const {
    // Any row number is accepted: one outside the plot gives null, so the delegate and clickPlot
    // need no bounds checks of their own.
    if (row < 0 || static_cast<std::size_t>(row) >= m_plot.rows().size()) return nullptr;
    return &m_plot.rows()[static_cast<std::size_t>(row)];
}

int TDispersionModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_plot.rows().size());
}

int TDispersionModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QString TDispersionModel::perThousandText(const TDispersionRow& row) {
    // Three decimals, or an empty string while the row has no value, as in the table and in
    // exports.
    const std::optional<double> v = row.perThousand();
    return v ? QString::number(*v, 'f', 3) : QString();
}

QVariant TDispersionModel::data(const QModelIndex& index, int role) const {
    const TDispersionRow* row = rowAt(index.row());
    // The plot column has no display text: its content comes only from the delegate.
    if (!row) return {};
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case ColFile:
                    return fileNameOf(row->path);
                case ColHits:
                    return QString::number(row->hits());
                case ColPerThousand:
                    return perThousandText(*row);
                default:
                    return {};
            }
        case Qt::ToolTipRole:
            if (index.column() == ColFile) return QString::fromStdString(row->path);
            // The word count appears as a tooltip only once it is not negative.
            if (index.column() == ColPerThousand && row->words >= 0)
                return QStringLiteral("%1 words").arg(row->words);
            return {};
        case Qt::TextAlignmentRole:
            return int(index.column() == ColFile ? Qt::AlignLeft | Qt::AlignVCenter
                                                 : Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant TDispersionModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the horizontal header has text; the vertical header is hidden.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case ColFile:
            return QStringLiteral("File");
        case ColHits:
            return QStringLiteral("Hits");
        case ColPerThousand:
            return QStringLiteral("Hits/1000");
        case ColPlot:
            return QStringLiteral("Plot (start of file to end)");
        default:
            return {};
    }
}

// --- The ticks ---

QRect TDispersionTickDelegate::stripOf(const QRect& cell) {
    // The strip lies kMargin pixels inside the cell on the left and right and 3 pixels inside at
    // the top and bottom; a cell at (0,0) of 200×20 gives a strip from x 4 to 195 (width 192) and
    // y 3 to 16.
    return cell.adjusted(kMargin, 3, -kMargin, -3);
}

void TDispersionTickDelegate::paintTicks(QPainter& painter, const QRect& strip,
                                         const TDispersionRow& row, std::int64_t currentHit) {
    painter.save();
    painter.setPen(QColor(160, 160, 160));
    painter.setBrush(QColor(248, 248, 252));
    // The rectangle is shrunk by one pixel because a 1-pixel pen outline covers one pixel past the
    // right and bottom edges.
    painter.drawRect(strip.adjusted(0, 0, -1, -1));
    painter.setPen(QPen(QColor(0, 0, 128), 1));
    // Every tick is drawn in navy first; the current one is remembered and drawn again afterwards,
    // thicker and red, so neighbouring ticks cannot paint over it. If several ticks carry the
    // current ID, the last one wins.
    const TDispersionTick* current = nullptr;
    for (const TDispersionTick& t : row.ticks) {
        if (t.hitId == currentHit) current = &t;
        const int x = strip.left() + TDispersionPlot::pixelOf(t.position, strip.width());
        painter.drawLine(x, strip.top() + 1, x, strip.bottom() - 1);
    }
    if (current) {
        painter.setPen(QPen(Qt::red, 3));
        const int x = strip.left() + TDispersionPlot::pixelOf(current->position, strip.width());
        painter.drawLine(x, strip.top(), x, strip.bottom());
    }
    painter.restore();
}

void TDispersionTickDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    // Columns other than the plot get the default text painting from data().
    if (index.column() != TDispersionModel::ColPlot) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const auto* model = qobject_cast<const TDispersionModel*>(index.model());
    const TDispersionRow* row = model ? model->rowAt(index.row()) : nullptr;
    // A row that no longer exists is left blank.
    if (!row) return;
    paintTicks(*painter, stripOf(option.rect), *row, model->currentHit());
}

// --- The window ---

TFormDispersion::TFormDispersion(TDocumentState& document, TPrompter& prompter, QWidget* parent)
    : QWidget(parent, Qt::Window), m_doc(document), m_prompter(prompter), m_guard(prompter) {
    setObjectName("FormDispersion");
    setWindowTitle(kCaption);

    // The model keeps a reference to m_plot and reads it directly, so every change to the plot
    // must fall between beginChange() and endChange().
    m_model = new TDispersionModel(m_plot, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName("GridDispersion");
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new TDispersionTickDelegate(m_grid));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->hide();
    // A fixed row height of kRowHeight keeps grid rows the same height as the rows of exported
    // pictures.
    m_grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_grid->verticalHeader()->setMinimumSectionSize(kRowHeight);
    m_grid->setColumnWidth(TDispersionModel::ColFile, 180);
    m_grid->setColumnWidth(TDispersionModel::ColHits, 56);
    m_grid->setColumnWidth(TDispersionModel::ColPerThousand, 80);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->horizontalHeader()->setSortIndicatorShown(true);
    // Sorting is done by sortBy on header clicks rather than by the view; this indicator is set
    // again at every build.
    m_grid->horizontalHeader()->setSortIndicator(TDispersionModel::ColFile, Qt::AscendingOrder);
    // Presses on the viewport reach eventFilter before the view handles them, so a click on a tick
    // can be consumed.
    m_grid->viewport()->installEventFilter(this);
    m_grid->viewport()->setMouseTracking(false);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            m_guard.slot(this, &TFormDispersion::sortBy));

    m_summary = new QLabel(this);
    m_summary->setObjectName("LabelSummary");
    m_progress = new QProgressBar(this);
    m_progress->setObjectName("ProgressWords");
    m_progress->setMaximumWidth(160);
    m_progress->setTextVisible(true);
    m_progress->setFormat(QStringLiteral("words %p%"));
    // The progress bar and Stop show only while a word count runs.
    m_progress->hide();
    m_stop = new QPushButton(QStringLiteral("Stop"), this);
    m_stop->setObjectName("ButtonStop");
    m_stop->hide();
    m_savePng = new QPushButton(QStringLiteral("Save as &PNG ..."), this);
    m_savePng->setObjectName("ButtonSavePng");
    m_saveSvg = new QPushButton(QStringLiteral("Save as S&VG ..."), this);
    m_saveSvg->setObjectName("ButtonSaveSvg");
    connect(m_stop, &QPushButton::clicked, this,
            m_guard.slot(this, &TFormDispersion::stopCounting));
    connect(m_savePng, &QPushButton::clicked, this,
            m_guard.slot(this, &TFormDispersion::ButtonSavePngClick));
    connect(m_saveSvg, &QPushButton::clicked, this,
            m_guard.slot(this, &TFormDispersion::ButtonSaveSvgClick));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_summary, 1);
    bottom->addWidget(m_progress);
    bottom->addWidget(m_stop);
    bottom->addWidget(m_savePng);
    bottom->addWidget(m_saveSvg);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(900, 420);
    // An empty window reads "0 hits in 0 files".
    showSummary();
}

TFormDispersion::~TFormDispersion() {
    // The flag is set before the join so the worker's loop and countFileWords, which gets the same
    // flag, end early; the thread uses this object and must finish before its members go.
    m_cancel = true;
    if (m_thread.joinable()) m_thread.join();
}

void TFormDispersion::build() {
    // Any running count is stopped first, so its result is never applied to the new rows.
    stopCounting();
    std::vector<THitRow> hits;
    if (m_lines)
        m_lines->forEachHit([&](const THitRow& h) {
            // Only the ID, file ID and keyword byte position are copied; these are the only fields
            // this code gives the plot.
            THitRow slim;
            slim.id = h.id;
            slim.fileId = h.fileId;
            slim.primaryKeywordBytePos = h.primaryKeywordBytePos;
            hits.push_back(std::move(slim));
        });
    std::vector<TFileRow> files;
    // With the file table closed the plot gets no file rows.
    if (m_doc.fileInfoTable().isOpen()) files = m_doc.fileInfoTable().rows();
    m_model->beginChange();
    m_plot.build(hits, files, [](const std::string& path) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        // A file whose size cannot be read gets -1.
        return ec ? std::int64_t{-1} : static_cast<std::int64_t>(size);
    });
    m_model->endChange();
    m_grid->horizontalHeader()->setSortIndicator(TDispersionModel::ColFile, Qt::AscendingOrder);
    showSummary();
    startCounting();
}

void TFormDispersion::clear() {
    stopCounting();
    m_model->beginChange();
    // With no hits and no files the plot ends up with no rows.
    m_plot.build({}, {});
    m_model->endChange();
    showSummary();
}

void TFormDispersion::showSummary() {
    std::int64_t hits = 0;
    // Two rows with 3 and 5 hits read "8 hits in 2 files".
    for (const TDispersionRow& r : m_plot.rows())
        hits += r.hits();
    m_summary->setText(QStringLiteral("%1 hits in %2 files").arg(hits).arg(m_plot.rows().size()));
}

// --- Words per file ---

void TFormDispersion::startCounting() {
    // The worker gets its own copy of the file IDs and paths and never reads m_plot.
    std::vector<std::pair<std::int64_t, std::string>> files;
    for (const TDispersionRow& r : m_plot.rows())
        files.emplace_back(r.fileId, r.path);
    // With no rows no thread starts, the progress bar stays hidden and wordsCounted is not
    // emitted.
    if (files.empty()) return;
    m_cancel = false;
    m_filesCounted = 0;
    m_counted.clear();
    m_progress->setRange(0, static_cast<int>(files.size()));
    m_progress->setValue(0);
    m_progress->show();
    m_stop->show();
    // The generation taken here travels with this run's countingDone call, so that call can tell
    // whether it is still wanted.
    const int generation = ++m_countGeneration;
    // Files are read as Latin1 when no lines are set.
    const TTextEncoding encoding = m_lines ? m_lines->encoding() : TTextEncoding::Latin1;
    m_thread = std::thread([this, generation, encoding, files = std::move(files)] {
        std::vector<std::pair<std::int64_t, std::int64_t>> counted;
        for (const auto& [id, path] : files) {
            // Cancellation is checked between files, and countFileWords receives the flag as well.
            if (m_cancel) break;
            counted.emplace_back(id, countFileWords(path, &m_cancel, encoding));
            const int done = ++m_filesCounted;
            // Widgets are touched only on the window thread, so the progress value is posted
            // there.
            QMetaObject::invokeMethod(
                this, [this, done] { m_progress->setValue(done); }, Qt::QueuedConnection);
        }
        // A stopped count delivers no words at all rather than a partial set.
        if (m_cancel) counted.clear();
        // The worker writes m_counted; the window thread reads it only after joining the thread.
        m_counted = std::move(counted);
        QMetaObject::invokeMethod(
            this, [this, generation] { countingDone(generation); }, Qt::QueuedConnection);
    });
}

void TFormDispersion::stopCounting() {
    // With no thread this is a no-op, so build and clear may call it at any time.
    if (!m_thread.joinable()) return;
    m_cancel = true;
    m_thread.join();
    // Advancing the generation makes a countingDone the worker may already have posted return
    // without effect.
    ++m_countGeneration;
    m_counted.clear();
    m_progress->hide();
    m_stop->hide();
}

void TFormDispersion::countingDone(int generation) {
    // A count stopped meanwhile (or followed by another) had its result dropped.
    if (generation != m_countGeneration || !m_thread.joinable()) return;
    // The worker posts this call as its last step, so the join returns at once and makes m_counted
    // safe to read.
    m_thread.join();
    m_progress->hide();
    m_stop->hide();
    std::unordered_map<std::int64_t, std::int64_t> words(m_counted.begin(), m_counted.end());
    m_counted.clear();
    m_model->beginChange();
    for (TDispersionRow& r : m_plot.rows()) {
        const auto it = words.find(r.fileId);
        // Rows whose file has no counted value keep their words.
        if (it != words.end()) r.words = it->second;
    }
    // Sorting again with the current key and direction matters when sorted by hits/1000, whose
    // values have only now become known.
    m_plot.sort(m_plot.sortKey(), m_plot.descending());
    m_model->endChange();
    emit wordsCounted();
}

// --- Sorting and clicks ---

void TFormDispersion::sortBy(int column) {
    TDispersionSort key;
    switch (column) {
        case TDispersionModel::ColFile:
            key = TDispersionSort::File;
            break;
        case TDispersionModel::ColHits:
            key = TDispersionSort::Hits;
            break;
        case TDispersionModel::ColPerThousand:
            key = TDispersionSort::PerThousand;
            break;
        default:
            return;  // the plot has no order of its own
    }
    // Clicking the current sort column flips its direction; another column starts in that key's
    // default direction.
    const bool descending =
        key == m_plot.sortKey() ? !m_plot.descending() : TDispersionPlot::defaultDescending(key);
    m_model->beginChange();
    m_plot.sort(key, descending);
    m_model->endChange();
    // The view does not sort by itself, so the indicator has to be set here.
    m_grid->horizontalHeader()->setSortIndicator(
        column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

bool TFormDispersion::clickPlot(int row, int x) {
    const TDispersionRow* r = m_model->rowAt(row);
    if (!r) return false;
    // The cell rectangle is in viewport coordinates, the same coordinates as the x that
    // eventFilter passes in.
    const QRect cell = m_grid->visualRect(m_model->index(row, TDispersionModel::ColPlot));
    const QRect strip = TDispersionTickDelegate::stripOf(cell);
    // A strip one pixel wide or less would give a span of 0 to divide by.
    if (strip.width() <= 1) return false;
    // With span = width - 1, the strip's left pixel maps to 0 and its right pixel to 1: left 200
    // and width 101 give span 100, x 250 maps to 0.5, and the 3-pixel tolerance becomes 0.03.
    const double span = static_cast<double>(strip.width() - 1);
    const double position = static_cast<double>(x - strip.left()) / span;
    const std::optional<std::int64_t> hit =
        TDispersionPlot::hitAt(*r, position, kTickTolerance / span);
    if (!hit) return false;
    // The tick is highlighted and the row selected even if the selector then fails to find the
    // line.
    m_model->setCurrentHit(*hit);
    m_grid->selectRow(row);
    // Without a selector the click only highlights the tick.
    if (m_select && !m_select(*hit))
        m_prompter.inform(kMessageCaption, "That line is no longer in the result.",
                          TMsgKind::Information);
    return true;
}

bool TFormDispersion::eventFilter(QObject* watched, QEvent* event) {
    // Only mouse presses on the viewport are looked at; every other event goes on unchanged.
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint p = mouse->position().toPoint();
        const QModelIndex i = m_grid->indexAt(p);
        if (mouse->button() == Qt::LeftButton && i.isValid() &&
            i.column() == TDispersionModel::ColPlot) {
            bool hit = false;
            // hit stays false unless clickPlot runs and returns true.
            m_guard.run([&] { hit = clickPlot(i.row(), p.x()); });
            // The press is consumed only when it hit a tick; otherwise the view handles it as
            // usual, for example to select the row.
            if (hit) return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- Export ---

int TFormDispersion::renderHeight() const {
    // One header row plus one row per file, and 8 pixels below them: 3 rows give 4 × 20 + 8 = 88.
    return (static_cast<int>(m_plot.rows().size()) + 1) * kRowHeight + 8;
}

void TFormDispersion::renderPlot(QPainter& painter, int width) const {
    const int height = renderHeight();
    painter.fillRect(QRect(0, 0, width, height), Qt::white);
    QFont font = painter.font();
    font.setPointSize(9);
    painter.setFont(font);
    const int stripLeft = kLabelWidth;
    // With the default width of 900 the strip is 900 − 220 − 150 = 530 pixels; it is never
    // narrower than 20.
    const int stripWidth = std::max(20, width - kLabelWidth - kFiguresWidth);
    painter.setPen(Qt::black);
    // The header row goes first at y 0; the file rows follow from y = kRowHeight.
    painter.drawText(QRect(4, 0, kLabelWidth - 8, kRowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("File"));
    painter.drawText(QRect(stripLeft, 0, stripWidth, kRowHeight), Qt::AlignCenter,
                     QStringLiteral("start of file  \u2192  end"));
    painter.drawText(QRect(stripLeft + stripWidth + 4, 0, kFiguresWidth - 8, kRowHeight),
                     Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("Hits   Hits/1000"));
    int y = kRowHeight;
    for (const TDispersionRow& row : m_plot.rows()) {
        painter.setPen(Qt::black);
        painter.drawText(QRect(4, y, kLabelWidth - 8, kRowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                         painter.fontMetrics().elidedText(fileNameOf(row.path), Qt::ElideMiddle,
                                                          kLabelWidth - 8));
        TDispersionTickDelegate::paintTicks(
            painter, TDispersionTickDelegate::stripOf(QRect(stripLeft, y, stripWidth, kRowHeight)),
            row, 0);
        painter.setPen(Qt::black);
        const QString figures = QStringLiteral("%1   %2")
                                    .arg(row.hits())
                                    .arg(TDispersionModel::perThousandText(row), 9);
        painter.drawText(QRect(stripLeft + stripWidth + 4, y, kFiguresWidth - 8, kRowHeight),
                         Qt::AlignVCenter | Qt::AlignRight, figures);
        y += kRowHeight;
    }
}

void TFormDispersion::savePng(const QString& path, int width) const {
    QImage image(width, renderHeight(), QImage::Format_RGB32);
    {
        QPainter painter(&image);
        renderPlot(painter, width);
    }
    // Failure is reported to the caller as an exception.
    if (!image.save(path, "PNG")) throw std::runtime_error("Can't write " + path.toStdString());
}

void TFormDispersion::saveSvg(const QString& path, int width) const {
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(width, renderHeight()));
    svg.setViewBox(QRect(0, 0, width, renderHeight()));
    svg.setTitle(QString::fromLatin1(kCaption));
    QPainter painter;
    // Failing to start the painter on the SVG output is reported as an exception.
    if (!painter.begin(&svg)) throw std::runtime_error("Can't write " + path.toStdString());
    renderPlot(painter, width);
    painter.end();
}

void TFormDispersion::save(bool svg) {
    // With no rows, no file dialog is shown.
    if (m_plot.rows().empty()) return;
    const auto name =
        svg ? m_prompter.saveFileName("Save As SVG", "", {{"SVG Picture (*.svg)", "*.svg"}})
            : m_prompter.saveFileName("Save As PNG", "", {{"PNG Picture (*.png)", "*.png"}});
    // No name means the dialog was cancelled.
    if (!name) return;
    const QString path = QString::fromStdString(*name);
    if (svg)
        saveSvg(path);
    else
        savePng(path);
}

void TFormDispersion::ButtonSavePngClick() {
    save(false);
}

void TFormDispersion::ButtonSaveSvgClick() {
    save(true);
}

}  // namespace corvex
