#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/ArchiveFormat.h"

namespace corvex {

class TArchiveReader;
class TPrompter;

// Every error of the archive carries the text the user sees, and what kind of fault it is, so
// that a caller without a person to show the text (the command line) can say it briefly.
class EArchiver : public std::runtime_error {
  public:
    enum class TKind {
        Other,
        BadSignature,
        UnknownVersion,
        BadCrc,
        Uncompress,
        Compress,
        CanNotCreate,
        CanNotOpen,
        ReadOnly,
        Truncated,  // the file ends before what it describes
        Damaged,    // a length, count or name that cannot be right
        Unsupported,
        TooLarge,
        InUse,
    };

    explicit EArchiver(const std::string& text, TKind kind = TKind::Other)
        : std::runtime_error(text), m_kind(kind) {}
    TKind kind() const { return m_kind; }

    static EArchiver badSignature(const std::string& path) {
        return EArchiver("Bad signature: file \"" + path + "\" is not a valid archive",
                         TKind::BadSignature);
    }
    static EArchiver unknownVersion() {
        return EArchiver("Unknown version", TKind::UnknownVersion);
    }
    static EArchiver badCrc() {
        return EArchiver("Bad CRC: data stored in the archive is corrupted", TKind::BadCrc);
    }
    static EArchiver couldNotUncompress() {
        return EArchiver("Could not uncompress Block", TKind::Uncompress);
    }
    static EArchiver couldNotCompress() {
        return EArchiver("Could not compress Block", TKind::Compress);
    }
    static EArchiver canNotCreate(const std::string& path) {
        return EArchiver("Can not create " + path, TKind::CanNotCreate);
    }
    static EArchiver canNotOpen(const std::string& path) {
        return EArchiver("Can not open " + path, TKind::CanNotOpen);
    }
    static EArchiver readOnly() { return EArchiver("Archive is ReadOnly", TKind::ReadOnly); }
    // A read that runs past the end of the file.
    static EArchiver streamRead() { return EArchiver("Stream read error", TKind::Truncated); }
    // A member whose data runs past the end of the file: the document was cut short.
    static EArchiver truncatedMember(const std::string& path) {
        return EArchiver("Truncated: file \"" + path + "\" ends inside this member",
                         TKind::Truncated);
    }
    // A length, count or name in the file that cannot be right.
    static EArchiver damaged() { return EArchiver("Archive is damaged", TKind::Damaged); }
    static EArchiver unsupported() {
        return EArchiver("Encrypted or solid archives are not supported", TKind::Unsupported);
    }
    static EArchiver tooLarge() {
        return EArchiver("Archive is too large (2 GB limit)", TKind::TooLarge);
    }
    // A member larger than its kind of member can be (read whole into memory, or extracted).
    static EArchiver memberTooLarge(const std::string& path, const std::string& member,
                                    std::int64_t size, std::int64_t limit);
    // Another save or open holds the document.
    static EArchiver inUse(const std::string& path) {
        return EArchiver("The document is in use by another save: " + path, TKind::InUse);
    }

  private:
    TKind m_kind;
};

// Progress of one archive operation: each added member is one operation, an extraction of the
// whole archive is one operation.
class TArchiveProgress {
  public:
    virtual ~TArchiveProgress() = default;
    virtual void archiveStart() {}
    virtual void archiveProgress(int percent) { (void)percent; }
    virtual void archiveEnd() {}
};

// A member as listed from the archive.
struct TArchiveMember {
    archive::TEntry entry;
    std::int64_t dataOffset = 0;  // first byte after the entry
};

// The CVX archive container: one file of a 273-byte header followed by members, each an entry
// and its data cut into blocks of at most 65536 plain bytes, every block a zlib stream (or
// stored when that is not shorter) with a CRC-32 of the bytes in the file.
//
// Adding is all-or-nothing per call: the new members are written after the old end of the
// archive and only then is the header rewritten to take them in; a failure part-way (or a
// process killed part-way) leaves the header describing the old members, so they stay
// readable, and the next add writes over what was left behind them.
//
// A new archive (a path with no file yet, or Replace) is written beside the path, unseen, and
// only a complete archive is put at the path: a save that is interrupted leaves no file that
// looks like a document. Replace puts the new archive over the old file in one rename. When
// another save made the file meanwhile, the members are added to that archive instead.
//
// Saves and reads of one file from several processes take turns: opening for writing holds an
// exclusive lock on the file until close, opening an existing archive for reading a shared
// one. A lock that is not free within the lock wait gives EArchiver::inUse.
class TArchiver {
  public:
    enum class TOpenMode {
        OpenOrCreate,  // a save: append to the archive, or make it when missing
        OpenExisting,  // a read; adding is still possible
        Replace,       // a save over whatever the path holds: a new archive in its place
    };
    // What extractAll does with a member: extract it, or pass over it silently. A filter may
    // also throw EArchiver, which is handled like any failing member.
    using TMemberFilter = std::function<bool(const archive::TEntry& entry)>;

