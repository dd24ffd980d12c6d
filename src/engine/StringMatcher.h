#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/TextEncoding.h"
#include "engine/LingAWKStr.h"

namespace corvex {

// The general-purpose string matcher of the user interface and the concept dictionary
// editor: the pattern engine in double-byte mode, where a Shift-JIS lead byte and the byte
// after it are one character. Besides match and replace all it replaces the first match
// and splits a text at its matches.
//
// For Latin-1 text (TReading::SingleByte) every byte is a character: pattern and text are read
// in byte mode and the searches step one byte at a time, so "caf\xE9|black" is "café", "|" and
// "black", not "caf", 0xE9 0x7C and "black".
//
// UseFuzzyCharDic and UseSynonymDic switch the preprocessor's dictionaries; there are no
// such dictionaries in this system, so the switches are kept but change nothing.
class TStringMatcher : public TLingAWKStr {
  public:
    enum class TReading { DoubleByte, SingleByte };

    explicit TStringMatcher(TReading reading = TReading::DoubleByte)
        : TLingAWKStr(reading == TReading::SingleByte ? TCharMode::cmByte
                                                      : TCharMode::cmDoubleByte) {
        setSingleByteText(reading == TReading::SingleByte);
    }

    // How text of an encoding is read: Latin-1 and UTF-8 (whose syntax bytes never stand inside
    // a character) a byte a character; Shift-JIS, and text not decided, by the double-byte rule.
    static constexpr TReading readingOf(TTextEncoding e) {
        return e == TTextEncoding::Latin1 || e == TTextEncoding::Utf8 ? TReading::SingleByte
                                                                      : TReading::DoubleByte;
    }

    void setRegExp(std::string_view pattern) { setPattern(pattern); }
    const std::string& regExp() const { return pattern(); }

    void setUseFuzzyCharDic(bool on) { preProcessor().setUseFuzzyCharDic(on); }
    bool useFuzzyCharDic() const { return preProcessor().useFuzzyCharDic(); }
    void setUseSynonymDic(bool on) { preProcessor().setUseSynonymDic(on); }
    bool useSynonymDic() const { return preProcessor().useSynonymDic(); }

    // LineSeparator is setLineSeparator() / lineSeparator() of the matching core.

    // Replaces the first match by the expanded replacement; 1 when there was one, else 0.
    int replaceFirst(std::string_view replacement, std::string& text) const;

    // Cuts text at its matches into items (cleared first) and returns their number. An
    // empty match at the beginning of the rest splits nothing: one character moves on to
    // the next item. A match that ends the text leaves one empty item after it.
    int split(std::string_view text, std::vector<std::string>& items) const;
};

}  // namespace corvex
