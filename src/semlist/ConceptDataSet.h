#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/MessageCatalog.h"
#include "search/ConceptTable.h"

namespace corvex {

// A record that cannot be saved; the message is the one the user sees.
class EConceptPost : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class TDataSetState { Browse, Edit, Insert };

// The editor's view of the concept table: a current record in name order and one record
// buffer that is browsed, edited or inserted, the way a data-aware form works. Changing a
// field starts editing; moving to another record saves a changed record first, and when that
// save fails the move throws and the record stays where it is, still being edited.
class TConceptDataSet {
  public:
    static constexpr const char* kDuplicateName = designedText(TMsgId::DuplicateConceptName);
    static constexpr const char* kNameRequired = "Concept Name must have a value.";

    explicit TConceptDataSet(TConceptTable& table);

    // Re-reads the table and stays on the record of the same name (or the nearest after it).
    // Drops a pending change.
    void refresh();

    // Every record as last read from the table, in name order.
    const std::vector<TConcept>& rows() const { return m_rows; }
    std::int64_t recordCount() const { return static_cast<std::int64_t>(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    // 1-based number of the current record; 0 when there is none.
    std::int64_t recNo() const { return m_current + 1; }
    bool atFirst() const { return m_current <= 0; }
    bool atLast() const { return m_current + 1 >= recordCount(); }
    TDataSetState state() const { return m_state; }
    bool isEditing() const { return m_state != TDataSetState::Browse; }
    bool isModified() const { return m_modified; }
    // The record shown: the current one, or the one being edited or inserted.
    const TConcept& buffer() const { return m_buffer; }
    // "n/count", "New/count" while inserting, "0/count" with no current record.
    std::string recordLabel() const;

    void first();
    void prior();
    void next();
    void last();
    // Goes to the first record whose name is at or after the key in name (byte) order, or to
    // the last record when every name is before it.
    void locateNearest(std::string_view key);

    // Starts a new, empty record.
    void insert();
    // Starts editing the current record; with no record at all, inserts a new one.
    void edit();
    // Each starts editing when the record is only being browsed.
    void setConceptName(std::string value);
    void setGroupName(std::string value);
    void setMembers(std::string value);

    // Saves the record being edited or inserted (members without line breaks at the end).
    // Throws EConceptPost for an empty or duplicate name, ESqlite for other table errors; the
    // record then stays in edit.
    void post();
    void cancel();
    // Saves a changed record or drops an unchanged edit; throws like post().
    void checkBrowseMode();

    // Deletes the current record; while inserting, drops the new record instead.
    void remove();
    void removeAll();

  private:
    void moveTo(std::ptrdiff_t index);
    void load(std::string_view name);
    void beginChange();

    TConceptTable& m_table;
    std::vector<TConcept> m_rows;
    std::ptrdiff_t m_current = -1;
    TDataSetState m_state = TDataSetState::Browse;
    bool m_modified = false;
    TConcept m_buffer;
};

}  // namespace corvex
