#include "search/HitRow.h"

#include <string_view>

#include "engine/MatchInfo.h"

namespace corvex {

namespace {

void copyWord(std::string& to, std::string_view from) {
    to.assign(from.data(), from.size());
}

}  // namespace

void fillHitRow(THitRow& r, const TMatchInfo& m, std::int64_t id, std::int64_t fileId) {
    r.id = id;
    r.mark = false;
    copyWord(r.concordanceLine, m.ConcordanceLine);
    r.fileId = fileId;
    r.lineNo = m.LineNo64;
    r.filePos = 0;
    copyWord(r.primaryKeyword, m.PrimaryKeyword);
    r.primaryKeywordBytePos = m.PrimaryKeywordBytePos64;
    copyWord(r.secondaryKeyword, m.SecondaryKeyword);
    r.secondaryKeywordPos = m.SecondaryKeywordPos;
    r.secondaryKeywordLinePos = m.SecondaryKeywordLinePos;
    r.wordCountBetweenKeywords = m.WordCountBetweenKeywords;
    r.hasUserNote = false;
    r.userNote.clear();
    for (int n = 1; n <= kCollocatesPerSide; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        copyWord(r.collocateL[i], m.collocateL(n));
        r.collocateLStartPos[i] = m.collocateLStartPos(n);
        copyWord(r.collocateR[i], m.collocateR(n));
        r.collocateRStartPos[i] = m.collocateRStartPos(n);
    }
    r.corpusNo = 0;
    copyWord(r.pkRightDelimiters, m.PKRightDelimiters);
}

}  // namespace corvex
