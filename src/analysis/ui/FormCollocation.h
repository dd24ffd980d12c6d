#pragma once

#include <QWidget>

namespace corvex {

// The collocation view. For now it shows its caption and an empty area; the shell resets it
// when a document is closed.
class TFormCollocation : public QWidget {
    Q_OBJECT
  public:
    static constexpr const char* kCaption = "Collocation View";

    explicit TFormCollocation(QWidget* parent = nullptr);

    // A document was closed: both views out of date, the table closed.
    void resetOnClose() {}
};

}  // namespace corvex
