#pragma once

#include <fcntl.h>

#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/CharTable.h"
#include "engine/EngineErrors.h"
#include "engine/ProgressTick.h"
#include "engine/ScanBlock.h"

namespace corvex {

struct TBufferOptions {
    bool caseFolding = false;  // readNext() returns folded codes
    TScanBlock scanBlock = TScanBlock::sbLine;
    // Owned by the caller; polled at each refill and at each hit (pollCancel()).
    const std::atomic<bool>* cancel = nullptr;
    // Called at each refill and at each hit, before the cancel flag is looked at.
    TProgressTick progressTick;
    // Off: skipTo() leaves the block starts alone, and blockStart() means nothing afterwards. For
    // a scan that never looks at them (no secondary keyword), the jump then only counts lines.
    bool skipKeepsBlockStarts = true;
    // UTF-8 text: every byte that is not part of a well-formed sequence is replaced in the window
    // by kInvalidByteStandIn (a delimiter) as it is read in, and the sentence rule asks whether
    // the character after "!", "." or "?" is a word character (UnicodeTables.h).
    bool utf8 = false;
    // Shift-JIS text: the concordance line and the texts of a match record are cut at character
    // boundaries (fillMatchInfo).
    bool shiftJis = false;
    // Shift-JIS text: Japanese words by character (isJapaneseWordAt) for the collocates.
    bool japaneseWords = false;
    // The file is opened by its name from `nameAt` on, looked up in the open folder `folder`
    // (the rest of the path is not walked again for every file of a folder); AT_FDCWD and 0:
    // by the whole name.
    int folder = AT_FDCWD;
    std::size_t nameAt = 0;
};

// Reads one corpus file through a fixed window and hands out one code per byte, counting lines,
// keeping the 1-based file position of the byte at the cursor and the window offsets where the
// last six scan blocks began.
//
// The window:
//   offset 0 holds a synthetic LF and offset 1 a synthetic space, then the file's bytes; the
//   valid data ends at dataEnd(), and window()[dataEnd()] is always NUL. When the end of the
//   file is in the window and the file's last byte is not LF, an LF is appended (lfAppended()).
//   When the cursor reaches kRefillPoint while more of the file remains, the window is refilled:
//   the kOverlap bytes before the cursor and the kOverlap bytes from it on move to the window
//   start, the cursor becomes kOverlap (the same byte), and every stored window offset (the
//   block starts and the tracked attempt start) moves down by kRefillShift, clamped at 0.
//   So at any time the bytes window()[0 .. dataEnd()) are valid, at least kOverlap of them lie
//   before the cursor unless the file start is nearer, and at least kOverlap from the cursor on
//   unless the data end is nearer.
//
// The scanner's API:
//   readNext()           next code (EEndOfFile at the end of the data, EGrepCancel at a refill
//                        when the cancel flag is set); after EEndOfFile the cursor rests on the
//                        last byte of the data and every further read raises it again
//   stepBack()           give the byte at the cursor back; it is read again by the next
//                        readNext(), and a line break or sentence end given back is counted once
//   window(), byteAt(), cursor(), dataEnd()
//                        raw bytes at any window offset in [0, dataEnd()]
//   blockStart(n)        n = 0..5, the window offset where the block n blocks back began
//   position()           1-based file position of the byte at the cursor (0 = synthetic space)
//   positionAt(offset)   the same for any window offset (64-bit: files over 4 GiB are fine)
//   lineNo()             1-based line of the cursor (64-bit)
//   skipTo(offset)       reads every byte up to offset as that many readNext() calls would, with
//                        no codes returned (the scanner's jump over text that holds no hit)
//   setAttemptStart()/attemptStart()
//                        one window offset of the caller's own that refills move like the
//                        block starts
//   pollCancel()         runs the progress tick, then raises EGrepCancel when cancelled
//
// A hit's byte length is cursor() - start + 1 for a hit that began at window offset start; it is
// one more than the number of reads when the hit holds a CR LF pair (read as one code).
class TLingBufferTxtFile {
  public:
    static constexpr int kCapacity = 102400;
    static constexpr int kOverlap = 2048;
    static constexpr int kRefillPoint = kCapacity - kOverlap;     // 100352
    static constexpr int kRefillShift = kRefillPoint - kOverlap;  // 98304
    static constexpr int kBlockCount = 6;

    TLingBufferTxtFile();
    // Opens at once; see open().
    TLingBufferTxtFile(const std::string& fileName, const TBufferOptions& options);
    ~TLingBufferTxtFile();
    TLingBufferTxtFile(const TLingBufferTxtFile&) = delete;
    TLingBufferTxtFile& operator=(const TLingBufferTxtFile&) = delete;

