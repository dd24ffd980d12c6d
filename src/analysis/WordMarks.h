#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/TextCodec.h"
#include "search/HitRow.h"

namespace corvex {

// Where the start of a marked position's word is read: the hit field named after the
// position's field plus "StartPos", or the fixed offset 100 of the primary keyword.
struct TMarkPosition {
    int position = 0;           // 0..10, 5L..5R
    std::string startPosField;  // "Collocate1RStartPos"; "" for the primary keyword
    friend bool operator==(const TMarkPosition&, const TMarkPosition&) = default;
};

// One row of the word-mark table: the hit, the position of its matched word and that word's
// start offset as read from the row (100 for the primary keyword).
struct TMarkWord {
    std::int64_t resultId = 0;
    int markWordPos = 0;
    std::int64_t markStartPos = 0;
    friend bool operator==(const TMarkWord&, const TMarkWord&) = default;
};

// The word-mark table of the query result: which word of each query row is underlined.
class TWordMarks {
  public:
    static constexpr std::int64_t kPrimaryKeywordStart = 100;

    static std::vector<TMarkPosition> markPositions(const std::vector<int>& positions);

    // "^(a|b)$" for several items, "^a$" for one. Items go in as they stand: a dot or a
    // parenthesis in an item keeps its meaning in the expression.
    static std::string expression(const std::vector<std::string>& items);

    // Empties the table, then for each row tries the positions in order and records the first
    // whose value (folded when `fold` is set) the pattern matches. The pattern is of the
    // system's dialect; ERegExpParser when it does not parse (the table is then empty).
    void mark(const std::vector<THitRow>& rows, const std::vector<TMarkPosition>& positions,
              std::string_view pattern, bool fold, TTextEncoding encoding);
    // The same over rows handed one at a time: `forEachRow` calls its argument with every row
    // in turn (none need be held).
    using TRowVisitor = std::function<void(const THitRow&)>;
    void mark(const std::function<void(const TRowVisitor&)>& forEachRow,
              const std::vector<TMarkPosition>& positions, std::string_view pattern, bool fold,
              TTextEncoding encoding);
    void clear() {
        m_rows.clear();
        m_sorted = true;
    }

    const std::vector<TMarkWord>& rows() const { return m_rows; }
    const TMarkWord* find(std::int64_t resultId) const;

  private:
    std::vector<TMarkWord> m_rows;
    bool m_sorted = true;  // m_rows in ascending resultId (as a query's rows come): find bisects
};

}  // namespace corvex
