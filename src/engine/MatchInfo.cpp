#include "engine/MatchInfo.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/CharTable.h"
#include "engine/LingBufferTxtFile.h"

namespace corvex {

namespace {

using TWordField = TWordText TMatchInfo::*;
using TPosField = std::int32_t TMatchInfo::*;

constexpr std::array<TWordField, 5> kLeftWords = {
    &TMatchInfo::Collocate1L, &TMatchInfo::Collocate2L, &TMatchInfo::Collocate3L,
    &TMatchInfo::Collocate4L, &TMatchInfo::Collocate5L};
constexpr std::array<TWordField, 5> kRightWords = {
    &TMatchInfo::Collocate1R, &TMatchInfo::Collocate2R, &TMatchInfo::Collocate3R,
    &TMatchInfo::Collocate4R, &TMatchInfo::Collocate5R};
constexpr std::array<TPosField, 5> kLeftPos = {
    &TMatchInfo::Collocate1LStartPos, &TMatchInfo::Collocate2LStartPos,
    &TMatchInfo::Collocate3LStartPos, &TMatchInfo::Collocate4LStartPos,
    &TMatchInfo::Collocate5LStartPos};
constexpr std::array<TPosField, 5> kRightPos = {
    &TMatchInfo::Collocate1RStartPos, &TMatchInfo::Collocate2RStartPos,
    &TMatchInfo::Collocate3RStartPos, &TMatchInfo::Collocate4RStartPos,
    &TMatchInfo::Collocate5RStartPos};

std::size_t slot(int n) {
    return static_cast<std::size_t>(std::clamp(n, 1, 5) - 1);
}

// NUL, TAB, space, CR and LF; a run of them shows as one space in the concordance line.
constexpr bool isWhite(std::uint8_t b) {
    return b == 0 || b == '\t' || b == ' ' || b == '\r' || b == '\n';
}

using TByteFlags = std::array<bool, 256>;
using TByteMap = std::array<std::uint8_t, 256>;

constexpr TByteFlags kWhiteTable = [] {
    TByteFlags t{};
    for (int b = 0; b < 256; ++b)
        t[b] = isWhite(static_cast<std::uint8_t>(b));
    return t;
}();

// How a byte shows in the concordance line.
constexpr TByteMap kShownTable = [] {
    TByteMap t{};
    for (int b = 0; b < 256; ++b)
        t[b] = isWhite(static_cast<std::uint8_t>(b)) ? ' ' : static_cast<std::uint8_t>(b);
    return t;
}();

}  // namespace

TWordText& TMatchInfo::collocateL(int n) {
    return this->*kLeftWords[slot(n)];
}
TWordText& TMatchInfo::collocateR(int n) {
    return this->*kRightWords[slot(n)];
}
std::int32_t& TMatchInfo::collocateLStartPos(int n) {
    return this->*kLeftPos[slot(n)];
}
std::int32_t& TMatchInfo::collocateRStartPos(int n) {
    return this->*kRightPos[slot(n)];
}
const TWordText& TMatchInfo::collocateL(int n) const {
    return this->*kLeftWords[slot(n)];
}
const TWordText& TMatchInfo::collocateR(int n) const {
    return this->*kRightWords[slot(n)];
}
std::int32_t TMatchInfo::collocateLStartPos(int n) const {
    return this->*kLeftPos[slot(n)];
}
std::int32_t TMatchInfo::collocateRStartPos(int n) const {
    return this->*kRightPos[slot(n)];
}

void TMatchInfo::clearSecondary() {
    SecondaryKeyword.clear();
    SecondaryKeywordPos = 0;
    SecondaryKeywordLinePos = 0;
    WordCountBetweenKeywords = 0;
}

void fillMatchInfo(TMatchInfo& info, const TLingBufferTxtFile& buffer, int hitLength,
                   int rightCollocateMode) {
    buffer.pollCancel();

    const int cursor = buffer.cursor();
    const int hitStart = std::max(0, cursor - hitLength + 1);
    const std::int64_t line = buffer.lineNo();
    // A hit can only begin at the synthetic space before the file when its first byte is not
    // part of the file; its offset is then the file's first byte.
    const std::int64_t bytePos = std::max<std::int64_t>(0, buffer.positionAt(hitStart) - 1);
    info.LineNo64 = line;
    info.LineNo = static_cast<std::uint32_t>(line);
    info.PrimaryKeywordBytePos64 = bytePos;
    info.PrimaryKeywordBytePos = static_cast<std::uint32_t>(bytePos);

    fillConcordance(info, buffer.window(), hitStart, cursor - hitStart + 1, buffer.dataEnd(),
                    rightCollocateMode);
    info.FileName = buffer.fileName();
}

// The concordance fill in three short passes instead of one walk per side: the context bytes with
// white runs collapsed (a table lookup and an add per byte, no branch), then the words, which
// usually lie within a few dozen bytes of the hit. A frequent keyword fills a record every hundred
// bytes or so, so this is most of what a search costs then.
void fillConcordance(TMatchInfo& info, const char* window, int hitStart, int hitLength, int dataEnd,
                     int rightCollocateMode) {
    const auto* w = reinterpret_cast<const std::uint8_t*>(window);
    const int hitEnd = std::min(hitStart + hitLength, dataEnd);

    // The hit's text: a line break (CR, LF or CR LF) shows as one space.
    info.PrimaryKeyword.clear();
    for (int i = hitStart; i < hitEnd && !info.PrimaryKeyword.full(); ++i) {
        const char c = window[i];
        if (c == '\n' && i > hitStart && window[i - 1] == '\r') continue;
        info.PrimaryKeyword.push_back(c == '\r' || c == '\n' ? ' ' : c);
    }

    for (int n = 1; n <= kCollocatesPerSide; ++n) {
        info.collocateL(n).clear();
        info.collocateR(n).clear();
        info.collocateLStartPos(n) = 0;
        info.collocateRStartPos(n) = 0;
    }
    info.PKRightDelimiters.clear();

    // Left context: the bytes before the hit, nearest first, written from the end of `left`. A
    // white byte next to a white byte nearer the hit is dropped. keptLeft[j] counts the bytes
    // kept among the j nearest.
    const int leftExamined = std::min(kLeftContextBytes, hitStart);
    char left[kLeftContextBytes];
    std::uint8_t keptLeft[kLeftContextBytes + 1];
    int leftLength = 0;
    {
        keptLeft[0] = 0;
        bool previousWhite = false;
        int out = kLeftContextBytes;
        for (int j = 0; j < leftExamined; ++j) {
            const std::uint8_t b = w[hitStart - 1 - j];
            const bool white = kWhiteTable[b];
            left[out - 1] = static_cast<char>(kShownTable[b]);  // kept only when out moves
            out -= !(white && previousWhite);
            previousWhite = white;
            keptLeft[j + 1] = static_cast<std::uint8_t>(kLeftContextBytes - out);
        }
        leftLength = kLeftContextBytes - out;
    }

    // Left words: the run glued to the hit is skipped; a word cut by the window start is not
    // stored. A word's column is that of its leftmost byte, or the leftmost column reached.
    {
        int i = hitStart - 1;
        while (i >= 0 && isWordChar(w[i]))
            --i;
        for (int stored = 1; stored <= kCollocatesPerSide; ++stored) {
            while (i >= 0 && !isWordChar(w[i]))
                --i;
            if (i < 0) break;
            const int wordEnd = i;
            while (i >= 0 && isWordChar(w[i]))
                --i;
            if (i < 0) break;
            const int wordStart = i + 1;
            info.collocateL(stored).assign(std::string_view(window + wordStart, wordEnd - wordStart + 1));
            info.collocateLStartPos(stored) = -keptLeft[std::min(hitStart - wordStart, leftExamined)];
        }
    }

    // Right context from the hit's first byte; keptRight[j] counts the bytes kept before byte j.
    const int rightExamined = std::min(kRightContextBytes, dataEnd - hitStart);
    char right[kRightContextBytes + 1];
    std::uint8_t keptRight[kRightContextBytes + 1];
    int rightLength = 0;
    {
        bool previousWhite = false;
        for (int j = 0; j < rightExamined; ++j) {
            const std::uint8_t b = w[hitStart + j];
            const bool white = kWhiteTable[b];
            keptRight[j] = static_cast<std::uint8_t>(rightLength);
            right[rightLength] = static_cast<char>(kShownTable[b]);
            rightLength += !(white && previousWhite);
            previousWhite = white;
        }
        keptRight[rightExamined] = static_cast<std::uint8_t>(rightLength);
    }

    // Right words: collection starts inside the word at the hit's first byte (mode 0) or last
    // byte (mode 1), which is no collocate; the raw non-word run after it gives the delimiters; a
    // word still open at the data end is stored.
    {
        const int collectFrom =
            hitStart + (rightCollocateMode == 0 ? 0 : std::max(0, hitEnd - hitStart - 1));
        int i = collectFrom;
        while (i < dataEnd && isWordChar(w[i]))
            ++i;
        for (; i < dataEnd && !isWordChar(w[i]); ++i)
            info.PKRightDelimiters.push_back(window[i]);
        for (int stored = 1; stored <= kCollocatesPerSide && i < dataEnd; ++stored) {
            const int wordStart = i;
            while (i < dataEnd && isWordChar(w[i]))
                ++i;
            info.collocateR(stored).assign(std::string_view(window + wordStart, i - wordStart));
            info.collocateRStartPos(stored) = keptRight[std::min(wordStart - hitStart, rightExamined)];
            while (i < dataEnd && !isWordChar(w[i]))
                ++i;
        }
    }

    char line[kConcordanceLineWidth];
    const int leftPad = kLeftContextBytes - leftLength;
    std::memset(line, ' ', static_cast<std::size_t>(leftPad));
    std::memcpy(line + leftPad, left + kLeftContextBytes - leftLength,
                static_cast<std::size_t>(leftLength));
    std::memcpy(line + kLeftContextBytes, right, static_cast<std::size_t>(rightLength));
    std::memset(line + kLeftContextBytes + rightLength, ' ',
                static_cast<std::size_t>(kRightContextBytes - rightLength));
    info.ConcordanceLine.assign(std::string_view(line, kConcordanceLineWidth));
}

int wordEndCount(std::string_view text) {
    int count = 0;
    bool inWord = true;
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (inWord) {
            if (isWordChar(c)) continue;
            if ((c == '\'' || c == '-') && i + 1 < size && isWordChar(text[i + 1])) continue;
            ++count;
            inWord = false;
        } else if (isWordChar(c)) {
            inWord = true;
        }
    }
    return count;
}

}  // namespace corvex
