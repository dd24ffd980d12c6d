#pragma once

#include <QDialog>

#include <filesystem>

#include "common/TextCodec.h"

class QPushButton;
class QTableView;

namespace corvex {

class TCorpusGridDelegate;
class TCorpusTable;
class TCorpusTableModel;
class TPrompter;

// "Corpus File Settings": the 36 corpus settings in an editable grid. Edits go straight into
// the table the search panel uses; "&Close" (and Esc, and the window's close button) writes
// corpus.inf and tells the search panel to refresh its function-key buttons.
class TFormCorpusFileSetting : public QDialog {
    Q_OBJECT
  public:
    TFormCorpusFileSetting(TCorpusTable& table, std::filesystem::path corpusFile,
                           TPrompter& prompter, TTextEncoding encoding = TTextEncoding::Auto,
                           QWidget* parent = nullptr);
    ~TFormCorpusFileSetting() override;

    QTableView* grid() const { return m_grid; }
    TCorpusTableModel* model() const { return m_model; }

    // The folder button of a row: the chooser "Select Corpus Folder", then the row holds the
    // chosen folder followed by "/*.*".
    void chooseFolder(int row);

  public slots:
    void ButtonCopyClick();
    void ButtonCloseClick();
    void reject() override;  // Esc and the window's close button run "&Close"

  signals:
    // corpus.inf was written (or tried) and the dialog closed: the search panel refreshes its
    // function-key buttons from the table.
    void corpusSettingsClosed();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    TCorpusTable& m_table;
    std::filesystem::path m_corpusFile;
    TPrompter& m_prompter;
    TCorpusTableModel* m_model = nullptr;
    TCorpusGridDelegate* m_delegate = nullptr;
    QTableView* m_grid = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_close = nullptr;
};

}  // namespace corvex
