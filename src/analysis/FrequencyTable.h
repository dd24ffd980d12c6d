#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/CountTable.h"
#include "common/TextCodec.h"
#include "concordance/SortKey.h"

namespace corvex {

class TCollocationLines;
class TSortKeys;
struct TDictionaryChoice;

// The frequency table of the main result panel's frequency pane: how often each value of one
// hit field occurs in the grid's lines, the field named by a count code (see frequencyField).
// Besides the count it holds what the pane shows: the word column's caption, which is the code
// last counted ("Pattern" while nothing is), the grid order and the footers.
//
// Example: lines whose 1R words are "cat", "The", "the", "" count as
//   the 2, cat 1   (the empty value is no word; "The" is folded)
// and refresh(lines, Collocate1R, …) leaves the caption "1R".
class TFrequencyTable : public TCountTable {
  public:
    static constexpr const char* kPatternCaption = "Pattern";

    enum class TRefresh {
        Nothing,  // the code is counted already
        Emptied,  // no line, or the key names no word: closed, caption "Pattern"
        Counted,
    };

    // The frequency count of a code over the lines (group rows are no lines). A value that is
    // empty or holds "Keyword Distance" is left out; the others are folded and counted. The
    // dictionaries are loaded first, so EDictionaryFile leaves the table as it was; so does a
    // count without a line (false). std::invalid_argument for a code that names no field. The
    // caption is not changed here.
    bool count(std::string_view code, const TCollocationLines& lines,
               const TDictionaryChoice& dictionaries, const std::filesystem::path& programFolder);

    // RefreshFrequency: without a line (every line deleted) or with a primary key that names no
    // word the pane is empty; otherwise, with `force` or when the caption is not yet the key's
    // code, the code is counted and becomes the caption. The pane shows no dictionary flags, so
    // it counts without dictionaries. A count that fails leaves the pane empty (the caption
    // "Pattern") and passes its error on: the caption never names a field the entries are not
    // of.
    TRefresh refresh(const TCollocationLines& lines, TSortKey primary, bool force);
    // What refresh would do, without doing it (a view resets itself only for a change).
    TRefresh refreshNeeded(const TCollocationLines& lines, TSortKey primary, bool force) const;

    // The word column's caption: the code last counted, or "Pattern".
    const std::string& caption() const { return m_caption; }
    // A closed document: the table closes and the caption is "Pattern" again.
    void reset();

    // Clicking the word column's header: ascending by the text comparison of the result panel's
    // sort state (its language and case flag) in the document's encoding. Clicking "Count"
    // is sortByCount().
    void sortByWord(const TSortKeys& keys, TTextEncoding encoding);

    // Footers. Word column: "Type: " + the number of entries ("Type: 0" while nothing is
    // counted). Count column: the total ("0" while nothing is counted); with more than one entry
    // selected, the sum of the selected counts, "/", then the total: "42/500", "2000/12,345".
    std::string typeFooter() const;
    std::string countFooter(const std::vector<std::size_t>& selected) const;

    // "Copy &Seleted Items" ("" when nothing is selected) and "Copy &All Items".
    std::string copySelected(const std::vector<std::size_t>& selected) const;
    std::string copyAll() const;

  private:
    std::string m_caption = kPatternCaption;
};

}  // namespace corvex
