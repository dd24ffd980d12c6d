#include "concordance/LineDrawing.h"

#include <algorithm>

#include "engine/UnicodeTables.h"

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

}  // namespace corvex
