/*
 * Reads CVX archives from a byte source, a memory buffer or a file descriptor read with pread. The
 * constructor checks the header; members() walks the entries from the end of the comment to the
 * header's end offset; readMember passes a member's plain bytes to a sink in order, block by
 * block. Each block is an 8-byte head (signed length, CRC-32) followed by a zlib stream or, for a
 * negative length, raw bytes. A member of many blocks is first mapped to its block offsets and
 * inflated by several threads in alternating rounds. Offsets and lengths from the file are checked
 * against the source size and end offset before reading, and problems are thrown as EArchiver.
 */
#include "shell/ArchiveReader.h"

#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <thread>

namespace corvex {

using namespace archive;

namespace {

// Bounds the name so that entryAt's stack buffer holds any entry it accepts.
constexpr std::int32_t kMaxNameLength = 4096;

// Room for a compressed block: the larger of the block plus 1% and zlib's bound; a 65536-byte
// block gives at least 66,191 bytes.
std::size_t compressCapacity(std::int32_t blockSize) {
    const auto bs = static_cast<std::size_t>(blockSize);
    return std::max<std::size_t>(bs + bs / 100, compressBound(static_cast<uLong>(bs)));
}

}  // namespace

EArchiver EArchiver::memberTooLarge(const std::string& path, const std::string& member,
                                    std::int64_t size, std::int64_t limit) {
    return EArchiver(printableName(member) + " in \"" + path + "\" is too large (" +
                         groupThousands(size) + " bytes; at most " + groupThousands(limit) + ")",
                     TKind::TooLarge);
}

std::string printableName(std::string_view name) {
    std::string out;
    for (unsigned char c : name.substr(0, 200))
        out.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    return out;
}

// n is compared with size - offset instead of forming offset + n, which cannot overflow once
// offset is in range.
void TMemorySource::readAt(void* buffer, std::size_t n, std::int64_t offset) const {
    if (offset < 0 || offset > size() || static_cast<std::int64_t>(n) > size() - offset)
        throw EArchiver::streamRead();
    std::memcpy(buffer, m_bytes.data() + offset, n);
}

TFileSource::TFileSource(int fd) : m_fd(fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw EArchiver::streamRead();
    m_size = st.st_size;
}

void TFileSource::readAt(void* buffer, std::size_t n, std::int64_t offset) const {
    if (offset < 0 || offset > m_size || static_cast<std::int64_t>(n) > m_size - offset)
        throw EArchiver::streamRead();
    auto* p = static_cast<char*>(buffer);
    // pread may return fewer bytes than asked; interrupted calls are retried, and an early end of
    // file (0) fails.
    while (n > 0) {
        const ssize_t r = ::pread(m_fd, p, n, offset);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) throw EArchiver::streamRead();
        p += r;
        n -= static_cast<std::size_t>(r);
        offset += r;
    }
}

// The signature is checked on the first 4 bytes before the full header is needed, so a short file
// of another kind is reported as such. An older version is accepted, a newer one not; the comment
// must fit in the bytes after the header; encrypted or solid archives are refused.
THeader readArchiveHeader(const TArchiveSource& source, const std::string& shownPath) {
    std::uint8_t buf[kHeaderSize];
    if (source.size() < 4) throw EArchiver::streamRead();
    source.readAt(buf, 4, 0);
    if (getInt32(buf) != kSignature) throw EArchiver::badSignature(shownPath);
    if (source.size() < static_cast<std::int64_t>(kHeaderSize)) throw EArchiver::streamRead();
    source.readAt(buf, kHeaderSize, 0);
    THeader h = decodeHeader(buf);
    if (h.version > kVersion) throw EArchiver::unknownVersion();
    // The block size sizes every buffer made later, so it is bounded here.
    if (h.blockSize <= 0 || h.blockSize > TArchiveReader::kMaxBlockSize) throw EArchiver::damaged();
    if (h.commentLength < 0 ||
        h.commentLength > source.size() - static_cast<std::int64_t>(kHeaderSize))
        throw EArchiver::streamRead();
    if (h.flags & (kEncrypted | kSolid)) throw EArchiver::unsupported();
    return h;
}

