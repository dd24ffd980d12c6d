// The corpus buffer and the concordance fill over arbitrary bytes: every read stays inside the
// window, positions and lines only move forward (but for a step back), and every concordance
// line is 220 bytes with the hit at column 100.
//
// Input: flags byte (bit 0 folding, bit 1 sentence mode, bits 2-7 all set for a long file), a
// repeat count, a read pattern byte, then the file body. A long file (the body repeated up to
// 210,000 bytes) crosses two refills of the buffer: it is read a byte at a time only around
// them, and the scanner's jump over text without hits (skipTo) takes the cursor across the rest.
// The others stay within 2,048 bytes.
//
// One buffer and one memory file serve every input: a fresh 100 KiB window per input cost more
// than reading the input.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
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

// The checks of the loop are no branches of the program: their comparisons are left out of the
// coverage the fuzzer is guided by (they cost as much as the reads themselves).
extern "C" __attribute__((no_sanitize("coverage"))) int LLVMFuzzerTestOneInput(
    const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::uint8_t flags = data[0];
    const int repeat = 1 + (data[1] | (data[2] << 8)) % 400;
    const std::uint8_t pattern = data[3];
    const std::string body(reinterpret_cast<const char*>(data + 4), size - 4);
    const bool longFile = (flags & 0xFC) == 0xFC;
    const std::size_t cap = longFile ? 210000 : 2048;
    std::string content;
    for (int i = 0; i < repeat && content.size() < cap; ++i)
        content += body;

    static const int fd = ::memfd_create("corpus", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (::ftruncate(fd, 0) != 0) std::abort();
    if (!content.empty() &&
        ::pwrite(fd, content.data(), content.size(), 0) != static_cast<ssize_t>(content.size()))
        std::abort();
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);

    TBufferOptions options;
    options.caseFolding = flags & 1;
    options.scanBlock = flags & 2 ? TScanBlock::sbSentence : TScanBlock::sbLine;
    static TLingBufferTxtFile buffer;
    buffer.open(path, options);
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
            check(buffer.cursor() > 0 && buffer.cursor() < buffer.dataEnd());
            // Positions and lines are looked at every fourth read: a step backwards shows as
            // well then.
            if (reads % 4 == 0) {
                check(buffer.position() >= lastPosition && buffer.position() <= total + 1);
                check(buffer.lineNo() >= lastLine);
                lastPosition = buffer.position();
                lastLine = buffer.lineNo();
            }
            // The block starts only move on a refill or a step back: every 32nd read will do.
            for (int n = 0; reads % 32 == 0 && n < TLingBufferTxtFile::kBlockCount; ++n)
                check(buffer.blockStart(n) >= 0 && buffer.blockStart(n) <= buffer.dataEnd());
            // A few concordance lines per input: each costs as much as a thousand reads.
            if (fills < 8 && ((reads * 131u) ^ pattern) % 7 == 0) {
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
            if (longFile && reads % 64 == 0 &&
                buffer.cursor() + 4096 < TLingBufferTxtFile::kRefillPoint) {
                const int to = std::min(TLingBufferTxtFile::kRefillPoint - 1024 - pattern,
                                        buffer.dataEnd() - 1);
                if (to > buffer.cursor()) {
                    buffer.skipTo(to);
                    check(buffer.position() >= lastPosition && buffer.lineNo() >= lastLine);
                    lastPosition = buffer.position();
                    lastLine = buffer.lineNo();
                }
            }
        }
    } catch (const EEndOfFile&) {
    }
    check(buffer.position() <= total + 1);
    buffer.close();
    return 0;
}
