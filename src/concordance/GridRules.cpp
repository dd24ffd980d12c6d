/*
 * Builds the status-panel texts and the font-size and keyword-position steps of the grid and
 * context views. Font sizes move through fixed ascending lists; a size not in its list becomes 11
 * in either direction. A keyword position moves by a step only while it stays within its range.
 */
#include "concordance/GridRules.h"

#include <algorithm>

namespace corvex {

namespace {

constexpr int kGridSizes[] = {7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48};
constexpr int kContextSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48};
constexpr int kUnknownSize = 11;

// Example with the grid list: 12 enlarges to 14, 48 stays 48, and 13 gives 11.
int enlarge(std::span<const int> sizes, int size) {
    auto it = std::find(sizes.begin(), sizes.end(), size);
    if (it == sizes.end()) return kUnknownSize;
    return it + 1 == sizes.end() ? size : *(it + 1);
}

// The three smallest sizes all shrink to the smallest.
int shrink(std::span<const int> sizes, int size) {
    // Example with the grid list: 7, 8 and 9 all shrink to 7, and 10 shrinks to 9.
    auto it = std::find(sizes.begin(), sizes.end(), size);
    if (it == sizes.end()) return kUnknownSize;
    if (it - sizes.begin() < 3) return sizes.front();
    return *(it - 1);
}

}  // namespace

// Every form starts with a space. NameOnly drops from the last dot: "a/b.tar.gz" gives " b.tar",
// and "a/.profile" gives " ".
std::string fileNameText(std::string_view path, TFileNameFormat format) {
    if (format == TFileNameFormat::FullPath) return " " + std::string(path);
    const auto slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (format == TFileNameFormat::NameOnly) {
        const auto dot = name.find_last_of('.');
        if (dot != std::string_view::npos) name = name.substr(0, dot);
    }
    return " " + std::string(name);
}

std::string linePanelText(std::int64_t hitCount) {
    return " Line: " + std::to_string(hitCount);
}

// focusedIndex counts from 0 and is shown counting from 1.
std::string linePanelText(std::int64_t focusedIndex, std::int64_t hitCount) {
    return " Line: " + std::to_string(focusedIndex + 1) + "/" + std::to_string(hitCount);
}

// Unlike the other panel texts, this one has no leading space.
std::string openedLinePanelText(std::int64_t hitCount) {
    return "Line: " + std::to_string(hitCount);
}

std::string selectedPanelText(std::int64_t selected) {
    return " Selected: " + std::to_string(selected);
}

std::string markedPanelText(std::int64_t marked) {
    return " Marked: " + std::to_string(marked);
}

int enlargeGridFont(int size) {
    return enlarge(kGridSizes, size);
}
int shrinkGridFont(int size) {
    return shrink(kGridSizes, size);
}
int enlargeContextFont(int size) {
    return enlarge(kContextSizes, size);
}
int shrinkContextFont(int size) {
    return shrink(kContextSizes, size);
}
std::span<const int> gridFontSizes() {
    return kGridSizes;
}
std::span<const int> contextFontSizes() {
    return kContextSizes;
}

bool isKeywordPosition(int position) {
    return position >= kMinKeywordPosition && position <= kMaxKeywordPosition;
}

// A step that would leave the range keeps the position unchanged; it is not clamped to the edge.
int stepKeywordPosition(int position, int step, bool up) {
    const int next = up ? position + step : position - step;
    return isKeywordPosition(next) ? next : position;
}

}  // namespace corvex
