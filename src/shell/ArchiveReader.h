#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/ArchiveFormat.h"
#include "shell/Archiver.h"

namespace corvex {

// Where the bytes of an archive come from: a file, or memory (the fuzz targets).
class TArchiveSource {
  public:
    virtual ~TArchiveSource() = default;
    virtual std::int64_t size() const = 0;
    // Exactly n bytes from the offset; EArchiver::streamRead when the source ends before.
    virtual void readAt(void* buffer, std::size_t n, std::int64_t offset) const = 0;
};

class TMemorySource : public TArchiveSource {
  public:
    explicit TMemorySource(std::string_view bytes) : m_bytes(bytes) {}
    std::int64_t size() const override { return static_cast<std::int64_t>(m_bytes.size()); }
    void readAt(void* buffer, std::size_t n, std::int64_t offset) const override;

  private:
    std::string_view m_bytes;
};

// An open file descriptor, not owned; its size is taken when the source is made.
class TFileSource : public TArchiveSource {
  public:
    explicit TFileSource(int fd);
    std::int64_t size() const override { return m_size; }
    void readAt(void* buffer, std::size_t n, std::int64_t offset) const override;

  private:
    int m_fd;
    std::int64_t m_size = 0;
};

// Reads a CVX archive: the header (checked when the reader is made), the member entries, and
// each member's plain bytes block by block, every block's CRC checked and every length checked
// against the header's block size and the entry's sizes before anything is allocated or
// inflated. Memory use is two buffers of about one block, whatever the member sizes claim.
//
// A member's errors: EArchiver::badCrc, couldNotUncompress, damaged (lengths that cannot be
// right), truncatedMember (its data runs past the end of the file).
class TArchiveReader {
  public:
    // A block size the header may give: the system writes 65536; anything far above only makes
    // a reader allocate on a damaged file's word.
    static constexpr std::int32_t kMaxBlockSize = 1 << 20;

    // Reads and checks the header: "Bad signature" naming `shownPath`, "Unknown version",
    // "Stream read error" for a source too short to hold it.
    TArchiveReader(const TArchiveSource& source, std::string shownPath);
    ~TArchiveReader();
    TArchiveReader(const TArchiveReader&) = delete;
    TArchiveReader& operator=(const TArchiveReader&) = delete;

    const archive::THeader& header() const { return m_header; }
    const std::string& shownPath() const { return m_shownPath; }
    const TArchiveSource& source() const { return m_source; }
    // First byte after the header and its comment.
    std::int64_t dataStart() const;
    // Where the members end: the header's end offset, or the end of a file cut short.
    std::int64_t end() const;
    // The file ends before the header's end offset.
    bool truncated() const { return m_header.endOffset > m_source.size(); }

    struct TEntryAt {
        TArchiveMember member;
        std::int64_t next = 0;  // where the following entry starts
    };
    // The entry at the offset; an entry that cannot be read leaves no way to the next one.
    TEntryAt entryAt(std::int64_t offset) const;
    // Every entry in archive order.
    std::vector<TArchiveMember> members() const;

    // Hands the member's plain bytes to `sink`, one block at a time, and checks that they add
    // up to its plain size. A folder entry has no data.
    using TSink = std::function<void(const std::uint8_t* bytes, std::size_t n)>;
    void readMember(const TArchiveMember& member, const TSink& sink);
    // The member's bytes; a member whose plain size is over `maxBytes` is refused with
    // EArchiver::memberTooLarge before a byte of it is read.
    std::string memberBytes(const TArchiveMember& member, std::size_t maxBytes);

    // Offsets of the heads of the member's blocks; every block but the last holds exactly the
    // block size (a member laid out otherwise is damaged), so plain byte p lies in block
    // p / blockSize.
    std::vector<std::int64_t> blockHeads(const TArchiveMember& member) const;
    // The plain bytes of the block whose head is at the offset, into `out` (block size bytes);
    // `dataEnd` is the end of the member's data. Returns the number of plain bytes; `next`
    // receives the offset after the block.
    std::size_t readBlock(std::int64_t head, std::int64_t dataEnd, std::uint8_t* out,
                          std::int64_t* next = nullptr);

  private:
    struct TBuffers;
    std::size_t readBlockWith(TBuffers& b, std::int64_t head, std::int64_t dataEnd,
                              std::uint8_t* out, std::int64_t* next);
    // readMember for a member of many blocks: rounds of blocks inflated side by side, handed
    // to the sink in order.
    void readMemberInParallel(const TArchiveMember& member, const std::vector<std::int64_t>& heads,
                              const TSink& sink, unsigned lanes);

    const TArchiveSource& m_source;
    std::string m_shownPath;
    archive::THeader m_header;
    std::unique_ptr<TBuffers> m_buffers;
};

// The header read and checked from a source, as TArchiveReader does it.
archive::THeader readArchiveHeader(const TArchiveSource& source, const std::string& shownPath);

// A member name for a message: bytes outside printable ASCII become "?".
std::string printableName(std::string_view name);

}  // namespace corvex
