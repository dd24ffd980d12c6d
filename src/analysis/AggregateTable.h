#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/CollocationTable.h"
#include "analysis/CountTable.h"
#include "analysis/WordDictionary.h"

namespace corvex {

class TCollocationLines;

enum class TCountKind { Word, Pattern };

// What the Count Words dialog asks for, kept until the next request: a word count over the
// listed positions (indexes 0..10, in position order) with the dictionaries of the request, or
// a pattern count over every position from the first listed to the last.
// The dictionaries are those of the last word count (none before the first); the frequency
// pane counts with them too.
struct TCountRequest {
    TCountKind kind = TCountKind::Word;
    std::vector<int> positions;
    TDictionaryChoice dictionaries;

    // Takes a new request; a pattern count keeps the dictionaries of the last word count.
    void update(const TCountRequest& next) {
        kind = next.kind;
        positions = next.positions;
        if (next.kind == TCountKind::Word) dictionaries = next.dictionaries;
    }
};

// The aggregate table of the query result panel's frequency pane: word and pattern counts over
// the grid's lines, sorted by count after each count, with the pane's filter by dictionary
// flags, its total and the user's ticks.
//
// Word count: every listed position of every line adds its folded value; a word at two
// positions of one line counts twice. An empty value is skipped; a value holding "Keyword
// Distance" ends the line's turn.
// Pattern count: the values of the listed positions joined by one space, folded; a line with an
// empty value or one holding "Keyword Distance" among them adds no pattern. Patterns keep every
// byte (a pattern over many positions is longer than a word field).
class TAggregateTable : public TCountTable {
  public:
    static constexpr int kMaxMarkedItems = 100;
    static constexpr const char* kTooManyMarks = "The Number of Marked Items Exceeds 100";

    // Runs the request. Without a line (every line deleted) the table is empty and closed. A
    // word count loads its dictionaries first, so EDictionaryFile leaves the table as it was.
    // After a count the filter is "Show All", the grid is sorted by count and no item is ticked.
    bool run(const TCountRequest& request, const TCollocationLines& lines,
             const std::filesystem::path& programFolder);
    bool wordCount(const TCollocationLines& lines, const std::vector<int>& positions,
                   const TWordSets& sets);
    bool patternCount(const TCollocationLines& lines, const std::vector<int>& positions);

    // A closed document.
    void reset();

    // What was counted last, and the item column's caption: "Word" or "Pattern".
    TCountKind kind() const { return m_kind; }
    const char* itemCaption() const { return m_kind == TCountKind::Word ? "Word" : "Pattern"; }

    // The filter items. The two "Included" items are available after a word count made with
    // the inclusion box ticked, the two "Excluded" items likewise; "Show All" always. A filter
    // is taken only while the table is open and the item is available (false otherwise).
    bool filterAvailable(TSheetFilter filter) const;
    bool setFilter(TSheetFilter filter);
    TSheetFilter filter() const { return m_filter; }

    // Clicking the Count header: sortByCount(). Any other header: by item, ignoring case.
    void sortByPattern();

    // Ticks. A tick that would make more than 100 items ticked is refused (false; the caller
    // shows kTooManyMarks).
    bool setCheck(std::size_t position, bool on);
    void clearAllMarks();
    int markedItems() const { return m_marked; }

    // "Copy &Selected Items" ("" when nothing is selected) and "Copy &All Items" (the grid's
    // order and filter); every line ends with CR LF.
    std::string copySelected(const std::vector<std::size_t>& selected) const;
    std::string copyAll() const;

  protected:
    bool passes(const TCountRow& row) const override;

  private:
    void afterCount(TCountKind kind, bool useInclusion, bool useExclusion);

    TCountKind m_kind = TCountKind::Word;
    TTextEncoding m_encoding = TTextEncoding::Latin1;  // of the lines counted last
    TSheetFilter m_filter = TSheetFilter::All;
    bool m_useInclusion = false;
    bool m_useExclusion = false;
    int m_marked = 0;
};

}  // namespace corvex
