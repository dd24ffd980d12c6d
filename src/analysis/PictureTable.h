#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/WordPositions.h"

namespace corvex {

class TCollocationLines;

// One cell pair of the picture table: the word of a rank at one position and its count, or
// nothing when the position has fewer distinct words than the rank.
struct TPictureCell {
    bool filled = false;
    std::string word;
    std::int32_t count = 0;
};

struct TPictureRow {
    std::int64_t id = 0;  // rank, from 1
    std::array<TPictureCell, kPositionCount> cells;
};

// The picture table behind the picture view: for every position the N most frequent words at
// that position with their counts, side by side, rank by rank. Words of equal count stand in
// ascending byte order. No dictionary takes part.
class TPictureTable {
  public:
    // Columns of the picture grid: "No", then a word and a count column per position.
    static constexpr int ColNo = 0;
    static constexpr int kColumnCount = 1 + 2 * kPositionCount;
    static constexpr int wordColumn(int index) { return 1 + 2 * index; }
    static constexpr int countColumn(int index) { return 2 + 2 * index; }
    static constexpr int positionOf(int column) { return (column - 1) / 2; }
    static constexpr bool isCountColumn(int column) { return column > 0 && column % 2 == 0; }
    static constexpr bool isWordColumn(int column) { return column > 0 && column % 2 == 1; }

    static constexpr int kMinWords = 10;
    static constexpr int kMaxWords = 1000;
    static constexpr std::size_t kWordSize = 40;
    static constexpr std::size_t kWord4RSize = 20;  // the 4R word field is shorter

    // "No", "5L", "5L Count", "4L", … "PK", "PK Count", … "5R Count".
    static std::string caption(int column);
    // "5LWord", "5LCount", …
    static std::string fieldName(int column);

    bool isOpen() const { return m_open; }
    void close();
    // Without a line nothing changes and false is returned; otherwise exactly n rows.
    bool build(const TCollocationLines& lines, int n);
    const std::vector<TPictureRow>& rows() const { return m_rows; }

    // The grid's delete command: the rows at these positions leave the table.
    void deleteRows(std::vector<std::size_t> positions);

    // The cell as the grid shows it ("" for an empty cell and for No).
    static std::string cellText(const TPictureRow& row, int column);
    // The footer sum of a count column.
    std::int64_t columnSum(int column) const;

  private:
    bool m_open = false;
    std::vector<TPictureRow> m_rows;
};

}  // namespace corvex
