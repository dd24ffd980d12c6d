#pragma once

#include <array>
#include <filesystem>
#include <string>

namespace corvex {

// A private folder under the temporary folder for a document's unpacked members (or a merge's
// tables), removed with everything in it when the object goes, or when SIGINT, SIGTERM or
// SIGHUP ends the process (TExitCleanup). The folder records its owner (TRunOwner) in
// kOwnerFile, so that a folder left by a process killed harder is removed by the next one that
// makes a scratch folder or runs a command (removeAbandoned).
//
//   TScratchFolder scratch("corvex-merge");   // /tmp/corvex-merge-Xa81Qz
//   unpackDocument(document, scratch.path());
//
// std::runtime_error when the folder cannot be made.
class TScratchFolder {
  public:
    // The names scratch folders are made under: prefix + "-" + six characters.
    static constexpr std::array<const char*, 3> kPrefixes = {"corvex-count", "corvex-merge",
                                                             "corvex-words"};
    static constexpr const char* kOwnerFile = ".corvex-owner";
    // A scratch folder without an owner record (made by an older version, or a moment ago) is
    // left alone until it is this old.
    static constexpr int kOwnerlessHours = 24;

    explicit TScratchFolder(const std::string& prefix = "corvex-count");
    ~TScratchFolder();
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

    // Removes the scratch folders in `tempFolder` (the system's temporary folder when empty)
    // that belong to this user and whose owner has ended, and those without an owner record
    // older than kOwnerlessHours. A link is never followed. Returns how many went.
    static int removeAbandoned(const std::filesystem::path& tempFolder = {});

  private:
    std::filesystem::path m_path;
};

}  // namespace corvex
