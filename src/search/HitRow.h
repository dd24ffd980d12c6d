#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace corvex {

struct TMatchInfo;

// One row of the hit table Result.dat, field for field. Texts are bytes of the corpus; the
// table cuts them to their field sizes when they are written.
struct THitRow {
    std::int64_t id = 0;
    bool mark = false;
    std::string concordanceLine;
    std::int64_t fileId = 0;
    std::int64_t lineNo = 0;
    double filePos = 0;
    std::string primaryKeyword;
    std::int64_t primaryKeywordBytePos = 0;
    std::string secondaryKeyword;
    std::int64_t secondaryKeywordPos = 0;
    std::int64_t secondaryKeywordLinePos = 0;
    std::int64_t wordCountBetweenKeywords = 0;
    bool hasUserNote = false;  // UserNote is null until a note is written
    std::string userNote;
    std::array<std::string, 5> collocateL;  // 1L .. 5L
    std::array<std::int64_t, 5> collocateLStartPos{};
    std::array<std::string, 5> collocateR;  // 1R .. 5R
    std::array<std::int64_t, 5> collocateRStartPos{};
    std::int64_t corpusNo = 0;
    std::string pkRightDelimiters;
};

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
// its last use). UTF-8 words are cut to their fields here, at a character boundary; the table
// would cut bytes.
void fillHitRow(THitRow& row, const TMatchInfo& match, std::int64_t id, std::int64_t fileId,
                bool utf8);

}  // namespace corvex
