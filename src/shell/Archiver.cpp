#include "shell/Archiver.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <exception>
#include <memory>
#include <random>
#include <thread>
#include <utility>

#include "common/CorpusText.h"
#include "common/Prompter.h"
#include "shell/ArchiveReader.h"

namespace corvex {

using namespace archive;
namespace fs = std::filesystem;

namespace {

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
    return libdeflate_crc32(0, data, n);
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

// Packs the blocks of a member: each block is compressed alone (a deflate stream of its own),
// so a round of blocks read together is compressed on every core at once and written in order;
// the bytes are those of packing them one by one.
class TBlockPacker {
  public:
    static constexpr std::size_t kBlocksPerLane = 4;

    TBlockPacker(std::size_t blockSize, std::size_t cap, bool compressed)
        : m_blockSize(blockSize),
          m_cap(cap),
          m_compressed(compressed),
          m_lanes(compressed ? std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 8)
                             : 1) {
        // Buffers and compressors are made as they are first needed: a small member takes one.
        m_deflaters.resize(m_lanes);
        m_blocks.resize(m_lanes * kBlocksPerLane);
    }

    // Reads the next round of blocks from `fd` (fewer at the file's end, none after it).
    std::size_t read(int fd, const fs::path& file) {
        m_count = 0;
        while (m_count < m_blocks.size()) {
            TBlock& b = m_blocks[m_count];
            if (b.plain.size() < m_blockSize) b.plain.resize(m_blockSize);
            b.size = readSome(fd, b.plain.data(), m_blockSize, file);
            if (b.size == 0) break;
            ++m_count;
            if (b.size < m_blockSize) break;  // the file's end
        }
        return m_count;
    }

    // Packs the blocks read: [length][CRC] and the stored bytes, compressed when that is
    // shorter. The lanes beyond the first run on threads of their own.
    void pack() {
        const unsigned lanes =
            static_cast<unsigned>(std::min<std::size_t>(m_lanes, (m_count + 1) / 2));
        if (lanes <= 1) {
            packLane(0, 1);
            return;
        }
        std::vector<std::thread> threads;
        std::vector<std::exception_ptr> errors(lanes);
        for (unsigned lane = 1; lane < lanes; ++lane)
            threads.emplace_back([this, lane, lanes, &errors] {
                try {
                    packLane(lane, lanes);
                } catch (...) {
                    errors[lane] = std::current_exception();
                }
            });
        try {
            packLane(0, lanes);
        } catch (...) {
            errors[0] = std::current_exception();
        }
        for (auto& t : threads)
            t.join();
        for (const auto& e : errors)
            if (e) std::rethrow_exception(e);
    }

    std::size_t count() const { return m_count; }
    std::size_t plainSize(std::size_t i) const { return m_blocks[i].size; }
    const std::uint8_t* stored(std::size_t i) const { return m_blocks[i].packed.data(); }
    std::size_t storedSize(std::size_t i) const { return m_blocks[i].storedSize; }

  private:
    struct TBlock {
        std::vector<std::uint8_t> plain, packed;
        std::size_t size = 0;        // plain bytes
        std::size_t storedSize = 0;  // head and stored bytes
    };

    void packLane(unsigned lane, unsigned lanes) {
        if (m_compressed && !m_deflaters[lane]) m_deflaters[lane] = std::make_unique<TDeflater>();
        for (std::size_t i = lane; i < m_count; i += lanes) {
            TBlock& b = m_blocks[i];
            if (b.packed.size() < kBlockHeadSize + m_cap) b.packed.resize(kBlockHeadSize + m_cap);
            std::uint8_t* out = b.packed.data() + kBlockHeadSize;
            std::size_t len = 0;
            if (m_compressed) len = m_deflaters[lane]->compress(b.plain.data(), b.size, out, m_cap);
            std::int32_t L;
            if (len > 0 && len < b.size) {
                L = static_cast<std::int32_t>(len);
            } else {
                std::memcpy(out, b.plain.data(), b.size);
                len = b.size;
                L = -static_cast<std::int32_t>(b.size);
            }
            putInt32(b.packed.data(), L);
            putInt32(b.packed.data() + 4, static_cast<std::int32_t>(crcOf(out, len)));
            b.storedSize = kBlockHeadSize + len;
        }
    }

