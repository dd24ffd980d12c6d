#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace corvex {

class TArchiveProgress;
class TPrompter;
class TRegManager;

// How a full save treats a document file that exists: Append adds the members to it (a save
// onto the document's own file); Replace puts a new archive in its place (a save onto another
// file the user chose to overwrite).
enum class TSaveMode { Append, Replace };

// Who owns a run folder: the process that made it, recorded in the folder so that a later
// start can tell a folder of a live run from one left by a run that ended without removing it.
struct TRunOwner {
    long pid = 0;
    std::string startTime;  // the process's start time (clock ticks after boot)
    std::string bootId;     // the system boot the process ran in
    std::string host;

    static TRunOwner self();
    // "pid start-time boot-id host" on one line.
    std::string text() const;
    static TRunOwner parse(std::string_view text);
    // False when the owner is certainly gone: its boot has ended, or no process of its pid and
    // start time runs here. An owner on another host is taken to be alive. `me` is self().
    bool alive() const { return alive(self()); }
    bool alive(const TRunOwner& me) const;
};

// The work folder and this run's private folder inside it, which holds the tables of the
// current document, and the document commands' packing and unpacking of that folder.
class TRunFolder {
  public:
    // The members of a full save, in order. The files the search scanned (ScannedFiles.bin)
    // and the corpus word list (WordList.bin) come last, when they were made; a document
    // without them opens as any other.
    static constexpr std::array<const char*, 8> kMembers = {
        "Result.dat", "Result.idx", "FileInfo.dat",     "FileInfo.idx",
        "file.inf",   "state.ini",  "ScannedFiles.bin", "WordList.bin"};
    static constexpr const char* kInfoFile = "file.inf";
    static constexpr const char* kStateFile = "state.ini";
    // The owner record of run folder <n> is the file <n> + this beside it in the work folder,
    // kept while the run lasts (outside the folder, which holds a document's files only).
    static constexpr const char* kOwnerSuffix = ".owner";
    // A run folder without an owner record (made by an older version, or a moment ago by a run
    // that has not written it yet) is left alone until it is this old.
    static constexpr int kOwnerlessHours = 24;

    // Takes the work folder from the WorkFolder setting (created when missing; a relative one
    // lies under the program folder); when that is empty or cannot be created, uses "work" in
    // the program folder. The folder in use is written back to WorkFolder as an absolute path
    // (the program folder is one). Removes the run folders of runs that have ended (see
    // removeAbandoned), then creates a run folder named by a random number 0..9999 that does
    // not exist yet, with this process's owner record. Throws
    // std::filesystem::filesystem_error when no folder can be made.
    void prepare(const TRegManager& settings, const std::filesystem::path& programFolder);

    // Removes every run folder in the work folder whose owner is gone (with its record), every
    // one without an owner record that is older than kOwnerlessHours, and records whose folder
    // is gone. Returns how many folders went.
    static int removeAbandoned(const std::filesystem::path& workFolder);

    const std::filesystem::path& workFolder() const { return m_work; }
    const std::filesystem::path& runFolder() const { return m_run; }
    std::filesystem::path infoPath() const { return m_run / kInfoFile; }
    std::filesystem::path statePath() const { return m_run / kStateFile; }
    static std::filesystem::path ownerPath(const std::filesystem::path& runFolder) {
        return runFolder.parent_path() / (runFolder.filename().string() + kOwnerSuffix);
    }

    // Deletes every regular file directly inside the run folder; subfolders are left alone.
    void clear() const;
    // At exit: deletes state.ini, removes the run folder when it is then empty, and with it
    // the owner record.
    void removeAtExit() const;

    // Adds the members (the missing ones skipped) to the archive at the path, creating it
    // when missing, or (Replace) writes a new archive of them in the path's place; all of them
    // are added or, on failure, none (EArchiver).
    void packFull(const std::filesystem::path& document, TArchiveProgress* progress = nullptr,
                  TSaveMode mode = TSaveMode::Append) const;
    // Puts state.ini in place of the one the document holds (an archive grows by no copy at
    // each close), or adds it when the document has none.
    void packState(const std::filesystem::path& document,
                   TArchiveProgress* progress = nullptr) const;
    // Extracts the document's members into the run folder (a member of another name is passed
    // over; file.inf and state.ini larger than a document's ever are fail like a damaged
    // member). The prompter answers the question after a failing member; false when it
    // answered No. Throws EArchiver for an archive that cannot be read at all, or whose members
    // would not fit on the disk.
    bool unpack(const std::filesystem::path& document, TPrompter* prompter,
                TArchiveProgress* progress = nullptr) const;

  private:
    std::filesystem::path m_work;
    std::filesystem::path m_run;
};

}  // namespace corvex
