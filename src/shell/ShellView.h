#pragma once

#include <cstdint>
#include <string>

#include "shell/ShellState.h"
#include "shell/ViewState.h"

namespace corvex {

// The four panels that live as children of the main window for the whole run.
enum class TPanel { Search, MainResult, QueryResult, Collocation };

// What the document commands ask of the main window and its panels. The main window implements
// it with widgets; tests implement it with a recorder. Texts are UTF-8 except the document name,
// which is the file-system name of the document (or "(no name)").
class TShellView {
  public:
    virtual ~TShellView() = default;

    // --- The main window ---
    // Enables, disables, shows and hides the commands for the state (nothing for Searching).
    virtual void applyCommandStates(TShellState state) = 0;
    // Caption items " - " and the name shown.
    virtual void showDocumentName(const std::string& name) = 0;
    // Caption items " - ", the name and "    updated" hidden, the name emptied.
    virtual void clearDocumentName() = 0;
    // "    updated" shown and "&Save" enabled / hidden and disabled.
    virtual void markChanged() = 0;
    virtual void markSaved() = 0;
    // The hourglass cursor on or off.
    virtual void setBusy(bool busy) = 0;
    // Draws what has changed (a status text) at once, without letting any window event run.
    virtual void repaintNow() = 0;
    virtual void lockUpdates(bool locked) = 0;
    // "&Close" and "Close"; "&New Search ..." and "New"; "&Open ..." and "Open".
    virtual void setCloseEnabled(bool enabled) = 0;
    virtual void setNewEnabled(bool enabled) = 0;
    virtual void setOpenEnabled(bool enabled) = 0;
    // The main window's status bar and the text of its panel 0.
    virtual void setStatusBarVisible(bool visible) = 0;
    virtual void setStatusText(const std::string& text) = 0;
    // While a search runs the search tool bar ("Stop") stands in for the main tool bar.
    virtual void setSearchToolBarShown(bool shown) = 0;
    // The recent-document entries of the File menu are rebuilt from the list.
    virtual void refreshRecentMenu() = 0;

    // --- Panels ---
    // The search panel shown maximised.
    virtual void showSearchPanel() = 0;
    // The window switch to the main result panel: shown maximised, "&Main Result" checked,
    // "Main" down.
    virtual void showMainResult() = 0;
    // Every child of the panel's class minimised and hidden.
    virtual void hidePanel(TPanel panel) = 0;
    // Minimised without hiding.
    virtual void minimizePanel(TPanel panel) = 0;
    // The "Main" button down (the group releases the others).
    virtual void setMainButtonDown() = 0;

    // --- Main result panel ---
    // Its status bar panel (0 lines, 1 marked, 2 selected, 3 progress).
    virtual void setResultStatus(int panel, const std::string& text) = 0;
    // After a document's tables are open: sort keys reset, marked count and context refreshed,
    // the first line focused, selected and made visible.
    virtual void prepareResult(std::int64_t lineCount) = 0;
    // The grid's load-all-records (in-memory) mode.
    virtual void setResultLoadAll(bool loadAll) = 0;
    // The sort keys and focused line of a document / as they stand now (written to state.ini).
    virtual void applyViewState(const TViewState& state) = 0;
    virtual TViewState viewState() = 0;
    // On close: context view cleared, panel reset, streaming mode, frequency view collapsed,
    // first grid column caption "Pattern".
    virtual void resetMainResult() = 0;
    // Query result panel on close: context view and query builder cleared, frequency view
    // collapsed, caption "Pattern", query closed, its commands disabled, " Line: 0",
    // " Marked: 0", " Selected: 0".
    virtual void resetQueryResult() = 0;
    // Collocation view on close: both views out of date, its table closed.
    virtual void resetCollocation() = 0;
};

}  // namespace corvex