    const std::size_t m_blockSize;
    const std::size_t m_cap;
    const bool m_compressed;
    const unsigned m_lanes;
    std::vector<std::unique_ptr<TDeflater>> m_deflaters;
    std::vector<TBlock> m_blocks;
    std::size_t m_count = 0;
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

// A file in the destination folder that takes a member's data until it is complete; only then
// does it replace a file of the member's name, so a failing member leaves the earlier copy.
// Waits for a lock on the open file. False when the path no longer names the file that was
// locked (another save put a new archive there meanwhile): the caller opens the path again.
bool lockFile(int fd, const fs::path& path, int how, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, how | LOCK_NB) == 0) break;
        if (errno == EINTR) continue;
        // A file system without locks: the file is used as it is.
        if (errno != EWOULDBLOCK) return true;
        if (std::chrono::steady_clock::now() >= deadline) throw EArchiver::inUse(path.string());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    struct stat held {
    }, now{};
    if (::fstat(fd, &held) != 0) return true;
    return ::stat(path.c_str(), &now) == 0 && now.st_ino == held.st_ino &&
           now.st_dev == held.st_dev;
}

// Where a new archive for the path is put: the file a symbolic link names, or the path.
fs::path destinationOf(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_symlink(path, ec)) return path;
    fs::path target = fs::weakly_canonical(path, ec);
    return ec ? path : target;
}

fs::path folderOf(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// A hidden name beside the path that no file has yet.
fs::path freeNameBeside(const fs::path& path) {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path p = folderOf(path) / ("." + path.filename().string() + ".saving-" +
                                       std::to_string(rd() % 100000000));
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 && errno == ENOENT) return p;
    }
    throw EArchiver::canNotCreate(path.string());
}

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
    // Read by characters: a trail byte may be 0x5C and is no separator.
    std::size_t start = 0;
    for (std::size_t i = 0; i < storedName.size();
         i += charLength(storedName, i, TTextEncoding::ShiftJIS)) {
        const char c = storedName[i];
        if (c == '\\' || c == '/') start = i + 1;
    }
    std::string name = storedName.substr(start);
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos)
        return {};
    return name;
}

struct TArchiver::TImpl {
    TFd fd;       // the archive read and written
    TFd oldFile;  // Replace: the file at the path, locked until the new archive is in place
    bool writable = false;
    bool exclusive = false;  // fd holds the exclusive lock
    bool pending = false;    // a new archive not yet at the path
    bool unnamed = false;    // pending as an unnamed file (O_TMPFILE), else under tempName
    bool replace = false;    // publishing replaces the file at the path
    fs::path tempName;
    mode_t oldMode = 0;
    bool hasOldMode = false;
    std::int64_t fileSize = 0;
    std::unique_ptr<TFileSource> source;
    std::unique_ptr<TArchiveReader> reader;

