#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace corvex {

// Texts and small rules of the main result panel's grid and context view that need no window.

// " File Name" column formats (view menu "File Name Display Format").
enum class TFileNameFormat { FullPath, FileName, NameOnly };
inline constexpr const char* kFileNameFormatMenu[] = {"File Name with Full Path", "File Name",
                                                      "Name Only"};

// " " + the stored path, its name part (after the last "/"), or the name without its
// extension (the text from the last "." of the name).
std::string fileNameText(std::string_view storedPath, TFileNameFormat format);

// Status bar texts.
std::string linePanelText(std::int64_t hitCount);                             // " Line: 1234"
std::string linePanelText(std::int64_t focusedIndex, std::int64_t hitCount);  // " Line: 1/1234"
std::string openedLinePanelText(std::int64_t hitCount);  // "Line: 1234", written on opening
std::string selectedPanelText(std::int64_t selected);    // " Selected: 3"
std::string markedPanelText(std::int64_t marked);        // " Marked: 3"

inline constexpr const char* kPreparingForSorting = "Preparing for Sorting ... (Only This Time)";
inline constexpr const char* kNowSorting = "Now Sorting ...";
inline constexpr const char* kSorting = "Sorting ...";
inline constexpr const char* kNowClosing = "Now Closing ... (Please Wait)";

// Font size steps. Grid: 7 … 48, where 7, 8 and 9 all shrink to 7. Context view: 8 … 48,
// where 8, 9 and 10 all shrink to 8. A size not in the list becomes 11; 48 stays 48.
int enlargeGridFont(int size);
int shrinkGridFont(int size);
int enlargeContextFont(int size);
int shrinkContextFont(int size);
std::span<const int> gridFontSizes();
std::span<const int> contextFontSizes();

// The column (1-based, in grid characters) at which the primary keyword is drawn: 10..100,
// stepped by 10 or 5.
inline constexpr int kMinKeywordPosition = 10;
inline constexpr int kMaxKeywordPosition = 100;
inline constexpr int kDefaultKeywordPosition = 40;
inline constexpr const char* kPositionIncrementMenu[] = {" 10", "  5"};
bool isKeywordPosition(int position);
// position ± step when that stays inside 10..100, else position unchanged.
int stepKeywordPosition(int position, int step, bool up);

// The frequency pane's width when shown: MainResultFrequencyViewWidth, where a stored value
// below 21 (no more than the collapsed strip) reads as the default 200.
inline constexpr int kDefaultFrequencyViewWidth = 200;
inline int frequencyViewWidth(int stored) {
    return stored < 21 ? kDefaultFrequencyViewWidth : stored;
}

// Context scope menu values and their item texts.
inline constexpr int kContextScopes[] = {500,  1000,  2000,  3000,  5000,
                                         7000, 10000, 12000, 15000, 20000};
inline constexpr const char* kContextScopeMenu[] = {"  500", " 1000", " 2000", " 3000", " 5000",
                                                    " 7000", "10000", "12000", "15000", "20000"};

}  // namespace corvex
