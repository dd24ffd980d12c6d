#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/TextCodec.h"
#include "concordance/SortKey.h"
#include "search/HitRow.h"

namespace corvex {

// What a concordance-line cell shows, as positions in character cells of the fixed-pitch grid
// font; the painter multiplies by the width of one space, x(k), and adds the insets below.
// Nothing here allocates: the cell is painted for every row on every repaint.
//
//   1. the stored line from byte `firstByte` (0-based) on, at (L + 2, T + 2);
//   2. PrimaryKeyword in bold, keyword colour, at L + x(keywordCell) + 2;
//   3. each collocate highlight in bold in its sort key's colour at L + x(cell) + 2, in the
//      order given (primary, secondary, third; later ones over earlier ones);
//   4. the secondary keyword underline, 2 pixels, from L + x(cell) + 4 to
//      L + x(cell) + x(length) + 2 at the cell's bottom − 1.
// (The painter draws the underline after the primary key's collocate and before the others.)
struct TLineDrawing {
    static constexpr int kTextInset = 2;
    static constexpr int kUnderlineStartInset = 4;
    static constexpr int kUnderlineEndInset = 2;

    struct TCollocate {
        int level = 0;  // 0 primary, 1 secondary, 2 third sort key (selects the colour)
        int cell = 0;
        std::string_view text;
    };
    struct TUnderline {
        int cell = 0;
        int length = 0;  // bytes of the secondary keyword, a CR LF pair counting one (UTF-8 text:
                         // its grid columns)
    };

    std::size_t firstByte = 0;  // 100 − P: P − 1 bytes of left context stay visible
    int keywordCell = 0;        // P − 1
    std::array<TCollocate, 3> collocates{};
    int collocateCount = 0;
    bool hasUnderline = false;
    TUnderline underline;
};

// The drawing of one row for keyword display position P (10..100) and the three sort keys.
// A collocate key is highlighted when P + its start position ≥ 2; a secondary key equal to the
// primary key, or a third key equal to either, is not highlighted again. The underline needs
// the table to have SecondaryKeywordLinePos (`hasSecondaryLinePos`), a value V ≠ 0, and
// P + V − 1 > 0. In UTF-8 text (`encoding`) the start positions and V are grid columns already;
// the stored line's own columns are the painter's to count (utf8LeftColumns).
TLineDrawing concordanceLineDrawing(const THitRow& row, int position,
                                    const std::array<TSortKey, 3>& keys,
                                    bool hasSecondaryLinePos = true,
                                    TTextEncoding encoding = TTextEncoding::Latin1);

// A marked word of a row (the query result's word marks): its word position 0..10 (5L..5R,
// 5 the primary keyword) and its start as read from the row, kPrimaryKeywordStart for the
// primary keyword, else the position's start-position field (relative to the keyword).
struct TWordMarkSpot {
    static constexpr std::int64_t kPrimaryKeywordStart = 100;
    int position = 5;
    std::int64_t startPos = kPrimaryKeywordStart;
};

// The underline of a marked word, 2 pixels in the mark colour at the cell's bottom, from
// L + x(cell) + 2 for the width of the word's bytes. Nothing (length 0) when the word has no
// text or starts left of the cell.
TLineDrawing::TUnderline wordMarkUnderline(const THitRow& row, int position,
                                           const TWordMarkSpot& spot);

}  // namespace corvex
