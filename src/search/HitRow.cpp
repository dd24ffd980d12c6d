/*
 * Fills a hit row, as owned strings or as views, from a scanner's match record. One template sets
 * every field, and the setText overload picked by the row's text type decides whether a text is
 * copied or only viewed.
 */
#include "search/HitRow.h"

#include <string_view>

#include "common/CorpusText.h"
#include "engine/MatchInfo.h"
#include "search/HitTable.h"

namespace corvex {

namespace {

void setText(std::string& to, std::string_view from) {
    to.assign(from.data(), from.size());
}

void setText(std::string_view& to, std::string_view from) {
    to = from;
}

// A text is cut to its field here, at a character boundary; the table would cut bytes.
template <typename TText>
void setField(TText& to, std::string_view from, std::size_t size, TTextEncoding encoding) {
    setText(to, cutAtCharBoundary(from, size, encoding));
}

template <typename TRow>
void fillFields(TRow& r, const TMatchInfo& m, std::int64_t id, std::int64_t fileId,
                TTextEncoding encoding) {
    r.id = id;
    r.mark = false;
    // The concordance line is taken whole; the table cuts it to its field size when the row is
    // written.
    setText(r.concordanceLine, m.ConcordanceLine);
    r.fileId = fileId;
    r.lineNo = m.LineNo64;
    // Fields a search has no value for start at zero, false or empty, so a reused row carries
    // nothing over.
    r.filePos = 0;
    setField(r.primaryKeyword, m.PrimaryKeyword, THitTable::kKeywordSize, encoding);
    r.primaryKeywordBytePos = m.PrimaryKeywordBytePos64;
    setField(r.secondaryKeyword, m.SecondaryKeyword, THitTable::kKeywordSize, encoding);
    r.secondaryKeywordPos = m.SecondaryKeywordPos;
    r.secondaryKeywordLinePos = m.SecondaryKeywordLinePos;
    r.wordCountBetweenKeywords = m.WordCountBetweenKeywords;
    r.hasUserNote = false;
    setText(r.userNote, {});
    for (int n = 1; n <= kCollocatesPerSide; ++n) {
        // The match's collocates are numbered from 1 and the row's arrays from 0: collocate 1L
        // goes to collocateL[0].
        const auto i = static_cast<std::size_t>(n - 1);
        setField(r.collocateL[i], m.collocateL(n), THitTable::kCollocateSize, encoding);
        r.collocateLStartPos[i] = m.collocateLStartPos(n);
        setField(r.collocateR[i], m.collocateR(n), THitTable::kCollocateSize, encoding);
        r.collocateRStartPos[i] = m.collocateRStartPos(n);
    }
    r.corpusNo = 0;
    setField(r.pkRightDelimiters, m.PKRightDelimiters, THitTable::kDelimitersSize, encoding);
}

}  // namespace

void fillHitRow(THitRow& r, const TMatchInfo& m, std::int64_t id, std::int64_t fileId,
                TTextEncoding encoding) {
    fillFields(r, m, id, fileId, encoding);
}

void fillHitRow(THitRowView& r, const TMatchInfo& m, std::int64_t id, std::int64_t fileId,
                TTextEncoding encoding) {
    fillFields(r, m, id, fileId, encoding);
}

}  // namespace corvex
