#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvex {

// The character rules of UTF-8 corpora, from ICU's character properties, each computed once per
// process into a table when first asked for.
//
// - Word characters: letters, marks and decimal digits of every script (general categories L*,
//   M* and Nd). Everything else, Unicode punctuation, symbols and spaces included (curly quotes,
//   dashes, the ellipsis, the no-break space), is a delimiter.
// - Case: Unicode simple case folding, one code point to one (É to é, Σ and ς to σ; ß stays).
// - Accents: the base letter of a letter is the first code point of its canonical decomposition
//   when the rest are marks (é, è and ê to e; ø has none and stays).
// - Columns: a character takes two columns of a fixed-pitch grid when it is East Asian Wide or
//   Fullwidth, none when it is a nonspacing or enclosing mark or a format character, else one.
namespace unicode {

bool isWord(char32_t cp);
char32_t fold(char32_t cp);
char32_t baseLetter(char32_t cp);
int columns(char32_t cp);
// An apostrophe or hyphen that keeps a word whole between two word characters in the word
// counts: ' and -, and the typographic apostrophe U+2019 and hyphens U+2010 and U+2011.
constexpr bool isWordJoiner(char32_t cp) {
    return cp == '\'' || cp == '-' || cp == 0x2019 || cp == 0x2010 || cp == 0x2011;
}

// The canonical composition of a character and a mark that follows it (e and U+0301 give é), or
// 0 when there is none.
char32_t composePair(char32_t base, char32_t mark);

// Every code point whose simple case folding equals that of cp, cp included, ascending.
std::vector<char32_t> caseOrbit(char32_t cp);
// Every letter whose base letter equals that of cp (under case folding of both when
// `foldCase`), cp included, ascending.
std::vector<char32_t> accentOrbit(char32_t cp, bool foldCase);

}  // namespace unicode

// Text rules over UTF-8 bytes.

// The code point at text[pos] is a word character. A byte that begins no well-formed sequence
// is not.
bool isUtf8WordAt(const std::uint8_t* p, std::size_t available);
// Simple case folding of every character; bytes that begin no well-formed sequence stay. The
// result may differ in length (K, the Kelvin sign, is three bytes; its folding k is one).
std::string foldUtf8(std::string_view text);
// Columns of the text in a fixed-pitch grid (above); a byte of no character takes one.
int utf8Columns(std::string_view text);

}  // namespace corvex
