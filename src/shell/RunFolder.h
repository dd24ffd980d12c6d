#pragma once

#include <array>
#include <filesystem>
#include <string>

namespace corvex {

class TArchiveProgress;
class TPrompter;
class TRegManager;

// The work folder and this run's private folder inside it, which holds the tables of the
// current document, and the document commands' packing and unpacking of that folder.
class TRunFolder {
  public:
    // The members of a full save, in order. The corpus word list (WordList.bin) comes last,
    // when one was made; a document without it opens as any other.
    static constexpr std::array<const char*, 7> kMembers = {
        "Result.dat", "Result.idx", "FileInfo.dat", "FileInfo.idx",
        "file.inf",   "state.ini",  "WordList.bin"};
    static constexpr const char* kInfoFile = "file.inf";
    static constexpr const char* kStateFile = "state.ini";

    // Takes the work folder from the WorkFolder setting (created when missing); when that is
    // empty or cannot be created, uses "work" in the program folder. The folder in use is
    // written back to WorkFolder. Then creates a run folder named by a random number 0..9999
    // that does not exist yet. Throws std::filesystem::filesystem_error when no folder can be
    // made.
    void prepare(const TRegManager& settings, const std::filesystem::path& programFolder);

    const std::filesystem::path& workFolder() const { return m_work; }
    const std::filesystem::path& runFolder() const { return m_run; }
    std::filesystem::path infoPath() const { return m_run / kInfoFile; }
    std::filesystem::path statePath() const { return m_run / kStateFile; }

    // Deletes every regular file directly inside the run folder; subfolders are left alone.
    void clear() const;
    // At exit: deletes state.ini and removes the run folder when it is then empty.
    void removeAtExit() const;

    // Adds the members (the missing ones skipped) to the archive at the path, creating it
    // when missing; all of them are added or, on failure, none (EArchiver).
    void packFull(const std::filesystem::path& document,
                  TArchiveProgress* progress = nullptr) const;
    // Adds state.ini alone.
    void packState(const std::filesystem::path& document,
                   TArchiveProgress* progress = nullptr) const;
    // Extracts every member into the run folder. The prompter answers the question after a
    // failing member; false when it answered No. Throws EArchiver for an archive that cannot be
    // read at all.
    bool unpack(const std::filesystem::path& document, TPrompter* prompter,
                TArchiveProgress* progress = nullptr) const;

  private:
    std::filesystem::path m_work;
    std::filesystem::path m_run;
};

}  // namespace corvex
