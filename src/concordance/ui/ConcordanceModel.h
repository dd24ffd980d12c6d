#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/TextCodec.h"
#include "concordance/GridRules.h"
#include "concordance/RowCache.h"
#include "concordance/RowOrder.h"
#include "concordance/SortSource.h"
#include "search/HitRow.h"

namespace corvex {

class TDeletionLog;
class THitTable;
class TFileInfoTable;

// The concordance grid's rows: the hit table Result.dat with every field as a column.
//
// Streaming mode (after a search): rows are read from the table in windows as the view shows
// them, in record order. In-memory mode (needed to sort; at once for an opened document): every
// row is read once and shown through a display order of hits and, while grouped by keyword
// distance, group rows.
class TConcordanceModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum TColumn {
        ColNo,
        ColID,
        ColMark,
        ColNote,
        ColPKeyword,
        ColConcordanceLine,
        ColFileName,
        ColLineNo,
        ColBytePos,
        ColCollocate5L,  // 4L, 3L, 2L follow
        ColCollocate1L = ColCollocate5L + 4,
        ColCollocate1LStartPos = ColCollocate5L + 5,  // … 5L start pos follow
        ColCollocate1R = ColCollocate1LStartPos + 5,  // … 5R follow
        ColCollocate1RStartPos = ColCollocate1R + 5,  // … 5R start pos follow
        ColFileID = ColCollocate1RStartPos + 5,
        ColSecondaryKeyword,
        ColSecondaryKeywordPos,
        ColSecondaryKeywordLinePos,
        ColKeywordDistance,
        ColPKRightDelimiters,
        kColumnCount
    };

    struct TColumnInfo {
        const char* caption;
        const char* field;  // "" for the columns no field is bound to
        bool shown;         // at start (Mark, Note and File Name then follow the settings)
        int width;
    };
    static const TColumnInfo& columnInfo(int column);
    // The grid column of a sort key's field (ID for Occurrence Order and None).
    static int columnOfField(const char* fieldName);

    explicit TConcordanceModel(QObject* parent = nullptr);
    ~TConcordanceModel() override;

    // Streaming over an open hit table; the file table names the files. `encoding` is the
    // document's (TDocumentState::textEncoding): the rows are shown, sorted and edited in it.
    void openStreaming(THitTable& hits, TFileInfoTable& files, TTextEncoding encoding);
    // No table: no rows.
    void close();
    bool isOpen() const { return m_hits != nullptr; }
    // A running search appended rows: the new ones are shown.
    void refreshCount();

    // Every row read once into memory, shown in record order until an order is set.
    void loadAll();
    bool inMemory() const { return m_inMemory; }
    // Back to streaming (the document was closed or a new search starts).
    void unloadAll();
    // The display order (in-memory mode); the rows are laid out anew.
    void setOrder(TRowOrder order);
    const TRowOrder& order() const { return m_order; }
    // The in-memory rows as a sort reads them.
    const TSortSource& source() const { return *m_source; }
    const std::vector<THitRow>& rows() const { return m_rows; }

    // The encoding the table's bytes are shown (and sorted) in.
    TTextEncoding encoding() const { return m_encoding; }

    std::int64_t hitCount() const;
    // The hit at a display row; nullptr for a group row or outside the table. Streaming mode
    // reads the row's window when it is not cached. The pointer lives until the next call.
    const THitRow* hit(int row) const;
    bool isGroupRow(int row) const;
    // " No": the record number in streaming mode, the display position in memory (from 1).
    std::int64_t rowNumber(int row) const { return row + 1; }
    // The hit's record number (1-based, in ID order) and the display row of a record number.
    std::int64_t recordNumber(int row) const;
    std::optional<int> rowOfRecord(std::int64_t recordNumber) const;
    // The display row of a source row (in-memory).
    std::optional<int> rowOfSource(std::uint32_t sourceRow) const;
    std::optional<std::uint32_t> sourceRow(int row) const;

