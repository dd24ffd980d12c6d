#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "analysis/AssociationMeasures.h"

namespace corvex {

class TCollocationTable;
class TCorpusWordList;

// The association measures of every word of the collocation sheet with the keyword, kept beside
// the sheet by row ID (the sheet's own fields are not touched). O is the word's count at the left
// and right positions inside the sheet range (TotalLeft + TotalRight: a word at PK is the
// keyword, not a collocate); the windows are the lines times the 2k positions of the range; the
// word's frequency and the corpus size come from the folded corpus word list. The keyword's own
// rows (the words counted at PK) have no measures: a word is no collocate of itself.
//
// Computed again after every count and every change of the range (the totals change with it).
class TCollocationMeasures {
  public:
    struct TRowMeasures {
        std::int64_t id = 0;
        std::int64_t observed = 0;
        std::int64_t corpusFrequency = 0;
        TAssociationScores scores;
    };

    // Every row of the sheet, with the number of lines the sheet was counted from and the
    // corpus word list folded as the sheet's words are.
    void compute(const TCollocationTable& sheet, std::int64_t lineCount,
                 const TCorpusWordList& foldedList);
    void clear();
    bool isEmpty() const { return m_rows.empty(); }
    std::int64_t corpusSize() const { return m_corpusSize; }

    // Nothing for a row ID that was not computed.
    const TRowMeasures* find(std::int64_t rowId) const;

    // The sheet's grid positions (indexes into display()) ordered by a measure, highest first;
    // rows without a value come last, and equal values keep the grid's order.
    std::vector<std::size_t> orderBy(const TCollocationTable& sheet, TMeasure measure) const;

    // A word's corpus frequency as the sheet sees it. The hit table keeps a collocate cut to its
    // field size (at a character boundary), so a word of that size, or one a character short
    // that the list does not hold whole, stands for every corpus word that begins with it, and
    // its frequency is theirs together.
    static std::int64_t frequencyOf(const TCorpusWordList& foldedList, std::string_view word);

  private:
    std::vector<TRowMeasures> m_rows;  // by ascending ID, as the sheet's rows are
    std::int64_t m_corpusSize = 0;
};

}  // namespace corvex