    TArchiver();
    ~TArchiver();
    TArchiver(const TArchiver&) = delete;
    TArchiver& operator=(const TArchiver&) = delete;

    void setProgress(TArchiveProgress* progress) { m_progress = progress; }
    // Answers the question after a member fails to extract. Without one the error is thrown.
    void setPrompter(TPrompter* prompter) { m_prompter = prompter; }
    // Flushes the members to the disk before the header takes them in (on by default).
    void setDurable(bool durable) { m_durable = durable; }
    // How long open and add wait for another process's lock on the file.
    void setLockWait(std::chrono::milliseconds wait) { m_lockWait = wait; }
    void setMemberFilter(TMemberFilter filter) { m_filter = std::move(filter); }

    void open(const std::filesystem::path& path, TOpenMode mode = TOpenMode::OpenOrCreate);
    void close();
    bool isOpen() const;
    const archive::THeader& header() const { return m_header; }
    const std::filesystem::path& path() const { return m_path; }

    // Appends one member; a path that names no existing file is skipped.
    void addFile(const std::filesystem::path& file);
    // Appends the members in order as one change of the archive: all of them or none.
    void addFiles(const std::vector<std::filesystem::path>& files);

    // Puts the file in place of the newest member of its name instead of adding a second copy:
    // the members after that one move up over it and the file is added behind them, so the
    // archive does not grow by a copy at each replacement. The header is first rewritten to end
    // before the old member, then to take the moved members and the new one in: a failure or a
    // kill part-way leaves an archive whose older members are whole, only the moved ones and
    // the replaced one may be missing. So only members that `movable` allows (those a document
    // can do without) are moved; when another follows the old member, or the archive has no
    // member of the name, the file is added as addFile adds it.
    using TMovable = std::function<bool(const std::string& name)>;
    void replaceNewest(const std::filesystem::path& file, const TMovable& movable);

    // Writes every member into the folder under the file-name part of its name; a later member
    // of the same name replaces an earlier one. Returns false when the user answered No to the
    // question after a failing member (the extraction stops silently).
    bool extractAll(const std::filesystem::path& folder);

    // The members in archive order, without their data.
    std::vector<TArchiveMember> members();
    // The stored name of the member whose extraction failed last ("" when none did).
    const std::string& failedMember() const { return m_failedMember; }
    // A reader of the open archive as it is on the disk now (its header read again).
    TArchiveReader& reader();

  private:
    struct TImpl;
    void openExisting(TImpl& impl, TOpenMode mode);
    void startNew(TImpl& impl);
    // False when a file appeared at the path meanwhile (a new archive never goes over it).
    bool publish(TImpl& impl);
    // One attempt of addFiles; false when the new archive found a file at its path.
    bool addOnce(const std::vector<std::filesystem::path>& files);
    void takeExclusive(TImpl& impl);

    std::unique_ptr<TImpl> m_impl;
    std::filesystem::path m_path;
    archive::THeader m_header;
    TArchiveProgress* m_progress = nullptr;
    TPrompter* m_prompter = nullptr;
    bool m_durable = true;
    std::chrono::milliseconds m_lockWait{15000};
    TMemberFilter m_filter;
    std::string m_failedMember;
};

// The file-name part of a stored member name (after the last "\" or "/", double-byte aware);
// empty when the name is unusable as a file name ("", ".", "..", or holding a NUL byte).
std::string memberFileName(const std::string& storedName);

}  // namespace corvex
