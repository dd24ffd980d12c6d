#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/ArchiveFormat.h"

namespace corvex {

class TPrompter;

// Every error of the archive carries the text the user sees.
class EArchiver : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;

    static EArchiver badSignature(const std::string& path) {
        return EArchiver("Bad signature: file \"" + path + "\" is not a valid archive");
    }
    static EArchiver unknownVersion() { return EArchiver("Unknown version"); }
    static EArchiver badCrc() {
        return EArchiver("Bad CRC: data stored in the archive is corrupted");
    }
    static EArchiver couldNotUncompress() { return EArchiver("Could not uncompress Block"); }
    static EArchiver couldNotCompress() { return EArchiver("Could not compress Block"); }
    static EArchiver canNotCreate(const std::string& path) {
        return EArchiver("Can not create " + path);
    }
    static EArchiver canNotOpen(const std::string& path) {
        return EArchiver("Can not open " + path);
    }
    static EArchiver readOnly() { return EArchiver("Archive is ReadOnly"); }
    // A read that runs past the end of the file.
    static EArchiver streamRead() { return EArchiver("Stream read error"); }
    // A length, count or name in the file that cannot be right.
    static EArchiver damaged() { return EArchiver("Archive is damaged"); }
    static EArchiver unsupported() {
        return EArchiver("Encrypted or solid archives are not supported");
    }
    static EArchiver tooLarge() { return EArchiver("Archive is too large (2 GB limit)"); }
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
// archive and only then is the header rewritten to take them in; a failure part-way truncates
// the file back, so the members already stored stay readable.
class TArchiver {
  public:
    enum class TOpenMode { OpenOrCreate, OpenExisting };

    TArchiver();
    ~TArchiver();
    TArchiver(const TArchiver&) = delete;
    TArchiver& operator=(const TArchiver&) = delete;

    void setProgress(TArchiveProgress* progress) { m_progress = progress; }
    // Answers the question after a member fails to extract. Without one the error is thrown.
    void setPrompter(TPrompter* prompter) { m_prompter = prompter; }
    // Flushes the members to the disk before the header takes them in (on by default).
    void setDurable(bool durable) { m_durable = durable; }

    // Opens the archive; with OpenOrCreate a missing file is created with a fresh header.
    void open(const std::filesystem::path& path, TOpenMode mode = TOpenMode::OpenOrCreate);
    void close();
    bool isOpen() const;
    const archive::THeader& header() const { return m_header; }
    const std::filesystem::path& path() const { return m_path; }

    // Appends one member; a path that names no existing file is skipped.
    void addFile(const std::filesystem::path& file);
    // Appends the members in order as one change of the archive: all of them or none.
    void addFiles(const std::vector<std::filesystem::path>& files);

    // Writes every member into the folder under the file-name part of its name; a later member
    // of the same name replaces an earlier one. Returns false when the user answered No to the
    // question after a failing member (the extraction stops silently).
    bool extractAll(const std::filesystem::path& folder);

    // The members in archive order, without their data.
    std::vector<TArchiveMember> members();

  private:
    struct TImpl;
    std::unique_ptr<TImpl> m_impl;
    std::filesystem::path m_path;
    archive::THeader m_header;
    TArchiveProgress* m_progress = nullptr;
    TPrompter* m_prompter = nullptr;
    bool m_durable = true;
};

// The file-name part of a stored member name (after the last "\" or "/", double-byte aware);
// empty when the name is unusable as a file name ("", ".", "..", or holding a NUL byte).
std::string memberFileName(const std::string& storedName);

}  // namespace corvex