    // Opens the file read-only and fills the window; the cursor rests on the synthetic LF, so
    // the first read returns the synthetic space. Raises EFileNotFound with the system's message
    // when the file cannot be opened or read. Closes a file still open first.
    void open(const std::string& fileName, const TBufferOptions& options);
    void close();
    bool isOpen() const { return m_fd >= 0; }

    // Advances the cursor one byte and returns its code: the byte (folded when case folding is
    // on), a space for TAB, LF, CR, a CR LF pair (one read) and a NUL inside the data.
    std::uint16_t readNext() {
        if (m_pending) [[unlikely]]
            startBlock();
        const std::uint8_t b = m_window[++m_cursor];
        if (m_cursor >= m_refillAt) [[unlikely]]
            refill();
        if (m_special[b]) [[unlikely]]
            return readSpecial(b);
        return m_codes[b];
    }

    // Reads the bytes after the cursor up to and including window offset `to` exactly as that many
    // readNext() calls would: line number, block starts, and the line break or sentence end the
    // byte at `to` leaves pending. Lines and block starts are counted over the whole run at once.
    // Requires cursor() <= to < skipLimit(), and `to` must not be a CR whose LF follows (readNext()
    // takes the pair whole). A `to` at the cursor changes nothing.
    void skipTo(int to);
    // The first offset skipTo() may not reach: the refill point while more of the file remains,
    // else the data end.
    int skipLimit() const { return m_refillAt < m_dataEnd ? m_refillAt : m_dataEnd; }

    // Moves the cursor back one byte (never before the window start).
    void stepBack() {
        if (m_cursor <= 0) return;
        // The byte given back is read again: its line break must not count twice, and its
        // sentence end must not open a block of its own.
        if (m_pending & kLineBreakPending) m_doNotCountAgain = true;
        m_pending &= static_cast<std::uint8_t>(~kSentenceEndPending);
        --m_cursor;
    }

    const char* window() const { return reinterpret_cast<const char*>(m_window); }
    std::uint8_t byteAt(int offset) const { return m_window[offset]; }
    int cursor() const { return m_cursor; }
    int dataEnd() const { return m_dataEnd; }
    int blockStart(int n) const { return m_blockStarts[static_cast<std::size_t>(n)]; }

    std::int64_t position() const { return m_positionBase + m_cursor; }
    std::int64_t positionAt(int offset) const { return m_positionBase + offset; }
    std::int64_t lineNo() const { return m_lineNo; }
    const std::string& fileName() const { return m_fileName; }
    bool lfAppended() const { return m_lfAppended; }
    // True once the end of the file is in the window (no refill will follow).
    bool endInWindow() const { return m_refillAt == INT_MAX; }
    bool caseFolding() const { return m_options.caseFolding; }
    bool utf8() const { return m_options.utf8; }
    bool shiftJis() const { return m_options.shiftJis; }
    bool japaneseWords() const { return m_options.japaneseWords; }
    // UTF-8 text: the bytes replaced so far because they were not part of a well-formed sequence.
    std::size_t invalidBytes() const { return m_invalidBytes; }
    // The byte at offset is a word character (UTF-8: begins one), by the rule of the text.
    bool wordAt(int offset) const;
    TScanBlock scanBlock() const { return m_options.scanBlock; }

    int attemptStart() const { return m_attemptStart; }
    void setAttemptStart(int offset) { m_attemptStart = offset; }

    void pollCancel() const {
        m_options.progressTick();
        if (m_options.cancel && m_options.cancel->load(std::memory_order_relaxed))
            throw EGrepCancel();
    }

  private:
    static constexpr std::uint8_t kLineBreakPending = 1;
    static constexpr std::uint8_t kSentenceEndPending = 2;

    void startBlock();
    std::uint16_t readSpecial(std::uint8_t b);
    void refill();
    int readBlock(int offset, int count);
    void finishData();
    void shiftBlocks(int newest);
    void shiftLastBlockEnds(int from, int to);
    // UTF-8: checks the bytes read in since the last check.
    void checkUtf8();

    std::unique_ptr<std::uint8_t[]> m_storage;
    std::uint8_t* m_window = nullptr;
    int m_fd = -1;
    int m_cursor = 0;
    int m_dataEnd = 0;
    int m_refillAt = INT_MAX;                 // kRefillPoint while more of the file remains
    const std::uint8_t* m_codes = nullptr;    // byte -> code
    const std::uint8_t* m_special = nullptr;  // bytes the reader must look at
    std::uint8_t m_pending = 0;
    bool m_doNotCountAgain = false;
    bool m_lfAppended = false;
    std::int64_t m_positionBase = -1;  // position() - cursor()
    std::int64_t m_lineNo = 1;
    std::array<int, kBlockCount> m_blockStarts{};
    int m_attemptStart = 0;
    std::string m_fileName;
    TBufferOptions m_options;
    int m_checkedTo = 0;  // UTF-8: window bytes before this offset are well-formed
    std::size_t m_invalidBytes = 0;
};

}  // namespace corvex
