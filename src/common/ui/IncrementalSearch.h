#pragma once

#include <QLineEdit>

#include <functional>

class QAbstractItemView;

namespace corvex {

// The incremental search box of a grid: a small edit laid over the grid's top left corner. As
// the user types, the grid's current row moves to the row the finder gives for the text so far
// (and only that row is selected); a text no row begins with turns red and leaves the row where
// it was. Return, Esc or a click elsewhere closes the box.
class TIncrementalSearch : public QLineEdit {
    Q_OBJECT
  public:
    // The display row of the first item that begins with the text; -1 for none.
    using TFinder = std::function<int(const QString& typed)>;

    TIncrementalSearch(QAbstractItemView* view, TFinder finder);

    // Shows the box empty, just below the grid's top edge, with the focus.
    void open();
    // Whether the text typed so far was found.
    bool found() const { return m_found; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void search(const QString& text);
    void showFound(bool found);
    void closeBox();

    QAbstractItemView* m_view;
    TFinder m_finder;
    bool m_found = true;
};

}  // namespace corvex
