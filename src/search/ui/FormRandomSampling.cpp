/*
 * A modal dialog that asks how many samples to take, from 1 to the number of hits. ask creates the
 * dialog on the stack, runs it, and returns the count only when it was accepted, that is, only
 * through OK.
 */
#include "search/ui/FormRandomSampling.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <climits>

namespace corvex {

// The hit count is raised to at least 1 so the spin box range is never empty; for example, 0 hits
// gives the range 1..1.
TFormRandomSampling::TFormRandomSampling(std::int64_t hits, QWidget* parent)
    : QDialog(parent), m_hits(std::max<std::int64_t>(hits, 1)) {
    setObjectName("FormRandomSampling");
    setWindowTitle(QStringLiteral("Random Sampling"));

    auto* label = new QLabel(QStringLiteral("Number of Samples"), this);
    m_spin = new QSpinBox(this);
    m_spin->setObjectName("SpinEditNumberOfSamples");
    m_spin->setAlignment(Qt::AlignRight);
    // QSpinBox holds an int, so a larger hit count caps the maximum; for example, 5,000,000,000
    // hits gives a maximum of 2147483647.
    m_spin->setRange(1, static_cast<int>(std::min<std::int64_t>(m_hits, INT_MAX)));
    m_spin->setValue(1);
    m_spin->setMinimumWidth(110);
    label->setBuddy(m_spin);

    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName("ButtonOK");
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName("ButtonCancel");
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_spin, 0, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

std::int64_t TFormRandomSampling::sampleCount() const {
    // The value is held within 1..m_hits again, so callers get a count they can use even if the
    // spin box range changes.
    return std::clamp<std::int64_t>(m_spin->value(), 1, m_hits);
}

std::optional<std::int64_t> TFormRandomSampling::ask(std::int64_t hits, QWidget* parent) {
    TFormRandomSampling form(hits, parent);
    // Cancel, Esc and the window's close box reject the dialog and give nullopt.
    if (form.exec() != QDialog::Accepted) return std::nullopt;
    return form.sampleCount();
}

}  // namespace corvex
