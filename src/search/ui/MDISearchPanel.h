#pragma once

#include <QWidget>

namespace corvex {

// The search panel: where a search is set up. For now it shows its caption and an empty area;
// the main window shows, hides and maximises it.
class TMDISearchPanel : public QWidget {
    Q_OBJECT
  public:
    static constexpr const char* kCaption = "Search";

    explicit TMDISearchPanel(QWidget* parent = nullptr);
};

}  // namespace corvex
