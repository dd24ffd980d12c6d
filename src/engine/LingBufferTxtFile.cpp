#include "engine/LingBufferTxtFile.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "common/UnicodeTables.h"
#include "common/Utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvex {

namespace {

using TByteTable = std::array<std::uint8_t, 256>;

// TAB reads as a space in both modes; everything else is the byte, folded or not.
constexpr TByteTable makeCodes(bool folded) {
    TByteTable t{};
    for (int b = 0; b < 256; ++b)
        t[b] = folded ? fold(static_cast<std::uint8_t>(b)) : static_cast<std::uint8_t>(b);
    t['\t'] = ' ';
    return t;
}

constexpr TByteTable makeSpecial(bool sentence) {
    TByteTable t{};
    t[0] = t['\n'] = t['\r'] = 1;
    if (sentence) t['.'] = t['!'] = t['?'] = 1;
    return t;
}

constexpr TByteTable kPlainCodes = makeCodes(false);
constexpr TByteTable kFoldedCodes = makeCodes(true);
constexpr TByteTable kLineSpecial = makeSpecial(false);
constexpr TByteTable kSentenceSpecial = makeSpecial(true);

// Room after the data for the appended LF and the NUL sentinel, with a margin.
constexpr int kWindowBytes = TLingBufferTxtFile::kCapacity + 16;

// Line breaks that end at a byte of p[0, n): LF, or CR without an LF after it (a CR LF pair ends
// at its LF). p[n] must be readable. Sixteen bytes a step: the skip over text without hits pays
// this once per byte, so it must stay far below the cost of reading the file.
std::int64_t countLineBreaks(const std::uint8_t* p, int n) {
    std::int64_t count = 0;
    int i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    while (n - i >= 16) {
        // Byte counters hold 255 at most before they are summed.
        const int steps = std::min((n - i) / 16, 255);
        __m128i counts = _mm_setzero_si128();
        for (int k = 0; k < steps; ++k, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
            const __m128i bareCr =
                _mm_andnot_si128(_mm_cmpeq_epi8(after, lf), _mm_cmpeq_epi8(v, cr));
            counts = _mm_sub_epi8(counts, _mm_or_si128(_mm_cmpeq_epi8(v, lf), bareCr));
        }
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        count += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
    }
#endif
    for (; i < n; ++i)
        count += p[i] == '\n' || (p[i] == '\r' && p[i + 1] != '\n');
    return count;
}

std::string systemMessage(int error) {
    return std::generic_category().message(error);
}

}  // namespace

TLingBufferTxtFile::TLingBufferTxtFile()
    : m_storage(new std::uint8_t[kWindowBytes]()), m_window(m_storage.get()) {}

TLingBufferTxtFile::TLingBufferTxtFile(const std::string& fileName, const TBufferOptions& options)
    : TLingBufferTxtFile() {
    open(fileName, options);
}

TLingBufferTxtFile::~TLingBufferTxtFile() {
    close();
}

void TLingBufferTxtFile::close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

