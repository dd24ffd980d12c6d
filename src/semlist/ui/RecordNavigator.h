#pragma once

#include <QWidget>

#include <array>

class QToolButton;

namespace corvex {

// A row of ten buttons that move through, add, delete, edit, save, cancel and re-read the
// records of a table. It knows nothing of the table: it reports clicks and is told which
// buttons make sense by updateButtons().
class TRecordNavigator : public QWidget {
    Q_OBJECT
  public:
    enum TButton {
        nbFirst,
        nbPrior,
        nbNext,
        nbLast,
        nbInsert,
        nbDelete,
        nbEdit,
        nbPost,
        nbCancel,
        nbRefresh
    };
    Q_ENUM(TButton)
    static constexpr int kButtonCount = 10;

    explicit TRecordNavigator(QWidget* parent = nullptr);

    QToolButton* button(TButton b) const { return m_buttons[b]; }

    // Moving back needs a record before the current one, moving on one after it; Delete needs
    // a record; Edit is offered while browsing, Post and Cancel while editing.
    void updateButtons(bool hasRecord, bool atFirst, bool atLast, bool editing);

  signals:
    void clicked(corvex::TRecordNavigator::TButton b);

  private:
    std::array<QToolButton*, kButtonCount> m_buttons{};
};

}  // namespace corvex
