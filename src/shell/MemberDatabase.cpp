/*
 * Lets SQLite open a table stored as an archive member, read-only, by registering its own VFS
 * whose reads are served from the member's blocks. These blocks are inflated through the archive
 * reader into a small least-recently-used cache. The constructor fills a TImage, registers it in a
 * process-wide map under a unique name, and opens "file:<name>?immutable=1" on that VFS. The VFS's
 * open looks the name up and its read copies bytes through TImage::read. Archive errors are stored
 * in the image for readError and reported to SQLite as I/O errors.
 */
#include "shell/MemberDatabase.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "search/HitTable.h"

namespace corvex {

namespace {

constexpr const char* kVfsName = "corvex-member";
// Blocks kept inflated: SQLite reads the first page again and again, and pages near each other.
constexpr std::size_t kCachedBlocks = 4;

}  // namespace

// heads holds each block's start as reader.blockHeads gives it; dataEnd bounds every block read.
// clock numbers the uses so the least recent slot can be found.
struct TMemberDatabase::TImage {
    TArchiveReader* reader = nullptr;
    std::int64_t plainSize = 0;
    std::int64_t blockSize = 0;
    std::int64_t dataEnd = 0;
    std::vector<std::int64_t> heads;
    struct TSlot {
        std::int64_t block = -1;
        std::uint64_t lastUse = 0;
        std::size_t length = 0;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<TSlot> slots;
    std::uint64_t clock = 0;
    std::optional<EArchiver> error;

    // Slots never used have lastUse 0, so they are filled before any slot is evicted. The block
    // number is cleared before reading, so a throwing readBlock or length check leaves no slot
    // claiming bytes that were half overwritten.
    const TSlot& block(std::int64_t k) {
        TSlot* slot = nullptr;
        for (TSlot& s : slots)
            if (s.block == k) slot = &s;
        if (!slot) {
            slot = &*std::min_element(
                slots.begin(), slots.end(),
                [](const TSlot& a, const TSlot& b) { return a.lastUse < b.lastUse; });
            slot->block = -1;
            slot->bytes.resize(static_cast<std::size_t>(blockSize));
            slot->length =
                reader->readBlock(heads[static_cast<std::size_t>(k)], dataEnd, slot->bytes.data());
            // Only the last block may be short: the page offsets depend on it.
            const std::int64_t expected =
                std::min<std::int64_t>(blockSize, plainSize - k * blockSize);
            // For example, with plainSize 10000 and blockSize 4096, block 2 must hold min(4096,
            // 10000 - 8192) = 1808 bytes.
            if (static_cast<std::int64_t>(slot->length) != expected) throw EArchiver::damaged();
            slot->block = k;
        }
        slot->lastUse = ++clock;
        return *slot;
    }

    // Copies plain bytes [offset, offset + n); false when the member ends before.
    bool read(std::uint8_t* out, std::int64_t n, std::int64_t offset) {
        while (n > 0) {
            if (offset >= plainSize) return false;
            const std::int64_t k = offset / blockSize;
            const TSlot& s = block(k);
            const std::int64_t in = offset - k * blockSize;
            // block has checked that length equals the expected size, so take never passes the
            // bytes actually inflated.
            const std::int64_t take =
                std::min<std::int64_t>(n, static_cast<std::int64_t>(s.length) - in);
            std::memcpy(out, s.bytes.data() + in, static_cast<std::size_t>(take));
            out += take;
            n -= take;
            offset += take;
        }
        return true;
    }
};

namespace {

// The images SQLite may open, by the name given to sqlite3_open.
std::mutex& registryMutex() {
    // Every access to registry(), from the constructor, the destructor and the VFS's open, holds
    // this mutex.
    static std::mutex m;
    return m;
}
std::map<std::string, TMemberDatabase::TImage*>& registry() {
    static std::map<std::string, TMemberDatabase::TImage*> r;
    return r;
}

}  // namespace

// The file system's functions, with access to TImage.
struct TMemberVfs {
    // SQLite allocates szOsFile bytes and passes them as a sqlite3_file*; base comes first so the
    // cast to TFile is valid.
    struct TFile {
        sqlite3_file base;
        TMemberDatabase::TImage* image;
    };

