#pragma once

#include <QDialog>

#include <array>

#include "concordance/ContextReport.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace corvex {

// The Context Report dialog: report type, keyword marks, scope and title. It is made once and
// keeps its choices between reports of a run; the scope starts at "500" at every report.
class TFormContextReport : public QDialog {
    Q_OBJECT
  public:
    explicit TFormContextReport(QWidget* parent = nullptr);

    // The scope list back to "500" (each report starts there).
    void resetScope();

    TReportType reportType() const;
    int markIndex() const;
    std::int64_t scope() const;
    QString title() const;

    QRadioButton* typeButton(TReportType type) const {
        return m_types[type == TReportType::Html ? 1 : 0];
    }
    QRadioButton* markButton(int index) const { return m_marks[static_cast<std::size_t>(index)]; }
    QComboBox* scopeList() const { return m_scope; }
    QLineEdit* titleBox() const { return m_title; }
    QPushButton* reportButton() const { return m_report; }
    QPushButton* cancelButton() const { return m_cancel; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    std::array<QRadioButton*, 2> m_types{};
    std::array<QRadioButton*, 3> m_marks{};
    QComboBox* m_scope = nullptr;
    QLineEdit* m_title = nullptr;
    QPushButton* m_report = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace corvex
