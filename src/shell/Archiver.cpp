#include "shell/Archiver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <utility>

#include "common/Prompter.h"
#include "engine/CharTable.h"

namespace corvex {

using namespace archive;
namespace fs = std::filesystem;

namespace {

// Block sizes outside this range cannot come from a sound archive; they would only make the
// reader allocate on a damaged file's word.
constexpr std::int64_t kMaxBlockSize = 16 * 1024 * 1024;
constexpr std::int32_t kMaxNameLength = 4096;
constexpr std::int64_t kMaxOffset = 0x7FFFFFFF;

std::string errnoText() {
    return std::strerror(errno);
}

// A file descriptor with its owner.
class TFd {
  public:
    TFd() = default;
    explicit TFd(int fd) : m_fd(fd) {}
    TFd(TFd&& o) noexcept : m_fd(std::exchange(o.m_fd, -1)) {}
    TFd& operator=(TFd&& o) noexcept {
        if (this != &o) {
            reset();
            m_fd = std::exchange(o.m_fd, -1);
        }
        return *this;
    }
    ~TFd() { reset(); }
    void reset() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    explicit operator bool() const { return m_fd >= 0; }

  private:
    int m_fd = -1;
};

// Reads exactly n bytes at the offset; a short read is the stream read error.
void readAt(int fd, void* buf, std::size_t n, std::int64_t offset) {
    auto* p = static_cast<char*>(buf);
    while (n > 0) {
        const ssize_t r = ::pread(fd, p, n, offset);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) throw EArchiver::streamRead();
        p += r;
        n -= static_cast<std::size_t>(r);
        offset += r;
    }
}

void writeAt(int fd, const void* buf, std::size_t n, std::int64_t offset, const fs::path& path) {
    const auto* p = static_cast<const char*>(buf);
    while (n > 0) {
        const ssize_t w = ::pwrite(fd, p, n, offset);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) throw EArchiver("Can not write " + path.string() + ": " + errnoText());
        p += w;
        n -= static_cast<std::size_t>(w);
        offset += w;
    }
}

void writeAll(int fd, const void* buf, std::size_t n, const fs::path& path) {
    const auto* p = static_cast<const char*>(buf);
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) throw EArchiver("Can not write " + path.string() + ": " + errnoText());
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

// Reads up to n bytes (fewer only at the end of the file).
std::size_t readSome(int fd, void* buf, std::size_t n, const fs::path& path) {
    auto* p = static_cast<char*>(buf);
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, p + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) throw EArchiver("Can not read " + path.string() + ": " + errnoText());
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return got;
}

std::uint32_t crcOf(const std::uint8_t* data, std::size_t n) {
    return static_cast<std::uint32_t>(::crc32(0L, data, static_cast<uInt>(n)));
}

// One deflate state reused for every block: deflateReset gives the same stream as a fresh
// compress2 call at the same level, without its allocation per block.
class TDeflater {
  public:
    TDeflater() {
        if (deflateInit(&m_z, Z_DEFAULT_COMPRESSION) != Z_OK) throw EArchiver::couldNotCompress();
    }
    ~TDeflater() { deflateEnd(&m_z); }
    TDeflater(const TDeflater&) = delete;
    TDeflater& operator=(const TDeflater&) = delete;

    // Compressed length, or 0 when the result does not fit into `cap` bytes.
    std::size_t compress(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                         std::size_t cap) {
        if (deflateReset(&m_z) != Z_OK) throw EArchiver::couldNotCompress();
        m_z.next_in = const_cast<Bytef*>(in);
        m_z.avail_in = static_cast<uInt>(n);
        m_z.next_out = out;
        m_z.avail_out = static_cast<uInt>(cap);
        const int rc = deflate(&m_z, Z_FINISH);
        if (rc == Z_STREAM_END) return cap - m_z.avail_out;
        if (rc == Z_OK || rc == Z_BUF_ERROR) return 0;  // output buffer too small
        throw EArchiver::couldNotCompress();
    }

  private:
    z_stream m_z{};
};