    static int close(sqlite3_file*) { return SQLITE_OK; }
    // Bytes past plainSize are zero-filled and reported as SQLITE_IOERR_SHORT_READ, as SQLite
    // requires. For example, offset 9000 and amount 4096 on 10000 bytes copy 1000 bytes and zero
    // 3096. No exception crosses into SQLite.
    static int read(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
        auto* image = reinterpret_cast<TFile*>(f)->image;
        auto* out = static_cast<std::uint8_t*>(buf);
        try {
            if (offset < 0) return SQLITE_IOERR_READ;
            const std::int64_t avail =
                std::clamp<std::int64_t>(image->plainSize - offset, 0, amount);
            if (avail > 0 && !image->read(out, avail, offset)) return SQLITE_IOERR_READ;
            if (avail < amount) {
                std::memset(out + avail, 0, static_cast<std::size_t>(amount - avail));
                return SQLITE_IOERR_SHORT_READ;
            }
            return SQLITE_OK;
        } catch (const EArchiver& e) {
            image->error = e;
            return SQLITE_IOERR_READ;
        } catch (...) {
            return SQLITE_IOERR_NOMEM;
        }
    }
    static int write(sqlite3_file*, const void*, int, sqlite3_int64) { return SQLITE_READONLY; }
    static int truncate(sqlite3_file*, sqlite3_int64) { return SQLITE_READONLY; }
    static int sync(sqlite3_file*, int) { return SQLITE_OK; }
    static int fileSize(sqlite3_file* f, sqlite3_int64* size) {
        *size = reinterpret_cast<TFile*>(f)->image->plainSize;
        return SQLITE_OK;
    }
    static int lock(sqlite3_file*, int) { return SQLITE_OK; }
    static int checkReservedLock(sqlite3_file*, int* out) {
        *out = 0;
        return SQLITE_OK;
    }
    static int fileControl(sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; }
    static int sectorSize(sqlite3_file*) { return 4096; }
    static int deviceCharacteristics(sqlite3_file*) { return SQLITE_IOCAP_IMMUTABLE; }

    // iVersion 1 keeps SQLite from calling the shared-memory and mmap methods, which are left
    // null.
    static const sqlite3_io_methods* methods() {
        static const sqlite3_io_methods m = [] {
            sqlite3_io_methods io{};
            io.iVersion = 1;
            io.xClose = &close;
            io.xRead = &read;
            io.xWrite = &write;
            io.xTruncate = &truncate;
            io.xSync = &sync;
            io.xFileSize = &fileSize;
            io.xLock = &lock;
            io.xUnlock = &lock;
            io.xCheckReservedLock = &checkReservedLock;
            io.xFileControl = &fileControl;
            io.xSectorSize = &sectorSize;
            io.xDeviceCharacteristics = &deviceCharacteristics;
            return io;
        }();
        return &m;
    }

    // pAppData holds the default VFS found at registration; randomness, sleep and time are
    // delegated to it.
    static sqlite3_vfs* base(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

    // Only main database files are served, so a journal or temporary file fails to open. A null
    // pMethods tells SQLite not to call xClose after a failed open.
    static int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
        f->pMethods = nullptr;
        if (!name || !(flags & SQLITE_OPEN_MAIN_DB)) return SQLITE_CANTOPEN;
        std::lock_guard lockRegistry(registryMutex());
        const auto it = registry().find(name);
        if (it == registry().end()) return SQLITE_CANTOPEN;
        reinterpret_cast<TFile*>(f)->image = it->second;
        f->pMethods = methods();
        if (outFlags) *outFlags = SQLITE_OPEN_READONLY;
        return SQLITE_OK;
    }
    static int remove(sqlite3_vfs*, const char*, int) { return SQLITE_IOERR_DELETE; }
    // Because nothing else exists, SQLite finds no hot journal to roll back.
    static int access(sqlite3_vfs*, const char*, int, int* out) {
        *out = 0;  // no journal, no WAL: nothing beside the member exists
        return SQLITE_OK;
    }
    // The name is returned unchanged, so open receives the same name the registry holds. n counts
    // the NUL, so a name of length n or more would not fit.
    static int fullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
        if (static_cast<int>(std::strlen(name)) >= n) return SQLITE_CANTOPEN;
        std::strcpy(out, name);
        return SQLITE_OK;
    }
    static int randomness(sqlite3_vfs* v, int n, char* out) {
        return base(v)->xRandomness(base(v), n, out);
    }
    static int sleep(sqlite3_vfs* v, int micro) { return base(v)->xSleep(base(v), micro); }
    static int currentTime(sqlite3_vfs* v, double* out) {
        return base(v)->xCurrentTime(base(v), out);
    }
    static int lastError(sqlite3_vfs*, int, char*) { return 0; }
    static int currentTimeInt64(sqlite3_vfs* v, sqlite3_int64* out) {
        return base(v)->xCurrentTimeInt64(base(v), out);
    }

