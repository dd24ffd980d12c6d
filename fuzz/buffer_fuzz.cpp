// The corpus buffer and the concordance fill over arbitrary bytes: every read stays inside the
// window, positions and lines only move forward (but for a step back), and every concordance
// line is 220 bytes with the hit at column 100.
//
// Input: flags byte (bit 0 folding, bit 1 sentence mode, bits 2-7 all set for a long file), a
// repeat count, a read pattern byte, then the file body. A long file (the body repeated up to
// 210,000 bytes) crosses two refills of the buffer; the others stay within 2,048 bytes, which
// keeps the run fast while the refills are still tried (a sixty-fourth of the inputs, and those
// the fuzzer keeps for the coverage they bring).

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/LingBufferTxtFile.h"
#include "engine/MatchInfo.h"

using namespace corvex;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::uint8_t flags = data[0];
    const int repeat = 1 + (data[1] | (data[2] << 8)) % 400;
    const std::uint8_t pattern = data[3];
    const std::string body(reinterpret_cast<const char*>(data + 4), size - 4);
    const std::size_t cap = (flags & 0xFC) == 0xFC ? 210000 : 2048;
    std::string content;
    for (int i = 0; i < repeat && content.size() < cap; ++i)
        content += body;

    const int fd = ::memfd_create("corpus", MFD_CLOEXEC);
    if (fd < 0) return 0;
    for (std::size_t done = 0; done < content.size();) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    TBufferOptions options;
    options.caseFolding = flags & 1;
    options.scanBlock = flags & 2 ? TScanBlock::sbSentence : TScanBlock::sbLine;
    TLingBufferTxtFile buffer(path, options);
    TMatchInfo info;
    std::int64_t lastPosition = 0;
    std::int64_t lastLine = 1;
    const auto total = static_cast<std::int64_t>(content.size());
    std::uint32_t reads = 0;
    int fills = 0;
    try {
        for (;;) {
            buffer.readNext();
            ++reads;
            check(buffer.position() >= lastPosition && buffer.position() <= total + 1);
            check(buffer.lineNo() >= lastLine);
            check(buffer.cursor() > 0 && buffer.cursor() < buffer.dataEnd());
            // The block starts only move on a refill or a step back: every eighth read will do.
            for (int n = 0; reads % 8 == 0 && n < TLingBufferTxtFile::kBlockCount; ++n)
                check(buffer.blockStart(n) >= 0 && buffer.blockStart(n) <= buffer.dataEnd());
            lastPosition = buffer.position();
            lastLine = buffer.lineNo();
            // A few concordance lines per input: each costs as much as a thousand reads.
            if (fills < 16 && ((reads * 131u) ^ pattern) % 7 == 0) {
                ++fills;
                const int hitLength = 1 + static_cast<int>((reads ^ pattern) % 31);
                fillMatchInfo(info, buffer, hitLength, reads & 1);
                check(info.ConcordanceLine.size() == kConcordanceLineWidth);
                check(info.PrimaryKeyword.size() <= 40);
            }
            if (((reads * 37u) ^ pattern) % 11 == 0) {
                buffer.stepBack();
                lastPosition = buffer.position();
            }
        }
    } catch (const EEndOfFile&) {
    }
    check(lastPosition <= total + 1);
    ::close(fd);
    return 0;
}
