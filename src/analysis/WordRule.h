#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/TextCodec.h"

namespace corvex {

// Which runs of corpus text the word counts (word list, dispersion, n-grams, keywords) take as
// words.
//
// Designed: the rule of the collocates and the word list, a maximal run of word characters.
//   Latin-1 goes by bytes (digits, letters, the grave accent, 0xC0-0xFF but 0xD7 and 0xF7);
//   Shift-JIS by characters, a lead byte and its trail byte taken whole, the word characters
//   those the word list takes (isJapaneseWordChar); UTF-8 by characters (letters, marks and
//   digits of any script). So "don't" is two words and "``" one.
// Linguistic: a run of letters and digits in which a single apostrophe (' or ’) or hyphen between
//   two of them stays inside the word; quotes, the grave accent and every other mark are never
//   words. Latin-1: A-Z, a-z, 0-9, 0xC0-0xD6, 0xD8-0xF6, 0xF8-0xFF. Shift-JIS: by characters, a
//   lead byte and its trail byte taken whole (a trail byte 0x5C or 0x7C is never "\" or "|"),
//   the letters and digits of Japanese text (kana, kanji, ー, full-width letters and digits,
//   half-width katakana) and ASCII letters and digits; the apostrophes ' and ’ and the hyphens -
//   and ‐. UTF-8: letters, marks and decimal digits of every script; ' ’ - ‐ and U+2011 join.
//
//   "It's a well-known ``fact''--don't."  designed:   It s a well known `` fact don t
//                                          linguistic: It's a well-known fact don't
//   "a--b", "x-", "don''t"                 linguistic: a b / x / don t  (a joiner must stand
//                                                       alone between two word characters)
//
// A word longer than kMaxWordBytes is cut to its first kMaxWordBytes bytes (at a character
// boundary), as the word list keeps it.
enum class TWordRule { Designed, Linguistic };

// "designed" or "linguistic" (any case); std::invalid_argument with the reason otherwise.
TWordRule wordRuleFromName(std::string_view name);
const char* wordRuleName(TWordRule rule);

class TWordCutter {
  public:
    static constexpr std::size_t kMaxWordBytes = 255;

    // Auto reads as Latin-1.
    TWordCutter(TWordRule rule, TTextEncoding encoding);

    TWordRule rule() const { return m_rule; }
    TTextEncoding encoding() const { return m_encoding; }

    // Calls onWord(std::string_view) for every word of the text, in order. A word never spans
    // an ASCII space, TAB, CR or LF, so a text cut after one of those is cut between words.
    template <class TOnWord>
    void words(std::string_view text, TOnWord&& onWord) const {
        const auto* base = reinterpret_cast<const std::uint8_t*>(text.data());
        const std::size_t n = text.size();
        std::size_t i = 0;
        while (i < n) {
            TChar c = charAt(base, i, n);
            if (!c.word) {
                i += c.length;
                continue;
            }
            const std::size_t start = i;
            i += c.length;
            while (i < n) {
                c = charAt(base, i, n);
                if (c.word) {
                    i += c.length;
                } else if (c.joiner && i + c.length < n && charAt(base, i + c.length, n).word) {
                    i += c.length;
                } else {
                    break;
                }
            }
            onWord(cut(text.substr(start, i - start)));
        }
    }

  private:
    struct TChar {
        std::uint8_t length = 1;
        bool word = false;
        bool joiner = false;  // apostrophe or hyphen (the linguistic rule only)
    };
    TChar charAt(const std::uint8_t* p, std::size_t i, std::size_t n) const;
    std::string_view cut(std::string_view word) const;

    TWordRule m_rule;
    TTextEncoding m_encoding;
};

// The words of a text that arrives in blocks (a file read piece by piece): each block is cut
// after its last ASCII space, TAB, CR or LF, where no word goes on, and the rest waits for the
// next block. A text with no such byte for kMaxCarry bytes is cut there all the same.
class TWordStream {
  public:
    static constexpr std::size_t kMaxCarry = 4 << 20;

    explicit TWordStream(const TWordCutter& cutter) : m_cutter(cutter) {}

    template <class TOnWord>
    void block(std::string_view bytes, TOnWord&& onWord) {
        std::size_t end = bytes.size();
        while (end > 0 && !isBreak(bytes[end - 1]))
            --end;
        if (end == 0 && m_carry.size() + bytes.size() <= kMaxCarry) {
            m_carry.append(bytes);
            return;
        }
        if (end == 0) end = bytes.size();
        if (m_carry.empty()) {
            m_cutter.words(bytes.substr(0, end), onWord);
        } else {
            m_carry.append(bytes.substr(0, end));
            m_cutter.words(m_carry, onWord);
            m_carry.clear();
        }
        m_carry.append(bytes.substr(end));
    }
    // The end of the text.
    template <class TOnWord>
    void finish(TOnWord&& onWord) {
        m_cutter.words(m_carry, onWord);
        m_carry.clear();
    }

  private:
    static bool isBreak(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    const TWordCutter& m_cutter;
    std::string m_carry;
};

}  // namespace corvex
