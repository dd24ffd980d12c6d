#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/FindFirstLoop.h"
#include "engine/ProgressTick.h"

namespace corvex {

// The filters a listing applies, in this order when present.
enum class TFindCondition : std::uint8_t {
    fcLastWriteTime,
    fcCreationTime,
    fcLastAccessTime,
    fcSize,
    fcReadOnly,
    fcHidden,
    fcSystem,
    fcDirectory,
    fcArchive,
};

class TFindConditions {
  public:
    constexpr TFindConditions() = default;
    constexpr TFindConditions(std::initializer_list<TFindCondition> conditions) {
        for (TFindCondition c : conditions)
            insert(c);
    }
    constexpr bool contains(TFindCondition c) const { return (m_bits & bit(c)) != 0; }
    constexpr void insert(TFindCondition c) { m_bits |= bit(c); }
    constexpr void erase(TFindCondition c) { m_bits &= static_cast<std::uint16_t>(~bit(c)); }
    constexpr bool empty() const { return m_bits == 0; }
    friend constexpr bool operator==(TFindConditions, TFindConditions) = default;

  private:
    static constexpr std::uint16_t bit(TFindCondition c) {
        return static_cast<std::uint16_t>(1u << static_cast<unsigned>(c));
    }
    std::uint16_t m_bits = 0;
};

// Both ends included.
struct TFileTimeRange {
    TFileTime from{};
    TFileTime to{};
};

class EFindFileCancel : public std::runtime_error {
  public:
    EFindFileCancel() : std::runtime_error("TFindFile.Run Cancelled") {}
};

// Lists the entries under a base folder that match a file mask, optionally descending into
// subfolders breadth first, and reports each one through OnFind. Each folder's entries come in
// byte order of their names. Subfolders are entered only when they would pass the hidden and
// system conditions, and a folder reached twice (through a link) is listed once.
class TFindFile {
  public:
    static constexpr int kRunDone = 0;
    static constexpr int kRunCancelled = 1;

    // (sender, entry, cancel, current folder without a trailing separator)
    using TFindEvent = std::function<void(TFindFile& sender, const TFindFileEntry& entry,
                                          bool& cancel, const std::string& folder)>;
    // (folder, the system's reason) for a folder that could not be listed, or not wholly.
    using TFolderErrorEvent =
        std::function<void(const std::string& folder, const std::string& reason)>;

    TFindFile();

    // A trailing "/" is removed (from texts longer than one character).
    void setBaseDir(std::string_view dir);
    const std::string& baseDir() const { return m_baseDir; }
    void setFileMask(std::string mask) { m_fileMask = std::move(mask); }
    const std::string& fileMask() const { return m_fileMask; }
    void setDirMask(std::string mask) { m_dirMask = std::move(mask); }
    const std::string& dirMask() const { return m_dirMask; }
    void setSearchSubDir(bool on) { m_searchSubDir = on; }
    bool searchSubDir() const { return m_searchSubDir; }

    // Default: hidden, system and folders excluded ({fcHidden, fcSystem, fcDirectory} with all
    // Attr flags false).
    void setConditions(TFindConditions conditions) { m_conditions = conditions; }
    TFindConditions conditions() const { return m_conditions; }

    // For an attribute condition: true = required, false = excludes the entry.
    void setAttrReadOnly(bool on) { m_attrReadOnly = on; }
    void setAttrHidden(bool on) { m_attrHidden = on; }
    void setAttrSystem(bool on) { m_attrSystem = on; }
    void setAttrDirectory(bool on) { m_attrDirectory = on; }
    void setAttrArchive(bool on) { m_attrArchive = on; }
    bool attrReadOnly() const { return m_attrReadOnly; }
    bool attrHidden() const { return m_attrHidden; }
    bool attrSystem() const { return m_attrSystem; }
    bool attrDirectory() const { return m_attrDirectory; }
    bool attrArchive() const { return m_attrArchive; }

    // fcSize range in bytes; a negative bound is open.
    void setMinSize(std::int64_t size) { m_minSize = size; }
    void setMaxSize(std::int64_t size) { m_maxSize = size; }
    std::int64_t minSize() const { return m_minSize; }
    std::int64_t maxSize() const { return m_maxSize; }

    void setLastWriteTimeRange(TFileTimeRange range) { m_lastWriteTime = range; }
    void setCreationTimeRange(TFileTimeRange range) { m_creationTime = range; }
    void setLastAccessTimeRange(TFileTimeRange range) { m_lastAccessTime = range; }

    void setOnFind(TFindEvent handler) { m_onFind = std::move(handler); }
    // A folder that cannot be listed is passed over; this hears about it (once per folder).
    void setOnFolderError(TFolderErrorEvent handler) { m_onFolderError = std::move(handler); }
    // Called for every directory entry read.
    void setProgressTick(TProgressTick events) { m_progressTick = events; }
    // Raise EFindFileCancel instead of returning kRunCancelled.
    void setRaiseOnCancel(bool on) { m_raiseOnCancel = on; }

    // Lists and reports. Returns kRunDone, or kRunCancelled when OnFind set cancel. Does nothing
    // without an OnFind handler.
    int run();

    // True when the entry passes every filter of the conditions.
    bool passes(const TFindFileEntry& entry) const;

  private:
    bool passesAttributes(const TFindFileEntry& entry, bool subfolder) const;

    std::string m_baseDir;
    std::string m_fileMask = "*.*";
    std::string m_dirMask = "*.*";
    bool m_searchSubDir = false;
    TFindConditions m_conditions;
    bool m_attrReadOnly = false;
    bool m_attrHidden = false;
    bool m_attrSystem = false;
    bool m_attrDirectory = false;
    bool m_attrArchive = false;
    std::int64_t m_minSize = -1;
    std::int64_t m_maxSize = -1;
    TFileTimeRange m_lastWriteTime;
    TFileTimeRange m_creationTime;
    TFileTimeRange m_lastAccessTime;
    TFindEvent m_onFind;
    TFolderErrorEvent m_onFolderError;
    TProgressTick m_progressTick;
    bool m_raiseOnCancel = false;
};

}  // namespace corvex
