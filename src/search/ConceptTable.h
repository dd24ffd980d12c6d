#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Sqlite.h"

namespace corvex {

struct TConcept {
    std::string conceptName;  // at most 40 bytes through the editor; unique
    std::string groupName;
    std::string members;  // one per line, CR LF between lines, none at the end
};

// The concept dictionary cptdic.dat in the program folder, shared by corvex (which reads it at
// every search) and semlist (which edits it). Records come in ConceptName order, the order of
// its unique primary index.
class TConceptTable {
public:
    static constexpr const char* kFileName = "cptdic.dat";
    static constexpr const char* kTableName = "cptdic";
    static constexpr std::size_t kConceptNameSize = 40;
    static constexpr std::size_t kMembersSize = 1024;

    // The dictionary file of a folder: an existing file whose name matches "cptdic.dat"
    // without regard to case, else folder/cptdic.dat.
    static std::filesystem::path fileIn(const std::filesystem::path& folder);

    // Opens the dictionary of the folder; a missing file is created with the table's schema.
    void open(const std::filesystem::path& folder);
    void close();
    bool isOpen() const { return m_db.isOpen(); }

    // Exact, case-sensitive lookup.
    std::optional<TConcept> find(std::string_view name);
    std::vector<TConcept> all();
    std::int64_t count();
    std::vector<std::string> groupNames();  // distinct, sorted, empty ones left out

    // Throws ESqlite with isKeyViolation() when the name is taken.
    void insert(const TConcept& c);
    // Replaces the record named oldName.
    void update(std::string_view oldName, const TConcept& c);
    void remove(std::string_view name);
    void removeAll();

    // Groups many changes into one commit (an import); rolled back unless committed.
    TSqliteTransaction transaction() { return TSqliteTransaction(m_db); }

private:
    TSqliteDb m_db;
};

}  // namespace corvex
