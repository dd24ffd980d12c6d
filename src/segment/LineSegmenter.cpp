#include "segment/LineSegmenter.h"

#include "segment/ShiftJisTable.h"

namespace corvex {

namespace {

bool isBreak(char c) {
    return c == '\n' || c == '\r';
}

bool isUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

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
    const TShiftJisTable& table = TShiftJisTable::instance();
    m_utf8.clear();
    m_sourceAt.clear();
    const auto* begin = reinterpret_cast<const unsigned char*>(line.data());
    const auto* end = begin + line.size();
    for (const unsigned char* p = begin; p < end;) {
        const std::size_t taken = table.append(p, end, m_utf8);
        m_sourceAt.resize(m_utf8.size(), static_cast<std::uint32_t>(p - begin));
        p += taken;
    }
    m_sourceAt.push_back(static_cast<std::uint32_t>(line.size()));

    std::size_t copied = 0;  // line bytes written so far
    bool wordWritten = false;
    for (std::size_t start = 0; start < m_utf8.size();) {
        const std::size_t stop = pieceEnd(start);
        m_tagger.parse(std::string_view(m_utf8).substr(start, stop - start), m_words);
        for (const TWordSpan& w : m_words) {
            std::size_t from = m_sourceAt[start + w.offset];
            const std::size_t to = m_sourceAt[start + w.offset + w.length];
            if (from < copied) from = copied;  // never write a byte twice
            if (to <= from) continue;
            if (from > copied)
                out.append(line.substr(copied, from - copied));  // skipped white space
            else if (wordWritten)
                out += ' ';
            out.append(line.substr(from, to - from));
            copied = to;
            wordWritten = true;
        }
        start = stop;
    }
    out.append(line.substr(copied));
}

std::size_t TLineSegmenter::pieceEnd(std::size_t start) const {
    const std::size_t size = m_utf8.size();
    if (size - start <= kMaxPiece) return size;
    const std::size_t limit = start + kMaxPiece;
    // Cut after white space or an ideographic comma or full stop in the last half of the
    // piece, else at a character boundary.
    for (std::size_t i = limit; i > start + kMaxPiece / 2; --i) {
        const char c = m_utf8[i - 1];
        if (c == ' ' || c == '\t') return i;
        if (i - start >= 3 && m_utf8.compare(i - 3, 3, "\xE3\x80\x82") == 0) return i;  // 。
        if (i - start >= 3 && m_utf8.compare(i - 3, 3, "\xE3\x80\x81") == 0) return i;  // 、
    }
    std::size_t i = limit;
    while (i > start + 1 && isUtf8Continuation(m_utf8[i]))
        --i;
    return i;
}

}  // namespace corvex
