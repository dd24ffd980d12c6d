/*
 * Builds and reads the modal Context Report dialog. The constructor lays out a report type group,
 * a keyword mark group, a scope list and a title box, with Report accepting and Cancel rejecting.
 * After the dialog closes, the caller reads the choices back through reportType, markIndex, scope
 * and title. The widgets keep their state between showings; resetScope puts the scope list back on
 * its first entry.
 */
#include "concordance/ui/FormContextReport.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace corvex {

TFormContextReport::TFormContextReport(QWidget* parent) : QDialog(parent) {
    setObjectName("FormContextReport");
    setWindowTitle(QStringLiteral("Context Report"));
    setModal(true);

    auto* typeGroup = new QGroupBox(QStringLiteral(" Report &Type "), this);
    typeGroup->setObjectName("RadioGroupReportType");
    auto* typeLayout = new QVBoxLayout(typeGroup);
    const char* types[] = {"Plain Text", "HTML"};
    for (std::size_t i = 0; i < m_types.size(); ++i) {
        m_types[i] = new QRadioButton(QString::fromLatin1(types[i]), typeGroup);
        typeLayout->addWidget(m_types[i]);
    }
    // Starting with Plain Text checked gives reportType a defined answer before the user clicks
    // anything.
    m_types[0]->setChecked(true);

    auto* markGroup = new QGroupBox(QStringLiteral(" Keyword &Mark "), this);
    markGroup->setObjectName("RadioGroupKeywordMark");
    auto* markLayout = new QGridLayout(markGroup);
    for (std::size_t i = 0; i < m_marks.size(); ++i) {
        // Each button goes to row i % 2 and column i / 2, so with three marks button 0 lands at
        // (0,0), button 1 at (1,0) and button 2 at (0,1).
        m_marks[i] = new QRadioButton(QString::fromLatin1(kKeywordMarkCaptions[i]), markGroup);
        // Two columns, filled down first.
        markLayout->addWidget(m_marks[i], static_cast<int>(i % 2), static_cast<int>(i / 2));
    }
    m_marks[0]->setChecked(true);

    m_scope = new QComboBox(this);
    m_scope->setObjectName("ComboBoxScope");
    for (int s : kReportScopes)
        m_scope->addItem(QString::number(s), s);
    m_title = new QLineEdit(this);
    m_title->setObjectName("EditReportTitle");
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Scope"), m_scope);
    fields->addRow(QStringLiteral("Report Title"), m_title);

    m_report = new QPushButton(QStringLiteral("&Report"), this);
    m_report->setObjectName("ButtonReport");
    m_report->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName("ButtonCancel");
    connect(m_report, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* groups = new QHBoxLayout;
    groups->addWidget(typeGroup);
    groups->addWidget(markGroup, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_report);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // This must run after the items are added, since it selects index 0 of the list.
    resetScope();
}

void TFormContextReport::resetScope() {
    m_scope->setCurrentIndex(0);
}

TReportType TFormContextReport::reportType() const {
    return m_types[1]->isChecked() ? TReportType::Html : TReportType::PlainText;
}

int TFormContextReport::markIndex() const {
    for (std::size_t i = 0; i < m_marks.size(); ++i)
        if (m_marks[i]->isChecked()) return static_cast<int>(i);
    return 0;
}

std::int64_t TFormContextReport::scope() const {
    // The item data is read as a 64-bit value; with no current item the variant is invalid and
    // this yields 0.
    return m_scope->currentData().toLongLong();
}

QString TFormContextReport::title() const {
    return m_title->text();
}

void TFormContextReport::showEvent(QShowEvent* event) {
    // The base call runs first so the frame geometry is the shown window's before it is centred on
    // its screen's available area; with no screen the position is left unchanged.
    QDialog::showEvent(event);
    if (QScreen* s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}

}  // namespace corvex
