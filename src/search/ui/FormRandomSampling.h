#pragma once

#include <QDialog>

#include <cstdint>
#include <optional>

class QPushButton;
class QSpinBox;

namespace corvex {

// "Random Sampling": how many of a fresh result's hits to keep. "&OK" takes the number;
// "&Cancel", Esc and the window's close box keep every hit (the sampling cannot be undone, so
// only a deliberate OK may run it).
class TFormRandomSampling : public QDialog {
    Q_OBJECT
  public:
    explicit TFormRandomSampling(std::int64_t hits, QWidget* parent = nullptr);

    QSpinBox* spinBox() const { return m_spin; }
    // The number of samples, held within 1..hits.
    std::int64_t sampleCount() const;

    // Shows the dialog modally: the number of samples, or nullopt when cancelled.
    static std::optional<std::int64_t> ask(std::int64_t hits, QWidget* parent);

  private:
    std::int64_t m_hits;
    QSpinBox* m_spin = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace corvex
