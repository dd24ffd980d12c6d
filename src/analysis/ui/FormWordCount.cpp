/*
 * A top-level window that pairs an aggregate pane, which counts over the lines handed to it, with
 * a disabled query builder showing the keyword query the pane builds. The window owns the query
 * and lends the pane a raw pointer to it. The pane's queryDefined signal copies the query's
 * encoding and definition into the builder, and its counted signal writes a status line naming the
 * request's positions. countWords gives the query the data module's current run folder before each
 * count, and resetOnClose empties the pane, query, builder and status together.
 */
#include "analysis/ui/FormWordCount.h"

#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

#include "analysis/CollocationLines.h"
#include "analysis/KeywordQuery.h"
#include "analysis/WordPositions.h"
#include "analysis/ui/AggregatePane.h"
#include "analysis/ui/QueryBuilder.h"
#include "common/ui/QtColor.h"
#include "shell/DataModule1.h"

namespace corvex {

// m_query is created in the initializer list, before the pane exists, so setKeywordQuery receives
// a live pointer; Qt::Window keeps the form a separate window even though it has a parent.
TFormWordCount::TFormWordCount(TDataModule1& dm, TPrompter& prompter, QWidget* parent)
    : QWidget(parent, Qt::Window), m_dm(dm), m_query(std::make_unique<TKeywordQuery>()) {
    setObjectName("FormWordCount");
    setWindowTitle(kCaption);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_pane = new TAggregatePane(dm, prompter, m_splitter);
    m_pane->setKeywordQuery(m_query.get());
    m_builder = new TQueryBuilder(m_splitter);
    m_builder->setEnabled(false);  // it shows the query; the query result panel runs it
    m_splitter->addWidget(m_pane);
    m_splitter->addWidget(m_builder);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 1);
    m_status = new QLabel(this);
    m_status->setObjectName("StatusWordCount");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_splitter, 1);
    layout->addWidget(m_status);

    // The builder only mirrors the shared query, refreshed on each new definition; it never writes
    // back to it.
    connect(m_pane, &TAggregatePane::queryDefined, this, [this] {
        m_builder->setEncoding(m_query->encoding());
        m_builder->setDefinition(m_query->definition());
    });
    connect(m_pane, &TAggregatePane::counted, this, [this] {
        // What the table holds: " Word count: 1L, 1R" or " Pattern count: 1L .. PK".
        const TCountRequest& r = m_pane->request();
        QStringList positions;
        for (int i : r.positions)
            positions << QString::fromLatin1(positionCaption(i));
        const bool words = r.kind == TCountKind::Word;
        // Only a pattern count with two or more positions collapses to "first .. last"; with one
        // position, or none, it is joined like words, and an empty list leaves just the prefix.
        const QString span = words || positions.size() < 2
                                 ? positions.join(QStringLiteral(", "))
                                 : positions.front() + QStringLiteral(" .. ") + positions.back();
        m_status->setText(
            (words ? QStringLiteral(" Word count: ") : QStringLiteral(" Pattern count: ")) + span);
    });
    resize(720, 480);
}

// Defined here rather than in the header because the unique_ptr's TKeywordQuery must be a complete
// type where it is destroyed.
TFormWordCount::~TFormWordCount() = default;

void TFormWordCount::setLines(std::unique_ptr<TCollocationLines> lines) {
    m_pane->setLines(std::move(lines));
}

void TFormWordCount::setCountEnabled(bool on) {
    m_pane->setCountEnabled(on);
}

void TFormWordCount::countWords() {
    show();
    raise();
    activateWindow();
    // The run folder is read fresh on every call, so the query follows whatever document the data
    // module holds now.
    m_query->setRunFolder(m_dm.runFolder().runFolder());
    m_pane->runCount();
}

void TFormWordCount::resetOnClose() {
    m_pane->reset();
    m_query->clear();
    m_builder->clear();
    m_status->clear();
}

void TFormWordCount::applySettings() {
    const TSettings& s = m_dm.settings();
    m_pane->applySettings(s);
    // A font size of zero or below falls back to 9 points.
    m_builder->applyLook(QFont(QString::fromStdString(s.queryPanelFontName),
                               s.queryPanelFontSize > 0 ? s.queryPanelFontSize : 9),
                         toQColor(s.queryPanelFontColor), toQColor(s.queryPanelBackgroundColor));
}

}  // namespace corvex
