#pragma once

#include <filesystem>
#include <string>

#include "analysis/CollocationTable.h"
#include "analysis/PictureTable.h"
#include "analysis/WordDictionary.h"
#include "analysis/WordPositions.h"

namespace corvex {

class TCollocationLines;

// The choices of one collocation run, kept between runs: the dictionaries of the sheet, the two
// ranges and N.
struct TCollocationChoices : TDictionaryChoice {
    TPositionRange sheetRange;
    TPositionRange pictureRange;
    int wordCount = 100;  // N of the picture, 10..1000
};

// The collocation computation of the collocation view: the collocation table (sheet) and the
// picture table, the flags that say whether each is current for the document, and the N of the
// picture shown.
//
// The sheet is counted afresh unless it is current; a current sheet only has its totals
// recomputed for the new range. It stops being current when the document is opened or closed,
// when it is asked for while the document has unsaved changes, when a dictionary list of the
// settings dialog changes, and when the dictionaries of the request are not those it was
// counted with (their flags would be stale otherwise). The picture is rebuilt only when it is not
// current or N changed. Deleting lines of the result makes neither current.
class TCollocation {
  public:
    TCollocationTable& sheet() { return m_sheet; }
    const TCollocationTable& sheet() const { return m_sheet; }
    TPictureTable& picture() { return m_picture; }
    const TPictureTable& picture() const { return m_picture; }

    bool sheetValid() const { return m_sheetValid; }
    bool pictureValid() const { return m_pictureValid; }
    int currentWordCount() const { return m_currentN; }
    void invalidateSheet() { m_sheetValid = false; }
    // Lines of the result were deleted: neither table counts the lines as they now stand; both
    // stay shown until the next run makes them again.
    void invalidate() {
        m_sheetValid = false;
        m_pictureValid = false;
    }
    // A document was opened or closed: neither table is current; both are closed.
    void reset();

    // "Sheet chosen". Loads the dictionaries first (EDictionaryFile before any table changes).
    // Returns true when the lines were counted afresh.
    bool makeSheet(const TCollocationLines& lines, const TCollocationChoices& choices,
                   const std::filesystem::path& programFolder);
    // "Picture chosen" with N; true when the picture was built.
    bool makePicture(const TCollocationLines& lines, int wordCount);

  private:
    TCollocationTable m_sheet;
    TPictureTable m_picture;
    bool m_sheetValid = false;
    bool m_pictureValid = false;
    int m_currentN = 0;
    // The dictionaries the current sheet was counted with.
    std::string m_countedInclusion;
    std::string m_countedExclusion;
};

}  // namespace corvex
