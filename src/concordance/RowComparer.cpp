/*
 * Compares two rows of a sort source level by level, with each key's kind selecting numeric,
 * collated text, mark or note comparison, and the row ID as the final tie-break. compareMarkText
 * and compareNoteText are also what TRowSorter ranks by.
 */
#include "concordance/RowComparer.h"

#include <charconv>
#include <optional>
#include <string>

#include "common/CorpusText.h"

namespace corvex {

namespace {

int sign(std::int64_t a, std::int64_t b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

std::optional<double> toNumber(std::string_view text) {
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Only a text parsed whole counts as a number: "12x" stops early and yields nullopt, as does
    // the empty text.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

}  // namespace

TRowComparer::TRowComparer(const TSortKeys& keys, TTextEncoding encoding)
    : m_keys(keys), m_collator(keys.language(), encoding) {}

int TRowComparer::compareText(std::string_view a, std::string_view b) {
    // Case-sensitive keys pass the raw texts to the collator without folding.
    if (m_keys.caseSensitive()) return m_collator.compare(a, b);
    // By characters: a trail byte folded would make another character (餌 of 陰).
    return m_collator.compare(foldedText(a, m_collator.encoding()),
                              foldedText(b, m_collator.encoding()));
}

int TRowComparer::compare(const TSortSource& source, std::size_t a, std::size_t b) {
    for (int level = 0; level < TSortKeys::kLevels; ++level) {
        const TSortKeyInfo& info = sortKeyInfo(m_keys.key(level));
        int c = 0;
        switch (info.kind) {
            case TSortKind::Numeric:
                // A numeric key compares the rows' IDs, never the field text.
                c = sign(source.id(a), source.id(b));
                break;
            case TSortKind::Text:
                c = compareText(source.text(a, info.field), source.text(b, info.field));
                break;
            case TSortKind::Mark:
                c = compareMarkText(source.text(a, info.field), source.text(b, info.field));
                break;
            case TSortKind::Note:
                c = compareNoteText(source.text(a, info.field), source.text(b, info.field));
                break;
        }
        if (c != 0) return c;
    }
    // When all three levels tie, the IDs decide, so 0 comes back only for rows sharing an ID.
    return sign(source.id(a), source.id(b));
}

int compareMarkText(std::string_view a, std::string_view b) {
    // Swapping the arguments gives descending byte order, so "True" comes before "False", which
    // comes before "".
    return compareBytes(b, a);
}

int compareNoteText(std::string_view a, std::string_view b) {
    // An empty note ranks after any non-empty one: ("", "a") gives +1, ("a", "") gives −1, and two
    // empty notes give 0.
    if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : (a.empty() ? 1 : -1);
    return compareBytes(a, b);
}

int compareNumberText(std::string_view a, std::string_view b) {
    auto x = toNumber(a);
    auto y = toNumber(b);
    // A pair where either side is not a number counts as equal, which leaves the order to whatever
    // decides next.
    if (!x || !y) return 0;
    return *x < *y ? -1 : (*x > *y ? 1 : 0);
}

}  // namespace corvex
