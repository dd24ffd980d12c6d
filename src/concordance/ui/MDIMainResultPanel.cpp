#include "concordance/ui/MDIMainResultPanel.h"

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QVBoxLayout>

namespace corvex {

TMDIMainResultPanel::TMDIMainResultPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("MDIMainResultPanel");
    setWindowTitle(kCaption);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_lines = new QLabel(this);
    m_lines->setObjectName("LabelLineCount");
    m_lines->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_lines, 1);
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName("StatusBarMainResult");
    m_statusBar->setSizeGripEnabled(false);
    const std::array<const char*, kStatusPanels> initial = {" Line: 0", " Marked: 0",
                                                            " Selected: 0", ""};
    for (int i = 0; i < kStatusPanels; ++i) {
        m_panels[i] = new QLabel(initial[i], m_statusBar);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_panels[i]->setMinimumWidth(i == 3 ? 200 : 150);
        m_statusBar->addWidget(m_panels[i], i == 3 ? 1 : 0);
    }
    m_progress = new QProgressBar(m_statusBar);
    m_progress->setObjectName("ProgressBarMainResult");
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setFixedWidth(150);
    m_statusBar->addPermanentWidget(m_progress);
    m_progress->hide();
    layout->addWidget(m_statusBar);
    setMinimumSize(200, 120);
    showLineCount();
}

void TMDIMainResultPanel::setStatusText(int panel, const QString& text) {
    if (panel >= 0 && panel < kStatusPanels) m_panels[panel]->setText(text);
}

QString TMDIMainResultPanel::statusText(int panel) const {
    return panel >= 0 && panel < kStatusPanels ? m_panels[panel]->text() : QString();
}

void TMDIMainResultPanel::setProgress(int percent) {
    m_progress->setValue(percent);
}

void TMDIMainResultPanel::setProgressVisible(bool visible) {
    m_progress->setVisible(visible);
}

void TMDIMainResultPanel::prepareAfterOpen(std::int64_t lineCount) {
    m_lineCount = lineCount;
    showLineCount();
}

void TMDIMainResultPanel::resetOnClose() {
    m_lineCount = 0;
    m_loadAll = false;
    m_viewState = TViewState();
    showLineCount();
}

void TMDIMainResultPanel::showLineCount() {
    m_lines->setText(m_lineCount == 1 ? QStringLiteral("1 line")
                                      : QStringLiteral("%1 lines").arg(m_lineCount));
}

}  // namespace corvex
