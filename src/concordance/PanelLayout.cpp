/*
 * Maps the four panel layouts to their neighbours for the up and down steps, to which bars are
 * shown, to a grid height, and back from a dragged splitter position. Every function is a pure
 * mapping with no shared state, so they can be called in any order.
 */
#include "concordance/PanelLayout.h"

namespace corvex {

TLayoutMode layoutUp(TLayoutMode mode) {
    switch (mode) {
        case TLayoutMode::GridOnly:
            return TLayoutMode::Split;
        case TLayoutMode::Split:
            return TLayoutMode::OneRowGrid;
        default:
            return TLayoutMode::ContextOnly;
    }
}

TLayoutMode layoutDown(TLayoutMode mode) {
    switch (mode) {
        case TLayoutMode::ContextOnly:
            return TLayoutMode::OneRowGrid;
        case TLayoutMode::OneRowGrid:
            return TLayoutMode::Split;
        default:
            return TLayoutMode::GridOnly;
    }
}

bool layoutUpEnabled(TLayoutMode mode) {
    return mode != TLayoutMode::ContextOnly;
}
bool layoutDownEnabled(TLayoutMode mode) {
    return mode != TLayoutMode::GridOnly;
}

bool layoutShowsGridHeader(TLayoutMode mode) {
    return mode == TLayoutMode::GridOnly || mode == TLayoutMode::Split;
}

bool layoutShowsSortToolBar(TLayoutMode mode) {
    return layoutShowsGridHeader(mode);
}

bool layoutShowsContext(TLayoutMode mode) {
    return mode != TLayoutMode::GridOnly;
}

int layoutGridHeight(TLayoutMode mode, const TPanelMetrics& m) {
    switch (mode) {
        case TLayoutMode::GridOnly:
            return m.panel - m.toolBar - m.statusBar - m.splitter - 1;
        case TLayoutMode::Split:
            // The division comes before the doubling, so the grid gets two thirds rounded down.
            // For example, panel 600, tool bar 30, splitter 4 and context tool bar 26 give 540 / 3
            // × 2 = 360.
            return (m.panel - m.toolBar - m.splitter - m.contextToolBar) / 3 * 2;
        case TLayoutMode::OneRowGrid:
            return m.rowHeight + 2;
        case TLayoutMode::ContextOnly:
            return 0;
    }
    return 0;
}

TLayoutMode snapLayout(int t, const TPanelMetrics& m) {
    const int r = m.rowHeight;
    const int limit = m.panel - m.toolBar - m.statusBar - 1 - m.contextToolBar;
    if (t < r) return TLayoutMode::ContextOnly;
    if (t < 2 * r) return TLayoutMode::OneRowGrid;
    // With R = 20 and a limit of 523, a top of 40 snaps to grid only, 41 to 523 stay split, and
    // 524 snaps to grid only again.
    if (t == 2 * r || t > limit) return TLayoutMode::GridOnly;
    return TLayoutMode::Split;
}

}  // namespace corvex