class TInflater {
  public:
    TInflater() {
        if (inflateInit(&m_z) != Z_OK) throw EArchiver::couldNotUncompress();
    }
    ~TInflater() { inflateEnd(&m_z); }
    TInflater(const TInflater&) = delete;
    TInflater& operator=(const TInflater&) = delete;

    // Inflates one complete zlib stream into at most `cap` bytes.
    std::size_t inflateBlock(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                             std::size_t cap) {
        if (inflateReset(&m_z) != Z_OK) throw EArchiver::couldNotUncompress();
        m_z.next_in = const_cast<Bytef*>(in);
        m_z.avail_in = static_cast<uInt>(n);
        m_z.next_out = out;
        m_z.avail_out = static_cast<uInt>(cap);
        const int rc = inflate(&m_z, Z_FINISH);
        if (rc != Z_STREAM_END) throw EArchiver::couldNotUncompress();
        return cap - m_z.avail_out;
    }

  private:
    z_stream m_z{};
};

std::int32_t newArchiveId() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

std::size_t compressCapacity(std::int32_t blockSize) {
    const auto bs = static_cast<std::size_t>(blockSize);
    return std::max<std::size_t>(bs + bs / 100, compressBound(static_cast<uLong>(bs)));
}

// Reports whole percents, each once.
class TPercent {
  public:
    TPercent(TArchiveProgress* p, std::int64_t total) : m_p(p), m_total(total) {
        if (m_p) m_p->archiveStart();
    }
    ~TPercent() {
        if (m_p) m_p->archiveEnd();
    }
    void at(std::int64_t done) {
        if (!m_p) return;
        const int pct =
            m_total <= 0 ? 100
                         : static_cast<int>(std::clamp<std::int64_t>(done * 100 / m_total, 0, 100));
        if (pct != m_last) {
            m_last = pct;
            m_p->archiveProgress(pct);
        }
    }

  private:
    TArchiveProgress* m_p;
    std::int64_t m_total;
    int m_last = -1;
};

// A message shows the member name; bytes outside ASCII cannot be shown before the text
// encoding is known, so they become "?".
std::string printableName(const std::string& name) {
    std::string out;
    for (unsigned char c : name)
        out.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    return out;
}

// A file in the destination folder that takes a member's data until it is complete; only then
// does it replace a file of the member's name, so a failing member leaves the earlier copy.
class TPartFile {
  public:
    explicit TPartFile(const fs::path& folder) {
        std::random_device rd;
        std::mt19937 gen(rd());
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_path = folder / (".cvx-part-" + std::to_string(gen() % 100000000));
            m_fd = TFd(::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            if (m_fd) return;
            if (errno != EEXIST) break;
        }
        throw EArchiver::canNotCreate(m_path.string());
    }
    ~TPartFile() {
        if (!m_done) {
            m_fd.reset();
            ::unlink(m_path.c_str());
        }
    }
    int fd() const { return m_fd.get(); }
    const fs::path& path() const { return m_path; }
    void commit(const fs::path& target) {
        if (::close(m_fd.release()) != 0)
            throw EArchiver("Can not write " + target.string() + ": " + errnoText());
        if (::rename(m_path.c_str(), target.c_str()) != 0) {
            throw EArchiver::canNotCreate(target.string());
        }
        m_done = true;
    }

  private:
    fs::path m_path;
    TFd m_fd;
    bool m_done = false;
};

}  // namespace

std::string memberFileName(const std::string& storedName) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < storedName.size(); ++i) {
        const char c = storedName[i];
        if (isLeadByte(c) && i + 1 < storedName.size()) {
            ++i;  // a trail byte may be 0x5C and is no separator
        } else if (c == '\\' || c == '/') {
            start = i + 1;
        }
    }
    std::string name = storedName.substr(start);
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos)
        return {};
    return name;
}

struct TArchiver::TImpl {
    TFd fd;
    bool writable = false;
    bool created = false;    // this open created the file
    bool committed = false;  // a member has been added since it was created
    std::int64_t fileSize = 0;
};

TArchiver::TArchiver() = default;
TArchiver::~TArchiver() = default;

bool TArchiver::isOpen() const {
    return m_impl && m_impl->fd;
}

