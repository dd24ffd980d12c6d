// Any bytes as a CVX archive, read in memory: the header, the entries and every member's
// blocks must end in an archive error or in data, never in a crash, a huge allocation or a read
// outside the bytes. Every fourth input is also appended to through the writer (in a memory
// file), which must fail cleanly or leave an archive whose new member reads back.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/ArchiveReader.h"
#include "shell/Archiver.h"

using namespace corvex;

namespace {

// A file in memory, kept for the whole run: no file on the disk per execution.
struct TMemoryFile {
    explicit TMemoryFile(const char* name) : fd(::memfd_create(name, MFD_CLOEXEC)) {}
    void set(const void* data, std::size_t size) const {
        if (::ftruncate(fd, 0) != 0) __builtin_trap();
        if (size && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) __builtin_trap();
    }
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd); }
    int fd;
};

void readEverything(std::string_view bytes) {
    const TMemorySource source(bytes);
    try {
        TArchiveReader reader(source, "doc.cvx");
        for (const TArchiveMember& m : reader.members()) {
            try {
                std::size_t total = 0;
                reader.readMember(m, [&](const std::uint8_t*, std::size_t n) { total += n; });
                if (total != static_cast<std::size_t>(m.entry.plainSize) &&
                    !(m.entry.flags & archive::kEntryFolder))
                    __builtin_trap();
                (void)reader.memberBytes(m, 4096);
            } catch (const EArchiver&) {
            }
            try {
                // One buffer for the whole run: a block's worth of fresh memory per execution
                // cost more than the rest of it.
                static std::vector<std::uint8_t> block;
                const auto blockSize = static_cast<std::size_t>(reader.header().blockSize);
                if (block.size() < blockSize) block.resize(blockSize);
                for (std::int64_t head : reader.blockHeads(m))
                    reader.readBlock(head, m.dataOffset + m.entry.storedInSegment, block.data());
            } catch (const EArchiver&) {
            }
        }
    } catch (const EArchiver&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    readEverything(bytes);
    if (size == 0 || data[0] % 4 != 0) return 0;

    static const TMemoryFile doc("doc.cvx");
    static const TMemoryFile member("member.txt");
    static const bool memberWritten = [] {
        const char text[] = "a small member that is added to the archive";
        member.set(text, sizeof text - 1);
        return true;
    }();
    (void)memberWritten;
    doc.set(data, size);
    std::int64_t oldEnd = 0;
    bool appended = false;
    try {
        TArchiver a;
        a.setDurable(false);
        a.open(doc.path(), TArchiver::TOpenMode::OpenExisting);
        oldEnd = a.header().endOffset;
        a.addFile(member.path());
        appended = true;
    } catch (const EArchiver&) {
    }
    if (!appended) return 0;
    // The archive now ends with the new member where it ended before, and it reads back whole
    // (damage before it stays as it was).
    std::string after(static_cast<std::size_t>(::lseek(doc.fd, 0, SEEK_END)), '\0');
    if (::pread(doc.fd, after.data(), after.size(), 0) != static_cast<ssize_t>(after.size()))
        __builtin_trap();
    const TMemorySource source(after);
    TArchiveReader reader(source, "doc.cvx");
    const auto added = reader.entryAt(oldEnd);
    if (added.next != reader.header().endOffset) __builtin_trap();
    if (reader.memberBytes(added.member, 4096) != "a small member that is added to the archive")
        __builtin_trap();
    return 0;
}
