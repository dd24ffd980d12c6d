#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ProcessEvents.h"

namespace corvex {

class TFileInfoTable;
struct TCorpusRow;

// One corpus set to list: the search panel's own file box (label "Direct") or a selected
// corpus setting (label = its function key).
struct TCorpusSet {
    std::string label;
    std::string pathWithMask;  // folder plus file mask
    bool subfolders = false;
    bool sentence = false;
};

struct TListingTotals {
    std::int64_t fileCount = 0;
    std::int64_t totalKiB = 0;  // sum of (size div 1024); the gauge treats 0 as 1
};

// Splits "folder/mask" into the folder and the mask; a text without "/" is all mask in the
// current folder; a text naming an existing folder means every file in it.
void splitPathMask(std::string_view pathWithMask, std::string& folder, std::string& mask);

// True when the file's extension, lower-cased and without its dot, is in the semicolon
// separated list (compared in lower case). A file without extension is excluded only when the
// list holds an empty entry.
bool isExcludedExtension(std::string_view fileName, std::string_view excludedList);

// The corpus sets of a search in scan order: the direct set, or the selected rows.
std::vector<TCorpusSet> corpusSetsOf(const std::vector<TCorpusRow>& rowsInScanOrder);

// Appends a heading row per set and a file row per listed file (excluded extensions skipped)
// and returns the totals. Stops early when *cancel becomes true.
TListingTotals listCorpusFiles(const std::vector<TCorpusSet>& sets, std::string_view excluded,
                               TFileInfoTable& table, TProcessEvents events,
                               const std::atomic<bool>* cancel = nullptr);

// round(sum / total × 100) with a total of 0 taken as 1.
int gaugePercent(std::int64_t sumKiB, std::int64_t totalKiB);

}  // namespace corvex
