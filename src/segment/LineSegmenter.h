#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "segment/MecabModel.h"

namespace corvex {

// Splits Shift-JIS text into MeCab's words. The result is the original bytes with one space
// put between every two words that touch; nothing else is added, dropped or changed: the white
// space already between words, the line breaks (CR LF, LF or CR) and characters that have no
// exact UTF-8 counterpart are all kept byte for byte. So removing the added spaces gives the
// original back.
//
// Example (shown decoded): "このファイルを開く。\r\n" becomes "この ファイル を 開く 。\r\n".
//
// One per worker; it keeps its buffers between calls, so a warmed-up segmenter allocates
// nothing per line.
class TLineSegmenter {
  public:
    explicit TLineSegmenter(TMecabTagger& tagger) : m_tagger(tagger) {}

    // Appends the segmented form of `text` (any number of lines) to `out`.
    void append(std::string_view text, std::string& out);

    // Longest run of UTF-8 that MeCab parses at once (MeCab keeps word lengths in 16 bits). A
    // longer line is parsed in pieces cut at white space or after an ideographic comma or full
    // stop, so a word is only split in a line that runs on this long without any.
    static constexpr std::size_t kMaxPiece = 32 * 1024;

  private:
    void appendLine(std::string_view line, std::string& out);
    std::size_t pieceEnd(std::size_t start) const;

    TMecabTagger& m_tagger;
    std::string m_utf8;
    std::vector<std::uint32_t> m_sourceAt;  // per UTF-8 byte: offset of its character in the line
    std::vector<TWordSpan> m_words;
};

}  // namespace corvex
