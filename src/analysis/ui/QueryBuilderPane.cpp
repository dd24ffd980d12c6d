/*
 * Places the run and clear tool buttons in a column to the left of a TQueryBuilder and ties both
 * to a TKeywordQuery. Every user edit in the builder is copied into the query at once. runQuery
 * recodes the builder's values, copies the definition again, then prepares and runs the query,
 * emitting preparing, aboutToRun and queryRun in that order.
 */
#include "analysis/ui/QueryBuilderPane.h"

#include <QHBoxLayout>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "analysis/KeywordQuery.h"
#include "analysis/ui/QueryBuilder.h"
#include "common/Prompter.h"
#include "common/Sqlite.h"
#include "common/ui/BusyCursor.h"
#include "search/ConceptExpander.h"

namespace corvex {

TQueryBuilderPane::TQueryBuilderPane(TKeywordQuery& query, TPrompter& prompter, QWidget* parent)
    : QWidget(parent), m_query(query), m_prompter(prompter) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(2);
    auto button = [&](const char* hint, QStyle::StandardPixmap icon, const char* name) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromUtf8(name));
        b->setToolTip(tr(hint));
        b->setIcon(style()->standardIcon(icon));
        b->setAutoRaise(true);
        buttons->addWidget(b);
        return b;
    };
    m_run = button(kRunHint, QStyle::SP_MediaPlay, "ButtonRunQuery");
    m_clear = button(kClearHint, QStyle::SP_DialogResetButton, "ButtonClearQuery");
    buttons->addStretch(1);
    layout->addLayout(buttons);
    m_builder = new TQueryBuilder(this);
    layout->addWidget(m_builder, 1);

    // The keyword query holds what the builder shows, run or not, so that items added to the
    // query join the conditions on screen.
    connect(m_builder, &TQueryBuilder::definitionChanged, this,
            [this] { m_query.setDefinition(m_builder->definition()); });
    connect(m_run, &QToolButton::clicked, this, [this] { runQuery(); });
    connect(m_clear, &QToolButton::clicked, this, [this] { clearQuery(); });
    auto* run = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    // Ctrl+Return works while the focus is anywhere inside the pane, and only there.
    run->setContext(Qt::WidgetWithChildrenShortcut);
    connect(run, &QShortcut::activated, this, [this] { runQuery(); });
}

QString TQueryBuilderPane::lineStatusText(std::int64_t lines) {
    return QStringLiteral(" Line: ") + QString::number(lines);
}

int TQueryBuilderPane::wantedHeight() const {
    int buttons = 0;
    for (const QToolButton* b : {m_run, m_clear})
        buttons += b->sizeHint().height() + 2;
    return std::max(m_builder->wantedHeight(), buttons);
}

bool TQueryBuilderPane::runQuery() {
    TBusyCursor busy;
    // The values are recoded first because the definition copied next must hold bytes of the
    // document's current encoding.
    m_builder->followEncoding();
    m_query.setDefinition(m_builder->definition());
    emit preparing();
    bool started = false;
    try {
        const TQuerySql sql = m_query.prepare();
        emit aboutToRun();
        // started is set only after aboutToRun, so an error emits queryRun(0) only when listeners
        // were already told that a run was starting.
        started = true;
        const std::int64_t lines = m_query.run(sql);
        emit queryRun(lines);
        return true;
    } catch (const ECptDicTranslator&) {
        return false;  // the dictionary has shown its message
    } catch (const std::exception& e) {
        m_prompter.inform("corvex", e.what(), TMsgKind::Error);
        if (started) emit queryRun(0);
        return false;
    }
}

void TQueryBuilderPane::clearQuery() {
    // The builder's clear emits no definitionChanged, so the query is cleared directly.
    m_query.clear();
    m_builder->clear();
}

void TQueryBuilderPane::showQuery() {
    m_builder->setDefinition(m_query.definition());
}

}  // namespace corvex
