/*
 * Keeps the concept dictionary as an SQLite table in one file per folder. open locates the file
 * whatever the case of its name, creates the file and the cptdic table when missing, and holds the
 * connection in m_db. Every query and edit method prepares its own statement on that connection,
 * so open must come before them. Reads turn rows into TConcept through readConcept, which relies
 * on each SELECT naming the three columns in the same order.
 */
#include "search/ConceptTable.h"

#include <system_error>

#include "common/CorpusText.h"

namespace corvex {

namespace {

// The file's name is ASCII.
bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
    // Both names are folded as Latin-1 bytes, so "CPTDIC.DAT" matches "cptdic.dat".
    return equalFolded(a, b, TTextEncoding::Latin1);
}

TConcept readConcept(const TSqliteStmt& s) {
    return TConcept{s.columnText(0), s.columnText(1), s.columnText(2)};
}

}  // namespace

std::filesystem::path TConceptTable::fileIn(const std::filesystem::path& folder) {
    std::error_code ec;
    // With the error code, a missing or unreadable folder does not throw: the loop sees no entries
    // and the default path below is returned.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (sameNameIgnoringCase(entry.path().filename().string(), kFileName) &&
            entry.is_regular_file(ec))
            return entry.path();
    }
    // Nothing matched, so open creates the file under the lower-case name.
    return folder / kFileName;
}

void TConceptTable::open(const std::filesystem::path& folder) {
    // Closing first lets open move to another folder without leaving the previous connection open.
    close();
    m_db.open(fileIn(folder), TSqliteDb::TOpen::Create);
    // IF NOT EXISTS leaves an existing table and its rows untouched.
    m_db.exec(
        "CREATE TABLE IF NOT EXISTS cptdic (ConceptName VARCHAR(40) NOT NULL PRIMARY KEY, "
        "GroupName VARCHAR(40), Members TEXT)");
}

void TConceptTable::close() { m_db.close(); }

std::optional<TConcept> TConceptTable::find(std::string_view name) {
    auto s = m_db.prepare(
        "SELECT ConceptName, GroupName, Members FROM cptdic WHERE ConceptName = ?");
    s.bind(1, name);
    // The name is the primary key, so at most one row comes back; no row gives nullopt.
    if (!s.step()) return std::nullopt;
    return readConcept(s);
}

std::vector<TConcept> TConceptTable::all() {
    std::vector<TConcept> out;
    auto s = m_db.prepare(
        "SELECT ConceptName, GroupName, Members FROM cptdic ORDER BY ConceptName");
    while (s.step()) out.push_back(readConcept(s));
    return out;
}

std::int64_t TConceptTable::count() { return m_db.queryInt("SELECT COUNT(*) FROM cptdic"); }

std::vector<std::string> TConceptTable::groupNames() {
    std::vector<std::string> out;
    auto s = m_db.prepare(
        "SELECT DISTINCT GroupName FROM cptdic WHERE GroupName IS NOT NULL AND GroupName <> '' "
        "ORDER BY GroupName");
    while (s.step()) out.push_back(s.columnText(0));
    return out;
}

void TConceptTable::insert(const TConcept& c) {
    auto s = m_db.prepare("INSERT INTO cptdic (ConceptName, GroupName, Members) VALUES (?, ?, ?)");
    s.bind(1, c.conceptName).bind(2, c.groupName).bind(3, c.members);
    s.run();
}

// The new name may differ from oldName, which renames the record. When no record is named oldName,
// nothing changes.
void TConceptTable::update(std::string_view oldName, const TConcept& c) {
    auto s = m_db.prepare(
        "UPDATE cptdic SET ConceptName = ?, GroupName = ?, Members = ? WHERE ConceptName = ?");
    s.bind(1, c.conceptName).bind(2, c.groupName).bind(3, c.members).bind(4, oldName);
    s.run();
}

void TConceptTable::remove(std::string_view name) {
    auto s = m_db.prepare("DELETE FROM cptdic WHERE ConceptName = ?");
    s.bind(1, name);
    s.run();
}

// Empties the table but keeps it, so later inserts need no new schema.
void TConceptTable::removeAll() { m_db.exec("DELETE FROM cptdic"); }

}  // namespace corvex