    ~TImpl() {
        if (pending && !unnamed && !tempName.empty()) {
            fd.reset();
            ::unlink(tempName.c_str());
        }
    }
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
    if (mode == TOpenMode::Replace) {
        impl->replace = true;
        // Whoever saves to the old file meanwhile waits for this save; the lock goes with the
        // old file when the new one takes its place.
        for (int attempt = 0; attempt < 100; ++attempt) {
            TFd old(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
            if (!old) break;
            if (lockFile(old.get(), path, LOCK_EX, m_lockWait)) {
                struct stat st {};
                if (::fstat(old.get(), &st) == 0) {
                    impl->oldMode = st.st_mode & 07777;
                    impl->hasOldMode = true;
                }
                impl->oldFile = std::move(old);
                break;
            }
        }
        startNew(*impl);
    } else {
        openExisting(*impl, mode);
    }
    m_impl = std::move(impl);
}

void TArchiver::openExisting(TImpl& impl, TOpenMode mode) {
    const std::string shown = m_path.string();
    for (int attempt = 0;; ++attempt) {
        if (attempt == 100) throw EArchiver::inUse(shown);
        impl.fd = TFd(::open(m_path.c_str(), O_RDWR | O_CLOEXEC));
        impl.writable = static_cast<bool>(impl.fd);
        if (!impl.fd && (errno == EACCES || errno == EROFS || errno == EPERM))
            impl.fd = TFd(::open(m_path.c_str(), O_RDONLY | O_CLOEXEC));
        if (!impl.fd) {
            if ((errno != ENOENT && errno != ENOTDIR) || mode == TOpenMode::OpenExisting)
                throw EArchiver::canNotOpen(shown);
            startNew(impl);
            return;
        }
        struct stat st {};
        if (::fstat(impl.fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
            throw EArchiver::canNotOpen(shown);
        // A save holds its file from the first look at the header to the last write.
        impl.exclusive = mode == TOpenMode::OpenOrCreate && impl.writable;
        if (lockFile(impl.fd.get(), m_path, impl.exclusive ? LOCK_EX : LOCK_SH, m_lockWait)) break;
    }
    impl.source = std::make_unique<TFileSource>(impl.fd.get());
    impl.fileSize = impl.source->size();
    m_header = readArchiveHeader(*impl.source, shown);
}

void TArchiver::startNew(TImpl& impl) {
    const fs::path dest = destinationOf(m_path);
    const std::string shown = m_path.string();
    // An unnamed file leaves nothing behind if the process ends before it is complete.
    impl.fd = TFd(::open(folderOf(dest).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
    impl.unnamed = static_cast<bool>(impl.fd);
    if (!impl.fd) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            throw EArchiver::canNotCreate(shown);
        impl.tempName = freeNameBeside(dest);
        impl.fd = TFd(::open(impl.tempName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!impl.fd) throw EArchiver::canNotCreate(shown);
    }
    impl.pending = true;
    impl.writable = true;
    impl.exclusive = true;
    ::flock(impl.fd.get(), LOCK_EX | LOCK_NB);  // nobody else can see the file yet
    if (impl.hasOldMode) ::fchmod(impl.fd.get(), impl.oldMode);
    THeader h;
    h.archiveId = newArchiveId();
    std::uint8_t buf[kHeaderSize];
    encodeHeader(h, buf);
    writeAt(impl.fd.get(), buf, kHeaderSize, 0, m_path);
    impl.fileSize = kHeaderSize;
    m_header = h;
}

bool TArchiver::publish(TImpl& impl) {
    const fs::path dest = destinationOf(m_path);
    const std::string shown = m_path.string();
    if (m_durable && ::fsync(impl.fd.get()) != 0)
        throw EArchiver("Can not write " + shown + ": " + errnoText());
    fs::path named = impl.tempName;
    if (impl.unnamed) {
        const std::string self = "/proc/self/fd/" + std::to_string(impl.fd.get());
        if (!impl.replace) {
            // Linking fails when a file appeared at the path meanwhile: never over it unasked.
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, dest.c_str(), AT_SYMLINK_FOLLOW) != 0) {
                if (errno == EEXIST) return false;
                throw EArchiver::canNotCreate(shown);
            }
        } else {
            named = freeNameBeside(dest);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) != 0)
                throw EArchiver::canNotCreate(shown);
        }
    } else if (!impl.replace) {
        if (::link(named.c_str(), dest.c_str()) != 0) {
            if (errno == EEXIST) return false;
            throw EArchiver::canNotCreate(shown);
        }
        ::unlink(named.c_str());
        named.clear();
    }
    if (!named.empty() && ::rename(named.c_str(), dest.c_str()) != 0) {
        const int err = errno;
        ::unlink(named.c_str());
        throw EArchiver("Can not create " + shown + ": " + std::strerror(err),
                        EArchiver::TKind::CanNotCreate);
    }
    impl.pending = false;
    impl.tempName.clear();
    if (m_durable) {
        TFd folder(::open(folderOf(dest).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder) ::fsync(folder.get());
    }
    impl.oldFile.reset();  // the old file's waiters find the new one at the path
    return true;
}

void TArchiver::takeExclusive(TImpl& im) {
    if (im.exclusive) return;
    if (!lockFile(im.fd.get(), m_path, LOCK_EX, m_lockWait))
        throw EArchiver::inUse(m_path.string());
    im.exclusive = true;
    // Another save may have added members while the lock was shared.
    TFileSource fresh(im.fd.get());
    im.fileSize = fresh.size();
    m_header = readArchiveHeader(fresh, m_path.string());
}

TArchiveReader& TArchiver::reader() {
    if (!isOpen()) throw EArchiver::canNotOpen(m_path.string());
    TImpl& im = *m_impl;
    im.reader.reset();
    im.source = std::make_unique<TFileSource>(im.fd.get());
    im.fileSize = im.source->size();
    im.reader = std::make_unique<TArchiveReader>(*im.source, m_path.string());
    m_header = im.reader->header();
    return *im.reader;
}

void TArchiver::addFile(const fs::path& file) {
    addFiles({file});
}

void TArchiver::addFiles(const std::vector<fs::path>& files) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (addOnce(files)) return;
        // Another save made the document while this one wrote a new archive: both saves go
        // into it, one after the other, as two saves of one document do.
        open(m_path, TOpenMode::OpenOrCreate);
    }
    throw EArchiver::inUse(m_path.string());
}

