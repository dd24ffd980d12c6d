/*
 * Implements the frequency pane's table on top of TCountTable. count folds one hit field's values
 * into a TWordNode tree and hands it to fill. refresh asks refreshNeeded whether to empty, recount
 * or leave the table, and keeps m_caption in step with the entries. The footer and copy methods
 * format the counted state, treating the "Pattern" caption as nothing counted.
 */
#include "analysis/FrequencyTable.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "analysis/CollocationLines.h"
#include "analysis/CollocationTable.h"
#include "analysis/FrequencyField.h"
#include "analysis/WordDictionary.h"
#include "analysis/WordNode.h"
#include "analysis/WordPositions.h"
#include "concordance/RowComparer.h"
#include "concordance/SortSource.h"

namespace corvex {

bool TFrequencyTable::count(std::string_view code, const TCollocationLines& lines,
                            const TDictionaryChoice& dictionaries,
                            const std::filesystem::path& programFolder) {
    const auto field = frequencyField(code);
    // An unknown code throws before anything is read or changed.
    if (!field) throw std::invalid_argument("no field is counted as \"" + std::string(code) + "\"");
    // Without a line the table is left as it was and false is returned.
    if (lines.lineCount() <= 0) return false;
    // Dictionaries load before the walk, so a failure here throws before the table is touched.
    const TWordSets sets(dictionaries, programFolder);

    TWordNode tree;
    std::string folded;
    const TTextEncoding encoding = lines.encoding();
    lines.forEachHit([&](const THitRow& row) {
        const std::string_view value = hitFieldText(row, *field);
        // An empty cell is a null value.
        if (value.empty() || containsKeywordDistance(value)) return;
        folded.assign(value);
        foldCountedWord(folded, encoding);
        tree.add(folded);
    });
    // fill is the first call in count that touches the table, after the whole walk is done.
    fill(tree, &sets);
    return true;
}

TFrequencyTable::TRefresh TFrequencyTable::refresh(const TCollocationLines& lines, TSortKey primary,
                                                   bool force) {
    const TRefresh needed = refreshNeeded(lines, primary, force);
    if (needed == TRefresh::Emptied) {
        reset();
    } else if (needed == TRefresh::Counted) {
        const std::string code = frequencyCode(primary);
        try {
            // An empty dictionary choice and program folder: the pane shows no dictionary flags.
            count(code, lines, TDictionaryChoice(), {});
        } catch (...) {
            reset();
            throw;
        }
        // The caption changes only after a count that succeeded.
        m_caption = code;
    }
    return needed;
}

TFrequencyTable::TRefresh TFrequencyTable::refreshNeeded(const TCollocationLines& lines,
                                                         TSortKey primary, bool force) const {
    const std::string code = frequencyCode(primary);
    // This is checked before force, so a key without a code never reaches count, where an empty
    // code would throw std::invalid_argument.
    if (lines.lineCount() <= 0 || code.empty()) return TRefresh::Emptied;
    if (!force && m_caption == code) return TRefresh::Nothing;
    return TRefresh::Counted;
}

void TFrequencyTable::reset() {
    close();
    m_caption = kPatternCaption;
}

void TFrequencyTable::sortByWord(const TSortKeys& keys, TTextEncoding encoding) {
    // A shared_ptr keeps the comparer alive and the lambda copyable for as long as sortByItem
    // holds on to it.
    auto comparer = std::make_shared<TRowComparer>(keys, encoding);
    sortByItem(
        [comparer](std::string_view a, std::string_view b) { return comparer->compareText(a, b); });
}

std::string TFrequencyTable::typeFooter() const {
    // The "Pattern" caption means nothing is counted, so the footer shows 0 whatever display()
    // holds.
    const std::int64_t entries =
        m_caption == kPatternCaption ? 0 : static_cast<std::int64_t>(display().size());
    return "Type: " + formatCount(entries);
}

std::string TFrequencyTable::countFooter(const std::vector<std::size_t>& selected) const {
    if (m_caption == kPatternCaption) return "0";
    const std::string totalText = formatCount(total());
    // The selected sum uses to_string without grouping, while the total is grouped: "2000/12,345".
    if (selected.size() > 1) return std::to_string(sumAt(selected)) + "/" + totalText;
    return totalText;
}

std::string TFrequencyTable::copySelected(const std::vector<std::size_t>& selected) const {
    if (selected.empty()) return {};
    std::vector<std::size_t> inGridOrder = selected;
    // Sorted indexes copy the items in grid order, whatever order they were selected in.
    std::sort(inGridOrder.begin(), inGridOrder.end());
    return copyText(m_caption, inGridOrder, false);
}

std::string TFrequencyTable::copyAll() const {
    return copyText(m_caption, allPositions(), false);
}

}  // namespace corvex
