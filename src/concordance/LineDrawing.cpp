#include "concordance/LineDrawing.h"

#include <algorithm>

#include "common/UnicodeTables.h"

namespace corvex {

namespace {

constexpr int kKeywordColumn = 100;  // 1-based byte of the keyword in the stored line
// No cell of a stored line lies beyond its field size; positions from a document's table are
// bounded to this before any arithmetic, so a made-up value cannot overflow a cell or a pixel.
constexpr std::int64_t kMaxCell = 250;

}  // namespace

TLineDrawing concordanceLineDrawing(const THitRow& row, int position,
                                    const std::array<TSortKey, 3>& keys, bool hasSecondaryLinePos,
                                    TTextEncoding encoding) {
    TLineDrawing d;
    const int p = position;
    d.firstByte = static_cast<std::size_t>(std::max(kKeywordColumn - p, 0));
    d.keywordCell = p - 1;

    for (int level = 0; level < 3; ++level) {
        const TSortKey key = keys[level];
        const int offset = collocateOffset(key);
        if (offset == 0) continue;
        if (std::find(keys.begin(), keys.begin() + level, key) != keys.begin() + level) continue;
        const int i = (offset < 0 ? -offset : offset) - 1;
        const std::int64_t s = offset < 0 ? row.collocateLStartPos[i] : row.collocateRStartPos[i];
        if (s < -kMaxCell || s > kMaxCell || p + s < 2) continue;
        const std::string& text = offset < 0 ? row.collocateL[i] : row.collocateR[i];
        d.collocates[d.collocateCount++] = {level, static_cast<int>(p + s - 1), text};
    }

    const std::int64_t v = row.secondaryKeywordLinePos;
    if (hasSecondaryLinePos && v != 0 && v >= -kMaxCell && v <= kMaxCell && p + v - 1 > 0) {
        const std::string& sk = row.secondaryKeyword;
        const std::size_t columns =
            encoding == TTextEncoding::Utf8 ? static_cast<std::size_t>(utf8Columns(sk)) : sk.size();
        int n = static_cast<int>(std::min<std::size_t>(columns, kMaxCell));
        for (std::size_t j = 0; j + 1 < sk.size(); ++j)
            if (sk[j] == '\r' && sk[j + 1] == '\n') {
                --n;
                ++j;
            }
        d.hasUnderline = true;
        d.underline = {static_cast<int>(p + v - 1), n};
    }
    return d;
}

TLineDrawing::TUnderline wordMarkUnderline(const THitRow& row, int position,
                                           const TWordMarkSpot& spot) {
    TLineDrawing::TUnderline u;
    std::string_view text;
    if (spot.position == 5)
        text = row.primaryKeyword;
    else if (spot.position >= 0 && spot.position < 5)
        text = row.collocateL[static_cast<std::size_t>(4 - spot.position)];
    else if (spot.position > 5 && spot.position <= 10)
        text = row.collocateR[static_cast<std::size_t>(spot.position - 6)];
    // The keyword stands at cell P - 1; a collocate's start is counted from the keyword. A start
    // no search writes (a made-up document) draws nothing.
    const bool keyword = spot.startPos == TWordMarkSpot::kPrimaryKeywordStart;
    if (!keyword && (spot.startPos < -kMaxCell || spot.startPos > kMaxCell)) return u;
    const std::int64_t cell = keyword ? position - 1 : position - 1 + spot.startPos;
    if (text.empty() || cell < 0) return u;
    u.cell = static_cast<int>(cell);
    u.length = static_cast<int>(std::min<std::size_t>(text.size(), kMaxCell));
    return u;
}

}  // namespace corvex