bool TArchiver::addOnce(const std::vector<fs::path>& files) {
    if (!isOpen()) throw EArchiver::canNotOpen(m_path.string());
    TImpl& im = *m_impl;
    if (!im.writable || (m_header.flags & kReadOnly)) throw EArchiver::readOnly();
    takeExclusive(im);
    im.reader.reset();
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
    bool wrote = false;

    try {
        TBlockPacker packer(blockSize, cap, (h.flags & kCompressed) != 0);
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

            while (packer.read(in.get(), file) > 0) {
                packer.pack();
                for (std::size_t i = 0; i < packer.count(); ++i) {
                    const std::size_t blockLen = packer.storedSize(i);
                    if (cur + static_cast<std::int64_t>(blockLen) > kMaxOffset)
                        throw EArchiver::tooLarge();
                    writeAt(fd, packer.stored(i), blockLen, cur, m_path);
                    cur += static_cast<std::int64_t>(blockLen);
                    plainTotal += static_cast<std::int64_t>(packer.plainSize(i));
                    storedTotal += static_cast<std::int64_t>(blockLen);
                    if (plainTotal > kMaxOffset) throw EArchiver::tooLarge();
                }
                progress.at(plainTotal);
            }

            // The entry now describes what was really read (a file may change while it is read).
            e.plainSize = e.plainInSegment = static_cast<std::int32_t>(plainTotal);
            e.storedSize = e.storedInSegment = static_cast<std::int32_t>(storedTotal);
            e.flags = kEntryFile | kEntryComplete;
            head = encodeEntry(e);
            writeAt(fd, head.data(), head.size(), pos, m_path);
            for (TTotals* t : {&h.archiveTotals, &h.segmentTotals}) {
                // The counts come from the file: a made-up one may already be at the limit.
                if (t->fileCount < INT32_MAX) t->fileCount += 1;
                t->plainBytes += static_cast<double>(plainTotal);
                t->storedBytes += static_cast<double>(storedTotal);
            }
            h.endOffset = static_cast<std::int32_t>(cur);
            pos = cur;
            progress.at(st.st_size);
        }
        if (wrote) {
            if (m_durable && !im.pending && ::fdatasync(fd) != 0)
                throw EArchiver("Can not write " + m_path.string() + ": " + errnoText());
            if (im.fileSize > h.endOffset && ::ftruncate(fd, h.endOffset) != 0)
                throw EArchiver("Can not write " + m_path.string() + ": " + errnoText());
            std::uint8_t buf[kHeaderSize];
            encodeHeader(h, buf);
            writeAt(fd, buf, kHeaderSize, 0, m_path);
            if (m_durable && !im.pending && ::fdatasync(fd) != 0)
                throw EArchiver("Can not write " + m_path.string() + ": " + errnoText());
        }
        // A new archive appears at its path only now that it is complete.
        if (im.pending && !publish(im)) return false;
    } catch (...) {
        // The header still describes the old members; drop whatever was written behind them.
        if (wrote && ::ftruncate(fd, oldEnd) == 0) im.fileSize = oldEnd;
        if (im.pending) close();  // a new archive that failed is never seen
        throw;
    }
    if (!wrote) return true;
    m_header = h;
    im.fileSize = h.endOffset;
    return true;
}