    // The file of a hit (FileInfo.dat by FileID): the stored path, "" when unknown.
    const std::string& filePath(std::int64_t fileId) const;
    void setFileNameFormat(TFileNameFormat format);
    TFileNameFormat fileNameFormat() const { return m_fileNameFormat; }
    void setFileNameFont(const QFont& font) { m_fileNameFont = font; }

    const TRowCache& cache() const { return m_cache; }

    // --- Edits: posted to the table at once ---
    // Off while a search writes the table: marks and notes take no edits.
    void setEditable(bool on) { m_editable = on; }
    bool editable() const { return m_editable; }
    // The mark of a hit row, and its note (typed text, stored in the table's encoding). False
    // when the row is no hit or the table refused (editFailed carries its message).
    bool setMark(int row, bool mark);
    bool setNote(int row, const QString& note);
    // The same for a hit by its ID (another panel edits a line of this result); the note is
    // bytes of the table.
    bool postMark(std::int64_t id, bool mark);
    bool postNote(std::int64_t id, const std::string& note);
    // Deletes the hits from the table and from the rows shown; the rows shown after them move
    // up. In memory, `remap` receives for every old source row its new index (-1: deleted).
    // False, with the rows untouched and `remap` empty, when there is nothing to delete or the
    // table refused (editFailed carries its message).
    bool removeHits(const std::vector<std::int64_t>& ids,
                    std::vector<std::int64_t>* remap = nullptr);
    // Deletions go through the log (each a step that restoreHits takes back); without one the
    // rows simply go.
    void setDeletionLog(TDeletionLog* log) { m_deletions = log; }
    TDeletionLog* deletionLog() const { return m_deletions; }
    // Brings the hits of the log's newest step back into the table and into the rows shown, in
    // record (ID) order; the caller lays the rows out again. In memory, `remap` receives for
    // every old source row its new index. Returns the IDs brought back (ascending); none, with
    // the rows untouched, when there is no step or the table refused (editFailed carries its
    // message).
    std::vector<std::int64_t> restoreHits(std::vector<std::int64_t>* remap = nullptr);
    // Display rows of the marked hits, in display order.
    std::vector<int> markedRows() const;
    std::int64_t markedCount() const;
    // The display row of a hit by its ID.
    std::optional<int> rowOfId(std::int64_t id) const;

    // --- QAbstractTableModel ---
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The note editor takes at most this many characters; the column shows what is stored.
    static constexpr int kNoteEditLength = 50;

  signals:
    // The rows are about to be laid out anew (a reset): an open cell editor must store what it
    // holds now, or it is dropped with the rows.
    void rowsAboutToChange();
    // A mark or note was posted to the table (the column edited, the hit's ID).
    void hitEdited(int column, qint64 id);
    // The table refused an edit or a deletion: its own message.
    void editFailed(const QString& message);

  private:
    // rowsAboutToChange, then the model's reset.
    void beginRowsChange();
    void loadFileNames();
    QVariant cellText(const THitRow& hit, int column) const;
    QString groupText(const TRowOrder::TEntry& entry) const;
    bool writeMark(std::int64_t id, std::optional<int> row, bool mark);
    bool writeNote(std::int64_t id, std::optional<int> row, std::string note);

    THitTable* m_hits = nullptr;
    TFileInfoTable* m_files = nullptr;
    TDeletionLog* m_deletions = nullptr;
    mutable TRowCache m_cache;
    bool m_inMemory = false;
    std::vector<THitRow> m_rows;
    std::unique_ptr<THitRowSource> m_source;
    TRowOrder m_order;
    TTextEncoding m_encoding = TTextEncoding::Latin1;
    TFileNameFormat m_fileNameFormat = TFileNameFormat::NameOnly;
    QFont m_fileNameFont;
    std::unordered_map<std::int64_t, std::string> m_filePaths;
    std::unordered_map<std::int64_t, QString> m_fileNameTexts;  // in the current format
    int m_rowCount = 0;
    bool m_editable = true;
};

}  // namespace corvex
