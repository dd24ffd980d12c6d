#pragma once

#include <QComboBox>

#include <cstdint>

namespace corvex {

// The font-colour chooser: the sixteen named colours, each with its swatch. A colour that is
// not one of them (a hand-edited integer) shows as a "Custom" entry while it is current.
class TColorBox : public QComboBox {
    Q_OBJECT
  public:
    explicit TColorBox(QWidget* parent = nullptr);

    void setColor(std::int32_t color);
    std::int32_t color() const;
    // Picks a colour as the user does (emits colorChosen when it changes).
    void chooseColor(std::int32_t color);

  signals:
    // The user chose a colour (not emitted by setColor).
    void colorChosen(std::int32_t color);

  private:
    void removeCustom();
};

}  // namespace corvex