void TArchiver::close() {
    m_impl.reset();
    m_header = THeader{};
}

void TArchiver::open(const fs::path& path, TOpenMode mode) {
    close();
    auto impl = std::make_unique<TImpl>();
    m_path = path;
    const std::string shown = path.string();

    impl->fd = TFd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    impl->writable = static_cast<bool>(impl->fd);
    if (!impl->fd && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        impl->fd = TFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    }
    if (!impl->fd) {
        if ((errno != ENOENT && errno != ENOTDIR) || mode == TOpenMode::OpenExisting)
            throw EArchiver::canNotOpen(shown);
        impl->fd = TFd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!impl->fd) throw EArchiver::canNotCreate(shown);
        impl->writable = true;
        impl->created = true;
        THeader h;
        h.archiveId = newArchiveId();
        std::uint8_t buf[kHeaderSize];
        encodeHeader(h, buf);
        try {
            writeAt(impl->fd.get(), buf, kHeaderSize, 0, path);
        } catch (...) {
            impl->fd.reset();
            ::unlink(path.c_str());
            throw;
        }
        impl->fileSize = kHeaderSize;
        m_header = h;
        m_impl = std::move(impl);
        return;
    }

    struct stat st {};
    if (::fstat(impl->fd.get(), &st) != 0) throw EArchiver::canNotOpen(shown);
    if (!S_ISREG(st.st_mode)) throw EArchiver::canNotOpen(shown);
    impl->fileSize = st.st_size;

    std::uint8_t buf[kHeaderSize];
    if (impl->fileSize < 4) throw EArchiver::streamRead();
    readAt(impl->fd.get(), buf, 4, 0);
    if (getInt32(buf) != kSignature) throw EArchiver::badSignature(shown);
    if (impl->fileSize < static_cast<std::int64_t>(kHeaderSize)) throw EArchiver::streamRead();
    readAt(impl->fd.get(), buf, kHeaderSize, 0);
    THeader h = decodeHeader(buf);
    if (h.version > kVersion) throw EArchiver::unknownVersion();
    if (h.blockSize <= 0 || h.blockSize > kMaxBlockSize) throw EArchiver::damaged();
    if (h.commentLength < 0 ||
        h.commentLength > impl->fileSize - static_cast<std::int64_t>(kHeaderSize))
        throw EArchiver::streamRead();
    if (h.flags & (kEncrypted | kSolid)) throw EArchiver::unsupported();
    m_header = h;
    m_impl = std::move(impl);
}

void TArchiver::addFile(const fs::path& file) {
    addFiles({file});
}

