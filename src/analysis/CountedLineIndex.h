#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/CollocationLines.h"
#include "analysis/WordPositions.h"

namespace corvex {

// Which lines make up each count of the collocation sheet or the picture, so that a count can
// lead back to its lines. The lines are recorded while the count reads them (record() wraps the
// lines the count is given), with every value keyed exactly as the count keys it (folded, cut to
// the table's word size, the same values left out), so a cell's lines and its count cannot
// disagree:
//
//   TCountedLineIndex drill(TCountedLineIndex::TRule::Sheet);
//   auto rec = drill.record(lines);
//   sheet.fullCount(*rec, range, nullptr, nullptr);
//   drill.linesOf("grand", {kPKIndex - 1})   // the hits with "grand" at 1L; as many as the 1L
//   count
//
// A word at two positions of one line is one line but two counts: linesOf() gives each line once,
// occurrences() counts every position.
class TCountedLineIndex {
  public:
    // The sheet leaves out every value holding the group text "Keyword Distance"; the picture
    // only at PK.
    enum class TRule { Sheet, Picture };

    explicit TCountedLineIndex(TRule rule = TRule::Sheet) : m_rule(rule) {}

    // Lines that pass through to a count and are recorded on the way. They record into this
    // object; it must outlive them. Nothing recorded before is kept once they are read.
    class TRecorder final : public TCollocationLines {
      public:
        TRecorder(TCountedLineIndex& into, const TCollocationLines& lines)
            : m_into(into), m_lines(lines) {}
        std::int64_t lineCount() const override { return m_lines.lineCount(); }
        void forEachHit(const THitVisitor& visit) const override;
        TTextEncoding encoding() const override { return m_lines.encoding(); }

      private:
        TCountedLineIndex& m_into;
        const TCollocationLines& m_lines;
    };
    TRecorder record(const TCollocationLines& lines) { return TRecorder(*this, lines); }

    bool empty() const { return m_lines.empty(); }
    std::size_t lineCount() const { return m_lines.size(); }
    void clear();

    // The hit IDs of the lines whose value at one of the positions (indexes 0..10) is the word as
    // the table shows it; in the order the lines were read, each line once.
    std::vector<std::int64_t> linesOf(std::string_view word,
                                      const std::vector<int>& positions) const;
    // How often the word stands at the positions: the count of the cell.
    std::int64_t occurrences(std::string_view word, const std::vector<int>& positions) const;

    // The positions behind a cell of the sheet grid (TCollocationTable columns): a position
    // column its own index, "Total" every position of the range, "Total L" and "Total R" one side
    // of it. Empty for a column without a count.
    static std::vector<int> sheetPositions(int column, TPositionRange range);

    // The key a value is counted under: folded, cut to the table's word size (the picture's 4R
    // words are shorter); empty when it is not counted at all.
    std::string keyOf(std::string_view value, int position, TTextEncoding encoding) const;

  private:
    struct TLine {
        std::int64_t hitId = 0;
        std::array<std::int32_t, kPositionCount> words{};  // word index, -1 for none
    };
    void begin();
    void add(const THitRow& row, TTextEncoding encoding);
    std::int32_t wordIndex(std::string_view word) const;

    TRule m_rule;
    std::vector<TLine> m_lines;
    std::unordered_map<std::string, std::int32_t> m_words;
};

// What the lines behind a count are, said to the user: "805 lines (806 occurrences)" when some
// line holds the word at more than one of the count's positions, else "805 lines" ("1 line").
std::string countLinesText(std::int64_t lines, std::int64_t occurrences);

}  // namespace corvex
