#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "analysis/DispersionPlot.h"
#include "common/ui/CommandGuard.h"

class QLabel;
class QPainter;
class QProgressBar;
class QPushButton;
class QTableView;

namespace corvex {

class TCollocationLines;
class TDocumentState;
class TPrompter;

// The dispersion grid: "File", "Hits", "Hits/1000" and the plot strip of each file.
class TDispersionModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum TColumn { ColFile, ColHits, ColPerThousand, ColPlot, kColumnCount };

    explicit TDispersionModel(const TDispersionPlot& plot, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_plot(plot) {}
    void beginChange() { beginResetModel(); }
    void endChange() { endResetModel(); }
    // The hit whose tick stands out (the one last shown in the main result).
    void setCurrentHit(std::int64_t hitId);
    std::int64_t currentHit() const { return m_currentHit; }
    const TDispersionRow* rowAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // "12.345", or "" while the file's words are unknown.
    static QString perThousandText(const TDispersionRow& row);

  private:
    const TDispersionPlot& m_plot;
    std::int64_t m_currentHit = 0;
};

// Draws a file's ticks across its plot cell: a thin frame for the file from start to end, a
// vertical line per hit, the current hit in red.
class TDispersionTickDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int kMargin = 4;  // pixels left and right of the strip inside the cell
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // The strip of a cell: where position 0 and 1 are drawn.
    static QRect stripOf(const QRect& cell);
    static void paintTicks(QPainter& painter, const QRect& strip, const TDispersionRow& row,
                           std::int64_t currentHit);
};

// The dispersion plot window: where in each corpus file the hits of the main result stand. One
// row per file with hits, each hit a tick at its place in the file; the file's hits and hits per
// 1,000 words (its words counted on a worker thread as the window opens; "Stop" ends that count).
// A click on a tick shows that line in the main result. The plot goes to PNG or SVG files.
class TFormDispersion : public QWidget {
    Q_OBJECT
  public:
    static constexpr const char* kCaption = "Dispersion Plot";
    static constexpr int kRowHeight = 20;
    static constexpr int kTickTolerance = 3;  // pixels a click may miss a tick by

    TFormDispersion(TDocumentState& document, TPrompter& prompter, QWidget* parent = nullptr);
    ~TFormDispersion() override;

    // The lines of the main result (not owned); read at every build.
    void setLines(const TCollocationLines* lines) { m_lines = lines; }
    // Shows a hit in the main result; false when the hit is no longer there.
    using THitSelector = std::function<bool(std::int64_t hitId)>;
    void setHitSelector(THitSelector select) { m_select = std::move(select); }

    // Reads the lines and the file table again and starts counting the files' words.
    void build();
    // The document closed: the window empties.
    void clear();
    void sortBy(int column);
    // A click in a row's plot cell at a pixel of the cell; true when it hit a tick.
    bool clickPlot(int row, int x);
    void stopCounting();
    bool counting() const { return m_thread.joinable(); }

    void ButtonSavePngClick();
    void ButtonSaveSvgClick();
    // The whole plot (every row, as sorted) as a picture `width` pixels wide.
    void savePng(const QString& path, int width = 900) const;
    void saveSvg(const QString& path, int width = 900) const;
    void renderPlot(QPainter& painter, int width) const;
    int renderHeight() const;

    const TDispersionPlot& plot() const { return m_plot; }
    QTableView* grid() const { return m_grid; }
    TDispersionModel* model() const { return m_model; }
    QPushButton* stopButton() const { return m_stop; }
    QPushButton* savePngButton() const { return m_savePng; }
    QPushButton* saveSvgButton() const { return m_saveSvg; }
    QLabel* summary() const { return m_summary; }

  signals:
    // The words of every file were counted (or the count was stopped) and hits/1000 filled in.
    void wordsCounted();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void startCounting();
    void countingDone(int generation);
    void showSummary();
    void save(bool svg);

    TDocumentState& m_doc;
    TPrompter& m_prompter;
    TCommandGuard m_guard;
    const TCollocationLines* m_lines = nullptr;
    THitSelector m_select;
    TDispersionPlot m_plot;

    std::thread m_thread;
    std::atomic<bool> m_cancel{false};
    std::atomic<int> m_filesCounted{0};
    int m_countGeneration = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> m_counted;  // file ID, words

    TDispersionModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QLabel* m_summary = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_savePng = nullptr;
    QPushButton* m_saveSvg = nullptr;
};

}  // namespace corvex