void TArchiver::replaceNewest(const fs::path& file, const TMovable& movable) {
    if (!isOpen()) throw EArchiver::canNotOpen(m_path.string());
    TImpl& im = *m_impl;
    if (im.pending || !im.writable || (m_header.flags & kReadOnly)) return addFiles({file});
    takeExclusive(im);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return;  // as addFile: nothing to add

    // The members in order, with where each begins and ends.
    struct TPlace {
        TArchiveMember member;
        std::int64_t start = 0, next = 0;
    };
    std::vector<TPlace> places;
    {
        TArchiveReader& r = reader();
        if (r.truncated()) throw EArchiver::truncatedMember(m_path.string());
        for (std::int64_t pos = r.dataStart(); pos < r.end();) {
            const TArchiveReader::TEntryAt at = r.entryAt(pos);
            places.push_back({at.member, pos, at.next});
            pos = at.next;
        }
    }
    const std::string name = file.filename().string();
    std::size_t old = places.size();
    for (std::size_t i = places.size(); i-- > 0;)
        if (places[i].member.entry.name == name) {
            old = i;
            break;
        }
    bool tailMovable = old < places.size();
    for (std::size_t i = old + 1; tailMovable && i < places.size(); ++i)
        tailMovable = movable && movable(places[i].member.entry.name);
    if (!tailMovable) return addFiles({file});
    im.reader.reset();

    const int fd = im.fd.get();
    const std::int64_t start = places[old].start;
    // Without the old member and everything after it: an archive that is whole at every step.
    THeader without = m_header;
    THeader moved;  // `without` and the members moved up
    without.endOffset = static_cast<std::int32_t>(start);
    for (std::size_t i = old; i < places.size(); ++i) {
        const TEntry& e = places[i].member.entry;
        for (TTotals* t : {&without.archiveTotals, &without.segmentTotals}) {
            t->fileCount = std::max(0, t->fileCount - 1);
            t->plainBytes = std::max(0.0, t->plainBytes - e.plainSize);
            t->storedBytes = std::max(0.0, t->storedBytes - e.storedSize);
        }
    }
    moved = without;
    std::uint8_t head[kHeaderSize];
    encodeHeader(without, head);
    writeAt(fd, head, kHeaderSize, 0, m_path);
    if (m_durable && ::fdatasync(fd) != 0)
        throw EArchiver("Can not write " + m_path.string() + ": " + errnoText());
    m_header = without;

    // The members after the old one move up by its length, each entry naming its new offset.
    std::vector<std::uint8_t> buffer(std::size_t{1} << 20);
    std::int64_t to = start;
    for (std::size_t i = old + 1; i < places.size(); ++i) {
        TEntry e = places[i].member.entry;
        e.entryOffset = static_cast<std::int32_t>(to);
        const std::string entry = encodeEntry(e);
        writeAt(fd, entry.data(), entry.size(), to, m_path);
        std::int64_t from = places[i].member.dataOffset;
        std::int64_t at = to + static_cast<std::int64_t>(entry.size());
        while (from < places[i].next) {
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(
                places[i].next - from, static_cast<std::int64_t>(buffer.size())));
            const ssize_t got = ::pread(fd, buffer.data(), n, from);
            if (got <= 0) throw EArchiver("Can not read " + m_path.string() + ": " + errnoText());
            writeAt(fd, buffer.data(), static_cast<std::size_t>(got), at, m_path);
            from += got;
            at += got;
        }
        to = at;
        for (TTotals* t : {&moved.archiveTotals, &moved.segmentTotals}) {
            if (t->fileCount < INT32_MAX) t->fileCount += 1;
            t->plainBytes += e.plainSize;
            t->storedBytes += e.storedSize;
        }
    }
    moved.endOffset = static_cast<std::int32_t>(to);
    // The file is added behind them as any member is; its header takes the moved ones in too.
    m_header = moved;
    addFiles({file});
}

std::vector<TArchiveMember> TArchiver::members() {
    return reader().members();
}

bool TArchiver::extractAll(const fs::path& folder) {
    // The header is read again: the file may have changed since it was opened.
    TArchiveReader& r = reader();
    m_failedMember.clear();
    const std::int64_t dataBase = r.dataStart();
    const std::int64_t end = r.end();
    TPercent progress(m_progress, end - dataBase);
    progress.at(0);
    bool yesToAll = false;

    for (std::int64_t pos = dataBase; pos < end;) {
        const TArchiveReader::TEntryAt at = r.entryAt(pos);
        const TEntry& e = at.member.entry;
        try {
            const std::string name = memberFileName(e.name);
            if (name.empty()) throw EArchiver::damaged();
            if (e.flags & kEntryEncrypted) throw EArchiver::unsupported();
            if (!(e.flags & kEntryFolder) && (!m_filter || m_filter(e))) {
                TPartFile part(folder);
                std::int64_t done = 0;
                r.readMember(at.member, [&](const std::uint8_t* p, std::size_t n) {
                    writeAll(part.fd(), p, n, folder / name);
                    done += static_cast<std::int64_t>(n);
                    if (e.plainSize > 0)
                        progress.at(at.member.dataOffset - dataBase +
                                    done * e.storedInSegment / e.plainSize);
                });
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
            m_failedMember = e.name;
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
        pos = at.next;
        progress.at(pos - dataBase);
    }
    return true;
}

}  // namespace corvex
