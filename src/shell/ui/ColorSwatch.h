#pragma once

#include <QAbstractButton>

#include <cstdint>

namespace corvex {

// A background-colour swatch: shows the colour; clicking it opens the colour dialog (the
// owner answers `clicked`).
class TColorSwatch : public QAbstractButton {
    Q_OBJECT
  public:
    explicit TColorSwatch(QWidget* parent = nullptr);

    void setColor(std::int32_t color);
    std::int32_t color() const { return m_color; }

    QSize sizeHint() const override { return {64, 22}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::int32_t m_color = 0xFFFFFF;
};

}  // namespace corvex
