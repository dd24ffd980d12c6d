#pragma once

#include <string>
#include <string_view>

#include "engine/PatternTranslator.h"

namespace corvex {

// The pattern dialect over UTF-8 text, served by the byte automaton.
//
// A UTF-8 search keeps the byte-mode automaton and its scan loop: its patterns are written over
// code points and translated here into byte-mode patterns of the same dialect, where every
// character, class, range and "." becomes the alternatives of the UTF-8 byte sequences it
// stands for. So "é*" becomes "(\x00C3\x00A9)*" and "[а-я]" (Cyrillic) a few byte ranges:
//
//     [а-я]  ->  (\x00D0[\x00B0-\x00BF]|\x00D1[\x0080-\x008F])
//
// Sets are written as a tree of byte ranges sharing their prefixes, so even the delimiter class
// of the word rule (every character that is no letter, mark or digit: about 700 ranges of code
// points) compiles to a few hundred automaton states.
//
// What changes against byte mode:
// - a character is a code point; "\x" and octal escapes give code points (up to U+FFFF), so
//   "\xE9" is é as in a Latin-1 pattern; characters above U+FFFF are written as themselves;
// - "." and negated classes stand for every character but NUL, LF and CR;
// - case-insensitive: every character, inside classes too, stands for its whole simple
//   case-folding orbit (É, é; Σ, σ, ς), so neither the pattern nor the text is folded;
// - ignore accent: every letter outside brackets stands for every letter of its base letter
//   (e: e, é, è, ê, ë, ē ...; É: E, É, È ... or all cases of them under case-insensitive), each
//   followed by any combining diacritical marks (U+0300-U+036F), so decomposed text ("e" and
//   U+0301) is found too. Letters inside brackets stay as they are, as accent alternatives do
//   in Latin-1 text.
//
// Syntax errors are raised as in byte mode (ERegExpParser, the same messages) with their 1-based
// byte position in `pattern`; groups nested too deep raise EPatternTooComplex. A byte of the
// pattern that begins no UTF-8 character reads as U+FFFD, which never matches corpus text.
class TUtf8Pattern {
  public:
    struct TOptions {
        bool caseInsensitive = false;
        bool ignoreAccent = false;
    };

    static std::string translate(std::string_view pattern, const TOptions& options);

    // The byte-mode factor of one delimiter of the UTF-8 word rule: every character but NUL,
    // LF and CR that is not a word character (see UnicodeTables.h).
    static const std::string& delimiterFactor();

    // A byte-mode factor for the set (a parenthesised group unless it is one byte or one byte
    // class); a factor that matches nothing when the set is empty. Surrogates are left out:
    // their three-byte forms are no characters, so neither "\xD800" nor a range over them
    // matches those bytes.
    static std::string setFactor(const TCodePointRanges& set);
};

}  // namespace corvex
