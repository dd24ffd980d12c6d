#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/TextCodec.h"
#include "segment/MecabModel.h"

namespace corvex {

// Splits the Japanese text of Shift-JIS or UTF-8 lines into MeCab's words. Only runs of
// Japanese characters (kana, kanji, Japanese punctuation, full-width and half-width forms) go
// to MeCab; every other run (addr2line, m4, \fB, a Greek letter, a stray byte) is copied byte
// for byte, and where such a run touches a Japanese one without white space between them one
// space is put. Inside a Japanese run one space goes between every two words that touch.
// Nothing else is added, dropped or changed: the white space already there, the line breaks
// (CR LF, LF or CR) and characters that have no exact UTF-8 counterpart are all kept byte for
// byte. So removing the added spaces gives the original back.
//
// Example (shown decoded): "addr2lineでファイルを開く。\r\n" becomes
// "addr2line で ファイル を 開く 。\r\n".
//
// One per worker; it keeps its buffers between calls, so a warmed-up segmenter allocates
// nothing per line.
class TLineSegmenter {
  public:
    // `encoding`: ShiftJIS or Utf8 (anything else is taken as ShiftJIS).
    explicit TLineSegmenter(TMecabTagger& tagger, TTextEncoding encoding = TTextEncoding::ShiftJIS)
        : m_tagger(tagger), m_encoding(encoding) {}

    void setEncoding(TTextEncoding encoding) { m_encoding = encoding; }
    TTextEncoding encoding() const { return m_encoding; }

    // Appends the segmented form of `text` (any number of lines) to `out`.
    void append(std::string_view text, std::string& out);

    // Whether the character starts or continues a run that MeCab splits: kana (with the
    // prolonged sound mark and the middle dot), kanji, the iteration marks, Japanese
    // punctuation and brackets, full-width letters, digits and symbols, half-width katakana.
    // The ideographic space is white space, not part of a run.
    static bool isJapanese(char32_t ch);

    // Longest run of UTF-8 that MeCab parses at once (MeCab keeps word lengths in 16 bits). A
    // longer run is parsed in pieces cut after an ideographic comma or full stop, so a word is
    // only split in a run that goes on this long without either.
    static constexpr std::size_t kMaxPiece = 32 * 1024;

  private:
    struct TChar {
        char32_t ch = 0;
        std::size_t length = 1;
    };
    // The character at `pos` of the line; its UTF-8 form replaces `m_char`.
    TChar charAt(std::string_view line, std::size_t pos);
    void appendLine(std::string_view line, std::string& out);
    // The Japanese run [from, to) of the line, its UTF-8 form in m_utf8 and m_sourceAt.
    void appendRun(std::string_view line, std::size_t from, std::size_t to, std::string& out);
    std::size_t pieceEnd(std::size_t start) const;

    TMecabTagger& m_tagger;
    TTextEncoding m_encoding;
    std::string m_char;
    std::string m_utf8;
    std::vector<std::uint32_t> m_sourceAt;  // per UTF-8 byte: offset of its character in the line
    std::vector<TWordSpan> m_words;
};

}  // namespace corvex