// A member of at least this many blocks is inflated on every core, kBlocksPerLane blocks a
// round on each.
constexpr std::int64_t kParallelBlocks = 8;
constexpr std::size_t kBlocksPerLane = 4;
constexpr std::size_t kRoundBytes = std::size_t{8} << 20;

// One decompressor reused for every block, and the two block buffers. A block is one whole
// zlib stream inflated in one call by libdeflate, its Adler-32 checked as zlib checks it: with
// zlib's streaming inflate a count over a document of 560,000 lines took a fifth more
// processor time.
struct TArchiveReader::TBuffers {
    // d is set by its default initialiser before this body runs, so its allocation is checked
    // here.
    explicit TBuffers(std::int32_t blockSize)
        : stored(compressCapacity(blockSize)), plain(static_cast<std::size_t>(blockSize)) {
        if (!d) throw EArchiver::couldNotUncompress();
    }
    ~TBuffers() { libdeflate_free_decompressor(d); }
    TBuffers(const TBuffers&) = delete;
    TBuffers& operator=(const TBuffers&) = delete;

    // Inflates one complete zlib stream into at most `cap` bytes; bytes after the stream's end
    // are ignored, as zlib's inflate ignores them.
    std::size_t inflateBlock(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                             std::size_t cap) {
        std::size_t got = 0;
        // A stream that is damaged or inflates to more than cap bytes fails and ends the read of
        // the member.
        if (libdeflate_zlib_decompress(d, in, n, out, cap, &got) != LIBDEFLATE_SUCCESS)
            throw EArchiver::couldNotUncompress();
        return got;
    }

    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    std::vector<std::uint8_t> stored;
    std::vector<std::uint8_t> plain;
};

// A reader exists only with a checked header; the header's errors pass to the caller.
TArchiveReader::TArchiveReader(const TArchiveSource& source, std::string shownPath)
    : m_source(source),
      m_shownPath(std::move(shownPath)),
      m_header(readArchiveHeader(source, m_shownPath)) {}

TArchiveReader::~TArchiveReader() = default;

std::int64_t TArchiveReader::dataStart() const {
    return static_cast<std::int64_t>(kHeaderSize) + m_header.commentLength;
}

// The end offset is clipped to the source, so the entry walk stops at a truncated file's last
// byte.
std::int64_t TArchiveReader::end() const {
    return std::min<std::int64_t>(m_header.endOffset, m_source.size());
}

