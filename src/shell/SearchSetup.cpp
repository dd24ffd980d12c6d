/*
 * Holds the search panel's screen-free decisions: keyword and file histories, corpus button names
 * and hints, the scan order of corpus slots, proximity position lists and status texts. The
 * functions share no state. drawCorpusScanOrder draws from the generator it is given, such as one
 * from clockSeededRandom.
 */
#include "shell/SearchSetup.h"

#include <algorithm>
#include <chrono>
#include <numeric>

#include "search/SearchRequest.h"
#include "shell/CorpusTable.h"
#include "shell/Settings.h"

namespace corvex {

// Given {"a","b","c"}, adding "b" gives {"b","a","c"}; adding a new text to a full list of 10
// drops the oldest, the last entry.
void addToHistory(std::vector<std::string>& history, const std::string& text, std::size_t limit) {
    if (text.empty()) return;
    // Only the first match is removed; a list built only through this function never holds
    // duplicates.
    const auto it = std::find(history.begin(), history.end(), text);
    if (it != history.end()) history.erase(it);
    history.insert(history.begin(), text);
    if (history.size() > limit) history.resize(limit);
}

void updateSearchHistories(TSettings& s, const TSearchRequest& r) {
    if (r.directMode) addToHistory(s.fileNameHistory, r.directPath);
    addToHistory(s.primaryKeywordHistory, r.primaryText);
    addToHistory(s.primaryKeywordExcludedStringHistory, r.primaryExcludedText);
    // The secondary excluded text is recorded only with a secondary keyword; empty texts are
    // skipped inside addToHistory.
    if (r.secondaryText.empty()) return;
    addToHistory(s.secondaryKeywordHistory, r.secondaryText);
    addToHistory(s.secondaryKeywordExcludedStringHistory, r.secondaryExcludedText);
}

std::string corpusButtonName(std::string_view functionKey) {
    std::string name;
    // Every '-' is dropped, so "Ctrl-F12" becomes "CtrlF12".
    for (char c : functionKey)
        if (c != '-') name += c;
    return name;
}

bool corpusSlotAssigned(const TCorpusRow& row) {
    // An unset name and an empty name both mean the slot is unassigned.
    return row.fileFolderName && !row.fileFolderName->empty();
}

std::string corpusButtonHint(const TCorpusRow& row) {
    std::string hint = row.buttonCaption + " ";
    hint += corpusSlotAssigned(row) ? *row.fileFolderName : std::string("Not Assigned");
    hint += " ";
    // Only the exact value "Sentence" counts as a sentence block; a missing or other value shows
    // as logical, and a missing subfolder flag shows as not included.
    hint += row.scanBlock && *row.scanBlock == "Sentence" ? " Sentence" : " Logical";
    hint += row.subfolder.value_or(false) ? " (Include Subfolders)" : " (Not Include Subfolders)";
    return hint;
}

std::vector<TCorpusRow> drawCorpusScanOrder(std::vector<TCorpusRow>& rows,
                                            const std::array<bool, 36>& pressed, bool randomize,
                                            std::mt19937& random) {
    std::array<std::int32_t, 36> permutation{};
    std::iota(permutation.begin(), permutation.end(), 0);
    // All 36 slots get a draw on every call, so the generator advances even when randomize is
    // false.
    std::shuffle(permutation.begin(), permutation.end(), random);
    for (std::size_t slot = 0; slot < pressed.size(); ++slot) {
        // A slot updates only the first row with its key; rows with no matching slot keep their
        // earlier selected state and order.
        const std::string key = TCorpusTable::slotName(slot);
        for (TCorpusRow& row : rows) {
            if (row.functionKey != key) continue;
            row.selected = pressed[slot];
            row.order = permutation[slot];
            break;
        }
    }
    std::vector<TCorpusRow> scan = rows;
    if (randomize) {
        std::stable_sort(scan.begin(), scan.end(), [](const TCorpusRow& a, const TCorpusRow& b) {
            // A row without an order sorts as 0, and the stable sort keeps ties in their incoming
            // order.
            return a.order.value_or(0) < b.order.value_or(0);
        });
    } else {
        std::stable_sort(scan.begin(), scan.end(),
                         [](const TCorpusRow& a, const TCorpusRow& b) { return a.id < b.id; });
    }
    return scan;
}

std::mt19937 clockSeededRandom() {
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    // The 64-bit tick count is split into its low and high halves so that both parts seed the
    // generator.
    std::seed_seq seed{static_cast<std::uint32_t>(ticks), static_cast<std::uint32_t>(ticks >> 32)};
    return std::mt19937(seed);
}

std::string folderSearchMask(const std::string& folder) {
    if (!folder.empty() && folder.back() == '/') return folder + "*.txt";
    return folder + "/*.txt";
}

const std::vector<std::string>& proximityPositions() {
    static const std::vector<std::string> positions = [] {
        std::vector<std::string> p;
        // Index 0 is "25L", 24 is "1L", 25 is "1R" and 49 is "25R", so index 20 is "5L" and index
        // 29 is "5R".
        for (int n = 25; n >= 1; --n)
            p.push_back(std::to_string(n) + "L");
        for (int n = 1; n <= 25; ++n)
            p.push_back(std::to_string(n) + "R");
        return p;
    }();
    return positions;
}

void followProximity(int& from, int& to, bool fromChosen) {
    // Indexes grow from left to right. With to at 29 ("5R"), choosing from 30 ("6R") moves to up
    // to 30.
    if (from <= to) return;
    if (fromChosen) {
        to = from;
    } else {
        from = to;
    }
}

std::string lineStatusText(std::int64_t lines) {
    // The leading space is part of the text.
    return " Line: " + std::to_string(lines);
}

std::string fileStatusText(std::int64_t fileNo, std::int64_t fileCount, int percent) {
    return " File: " + std::to_string(fileNo) + "/" + std::to_string(fileCount) + "  (" +
           std::to_string(percent) + "%)";
}

}  // namespace corvex
