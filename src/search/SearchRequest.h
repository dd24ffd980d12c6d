#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/TextCodec.h"
#include "engine/SecondaryKeyword.h"

namespace corvex {

// What the search panel holds when "&Go" is pressed. Texts are bytes (the panel converts what
// the user typed); the *Expanded texts are filled by prepareTexts().
struct TSearchRequest {

    std::string primaryText;
    std::string primaryExpanded;
    bool primaryCaseInsensitive = true;
    bool primaryIgnoreAccent = false;
    bool primaryExcludedOn = false;
    std::string primaryExcludedText;
    std::string primaryExcludedExpanded;

    std::string secondaryText;
    std::string secondaryExpanded;  // empty: no secondary keyword
    bool secondaryCaseInsensitive = true;
    bool secondaryIgnoreAccent = false;
    bool secondaryExcludedOn = false;
    std::string secondaryExcludedText;
    std::string secondaryExcludedExpanded;

    bool notSearch = false;
    TScanBlock scanBlock = TScanBlock::sbSentence;
    TScanRange scanRange = TScanRange::srSameBlock;
    int adjacentBlocks = 1;  // the number box; used only with srAdjacentBlocks
    TScanDirection direction = TScanDirection::scBoth;
    std::string proximityFrom = "5L";
    std::string proximityTo = "5R";
    bool noCommas = false;
    bool noSemicolons = false;
    bool afterFirstWordOfPK = false;  // right collocates start after the first word (mode 0)

    bool limitOn = false;
    int maxHitCount = 1000;

    // Corpus: direct mode uses the file box; otherwise the selected corpus settings.
    bool directMode = true;
    std::string directPath;  // folder plus file mask
    bool includeSubfolders = false;
    bool randomizeCorpusOrder = false;

    // The search's one encoding (ShiftJIS, Latin1 or Utf8; decideSearchEncoding), decided
    // before the scan and recorded in its document: how the corpus and the typed texts' bytes
    // read where a character matters (concept names, the case fold of the search description).
    // Utf8: a UTF-8 search, whose texts are UTF-8 and whose corpus is read as UTF-8 (see
    // TSearchDriver::configure); the others search the corpus byte by byte.
    TTextEncoding textEncoding = TTextEncoding::Latin1;
    // Shift-JIS text: Japanese words by character (TLingScan::setJapaneseWords); the keywords'
    // delimiters include the double-byte characters that are no word characters.
    bool japaneseWords = false;
};

// The delimiter class every keyword is wrapped in, as the system writes it.
const std::string& delimiterClass();

// Every accented Latin-1 vowel (and C, N) outside brackets becomes "(" base "|" byte ")".
std::string accentAlternatives(std::string_view text);

// "(^|" D ")" + keyword + "(" D "|$)"; the keyword gets no parentheses of its own.
std::string primaryWordPattern(std::string_view expanded);
// "(^|" D ")" + keyword + "(" D "|\x0d|\x0a|$)".
std::string secondaryWordPattern(std::string_view expanded);
// "^" + text + "$": an excluded string is tested against the whole trimmed hit.
std::string excludedPattern(std::string_view expanded);

// The same wrappers for a UTF-8 search around a keyword already translated to bytes
// (TUtf8Pattern): the delimiter is any character that is not a word character.
std::string primaryWordPatternUtf8(std::string_view translated);
std::string secondaryWordPatternUtf8(std::string_view translated);

// The wrappers for Japanese words by character around a keyword already translated
// (TShiftJisPattern): a delimiter is the delimiter class or a double-byte character that is no
// word character (、, 。, the ideographic space).
std::string primaryWordPatternJapanese(std::string_view translated);
std::string secondaryWordPatternJapanese(std::string_view translated);

// "25L".."1L" and "1R".."25R" to -25..-1 and 1..25; anything else is 0.
int proximityPosition(std::string_view text);

// Fills the *Expanded texts: concept expansion through `expand` (which throws to stop the
// search) and accent alternatives for the keywords when asked (a UTF-8 search ignores accents
// when its patterns are translated instead).
using TExpandFunction = std::function<std::string(const std::string&)>;
void prepareTexts(TSearchRequest& request, const TExpandFunction& expand);

}  // namespace corvex
