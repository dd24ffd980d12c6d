#pragma once

#include <filesystem>
#include <utility>
#include <vector>

#include "shell/CorpusTable.h"

namespace corvex {

// The corpus settings of the function keys: the 36 rows and their file, corpus.inf in the
// program folder. The search panel and its corpus settings dialog get them passed.
class TCorpusSettings {
  public:
    static constexpr const char* kFileName = "corpus.inf";

    explicit TCorpusSettings(std::filesystem::path file) : m_file(std::move(file)) {}

    const std::filesystem::path& path() const { return m_file; }
    TCorpusTable& table() { return m_table; }
    std::vector<TCorpusRow>& rows() { return m_table.rows(); }
    const std::vector<TCorpusRow>& rows() const { return m_table.rows(); }

    // Loads the file; a missing one gives the 36 default rows and is written. False when it
    // was missing.
    bool loadOrCreate() { return m_table.loadOrCreate(m_file); }
    // Throws std::system_error (the old file stays) when the file cannot be written.
    void save() const { m_table.save(m_file); }

  private:
    std::filesystem::path m_file;
    TCorpusTable m_table;
};

}  // namespace corvex
