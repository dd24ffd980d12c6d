#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/TextEncoding.h"

namespace corvex {

struct TMatchInfo;

// The fields of a row of the hit table Result.dat, in their order, texts of type TText.
template <typename TText>
struct THitFields {
    std::int64_t id = 0;
    bool mark = false;
    TText concordanceLine;
    std::int64_t fileId = 0;
    std::int64_t lineNo = 0;
    double filePos = 0;
    TText primaryKeyword;
    std::int64_t primaryKeywordBytePos = 0;
    TText secondaryKeyword;
    std::int64_t secondaryKeywordPos = 0;
    std::int64_t secondaryKeywordLinePos = 0;
    std::int64_t wordCountBetweenKeywords = 0;
    bool hasUserNote = false;  // UserNote is null until a note is written
    TText userNote;
    std::array<TText, 5> collocateL;  // 1L .. 5L
    std::array<std::int64_t, 5> collocateLStartPos{};
    std::array<TText, 5> collocateR;  // 1R .. 5R
    std::array<std::int64_t, 5> collocateRStartPos{};
    std::int64_t corpusNo = 0;
    TText pkRightDelimiters;
};

// One row of the hit table Result.dat, field for field. Texts are bytes of the corpus; the
// table cuts them to their field sizes when they are written.
struct THitRow : THitFields<std::string> {};

// A hit row whose texts are views of where they stand (a scanner's match record): a row's
// table record is made from it without copying the texts into a THitRow first. Valid as long as
// what it views.
struct THitRowView : THitFields<std::string_view> {};

// One row of the scanned-file table FileInfo.dat.
struct TFileRow {
    std::int64_t id = 0;
    bool ifFile = false;  // false: a corpus-set heading row
    std::string fileName;
    std::int64_t fileSize = 0;
    std::int64_t hitCount = 0;
    bool scanBlockSentence = false;
};

// Fills every field of a row from a scanner's match record (a reused row keeps nothing of
// its last use). Texts are cut to their fields here, at a character boundary of the encoding the
// corpus was read in; the table would cut bytes (half a Shift-JIS or UTF-8 character).
void fillHitRow(THitRow& row, const TMatchInfo& match, std::int64_t id, std::int64_t fileId,
                TTextEncoding encoding);
// The same values as views of the match record (valid while it is).
void fillHitRow(THitRowView& row, const TMatchInfo& match, std::int64_t id, std::int64_t fileId,
                TTextEncoding encoding);

}  // namespace corvex
