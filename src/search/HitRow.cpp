#include "search/HitRow.h"

#include <string_view>

#include "common/Utf8.h"
#include "engine/MatchInfo.h"
#include "search/HitTable.h"

namespace corvex {

namespace {

void copyWord(std::string& to, std::string_view from) {
    to.assign(from.data(), from.size());
}

void copyField(std::string& to, std::string_view from, std::size_t size, bool utf8) {
    copyWord(to, utf8 ? utf8Prefix(from, size) : from);
}

}  // namespace

void fillHitRow(THitRow& r, const TMatchInfo& m, std::int64_t id, std::int64_t fileId, bool utf8) {
    r.id = id;
    r.mark = false;
    copyWord(r.concordanceLine, m.ConcordanceLine);
    r.fileId = fileId;
    r.lineNo = m.LineNo64;
    r.filePos = 0;
    copyField(r.primaryKeyword, m.PrimaryKeyword, THitTable::kKeywordSize, utf8);
    r.primaryKeywordBytePos = m.PrimaryKeywordBytePos64;
    copyField(r.secondaryKeyword, m.SecondaryKeyword, THitTable::kKeywordSize, utf8);
    r.secondaryKeywordPos = m.SecondaryKeywordPos;
    r.secondaryKeywordLinePos = m.SecondaryKeywordLinePos;
    r.wordCountBetweenKeywords = m.WordCountBetweenKeywords;
    r.hasUserNote = false;
    r.userNote.clear();
    for (int n = 1; n <= kCollocatesPerSide; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        copyField(r.collocateL[i], m.collocateL(n), THitTable::kCollocateSize, utf8);
        r.collocateLStartPos[i] = m.collocateLStartPos(n);
        copyField(r.collocateR[i], m.collocateR(n), THitTable::kCollocateSize, utf8);
        r.collocateRStartPos[i] = m.collocateRStartPos(n);
    }
    r.corpusNo = 0;
    copyField(r.pkRightDelimiters, m.PKRightDelimiters, THitTable::kDelimitersSize, utf8);
}

}  // namespace corvex
