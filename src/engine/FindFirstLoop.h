#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/ProgressTick.h"

namespace corvex {

using TFileTime = std::chrono::system_clock::time_point;

// Entry attributes. Hidden: the name begins with "."; system: neither a regular file nor a
// folder (device, socket, pipe); read-only: nobody may write it; archive: a regular file.
enum TFileAttr : std::uint32_t {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSysFile = 0x04,
    faDirectory = 0x10,
    faArchive = 0x20,
};

// One directory entry as the listing reports it. Symbolic links are followed; a link whose
// target is missing is not reported at all.
struct TFindFileEntry {
    std::string name;
    std::uint32_t attr = 0;
    std::uint32_t size = 0;  // low 32 bits of the size
    std::uint64_t size64 = 0;
    TFileTime lastWriteTime{};
    TFileTime lastAccessTime{};
    std::optional<TFileTime> creationTime;  // when the file system records it
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool isDirectory() const { return (attr & faDirectory) != 0; }
};

class EFindFirstLoopCancel : public std::runtime_error {
  public:
    EFindFirstLoopCancel() : std::runtime_error("TFindFirstLoop Cancelled") {}
};

// Case-insensitive (A-Z) wildcard match of a file name: "*" any run of characters, "?" one
// character (a whole UTF-8 sequence). A mask ending in ".*" also matches the names that match
// it without that ending ("*.*" matches every name, "abc.*" matches "abc"); a mask ending in
// "." matches names without a dot. An empty mask matches nothing.
bool matchFileMask(std::string_view name, std::string_view mask);

// Lists one folder: every entry whose name matches the mask, in byte order of the names so that
// listings are reproducible. The progress tick runs before each entry is handed on. A folder that
// cannot be listed yields what could be read of it (nothing when it cannot be opened), and
// error() says why.
class TFindFirstLoop {
  public:
    using TEntryEvent = std::function<void(const TFindFileEntry& entry, bool& cancel)>;

    void setMask(std::string mask) { m_mask = std::move(mask); }
    const std::string& mask() const { return m_mask; }
    // Only folders are wanted: other entries are dropped without reading their details.
    void setDirectoriesOnly(bool on) { m_directoriesOnly = on; }
    bool directoriesOnly() const { return m_directoriesOnly; }
    void setProgressTick(TProgressTick events) { m_progressTick = events; }
    // Raise EFindFirstLoopCancel instead of returning false when the event cancels.
    void setRaiseOnCancel(bool on) { m_raiseOnCancel = on; }

    // Returns false when onEntry set cancel (the rest of the folder is not reported).
    bool run(const std::string& folder, const TEntryEvent& onEntry);
    // Why the last run could not read its whole folder; empty when it could.
    const std::error_code& error() const { return m_error; }

  private:
    std::error_code m_error;
    std::string m_mask = "*.*";
    bool m_directoriesOnly = false;
    bool m_raiseOnCancel = false;
    TProgressTick m_progressTick;
};

// folder + "/" + name, without doubling a separator.
std::string joinPath(const std::string& folder, std::string_view name);

}  // namespace corvex
