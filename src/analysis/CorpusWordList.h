#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/TextCodec.h"

namespace corvex {

class TWordTally;

// The corpus word list: how often every word of a corpus occurs. A word is a maximal run of word
// characters, the rule of the collocates (apostrophes and hyphens end a word), so every collocate
// of a hit is a word of this list or, when its field cut it, the start of one.
//
// A list made by a pass over the files holds the words as the files spell them; folded() gives
// the list the counts compare with, folded as counted words are. Entries are in ascending
// unsigned byte order, a proper prefix first.
//
// Example: the text "The cat saw the CAT." gives The 1, the 1, cat 1, saw 1, CAT 1 (total 5);
// folded(Latin1) gives cat 2, saw 1, the 2.
class TCorpusWordList {
  public:
    struct TEntry {
        std::string word;
        std::int64_t count = 0;
    };

    // Words longer than this are counted by their first kMaxWordBytes bytes (a run of letters
    // that long is no word of a text, and the collocates keep far less).
    static constexpr std::size_t kMaxWordBytes = 255;

    TCorpusWordList() = default;
    // The words of a tally; the order is made here.
    explicit TCorpusWordList(const TWordTally& tally);
    // Entries in any order; a word given twice has its counts summed.
    explicit TCorpusWordList(std::vector<TEntry> entries);

    const std::vector<TEntry>& entries() const { return m_entries; }
    bool empty() const { return m_entries.empty(); }
    // Number of word tokens: the corpus size.
    std::int64_t total() const { return m_total; }

    // 0 for a word not in the list.
    std::int64_t frequency(std::string_view word) const;
    // Sum of the counts of every word that begins with the prefix (the word itself included).
    std::int64_t prefixFrequency(std::string_view prefix) const;

    // The list with every word folded as counted words are (Latin-1 or Shift-JIS by bytes, UTF-8
    // by characters; Auto is Latin-1) and the counts of words that fold alike summed.
    TCorpusWordList folded(TTextEncoding encoding) const;

    // Entry indexes by count, highest first; equal counts in byte order of the word.
    std::vector<std::size_t> byCount() const;

    // Evidence for the Auto encoding, gathered by the pass: files whose text looked like
    // Shift-JIS, and files with other bytes above 0x7F.
    std::int64_t shiftJisFiles = 0;
    std::int64_t otherHighFiles = 0;
    // The words were counted by the UTF-8 word rule (letters, marks and digits of any script),
    // not by the byte rule of Latin-1.
    bool utf8 = false;
    // Shift-JIS text was counted by characters (the pass read Shift-JIS, or under Auto the files
    // that read as Shift-JIS): a word is a run of letters and digits taken whole (kana, kanji,
    // full-width and ASCII letters and digits), not a run of Latin-1 word bytes.
    bool shiftJisWords = false;
    // UTF-8 for a list counted as UTF-8 (its words are UTF-8 text whatever the setting says);
    // else the setting, or for Auto: Shift-JIS when more files looked like it than not, else
    // Latin-1.
    TTextEncoding encodingFor(TTextEncoding setting) const;

  private:
    void sortAndSum();

    std::vector<TEntry> m_entries;
    std::int64_t m_total = 0;
};

}  // namespace corvex
