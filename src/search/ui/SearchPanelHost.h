#pragma once

#include <functional>

class QWidget;

namespace corvex {

class TDocumentCommands;
class TMDIMainResultPanel;

// What the search panel needs of the main window it lives in: the document commands, the main
// result panel a search fills, the busy state, the help window, and the Tools menu commands the
// panel's own dialogs provide.
class TSearchPanelHost {
  public:
    using TDialogRunner = std::function<void(QWidget* parent)>;

    // The window the panel's function keys and dialogs belong to.
    virtual QWidget& hostWindow() = 0;
    virtual TDocumentCommands& commands() = 0;
    virtual TMDIMainResultPanel* mainResultPanel() const = 0;
    virtual void setBusy(bool busy) = 0;
    // The help window on a page: a context number, or 0 for the contents.
    virtual void showHelp(int context) = 0;
    // The corpus settings dialog, as the Tools menu opens it.
    virtual void openCorpusFileSettings() = 0;
    // The Tools menu's corpus settings and pattern menu commands run these dialogs.
    virtual void setCorpusFileSettingsDialog(TDialogRunner run) = 0;
    virtual void setRegexMenuDesigner(TDialogRunner run) = 0;

  protected:
    ~TSearchPanelHost() = default;
};

}  // namespace corvex
