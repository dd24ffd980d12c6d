#pragma once

namespace corvex {

// How the grid and the context view share the main result panel.
enum class TLayoutMode { GridOnly, Split, OneRowGrid, ContextOnly };

// The up buttons (Ctrl+Up) step grid only → split → one-row grid → context only; the down
// buttons step back. A step past either end leaves the mode as it is.
TLayoutMode layoutUp(TLayoutMode mode);
TLayoutMode layoutDown(TLayoutMode mode);
bool layoutUpEnabled(TLayoutMode mode);    // all but context only
bool layoutDownEnabled(TLayoutMode mode);  // all but grid only
// Whether the grid shows its header and the sort tool bar in a mode (the header also follows
// the "Header" menu item in grid only and split).
bool layoutShowsGridHeader(TLayoutMode mode);
bool layoutShowsSortToolBar(TLayoutMode mode);
bool layoutShowsContext(TLayoutMode mode);

// Heights in pixels.
struct TPanelMetrics {
    int panel = 0;    // the panel's client height
    int toolBar = 0;  // the sort tool bar
    int statusBar = 0;
    int splitter = 0;
    int contextToolBar = 0;
    int rowHeight = 0;  // R: one grid row
};

// The grid's height in a mode: grid only = panel − tool bar − status bar − splitter − 1;
// split = (panel − tool bar − splitter − context tool bar) / 3 × 2; one-row = R + 2;
// context only = 0.
int layoutGridHeight(TLayoutMode mode, const TPanelMetrics& m);

// The mode a dragged splitter snaps to, T being its top in pixels from the top of the grid
// area: T < R context only (a negative T too), [R, 2R) one-row grid, exactly 2R or beyond
// M = panel − tool bar − status bar − 1 − context tool bar grid only, otherwise split.
TLayoutMode snapLayout(int splitterTop, const TPanelMetrics& m);

}  // namespace corvex
