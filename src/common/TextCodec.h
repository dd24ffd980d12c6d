#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/CorpusText.h"    // IWYU pragma: export
#include "common/TextEncoding.h"  // IWYU pragma: export
#include "common/Utf8.h"          // IWYU pragma: export

namespace corvex {

// Corpus bytes and settings texts are code page 932 or Latin-1, or UTF-8 for a UTF-8 corpus;
// windows and terminals want Unicode. This is the one place where bytes become UTF-8 and back.

// "Auto", "Shift_JIS", "Latin-1" or "UTF-8" (the Others/TextEncoding setting); anything else is
// Auto.
TTextEncoding textEncodingFromName(std::string_view name);
const char* textEncodingName(TTextEncoding e);

// How one piece of text reads. Plain: every byte is ASCII, so it tells nothing. ShiftJIS: it is
// valid code page 932 and holds a double-byte character that Latin-1 text could not hold. A
// pair such as 0xE9 0x72 ("ér" in Latin-1, 駻 in code page 932) is no evidence either way:
// an accented Latin-1 letter before a letter is common, so a piece whose only double-byte
// characters are such pairs reads as Latin-1, like every piece that is not code page 932.
enum class TPieceReading { Plain, ShiftJIS, Latin1 };
TPieceReading readingOf(std::string_view bytes);

// True when the piece reads as Shift-JIS (above).
bool looksLikeShiftJis(std::string_view bytes);

// "Auto" decided once for a whole body of text (the corpus settings table, a menu file, the
// concept table, a document's hits): every piece that holds a byte above 0x7F votes by its
// reading, and Shift-JIS needs more votes than Latin-1. A short string is never guessed alone:
// it is shown by the decision of the body it belongs to.
//
//   TEncodingVote vote;
//   for (const auto& row : table.rows()) vote.add(row.buttonCaption);
//   const TTextEncoding shown = vote.decide(setting);  // a Shift_JIS or Latin-1 setting wins
class TEncodingVote {
  public:
    void add(std::string_view piece);
    // The setting when it is Shift_JIS, Latin-1 or UTF-8; under Auto, ShiftJIS or Latin1 by the
    // vote.
    TTextEncoding decide(TTextEncoding setting) const;

    int shiftJisVotes() const { return m_shiftJis; }
    int latin1Votes() const { return m_latin1; }

  private:
    int m_shiftJis = 0;
    int m_latin1 = 0;
};

// The encoding to show bytes with: a Shift_JIS or Latin-1 setting as it is; Auto by the reading
// of `sample`, which must be the whole body (see TEncodingVote).
TTextEncoding displayEncoding(TTextEncoding setting, std::string_view sample);

// Bytes to UTF-8. Pass the encoding decided for the body the bytes belong to; Auto decides from
// these bytes alone, which only a whole body may do. Invalid code page 932 sequences become
// U+FFFD. Under Utf8 the bytes are UTF-8 already: bytes of no character and the stand-in a
// UTF-8 search reads them as (SUB) become U+FFFD.
std::string bytesToUtf8(std::string_view bytes, TTextEncoding e);

// What becomes of a character the target encoding lacks: "?", or a numeric character reference
// ("&#28450;") for text written into an HTML page.
enum class TUnmappable { Question, HtmlReference };

// UTF-8 typed by the user to bytes. Under Auto: Latin-1 when every character has a Latin-1
// byte, else code page 932. Characters the encoding lacks become "?" (or a reference).
std::string utf8ToBytes(std::string_view utf8, TTextEncoding e,
                        TUnmappable unmappable = TUnmappable::Question);

// The encoding utf8ToBytes uses for the text: the setting when it is not Auto, else Latin1 when
// every character has a Latin-1 byte, else ShiftJIS. Invalid UTF-8 counts as "?".
TTextEncoding typedEncoding(std::string_view utf8, TTextEncoding setting);

// Text typed into a body whose shown encoding is `body` (decided under `setting`): a Shift_JIS
// or Latin-1 setting wins; under Auto the text takes the body's encoding when that holds every
// character of it ("±" typed beside Japanese text stays readable there), else the Auto rule of
// utf8ToBytes. Text typed into a UTF-8 body stays UTF-8.
std::string typedToBytes(std::string_view utf8, TTextEncoding setting, TTextEncoding body);
// The encoding typedToBytes uses for the text (Latin1 or ShiftJIS).
TTextEncoding typedEncoding(std::string_view utf8, TTextEncoding setting, TTextEncoding body);

// True when every character of the UTF-8 text has bytes in the encoding (Latin1 or ShiftJIS).
bool representable(std::string_view utf8, TTextEncoding e);

// File-system names are UTF-8 on this system; a name that is not (one carried over from a file
// of code page 932) is read by the encoding. The screen form:
std::string pathToUtf8(std::string_view nativePath, TTextEncoding e);
// The same name as bytes of a file written in the encoding (a name of other bytes as it is;
// under Auto by the rule of typed text).
std::string pathToBytes(std::string_view nativePath, TTextEncoding e,
                        TUnmappable unmappable = TUnmappable::Question);

}  // namespace corvex
