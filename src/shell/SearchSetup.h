#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace corvex {

struct TCorpusRow;
struct TSearchRequest;
struct TSettings;

// What the search panel decides without a screen: its histories, the corpus buttons' names and
// hints, the corpus scan order, the proximity lists and the status texts of a running search.

// --- Histories ---

constexpr std::size_t kHistorySize = 10;

// A text already in the list moves to the top; a new text goes on top and the list keeps its
// `limit` most recent entries. An empty text leaves the list as it is.
void addToHistory(std::vector<std::string>& history, const std::string& text,
                  std::size_t limit = kHistorySize);

// The histories "&Go" updates, from the boxes' texts (before expansion): the file box when the
// search is in direct mode, the primary box, the primary excluded box when not empty and, when
// the secondary box is not empty, the secondary box and the secondary excluded box (when not
// empty).
void updateSearchHistories(TSettings& settings, const TSearchRequest& request);

// --- Corpus buttons ---

// "F1" -> "F1", "Shift-F1" -> "ShiftF1", "Ctrl-F12" -> "CtrlF12".
std::string corpusButtonName(std::string_view functionKey);
// A slot with a folder can be selected; one without cannot.
bool corpusSlotAssigned(const TCorpusRow& row);
// caption + " " + (folder or "Not Assigned") + " " + (" Sentence" or " Logical") +
// (" (Include Subfolders)" or " (Not Include Subfolders)").
std::string corpusButtonHint(const TCorpusRow& row);

// At each search every row takes its button's state as `Selected` (pressed[i] belongs to slot
// i: F1 ... F12, Shift-F1 ... Shift-F12, Ctrl-F1 ... Ctrl-F12) and the next number of a random
// permutation of 0..35 as `Order`. The rows stay in ID order; the result is a copy of them in
// scan order: by `Order` when randomized, else by ID.
std::vector<TCorpusRow> drawCorpusScanOrder(std::vector<TCorpusRow>& rows,
                                            const std::array<bool, 36>& pressed, bool randomize,
                                            std::mt19937& random);

// A generator seeded from the clock.
std::mt19937 clockSeededRandom();

// --- File box ---

// The folder button's text for a chosen folder: folder + "/*.txt" ("*.txt" after a "/").
std::string folderSearchMask(const std::string& folder);

// --- Proximity lists ---

// "25L" ... "1L", "1R" ... "25R"; the lists start at "5L" and "5R".
const std::vector<std::string>& proximityPositions();
constexpr int kProximityFromStart = 20;  // "5L"
constexpr int kProximityToStart = 29;    // "5R"

// A "From" chosen right of "To" takes "To" along, a "To" chosen left of "From" takes "From"
// along. Indexes into proximityPositions().
void followProximity(int& from, int& to, bool fromChosen);

// --- Status texts of the main result panel ---

std::string lineStatusText(std::int64_t lines);  // " Line: n"
// " File: n/m  (p%)"
std::string fileStatusText(std::int64_t fileNo, std::int64_t fileCount, int percent);

}  // namespace corvex
