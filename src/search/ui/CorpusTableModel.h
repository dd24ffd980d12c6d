#pragma once

#include <QAbstractTableModel>

#include <string>

#include "common/TextCodec.h"

namespace corvex {

class TCorpusTable;

// The corpus settings as an editable grid: one row per function-key slot. Edits go straight
// into the table's rows (cut to the field sizes); the dialog writes corpus.inf when it closes.
// Captions are bytes shown by the encoding decided for the whole table under the TextEncoding
// setting (decided again after each edit); folders are file-system names.
class TCorpusTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum TColumn {
        kColFunctionKey,
        kColButtonCaption,
        kColFileFolderName,
        kColScanBlock,
        kColSubfolder,
        kColIniFile,
        kColumnCount
    };
    static constexpr const char* kSentence = "Sentence";
    static constexpr const char* kLogical = "Logical";

    // `setting` is the TextEncoding setting.
    explicit TCorpusTableModel(TCorpusTable& table, TTextEncoding setting = TTextEncoding::Auto,
                               QObject* parent = nullptr);

    TCorpusTable& table() { return m_table; }
    // The encoding the table is shown in now.
    TTextEncoding shownEncoding() const { return m_shown; }

    // A folder and mask as the folder chooser gives it (a file-system name).
    void setFileFolderName(int row, const std::string& nativeMask);

    // A file-system name for the screen: UTF-8 as it is, anything else (a name carried over
    // from a file of code page 932) by the display encoding.
    static QString pathText(const std::string& nativeName, TTextEncoding encoding);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    // Decides the shown encoding again; when it changed every caption is shown anew.
    void redecide();

    TCorpusTable& m_table;
    TTextEncoding m_setting;
    TTextEncoding m_shown;
};

}  // namespace corvex
