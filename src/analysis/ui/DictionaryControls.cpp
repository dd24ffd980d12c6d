/*
 * Builds the dictionary page as a one-column grid: the inclusion checkbox above its combo box,
 * then the exclusion checkbox above its own. fill loads both combo boxes with the dictionary names
 * found in a program folder and shows a stored choice; choice reads the checkboxes and the current
 * combo texts back. Together they make a round trip, except that a stored name missing from the
 * list reads back empty.
 */
#include "analysis/ui/DictionaryControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QSignalBlocker>
#include <QStringList>

namespace corvex {

TDictionaryControls::TDictionaryControls(QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    m_useInclusion = new QCheckBox(QStringLiteral("Use Inclusion Dictionary"), this);
    m_useInclusion->setObjectName("CheckBoxUseInclusionDictionary");
    m_inclusion = new QComboBox(this);
    m_inclusion->setObjectName("ComboBoxInclusionDictionary");
    m_useExclusion = new QCheckBox(QStringLiteral("Use Exclusion Dictionary"), this);
    m_useExclusion->setObjectName("CheckBoxUseExclusionDictionary");
    m_exclusion = new QComboBox(this);
    m_exclusion->setObjectName("ComboBoxExclusionDictionary");
    grid->addWidget(m_useInclusion, 0, 0);
    grid->addWidget(m_inclusion, 1, 0);
    grid->addWidget(m_useExclusion, 2, 0);
    grid->addWidget(m_exclusion, 3, 0);
    // The stretch on the empty fifth row keeps the four controls at the top.
    grid->setRowStretch(4, 1);
}

void TDictionaryControls::fill(const std::filesystem::path& programFolder,
                               const TDictionaryChoice& choice) {
    QStringList names;
    for (const std::string& n : TWordDictionary::names(programFolder))
        names << QString::fromStdString(n);
    auto fillList = [&](QComboBox* list, const std::string& stored) {
        // Blocking the signals keeps clear, addItems and setCurrentIndex from reaching listeners
        // as user changes.
        const QSignalBlocker quiet(list);
        list->clear();
        list->addItems(names);
        // findText gives -1 for an absent name, which leaves nothing selected.
        list->setCurrentIndex(list->findText(QString::fromStdString(stored), Qt::MatchExactly));
    };
    fillList(m_inclusion, choice.inclusionName);
    fillList(m_exclusion, choice.exclusionName);
    m_useInclusion->setChecked(choice.useInclusion);
    m_useExclusion->setChecked(choice.useExclusion);
}

TDictionaryChoice TDictionaryControls::choice() const {
    TDictionaryChoice c;
    c.useInclusion = m_useInclusion->isChecked();
    c.inclusionName = m_inclusion->currentText().toStdString();
    c.useExclusion = m_useExclusion->isChecked();
    c.exclusionName = m_exclusion->currentText().toStdString();
    return c;
}

}  // namespace corvex
