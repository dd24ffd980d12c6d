#pragma once

class QAbstractItemView;

namespace corvex {

// Ends the cell edit in progress in the view, keeping what was typed (the grid's "post"), so
// that a command sees the edited value. Does nothing when no cell is being edited.
void postPendingEdit(QAbstractItemView* view);

}  // namespace corvex
