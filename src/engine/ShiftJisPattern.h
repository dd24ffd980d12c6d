#pragma once

#include <string>
#include <string_view>

#include "engine/PatternTranslator.h"

namespace corvex {

// The pattern dialect over Shift-JIS text, served by the byte automaton.
//
// A Shift-JIS search keeps the byte-mode automaton and its scan loop, but its patterns are read
// by characters, as the double-byte string matcher reads them, and written again as byte-mode
// patterns: a double-byte character becomes its two bytes, so its trail byte is never syntax
// (ソ is 0x83 0x5C, ポ is 0x83 0x7C: no escape, no alternative), and a class or "." becomes
// the alternatives of the single bytes and byte pairs it stands for:
//
//     ソ|ポ     ->  (\x0083\x005C)|(\x0083\x007C)
//     [ァ-ヶ]   ->  \x0083[\x0040-\x007E\x0080-\x0096]
//
// Case-insensitive: a letter stands for every character of its case orbit (A, a; Ａ, ａ),
// inside classes too, so neither the pattern nor the text is folded and no trail byte changes
// (漓 E0 41 never matches 濛 E0 61). What changes against byte mode: "." and negated classes
// stand for every character but NUL, LF and CR (one byte, or a lead byte and a trail byte);
// "\x" and octal escapes above 0xFF give double-byte characters (\x8341 is ア).
//
// Syntax errors are raised as in byte mode (ERegExpParser, the same messages) with their 1-based
// byte position in `pattern`; a lead byte that ends the pattern is kBadDoubleByte.
class TShiftJisPattern {
  public:
    struct TOptions {
        bool caseInsensitive = false;
    };

    static std::string translate(std::string_view pattern, const TOptions& options);

    // A byte-mode factor for a set of Shift-JIS character codes (a byte, or lead * 256 + trail;
    // codes of no character are left out); a factor that matches nothing when none is left.
    static std::string setFactor(const TCodePointRanges& set);

    // The codes of every character but NUL, LF and CR.
    static const TCodePointRanges& anyCharacter();

    // A factor of one double-byte character that is no word character of Japanese text read by
    // characters (isJapaneseWordChar: punctuation such as 、。「」・, symbols, the ideographic
    // space).
    static const std::string& nonWordFactor();
};

}  // namespace corvex
