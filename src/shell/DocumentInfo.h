#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "shell/TreeStream.h"

namespace corvex {

// The document information: a tree of sections (top-level nodes) and their entries, each with a
// name (value 0) and a value (value 1), stored in every document as file.inf. It starts as the
// template and is replaced as a whole when a document is opened. Names compare exactly.
class TDocumentInfo {
  public:
    static constexpr std::int32_t kEntryImage = 4;

    TDocumentInfo() : m_tree(templateTree()) {}

    // "Search Result", "Language", "Primary Keyword", "Secondary Keyword", "Corpora" with their
    // entries and image indexes.
    static TTree templateTree();
    void reset() { m_tree = templateTree(); }

    const TTree& tree() const { return m_tree; }
    TTree& tree() { return m_tree; }

    // Finds the first section of that name, then the first node named key after it in depth
    // first order, and sets its value; nothing happens when either is missing.
    void setEntry(std::string_view section, std::string_view key, std::string value);
    void setSectionValue(std::string_view section, std::string value);
    bool hasEntry(std::string_view section, std::string_view key) const;
    // Appends an entry (image index 4) to the section.
    void addEntry(std::string_view section, std::string key, std::string value);

    // The value of the section's entry or of the section itself; "" when missing.
    std::string entryValue(std::string_view section, std::string_view key) const;
    std::string sectionValue(std::string_view section) const;

    // Replaces the tree with the file's (ETreeStream when it cannot be read; the tree is then
    // unchanged).
    void load(const std::filesystem::path& path);
    void save(const std::filesystem::path& path) const;

    // "[Section]" lines and "Name=Value" lines in tree order, an empty line before every
    // section but the first, joined by CR LF.
    std::string copyText() const;

  private:
    TTreeNode* section(std::string_view name);
    const TTreeNode* section(std::string_view name) const;

    TTree m_tree;
};

}  // namespace corvex
