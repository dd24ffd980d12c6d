#pragma once

#include <QWidget>

#include <filesystem>

#include "analysis/WordDictionary.h"

class QCheckBox;
class QComboBox;

namespace corvex {

// The dictionary page of the count and collocation settings: "Use Inclusion Dictionary" and
// "Use Exclusion Dictionary", each above the list of the program folder's word dictionaries.
class TDictionaryControls : public QWidget {
    Q_OBJECT
  public:
    explicit TDictionaryControls(QWidget* parent = nullptr);

    // The lists hold the dictionaries of `programFolder` and show `choice` (a name that is not
    // among them selects nothing). The lists' change signals are held back while they fill.
    void fill(const std::filesystem::path& programFolder, const TDictionaryChoice& choice);
    TDictionaryChoice choice() const;

    QCheckBox* useInclusionBox() const { return m_useInclusion; }
    QCheckBox* useExclusionBox() const { return m_useExclusion; }
    QComboBox* inclusionList() const { return m_inclusion; }
    QComboBox* exclusionList() const { return m_exclusion; }

  private:
    QCheckBox* m_useInclusion = nullptr;
    QCheckBox* m_useExclusion = nullptr;
    QComboBox* m_inclusion = nullptr;
    QComboBox* m_exclusion = nullptr;
};

}  // namespace corvex
