/*
 * Keeps a count's rows in one vector and shows them through a second vector of indices, so sorting
 * and searching move only indices and never the rows. setRows resets the order to identity and
 * sorts again by the remembered column and direction, and at(row) reads through the order, so find
 * and text both work in displayed positions.
 */
#include "analysis/NgramList.h"

#include <algorithm>

#include "analysis/WordPositions.h"

namespace corvex {

void TNgramList::setRows(std::vector<TNgramRow> rows) {
    m_rows = std::move(rows);
    m_order.resize(m_rows.size());
    for (std::size_t i = 0; i < m_order.size(); ++i)
        m_order[i] = i;
    sortBy(m_column, m_descending);
}

void TNgramList::sortBy(TColumn column, bool descending) {
    m_column = column;
    m_descending = descending;
    // Only used for the count and range columns; the n-gram column never reaches this value.
    auto value = [&](const TNgramRow& r) { return column == ColRange ? r.range : r.count; };
    std::sort(m_order.begin(), m_order.end(), [&](std::size_t a, std::size_t b) {
        const TNgramRow& x = m_rows[a];
        const TNgramRow& y = m_rows[b];
        // Unequal counts or ranges decide the order; ties fall through to the n-gram, compared as
        // std::string bytes, which compare as unsigned char.
        if (column != ColNgram && value(x) != value(y))
            return descending ? value(x) > value(y) : value(x) < value(y);
        // Only the n-gram column is reversed; ties under count or range stay ascending by n-gram
        // in both directions.
        if (column == ColNgram && descending) return y.ngram < x.ngram;
        return x.ngram < y.ngram;
    });
}

std::size_t TNgramList::find(std::string_view text, std::size_t from,
                             TTextEncoding encoding) const {
    if (text.empty() || m_order.empty()) return size();
    std::string folded(text);
    foldCountedWord(folded, encoding);
    for (std::size_t k = 0; k < m_order.size(); ++k) {
        // Wraps round the end: with 10 rows and from = 8 the rows tried are 8, 9, 0, 1 … 7; a
        // `from` past the end also works through the modulo.
        const std::size_t row = (from + k) % m_order.size();
        if (std::string_view(at(row).ngram).starts_with(folded)) return row;
    }
    return size();
}

std::string TNgramList::text(const std::vector<std::size_t>& rows) const {
    std::string out = "Ngram\tCount\tRange\r\n";
    for (std::size_t row : rows) {
        const TNgramRow& r = at(row);
        out += r.ngram + '\t' + std::to_string(r.count) + '\t' + std::to_string(r.range) + "\r\n";
    }
    return out;
}

std::string TNgramList::allText() const {
    std::vector<std::size_t> rows(size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = i;
    return text(rows);
}

}  // namespace corvex
