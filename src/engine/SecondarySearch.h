#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "common/TextEncoding.h"
#include "engine/LingAWKStr.h"
#include "engine/LingRegularExpression.h"
#include "engine/SecondaryKeyword.h"

namespace corvex {

class TCandidateText;
class TLingBufferTxtFile;
struct TMatchInfo;

// The secondary keyword's decision on one hit of the keyword scanner: where to look (left, right,
// both sides within B(N), the start of the block N = AdjacentBlocks blocks before the one the hit
// begins in, or a window of word positions), the walk over that region with the secondary
// automaton, and what the record gets when it is found. Block ends inside the hit itself never
// count: "Dr. Watson" is one hit in one sentence.
//
// The region walk gives every byte as its code (LF and CR as a space, folded when the secondary
// keyword folds case) to candidates that start at every byte with a move from the start state and
// are extended like the primary keyword's attempts (AsWord trimming, excluded string, 31 codes at
// most, a failing byte tried again as a new start; a delimiter dropped from an excluded candidate
// leaves its count). Block ends (line breaks, CR LF once, or sentence ends) of the bytes walked
// right of the hit are counted (a proximity window right of the hit checks the stretch before it
// on its own, and the walk counts from the window start); when they exceed N, or in a proximity
// window when the word starts exceed the window, the walk stops: the byte that crossed
// the limit may still finish the candidate in progress, but nothing new starts. The first
// candidate accepted wins (the leftmost on the left). NoCommas / NoSemicolons refuse a candidate
// whose text between the keywords holds "," / ";" and the walk goes on after it.
//
// A region that begins at a line head (right after a line break) also offers the line-head move
// of the secondary pattern before its first byte, so "(^|D)keyword..." finds a keyword that
// begins a line whose break lies outside the region.
class TSecondarySearch {
  public:
    TSecondarySearch();

    // For one file: compiles the keyword (folded first when case-insensitive) and its excluded
    // string (likewise). Does nothing when Keyword is empty. ERegExpParser passes on. UTF-8
    // text: nothing is folded (the patterns carry their case-insensitivity), the word and
    // sentence rules read code points, the 31-code limit counts characters and the line
    // position counts grid columns (UnicodeTables.h). Shift-JIS text: nothing is folded either,
    // and a candidate that begins on a trail byte is none; with japaneseWords the word rules read
    // characters (isJapaneseWordAt).
    void prepare(const TSecondaryKeyword& options, TCandidateText& candidateText,
                 TTextEncoding encoding = TTextEncoding::Latin1, bool japaneseWords = false);
    // Frees the excluded-string matcher of the file.
    void finish();
    bool active() const { return m_active; }

    // Decides on the hit [first, last] (window offsets) whose attempt began at attemptStart, the
    // buffer's cursor resting on last. Fills info's secondary fields when the keyword is found and
    // clears them otherwise; returns whether the hit is reported (NotInclude inverts; a proximity
    // window that starts at word position 0 drops the hit).
    bool decide(const TLingBufferTxtFile& buffer, int attemptStart, int first, int last,
                TMatchInfo& info);

    // Bytes that disappear when the runs of white space (NUL, TAB, space, CR, LF; a CR LF pair
    // is one) in text collapse to one space, as in the concordance line.
    static int collapsedWhite(std::string_view text);
    // UTF-8: the grid columns of text once its white runs are collapsed so.
    static int collapsedColumns(std::string_view text);

  private:
    bool searchRegion(int from, int to, int hitFirst, int hitLast, bool wordLimit,
                      int maxWordStarts, TMatchInfo& info);
    bool proximity(int first, int last, TMatchInfo& info);
    int countBlockEnds(int from, int to) const;
    bool blockEndAt(int p) const;
    bool blockStartsAt(int p) const;
    bool wordAt(int p) const;
    // UTF-8 (and Shift-JIS by characters): the start of the character whose byte is q (not below
    // low), the byte length of the character at p; in Latin-1 text q and 1.
    int charStartBack(int q, int low) const;
    int charLength(int p) const;
    // An apostrophe or hyphen, which joins two word characters into one word.
    bool joinerAt(int p) const;
    bool sentenceEndAt(int p) const;

    TLingRegularExpression m_engine;
    std::unique_ptr<TLingAWKStr> m_excluded;
    const TSecondaryKeyword* m_options = nullptr;
    TCandidateText* m_candidateText = nullptr;
    bool m_active = false;
    bool m_utf8 = false;
    bool m_shiftJis = false;
    bool m_japanese = false;

    // Set for one decision.
    const std::uint8_t* m_window = nullptr;
    int m_dataEnd = 0;
    std::string_view m_text;  // the window's bytes up to and with the NUL at the data end
    int m_blockStartN = 0;
    int m_limitN = 0;
    bool m_fileStartInWindow = false;
};

}  // namespace corvex
