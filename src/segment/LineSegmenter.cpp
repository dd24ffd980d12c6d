#include "segment/LineSegmenter.h"

#include "common/Utf8.h"
#include "segment/ShiftJisTable.h"

namespace corvex {

namespace {

bool isBreak(char c) {
    return c == '\n' || c == '\r';
}

// White space that already parts a run from its neighbour: ASCII blanks and control
// characters, and the ideographic space.
bool isSpace(char32_t ch) {
    return ch <= 0x20 || ch == 0x3000;
}

}  // namespace

bool TLineSegmenter::isJapanese(char32_t ch) {
    return (ch > 0x3000 && ch <= 0x30FF) ||   // punctuation, brackets, marks, kana
           (ch >= 0x31F0 && ch <= 0x31FF) ||  // small katakana for Ainu
           (ch >= 0x3400 && ch <= 0x4DBF) ||  // kanji, extension A
           (ch >= 0x4E00 && ch <= 0x9FFF) ||  // kanji
           (ch >= 0xF900 && ch <= 0xFAFF) ||  // compatibility kanji (the IBM extensions)
           (ch >= 0xFF01 && ch <= 0xFF9F) ||  // full-width forms, half-width katakana
           (ch >= 0xFFE0 && ch <= 0xFFE6) ||  // full-width ￠ ￡ ￢ ￣ ￤ ￥ ￦
           (ch >= 0x20000 && ch <= 0x3FFFF);  // kanji of the supplementary planes
}

TLineSegmenter::TChar TLineSegmenter::charAt(std::string_view line, std::size_t pos) {
    m_char.clear();
    if (m_encoding == TTextEncoding::Utf8) {
        const TUtf8Char c = decodeUtf8(line, pos);
        m_char.append(line.substr(pos, static_cast<std::size_t>(c.length)));
        return {c.cp, static_cast<std::size_t>(c.length)};  // a stray byte: U+FFFD, not Japanese
    }
    const auto* p = reinterpret_cast<const unsigned char*>(line.data()) + pos;
    const std::size_t n = TShiftJisTable::instance().append(p, p + (line.size() - pos), m_char);
    return {decodeUtf8(m_char, 0).cp, n};
}

void TLineSegmenter::append(std::string_view text, std::string& out) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (isBreak(text[i])) {
            // CR LF, LF and CR are copied as they are; an empty line between CR and LF adds
            // nothing, so each break byte can be taken on its own.
            out += text[i++];
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !isBreak(text[end]))
            ++end;
        appendLine(text.substr(i, end - i), out);
        i = end;
    }
}

void TLineSegmenter::appendLine(std::string_view line, std::string& out) {
    bool spaceBefore = true;  // the line's start parts a run like white space does
    std::size_t i = 0;
    while (i < line.size()) {
        // Anything but Japanese, byte for byte.
        const std::size_t otherStart = i;
        TChar c;
        while (i < line.size()) {
            c = charAt(line, i);
            if (isJapanese(c.ch)) break;
            spaceBefore = isSpace(c.ch);
            i += c.length;
        }
        out.append(line.substr(otherStart, i - otherStart));
        if (i >= line.size()) break;

        // A Japanese run, collected as UTF-8 for MeCab.
        const std::size_t runStart = i;
        m_utf8.clear();
        m_sourceAt.clear();
        while (i < line.size()) {
            if (i > runStart) {
                c = charAt(line, i);
                if (!isJapanese(c.ch)) break;
            }
            m_utf8 += m_char;
            m_sourceAt.resize(m_utf8.size(), static_cast<std::uint32_t>(i));
            i += c.length;
        }
        m_sourceAt.push_back(static_cast<std::uint32_t>(i));
        if (!spaceBefore) out += ' ';
        appendRun(line, runStart, i, out);
        // What follows is not Japanese: parted from the run unless it is white space.
        if (i < line.size() && !isSpace(charAt(line, i).ch)) out += ' ';
        spaceBefore = true;
    }
}

void TLineSegmenter::appendRun(std::string_view line, std::size_t from, std::size_t to,
                               std::string& out) {
    std::size_t copied = from;  // line bytes written so far
    bool wordWritten = false;
    for (std::size_t start = 0; start < m_utf8.size();) {
        const std::size_t stop = pieceEnd(start);
        m_tagger.parse(std::string_view(m_utf8).substr(start, stop - start), m_words);
        for (const TWordSpan& w : m_words) {
            std::size_t wordFrom = m_sourceAt[start + w.offset];
            const std::size_t wordTo = m_sourceAt[start + w.offset + w.length];
            if (wordFrom < copied) wordFrom = copied;  // never write a byte twice
            if (wordTo <= wordFrom) continue;
            if (wordFrom > copied)
                out.append(line.substr(copied, wordFrom - copied));  // what MeCab skipped
            else if (wordWritten)
                out += ' ';
            out.append(line.substr(wordFrom, wordTo - wordFrom));
            copied = wordTo;
            wordWritten = true;
        }
        start = stop;
    }
    out.append(line.substr(copied, to - copied));
}

std::size_t TLineSegmenter::pieceEnd(std::size_t start) const {
    const std::size_t size = m_utf8.size();
    if (size - start <= kMaxPiece) return size;
    const std::size_t limit = start + kMaxPiece;
    // Cut after an ideographic comma or full stop in the last half of the piece, else at a
    // character boundary.
    for (std::size_t i = limit; i > start + kMaxPiece / 2; --i) {
        if (i - start >= 3 && m_utf8.compare(i - 3, 3, "\xE3\x80\x82") == 0) return i;  // 。
        if (i - start >= 3 && m_utf8.compare(i - 3, 3, "\xE3\x80\x81") == 0) return i;  // 、
    }
    std::size_t i = limit;
    while (i > start + 1 && isUtf8Continuation(static_cast<std::uint8_t>(m_utf8[i])))
        --i;
    return i;
}

}  // namespace corvex
