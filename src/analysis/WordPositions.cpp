/*
 * Puts a hit row's ten collocate fields and its primary keyword at the eleven position indexes,
 * gives each index a caption, and passes folding on to foldText.
 */
#include "analysis/WordPositions.h"

#include "common/CorpusText.h"

namespace corvex {

const char* positionCaption(int index) {
    static constexpr const char* kCaptions[kPositionCount] = {"5L", "4L", "3L", "2L", "1L", "PK",
                                                              "1R", "2R", "3R", "4R", "5R"};
    // An index outside 0..10 gets an empty caption.
    return index >= 0 && index < kPositionCount ? kCaptions[index] : "";
}

TPositionValues positionValues(const THitRow& row) {
    TPositionValues v;
    for (int n = 1; n <= 5; ++n) {
        // With n = 1, collocateL[0] goes to index 4 (1L) and collocateR[0] to 6 (1R); with n = 5
        // they reach 0 and 10.
        v[static_cast<std::size_t>(kPKIndex - n)] = row.collocateL[static_cast<std::size_t>(n - 1)];
        v[static_cast<std::size_t>(kPKIndex + n)] = row.collocateR[static_cast<std::size_t>(n - 1)];
    }
    v[kPKIndex] = row.primaryKeyword;
    return v;
}

void foldCountedWord(std::string& word, TTextEncoding encoding) {
    foldText(word, encoding);
}

}  // namespace corvex