void TArchiver::addFiles(const std::vector<fs::path>& files) {
    if (!isOpen()) throw EArchiver::canNotOpen(m_path.string());
    TImpl& im = *m_impl;
    if (!im.writable || (m_header.flags & kReadOnly)) throw EArchiver::readOnly();
    const std::int64_t dataBase = static_cast<std::int64_t>(kHeaderSize) + m_header.commentLength;
    // Appending behind an end offset that lies inside the header or beyond the file would
    // overwrite the header or leave a gap no reader can cross.
    if (m_header.endOffset < dataBase || m_header.endOffset > im.fileSize)
        throw EArchiver::damaged();

    const int fd = im.fd.get();
    const std::int64_t oldEnd = m_header.endOffset;
    THeader h = m_header;
    const std::size_t blockSize = static_cast<std::size_t>(h.blockSize);
    const std::size_t cap = compressCapacity(h.blockSize);
    std::vector<std::uint8_t> plain(blockSize);
    std::vector<std::uint8_t> packed(kBlockHeadSize + cap);
    bool wrote = false;

    try {
        TDeflater deflater;
        std::int64_t pos = oldEnd;
        for (const fs::path& file : files) {
            TFd in(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
            if (!in) {
                if (errno == ENOENT || errno == ENOTDIR) continue;
                throw EArchiver::canNotOpen(file.string());
            }
            struct stat st {};
            if (::fstat(in.get(), &st) != 0) throw EArchiver::canNotOpen(file.string());
            if (!S_ISREG(st.st_mode)) continue;  // a folder or device names no member file
            if (st.st_size > kMaxOffset) throw EArchiver::tooLarge();

            TEntry e;
            e.name = file.filename().string();
            e.modified = toDayNumber(st.st_mtime);
            e.attributes = kAttrArchive;
            if (!(st.st_mode & S_IWUSR)) e.attributes |= kAttrReadOnly;
            if (!e.name.empty() && e.name[0] == '.') e.attributes |= kAttrHidden;
            e.segment = 1;
            e.entryOffset = static_cast<std::int32_t>(pos);
            e.dataStart = 0;
            e.flags = kEntryFile;
            e.plainSize = static_cast<std::int32_t>(st.st_size);

            TPercent progress(m_progress, st.st_size);
            progress.at(0);
            std::string head = encodeEntry(e);
            if (pos + static_cast<std::int64_t>(head.size()) > kMaxOffset)
                throw EArchiver::tooLarge();
            writeAt(fd, head.data(), head.size(), pos, m_path);
            wrote = true;
            std::int64_t cur = pos + static_cast<std::int64_t>(head.size());
            std::int64_t plainTotal = 0, storedTotal = 0;

            for (;;) {
                const std::size_t n = readSome(in.get(), plain.data(), blockSize, file);
                if (n == 0) break;
                std::size_t len = 0;
                if (h.flags & kCompressed) {
                    len = deflater.compress(plain.data(), n, packed.data() + kBlockHeadSize, cap);
                }
                std::int32_t L;
                if (len > 0 && len < n) {
                    L = static_cast<std::int32_t>(len);
                } else {
                    std::memcpy(packed.data() + kBlockHeadSize, plain.data(), n);
                    len = n;
                    L = -static_cast<std::int32_t>(n);
                }
                putInt32(packed.data(), L);
                putInt32(packed.data() + 4,
                         static_cast<std::int32_t>(crcOf(packed.data() + kBlockHeadSize, len)));
                const std::size_t blockLen = kBlockHeadSize + len;
                if (cur + static_cast<std::int64_t>(blockLen) > kMaxOffset)
                    throw EArchiver::tooLarge();
                writeAt(fd, packed.data(), blockLen, cur, m_path);
                cur += static_cast<std::int64_t>(blockLen);
                plainTotal += static_cast<std::int64_t>(n);
                storedTotal += static_cast<std::int64_t>(blockLen);
                if (plainTotal > kMaxOffset) throw EArchiver::tooLarge();
                progress.at(plainTotal);
            }

            // The entry now describes what was really read (a file may change while it is read).
            e.plainSize = e.plainInSegment = static_cast<std::int32_t>(plainTotal);
            e.storedSize = e.storedInSegment = static_cast<std::int32_t>(storedTotal);
            e.flags = kEntryFile | kEntryComplete;
            head = encodeEntry(e);
            writeAt(fd, head.data(), head.size(), pos, m_path);
            for (TTotals* t : {&h.archiveTotals, &h.segmentTotals}) {
                t->fileCount += 1;
                t->plainBytes += static_cast<double>(plainTotal);
                t->storedBytes += static_cast<double>(storedTotal);
            }
            h.endOffset = static_cast<std::int32_t>(cur);
            pos = cur;
            progress.at(st.st_size);
        }
        if (!wrote) return;
        if (m_durable && ::fdatasync(fd) != 0)
            throw EArchiver("Can not write " + m_path.string() + ": " + errnoText());
        if (im.fileSize > h.endOffset && ::ftruncate(fd, h.endOffset) != 0)
            throw EArchiver("Can not write " + m_path.string() + ": " + errnoText());
        std::uint8_t buf[kHeaderSize];
        encodeHeader(h, buf);
        writeAt(fd, buf, kHeaderSize, 0, m_path);
        if (m_durable && ::fdatasync(fd) != 0)
            throw EArchiver("Can not write " + m_path.string() + ": " + errnoText());
    } catch (...) {
        // The header still describes the old members; drop whatever was written behind them.
        if (wrote && ::ftruncate(fd, oldEnd) == 0) im.fileSize = oldEnd;
        if (im.created && !im.committed) {
            const fs::path p = m_path;
            close();
            ::unlink(p.c_str());
        }
        throw;
    }
    m_header = h;
    im.fileSize = h.endOffset;
    im.committed = true;
}

namespace {

struct TEntryRead {
    TEntry entry;
    std::int64_t dataOffset = 0;
    std::int64_t next = 0;  // where the following entry starts
};

// Reads the entry at pos; an entry that cannot be read leaves no way to the next one, so its
// errors end the walk.
TEntryRead readEntry(int fd, std::int64_t pos, std::int64_t end) {
    std::uint8_t nbuf[4];
    if (pos + 4 > end) throw EArchiver::streamRead();
    readAt(fd, nbuf, 4, pos);
    const std::int32_t n = getInt32(nbuf);
    if (n < 0 || n > kMaxNameLength) throw EArchiver::damaged();
    const std::int64_t total = static_cast<std::int64_t>(kEntryFixedSize) + n;
    if (pos + total > end) throw EArchiver::streamRead();
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(total - 4));
    readAt(fd, buf.data(), buf.size(), pos + 4);
    TEntryRead r;
    r.entry.name.assign(reinterpret_cast<const char*>(buf.data()), static_cast<std::size_t>(n));
    decodeEntryTail(buf.data() + n, r.entry);
    r.dataOffset = pos + total;
    r.next = r.dataOffset + std::max<std::int32_t>(0, r.entry.storedInSegment);
    return r;
}

}  // namespace

