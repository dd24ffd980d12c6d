#pragma once

#include "analysis/CollocationLines.h"

namespace corvex {

class TConcordanceModel;

// The lines of the main result panel's concordance grid for a collocation or word count: every hit
// in the grid's current order (sorted, or record order while streaming); group rows are skipped.
class TConcordanceGridLines final : public TCollocationLines {
  public:
    explicit TConcordanceGridLines(const TConcordanceModel& model) : m_model(model) {}

    std::int64_t lineCount() const override;
    void forEachHit(const THitVisitor& visit) const override;
    TTextEncoding encoding() const override;

  private:
    const TConcordanceModel& m_model;
};

}  // namespace corvex
