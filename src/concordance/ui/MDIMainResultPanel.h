#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>

#include "shell/ViewState.h"

class QLabel;
class QProgressBar;
class QStatusBar;

namespace corvex {

// The main result panel. For now it shows its caption, the number of lines of the shown result
// and its status bar, whose four panels the shell and the search driver write to.
class TMDIMainResultPanel : public QWidget {
    Q_OBJECT
  public:
    static constexpr const char* kCaption = "Main Result";
    static constexpr int kStatusPanels = 4;

    explicit TMDIMainResultPanel(QWidget* parent = nullptr);

    // Status bar panels: 0 lines, 1 marked, 2 selected, 3 progress.
    void setStatusText(int panel, const QString& text);
    QString statusText(int panel) const;
    // The progress gauge of a running search, hidden at start.
    void setProgress(int percent);
    void setProgressVisible(bool visible);
    QProgressBar* progressBar() const { return m_progress; }

    // A document's tables are open: the grid shows its lines from the first one.
    void prepareAfterOpen(std::int64_t lineCount);
    std::int64_t lineCount() const { return m_lineCount; }
    // The grid's load-all-records (in-memory) mode.
    void setLoadAllRecords(bool on) { m_loadAll = on; }
    bool loadAllRecords() const { return m_loadAll; }
    // Sort keys and focused line from state.ini, and as they stand now.
    void restoreViewState(const TViewState& state) { m_viewState = state; }
    TViewState saveViewState() const { return m_viewState; }
    // The shown document was closed.
    void resetOnClose();

  private:
    void showLineCount();

    QLabel* m_lines = nullptr;
    QStatusBar* m_statusBar = nullptr;
    std::array<QLabel*, kStatusPanels> m_panels{};
    QProgressBar* m_progress = nullptr;
    std::int64_t m_lineCount = 0;
    bool m_loadAll = false;
    TViewState m_viewState;
};

}  // namespace corvex
