#pragma once

#include <QDialog>

#include <cstdint>
#include <optional>

class QPushButton;
class QSpinBox;

namespace corvex {

// "Random Sampling": how many of a fresh result's hits to keep. "&OK" and closing the window
// take the number; "&Cancel" and Esc keep every hit.
class TFormRandomSampling : public QDialog {
    Q_OBJECT
  public:
    explicit TFormRandomSampling(std::int64_t hits, QWidget* parent = nullptr);

    QSpinBox* spinBox() const { return m_spin; }
    // The number of samples, held within 1..hits.
    std::int64_t sampleCount() const;

    // Shows the dialog modally: the number of samples, or nullopt when cancelled.
    static std::optional<std::int64_t> ask(std::int64_t hits, QWidget* parent);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    std::int64_t m_hits;
    QSpinBox* m_spin = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace corvex