void TLingBufferTxtFile::open(const std::string& fileName, const TBufferOptions& options) {
    close();
    m_options = options;
    m_fileName = fileName;
    m_codes = options.caseFolding ? kFoldedCodes.data() : kPlainCodes.data();
    m_special =
        options.scanBlock == TScanBlock::sbSentence ? kSentenceSpecial.data() : kLineSpecial.data();
    m_cursor = 0;
    m_positionBase = -1;
    m_lineNo = 1;
    m_blockStarts.fill(0);
    m_attemptStart = 0;
    m_pending = 0;
    m_doNotCountAgain = false;
    m_lfAppended = false;
    m_invalidBytes = 0;
    m_checkedTo = 2;
    m_window[0] = '\n';
    m_window[1] = ' ';
    m_dataEnd = 2;
    m_window[2] = 0;
    m_refillAt = INT_MAX;

    // Non-blocking open so that a FIFO without a writer cannot hang the search. The descriptor
    // stays non-blocking (no two more system calls per file): a regular file reads as ever, and
    // readBlock waits for a FIFO's data itself.
    int fd;
    do {
        fd = ::openat(options.folder, fileName.c_str() + std::min(options.nameAt, fileName.size()),
                      O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw EFileNotFound(systemMessage(errno));
    m_fd = fd;

    const int asked = kCapacity - 2;
    const int got = readBlock(2, asked);
    m_dataEnd = 2 + got;
    m_window[m_dataEnd] = 0;
    if (got == asked) {
        m_refillAt = kRefillPoint;
        // A file longer than the window is read on in order; a small one is read already.
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    if (m_options.utf8) checkUtf8();
    if (got < asked) finishData();
}

void TLingBufferTxtFile::checkUtf8() {
    const bool more = m_refillAt != INT_MAX;
    const std::size_t n = static_cast<std::size_t>(m_dataEnd - m_checkedTo);
    m_checkedTo +=
        static_cast<int>(replaceInvalidUtf8(m_window + m_checkedTo, n, more, m_invalidBytes));
}

bool TLingBufferTxtFile::wordAt(int offset) const {
    if (!m_options.utf8) return isWordChar(m_window[offset]);
    return isUtf8WordAt(m_window + offset, static_cast<std::size_t>(m_dataEnd + 1 - offset));
}

// Reads until count bytes came or the file ended; returns the number read.
int TLingBufferTxtFile::readBlock(int offset, int count) {
    int done = 0;
    while (done < count) {
        const ssize_t n = ::read(m_fd, m_window + offset + done, static_cast<size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                // A FIFO (or device) with nothing to read yet: wait as a blocking read would.
                pollfd p{m_fd, POLLIN, 0};
                if (::poll(&p, 1, -1) >= 0 || errno == EINTR) continue;
            }
            const int error = errno;
            close();
            throw EFileNotFound(systemMessage(error));
        }
        if (n == 0) break;
        done += static_cast<int>(n);
    }
    return done;
}

// The end of the file is in the window: no more refills, and the last line gets its LF.
void TLingBufferTxtFile::finishData() {
    m_refillAt = INT_MAX;
    if (m_window[m_dataEnd - 1] != '\n') {
        m_window[m_dataEnd++] = '\n';
        m_lfAppended = true;
        m_window[m_dataEnd] = 0;
    }
}

void TLingBufferTxtFile::shiftBlocks(int newest) {
    for (int i = kBlockCount - 1; i > 0; --i)
        m_blockStarts[i] = m_blockStarts[i - 1];
    m_blockStarts[0] = newest;
}

void TLingBufferTxtFile::skipTo(int to) {
    if (to <= m_cursor) return;
    // The byte after the cursor is read first: it may start a block, as in readNext().
    if (m_pending) startBlock();
    const int from = m_cursor + 1;
    // Bytes [from, to) are read and done with; the byte at `to` may leave a block end pending.
    if (to > from) {
        m_lineNo += countLineBreaks(m_window + from, to - from);
        if (m_options.skipKeepsBlockStarts) shiftLastBlockEnds(from, to);
    }
    m_cursor = to;
    const std::uint8_t b = m_window[to];
    if (b == '\n' || b == '\r') {
        m_pending |= kLineBreakPending;
    } else if (m_options.scanBlock == TScanBlock::sbSentence &&
               (b == '.' || b == '!' || b == '?') && !wordAt(to + 1)) {
        m_pending |= kSentenceEndPending;
    }
}

// Only the last kBlockCount block ends of [from, to) can still be among the block starts, so they
// are looked for from the end, sixteen bytes a step over text without line breaks or full stops.
void TLingBufferTxtFile::shiftLastBlockEnds(int from, int to) {
    const bool lines = m_options.scanBlock == TScanBlock::sbLine;
    auto blockEnd = [&](int e) {
        const std::uint8_t b = m_window[e];
        return lines ? b == '\n' || (b == '\r' && m_window[e + 1] != '\n')
                     : (b == '.' || b == '!' || b == '?') && !wordAt(e + 1);
    };
    int ends[kBlockCount];
    int found = 0;
    int e = to - 1;
#if defined(__SSE2__)
    const __m128i a = _mm_set1_epi8(lines ? '\n' : '.');
    const __m128i b = _mm_set1_epi8(lines ? '\r' : '!');
    const __m128i c = _mm_set1_epi8(lines ? '\r' : '?');
    while (e - 15 >= from && found < kBlockCount) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_window + e - 15));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b)), _mm_cmpeq_epi8(v, c))));
        while (mask && found < kBlockCount) {
            const int bit = 31 - __builtin_clz(mask);
            if (blockEnd(e - 15 + bit)) ends[found++] = e - 15 + bit;
            mask &= ~(1u << bit);
        }
        e -= 16;
    }
#endif
    for (; e >= from && found < kBlockCount; --e)
        if (blockEnd(e)) ends[found++] = e;
    while (found > 0)
        shiftBlocks(ends[--found] + 1);
}

// A line break or sentence end was returned by the previous read: the byte about to be read
// starts a new line or sentence.
void TLingBufferTxtFile::startBlock() {
    if (m_pending & kLineBreakPending) {
        if (m_doNotCountAgain) {
            m_doNotCountAgain = false;
        } else {
            ++m_lineNo;
            if (m_options.scanBlock == TScanBlock::sbLine) shiftBlocks(m_cursor + 1);
        }
    }
    if (m_pending & kSentenceEndPending) shiftBlocks(m_cursor + 1);
    m_pending = 0;
}

std::uint16_t TLingBufferTxtFile::readSpecial(std::uint8_t b) {
    switch (b) {
        case 0:
            if (m_cursor >= m_dataEnd) {
                // Stay on the last byte so that a further read raises again.
                m_cursor = m_dataEnd - 1;
                throw EEndOfFile();
            }
            return ' ';
        case '\n':
            m_pending |= kLineBreakPending;
            return ' ';
        case '\r':
            m_pending |= kLineBreakPending;
            if (m_window[m_cursor + 1] == '\n') {
                ++m_cursor;
                if (m_cursor >= m_refillAt) refill();
            }
            return ' ';
        default:  // "!", "." or "?" in sentence mode
            if (!wordAt(m_cursor + 1)) m_pending |= kSentenceEndPending;
            return b;
    }
}

void TLingBufferTxtFile::refill() {
    const int shift = m_cursor - kOverlap;  // kRefillShift: the cursor is on the refill point
    const int kept = m_dataEnd - shift;
    std::memmove(m_window, m_window + shift, static_cast<std::size_t>(kept));
    m_cursor -= shift;
    m_positionBase += shift;
    for (int& offset : m_blockStarts)
        offset = std::max(0, offset - shift);
    m_attemptStart = std::max(0, m_attemptStart - shift);
    m_checkedTo = std::max(0, m_checkedTo - shift);

    const int asked = kCapacity - kept;
    const int got = readBlock(kept, asked);
    m_dataEnd = kept + got;
    m_window[m_dataEnd] = 0;
    if (got < asked) m_refillAt = INT_MAX;
    if (m_options.utf8) checkUtf8();
    if (got < asked) finishData();

    pollCancel();
}

}  // namespace corvex
