#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "concordance/SortKey.h"
#include "search/HitRow.h"

namespace corvex {

// The rows a sort reads, through the fields a key can be bound to. The grid's in-memory rows,
// a query result or a compact column copy all serve through this.
class TSortSource {
  public:
    virtual ~TSortSource() = default;
    virtual std::size_t rowCount() const = 0;
    virtual std::int64_t id(std::size_t row) const = 0;
    // A field's value as its cell holds it: Mark is "True" or "False" ("" for no value), a note
    // never written is "". The view lives as long as the row. ID is read through id().
    virtual std::string_view text(std::size_t row, TSortField field) const = 0;
    virtual std::int64_t keywordDistance(std::size_t row) const = 0;
};

// Rows held as THitRow records.
class THitRowSource final : public TSortSource {
  public:
    explicit THitRowSource(const std::vector<THitRow>& rows) : m_rows(rows) {}
    std::size_t rowCount() const override { return m_rows.size(); }
    std::int64_t id(std::size_t row) const override { return m_rows[row].id; }
    std::string_view text(std::size_t row, TSortField field) const override;
    std::int64_t keywordDistance(std::size_t row) const override {
        return m_rows[row].wordCountBetweenKeywords;
    }

  private:
    const std::vector<THitRow>& m_rows;
};

// The text a field of a hit row shows (see TSortSource::text).
std::string_view hitFieldText(const THitRow& row, TSortField field);

}  // namespace corvex
