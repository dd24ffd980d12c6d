#pragma once

#include <QWidget>

namespace corvex {

// The query result panel. For now it shows its caption and an empty area; the shell resets it
// when a document is closed.
class TMDIQueryResultPanel : public QWidget {
    Q_OBJECT
  public:
    static constexpr const char* kCaption = "Query";

    explicit TMDIQueryResultPanel(QWidget* parent = nullptr);

    // A document was closed: nothing of its queries stays.
    void resetOnClose() {}
};

}  // namespace corvex