std::vector<TArchiveMember> TArchiver::members() {
    if (!isOpen()) throw EArchiver::canNotOpen(m_path.string());
    const std::int64_t end = std::min<std::int64_t>(m_header.endOffset, m_impl->fileSize);
    std::int64_t pos = static_cast<std::int64_t>(kHeaderSize) + m_header.commentLength;
    std::vector<TArchiveMember> out;
    while (pos < end) {
        TEntryRead r = readEntry(m_impl->fd.get(), pos, end);
        out.push_back({r.entry, r.dataOffset});
        pos = r.next;
    }
    return out;
}

bool TArchiver::extractAll(const fs::path& folder) {
    if (!isOpen()) throw EArchiver::canNotOpen(m_path.string());
    const int fd = m_impl->fd.get();
    // Read and check the header again: the file may have changed since it was opened.
    {
        struct stat st {};
        if (::fstat(fd, &st) != 0) throw EArchiver::canNotOpen(m_path.string());
        m_impl->fileSize = st.st_size;
        std::uint8_t buf[kHeaderSize];
        if (m_impl->fileSize < static_cast<std::int64_t>(kHeaderSize))
            throw EArchiver::streamRead();
        readAt(fd, buf, kHeaderSize, 0);
        THeader h = decodeHeader(buf);
        if (h.signature != kSignature) throw EArchiver::badSignature(m_path.string());
        if (h.version > kVersion) throw EArchiver::unknownVersion();
        if (h.blockSize <= 0 || h.blockSize > kMaxBlockSize) throw EArchiver::damaged();
        if (h.commentLength < 0 ||
            h.commentLength > m_impl->fileSize - static_cast<std::int64_t>(kHeaderSize))
            throw EArchiver::streamRead();
        if (h.flags & (kEncrypted | kSolid)) throw EArchiver::unsupported();
        m_header = h;
    }
    const std::int64_t dataBase = static_cast<std::int64_t>(kHeaderSize) + m_header.commentLength;
    // A cut file ends before its end offset; the members before the cut are still extracted.
    const std::int64_t end = std::min<std::int64_t>(m_header.endOffset, m_impl->fileSize);
    const std::size_t blockSize = static_cast<std::size_t>(m_header.blockSize);
    const std::size_t cap = compressCapacity(m_header.blockSize);
    std::vector<std::uint8_t> stored(cap);
    std::vector<std::uint8_t> plain(blockSize);
    TInflater inflater;
    TPercent progress(m_progress, end - dataBase);
    progress.at(0);
    bool yesToAll = false;

    std::int64_t pos = dataBase;
    while (pos < end) {
        const TEntryRead r = readEntry(fd, pos, end);
        const TEntry& e = r.entry;
        try {
            const std::string name = memberFileName(e.name);
            if (name.empty()) throw EArchiver::damaged();
            if (e.flags & kEntryEncrypted) throw EArchiver::unsupported();
            if (!(e.flags & kEntryFolder)) {
                if (e.plainSize < 0 || e.storedInSegment < 0) throw EArchiver::damaged();
                if (r.dataOffset + e.storedInSegment > end) throw EArchiver::streamRead();
                TPartFile part(folder);
                std::int64_t remaining = e.plainSize == 0 ? 0 : e.storedInSegment;
                std::int64_t at = r.dataOffset;
                std::int64_t written = 0;
                while (remaining > 0) {
                    std::uint8_t bh[kBlockHeadSize];
                    if (remaining < static_cast<std::int64_t>(kBlockHeadSize))
                        throw EArchiver::damaged();
                    if (at + static_cast<std::int64_t>(kBlockHeadSize) > end)
                        throw EArchiver::streamRead();
                    readAt(fd, bh, kBlockHeadSize, at);
                    const std::int64_t L = getInt32(bh);
                    const auto crc = static_cast<std::uint32_t>(getInt32(bh + 4));
                    const std::int64_t len = L < 0 ? -L : L;
                    const std::int64_t limit = L < 0 ? static_cast<std::int64_t>(blockSize)
                                                     : static_cast<std::int64_t>(cap);
                    if (len > limit || len + static_cast<std::int64_t>(kBlockHeadSize) > remaining)
                        throw EArchiver::damaged();
                    if (at + static_cast<std::int64_t>(kBlockHeadSize) + len > end)
                        throw EArchiver::streamRead();
                    const auto ulen = static_cast<std::size_t>(len);
                    readAt(fd, stored.data(), ulen, at + static_cast<std::int64_t>(kBlockHeadSize));
                    if (crcOf(stored.data(), ulen) != crc) throw EArchiver::badCrc();
                    const std::uint8_t* out = stored.data();
                    std::size_t outLen = ulen;
                    if (L >= 0) {
                        outLen =
                            inflater.inflateBlock(stored.data(), ulen, plain.data(), blockSize);
                        out = plain.data();
                    }
                    if (written + static_cast<std::int64_t>(outLen) > e.plainSize)
                        throw EArchiver::damaged();
                    writeAll(part.fd(), out, outLen, folder / name);
                    written += static_cast<std::int64_t>(outLen);
                    remaining -= len + static_cast<std::int64_t>(kBlockHeadSize);
                    at += len + static_cast<std::int64_t>(kBlockHeadSize);
                    progress.at(at - dataBase);
                }
                if (written != e.plainSize) throw EArchiver::damaged();
                if (const auto t = fromDayNumber(e.modified)) {
                    const struct timespec times[2] = {{*t, 0}, {*t, 0}};
                    ::futimens(part.fd(), times);
                }
                if (e.attributes & kAttrReadOnly) {
                    struct stat st {};
                    if (::fstat(part.fd(), &st) == 0) ::fchmod(part.fd(), st.st_mode & ~0222);
                }
                part.commit(folder / name);
            }
        } catch (const EArchiver& err) {
            if (!m_prompter) throw;
            if (!yesToAll) {
                const std::string text =
                    "Error : " + std::string(err.what()) + "\nFile : " + printableName(e.name) +
                    "\n" + groupThousands(e.plainSize) + " bytes  " + formatDayNumber(e.modified) +
                    "\n\nDo you want to continue ?";
                const TAnswer a = m_prompter->ask("Confirmation", text, TMsgKind::Confirmation,
                                                  {TAnswer::Yes, TAnswer::YesToAll, TAnswer::No});
                if (a == TAnswer::YesToAll) {
                    yesToAll = true;
                } else if (a != TAnswer::Yes) {
                    return false;
                }
            }
        }
        pos = r.next;
        progress.at(pos - dataBase);
    }
    return true;
}

}  // namespace corvex
