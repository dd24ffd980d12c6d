#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "analysis/WordPositions.h"
#include "common/TextCodec.h"
#include "search/HitRow.h"

namespace corvex {

// The concordance lines a collocation or word count reads, in the grid's current order and
// filter. The main result panel's grid provides them in the program; tests and tools give rows
// directly.
class TCollocationLines {
  public:
    using TVisitor = std::function<void(const TPositionValues&)>;
    using THitVisitor = std::function<void(const THitRow&)>;

    virtual ~TCollocationLines() = default;
    // Lines (hits) the grid holds; group rows are not lines.
    virtual std::int64_t lineCount() const = 0;
    // The hit row of every line once, in grid order. A row lives only during its call.
    virtual void forEachHit(const THitVisitor& visit) const = 0;
    // The position values of every line once, in grid order. The values live only during the
    // call.
    virtual void forEachLine(const TVisitor& visit) const {
        forEachHit([&](const THitRow& row) { visit(positionValues(row)); });
    }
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
    void forEachHit(const THitVisitor& visit) const override {
        for (const THitRow& row : m_rows)
            visit(row);
    }
    TTextEncoding encoding() const override { return m_encoding; }

  private:
    const std::vector<THitRow>& m_rows;
    TTextEncoding m_encoding;
};

}  // namespace corvex
