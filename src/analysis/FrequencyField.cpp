/*
 * Links frequency count codes to hit fields and primary sort keys to codes, and finds the grid
 * lines whose field value matches counted words. frequencyCode and frequencyField must agree,
 * since a key's caption is parsed back into its field. Both line lookups go through
 * forEachFoldedValue, which folds each value with foldCountedWord in the lines' encoding, as the
 * count does. That way a match means the same folded bytes as a table entry.
 */
#include "analysis/FrequencyField.h"

#include <unordered_set>

#include "analysis/CollocationLines.h"
#include "analysis/WordNode.h"
#include "analysis/WordPositions.h"
#include "concordance/SortSource.h"

namespace corvex {

std::optional<TSortField> frequencyField(std::string_view code) {
    if (code == "RD") return TSortField::PKRightDelimiters;
    if (code == "PrimaryKeyword") return TSortField::PrimaryKeyword;
    if (code == "SecondaryKeyword") return TSortField::SecondaryKeyword;
    // Two-character codes are a digit 1..5 and L or R: "3L" asks collocateKey for −3 and "2R" for
    // 2, while "6L" or "PK" fall through to nullopt.
    if (code.size() == 2 && code[0] >= '1' && code[0] <= '5' &&
        (code[1] == 'L' || code[1] == 'R')) {
        const auto key = collocateKey(code[1] == 'L' ? -(code[0] - '0') : code[0] - '0');
        // A position collocateKey has no key for also ends in nullopt.
        if (key) return sortKeyInfo(*key).field;
    }
    return std::nullopt;
}

std::string frequencyCode(TSortKey primary) {
    switch (primary) {
        case TSortKey::OccurrenceOrder:
        case TSortKey::Mark:
        case TSortKey::Note:
        case TSortKey::None:
            // Keys that name no word give an empty code, which refreshNeeded treats as emptying
            // the pane.
            return {};
        case TSortKey::PrimaryKeyword:
            return "PrimaryKeyword";
        case TSortKey::SecondaryKeyword:
            return "SecondaryKeyword";
        default:
            // Every other key is named by its caption, such as "1R" or "RD", which frequencyField
            // reads back.
            return sortKeyInfo(primary).caption;
    }
}

namespace {

// Calls `visit(ordinal, folded value)` for every line.
template <typename F>
void forEachFoldedValue(const TCollocationLines& lines, TSortField field, F&& visit) {
    const TTextEncoding encoding = lines.encoding();
    // The ordinal counts each row forEachHit visits, which makes it the line's grid ordinal.
    std::int64_t ordinal = 0;
    // One buffer serves every line, so the view handed to visit is valid only during that call.
    std::string folded;
    lines.forEachHit([&](const THitRow& row) {
        folded.assign(hitFieldText(row, field));
        foldCountedWord(folded, encoding);
        visit(ordinal++, std::string_view(folded));
    });
}

}  // namespace

std::vector<std::int64_t> associatedLines(const TCollocationLines& lines, TSortField field,
                                          const std::vector<std::string>& words) {
    // std::equal_to<> makes the set heterogeneous, so find can take the string_view value without
    // building a string; repeated words collapse, and each line is listed at most once.
    const std::unordered_set<std::string, TWordHash, std::equal_to<>> wanted(words.begin(),
                                                                             words.end());
    std::vector<std::int64_t> out;
    forEachFoldedValue(lines, field, [&](std::int64_t ordinal, std::string_view value) {
        if (wanted.find(value) != wanted.end()) out.push_back(ordinal);
    });
    return out;
}

std::optional<std::int64_t> firstAssociatedLine(const TCollocationLines& lines, TSortField field,
                                                std::string_view word) {
    std::optional<std::int64_t> first;
    forEachFoldedValue(lines, field, [&](std::int64_t ordinal, std::string_view value) {
        // The walk goes on past the first match; only the first ordinal is kept.
        if (!first && value == word) first = ordinal;
    });
    return first;
}

}  // namespace corvex
