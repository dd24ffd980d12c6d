#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "analysis/WordPositions.h"
#include "common/TextCodec.h"
#include "search/HitRow.h"

namespace corvex {

// The concordance lines a collocation count reads, in the grid's order. The main result panel's
// grid provides them in the program; tests and tools give rows directly.
class TCollocationLines {
  public:
    using TVisitor = std::function<void(const TPositionValues&)>;

    virtual ~TCollocationLines() = default;
    // Lines (hits) the grid holds; group rows are not lines.
    virtual std::int64_t lineCount() const = 0;
    // Every line once, in grid order. The values live only during the call.
    virtual void forEachLine(const TVisitor& visit) const = 0;
    // The encoding the lines' bytes are shown in (Shift-JIS or Latin-1).
    virtual TTextEncoding encoding() const { return TTextEncoding::Latin1; }
};

// Lines over hit rows held in memory, in vector order.
class TRowLines final : public TCollocationLines {
  public:
    explicit TRowLines(const std::vector<THitRow>& rows,
                       TTextEncoding encoding = TTextEncoding::Latin1)
        : m_rows(rows), m_encoding(encoding) {}

    std::int64_t lineCount() const override { return static_cast<std::int64_t>(m_rows.size()); }
    void forEachLine(const TVisitor& visit) const override {
        for (const THitRow& row : m_rows)
            visit(positionValues(row));
    }
    TTextEncoding encoding() const override { return m_encoding; }

  private:
    const std::vector<THitRow>& m_rows;
    TTextEncoding m_encoding;
};

}  // namespace corvex