    // The VFS is registered as non-default (0), so other connections keep the default VFS. The
    // static vfs outlives every connection.
    static void registerOnce() {
        static std::once_flag once;
        std::call_once(once, [] {
            static sqlite3_vfs vfs{};
            sqlite3_vfs* dflt = sqlite3_vfs_find(nullptr);
            vfs.iVersion = 2;
            vfs.szOsFile = sizeof(TFile);
            vfs.mxPathname = 256;
            vfs.zName = kVfsName;
            vfs.pAppData = dflt;
            vfs.xOpen = &open;
            vfs.xDelete = &remove;
            vfs.xAccess = &access;
            vfs.xFullPathname = &fullPathname;
            vfs.xRandomness = &randomness;
            vfs.xSleep = &sleep;
            vfs.xCurrentTime = &currentTime;
            vfs.xGetLastError = &lastError;
            vfs.xCurrentTimeInt64 = &currentTimeInt64;
            sqlite3_vfs_register(&vfs, 0);
        });
    }
};

// Folder entries are rejected, and a negative storedInSegment counts as 0. The counter gives each
// object its own name and image, even for the same member. The image is registered before open
// because SQLite's xOpen looks it up, and the name is erased again if opening or hardening throws.
TMemberDatabase::TMemberDatabase(TArchiveReader& reader, const TArchiveMember& member)
    : m_image(std::make_unique<TImage>()) {
    TMemberVfs::registerOnce();
    TImage& im = *m_image;
    im.reader = &reader;
    im.plainSize = member.entry.plainSize;
    im.blockSize = reader.header().blockSize;
    im.dataEnd = member.dataOffset + std::max<std::int32_t>(0, member.entry.storedInSegment);
    if (member.entry.flags & archive::kEntryFolder) throw EArchiver::damaged();
    im.heads = reader.blockHeads(member);
    im.slots.resize(kCachedBlocks);

    static std::atomic<std::uint64_t> counter{0};
    const std::string name = "member-" + std::to_string(++counter);
    {
        std::lock_guard lock(registryMutex());
        registry()[name] = &im;
    }
    try {
        m_db.open("file:" + name + "?immutable=1", TSqliteDb::TOpen::ReadOnly, kVfsName);
        m_db.harden();
        m_db.setTimeBudget(kTableReadBudget);
    } catch (...) {
        std::lock_guard lock(registryMutex());
        registry().erase(name);
        throw;
    }
    // SQLite keeps the name only while it opens the file; the image stays registered under it
    // until this object goes, in case the connection opens the file again.
    m_name = name;
}

TMemberDatabase::~TMemberDatabase() {
    // The connection is closed before the name is erased, so xOpen or xRead never reaches an image
    // that is gone.
    m_db.close();
    std::lock_guard lock(registryMutex());
    registry().erase(m_name);
}

// Holds the last archive error a read met; later reads that succeed do not clear it.
const std::optional<EArchiver>& TMemberDatabase::readError() const {
    return m_image->error;
}

}  // namespace corvex
