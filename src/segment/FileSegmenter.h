#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "common/TextCodec.h"
#include "segment/LineSegmenter.h"
#include "segment/MecabModel.h"

namespace corvex {

// What became of one corpus file.
enum class TSegmentFileResult {
    Segmented,        // a Shift-JIS or UTF-8 Japanese file: its copy holds MeCab's words
    CopiedUnchanged,  // not Japanese (Latin-1, plain ASCII): its copy is the same bytes
    Unreadable,       // the original could not be read; no copy was left
    Cancelled,        // Stop came while the file was being written; no copy was left
};

// Writes the segmented copy of one file. One per worker, with the worker's own tagger.
//
// Under TTextEncoding::Auto a file is UTF-8 Japanese when its multi-byte characters are UTF-8
// (a stray byte among many good characters allowed, as a search allows it) and one of them at
// least is Japanese; else Shift-JIS when it reads as code page 932 throughout and holds at
// least one double-byte character (the rule by which the system shows text); else it is copied
// unchanged. Either Japanese file is segmented in its own encoding. Shift_JIS segments every
// file as Shift-JIS, UTF-8 every file as UTF-8; Latin-1 copies every file. The file is read
// twice under Auto (once to decide, once to write), in blocks, and written a line at a time,
// so memory follows the longest line, not the size of the file.
class TFileSegmenter {
  public:
    explicit TFileSegmenter(const TMecabModel& model);

    // Called after each block with the number of original bytes it held.
    using TProgress = std::function<void(std::uint64_t bytes)>;

    // Reads `source` and writes `destination` (its folder must exist). `reason` receives the
    // system's message for an Unreadable file. Throws ESegment when the copy cannot be written;
    // a partly written copy is removed whatever happens.
    TSegmentFileResult segment(const std::filesystem::path& source,
                               const std::filesystem::path& destination, TTextEncoding encoding,
                               const std::atomic<bool>& cancel, const TProgress& progress,
                               std::string& reason);

    // Block size of the reads; Stop is seen between blocks.
    static constexpr std::size_t kBlock = 64 * 1024;

  private:
    TMecabTagger m_tagger;
    TLineSegmenter m_lines;
    std::string m_block;
    std::string m_out;
};

}  // namespace corvex
