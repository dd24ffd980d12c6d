#include "segment/FileSegmenter.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include "common/Utf8.h"
#include "segment/SegmentErrors.h"
#include "segment/ShiftJisTable.h"

namespace corvex {

namespace fs = std::filesystem;

namespace {

struct TFileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using TFile = std::unique_ptr<std::FILE, TFileClose>;

std::string systemMessage(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// The code page 932 structure test of the system's automatic encoding, fed block by block.
class TShiftJisSniffer {
  public:
    // False as soon as the text cannot be Shift-JIS; the rest need not be read.
    bool feed(std::string_view bytes) {
        for (char ch : bytes) {
            const auto b = static_cast<unsigned char>(ch);
            if (m_pendingLead) {
                m_pendingLead = false;
                if (!TShiftJisTable::isTrail(b)) return m_valid = false;
                m_sawDouble = true;
            } else if (b >= 0x80 && !(b >= 0xA1 && b <= 0xDF)) {
                if (!TShiftJisTable::isLead(b)) return m_valid = false;
                m_pendingLead = true;
            }
        }
        return true;
    }
    bool isShiftJis() const { return m_valid && !m_pendingLead && m_sawDouble; }

  private:
    bool m_valid = true;
    bool m_pendingLead = false;
    bool m_sawDouble = false;
};

// Whether a file reads as UTF-8 Japanese text, fed block by block: its multi-byte characters
// are UTF-8 with at most one stray byte to every kValidPerInvalid of them (the rule by which a
// search takes a corpus as UTF-8), and one of them at least is Japanese.
class TUtf8Sniffer {
  public:
    static constexpr std::int64_t kValidPerInvalid = 16;

    void feed(std::string_view bytes, bool atEnd) {
        m_pending.append(bytes);
        const auto* p = reinterpret_cast<const std::uint8_t*>(m_pending.data());
        std::size_t i = 0;
        while (i < m_pending.size()) {
            if (p[i] < 0x80) {
                ++i;
                continue;
            }
            const int n = utf8SequenceAt(p + i, m_pending.size() - i);
            if (n < 0 && !atEnd) break;  // completed by the next block
            if (n <= 0) {
                ++m_invalid;
                ++i;
                continue;
            }
            ++m_valid;
            if (!m_japanese && TLineSegmenter::isJapanese(decodeUtf8(p + i, std::size_t(n)).cp))
                m_japanese = true;
            i += static_cast<std::size_t>(n);
        }
        m_pending.erase(0, i);
    }
    // A file with more stray bytes than that is not UTF-8, whatever follows.
    bool hopeless() const { return m_invalid > 64 && m_invalid * kValidPerInvalid > m_valid; }
    bool isUtf8Japanese() const { return m_japanese && m_invalid * kValidPerInvalid <= m_valid; }

  private:
    std::string m_pending;
    std::int64_t m_valid = 0;
    std::int64_t m_invalid = 0;
    bool m_japanese = false;
};

// Removes the destination unless the copy was completed.
struct TPartialCopy {
    const fs::path& path;
    bool done = false;
    ~TPartialCopy() {
        if (done) return;
        std::error_code ec;
        fs::remove(path, ec);
    }
};

}  // namespace

TFileSegmenter::TFileSegmenter(const TMecabModel& model) : m_tagger(model), m_lines(m_tagger) {}

TSegmentFileResult TFileSegmenter::segment(const fs::path& source, const fs::path& destination,
                                           TTextEncoding encoding, const std::atomic<bool>& cancel,
                                           const TProgress& progress, std::string& reason) {
    reason.clear();
    TFile in(std::fopen(source.c_str(), "rb"));
    if (!in) {
        reason = systemMessage(errno);
        return TSegmentFileResult::Unreadable;
    }
    auto readBlock = [&](std::string& into) -> bool {
        const std::size_t old = into.size();
        into.resize(old + kBlock);
        const std::size_t n = std::fread(into.data() + old, 1, kBlock, in.get());
        into.resize(old + n);
        if (std::ferror(in.get())) {
            reason = systemMessage(errno);
            return false;
        }
        return true;
    };

    bool segmenting = encoding == TTextEncoding::ShiftJIS || encoding == TTextEncoding::Utf8;
    m_lines.setEncoding(encoding == TTextEncoding::Utf8 ? TTextEncoding::Utf8
                                                        : TTextEncoding::ShiftJIS);
    if (encoding == TTextEncoding::Auto) {
        // UTF-8 first: Japanese UTF-8 text often reads as code page 932 as well.
        TUtf8Sniffer utf8;
        TShiftJisSniffer shiftJis;
        bool maybeShiftJis = true;
        for (;;) {
            if (cancel.load(std::memory_order_relaxed)) return TSegmentFileResult::Cancelled;
            m_block.clear();
            if (!readBlock(m_block)) return TSegmentFileResult::Unreadable;
            const bool atEnd = m_block.size() < kBlock;
            utf8.feed(m_block, atEnd);
            if (maybeShiftJis) maybeShiftJis = shiftJis.feed(m_block);
            if (atEnd || (!maybeShiftJis && utf8.hopeless())) break;
        }
        if (utf8.isUtf8Japanese()) {
            segmenting = true;
            m_lines.setEncoding(TTextEncoding::Utf8);
        } else {
            segmenting = maybeShiftJis && shiftJis.isShiftJis();
        }
        std::rewind(in.get());
    }

    TFile out(std::fopen(destination.c_str(), "wb"));
    if (!out) throw ESegment("Cannot write " + destination.string() + ": " + systemMessage(errno));
    TPartialCopy partial{destination};
    auto flush = [&] {
        if (!m_out.empty() && std::fwrite(m_out.data(), 1, m_out.size(), out.get()) != m_out.size())
            throw ESegment("Cannot write " + destination.string() + ": " + systemMessage(errno));
        m_out.clear();
    };

    m_block.clear();
    m_out.clear();
    for (;;) {
        if (cancel.load(std::memory_order_relaxed)) return TSegmentFileResult::Cancelled;
        const std::size_t carried = m_block.size();
        if (!readBlock(m_block)) return TSegmentFileResult::Unreadable;
        const std::size_t got = m_block.size() - carried;
        const bool atEnd = got < kBlock;
        // Whole lines only, so that no character is cut between two blocks.
        std::size_t take = m_block.size();
        if (segmenting && !atEnd) {
            const std::size_t lastBreak = m_block.find_last_of("\r\n");
            take = lastBreak == std::string::npos ? 0 : lastBreak + 1;
        }
        if (segmenting)
            m_lines.append(std::string_view(m_block).substr(0, take), m_out);
        else
            m_out.append(m_block, 0, take);
        m_block.erase(0, take);
        if (m_out.size() >= kBlock || atEnd) flush();
        if (progress && got > 0) progress(got);
        if (atEnd) break;
    }
    if (std::fclose(out.release()) != 0)
        throw ESegment("Cannot write " + destination.string() + ": " + systemMessage(errno));
    partial.done = true;
    return segmenting ? TSegmentFileResult::Segmented : TSegmentFileResult::CopiedUnchanged;
}

}  // namespace corvex
