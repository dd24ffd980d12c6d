/*
 * Keeps a snapshot of the concept table in name order (m_rows), an index into it and one record
 * buffer, moving between the Browse, Edit and Insert states. Every navigation goes through
 * checkBrowseMode first, which posts a modified buffer or drops an unmodified edit. The setters
 * enter editing through beginChange. post writes to the table, rereads the snapshot and moves to
 * the saved name. Binary searches here depend on all() returning rows in name order.
 */
#include "semlist/ConceptDataSet.h"

#include <algorithm>

#include "semlist/ConceptRecord.h"

namespace corvex {

namespace {

bool nameBefore(const TConcept& c, std::string_view key) {
    return std::string_view(c.conceptName) < key;
}

}  // namespace

TConceptDataSet::TConceptDataSet(TConceptTable& table) : m_table(table) {
    load({});
}

void TConceptDataSet::load(std::string_view name) {
    m_rows = m_table.all();
    m_state = TDataSetState::Browse;
    m_modified = false;
    // Positions on the first name not before `name`; when every name is before it, the index
    // equals the size and is pulled back to the last row. With no rows, min gives -1 and moveTo
    // leaves no current record.
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), name, nameBefore);
    std::ptrdiff_t index = it - m_rows.begin();
    moveTo(std::min(index, static_cast<std::ptrdiff_t>(m_rows.size()) - 1));
}

void TConceptDataSet::moveTo(std::ptrdiff_t index) {
    // Clamping makes prior on the first record and next on the last stay put. The buffer is
    // reloaded from the snapshot, which drops any unsaved field.
    m_current = m_rows.empty() ? -1 : std::clamp<std::ptrdiff_t>(index, 0, m_rows.size() - 1);
    m_buffer = m_current < 0 ? TConcept{} : m_rows[static_cast<std::size_t>(m_current)];
}

void TConceptDataSet::refresh() {
    std::string name = m_current < 0 ? std::string() : m_rows[m_current].conceptName;
    load(name);
}

std::string TConceptDataSet::recordLabel() const {
    std::string count = std::to_string(recordCount());
    // While inserting there is no record number, e.g. "New/5".
    if (m_state == TDataSetState::Insert) return "New/" + count;
    return std::to_string(recNo()) + "/" + count;
}

void TConceptDataSet::first() {
    checkBrowseMode();
    moveTo(0);
}

void TConceptDataSet::prior() {
    checkBrowseMode();
    moveTo(m_current - 1);
}

void TConceptDataSet::next() {
    checkBrowseMode();
    moveTo(m_current + 1);
}

void TConceptDataSet::last() {
    checkBrowseMode();
    moveTo(recordCount() - 1);
}

void TConceptDataSet::locateNearest(std::string_view key) {
    checkBrowseMode();
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), key, nameBefore);
    // A key after every name gives the size as index, which moveTo clamps to the last record.
    moveTo(it - m_rows.begin());
}

void TConceptDataSet::insert() {
    checkBrowseMode();
    m_state = TDataSetState::Insert;
    m_modified = false;
    m_buffer = TConcept{};
}

void TConceptDataSet::edit() {
    if (m_state != TDataSetState::Browse) return;
    // With an empty table there is nothing to edit, so a field change starts a new record instead.
    if (m_rows.empty()) {
        insert();
        return;
    }
    m_state = TDataSetState::Edit;
    m_modified = false;
}

// edit() does nothing when already editing or inserting, so an insert stays an insert and only
// m_modified changes.
void TConceptDataSet::beginChange() {
    edit();
    m_modified = true;
}

void TConceptDataSet::setConceptName(std::string value) {
    beginChange();
    m_buffer.conceptName = std::move(value);
}

void TConceptDataSet::setGroupName(std::string value) {
    beginChange();
    m_buffer.groupName = std::move(value);
}

void TConceptDataSet::setMembers(std::string value) {
    beginChange();
    m_buffer.members = std::move(value);
}

void TConceptDataSet::post() {
    if (m_state == TDataSetState::Browse) return;
    TConcept c = m_buffer;
    // The trimming is done on a copy, so if the save throws, the buffer still holds exactly what
    // was typed.
    c.members = trimMembersEnd(std::move(c.members));
    // An empty name could never be referenced with "@" and would not survive an export.
    if (c.conceptName.empty()) throw EConceptPost(kNameRequired);
    try {
        if (m_state == TDataSetState::Insert)
            m_table.insert(c);
        else
            m_table.update(m_rows[static_cast<std::size_t>(m_current)].conceptName, c);
    } catch (const ESqlite& e) {
        // A key violation can only come from the name, so it is reported as a duplicate name; any
        // other table error is rethrown as it is.
        if (e.isKeyViolation()) throw EConceptPost(kDuplicateName);
        throw;
    }
    load(c.conceptName);
}

void TConceptDataSet::cancel() {
    m_state = TDataSetState::Browse;
    m_modified = false;
    // Reloads the buffer from the current row; after a cancelled insert this is the record that
    // was current before the insert.
    moveTo(m_current);
}

void TConceptDataSet::checkBrowseMode() {
    if (m_state == TDataSetState::Browse) return;
    if (m_modified)
        post();
    else
        cancel();
}

void TConceptDataSet::remove() {
    if (m_state == TDataSetState::Insert) {
        cancel();
        return;
    }
    if (m_current < 0) return;
    std::ptrdiff_t index = m_current;
    m_table.remove(m_rows[static_cast<std::size_t>(index)].conceptName);
    m_rows = m_table.all();
    m_state = TDataSetState::Browse;
    m_modified = false;
    // Reusing the index lands on the record after the deleted one, or on the new last record when
    // the last one was deleted.
    moveTo(index);
}

void TConceptDataSet::removeAll() {
    m_table.removeAll();
    load({});
}

}  // namespace corvex
