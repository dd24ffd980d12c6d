#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/LingMatchCORE.h"

namespace corvex {

// A match as the string operations report it: a 1-based byte position and a byte length;
// position 0 means no match. An empty match at the end of "abc" is position 4, length 0.
struct TMatch {
    std::size_t position = 0;
    std::size_t length = 0;
    explicit operator bool() const { return position != 0; }
    friend bool operator==(const TMatch&, const TMatch&) = default;
};

// The string operations over the current pattern: match and replace all. The search
// routine (with or without anchors) is chosen once, when the pattern is set.
class TLingAWKStr : public TLingMatchCORE {
  public:
    using TLingMatchCORE::TLingMatchCORE;

    // The leftmost match and, at that start, the longest.
    TMatch match(std::string_view text) const;

    // Replaces every match in text by the expanded replacement (see expandReplacement) and
    // returns how many there were. Text without a match is left as it is.
    int replaceAll(std::string_view replacement, std::string& text) const;

    // The replacement text for one match:
    //   1. every "&" right after a "\" gets a second "\" before it;
    //   2. every escape ("\n", "\x41", "\101", "\\", ...) becomes the character it denotes
    //      (a code above 255 as two bytes, high byte first); a broken escape (a "\" at the
    //      end, "\x" without a digit, an octal value above 0xFFFF) stays as written;
    //   3. "&" becomes the matched text and "\&" a plain "&".
    // So "\&" and "\\&" both give "&", and "[&]" gives the match in brackets.
    std::string expandReplacement(std::string_view replacement, std::string_view matched) const;

  protected:
    void patternChanged() override;

    // The chosen routine. lineHeadAtStart is false when text continues a string just past a
    // match that did not end with LF: only the per-position loop runs, with no line-head
    // attempt at its beginning.
    TFound search(std::string_view text, bool lineHeadAtStart = true) const;

    // Bytes to copy past an empty match at pos so the next search starts after it: one
    // character, and a CR LF pair as one when the line separator is CR LF.
    std::size_t skipAfterEmptyMatch(std::string_view text, std::size_t pos) const;

  private:
    bool m_anchoredRoutine = false;
};

}  // namespace corvex
