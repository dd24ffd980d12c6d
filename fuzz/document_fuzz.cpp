// A whole document opened as the command line opens it, in memory: the archive, every member,
// file.inf, and the hit and file tables checked and read row by row, each row drawn as the grid
// draws it. Any input must end in EDamagedDocument or in rows whose values lie within their
// fields.
//
// An input that begins with the archive signature is the document. Any other input is the
// image of Result.dat, packed here into a document with a sound FileInfo.dat and file.inf, so
// that the table checks see what the fuzzer makes of the table itself (a block with a wrong
// CRC would stop it at the archive).
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include <zlib.h>

#include "concordance/LineDrawing.h"
#include "search/HitTable.h"
#include "shell/ArchiveFormat.h"
#include "shell/ArchiveReader.h"
#include "shell/DocumentCheck.h"
#include "shell/TreeStream.h"

using namespace corvex;
using namespace corvex::archive;

namespace {

// The members written the simple way: one stored block per 65536 bytes, CRCs right.
class TArchiveBuilder {
  public:
    TArchiveBuilder() : m_bytes(kHeaderSize, '\0') {}
    void add(const std::string& name, std::string_view data) {
        TEntry e;
        e.name = name;
        e.entryOffset = static_cast<std::int32_t>(m_bytes.size());
        e.flags = kEntryFile | kEntryComplete;
        e.plainSize = e.plainInSegment = static_cast<std::int32_t>(data.size());
        std::string blocks;
        for (std::size_t at = 0; at < data.size(); at += kBlockSize) {
            const std::string_view part = data.substr(at, kBlockSize);
            std::uint8_t head[8];
            putInt32(head, -static_cast<std::int32_t>(part.size()));
            putInt32(head + 4, static_cast<std::int32_t>(
                                   ::crc32(0L, reinterpret_cast<const Bytef*>(part.data()),
                                           static_cast<uInt>(part.size()))));
            blocks.append(reinterpret_cast<const char*>(head), 8);
            blocks.append(part);
        }
        e.storedSize = e.storedInSegment = static_cast<std::int32_t>(blocks.size());
        m_bytes += encodeEntry(e) + blocks;
        ++m_count;
    }
    std::string finish() {
        THeader h;
        h.endOffset = static_cast<std::int32_t>(m_bytes.size());
        h.archiveTotals.fileCount = h.segmentTotals.fileCount = m_count;
        encodeHeader(h, reinterpret_cast<std::uint8_t*>(m_bytes.data()));
        return m_bytes;
    }

  private:
    std::string m_bytes;
    std::int32_t m_count = 0;
};

// The file.inf of every packed table image: an empty tree, which reads.
const std::string& emptyInfo() {
    static const std::string info = TTreeStream::write(TTree{});
    return info;
}

void readRows(TSqliteDb& db) {
    auto s = db.prepare("SELECT " + [] {
        std::string f;
        for (const auto& n : THitTable::fieldNames())
            f += (f.empty() ? "" : ", ") + n;
        return f;
    }() + " FROM Result LIMIT 200");
    const std::array<TSortKey, 3> keys = {TSortKey::Collocate1R, TSortKey::Collocate2L,
                                          TSortKey::Collocate5R};
    while (s.step()) {
        const THitRow r = THitTable::readRow(s);
        if (r.concordanceLine.size() > THitTable::kConcordanceLineSize) __builtin_trap();
        if (r.id < 1 || r.id > INT32_MAX) __builtin_trap();
        for (int p : {10, 55, 100}) {
            const TLineDrawing d = concordanceLineDrawing(r, p, keys);
            for (int i = 0; i < d.collocateCount; ++i)
                if (d.collocates[i].cell < 0 || d.collocates[i].cell > 400) __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string packed;
    if (size < 4 || std::memcmp(data, "\x38\x12\x00\x00", 4) != 0) {
        TArchiveBuilder b;
        b.add("Result.dat", input);
        b.add("file.inf", emptyInfo());
        packed = b.finish();
        input = packed;
    }
    const TMemorySource source(input);
    try {
        TArchiveReader reader(source, "doc.cvx");
        checkDocument(reader, readRows);
    } catch (const EDamagedDocument&) {
    } catch (const EArchiver&) {
    }
    return 0;
}
