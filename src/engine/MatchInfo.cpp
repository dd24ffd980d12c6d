#include "engine/MatchInfo.h"

#include <algorithm>
#include <array>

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

std::uint8_t at(const char* window, int offset) {
    return static_cast<std::uint8_t>(window[offset]);
}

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

void fillConcordance(TMatchInfo& info, const char* window, int hitStart, int hitLength, int dataEnd,
                     int rightCollocateMode) {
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

    // Left walk, from the byte before the hit down to the window start. The walk starts inside
    // a word, so a word glued to the hit is not a collocate.
    char left[kLeftContextBytes];
    int leftLength = 0;
    {
        int examined = 0;
        int column = 0;
        bool previousWhite = false;
        bool inWord = true;
        bool skipWord = true;
        int wordStart = 0;
        int wordEnd = 0;
        int stored = 0;
        for (int i = hitStart - 1; i >= 0; --i) {
            const bool contextDone = examined >= kLeftContextBytes;
            if (contextDone && stored == kCollocatesPerSide) break;
            const std::uint8_t b = at(window, i);
            if (isWordChar(b)) {
                if (!inWord) {
                    inWord = true;
                    wordEnd = i;
                }
                wordStart = i;
            } else if (inWord) {
                // The column is that of the word's leftmost byte, or the leftmost column
                // reached when the word lies beyond the context.
                if (!skipWord && stored < kCollocatesPerSide) {
                    ++stored;
                    info.collocateL(stored).assign(
                        std::string_view(window + wordStart, wordEnd - wordStart + 1));
                    info.collocateLStartPos(stored) = column;
                }
                skipWord = false;
                inWord = false;
            }
            if (!contextDone) {
                ++examined;
                const bool white = isWhite(b);
                if (!(white && previousWhite)) {
                    left[kLeftContextBytes - 1 - leftLength++] = white ? ' ' : static_cast<char>(b);
                    --column;
                }
                previousWhite = white;
            }
        }
        // A word cut by the window start is not stored.
    }

    // Right walk, from the hit's first byte up to the data end.
    char right[kRightContextBytes];
    int rightLength = 0;
    {
        const int collectFrom =
            hitStart + (rightCollocateMode == 0 ? 0 : std::max(0, hitEnd - hitStart - 1));
        int examined = 0;
        int column = 0;
        bool previousWhite = false;
        bool inWord = true;
        bool skipWord = true;
        bool inDelimiters = false;
        int wordStart = 0;
        int wordColumn = 0;
        int stored = 0;
        auto storeWord = [&](int end) {
            if (skipWord || stored == kCollocatesPerSide) return;
            ++stored;
            info.collocateR(stored).assign(std::string_view(window + wordStart, end - wordStart));
            info.collocateRStartPos(stored) = wordColumn;
        };
        int i = hitStart;
        for (; i < dataEnd; ++i) {
            const bool contextDone = examined >= kRightContextBytes;
            if (contextDone && stored == kCollocatesPerSide) break;
            const std::uint8_t b = at(window, i);
            if (i >= collectFrom) {
                if (isWordChar(b)) {
                    if (!inWord) {
                        inWord = true;
                        inDelimiters = false;
                        wordStart = i;
                        wordColumn = column;
                    }
                } else {
                    if (inWord) {
                        storeWord(i);
                        inDelimiters = skipWord;  // only the run after the first word
                        skipWord = false;
                        inWord = false;
                    }
                    if (inDelimiters) info.PKRightDelimiters.push_back(static_cast<char>(b));
                }
            }
            if (!contextDone) {
                ++examined;
                const bool white = isWhite(b);
                if (!(white && previousWhite)) {
                    right[rightLength++] = white ? ' ' : static_cast<char>(b);
                    ++column;
                }
                previousWhite = white;
            }
        }
        if (i >= dataEnd && inWord) storeWord(dataEnd);
    }

    char line[kConcordanceLineWidth];
    const int leftPad = kLeftContextBytes - leftLength;
    std::fill(line, line + leftPad, ' ');
    std::copy(left + kLeftContextBytes - leftLength, left + kLeftContextBytes, line + leftPad);
    std::copy(right, right + rightLength, line + kLeftContextBytes);
    std::fill(line + kLeftContextBytes + rightLength, line + kConcordanceLineWidth, ' ');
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
