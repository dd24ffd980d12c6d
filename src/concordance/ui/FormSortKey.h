#pragma once

#include <QDialog>

#include <array>
#include <string>

#include "concordance/SortKey.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace corvex {

// The Sort dialog: three key lists, "C&ase Sensitive" and "&Language". The caller passes its
// target ("MainResult" or "Query") and its current keys, language and case flag; after "&Sort"
// it applies what the dialog holds. Either way the caller sorts again by its keys.
class TFormSortKey : public QDialog {
    Q_OBJECT
  public:
    explicit TFormSortKey(QWidget* parent = nullptr);

    // The lists, the check box and the language show the caller's values.
    void setup(const std::string& target, const std::array<TSortKey, 3>& keys,
               TSortLanguage language, bool caseSensitive);
    const std::string& target() const { return m_target; }
    std::array<TSortKey, 3> keys() const;
    TSortLanguage language() const;
    bool caseSensitive() const;

    QComboBox* keyList(int level) const { return m_lists[static_cast<std::size_t>(level)]; }
    QComboBox* languageList() const { return m_language; }
    QCheckBox* caseSensitiveBox() const { return m_case; }
    QPushButton* sortButton() const { return m_sort; }
    QPushButton* cancelButton() const { return m_cancel; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    std::string m_target;
    std::array<QComboBox*, 3> m_lists{};
    QCheckBox* m_case = nullptr;
    QComboBox* m_language = nullptr;
    QPushButton* m_sort = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace corvex