// The length is read first and bounded, then the name and 41-byte tail in one read into a
// 4137-byte buffer. Example: an 8-byte name at 273 puts the data at 326 and the next entry at 326
// plus storedInSegment, a negative value counting as 0.
TArchiveReader::TEntryAt TArchiveReader::entryAt(std::int64_t pos) const {
    const std::int64_t stop = end();
    std::uint8_t nbuf[4];
    if (pos + 4 > stop) throw EArchiver::streamRead();
    m_source.readAt(nbuf, 4, pos);
    const std::int32_t n = getInt32(nbuf);
    if (n < 0 || n > kMaxNameLength) throw EArchiver::damaged();
    const std::int64_t total = static_cast<std::int64_t>(kEntryFixedSize) + n;
    if (pos + total > stop) throw EArchiver::streamRead();
    std::uint8_t buf[kEntryFixedSize - 4 + kMaxNameLength];
    m_source.readAt(buf, static_cast<std::size_t>(total - 4), pos + 4);
    TEntryAt r;
    r.member.entry.name.assign(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
    decodeEntryTail(buf + n, r.member.entry);
    r.member.dataOffset = pos + total;
    r.next = r.member.dataOffset + std::max<std::int32_t>(0, r.member.entry.storedInSegment);
    return r;
}

// Each step moves at least 45 bytes, so the walk ends; an entry that does not fit throws.
std::vector<TArchiveMember> TArchiveReader::members() const {
    std::vector<TArchiveMember> out;
    for (std::int64_t pos = dataStart(); pos < end();) {
        TEntryAt r = entryAt(pos);
        out.push_back(r.member);
        pos = r.next;
    }
    return out;
}

std::size_t TArchiveReader::readBlock(std::int64_t head, std::int64_t dataEnd, std::uint8_t* out,
                                      std::int64_t* next) {
    // The shared buffers are made on first use; out must hold a whole block.
    if (!m_buffers) m_buffers = std::make_unique<TBuffers>(m_header.blockSize);
    return readBlockWith(*m_buffers, head, dataEnd, out, next);
}

// A positive length is a zlib stream, a negative one raw bytes: L = -100 copies 100 bytes. L is
// widened to 64 bits before negating, so the most negative value fails the limit check instead of
// overflowing. The CRC covers the stored bytes and is checked before anything is inflated or
// copied.
std::size_t TArchiveReader::readBlockWith(TBuffers& b, std::int64_t head, std::int64_t dataEnd,
                                          std::uint8_t* out, std::int64_t* next) {
    const auto blockSize = static_cast<std::size_t>(m_header.blockSize);
    const auto headSize = static_cast<std::int64_t>(kBlockHeadSize);
    if (dataEnd - head < headSize) throw EArchiver::damaged();
    if (head + headSize > m_source.size()) throw EArchiver::truncatedMember(m_shownPath);
    std::uint8_t bh[kBlockHeadSize];
    m_source.readAt(bh, kBlockHeadSize, head);
    const std::int64_t L = getInt32(bh);
    const auto crc = static_cast<std::uint32_t>(getInt32(bh + 4));
    const std::int64_t len = L < 0 ? -L : L;
    // A stored block holds at most a block; a compressed one at most the compressor's bound.
    const auto limit = static_cast<std::int64_t>(L < 0 ? blockSize : b.stored.size());
    if (len > limit || len > dataEnd - head - headSize) throw EArchiver::damaged();
    if (head + headSize + len > m_source.size()) throw EArchiver::truncatedMember(m_shownPath);
    const auto ulen = static_cast<std::size_t>(len);
    m_source.readAt(b.stored.data(), ulen, head + headSize);
    if (libdeflate_crc32(0, b.stored.data(), ulen) != crc) throw EArchiver::badCrc();
    if (next) *next = head + headSize + len;
    if (L >= 0) return b.inflateBlock(b.stored.data(), ulen, out, blockSize);
    std::memcpy(out, b.stored.data(), ulen);
    return ulen;
}

void TArchiveReader::readMember(const TArchiveMember& member, const TSink& sink) {
    const TEntry& e = member.entry;
    if (e.flags & kEntryEncrypted) throw EArchiver::unsupported();
    if (e.flags & kEntryFolder) return;
    if (e.plainSize < 0 || e.storedInSegment < 0) throw EArchiver::damaged();
    const std::int64_t dataEnd = member.dataOffset + e.storedInSegment;
    if (dataEnd > m_source.size()) throw EArchiver::truncatedMember(m_shownPath);
    if (dataEnd > m_header.endOffset) throw EArchiver::damaged();
    // An empty member gives the sink nothing, but only after its bounds have been checked.
    if (e.plainSize == 0) return;
    // hardware_concurrency may report 0; the clamp makes that one lane, and more than 8 cores
    // count as 8.
    const unsigned lanes = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    // At least 8 whole blocks: with 65536-byte blocks, a member of 524,288 bytes or more.
    if (lanes > 1 && e.plainSize / m_header.blockSize >= kParallelBlocks) {
        // Its blocks found first; a member laid out otherwise is read one block after another,
        // which says what is wrong with it where it is.
        std::vector<std::int64_t> heads;
        try {
            heads = blockHeads(member);
        } catch (const EArchiver&) {
        }
        if (!heads.empty()) {
            readMemberInParallel(member, heads, sink, lanes);
            return;
        }
    }
    // Blocks are read one after another into the shared buffer; a block that would take the total
    // past plainSize throws before the sink sees it, and the final check catches a member short of
    // bytes. The sink may already hold part of the member when an error is thrown.
    if (!m_buffers) m_buffers = std::make_unique<TBuffers>(m_header.blockSize);
    std::int64_t at = member.dataOffset;
    std::int64_t written = 0;
    while (at < dataEnd) {
        std::uint8_t* out = m_buffers->plain.data();
        const std::size_t n = readBlock(at, dataEnd, out, &at);
        if (written + static_cast<std::int64_t>(n) > e.plainSize) throw EArchiver::damaged();
        sink(out, n);
        written += static_cast<std::int64_t>(n);
    }
    if (written != e.plainSize) throw EArchiver::damaged();
}

void TArchiveReader::readMemberInParallel(const TArchiveMember& member,
                                          const std::vector<std::int64_t>& heads, const TSink& sink,
                                          unsigned lanes) {
    const TEntry& e = member.entry;
    const std::int64_t dataEnd = member.dataOffset + e.storedInSegment;
    const auto blockSize = static_cast<std::size_t>(m_header.blockSize);
    // One decompressor set per lane, made by that lane on first use.
    std::vector<std::unique_ptr<TBuffers>> buffers(lanes);
    struct TSlot {
        std::vector<std::uint8_t> plain;
        std::size_t size = 0;
        std::exception_ptr error;
    };
    // A round holds kBlocksPerLane blocks a lane, fewer of large blocks (at most kRoundBytes),
    // one a lane at least. Two rounds take turns: the next is inflated while the sink takes
    // the last.
    const std::size_t perRound = std::max<std::size_t>(
        lanes, std::min<std::size_t>(static_cast<std::size_t>(lanes) * kBlocksPerLane,
                                     kRoundBytes / blockSize));
    // For 8 lanes and 65536-byte blocks perRound is max(8, min(32, 128)) = 32; for 4 MiB blocks
    // min(32, 2) = 2, so perRound is 8, one block a lane.
    std::vector<TSlot> rounds[2] = {std::vector<TSlot>(perRound), std::vector<TSlot>(perRound)};
    std::vector<std::thread> threads;
    // Joins every started thread, also when the sink or a rethrown block error leaves the
    // function, so no joinable std::thread is destroyed.
    struct TJoin {
        std::vector<std::thread>& threads;
        void operator()() {
            for (std::thread& t : threads)
                t.join();
            threads.clear();
        }
        ~TJoin() { (*this)(); }
    } join{threads};
    // Starts the lanes on the round of blocks from `first` into `slots`: lane l inflates blocks
    // l, l + lanes, ...; an error stays with its block, so that the blocks before it still
    // reach the sink, as when read one by one.
    const auto start = [&](std::size_t first, std::vector<TSlot>& slots) {
        const std::size_t count = std::min(perRound, heads.size() - first);
        const unsigned used = static_cast<unsigned>(std::min<std::size_t>(lanes, count));
        for (unsigned l = 0; l < used; ++l)
            threads.emplace_back([&, first, count, l] {
                for (std::size_t i = l; i < count; i += lanes) {
                    TSlot& slot = slots[i];
                    // Slots are reused every other round, so an earlier error is cleared.
                    slot.error = nullptr;
                    try {
                        if (!buffers[l])
                            buffers[l] = std::make_unique<TBuffers>(m_header.blockSize);
                        if (slot.plain.size() < blockSize) slot.plain.resize(blockSize);
                        slot.size = readBlockWith(*buffers[l], heads[first + i], dataEnd,
                                                  slot.plain.data(), nullptr);
                    } catch (...) {
                        slot.error = std::current_exception();
                    }
                }
            });
    };
    std::int64_t written = 0;
    int turn = 0;
    start(0, rounds[0]);
    for (std::size_t first = 0; first < heads.size(); first += perRound, turn ^= 1) {
        // Waits for the round starting at first, then starts the next one into the other slot
        // vector, whose blocks went to the sink in the previous turn, so inflating overlaps the
        // sink. With 100 blocks and 32 a round, rounds start at 0, 32, 64 and 96.
        join();
        if (first + perRound < heads.size()) start(first + perRound, rounds[turn ^ 1]);
        const std::size_t count = std::min(perRound, heads.size() - first);
        for (std::size_t i = 0; i < count; ++i) {
            const TSlot& slot = rounds[turn][i];
            // A failed block throws only after every earlier block has reached the sink, the same
            // point where the one-by-one read would stop.
            if (slot.error) std::rethrow_exception(slot.error);
            if (written + static_cast<std::int64_t>(slot.size) > e.plainSize)
                throw EArchiver::damaged();
            sink(slot.plain.data(), slot.size);
            written += static_cast<std::int64_t>(slot.size);
        }
    }
    if (written != e.plainSize) throw EArchiver::damaged();
}

std::string TArchiveReader::memberBytes(const TArchiveMember& member, std::size_t maxBytes) {
    // The size is checked before anything is read or reserved, so a large stated size costs no
    // memory.
    if (member.entry.plainSize < 0 || static_cast<std::uint64_t>(member.entry.plainSize) > maxBytes)
        throw EArchiver::memberTooLarge(m_shownPath, member.entry.name, member.entry.plainSize,
                                        static_cast<std::int64_t>(maxBytes));
    std::string out;
    out.reserve(static_cast<std::size_t>(member.entry.plainSize));
    readMember(member, [&](const std::uint8_t* p, std::size_t n) {
        out.append(reinterpret_cast<const char*>(p), n);
    });
    return out;
}

// Finds the block offsets from each head's length field alone, without reading the blocks.
// Example: plainSize 200000 with 65536-byte blocks expects 4 blocks, and the walk must land
// exactly on the data's end after exactly 4 heads.
std::vector<std::int64_t> TArchiveReader::blockHeads(const TArchiveMember& member) const {
    const TEntry& e = member.entry;
    if (e.plainSize < 0 || e.storedInSegment < 0) throw EArchiver::damaged();
    const std::int64_t dataEnd = member.dataOffset + e.storedInSegment;
    if (dataEnd > m_source.size()) throw EArchiver::truncatedMember(m_shownPath);
    if (dataEnd > m_header.endOffset) throw EArchiver::damaged();
    const std::int64_t blockSize = m_header.blockSize;
    const std::int64_t count = e.plainSize == 0 ? 0 : (e.plainSize + blockSize - 1) / blockSize;
    // Every block takes at least its head: a count the stored bytes cannot hold is a lie.
    if (count > e.storedInSegment / static_cast<std::int64_t>(kBlockHeadSize))
        throw EArchiver::damaged();
    std::vector<std::int64_t> heads;
    // The check above keeps this reservation within the stored bytes divided by 8.
    heads.reserve(static_cast<std::size_t>(count));
    std::int64_t at = member.dataOffset;
    while (at < dataEnd) {
        if (static_cast<std::int64_t>(heads.size()) == count) throw EArchiver::damaged();
        heads.push_back(at);
        if (dataEnd - at < static_cast<std::int64_t>(kBlockHeadSize)) throw EArchiver::damaged();
        std::uint8_t bh[4];
        m_source.readAt(bh, 4, at);
        const std::int64_t L = getInt32(bh);
        // Each step moves at least 8 bytes, so the walk ends.
        at += static_cast<std::int64_t>(kBlockHeadSize) + (L < 0 ? -L : L);
    }
    if (at != dataEnd || static_cast<std::int64_t>(heads.size()) != count)
        throw EArchiver::damaged();
    return heads;
}

}  // namespace corvex
